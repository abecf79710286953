// The US PC keyboard: which BIOS character and scan code each physical key
// gives with Shift, Ctrl, Alt and Caps Lock, and the key behind a character
// or a replay script's key name.
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace plat {
namespace {

// A BIOS key word: scan code in the high byte, character in the low byte.
// NoKey: the combination gives nothing.
constexpr uint16_t NoKey = 0xFFFF;
constexpr uint16_t Word(int scan, int character) { return static_cast<uint16_t>(scan << 8 | character); }
constexpr uint16_t Ext(int scan) { return Word(scan, 0); }

// One physical key: its USB usage and the word it gives alone, with Shift,
// with Ctrl and with Alt. Caps Lock swaps the first two for letters only.
// Keypad keys act as with Num Lock on: digits, and Shift gives the cursor key.
struct KeyRow {
  uint8_t usage;
  uint16_t normal;
  uint16_t shifted;
  uint16_t ctrl;
  uint16_t alt;
  bool letter;
};

constexpr KeyRow Letter(int usage, int scan, char lower, char upper) {
  return {static_cast<uint8_t>(usage), Word(scan, lower), Word(scan, upper),
          Word(scan, lower - 'a' + 1), Ext(scan),         true};
}

constexpr KeyRow Key(int usage, uint16_t normal, uint16_t shifted, uint16_t ctrl, uint16_t alt) {
  return {static_cast<uint8_t>(usage), normal, shifted, ctrl, alt, false};
}

// The main block comes before the keypad, so that a character is found on
// the main block first.
constexpr KeyRow KeyRows[] = {
    // Letters: usages 4..29.
    Letter(4, 30, 'a', 'A'),
    Letter(5, 48, 'b', 'B'),
    Letter(6, 46, 'c', 'C'),
    Letter(7, 32, 'd', 'D'),
    Letter(8, 18, 'e', 'E'),
    Letter(9, 33, 'f', 'F'),
    Letter(10, 34, 'g', 'G'),
    Letter(11, 35, 'h', 'H'),
    Letter(12, 23, 'i', 'I'),
    Letter(13, 36, 'j', 'J'),
    Letter(14, 37, 'k', 'K'),
    Letter(15, 38, 'l', 'L'),
    Letter(16, 50, 'm', 'M'),
    Letter(17, 49, 'n', 'N'),
    Letter(18, 24, 'o', 'O'),
    Letter(19, 25, 'p', 'P'),
    Letter(20, 16, 'q', 'Q'),
    Letter(21, 19, 'r', 'R'),
    Letter(22, 31, 's', 'S'),
    Letter(23, 20, 't', 'T'),
    Letter(24, 22, 'u', 'U'),
    Letter(25, 47, 'v', 'V'),
    Letter(26, 17, 'w', 'W'),
    Letter(27, 45, 'x', 'X'),
    Letter(28, 21, 'y', 'Y'),
    Letter(29, 44, 'z', 'Z'),
    // Digit row: Alt gives 120..129; Ctrl+2 is NUL, Ctrl+6 is RS.
    Key(30, Word(2, '1'), Word(2, '!'), NoKey, Ext(120)),
    Key(31, Word(3, '2'), Word(3, '@'), Word(3, 0), Ext(121)),
    Key(32, Word(4, '3'), Word(4, '#'), NoKey, Ext(122)),
    Key(33, Word(5, '4'), Word(5, '$'), NoKey, Ext(123)),
    Key(34, Word(6, '5'), Word(6, '%'), NoKey, Ext(124)),
    Key(35, Word(7, '6'), Word(7, '^'), Word(7, 30), Ext(125)),
    Key(36, Word(8, '7'), Word(8, '&'), NoKey, Ext(126)),
    Key(37, Word(9, '8'), Word(9, '*'), NoKey, Ext(127)),
    Key(38, Word(10, '9'), Word(10, '('), NoKey, Ext(128)),
    Key(39, Word(11, '0'), Word(11, ')'), NoKey, Ext(129)),
    // Editing keys.
    Key(40, Word(28, 13), Word(28, 13), Word(28, 10), Ext(28)),           // Enter
    Key(41, Word(1, 27), Word(1, 27), Word(1, 27), Ext(1)),               // Esc
    Key(42, Word(14, 8), Word(14, 8), Word(14, 127), Ext(14)),            // Backspace
    Key(43, Word(15, 9), Ext(15), Ext(148), Ext(165)),                    // Tab
    Key(44, Word(57, ' '), Word(57, ' '), Word(57, ' '), Word(57, ' ')),  // Space
    // Punctuation.
    Key(45, Word(12, '-'), Word(12, '_'), Word(12, 31), Ext(130)),
    Key(46, Word(13, '='), Word(13, '+'), NoKey, Ext(131)),
    Key(47, Word(26, '['), Word(26, '{'), Word(26, 27), Ext(26)),
    Key(48, Word(27, ']'), Word(27, '}'), Word(27, 29), Ext(27)),
    Key(49, Word(43, '\\'), Word(43, '|'), Word(43, 28), Ext(43)),
    Key(50, Word(43, '\\'), Word(43, '|'), Word(43, 28), Ext(43)),  // ISO key by Enter
    Key(51, Word(39, ';'), Word(39, ':'), NoKey, Ext(39)),
    Key(52, Word(40, '\''), Word(40, '"'), NoKey, Ext(40)),
    Key(53, Word(41, '`'), Word(41, '~'), NoKey, Ext(41)),
    Key(54, Word(51, ','), Word(51, '<'), NoKey, Ext(51)),
    Key(55, Word(52, '.'), Word(52, '>'), NoKey, Ext(52)),
    Key(56, Word(53, '/'), Word(53, '?'), NoKey, Ext(53)),
    Key(100, Word(86, '\\'), Word(86, '|'), Word(86, 28), Ext(86)),  // ISO key by left Shift
    // F1..F12: Shift 84.., Ctrl 94.., Alt 104..; F11 and F12 from 133 on.
    Key(58, Ext(59), Ext(84), Ext(94), Ext(104)),
    Key(59, Ext(60), Ext(85), Ext(95), Ext(105)),
    Key(60, Ext(61), Ext(86), Ext(96), Ext(106)),
    Key(61, Ext(62), Ext(87), Ext(97), Ext(107)),
    Key(62, Ext(63), Ext(88), Ext(98), Ext(108)),
    Key(63, Ext(64), Ext(89), Ext(99), Ext(109)),
    Key(64, Ext(65), Ext(90), Ext(100), Ext(110)),
    Key(65, Ext(66), Ext(91), Ext(101), Ext(111)),
    Key(66, Ext(67), Ext(92), Ext(102), Ext(112)),
    Key(67, Ext(68), Ext(93), Ext(103), Ext(113)),
    Key(68, Ext(133), Ext(135), Ext(137), Ext(139)),
    Key(69, Ext(134), Ext(136), Ext(138), Ext(140)),
    // The grey cursor block.
    Key(73, Ext(82), Ext(82), Ext(146), Ext(162)),  // Insert
    Key(74, Ext(71), Ext(71), Ext(119), Ext(151)),  // Home
    Key(75, Ext(73), Ext(73), Ext(132), Ext(153)),  // PgUp
    Key(76, Ext(83), Ext(83), Ext(147), Ext(163)),  // Delete
    Key(77, Ext(79), Ext(79), Ext(117), Ext(159)),  // End
    Key(78, Ext(81), Ext(81), Ext(118), Ext(161)),  // PgDn
    Key(79, Ext(77), Ext(77), Ext(116), Ext(157)),  // Right
    Key(80, Ext(75), Ext(75), Ext(115), Ext(155)),  // Left
    Key(81, Ext(80), Ext(80), Ext(145), Ext(160)),  // Down
    Key(82, Ext(72), Ext(72), Ext(141), Ext(152)),  // Up
    // Keypad (Num Lock on); Alt with a keypad digit gives nothing on its own.
    Key(84, Word(53, '/'), Word(53, '/'), Ext(149), Ext(164)),
    Key(85, Word(55, '*'), Word(55, '*'), Ext(150), Ext(55)),
    Key(86, Word(74, '-'), Word(74, '-'), Ext(142), Ext(74)),
    Key(87, Word(78, '+'), Word(78, '+'), Ext(144), Ext(78)),
    Key(88, Word(28, 13), Word(28, 13), Word(28, 10), Ext(166)),  // keypad Enter
    Key(89, Word(79, '1'), Ext(79), Ext(117), NoKey),
    Key(90, Word(80, '2'), Ext(80), Ext(145), NoKey),
    Key(91, Word(81, '3'), Ext(81), Ext(118), NoKey),
    Key(92, Word(75, '4'), Ext(75), Ext(115), NoKey),
    Key(93, Word(76, '5'), Word(76, '5'), Ext(143), NoKey),
    Key(94, Word(77, '6'), Ext(77), Ext(116), NoKey),
    Key(95, Word(71, '7'), Ext(71), Ext(119), NoKey),
    Key(96, Word(72, '8'), Ext(72), Ext(141), NoKey),
    Key(97, Word(73, '9'), Ext(73), Ext(132), NoKey),
    Key(98, Word(82, '0'), Ext(82), Ext(146), NoKey),
    Key(99, Word(83, '.'), Ext(83), Ext(147), NoKey),
};

const KeyRow* FindRow(int usage) {
  for (const KeyRow& row : KeyRows) {
    if (row.usage == usage) return &row;
  }
  return nullptr;
}

// Finds the key (and whether Shift is needed) that types character c.
bool FindCharacter(char c, int& usage, bool& shift) {
  for (const KeyRow& row : KeyRows) {
    if (row.normal != NoKey && (row.normal & 0xFF) == static_cast<uint8_t>(c) && (row.normal >> 8) != 0) {
      usage = row.usage;
      shift = false;
      return true;
    }
    if (row.shifted != NoKey && (row.shifted & 0xFF) == static_cast<uint8_t>(c) && c != 0) {
      usage = row.usage;
      shift = true;
      return true;
    }
  }
  return false;
}

bool SameName(const std::string& a, const char* b) {
  size_t n = 0;
  for (; b[n] != '\0'; ++n) {
    if (n >= a.size()) return false;
    if (std::tolower(static_cast<unsigned char>(a[n])) != std::tolower(static_cast<unsigned char>(b[n]))) return false;
  }
  return n == a.size();
}

// Strips a "Shift+", "Ctrl+" or "Alt+" prefix (any case) when one is there
// and something follows it.
bool TakePrefix(std::string& name, const char* prefix) {
  const std::string head = name.substr(0, std::char_traits<char>::length(prefix));
  if (name.size() <= head.size() || !SameName(head, prefix)) return false;
  name.erase(0, head.size());
  return true;
}

struct NamedKey {
  const char* name;
  uint8_t usage;
};
constexpr NamedKey NamedKeys[] = {
    {"Enter", 40},  {"Esc", 41},   {"Backspace", 42}, {"Tab", 43}, {"Space", 44}, {"Up", 82},   {"Down", 81},
    {"Left", 80},   {"Right", 79}, {"Home", 74},      {"End", 77}, {"PgUp", 75},  {"PgDn", 78}, {"Insert", 73},
    {"Delete", 76}, {"F1", 58},    {"F2", 59},        {"F3", 60},  {"F4", 61},    {"F5", 62},   {"F6", 63},
    {"F7", 64},     {"F8", 65},    {"F9", 66},        {"F10", 67}, {"F11", 68},   {"F12", 69},
};

}  // namespace

bool PcKeyFromUsb(int usb_usage, Modifiers mods, PcKey& key) {
  const KeyRow* row = FindRow(usb_usage);
  if (row == nullptr) return false;
  bool shift = mods.shift;
  if (row->letter && mods.caps_lock) shift = !shift;
  // The BIOS looks at Alt first, then Ctrl, then Shift.
  uint16_t word = mods.alt ? row->alt : mods.ctrl ? row->ctrl : shift ? row->shifted : row->normal;
  if (word == NoKey) return false;
  key.character = static_cast<uint8_t>(word & 0xFF);
  key.scan = static_cast<uint8_t>(word >> 8);
  return true;
}

bool PcKeyFromChar(char c, PcKey& key) {
  int usage = 0;
  Modifiers mods;
  if (!FindCharacter(c, usage, mods.shift)) return false;
  return PcKeyFromUsb(usage, mods, key);
}

bool PcKeyFromName(const std::string& name, PcKey& key) {
  std::string rest = name;
  Modifiers mods;
  for (bool more = true; more;) {
    more = false;
    if (TakePrefix(rest, "Shift+")) more = mods.shift = true;
    if (TakePrefix(rest, "Ctrl+")) more = mods.ctrl = true;
    if (TakePrefix(rest, "Alt+")) more = mods.alt = true;
  }
  int usage = -1;
  if (rest.size() == 1) {
    bool shift = false;
    if (!FindCharacter(rest[0], usage, shift)) return false;
    mods.shift = mods.shift || shift;
  } else {
    for (const NamedKey& named : NamedKeys) {
      if (SameName(rest, named.name)) usage = named.usage;
    }
    if (usage < 0) return false;
  }
  return PcKeyFromUsb(usage, mods, key);
}

}  // namespace plat
