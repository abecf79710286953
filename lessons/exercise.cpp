// The typing exercise: each line of an exercise shown in yellow, typed under
// it keystroke by keystroke (white when right, light red when wrong), the
// struck key flashed on the keyboard, the line timed and scored, and repeated
// until it is typed without an error at the minimum speed.
#include "lessons/exercise.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "history/history.h"
#include "lessons/course_pages.h"
#include "lessons/keyboards.h"
#include "platform/platform.h"
#include "screen/big_text.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/thai_chars.h"
#include "screen/thai_keymap.h"
#include "screen/tis620.h"
#include "screen/widgets.h"

bool InAcceptedKeys(uint8_t c) { return c == KeyBackspace || c == KeyEnter || c == KeyEsc || c >= 0x20; }
bool InTypedKeys(uint8_t c) { return c == KeyBackspace || c == KeyEnter || c >= 0x20; }

// In a typing line 0xFA..0xFF take a cell too.
bool InTypingBaseSet(uint8_t c) { return IsCellBase(c) || c >= 0xFA; }

bool InTypingMarkSet(uint8_t c) { return IsTypingMark(c); }

void ClearLessonArea() { FillBox(20, 95, 615, 432, LightGrey); }

namespace {

constexpr int KeyboardX = 55;
constexpr int KeyboardY = 195;
constexpr int TypingRow = 8;
constexpr int FlashDelay_ms = 50;

void ClearTypingArea() { FillBox(33, 103, 602, 220, Green); }

void DrawCursor(int col, int row) {
  const int y = (row - 1) * 22 + 15;
  FillBox((col - 1) * 9 + 1, y, col * 9, y, White);
}

void EraseCursor(int col, int row) {
  const int y = (row - 1) * 22;
  FillBox((col - 1) * 9 + 1, y + 15, col * 9, y + 20, Green);
}

// Waits for a key the typing line accepts; other keys (cursor and function
// keys, control characters) are taken and dropped. Once the window is
// closed the wait ends as Esc.
void WaitTypingKey(int col, int row) {
  for (;;) {
    DrawCursor(col, row);
    if (plat::QuitRequested()) {
      LastKey = KeyEsc;
      return;
    }
    WaitKeyWithScan();
    if (InAcceptedKeys(LastKey)) return;
  }
}

// Seconds from start to end, hundredths ignored. A line typed across
// midnight gets the day back, and a line typed within one clock second
// counts as one second so that its speed stays finite.
int16_t ElapsedSeconds(const plat::TimeOfDay& start, const plat::TimeOfDay& end) {
  int32_t seconds = (end.hour - start.hour) * 3600 + (end.minute - start.minute) * 60 + (end.second - start.second);
  if (seconds < 0) seconds += 86400;
  if (seconds == 0) seconds = 1;
  return static_cast<int16_t>(seconds);
}

// The value with the given decimals, right-aligned in width; a half in the
// last decimal is rounded up, away from zero (29 of 32 right is 90.63).
std::string FormatReal(double value, int width, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, rounded);
  return text;
}

}  // namespace

int16_t StartColumn(Course course, const std::string& line) {
  const auto len = static_cast<int16_t>(line.size());
  if (course == Course::English) return static_cast<int16_t>(36 - len / 2);
  int16_t marks = 0;
  for (char c : line) {
    if (InTypingMarkSet(static_cast<uint8_t>(c))) ++marks;
  }
  return static_cast<int16_t>(36 - (len - marks) / 2);
}

double ComputeSpeed(int16_t characters, int16_t errors, int16_t seconds, bool thai) {
  const int16_t per_word = thai ? 4 : 5;
  const auto net = static_cast<int16_t>(characters / per_word - 10 * errors);
  // No clock second at all would be a division by zero minutes.
  const double minutes = (seconds == 0 ? 1 : seconds) / 60.0;
  // Less than one word a minute either way is a speed of 0 (never a
  // negative zero, which would be written "-0").
  const double speed = std::trunc(net / minutes);
  return speed == 0 ? 0.0 : speed;
}

void DrawExerciseScreen(Course course) {
  DrawFrame(25, 95, 610, 228, 2, 0);
  DrawFrame(32, 102, 603, 221, 1, 1);
  ClearTypingArea();
  FillBox(67, 237, 563, 424, Black);
  FillBox(127, 389, 147, 430, LightGrey);
  FillBox(483, 389, 503, 430, LightGrey);
  for (int scan = 2; scan <= 58; ++scan) {
    if (course == Course::Thai) {
      DrawThaiKey(scan, KeyboardX, KeyboardY, 0);
    } else {
      DrawEnglishKey(scan, KeyboardX, KeyboardY, 0);
    }
  }
}

