// How both renderers (DrawMarkup's and DrawBigText's) read a markup text;
// for the screen room only.
#pragma once

#include <cstdint>
#include <string>

#include "screen/services.h"

// The first 255 bytes of a text and a closing space when it is shorter, so
// that a code at the end is always followed by a byte.
inline std::string MarkupBytes(const std::string& text) {
  std::string bytes = text.substr(0, 255);
  if (bytes.size() < 255) bytes += ' ';
  return bytes;
}

// Walks the bytes in order. "\x03 d" and "\x03 d \x03" (d + 9) set the
// colour when they name one (0..15); the digit is taken whatever it is.
// Every other byte below 0x20 goes to on_code, every character to
// on_character with its place in `bytes` (which it may look around or change).
template <typename OnCode, typename OnCharacter>
void WalkMarkup(std::string& bytes, OnCode on_code, OnCharacter on_character) {
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0x03) {
      if (++i >= n) break;
      int colour = static_cast<uint8_t>(bytes[i++]) - '0';
      if (i < n && bytes[i] == 0x03) {
        colour += 9;
        ++i;
      }
      if (colour >= 0 && colour <= 15) SetColour(colour);
    } else if (b < 0x20) {
      on_code(b);
      ++i;
    } else {
      on_character(i);
      ++i;
    }
  }
}
