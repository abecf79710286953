// The course tool on small courses: a sound one converts byte for byte, and
// each broken one is refused with the place of the fault.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

const std::string kTool = KLTT_BINARY_DIR "/tools/coursegen/kltt-coursegen";
const std::string kGood = KLTT_SOURCE_DIR "/tests/tools/fixtures/good/";
const std::string kBroken = KLTT_SOURCE_DIR "/tests/tools/fixtures/broken/";

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A fresh output folder per test, and the tool run into it.
class CoursegenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    out_ = fs::path(KLTT_BINARY_DIR) / "coursegen_test" / info->name();
    fs::remove_all(out_);
    fs::create_directories(out_);
  }

  // Runs the tool with these arguments (the output folder is appended where
  // the arguments hold "OUT"); keeps its error text.
  int Run(const std::string& args) {
    std::string line = args;
    const size_t at = line.find("OUT");
    if (at != std::string::npos) line.replace(at, 3, "'" + out_.string() + "'");
    const fs::path log = out_ / "errors.txt";
    const fs::path said = out_ / "output.txt";
    const int status = std::system((kTool + " " + line + " >'" + said.string() + "' 2>'" + log.string() + "'").c_str());
    errors_ = ReadAll(log);
    output_ = ReadAll(said);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string English(const std::string& intro, const std::string& exc, const std::string& keys,
                      const std::string& extra = "--pages 3") {
    return "course english '" + intro + "' '" + exc + "' '" + keys + "' OUT " + extra;
  }
  std::string Thai(const std::string& intro, const std::string& exc, const std::string& keys) {
    return "course thai '" + intro + "' '" + exc + "' '" + keys + "' OUT --pages 3";
  }

  fs::path out_;
  std::string errors_;
  std::string output_;  // standard output
};

TEST_F(CoursegenTest, SoundEnglishCourseBecomesCrLfLinesWithoutComments) {
  ASSERT_EQ(Run(English(kGood + "Intro.ENG.txt", kGood + "Exc.ENG.txt", kGood + "english-keys.txt")), 0) << errors_;
  const std::string intro = ReadAll(out_ / "Intro.ENG");
  const std::string start = "text before the first page is never shown\r\n[Page]\r\n\x02Home row\x01\r\n";
  EXPECT_EQ(intro.substr(0, start.size()), start);
  EXPECT_NE(intro.find("\0033\003A S D F\0036\x03"), std::string::npos);
  EXPECT_NE(intro.find("A backslash \\ stays one character.\r\n"), std::string::npos);
  EXPECT_EQ(intro.find(";;"), std::string::npos);
  EXPECT_EQ(intro.substr(intro.size() - 8), "[Page]\r\n");
  EXPECT_EQ(ReadAll(out_ / "Exc.ENG").substr(0, 29), "[EXC]\r\nasdf jkl; ;lkj fdsaj\r\n");
  // Text on an exercise page is made, with a warning that nobody will see it.
  EXPECT_NE(errors_.find("Intro.ENG.txt:4: warning: page 1 runs an exercise"), std::string::npos) << errors_;
}

TEST_F(CoursegenTest, SoundThaiCourseAndTipsBecomeTis620) {
  ASSERT_EQ(Run(Thai(kGood + "Intro.thi.txt", kGood + "Exc.thi.txt", kGood + "thai-keys.txt")), 0) << errors_;
  // ก ิ then the private character, a space, ส and the private character again.
  EXPECT_NE(ReadAll(out_ / "Exc.thi").find("\r\n\xA1\xD4\xDB \xCA\xDB \xBF\xCB\xA1\r\n"), std::string::npos);
  EXPECT_NE(ReadAll(out_ / "Intro.thi").find("\x02\xBA\xB7\xB9\xD3\x01\r\n"), std::string::npos);

  ASSERT_EQ(Run("tips '" + kGood + "TIP.DAT.txt' OUT --tips 3"), 0) << errors_;
  const std::string tips = ReadAll(out_ / "TIP.DAT");
  EXPECT_EQ(tips.substr(0, 20), "never shown\r\n[TIP]\r\n");
  EXPECT_EQ(tips.substr(tips.size() - 7), "[TIP]\r\n");
}

