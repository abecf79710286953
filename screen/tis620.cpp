/*
 * Converts text between UTF-8 and TIS-620 one character at a time, keeping no state and reporting
 * no errors.
 */
#include "screen/tis620.h"

#include <cstdint>

std::string Tis(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    uint32_t cp = 0;
    size_t len = 1;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = ((b & 0x1Fu) << 6) | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
      len = 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      cp = ((b & 0x0Fu) << 12) | ((static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 6) |
           (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu);
      len = 3;
    } else {
      cp = '?';
      // A four-byte sequence is skipped whole for one '?'; a stray or cut-off byte costs only
      // itself. The skip may carry i past the end, which the loop test allows.
      len = ((b & 0xF8) == 0xF0) ? 4 : 1;
    }
    i += len;
    // U+00A1..U+00FF also pass here, but Utf8FromTis turns those bytes into Thai characters.
    if (cp <= 0xFF) {
      out.push_back(static_cast<char>(cp));
    } else if (cp >= 0x0E01 && cp <= 0x0E5F) {
      out.push_back(static_cast<char>(cp - 0x0E01 + 0xA1));
    } else {
      out.push_back('?');
    }
  }
  return out;
}

std::string Utf8FromTis(std::string_view tis) {
  std::string out;
  out.reserve(tis.size() * 3);
  for (char ch : tis) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b <= 0xA0) {
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    } else {
      // 0xA1 gives U+0E01, written as the three bytes E0 B8 81.
      const uint32_t cp = 0x0E01 + (b - 0xA1);
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}
