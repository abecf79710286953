/*
 * Checks typing exercises from their pure calculations up to whole scripted runs. The first tests
 * call the speed, result text, start column and character class functions directly. The others go
 * through the ExerciseTest fixture: a script supplies the keys and the passing of time, TypeLine
 * or RunExercise consumes them, and the outcome is read from return values, shared variables such
 * as LastKey and LessonBestSpeed, recorded screens and tones. Start comes before the code under
 * test in each case, since it sets up the script and the recording. Expected texts are written in
 * UTF-8 and go through Tis, because the exercise code works on single-byte characters.
 */
#include "lessons/exercise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "tests/lessons/lesson_test_helpers.h"
#include "tests/support/support.h"

namespace {

using lessontest::Clip;
using lessontest::Ink;

// Pixel x of a 1-based text column; the typing row 8 starts at y 154.
int CellX(int column) { return (column - 1) * 9; }
constexpr int TypingY = 154;

// Joins the lines the way the course files hold them, with CR LF after every line including the
// last.
std::string Dos(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Counts the recorded tones of one pitch; each comparison adds 0 or 1.
int TonesAt(int freq_hz) {
  int n = 0;
  for (const plat::ToneEvent& t : plat::HeadlessTones()) n += t.freq_hz == freq_hz;
  return n;
}

// Thai counts 4 characters to a word and English 5, with the remainder dropped. Each error takes
// off 10 words before scaling to a minute, and the result is cut toward zero. For 34 English
// characters, 1 error and 45 seconds: 34 / 5 = 6 words, 6 - 10 = -4, -4 * 60 / 45 = -5.33, so -5.
TEST(ExerciseSpeed, WordsPerMinuteWithTenWordsAnError) {
  struct Case {
    int16_t characters, errors, seconds;
    bool thai;
    double speed;
  };
  const Case cases[] = {
      {40, 0, 30, true, 20},
      {53, 0, 30, false, 20},
      {34, 0, 45, false, 8},
      {34, 1, 45, false, -5},
      {43, 1, 60, true, 0},
      {44, 1, 60, true, 1},
      {39, 0, 60, true, 9},  // whole words only
      {8, 0, 0, true, 120},  // 0 seconds counts as 1
      // Less than one word a minute below zero: 0, not a negative zero.
      {45, 1, 90, false, 0},
      {39, 1, 61, true, 0},
  };
  for (const Case& c : cases) {
    const double speed = ComputeSpeed(c.characters, c.errors, c.seconds, c.thai);
    EXPECT_EQ(speed, c.speed) << c.characters << " chars, " << c.errors << " errors, " << c.seconds << " s";
    // -0.0 compares equal to 0, so the check above would let it pass; the sign bit tells them
    // apart.
    EXPECT_EQ(std::signbit(speed), c.speed < 0) << c.characters << " chars, " << c.errors << " errors";
  }
  // Here (9 - 10) * 60 / 90 is -0.67, which must reach the window as 0 without a minus sign.
  EXPECT_EQ(ResultTexts(45, 1, 90, ComputeSpeed(45, 1, 90, false))[3], Tis("ความเร็ว   :   0 WPM"));
}

// The share of correct characters has two decimals: (40 - 1) / 40 gives 97.50. The speed is
// right-aligned in three places, and a longer number such as -540 widens the text instead of being
// cut.
TEST(ExerciseResult, TextsOfTheResultWindow) {
  const auto texts = ResultTexts(40, 1, 30, -5);
  EXPECT_EQ(texts[0], Tis("ตัวอักษร 40 ตัว  ผิด 1 ตัว"));
  EXPECT_EQ(texts[1], Tis("พิมพ์ถูก     : 97.50 %"));
  EXPECT_EQ(texts[2], Tis("เวลาที่พิมพ์  : 30 วินาที"));
  EXPECT_EQ(texts[3], Tis("ความเร็ว   :  -5 WPM"));

  struct Case {
    int16_t characters, errors;
    double speed;
    const char* percent;
    const char* wpm;
  };
  // The speed is handed in ready-made, so a row's speed need not follow from its characters and
  // errors. The eighths and halves used here are exact in binary, so the rounding rule alone
  // decides the last digit.
  const Case cases[] = {
      {40, 0, 20, "100.00", " 20"},
      {3, 2, 120, "33.33", "120"},
      {3, 3, -540, "0.00", "-540"},
      {9, 0, 1234, "100.00", "1234"},
      {0, 0, 0, "0.00", "  0"},  // an empty line: no division
      // Halves are rounded up, away from zero: 29/32 and 25/32 end in 5.
      {32, 3, 2.5, "90.63", "  3"},
      {32, 7, -2.5, "78.13", " -3"},
      {32, 1, 0.5, "96.88", "  1"},
  };
  for (const Case& c : cases) {
    const auto t = ResultTexts(c.characters, c.errors, 1, c.speed);
    EXPECT_EQ(t[1], Tis("พิมพ์ถูก     : ") + c.percent + " %");
    EXPECT_EQ(t[3], Tis("ความเร็ว   : ") + c.wpm + " WPM");
  }
}

// The column is 36 less half the counted characters, with the half rounded down: 2 and 3
// characters both give 35, 6 give 33. For Thai the marks take no cell of their own and are not
// counted; for English they are.
TEST(ExerciseLine, StartColumnCentresTheBaseCharacters) {
  struct Case {
    Course course;
    const char* line;
    int16_t column;
  };
  const Case cases[] = {
      {Course::Thai, "กิน", 35},       // 2 base characters
      {Course::Thai, "ก้าว", 35},      // 3 base characters
      {Course::Thai, "\u00DBก", 36},  // 0xDB is a mark
      {Course::Thai, "abcdef", 33},   {Course::English, "abcdef", 33},
      {Course::English, "กิน", 35},  // English counts every byte
      {Course::English, "abcde", 34},
  };
  for (const Case& c : cases) EXPECT_EQ(StartColumn(c.course, Tis(c.line)), c.column) << c.line;
}

// Goes through all 256 byte values, so a change to one class that opens a gap or an overlap shows
// up. Esc is accepted but is not a typed key: it leaves the line instead of answering a character.
// Tab is in neither set.
TEST(ExerciseClasses, KeysAndCharacters) {
  for (int c = 0; c < 256; ++c) {
    const auto b = static_cast<uint8_t>(c);
    const bool typed = c == 8 || c == 13 || c >= 0x20;
    EXPECT_EQ(InTypedKeys(b), typed) << c;
    EXPECT_EQ(InAcceptedKeys(b), typed || c == 27) << c;
    // Base and mark never overlap; 0xDC..0xDF, 0xEE and 0xEF are neither.
    EXPECT_FALSE(InTypingBaseSet(b) && InTypingMarkSet(b)) << c;
    const bool neither = (c >= 0xDC && c <= 0xDF) || c == 0xEE || c == 0xEF || c < 0x20;
    EXPECT_EQ(InTypingBaseSet(b) || InTypingMarkSet(b), !neither) << c;
  }
  for (int c : {0xD1, 0xD4, 0xDA, 0xDB, 0xE7, 0xE8, 0xED}) EXPECT_TRUE(InTypingMarkSet(static_cast<uint8_t>(c))) << c;
  for (int c : {0xD0, 0xD2, 0xD3, 0xE0, 0xE6, 0xF0, 0xFF, 0x20})
    EXPECT_TRUE(InTypingBaseSet(static_cast<uint8_t>(c))) << c;
}

// Gives each test a temporary directory for its exercise file and a headless screen whose waits
// are recorded. Start is called again for every case inside a test, so that each begins with its
// own script and recording.
class ExerciseTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;

  void Start(const std::string& script) {
    testsupport::StartHeadless(script);
    testsupport::RecordScreens();
  }

  // TypeLine on the exercise screen, as the exercise calls it.
  bool Type(const std::string& line, int16_t& seconds, int16_t& errors) {
    DrawExerciseScreen(Course::Thai);
    // Drops what was recorded while the screen was drawn, so the waits counted afterwards belong
    // to the typing alone.
    testsupport::ClearRecorded();
    return TypeLine(StartColumn(Course::Thai, line), 8, line, Course::Thai, seconds, errors, true);
  }

  // Writes the Thai exercise file, converted to single bytes; the English test writes its own file
  // because its text is plain ASCII.
  void WriteExercises(const std::vector<std::string>& utf8_lines) {
    std::vector<std::string> lines;
    lines.reserve(utf8_lines.size());
    for (const std::string& l : utf8_lines) lines.push_back(Tis(l));
    dir.Write("Exc.thi", Dos(lines));
  }

  // Result windows shown while waiting for a key: the light red title strip.
  int ResultWindowsShown() const {
    // Counts changes from no window to window, not screens, so several waits in a row on one
    // window count once. A delay screen counts as no window and ends such a run.
    int n = 0;
    bool showing = false;
    for (const testsupport::RecordedScreen* f : testsupport::Recorded("wd")) {
      const bool now = f->kind == 'w' && testsupport::PixelOf(f->pixels, 300, 120) == 12;
      n += now && !showing;
      showing = now;
    }
    return n;
  }
};

// One line with the keys typed at it. A cell without an entry must stay empty, and a cell listed
// twice holds both glyphs, the later one over the earlier. Ink 15 marks a right keystroke, 12 a
// wrong one.
struct TypingCase {
  const char* name;
  const char* line;  // UTF-8
  const char* script;
  int16_t errors;
  std::vector<std::pair<int, Ink>> cells;  // cell offset, then what is drawn there in order
};

// Each keystroke is drawn under the character it answers; rows 0..14 of the
// cells are compared (the cursor's erasing reaches from row 15 down).
TEST_F(ExerciseTest, KeystrokesAreDrawnUnderTheLine) {
  const uint8_t ko = 0xA1, sara_i = 0xD4, no = 0xB9, mai_ek = 0xE8, sara_a = 0xD2, po = 0xBB;
  // The expected character, not the typed one, decides how far the position moves on. In "dxo" the
  // wrong base answers a mark, so the position stays at cell 1 and the next base is drawn over it.
  // Enter and Backspace use up a character and count as errors but draw nothing, which leaves cell
  // 1 empty.
  const std::vector<TypingCase> cases = {
      {"right", "กิน", "type dbo", 0, {{0, {ko, 15}}, {0, {sara_i, 15}}, {1, {no, 15}}}},
      {"tone mark where a base was due", "กนา", "type djk", 1, {{0, {ko, 15}}, {1, {mai_ek, 12}}, {2, {sara_a, 15}}}},
      {"base where a mark was due", "กิน", "type dxo", 1, {{0, {ko, 15}}, {1, {po, 12}}, {1, {no, 15}}}},
      {"Enter is a wrong keystroke", "กนา", "type d\nkey Enter\ntype k", 1, {{0, {ko, 15}}, {2, {sara_a, 15}}}},
      {"Backspace is a wrong keystroke", "กนา", "type d\nkey Backspace\ntype k", 1, {{0, {ko, 15}}, {2, {sara_a, 15}}}},
      {"keys without a character are dropped",
       "กิน",
       "key Up\nkey F1\nkey Home\nkey Ctrl+A\nkey Tab\ntype ~dbo",
       0,
       {{0, {ko, 15}}, {0, {sara_i, 15}}, {1, {no, 15}}}},
  };
  // A blank glyph would make the comparisons below pass whatever was drawn.
  ASSERT_TRUE(lessontest::GlyphHasInk(ko) && lessontest::GlyphHasInk(mai_ek));
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.script);
    const std::string line = Tis(c.line);
    // Starting from -1 shows that TypeLine really sets the value, even when there are no errors.
    int16_t seconds = -1, errors = -1;
    EXPECT_FALSE(Type(line, seconds, errors));
    EXPECT_EQ(errors, c.errors);
    EXPECT_EQ(TonesAt(1000), c.errors);
    // Every keystroke flashed its key: two 50 ms waits each.
    int flashes = 0;
    for (const auto* d : testsupport::Recorded("d")) flashes += d->value == 50;
    // One byte is one keystroke here, so the line's size is the number of keys. Dropped keys must
    // not flash, or the count would be too high.
    EXPECT_EQ(flashes, 2 * static_cast<int>(line.size()));
    const int col = StartColumn(Course::Thai, line);
    // Looks past the last character too, so that stray ink behind the line is found.
    for (int cell = 0; cell <= static_cast<int>(line.size()) + 1; ++cell) {
      std::vector<Ink> inks;
      for (const auto& [at, ink] : c.cells)
        if (at == cell) inks.push_back(ink);
      const int x = CellX(col + cell);
      EXPECT_EQ(
          lessontest::BoxMismatches(plat::ScreenPixels(), x, TypingY, inks, 2, Clip{x, TypingY, x + 8, TypingY + 14}),
          0)
          << "cell " << cell << "\n"
          << testsupport::Dump(x, TypingY, x + 8, TypingY + 19);
    }
  }
}

