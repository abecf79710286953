// Thai text in the program's sources is written in UTF-8 and turned into the
// TIS-620 bytes the screen and the files use.
#pragma once

#include <string>
#include <string_view>

// U+0E01..U+0E5F become 0xA1..0xFF (so U+0E3B is the private character
// 0xDB); U+0000..U+00FF stay the byte of the same value. Anything else
// becomes '?'.
std::string Tis(std::string_view utf8);
// The reverse: bytes 0xA1..0xFF as U+0E01..U+0E5F, bytes below 0x80 as they
// are, 0x80..0xA0 as U+0080..U+00A0.
std::string Utf8FromTis(std::string_view tis);
