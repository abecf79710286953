// The run-wide variables that outlive a single command, in one record with
// their start values: a new run (ResetRunState) is one assignment, so no
// value leaks from one run into the next. ReadSettings fills the settings.
// The code names each variable directly (SoundOn, LastKey); the names below
// the record stand for its fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The range of the minimum speed a line must reach, and its start value.
constexpr int16_t MinimumSpeedLow = 20;
constexpr int16_t MinimumSpeedHigh = 80;
constexpr int16_t StartMinimumSpeed = 25;

// The menu languages, as KLtt.ini stores them.
constexpr uint8_t ThaiMenus = 1;
constexpr uint8_t EnglishMenus = 2;

struct RunState {
  // The five settings of KLtt.ini, in file order.
  uint8_t ThaiKeyboardMode = 0;  // 1: keys give Kedmanee Thai letters
  uint8_t SoundOn = 0;
  uint8_t MenuColour = 1;            // 0..14, the pull-down highlight
  uint8_t MenuLanguage = ThaiMenus;  // or EnglishMenus
  uint8_t TipNumber = 0;             // the tip shown last, 0..25

  // The minimum speed a line must reach, this run only.
  int16_t MinimumSpeed = StartMinimumSpeed;

  // The current student (at most 20 bytes; empty: none) and the name kept
  // while a register or rename window is open.
  std::string CurrentStudentName;
  std::string SavedStudentName;

  // The best speed of the lesson run, in words per minute.
  double LessonBestSpeed = 0.0;

  // 1 when the key last read by ReadKeyCode was an extended key.
  uint8_t KeyExtended = 0;
  // Character code of the key last read by WaitKeyWithScan (0 for an
  // extended key); ReadKeyCode's callers often store their code here too.
  uint8_t LastKey = 0;
  // Scan code of the key last read by WaitKeyWithScan.
  uint16_t LastScanCode = 0;

  // One-shot: the next DrawButton or DrawPanel draws pressed.
  uint8_t ButtonPressed = 0;

  // The renderers' state, kept from one call to the next.
  uint8_t CurrentFont = 0;  // 0 NormalFont, 1 BoldFont
  bool DoubleWidth = false;
  uint8_t CurrentBigFont = 1;  // 1 or 2
};
inline RunState Run;

inline uint8_t& ThaiKeyboardMode = Run.ThaiKeyboardMode;
inline uint8_t& SoundOn = Run.SoundOn;
inline uint8_t& MenuColour = Run.MenuColour;
inline uint8_t& MenuLanguage = Run.MenuLanguage;
inline uint8_t& TipNumber = Run.TipNumber;
inline int16_t& MinimumSpeed = Run.MinimumSpeed;
inline std::string& CurrentStudentName = Run.CurrentStudentName;
inline std::string& SavedStudentName = Run.SavedStudentName;
inline double& LessonBestSpeed = Run.LessonBestSpeed;
inline uint8_t& KeyExtended = Run.KeyExtended;
inline uint8_t& LastKey = Run.LastKey;
inline uint16_t& LastScanCode = Run.LastScanCode;
inline uint8_t& ButtonPressed = Run.ButtonPressed;
inline uint8_t& CurrentFont = Run.CurrentFont;
inline bool& DoubleWidth = Run.DoubleWidth;
inline uint8_t& CurrentBigFont = Run.CurrentBigFont;

// Two lines of at most 80 bytes shown in a window, warning or confirmation
// box.
using MessageBlock = std::array<std::string, 2>;
inline MessageBlock Message(const std::string& first, const std::string& second) {
  return {first.substr(0, 80), second.substr(0, 80)};
}