// The key flashes before its character is drawn.
TEST_F(ExerciseTest, KeyFlashesBeforeTheCharacterIsDrawn) {
  Start("type d");
  int16_t seconds = 0, errors = 0;
  Type(Tis("ก"), seconds, errors);
  const auto delays = testsupport::Recorded("d");
  ASSERT_EQ(delays.size(), 2u);
  const int x = CellX(StartColumn(Course::Thai, Tis("ก")));
  EXPECT_EQ(testsupport::PixelOf(delays[0]->pixels, 205, 315), 8);  // the D key pressed
  // At the second wait the key has sprung back, but the typing cell must still be empty; the ink
  // appears only after it.
  EXPECT_EQ(
      lessontest::BoxMismatches(delays[1]->pixels.data(), x, TypingY, {}, 2, Clip{x, TypingY, x + 8, TypingY + 14}), 0);
  EXPECT_GT(testsupport::CountColour(x, TypingY, x + 8, TypingY + 14, 15), 0);
}

TEST_F(ExerciseTest, EscLeavesTheLineBeforeTheFirstKeyAndMidLine) {
  for (const char* script : {"key Esc", "type df\nkey Esc"}) {
    SCOPED_TRACE(script);
    Start(script);
    int16_t seconds = -1, errors = -1;
    EXPECT_TRUE(Type(Tis("กดกด"), seconds, errors));
    EXPECT_EQ(LastKey, 27);
  }
}

