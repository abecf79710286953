// The US PC keyboard as the BIOS reports it, from physical keys, characters
// and replay key names.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// Checks three ways to get a key's character and scan code: from a USB usage number with
// modifiers, from a character, and from a name in a replay script. Two tables hold the expected
// pairs, and loops run each row through its conversion; further tests list input that must be
// refused. The usage numbers here are those of the USB keyboard page, where letters run on from a
// = 4, so z is 29, and 0 follows 9 instead of preceding 1.
constexpr int UsbA = 4, UsbF = 9, UsbX = 27, UsbZ = 29, Usb1 = 30, Usb2 = 31, Usb6 = 35, Usb9 = 38, Usb0 = 39,
              UsbEnter = 40, UsbEsc = 41, UsbBackspace = 42, UsbTab = 43, UsbSpace = 44, UsbMinus = 45, UsbEquals = 46,
              UsbLeftBracket = 47, UsbRightBracket = 48, UsbBackslash = 49, UsbSemicolon = 51, UsbQuote = 52,
              UsbBackquote = 53, UsbComma = 54, UsbPeriod = 55, UsbSlash = 56, UsbCapsLock = 57, UsbF1 = 58,
              UsbF10 = 67, UsbF11 = 68, UsbF12 = 69, UsbInsert = 73, UsbHome = 74, UsbPgUp = 75, UsbDelete = 76,
              UsbEnd = 77, UsbPgDn = 78, UsbRight = 79, UsbLeft = 80, UsbDown = 81, UsbUp = 82, UsbKpSlash = 84,
              UsbKpStar = 85, UsbKpMinus = 86, UsbKpPlus = 87, UsbKpEnter = 88, UsbKp1 = 89, UsbKp7 = 95, UsbKp8 = 96,
              UsbKp0 = 98, UsbKpPeriod = 99, UsbLeftCtrl = 224, UsbLeftShift = 225, UsbLeftAlt = 226, UsbRightAlt = 230;

constexpr plat::Modifiers None{};
// The flags stand in the order Shift, Ctrl, Alt, Caps Lock; the braced sets in the table below
// rely on it.
constexpr plat::Modifiers Shift{true, false, false, false};
constexpr plat::Modifiers Ctrl{false, true, false, false};
constexpr plat::Modifiers Alt{false, false, true, false};
constexpr plat::Modifiers Caps{false, false, false, true};
constexpr plat::Modifiers ShiftCaps{true, false, false, true};

// One key press and the pair it must give. A character of 0 means the key is known by its scan
// code alone, as with arrows and function keys, so 0 does not mean that no key was pressed.
struct UsbCase {
  const char* what;
  int usage;
  plat::Modifiers mods;
  int character;
  int scan;
};