TEST_F(CoursegenTest, RefusedCourseLeavesNoStaleOutput) {
  ASSERT_EQ(Run(English(kGood + "Intro.ENG.txt", kGood + "Exc.ENG.txt", kGood + "english-keys.txt")), 0);
  ASSERT_TRUE(fs::exists(out_ / "Intro.ENG"));
  EXPECT_EQ(Run(English(kBroken + "long_page.Intro.ENG.txt", kGood + "Exc.ENG.txt", kGood + "english-keys.txt")), 1);
  EXPECT_FALSE(fs::exists(out_ / "Intro.ENG"));
  EXPECT_FALSE(fs::exists(out_ / "Exc.ENG"));
}

TEST_F(CoursegenTest, MissingSourceIsNamed) {
  EXPECT_EQ(Run(English(kGood + "nothing.txt", kGood + "Exc.ENG.txt", kGood + "english-keys.txt")), 1);
  EXPECT_NE(errors_.find("nothing.txt: error: cannot read"), std::string::npos) << errors_;
}

// The per-lesson report counts every byte of a line as a keystroke (marks
// included) and how often each new key is typed in its lesson.
TEST_F(CoursegenTest, ReportGivesEachLessonsKeystrokesLinesAndNewKeys) {
  ASSERT_EQ(Run(Thai(kGood + "Intro.thi.txt", kGood + "Exc.thi.txt", kGood + "thai-keys.txt") + " --report -"), 0)
      << errors_;
  EXPECT_NE(output_.find("Thai course: 548 keystrokes in 13 typing lines, about 5 minutes at 25 words a minute\n"),
            std::string::npos)
      << output_;
  // Lesson 0: exercise 1, 13 lines, two not of whole words (shown, allowed);
  // a mark is shown on อ.
  EXPECT_NE(output_.find("     0        1-1     13         548       2  ฟ 41 ห 43 ก 42 ด 40 อ่ 41 า 41 ส 47 ว 44 "
                         "อิ 43 \\xDB 40\n"),
            std::string::npos)
      << output_;
  EXPECT_NE(output_.find("    14          -      0           0       0 \n"), std::string::npos) << output_;

  // Into a file, and also when the course is refused.
  ASSERT_EQ(Run(Thai(kGood + "Intro.thi.txt", kBroken + "phrase.Exc.thi.txt", kGood + "thai-keys.txt") + " --report '" +
                (out_ / "report.txt").string() + "'"),
            1);
  EXPECT_NE(ReadAll(out_ / "report.txt").find("     0        1-1     14         571       3 "), std::string::npos);
}

// Two lines a teacher writes on purpose: a first drill that strikes the same
// one-key groups again, and a page that names the low speed of a line with a
// slip as the speed that makes it come again. A low speed named as a speed to
// reach is still refused.
TEST_F(CoursegenTest, DrillGroupsMayComeBackAndAFailingSpeedMayBeNamed) {
  auto with_line = [&](const std::string& from, const std::string& after, const std::string& line,
                       const std::string& name) {
    std::string text = ReadAll(from);
    const size_t at = text.find(after);
    text.insert(at + after.size(), line + "\n");
    std::ofstream(out_ / name, std::ios::binary) << text;
    return (out_ / name).string();
  };
  const std::string exc =
      with_line(kGood + "Exc.thi.txt", "[EXC]\n", "ฟฟฟ หหห กกก ดดด ฟฟฟ หหห กกก ดดด ฟหกด", "drill.Exc.thi.txt");
  const std::string fails =
      with_line(kGood + "Intro.thi.txt", "หน้าที่สอง\n", "ผิดตัวเดียว เหลือ ๑๐ คำต่อนาที และต้องพิมพ์ใหม่", "fails.Intro.thi.txt");
  EXPECT_EQ(Run(Thai(fails, exc, kGood + "thai-keys.txt")), 0) << errors_;
  const std::string aim = with_line(kGood + "Intro.thi.txt", "หน้าที่สอง\n", "วันแรกพิมพ์ได้ ๑๐ คำต่อนาที", "aim.Intro.thi.txt");
  EXPECT_EQ(Run(Thai(aim, exc, kGood + "thai-keys.txt")), 1);
  EXPECT_NE(errors_.find("aim.Intro.thi.txt:"), std::string::npos) << errors_;
}