TEST_F(ExerciseTest, LineTimeStartsAtTheFirstTypedKey) {
  struct Case {
    const char* name;
    const char* script;
    int16_t seconds;
  };
  // The result is the difference between whole clock seconds. The script clock starts at 09:00:00,
  // so 53998200 ms lead to 23:59:58.2. Across midnight, 3 - 58 = -55 has to wrap round to 5.
  const Case cases[] = {
      // Arrows and F-keys 20 s before the first letter do not start the clock.
      {"ignored keys", "wait 10000\nkey Up\nwait 10000\nkey F1\nwait 200\ntype d\nwait 2000\ntype fdf", 2},
      // Within one clock second: counted as one second.
      {"zero seconds", "wait 200\ntype dfdf", 1},
      // From 23:59:58.2 to 00:00:03.3.
      {"across midnight", "wait 53998200\ntype d\nwait 4700\ntype fdf", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.script);
    int16_t seconds = -1, errors = -1;
    EXPECT_FALSE(Type(Tis("กดกด"), seconds, errors));
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(seconds, c.seconds);
  }
}

TEST_F(ExerciseTest, EscBeforeOrDuringALineEndsTheExerciseWithoutAResult) {
  // Each script puts an x after the Esc. Had Esc ended only the current line, the x would have
  // been typed into the second one and would not be left for ReadKey.
  for (const char* script : {"key Space\nkey Esc\nkey x", "key Space\ntype df\nkey Esc\nkey x"}) {
    SCOPED_TRACE(script);
    WriteExercises({"[EXC]", "กดกด", "ดกดก", "[EXC]"});
    Start(script);
    EXPECT_TRUE(RunExercise(Course::Thai, 1));
    EXPECT_EQ(ResultWindowsShown(), 0);
    EXPECT_EQ(testsupport::Pixel(100, 300), 7);  // the lesson area cleared
    EXPECT_EQ(plat::ReadKey(), 'x');
  }
}