namespace {

// Draws a typed character under the line: a base character in its own cell
// (the cursor moves on) when a base was expected, or where the expected mark
// would stand when it is wrong; a mark one cell back, over its base.
void DrawTypedCharacter(uint8_t c, uint8_t expected, bool wrong, int16_t& col, int row) {
  const std::string one(1, static_cast<char>(c));
  if (InTypingBaseSet(c)) {
    if (InTypingBaseSet(expected)) {
      DrawMarkupGrid(col, row, one, true);
      ++col;
    } else if (wrong && InTypingMarkSet(expected)) {
      DrawMarkupGrid(col, row, one, true);
    }
  } else if (InTypingMarkSet(c)) {
    // A mark lands one cell left of the column it is drawn at.
    if (wrong) ++col;
    DrawMarkupGrid(col, row, one, true);
  }
}

// Marks the keystroke in LastKey against the character expected there: the
// key flashes on the keyboard, a wrong one beeps and counts, and the
// character is drawn under the line, white when right, light red when wrong.
// Enter and Backspace are ordinary wrong keystrokes: LastKey becomes 255, a
// blank cell.
void MarkKeystroke(uint8_t expected, int16_t& col, int row, int16_t& errors, bool sound) {
  if (ThaiKeyboardMode == 1) {
    DrawThaiKey(LastScanCode, KeyboardX, KeyboardY, FlashDelay_ms);
  } else {
    DrawEnglishKey(LastScanCode, KeyboardX, KeyboardY, FlashDelay_ms);
  }
  if (LastKey == KeyEnter || LastKey == KeyBackspace) LastKey = 255;
  const bool wrong = LastKey != expected;
  if (wrong) {
    if (sound) Beep(1000, 20);
    ++errors;
  }
  SetColour(wrong ? LightRed : White);
  DrawTypedCharacter(LastKey, expected, wrong, col, row);
}

}  // namespace

bool TypeLine(int column, int row, const std::string& line, Course course, int16_t& seconds, int16_t& errors,
              bool sound, std::string* typed_out) {
  seconds = 0;
  errors = 0;
  ThaiKeyboardMode = course == Course::Thai ? 1 : 0;
  const auto len = static_cast<int16_t>(line.size());
  if (len == 0) return false;  // nothing to type

  DrawMarkupGrid(column, row - 1, "\0035\x03" + line, true);
  SetColour(White);
  auto col = static_cast<int16_t>(column);
  std::string typed;
  int16_t position = 0;
  plat::TimeOfDay start = plat::GetTime();
  DrawCursor(col, row);

  for (;;) {
    LastKey = 0;
    WaitTypingKey(col, row);
    if (position == 0) start = plat::GetTime();  // the clock starts at the first key
    EraseCursor(col, row);
    LastKey = TranslateKey(LastKey, ThaiKeyboardMode == 1);
    SetColour(White);
    if (InTypedKeys(LastKey) && position < len) {
      MarkKeystroke(static_cast<uint8_t>(line[position]), col, row, errors, sound);
      typed.push_back(static_cast<char>(LastKey));
      position = static_cast<int16_t>(typed.size());
    }
    if (LastKey == KeyEsc || position == len) break;
  }

  seconds = ElapsedSeconds(start, plat::GetTime());
  SetColour(White);
  if (typed_out != nullptr) *typed_out = typed;
  return position != len;
}

std::array<std::string, 4> ResultTexts(int16_t characters, int16_t errors, int16_t seconds, double speed) {
  // The product in 16 bits, the division in reals; no characters, no share.
  const auto correct = static_cast<int16_t>((characters - errors) * 100);
  const double percent = characters != 0 ? correct / static_cast<double>(characters) : 0.0;
  return {
      Tis("ตัวอักษร ") + std::to_string(characters) + Tis(" ตัว  ผิด ") + std::to_string(errors) + Tis(" ตัว"),
      Tis("พิมพ์ถูก     : ") + FormatReal(percent, 3, 2) + " %",
      Tis("เวลาที่พิมพ์  : ") + std::to_string(seconds) + Tis(" วินาที"),
      Tis("ความเร็ว   : ") + FormatReal(speed, 3, 0) + " WPM",
  };
}