// Caps Lock inverts Shift for letters only: Caps with Shift gives 'a' again, while Caps with 1
// stays '1'. Ctrl turns a letter into its place in the alphabet, so Ctrl+z is 26. Alt outranks
// Shift and Ctrl and clears the character. Some combinations also change the scan code: F1 is 59
// alone, 84 with Shift, 94 with Ctrl and 104 with Alt. Keypad digits give characters without Num
// Lock being asked for, and Shift turns them back into movement keys.
const UsbCase UsbCases[] = {
    {"a", UsbA, None, 'a', 30},
    {"Shift+a", UsbA, Shift, 'A', 30},
    {"Caps a", UsbA, Caps, 'A', 30},
    {"Caps Shift+a", UsbA, ShiftCaps, 'a', 30},
    {"z", UsbZ, None, 'z', 44},
    {"Caps 1 is still a digit", Usb1, Caps, '1', 2},
    {"Caps ; is not shifted", UsbSemicolon, Caps, ';', 39},
    {"1", Usb1, None, '1', 2},
    {"Shift+1", Usb1, Shift, '!', 2},
    {"Shift+2", Usb2, Shift, '@', 3},
    {"Shift+6", Usb6, Shift, '^', 7},
    {"Shift+9", Usb9, Shift, '(', 10},
    {"Shift+0", Usb0, Shift, ')', 11},
    {"-", UsbMinus, None, '-', 12},
    {"Shift+-", UsbMinus, Shift, '_', 12},
    {"Shift+=", UsbEquals, Shift, '+', 13},
    {"Shift+[", UsbLeftBracket, Shift, '{', 26},
    {"Shift+]", UsbRightBracket, Shift, '}', 27},
    {"Shift+\\", UsbBackslash, Shift, '|', 43},
    {"Shift+;", UsbSemicolon, Shift, ':', 39},
    {"Shift+'", UsbQuote, Shift, '"', 40},
    {"`", UsbBackquote, None, '`', 41},
    {"Shift+`", UsbBackquote, Shift, '~', 41},
    {"Shift+,", UsbComma, Shift, '<', 51},
    {"Shift+.", UsbPeriod, Shift, '>', 52},
    {"Shift+/", UsbSlash, Shift, '?', 53},
    {"Enter", UsbEnter, None, 13, 28},
    {"Ctrl+Enter", UsbEnter, Ctrl, 10, 28},
    {"Esc", UsbEsc, None, 27, 1},
    {"Backspace", UsbBackspace, None, 8, 14},
    {"Ctrl+Backspace", UsbBackspace, Ctrl, 127, 14},
    {"Tab", UsbTab, None, 9, 15},
    {"Shift+Tab", UsbTab, Shift, 0, 15},
    {"Space", UsbSpace, None, ' ', 57},
    {"Shift+Space", UsbSpace, Shift, ' ', 57},
    {"Ctrl+a", UsbA, Ctrl, 1, 30},
    {"Ctrl+z", UsbZ, Ctrl, 26, 44},
    {"Ctrl+Shift+x", UsbX, {true, true, false, false}, 24, 45},
    {"Ctrl+[", UsbLeftBracket, Ctrl, 27, 26},
    {"Ctrl+]", UsbRightBracket, Ctrl, 29, 27},
    {"Ctrl+\\", UsbBackslash, Ctrl, 28, 43},
    {"Ctrl+2", Usb2, Ctrl, 0, 3},
    {"Ctrl+6", Usb6, Ctrl, 30, 7},
    {"Alt+F", UsbF, Alt, 0, 33},
    {"Alt+X", UsbX, Alt, 0, 45},
    {"Alt+Shift+X", UsbX, {true, false, true, false}, 0, 45},
    {"Alt+Ctrl+X", UsbX, {false, true, true, false}, 0, 45},
    {"Alt+1", Usb1, Alt, 0, 120},
    {"Alt+9", Usb9, Alt, 0, 128},
    {"Alt+0", Usb0, Alt, 0, 129},
    {"Alt+-", UsbMinus, Alt, 0, 130},
    {"Alt+=", UsbEquals, Alt, 0, 131},
    {"Alt+;", UsbSemicolon, Alt, 0, 39},
    {"Alt+Backspace", UsbBackspace, Alt, 0, 14},
    {"Home", UsbHome, None, 0, 71},
    {"Up", UsbUp, None, 0, 72},
    {"PgUp", UsbPgUp, None, 0, 73},
    {"Left", UsbLeft, None, 0, 75},
    {"Right", UsbRight, None, 0, 77},
    {"End", UsbEnd, None, 0, 79},
    {"Down", UsbDown, None, 0, 80},
    {"PgDn", UsbPgDn, None, 0, 81},
    {"Insert", UsbInsert, None, 0, 82},
    {"Delete", UsbDelete, None, 0, 83},
    {"Shift+Up is Up", UsbUp, Shift, 0, 72},
    {"Ctrl+Left", UsbLeft, Ctrl, 0, 115},
    {"Ctrl+PgUp", UsbPgUp, Ctrl, 0, 132},
    {"Alt+Up", UsbUp, Alt, 0, 152},
    {"F1", UsbF1, None, 0, 59},
    {"F10", UsbF10, None, 0, 68},
    {"Shift+F1", UsbF1, Shift, 0, 84},
    {"Ctrl+F1", UsbF1, Ctrl, 0, 94},
    {"Alt+F1", UsbF1, Alt, 0, 104},
    {"Alt+F10", UsbF10, Alt, 0, 113},
    {"F11", UsbF11, None, 0, 133},
    {"F12", UsbF12, None, 0, 134},
    {"KP7", UsbKp7, None, '7', 71},
    {"KP8", UsbKp8, None, '8', 72},
    {"KP1", UsbKp1, None, '1', 79},
    {"KP0", UsbKp0, None, '0', 82},
    {"KP.", UsbKpPeriod, None, '.', 83},
    {"Shift+KP8 is Up", UsbKp8, Shift, 0, 72},
    {"KP*", UsbKpStar, None, '*', 55},
    {"KP-", UsbKpMinus, None, '-', 74},
    {"KP+", UsbKpPlus, None, '+', 78},
    {"KP/", UsbKpSlash, None, '/', 53},
    {"KP Enter", UsbKpEnter, None, 13, 28},
};

TEST(KeysFromUsb, GiveTheBiosCodesOfAUsKeyboard) {
  for (const UsbCase& c : UsbCases) {
    // Starts from values no row expects, so a field the conversion forgot to set shows up.
    // Starting from 0 would hide that in the many rows that expect 0.
    plat::PcKey key{99, 99};
    ASSERT_TRUE(plat::PcKeyFromUsb(c.usage, c.mods, key)) << c.what;
    EXPECT_EQ(key.character, c.character) << c.what;
    EXPECT_EQ(key.scan, c.scan) << c.what;
  }
}

