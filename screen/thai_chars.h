// Thai characters (TIS-620) by class: which take a cell of their own and
// which are marks drawn over or under the cell before them. One copy for
// both renderers, the line editor, the exercise, the student windows and the
// course and student tools.
#pragma once

#include <cstdint>

constexpr uint8_t MaiHanAkat = 0xD1;
constexpr uint8_t SaraAa = 0xD2;
constexpr uint8_t SaraAm = 0xD3;  // a circle over the consonant, then SARA AA
constexpr uint8_t Phinthu = 0xDA;
constexpr uint8_t MaiHanAkatMaiTho = 0xDB;  // the tutor's private character
constexpr uint8_t Maitaikhu = 0xE7;
constexpr uint8_t Thanthakhat = 0xEC;
constexpr uint8_t Nikhahit = 0xED;
constexpr uint8_t Yamakkan = 0xEE;

// MAI HAN-AKAT and SARA I, II, UE, UEE.
constexpr bool IsUpperVowel(uint8_t c) { return c == MaiHanAkat || (c >= 0xD4 && c <= 0xD7); }
// SARA U and SARA UU.
constexpr bool IsLowerVowel(uint8_t c) { return c == 0xD8 || c == 0xD9; }
// MAI EK, MAI THO, MAI TRI and MAI CHATTAWA.
constexpr bool IsToneMark(uint8_t c) { return c >= 0xE8 && c <= 0xEB; }
// The signs written above, MAITAIKHU to YAMAKKAN: the tone marks among them.
constexpr bool IsUpperSign(uint8_t c) { return c >= Maitaikhu && c <= Yamakkan; }
// The tone marks, THANTHAKHAT and NIKHAHIT: the small signs of the top rows
// (0..2), over an upper vowel, or lower right after a consonant.
constexpr bool IsTopSign(uint8_t c) { return c >= 0xE8 && c <= Nikhahit; }

// Drawn over or under the cell before, taking no cell: the upper and lower
// vowels, PHINTHU, the private character and the upper signs.
constexpr bool IsStackedMark(uint8_t c) {
  return IsUpperVowel(c) || IsLowerVowel(c) || c == Phinthu || c == MaiHanAkatMaiTho || IsUpperSign(c);
}
// The marks of a typing line: every stacked mark but YAMAKKAN, which a
// typing line neither draws nor counts.
constexpr bool IsTypingMark(uint8_t c) { return IsStackedMark(c) && c != Yamakkan; }

// A cell of its own: ASCII from the space, the consonants, SARA A, SARA AA,
// SARA AM, the leading vowels, LAKKHANGYAO, MAIYAMOK and the Thai digits.
// The bytes that are neither this nor a mark (0xDC..0xDF, 0xEF, 0xFA..0xFF)
// are left to each user.
constexpr bool IsCellBase(uint8_t c) {
  return (c >= 0x20 && c <= 0xD0) || c == SaraAa || c == SaraAm || (c >= 0xE0 && c <= 0xE6) || (c >= 0xF0 && c <= 0xF9);
}

// ASCII and the consonants (0x20..0xCE): a sign right after one of them has
// no vowel under it and is drawn lower.
constexpr bool IsToneBase(uint8_t c) { return c >= 0x20 && c <= 0xCE; }
