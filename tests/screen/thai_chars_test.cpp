// The Thai character classes, seen through words a student writes.
#include "screen/thai_chars.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/tis620.h"

namespace {

uint8_t Byte(const char* utf8) { return static_cast<uint8_t>(Tis(utf8)[0]); }

TEST(ThaiChars, EachCharacterTakesACellOrStacksOnTheOneBefore) {
  // "กิ่ง": the vowel and the tone mark sit over KO KAI.
  const std::string word = Tis("กิ่ง");
  EXPECT_TRUE(IsCellBase(word[0]));
  EXPECT_TRUE(IsStackedMark(word[1]) && IsUpperVowel(word[1]));
  EXPECT_TRUE(IsStackedMark(word[2]) && IsToneMark(word[2]) && IsUpperSign(word[2]));
  EXPECT_TRUE(IsCellBase(word[3]));
  // Lower vowels and PHINTHU hang under their cell; SARA AA and SARA AM,
  // the leading vowels and the digits take a cell.
  for (const char* mark : {"ุ", "ู", "ฺ", "ั", "็", "์", "ํ", "๎"}) EXPECT_TRUE(IsStackedMark(Byte(mark))) << mark;
  for (const char* base : {"า", "ำ", "เ", "ๆ", "๙", "ะ", "a", " "}) EXPECT_TRUE(IsCellBase(Byte(base))) << base;
  EXPECT_TRUE(IsLowerVowel(Byte("ุ")) && !IsUpperVowel(Byte("ุ")));
  EXPECT_TRUE(IsStackedMark(MaiHanAkatMaiTho));
}

TEST(ThaiChars, NoByteIsBothAndOnlyTheUnusedAreNeither) {
  for (int c = 0x20; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    EXPECT_FALSE(IsCellBase(b) && IsStackedMark(b)) << c;
    const bool unused = (c >= 0xDC && c <= 0xDF) || c == 0xEF || c >= 0xFA;
    EXPECT_EQ(!IsCellBase(b) && !IsStackedMark(b), unused) << c;
  }
  for (int c = 0; c < 0x20; ++c) {
    const auto byte = static_cast<uint8_t>(c);
    EXPECT_FALSE(IsCellBase(byte) || IsStackedMark(byte)) << c;
  }
}

TEST(ThaiChars, ATypingLineLeavesOutYamakkanOnly) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    EXPECT_EQ(IsTypingMark(b), IsStackedMark(b) && b != Yamakkan) << c;
  }
  EXPECT_FALSE(IsTypingMark(Byte("๎")));
}

// The tone marks, THANTHAKHAT and NIKHAHIT share the top rows; MAITAIKHU,
// YAMAKKAN and the upper vowels reach lower.
TEST(ThaiChars, TopSignsAreTheTonesThanthakhatAndNikhahit) {
  for (const char* sign : {"่", "้", "๊", "๋", "์", "ํ"}) EXPECT_TRUE(IsTopSign(Byte(sign))) << sign;
  for (const char* other : {"็", "๎", "ิ", "ั", "ุ", "ก", "ำ"}) EXPECT_FALSE(IsTopSign(Byte(other))) << other;
  EXPECT_FALSE(IsTopSign(MaiHanAkatMaiTho));
}

TEST(ThaiChars, ToneBasesAreAsciiAndConsonants) {
  EXPECT_TRUE(IsToneBase(Byte("ก")) && IsToneBase(Byte("ฮ")) && IsToneBase('A'));
  EXPECT_FALSE(IsToneBase(Byte("ิ")) || IsToneBase(Byte("ุ")) || IsToneBase(Byte("ะ")));
}

}  // namespace