// How an exercise goes on and ends: the key after the exercise ("x") is
// left unread every time.
TEST_F(ExerciseTest, HowAnExerciseGoesOnAndEnds) {
  struct Case {
    const char* what;
    std::vector<std::string> file;
    int16_t n;
    // The first Space passes the heading. Each finished line then takes one Space before its
    // result window opens and one key inside it. A key too many or too few shifts the rest of the
    // script, and the final x is no longer the next key read.
    const char* script;
    bool left;    // RunExercise's answer: ended on Esc
    int windows;  // result windows shown
    double best;  // LessonBestSpeed afterwards, from -1000
  };
  const Case cases[] = {
      {"Esc in the result window of a passed line ends the exercise",
       {"[EXC]", "กดกด กดกด", "ดกดก", "[EXC]"},
       1,
       "key Space\ntype dfdf dfdf\nkey Space\nkey Esc\nkey x",
       true,
       1,
       120},  // 2 words in 1 second
      {"another key in the result window goes to the next line",
       {"[EXC]", "กดกด กดกด", "ดกดก", "[EXC]", "not this", "[EXC]"},
       1,
       "key Space\ntype dfdf dfdf\nkey Space\nkey Space\ntype fdfd\nkey Space\nkey Space\nkey x",
       false,
       2,
       120},
      // Esc in the result window of a line with an error is swallowed, and
      // that attempt's speed still counts for the best speed.
      {"a line with an error is typed again",
       {"[EXC]", "กดกด", "[EXC]"},
       1,
       "key Space\ntype dfdd\nkey Space\nkey Esc\ntype dfdf\nkey Space\nkey Space\nkey x",
       false,
       2,
       60},
      {"empty lines are skipped",
       {"[EXC]", "", "กดกด", "", "[EXC]"},
       1,
       "key Space\ntype dfdf\nkey Space\nkey Space\nkey x",
       false,
       1,
       60},
      {"an exercise beyond the last marker is skipped after its heading",
       {"[EXC]", "กดกด", "[EXC]"},
       3,
       "key Space\nkey x",
       false,
       0,
       -1000},
      {"a last exercise without its closing marker ends with the file",
       {"[EXC]", "กดกด"},
       1,
       "key Space\ntype dfdf\nkey Space\nkey Space\nkey x",
       false,
       1,
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteExercises(c.file);
    Start(c.script);
    // Lower than any speed in these cases, the lowest being -540 for one word with one error in
    // one second. If it is still there afterwards, no line was counted.
    LessonBestSpeed = -1000;
    EXPECT_EQ(RunExercise(Course::Thai, c.n), c.left);
    EXPECT_EQ(ResultWindowsShown(), c.windows);
    EXPECT_EQ(LessonBestSpeed, c.best);
    EXPECT_EQ(plat::ReadKey(), 'x');
  }
}

// 40 bytes in exactly 30 seconds: 20 words per minute.
TEST_F(ExerciseTest, LineAtExactlyTheMinimumSpeedPasses) {
  std::string keys, line;
  // Builds the keys and the Thai text side by side, so that key i answers character i: d gives ก,
  // f gives ด, and every fifth is a space.
  for (int i = 0; i < 40; ++i) {
    keys.push_back(i % 5 == 2 ? ' ' : (i % 2 ? 'f' : 'd'));
    line += i % 5 == 2 ? " " : (i % 2 ? "ด" : "ก");
  }
  // Each key flashes for 100 ms, so 39 keys take 3.9 s, the wait 26 s and the last key 0.1 s, 30 s
  // together. The 200 ms at the start keep both ends away from a change of clock second. The last
  // key is an f, so it can be named in a key command.
  const std::string script = "key Space\nwait 200\ntype " + keys.substr(0, 39) + "\nwait 26000\nkey " +
                             keys.substr(39) + "\nkey Space\nkey Space\nkey x";
  struct Case {
    int16_t minimum;
    bool left;
  };
  // 40 / 4 = 10 words in half a minute are 20 a minute: equal to the minimum passes, one below it
  // does not.
  for (const Case c : {Case{20, false}, Case{21, true}}) {
    SCOPED_TRACE(c.minimum);
    WriteExercises({"[EXC]", line, "[EXC]"});
    Start(script);
    MinimumSpeed = c.minimum;
    LessonBestSpeed = 0;
    // Below the minimum the line comes again; the script ends there (Esc).
    EXPECT_EQ(RunExercise(Course::Thai, 1), c.left);
    // The attempt that was too slow counts for the best speed as well.
    EXPECT_EQ(LessonBestSpeed, 20);
    EXPECT_EQ(ResultWindowsShown(), 1);
  }
}

TEST_F(ExerciseTest, EnglishLineTypesTheKeysAsTheyAre) {
  dir.Write("Exc.ENG", Dos({"[EXC]", "asdf jkl;", "[EXC]"}));
  Start("key Space\ntype asdf jkl;\nkey Space\nkey Space");
  LessonBestSpeed = 0;
  EXPECT_FALSE(RunExercise(Course::English, 1));
  EXPECT_EQ(ThaiKeyboardMode, 0);
  EXPECT_EQ(LessonBestSpeed, 60);  // 9 characters: one word in one second
}

// Puts a picture saved by the script's shot command back on the screen, where MatchesGolden looks.
// This is needed because the exercise has gone on, or cleared its area, by the time RunExercise
// returns. Answers false if the picture can't be read.
bool ScreenFromShot(const std::string& name) {
  std::vector<uint8_t> pixels;
  if (!plat::ReadPng(name + ".png", pixels)) return false;
  testsupport::ShowPixels(pixels);
  return true;
}

TEST_F(ExerciseTest, GoldenHalfTypedLine) {
  WriteExercises({"[EXC]", "กิน ข้าว แล้ว", "[EXC]"});
  // The x answers the space and the j a different tone mark, so the picture holds two wrong
  // characters among right ones.
  Start("key Space\ntype dbox-j\nshot half\nkey Esc");
  EXPECT_TRUE(RunExercise(Course::Thai, 1));
  ASSERT_TRUE(ScreenFromShot("half"));
  EXPECT_TRUE(testsupport::MatchesGolden("exercise-half-typed"));
}

TEST_F(ExerciseTest, GoldenResultWindow) {
  WriteExercises({"[EXC]", "กิน ข้าว", "[EXC]"});
  // The x in place of the space makes this a line with an error, so the Esc in the window is
  // swallowed and the line comes again. The exercise ends on the Esc that follows the end of the
  // script.
  Start("key Space\ntype dbox-hk;\nkey Space\nshot result\nkey Esc");
  EXPECT_TRUE(RunExercise(Course::Thai, 1));
  ASSERT_TRUE(ScreenFromShot("result"));
  EXPECT_TRUE(testsupport::MatchesGolden("exercise-result"));
}

}  // namespace