void ShowResult(int16_t characters, int16_t errors, int16_t seconds, double speed) {
  DrawWindow(212, 105, 428, 218, 12, "\x02   " + Tis("รายงานผล") + "\x01", MessageBlock{});
  FillBox(219, 137, 420, 212, Black);
  FillBox(220, 138, 419, 211, White);
  const auto texts = ResultTexts(characters, errors, seconds, speed);
  for (int i = 0; i < 4; ++i) {
    SetColour(Black);
    DrawMarkup(230, 135 + 20 * i, texts[i], false);
  }
  ReadKeyCode(LastKey);
}

namespace {

// Where a typed line stands, for its row of the history.
struct LinePlace {
  int16_t exercise = 0;
  int16_t line = 0;
};

// The typed line's row goes to the history. A row that cannot be written
// costs nothing else: the reason is kept for the lesson to tell.
void KeepInHistory(Course course, const LinePlace& place, const std::string& line, const std::string& typed,
                   int16_t errors, int16_t seconds, double speed, bool passed) {
  if (CurrentStudentName.empty()) return;  // an exercise run on its own
  HistoryRow row;
  row.name = CurrentStudentName;
  const plat::CalendarDate date = plat::GetDate();
  const plat::TimeOfDay time = plat::GetTime();
  row.year = date.year;
  row.month = date.month;
  row.day = date.day;
  row.hour = time.hour;
  row.minute = time.minute;
  row.second = time.second;
  const bool thai = course == Course::Thai;
  row.course = thai ? 'T' : 'E';
  row.page = ExercisePage;
  row.lesson = ExercisePage == 0 ? 0 : (thai ? ThaiLessonOfPage(ExercisePage) : EnglishLessonOfPage(ExercisePage));
  row.exercise = place.exercise;
  row.line = place.line;
  row.keystrokes = static_cast<int16_t>(line.size());
  row.errors = errors;
  row.seconds = seconds;
  row.speed = speed;
  row.passed = passed;
  row.misses = CountMisses(line, typed);
  std::string why;
  if (!AppendHistoryRow(std::move(row), why) && HistoryTrouble.empty()) HistoryTrouble = why;
}

// Types one line again and again until it passes: no error and at least the
// minimum speed. Esc leaves it (LastKey).
void PractiseLine(Course course, const std::string& line, const LinePlace& place) {
  const bool thai = course == Course::Thai;
  const auto len = static_cast<int16_t>(line.size());
  int16_t seconds = 0;
  int16_t errors = 0;
  double speed = 0;
  bool aborted = false;
  do {
    ClearTypingArea();
    const int16_t col = StartColumn(course, line);
    std::string typed;
    aborted = TypeLine(col, TypingRow, line, course, seconds, errors, SoundOn != 0, &typed);
    if (!aborted) {
      speed = ComputeSpeed(len, errors, seconds, thai);
      KeepInHistory(course, place, line, typed, errors, seconds, speed,
                    errors == 0 && static_cast<double>(MinimumSpeed) <= speed);
      uint8_t key = 0;
      ReadKeyCode(key);  // the marked line stays until a key
      if (speed > LessonBestSpeed) LessonBestSpeed = speed;
      ShowResult(len, errors, seconds, speed);
    }
  } while (!aborted && (errors != 0 || static_cast<double>(MinimumSpeed) > speed));
}

}  // namespace

bool RunExercise(Course course, int16_t n) {
  DrawExerciseScreen(course);
  const std::string heading = Tis("แบบฝึกหัดที่ ") + std::to_string(n);
  DrawBigText(229, 149, "\x11\0036\x03" + heading);
  DrawBigText(230, 150, "\x11\0039" + heading);
  uint8_t key = 0;
  ReadKeyCode(key);
  ClearTypingArea();

  // An exercise missing from the file, or one without its closing marker,
  // ends where the file ends.
  plat::TextFile file;
  FindExercise(file, course, n);
  LinePlace place{n, 0};
  for (;;) {
    std::string line;
    const bool at_end = !ReadLessonLine(file, line) || IsExerciseMarker(line);
    if (!at_end && line.empty()) continue;  // nothing to type: skipped
    if (!at_end) {
      ++place.line;
      PractiseLine(course, line, place);
    }
    ClearTypingArea();
    if (at_end || LastKey == KeyEsc) break;
  }
  plat::CloseTextFile(file);
  ClearLessonArea();
  return LastKey == KeyEsc;
}