// The practice checks can be made warnings while a course grows into them;
// the course is then made.
TEST_F(CoursegenTest, PracticeWarningsMakeTheCourseAndNameEachLine) {
  const std::string args = Thai(kGood + "Intro.thi.txt", kBroken + "phrase.Exc.thi.txt", kGood + "thai-keys.txt");
  EXPECT_EQ(Run(args + " --practice-warnings"), 0);
  EXPECT_TRUE(fs::exists(out_ / "Exc.thi"));
  EXPECT_NE(errors_.find("phrase.Exc.thi.txt:14: warning: the phrase"), std::string::npos) << errors_;
  EXPECT_EQ(errors_.find("error"), std::string::npos) << errors_;
  // Other faults stay errors.
  EXPECT_EQ(Run(Thai(kGood + "Intro.thi.txt", kBroken + "long_typing.Exc.thi.txt", kGood + "thai-keys.txt") +
                " --practice-warnings"),
            1);
}

// A key must come back after its lesson: lesson 1 (exercise 3, page 13) of
// the review fixture has to type each key of lesson 0 at least 5 times.
struct ReviewCase {
  const char* exc;    // the exercise file, under fixtures/
  const char* extra;  // further arguments
  int status;         // the tool's exit code
  const char* says;   // in its messages; for a course made without further arguments, in the report
};

const ReviewCase kReviewCases[] = {
    // Every key typed again 5 times or more; the report gives both counts.
    {"good/review.Exc.ENG.txt", "", 0,
     "     0        1-2     13         468       1  a 58+31 s 52+19 d 49+8 f 46+5 "
     "j 44+5 k 40+10 l 50+15 ; 42+5\n     1        3-3      3         125       0 \n"},
    {"broken/review4.Exc.ENG.txt", "", 1,
     "english-keys.txt:2: error: lesson 0 introduces ';' (0x3B) but the exercises of the lessons after it type it "
     "4 times; at least 5 are needed to review it"},
    {"broken/unreviewed.Exc.ENG.txt", "", 1,
     "english-keys.txt:2: error: lesson 0 introduces ';' (0x3B) but the exercises of the lessons after it type it "
     "0 times"},
    {"broken/unreviewed.Exc.ENG.txt", "--practice-warnings", 0,
     "english-keys.txt:2: warning: lesson 0 introduces ';' (0x3B) but the exercises of the lessons after it type it "
     "0 times"},
};

