// The PC key codes the screens compare and the 16 colours, by name.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// A key arrives as its character code, or, for an extended key (arrows,
// Home, End, PgUp, PgDn, F-keys, Alt combinations), as 0 and then its scan
// code; ReadKeyCode gives that second code and sets KeyExtended. Most
// screens compare the code alone, without KeyExtended, so a plain character
// with the same number acts as the extended key: H as Up, P as Down, K as
// Left, M as Right, I as PgUp, Q as PgDn, "!" as Alt+F and "-" as Alt+X.

// Character codes.
constexpr uint8_t KeyBackspace = 8;
constexpr uint8_t KeyEnter = 13;
constexpr uint8_t KeyEsc = 27;

// Scan codes of extended keys.
constexpr uint8_t KeyHome = 71;
constexpr uint8_t KeyUp = 72;
constexpr uint8_t KeyPgUp = 73;
constexpr uint8_t KeyLeft = 75;
constexpr uint8_t KeyRight = 77;
constexpr uint8_t KeyEnd = 79;
constexpr uint8_t KeyDown = 80;
constexpr uint8_t KeyPgDn = 81;

// Alt with a letter gives the letter key's scan code; Alt+9 gives 128.
constexpr uint8_t KeyAltR = 19;
constexpr uint8_t KeyAltT = 20;
constexpr uint8_t KeyAltI = 23;
constexpr uint8_t KeyAltO = 24;
constexpr uint8_t KeyAltA = 30;
constexpr uint8_t KeyAltF = 33;
constexpr uint8_t KeyAltL = 38;
constexpr uint8_t KeyAltX = 45;
constexpr uint8_t KeyAltV = 47;
constexpr uint8_t KeyAltM = 50;
constexpr uint8_t KeyAlt9 = 128;

// Whole keys, character and scan code, as a click on a button or a menu
// gives them.
constexpr plat::PcKey EscKey = {KeyEsc, 1};
constexpr plat::PcKey EnterKey = {KeyEnter, 28};
constexpr plat::PcKey UpKey = {0, KeyUp};
constexpr plat::PcKey DownKey = {0, KeyDown};
constexpr plat::PcKey PgUpKey = {0, KeyPgUp};
constexpr plat::PcKey PgDnKey = {0, KeyPgDn};
constexpr plat::PcKey LeftKey = {0, KeyLeft};
constexpr plat::PcKey RightKey = {0, KeyRight};
constexpr plat::PcKey SpaceKey = {' ', 57};

// The 16 colours of the screen, as SetColour, FillBox and the pixels take them.
enum Colour : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};
