/*
 * Checks the Thai keyboard table and the function that applies it against a separately written
 * list of expected bytes. The table is read directly and again through TranslateKey, whose second
 * argument turns the Thai layout on. Between them the tests cover all 256 byte values in both
 * modes.
 */
#include "screen/thai_keymap.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// One key byte and the byte it must give in Thai mode. Results may repeat: '1' and ']' both give
// 0xC5, so only the key identifies a row.
struct KeyCase {
  uint8_t key;
  uint8_t gives;
};

// The Kedmanee layout as the key caps list it, column by column.
constexpr KeyCase kLayout[] = {
    {'!', 0x2E}, {'"', 0x2E}, {'#', 0xF2}, {'$', 0xF3},  {'%', 0xF4}, {'&', 0xDB}, {'\'', 0xA7}, {'(', 0xF6},
    {')', 0xF7}, {'*', 0xF5}, {'+', 0xF9}, {',', 0xC1},  {'-', 0xA2}, {'.', 0xE3}, {'/', 0xBD},  {'0', 0xA8},
    {'1', 0xC5}, {'2', 0x2F}, {'3', 0x2D}, {'4', 0xC0},  {'5', 0xB6}, {'6', 0xD8}, {'7', 0xD6},  {'8', 0xA4},
    {'9', 0xB5}, {':', 0xAB}, {';', 0xC7}, {'<', 0xB2},  {'=', 0xAA}, {'>', 0xCC}, {'?', 0xC6},  {'@', 0xF1},
    {'A', 0xC4}, {'B', 0xDA}, {'C', 0xA9}, {'D', 0xAF},  {'E', 0xAE}, {'F', 0xE2}, {'G', 0xAC},  {'H', 0xE7},
    {'I', 0xB3}, {'J', 0xEB}, {'K', 0xC9}, {'L', 0xC8},  {'M', 0x3F}, {'N', 0xEC}, {'O', 0xCF},  {'P', 0xAD},
    {'Q', 0xF0}, {'R', 0xB1}, {'S', 0xA6}, {'T', 0xB8},  {'U', 0xEA}, {'V', 0xCE}, {'W', 0x22},  {'X', 0x29},
    {'Y', 0xED}, {'Z', 0x28}, {'[', 0xBA}, {'\\', 0x5C}, {']', 0xC5}, {'^', 0xD9}, {'_', 0xF8},  {'`', 0x60},
    {'a', 0xBF}, {'b', 0xD4}, {'c', 0xE1}, {'d', 0xA1},  {'e', 0xD3}, {'f', 0xB4}, {'g', 0xE0},  {'h', 0xE9},
    {'i', 0xC3}, {'j', 0xE8}, {'k', 0xD2}, {'l', 0xCA},  {'m', 0xB7}, {'n', 0xD7}, {'o', 0xB9},  {'p', 0xC2},
    {'q', 0xE6}, {'r', 0xBE}, {'s', 0xCB}, {'t', 0xD0},  {'u', 0xD5}, {'v', 0xCD}, {'w', 0xE4},  {'x', 0xBB},
    {'y', 0xD1}, {'z', 0xBC}, {'{', 0xB0}, {'|', 0x7C},  {'}', 0x2C},
};

TEST(ThaiKeyMapTest, EveryPrintableKeyGivesItsKedmaneeCharacter) {
  std::set<uint8_t> keys;
  for (const KeyCase& k : kLayout) {
    // The set drops repeats, so a row entered twice in place of another would leave 92 keys and
    // fail the count below.
    keys.insert(k.key);
    EXPECT_EQ(ThaiKeyMap[k.key], k.gives) << "key '" << k.key << "'";
    EXPECT_EQ(TranslateKey(k.key, true), k.gives) << "key '" << k.key << "'";
  }
  EXPECT_EQ(keys.size(), 93u);  // 0x21..0x7D, each exactly once
}

TEST(ThaiKeyMapTest, TildeControlsAndHighBytesGiveNoKey) {
  EXPECT_EQ(ThaiKeyMap[0x7E], 0);
  EXPECT_EQ(TranslateKey(0x7E, true), 0);
  for (int c = 0x7F; c <= 0xFF; ++c) {
    EXPECT_EQ(ThaiKeyMap[c], 0) << c;
    EXPECT_EQ(TranslateKey(static_cast<uint8_t>(c), true), 0) << c;
  }
  // Space and the control codes hold 0 here just as 0x7E does, yet TranslateKey must return them
  // unchanged, so a 0 entry alone cannot tell it what to return.
  for (int c = 0x00; c <= 0x20; ++c) EXPECT_EQ(ThaiKeyMap[c], 0) << c;
}

TEST(ThaiKeyMapTest, SpaceAndControlKeysAreNeverTranslated) {
  for (uint8_t c : {uint8_t{' '}, uint8_t{13}, uint8_t{8}, uint8_t{27}, uint8_t{9}, uint8_t{0}}) {
    EXPECT_EQ(TranslateKey(c, true), c) << int{c};
    EXPECT_EQ(TranslateKey(c, false), c) << int{c};
  }
}

TEST(ThaiKeyMapTest, EnglishModeLeavesEveryKeyAlone) {
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int c = 0; c <= 0xFF; ++c) {
    EXPECT_EQ(TranslateKey(static_cast<uint8_t>(c), false), c) << c;
  }
}

}  // namespace