TEST_F(CoursegenTest, EachKeyIsReviewedInTheLessonsAfterIt) {
  for (const ReviewCase& c : kReviewCases) {
    SCOPED_TRACE(std::string(c.exc) + " " + c.extra);
    const std::string args =
        English(kGood + "review.Intro.ENG.txt", KLTT_SOURCE_DIR "/tests/tools/fixtures/" + std::string(c.exc),
                kGood + "english-keys.txt", std::string("--pages 14 --report - ") + c.extra);
    EXPECT_EQ(Run(args), c.status) << errors_;
    const std::string& said = c.status == 0 && !*c.extra ? output_ : errors_;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

struct BrokenCase {
  const char* course;  // "english", "thai" or "tips"
  const char* file;    // the broken fixture, standing in for the good file of its name
  const char* extra;   // further arguments
  const char* where;   // "file:line" of the report
  const char* says;
};

// The file name after the case's first dot tells which good file it replaces.
const BrokenCase kBrokenCases[] = {
    // Counts of markers.
    {"english", "", "--pages 4", "Intro.ENG.txt:14", "has 3 [Page] lines; the course needs at least 4"},
    {"english", "too_few.Exc.ENG.txt", "", "too_few.Exc.ENG.txt:5", "holds 1 exercises;"},
    {"english", "unclosed.Exc.ENG.txt", "", "unclosed.Exc.ENG.txt:7", "exercise 3 is not closed"},
    {"english", "two_exercises.Intro.ENG.txt", "", "two_exercises.Intro.ENG.txt:14", "second [EXC]"},
    {"tips", "", "--tips 4", "TIP.DAT.txt:13", "has 3 [TIP] lines; it needs exactly 4"},
    // Pages.
    {"english", "long_page.Intro.ENG.txt", "", "long_page.Intro.ENG.txt:3", "page 1 has 13 lines"},
    {"english", "wide_line.Intro.ENG.txt", "", "wide_line.Intro.ENG.txt:6", "66 characters wide"},
    {"english", "bold_left_on.Intro.ENG.txt", "", "bold_left_on.Intro.ENG.txt:4", "bold"},
    {"english", "double_left_on.Intro.ENG.txt", "", "double_left_on.Intro.ENG.txt:12", "double width"},
    {"english", "bad_colour.Intro.ENG.txt", "", "bad_colour.Intro.ENG.txt:5", "followed by a digit"},
    {"english", "near_marker.Intro.ENG.txt", "", "near_marker.Intro.ENG.txt:8", "marker [PanYow]"},
    {"english", "long_bytes.Intro.ENG.txt", "", "long_bytes.Intro.ENG.txt:7", "134 bytes"},
    {"english", "not_tis.Intro.ENG.txt", "", "not_tis.Intro.ENG.txt:10", "U+00E8 has no TIS-620 byte"},
    {"english", "bad_escape.Intro.ENG.txt", "", "bad_escape.Intro.ENG.txt:10", "backslash"},
    // Typing lines.
    {"english", "empty_line.Exc.ENG.txt", "", "empty_line.Exc.ENG.txt:4", "empty typing line"},
    {"english", "control.Exc.ENG.txt", "", "control.Exc.ENG.txt:4", "control byte 0x03"},
    {"english", "long_typing.Exc.ENG.txt", "", "long_typing.Exc.ENG.txt:4", "64 characters"},
    {"english", "thai_in_english.Exc.ENG.txt", "", "thai_in_english.Exc.ENG.txt:4", "cannot be typed on the US"},
    {"english", "later_key.Exc.ENG.txt", "", "later_key.Exc.ENG.txt:4",
     "exercise 1 belongs to lesson 0, which has not yet introduced 'g'"},
    {"thai", "untypable.Exc.thi.txt", "", "untypable.Exc.thi.txt:3", "cannot be typed on the Thai"},
    {"thai", "long_typing.Exc.thi.txt", "", "long_typing.Exc.thi.txt:5", "64 characters"},
    {"thai", "lone_mark.Exc.thi.txt", "", "lone_mark.Exc.thi.txt:3", "has no Thai character before it"},
    // A line the minimum speed lets pass: at least a whole word, and no more
    // than a fifth above the minimum for the keys past its last whole word.
    {"english", "short.Exc.ENG.txt", "", "short.Exc.ENG.txt:14",
     "typing line of 3 keystrokes counts as 0 words (a word is 5), so it can never pass"},
    {"english", "short.Exc.ENG.txt", "", "short.Exc.ENG.txt:15",
     "typing line of 9 keystrokes counts as 1 word: to reach 25 words a minute it must be typed at 40"},
    // Practice: 40 times each new key (40 passes, 39 does not), no line twice,
    // no phrase of four words twice in one exercise.
    {"english", "unpractised.english-keys.txt", "", "unpractised.english-keys.txt:2",
     "lesson 0 introduces 'g' (0x67) but its exercises type it 0 times; at least 40 are needed"},
    {"english", "k39.Exc.ENG.txt", "", "english-keys.txt:2",
     "introduces 'k' (0x6B) but its exercises type it 39 times"},
    {"english", "repeat.Exc.ENG.txt", "", "repeat.Exc.ENG.txt:15", "typing line repeats line 5 (exercise 1)"},
    {"english", "phrase.Exc.ENG.txt", "", "phrase.Exc.ENG.txt:8",
     "the phrase \"dad falls a lass\" comes back from line 7 of exercise 1"},
    {"thai", "phrase.Exc.thi.txt", "", "phrase.Exc.thi.txt:14",
     "the phrase \"ด่า ด่า ก่า ก่า\" comes back from line 6 of exercise 1"},
    // Lines cut inside a sentence.
    {"thai", "closer.Exc.thi.txt", "", "closer.Exc.thi.txt:4", "the line starts with \"ๆ\", which closes the sentence"},
    {"thai", "closer.Exc.thi.txt", "", "closer.Exc.thi.txt:6", "the line starts with \"นะ\""},
    // Speeds the tutor does not apply: below the lowest minimum (20), or a
    // minimum other than the one every run starts at (25).
    {"english", "speed_low.Intro.ENG.txt", "", "speed_low.Intro.ENG.txt:8",
     "names 15 words a minute, below the lowest minimum speed the tutor can be set to (20)"},
    {"english", "speed_claim.Intro.ENG.txt", "", "speed_claim.Intro.ENG.txt:8",
     "names 30 wpm as the minimum speed; the tutor starts every run at 25"},
    {"thai", "speed.Intro.thi.txt", "", "speed.Intro.thi.txt:5", "names 30 คำต่อนาที as the minimum speed"},
    {"tips", "speed.TIP.DAT.txt", "", "speed.TIP.DAT.txt:5", "names 15 คำต่อนาที, below the lowest minimum speed"},
    // Lesson keys.
    {"english", "twice.english-keys.txt", "", "twice.english-keys.txt:4", "lesson 1 is listed twice"},
    {"english", "format.english-keys.txt", "", "format.english-keys.txt:3", "expected \"N: c c c"},
    {"english", "two_chars.english-keys.txt", "", "two_chars.english-keys.txt:3", "is not one character"},
    {"thai", "untypable.thai-keys.txt", "", "untypable.thai-keys.txt:3", "cannot be typed"},
    // Tips.
    {"tips", "long_tip.TIP.DAT.txt", "", "long_tip.TIP.DAT.txt:5", "tip 2 has 8 lines"},
    {"tips", "wide_tip.TIP.DAT.txt", "", "wide_tip.TIP.DAT.txt:4", "41 characters wide"},
    {"tips", "empty_tip.TIP.DAT.txt", "", "empty_tip.TIP.DAT.txt:5", "tip 2 is empty"},
    {"tips", "after_last.TIP.DAT.txt", "", "after_last.TIP.DAT.txt:14", "never shown"},
    {"tips", "near_marker.TIP.DAT.txt", "", "near_marker.TIP.DAT.txt:13", "marker [TIP]"},
};

TEST_F(CoursegenTest, EachBrokenFixtureIsRefusedAtItsLine) {
  for (const BrokenCase& c : kBrokenCases) {
    SCOPED_TRACE(std::string(c.course) + " " + c.file + " " + c.extra);
    const std::string broken = c.file;
    auto pick = [&](const std::string& name) {
      return broken.size() > name.size() && broken.substr(broken.size() - name.size()) == name &&
                     broken[broken.size() - name.size() - 1] == '.'
                 ? kBroken + broken
                 : kGood + name;
    };
    const std::string course = c.course;
    std::string args;
    if (course == "english") {
      args = English(pick("Intro.ENG.txt"), pick("Exc.ENG.txt"), pick("english-keys.txt"),
                     *c.extra ? c.extra : "--pages 3");
    } else if (course == "thai") {
      args = Thai(pick("Intro.thi.txt"), pick("Exc.thi.txt"), pick("thai-keys.txt"));
    } else {
      args = "tips '" + pick("TIP.DAT.txt") + "' OUT " + (*c.extra ? c.extra : "--tips 3");
    }
    EXPECT_EQ(Run(args), 1);
    // Some report line names that place and says that.
    const std::string where = std::string(c.where) + ": error: ";
    bool found = false;
    for (size_t at = errors_.find(where); at != std::string::npos && !found; at = errors_.find(where, at + 1)) {
      found = errors_.substr(at, errors_.find('\n', at) - at).find(c.says) != std::string::npos;
    }
    EXPECT_TRUE(found) << errors_;
  }
}

// The course's own rules file and the checks that need every key: each
// case runs one course and finds one message at its place (or none at all).
struct RuleCase {
  const char* course;  // "english" or "thai"
  const char* intro;   // fixtures under tests/tools/fixtures/
  const char* exc;
  const char* keys;
  const char* rules;  // "" for none
  const char* extra;
  int status;
  const char* where;  // "file:line" of the message; "" when the course is made cleanly
  const char* says;
};

const RuleCase kRuleCases[] = {
    // Drills, word lists, a greeting and a sign-off on lines of their own.
    {"english", "good/Intro.ENG.txt", "good/sentences.Exc.ENG.txt", "good/all.english-keys.txt", "",
     "--practice-warnings", 0, "", ""},
    {"english", "good/Intro.ENG.txt", "broken/sentence_tail.Exc.ENG.txt", "good/all.english-keys.txt", "",
     "--practice-warnings", 1, "sentence_tail.Exc.ENG.txt:4", "the line ends with the start of a sentence (\"The\")"},
    {"english", "good/Intro.ENG.txt", "broken/sentence_tail.Exc.ENG.txt", "good/all.english-keys.txt", "",
     "--practice-warnings", 1, "sentence_tail.Exc.ENG.txt:5", "starts with the rest of the sentence of line 4"},
    {"english", "good/Intro.ENG.txt", "broken/sentence_head.Exc.ENG.txt", "good/all.english-keys.txt", "",
     "--practice-warnings", 1, "sentence_head.Exc.ENG.txt:4", "starts with the rest of the sentence of line 3"},
    {"english", "good/Intro.ENG.txt", "broken/sentence_head.Exc.ENG.txt", "good/all.english-keys.txt", "",
     "--practice-warnings", 1, "sentence_head.Exc.ENG.txt:7", "starts with the rest of the sentence of line 6"},
    // A rare key needs 10 times in its lesson (k: 39) and no review (;: 0).
    {"english", "good/Intro.ENG.txt", "broken/k39.Exc.ENG.txt", "good/english-keys.txt", "good/rare.english-rules.txt",
     "", 0, "", ""},
    {"english", "good/review.Intro.ENG.txt", "broken/unreviewed.Exc.ENG.txt", "good/english-keys.txt",
     "good/rare.english-rules.txt", "--pages 14", 0, "", ""},
    // Words and formulas kept out: English whole words, Thai anywhere.
    {"english", "good/Intro.ENG.txt", "good/Exc.ENG.txt", "good/english-keys.txt", "broken/words.english-rules.txt", "",
     1, "Exc.ENG.txt:7", "\"lass\" is on the list of unsuitable words (rules line 2)"},
    {"english", "good/Intro.ENG.txt", "good/Exc.ENG.txt", "good/english-keys.txt", "broken/words.english-rules.txt", "",
     1, "Exc.ENG.txt:11", "the line holds the formula \"a jak fall\" (rules line 3)"},
    {"thai", "good/Intro.thi.txt", "good/Exc.thi.txt", "good/thai-keys.txt", "broken/words.thai-rules.txt", "", 1,
     "Exc.thi.txt:4", "\"สวส\" is on the list of unsuitable words"},
    // The file itself.
    {"english", "good/Intro.ENG.txt", "good/Exc.ENG.txt", "good/english-keys.txt", "broken/format.english-rules.txt",
     "", 1, "format.english-rules.txt:3", "expected \"rare: c c c\""},
    {"english", "good/Intro.ENG.txt", "good/Exc.ENG.txt", "good/english-keys.txt",
     "broken/unknown_rare.english-rules.txt", "", 1, "unknown_rare.english-rules.txt:2",
     "'z' (0x7A) is named rare but no lesson introduces it"},
};

TEST_F(CoursegenTest, CourseRulesAndSentenceBreaksAreCheckedAtTheirLines) {
  const std::string dir = KLTT_SOURCE_DIR "/tests/tools/fixtures/";
  for (const RuleCase& c : kRuleCases) {
    SCOPED_TRACE(std::string(c.exc) + " " + c.rules + " " + c.extra);
    std::string args = std::string("course ") + c.course + " '" + dir + c.intro + "' '" + dir + c.exc + "' '" + dir +
                       c.keys + "' OUT " + c.extra;
    if (std::string(c.extra).find("--pages") == std::string::npos) args += " --pages 3";
    if (*c.rules) args += " --rules '" + dir + c.rules + "'";
    EXPECT_EQ(Run(args), c.status) << errors_;
    if (!*c.where) {
      EXPECT_EQ(errors_.find("error"), std::string::npos) << errors_;
      continue;
    }
    const std::string where = std::string(c.where) + ": error: ";
    bool found = false;
    for (size_t at = errors_.find(where); at != std::string::npos && !found; at = errors_.find(where, at + 1)) {
      found = errors_.substr(at, errors_.find('\n', at) - at).find(c.says) != std::string::npos;
    }
    EXPECT_TRUE(found) << errors_;
  }
}

}  // namespace