// A refusal is told by the return value alone; what the key then holds is not checked.
TEST(KeysFromUsb, ModifiersAloneAndUnknownKeysGiveNothing) {
  const int silent[] = {UsbLeftShift, UsbLeftCtrl, UsbLeftAlt, UsbRightAlt, UsbCapsLock, 0, 3, 200};
  // Besides the modifier keys, the list has three numbers that stand for no key here: 0, 3 and
  // 200. Adding Shift must not turn one into a key.
  for (int usage : silent) {
    plat::PcKey key{};
    EXPECT_FALSE(plat::PcKeyFromUsb(usage, None, key)) << usage;
    EXPECT_FALSE(plat::PcKeyFromUsb(usage, Shift, key)) << usage;
  }
  plat::PcKey key{};
  // Ctrl works with only some of the digits: the table has Ctrl+2 and Ctrl+6, but 1 has no code
  // with it.
  EXPECT_FALSE(plat::PcKeyFromUsb(Usb1, Ctrl, key)) << "Ctrl+1 is no BIOS key";
  EXPECT_FALSE(plat::PcKeyFromUsb(UsbKp7, Alt, key)) << "Alt+keypad digits build a code, no key";
}

TEST(KeysFromChar, EveryPrintableCharacterHasAKeyThatGivesIt) {
  // Runs from the space to the tilde, 95 characters in all, so a gap in either the plain or the
  // shifted characters is found.
  for (int c = 0x20; c <= 0x7E; ++c) {
    plat::PcKey key{};
    ASSERT_TRUE(plat::PcKeyFromChar(static_cast<char>(c), key)) << c;
    EXPECT_EQ(key.character, c);
    // In the main block 1 has scan code 2 and Space has 57. A digit taken from the keypad would
    // fall outside, as 7 does there with 71.
    EXPECT_GE(key.scan, 2) << c;
    EXPECT_LE(key.scan, 57) << c << " must come from the main block, not the keypad";
  }
  struct Control {
    char c;
    int scan;
  };
  // These four control characters have keys of their own, so they convert although they are not
  // printable.
  for (Control control : {Control{8, 14}, Control{9, 15}, Control{13, 28}, Control{27, 1}}) {
    plat::PcKey key{};
    ASSERT_TRUE(plat::PcKeyFromChar(control.c, key));
    EXPECT_EQ(key.character, control.c);
    EXPECT_EQ(key.scan, control.scan);
  }
  plat::PcKey key{};
  // Ctrl+a would give character 1, but a lone character is not traced back to a Ctrl combination.
  EXPECT_FALSE(plat::PcKeyFromChar('\x01', key));
  // Where char is signed this value is negative, so it must be refused before it could serve as an
  // index.
  EXPECT_FALSE(plat::PcKeyFromChar('\xA1', key));
}

// One replay name and the pair it must give, with 0 again for a key that has no character.
struct NameCase {
  const char* name;
  int character;
  int scan;
};

// Key and modifier names ignore case, as "enter" and "alt+x" show, but a single letter keeps its
// own: "A" gives 'A' without Shift being named. Modifiers are joined with a plus sign, which alone
// is also a key. The pairs agree with those from USB: Ctrl+C is 3 for the third letter, Shift+F2
// is 85, one above Shift+F1, and in Ctrl+Alt+Home the Alt decides.
const NameCase NameCases[] = {
    {"a", 'a', 30},       {"A", 'A', 30},      {"7", '7', 8},     {"+", '+', 13},         {"|", '|', 43},
    {"Enter", 13, 28},    {"enter", 13, 28},   {"Esc", 27, 1},    {"Backspace", 8, 14},   {"Tab", 9, 15},
    {"Space", ' ', 57},   {"Up", 0, 72},       {"Down", 0, 80},   {"Left", 0, 75},        {"Right", 0, 77},
    {"Home", 0, 71},      {"End", 0, 79},      {"PgUp", 0, 73},   {"PgDn", 0, 81},        {"Insert", 0, 82},
    {"Delete", 0, 83},    {"F1", 0, 59},       {"F10", 0, 68},    {"F12", 0, 134},        {"Shift+Tab", 0, 15},
    {"Shift+a", 'A', 30}, {"Shift+F2", 0, 85}, {"Ctrl+C", 3, 46}, {"Ctrl+Enter", 10, 28}, {"Alt+X", 0, 45},
    {"alt+x", 0, 45},     {"Alt+9", 0, 128},   {"Alt+F", 0, 33},  {"Alt+F1", 0, 104},     {"Ctrl+Alt+Home", 0, 151},
};

TEST(KeysFromName, ReplayNamesGiveTheirKeys) {
  for (const NameCase& c : NameCases) {
    plat::PcKey key{};
    // Stops the test at the first name that is refused, since the key would then hold nothing
    // worth comparing.
    ASSERT_TRUE(plat::PcKeyFromName(c.name, key)) << c.name;
    EXPECT_EQ(key.character, c.character) << c.name;
    EXPECT_EQ(key.scan, c.scan) << c.name;
  }
}

TEST(KeysFromName, UnknownNamesAndImpossibleCombinationsAreRefused) {
  // The whole name must match, so "Enterr" fails despite beginning with a known name, and a
  // modifier with nothing after it is no key. "Ctrl++" is refused even though the plus sign and
  // Ctrl are each known.
  for (const char* name : {"", "Bogus", "Ctrl++", "F13", "Shift+", "Ctrl+Bogus", "\xA1", "Enterr"}) {
    plat::PcKey key{};
    EXPECT_FALSE(plat::PcKeyFromName(name, key)) << name;
  }
}

}  // namespace
