// The Kedmanee layout on a US keyboard: the character of a key to the
// TIS-620 byte it gives in Thai mode.
#pragma once

#include <array>
#include <cstdint>

// Defined for 0x21..0x7D; 0 for tilde and everything from 0x7F up.
extern const std::array<uint8_t, 256> ThaiKeyMap;

// In Thai mode a key character in 0x21..0xFF becomes ThaiKeyMap[c]; every
// other character (space, Enter, Backspace, Esc, ...) stays as it is.
inline uint8_t TranslateKey(uint8_t c, bool thai_mode) { return (thai_mode && c >= 0x21) ? ThaiKeyMap[c] : c; }
