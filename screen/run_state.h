// The run-wide variables that outlive a single command. Each lives for the
// whole run; their start values are set by ResetRunState (shell) and
// ReadSettings.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The five settings of KLtt.ini, in file order.
inline uint8_t ThaiKeyboardMode = 0;  // 1: keys give Kedmanee Thai letters
inline uint8_t SoundOn = 0;
inline uint8_t MenuColour = 1;    // 0..14, the pull-down highlight
inline uint8_t MenuLanguage = 1;  // 1 Thai, 2 English
inline uint8_t TipNumber = 0;     // the tip shown last, 0..25

// The minimum speed a line must reach, this run only.
inline int16_t MinimumSpeed = 25;
inline int16_t MinimumSpeedLow = 20;
inline int16_t MinimumSpeedHigh = 80;

// Two lines of at most 80 bytes that a command fills before it opens a
// window, warning or confirmation box.
using MessageBlock = std::array<std::string, 2>;
inline MessageBlock MessageLines;
inline void SetMessageLines(const std::string& first, const std::string& second) {
  MessageLines[0] = first.substr(0, 80);
  MessageLines[1] = second.substr(0, 80);
}
inline void ClearMessageLines() { SetMessageLines("", ""); }

// The current student (at most 20 bytes; empty: none) and the name kept
// while a register or rename window is open.
inline std::string CurrentStudentName;
inline std::string SavedStudentName;

// The best speed of the lesson run, in words per minute.
inline double LessonBestSpeed = 0.0;
