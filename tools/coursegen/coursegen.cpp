// kltt-coursegen: turns the UTF-8 course and tip sources into the TIS-620,
// CR LF files the tutor reads, and checks that every page, exercise and tip
// fits the screen and can be typed.
//
//   kltt-coursegen course thai|english INTRO EXC KEYS OUT_DIR [--pages N]
//                  [--rules FILE] [--report FILE] [--practice-warnings]
//   kltt-coursegen tips TIPS OUT_DIR [--tips N] [--rules FILE]
//
// A course must also give enough practice: every key a lesson introduces is
// typed at least 40 times in that lesson's exercises (a key the rules file
// names rare: 10) and, when later lessons have exercises, at least 5 times in
// theirs together (a rare key: no review); no typing line repeats another,
// and no phrase of four words comes back inside one exercise.
// --practice-warnings reports these as warnings only. Always errors: a
// sentence that runs from one typing line into the next, a word or formula
// the rules file keeps out, a speed on a page or line that the tutor does not
// apply. --report writes, per lesson, its keystrokes, lines and new keys with
// the times each is typed there and in later lessons ("-" for standard output).
//
// Source lines: UTF-8 (ASCII and Thai), \xNN for byte NN, \\ for a
// backslash; a line starting with ";;" is a comment and is dropped. Errors
// are reported as "file:line: error: ..."; any error gives exit code 1 and
// removes the output files, so the build cannot run on a broken course.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lessons/course_pages.h"
#include "screen/run_state.h"
#include "screen/thai_chars.h"
#include "screen/thai_keymap.h"
#include "screen/tis620.h"

namespace {

namespace fs = std::filesystem;

// Room on the screen.
constexpr int kPageRows = 12;       // text rows 6..17 of the lesson area
constexpr int kPageWidth = 65;      // base characters from column 10
constexpr int kTypingWidth = 63;    // base characters inside the typing area
constexpr int kTipRows = 7;         // lines of the tip page
constexpr int kTipWidth = 40;       // base characters across the tip page
constexpr size_t kLineBytes = 128;  // the readers keep the first 128 bytes
constexpr int kMinPractice = 40;    // times a new key is typed in its lesson
constexpr int kMinRare = 10;        // times a rare key is typed in its lesson
constexpr int kMinReview = 5;       // and in the exercises of all later lessons
constexpr size_t kPhraseWords = 4;  // a phrase this long may not come back in one exercise
constexpr double kMaxPace = 1.2;    // a line may ask for a pace this far above the minimum

struct Line {
  std::string bytes;  // TIS-620
  int source_line;    // 1-based line in the source file
};

struct Source {
  std::string path;
  std::vector<Line> lines;  // comments dropped
};

struct Report {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  // shown, but the course is still made
  void Warn(const std::string& path, int line, const std::string& message) {
    warnings.push_back(path + ":" + std::to_string(line) + ": warning: " + message);
  }
  void Fail(const std::string& path, int line, const std::string& message) {
    const std::string where = line > 0 ? path + ":" + std::to_string(line) : path;
    errors.push_back(where + ": error: " + message);
  }
};

std::string Hex(uint8_t b) {
  char s[8];
  std::snprintf(s, sizeof s, "0x%02X", b);
  return s;
}

// A byte as the author wrote it, for messages.
std::string Shown(uint8_t b) {
  if (b < 0x20 || b == 0x7F) return Hex(b);
  if (b == MaiHanAkatMaiTho) return "\\xDB";
  return "'" + Utf8FromTis(std::string(1, static_cast<char>(b))) + "' (" + Hex(b) + ")";
}

// --- Character classes -----------------------------------------------------

bool IsThaiTypable(uint8_t c) {
  if (c == ' ') return true;
  for (int k = 0x21; k <= 0xFF; ++k) {
    if (ThaiKeyMap[k] == c && c != 0) return true;
  }
  return false;
}
bool IsEnglishTypable(uint8_t c) { return c >= 0x20 && c <= 0x7E; }

// --- Reading sources -------------------------------------------------------

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One source line (UTF-8 with escapes) as TIS-620; false with a reason.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): a list of course rules, one after another
bool ConvertLine(const std::string& utf8, std::string& out, std::string& why) {
  out.clear();
  size_t i = 0;
  while (i < utf8.size()) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    if (b == '\\') {
      if (i + 1 < utf8.size() && utf8[i + 1] == '\\') {
        out.push_back('\\');
        i += 2;
        continue;
      }
      const int hi = i + 3 < utf8.size() && utf8[i + 1] == 'x' ? HexDigit(utf8[i + 2]) : -1;
      const int lo = hi >= 0 ? HexDigit(utf8[i + 3]) : -1;
      if (lo < 0) {
        why = "a backslash must start \\xNN (two hex digits) or \\\\";
        return false;
      }
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 4;
      continue;
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
      ++i;
      continue;
    }
    // Thai letters are three bytes, U+0E01..U+0E5F.
    uint32_t cp = 0;
    size_t len = 0;
    if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1Fu;
      len = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0Fu;
      len = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07u;
      len = 4;
    }
    bool valid = len != 0 && i + len <= utf8.size();
    for (size_t k = 1; valid && k < len; ++k) {
      const auto t = static_cast<uint8_t>(utf8[i + k]);
      valid = (t & 0xC0) == 0x80;
      cp = (cp << 6) | (t & 0x3Fu);
    }
    if (!valid) {
      why = "the line is not valid UTF-8";
      return false;
    }
    if (cp < 0x0E01 || cp > 0x0E5F) {
      char s[16];
      std::snprintf(s, sizeof s, "U+%04X", static_cast<unsigned>(cp));
      why = std::string("character ") + s + " has no TIS-620 byte (write other bytes as \\xNN)";
      return false;
    }
    out += Tis(utf8.substr(i, len));
    i += len;
  }
  return true;
}

// Reads a source file; false (reported) when it cannot be read.
bool ReadSource(const std::string& path, Source& src, Report& report) {
  src.path = path;
  src.lines.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    report.Fail(path, 0, "cannot read the file");
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::istringstream lines(text);
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    if (raw.rfind(";;", 0) == 0) continue;
    Line line{"", number};
    std::string why;
    if (!ConvertLine(raw, line.bytes, why)) report.Fail(path, number, why);
    src.lines.push_back(line);
  }
  return true;
}

// --- Line checks -----------------------------------------------------------

void CheckLength(const Source& src, const Line& line, Report& report) {
  if (line.bytes.size() > kLineBytes) {
    report.Fail(
        src.path, line.source_line,
        "line is " + std::to_string(line.bytes.size()) + " bytes; the tutor reads only " + std::to_string(kLineBytes));
  }
}

// A page or tip line as the renderer draws it: its width in 8-pixel cells,
// and whether its control bytes are sound and leave the usual font and width.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): a list of course rules, one after another
void CheckMarkup(const Source& src, const Line& line, int max_width, Report& report) {
  const std::string& s = line.bytes;
  bool bold = false;
  bool wide = false;
  int width = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c == 0x01 || c == 0x02) {
      bold = c == 0x02;
    } else if (c == 0x05) {
      wide = !wide;
    } else if (c == 0x03) {
      const uint8_t d = i + 1 < s.size() ? static_cast<uint8_t>(s[i + 1]) : 0;
      if (d < '0' || d > '9') {
        report.Fail(src.path, line.source_line, "colour code \\x03 must be followed by a digit 0..9");
        return;
      }
      ++i;
      if (i + 1 < s.size() && s[i + 1] == 0x03) {
        if (d > '6') {
          report.Fail(src.path, line.source_line,
                      std::string("colour code \\x03") + static_cast<char>(d) +
                          "\\x03 gives no colour (the light colours are \\x030\\x03 to \\x036\\x03)");
          return;
        }
        ++i;
      }
    } else if (c < 0x20) {
      report.Fail(src.path, line.source_line,
                  "control byte " + Hex(c) + " means nothing in text (use 0x01, 0x02, 0x03, 0x05)");
      return;
    } else if (!IsStackedMark(c)) {
      width += wide ? 2 : 1;
    }
  }
  if (bold) {
    report.Fail(src.path, line.source_line, "line switches to bold (\\x02) and does not switch back (\\x01)");
  }
  if (wide) {
    report.Fail(src.path, line.source_line, "line leaves double width (\\x05) on at its end");
  }
  if (width > max_width) {
    report.Fail(src.path, line.source_line,
                "line is " + std::to_string(width) + " characters wide; at most " + std::to_string(max_width) + " fit");
  }
}

// A text line meant as a marker but not written exactly as one.
void CheckNearMarker(const Source& src, const Line& line, const std::vector<std::string>& markers, Report& report) {
  std::string t;
  for (char ch : line.bytes) {
    if (ch != ' ' && ch != '\t') t.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
  }
  for (const std::string& m : markers) {
    std::string lower;
    for (char ch : m) lower.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    if (t == lower && line.bytes != m) {
      report.Fail(src.path, line.source_line, "looks like the marker " + m + " but is not exactly it");
    }
  }
}

// --- Lessons and their keys --------------------------------------------------

struct Course {
  bool thai = false;
  std::string intro_name, exc_name;  // the files the tutor reads
  int pages = 0;                     // "[Page]" lines the intro must hold
  std::vector<int> last_page;        // of each lesson, from the tutor's lesson tables
};

template <size_t N>
std::vector<int> LastPages(const std::array<int16_t, N>& starts, int16_t end_page) {
  std::vector<int> last;
  last.reserve(N + 1);
  for (int16_t start : starts) last.push_back(start - 1);
  last.push_back(end_page - 1);
  return last;
}

Course MakeCourse(bool thai) {
  Course c;
  c.thai = thai;
  c.intro_name = thai ? "Intro.thi" : "Intro.ENG";
  c.exc_name = thai ? "Exc.thi" : "Exc.ENG";
  c.pages = thai ? ThaiEndPage : EnglishEndPage;
  c.last_page = thai ? LastPages(ThaiLessonStarts, ThaiEndPage) : LastPages(EnglishLessonStarts, EnglishEndPage);
  return c;
}

// -1 for a page outside the table.
int LessonOfPage(const Course& course, int page) {
  if (page < 1) return -1;
  for (size_t l = 0; l < course.last_page.size(); ++l) {
    if (page <= course.last_page[l]) return static_cast<int>(l);
  }
  return -1;
}

bool Typable(const Course& course, uint8_t c) { return course.thai ? IsThaiTypable(c) : IsEnglishTypable(c); }

struct Keys {
  std::vector<std::vector<uint8_t>> added;  // per lesson, in the order listed
  std::vector<std::set<uint8_t>> allowed;   // per lesson, all so far and the space
  std::vector<int> listed_on;               // per lesson, the line that lists it (0: none)
};

// Lines "N: c c c": the characters lesson N introduces.
// NOLINTNEXTLINE(readability-function-cognitive-complexity): a list of course rules, one after another
Keys ReadKeys(const Course& course, const Source& src, Report& report) {
  const size_t lessons = course.last_page.size();
  Keys keys;
  keys.added.resize(lessons);
  keys.listed_on.resize(lessons, 0);
  std::vector<std::set<uint8_t>> added(lessons);  // per lesson, its own keys
  for (const Line& line : src.lines) {
    const std::string& s = line.bytes;
    if (s.find_first_not_of(' ') == std::string::npos) continue;
    const size_t colon = s.find(':');
    int lesson = -1;
    if (colon != std::string::npos && colon > 0 && colon <= 3 && s.find_first_not_of("0123456789") == colon) {
      lesson = std::atoi(s.substr(0, colon).c_str());
    }
    if (lesson < 0) {
      report.Fail(src.path, line.source_line, "expected \"N: c c c ...\" (lesson number, colon, characters)");
      continue;
    }
    if (static_cast<size_t>(lesson) >= lessons) {
      report.Fail(
          src.path, line.source_line,
          "lesson " + std::to_string(lesson) + " does not exist (lessons 0.." + std::to_string(lessons - 1) + ")");
      continue;
    }
    if (keys.listed_on[lesson] != 0) {
      report.Fail(src.path, line.source_line, "lesson " + std::to_string(lesson) + " is listed twice");
      continue;
    }
    keys.listed_on[lesson] = line.source_line;
    std::string rest = s.substr(colon + 1);
    if (rest.empty()) continue;
    if (rest[0] != ' ') {
      report.Fail(src.path, line.source_line, "put one space after the colon");
      continue;
    }
    rest.erase(0, 1);
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find(' ', start);
      if (end == std::string::npos) end = rest.size();
      const std::string token = rest.substr(start, end - start);
      if (token.size() != 1) {
        report.Fail(src.path, line.source_line,
                    token.empty() ? std::string("characters are separated by single spaces")
                                  : "\"" + Utf8FromTis(token) + "\" is not one character");
      } else if (!Typable(course, static_cast<uint8_t>(token[0]))) {
        report.Fail(src.path, line.source_line,
                    Shown(static_cast<uint8_t>(token[0])) + " cannot be typed on the keyboard");
      } else if (added[lesson].insert(static_cast<uint8_t>(token[0])).second) {
        keys.added[lesson].push_back(static_cast<uint8_t>(token[0]));
      }
      start = end + 1;
    }
  }
  keys.allowed.resize(lessons);
  std::set<uint8_t> sofar{' '};
  for (size_t l = 0; l < lessons; ++l) {
    sofar.insert(added[l].begin(), added[l].end());
    keys.allowed[l] = sofar;
  }
  return keys;
}

// --- The course's own rules --------------------------------------------------

// What a course's rules file adds ("LANG-rules.txt"; none: no rare keys and
// no word lists):
//   rare: c c c          keys typed only kMinRare times in their lesson and
//                        needing no review in later lessons
//   unsuitable: w w w    words no page or typing line may hold (English: whole
//                        words, any case; Thai: anywhere in the text)
//   formula: a phrase    a phrase no page or typing line may hold
struct Rules {
  std::set<uint8_t> rare;
  std::vector<int> rare_line;                           // source line of each rare key, by key (0: none)
  std::vector<std::pair<std::string, int>> unsuitable;  // TIS-620, with its source line
  std::vector<std::pair<std::string, int>> formulas;
  Rules() : rare_line(256, 0) {}
};

std::string LowerAscii(std::string s) {
  for (char& ch : s) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return s;
}

std::vector<std::string> Tokens(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string t;
  while (in >> t) out.push_back(t);
  return out;
}

// "rare: c c c": single characters the keyboard can type.
void ReadRareKeys(const Course& course, const Source& src, const Line& line, const std::string& rest, Rules& rules,
                  Report& report) {
  for (const std::string& t : Tokens(rest)) {
    const auto c = static_cast<uint8_t>(t[0]);
    if (t.size() != 1) {
      report.Fail(src.path, line.source_line, "\"" + Utf8FromTis(t) + "\" is not one character");
    } else if (!Typable(course, c)) {
      report.Fail(src.path, line.source_line, Shown(c) + " cannot be typed on the keyboard");
    } else {
      rules.rare.insert(c);
      rules.rare_line[c] = line.source_line;
    }
  }
}

// "formula: a phrase", the phrase without the spaces around it.
void ReadFormula(const Source& src, const Line& line, const std::string& rest, Rules& rules, Report& report) {
  const size_t a = rest.find_first_not_of(' ');
  const size_t b = rest.find_last_not_of(' ');
  if (a == std::string::npos) {
    report.Fail(src.path, line.source_line, "formula: needs a phrase after the colon");
  } else {
    rules.formulas.emplace_back(rest.substr(a, b - a + 1), line.source_line);
  }
}

Rules ReadRules(const Course& course, const Source& src, Report& report) {
  Rules rules;
  for (const Line& line : src.lines) {
    const std::string& s = line.bytes;
    if (s.find_first_not_of(' ') == std::string::npos) continue;
    const size_t colon = s.find(':');
    const std::string kind = colon == std::string::npos ? "" : s.substr(0, colon);
    const std::string rest = colon == std::string::npos ? "" : s.substr(colon + 1);
    if (kind == "rare") {
      ReadRareKeys(course, src, line, rest, rules, report);
    } else if (kind == "unsuitable") {
      for (const std::string& t : Tokens(rest))
        rules.unsuitable.emplace_back(course.thai ? t : LowerAscii(t), line.source_line);
    } else if (kind == "formula") {
      ReadFormula(src, line, rest, rules, report);
    } else {
      report.Fail(src.path, line.source_line,
                  "expected \"rare: c c c\", \"unsuitable: w w w\" or \"formula: a phrase\"");
    }
  }
  return rules;
}

// A rare key no lesson introduces is a slip of the author.
void CheckRareKeys(const Rules& rules, const Keys& keys, const std::string& rules_path, Report& report) {
  for (uint8_t c : rules.rare) {
    bool listed = false;
    for (const std::vector<uint8_t>& lesson : keys.added) {
      listed = listed || std::find(lesson.begin(), lesson.end(), c) != lesson.end();
    }
    if (!listed) report.Fail(rules_path, rules.rare_line[c], Shown(c) + " is named rare but no lesson introduces it");
  }
}

bool IsAsciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Words and phrases the course keeps out of its pages and lines.
void CheckWords(const Course& course, const Rules& rules, const Source& src, const Line& line, Report& report) {
  const std::string text = course.thai ? line.bytes : LowerAscii(line.bytes);
  // English words and formulas stand between non-letters ("amen" is not in
  // "Xiamen"); Thai has no spaces between words, so any place counts.
  auto holds = [&](const std::string& what) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
      const size_t end = at + what.size();
      if (course.thai || ((at == 0 || !IsAsciiLetter(static_cast<uint8_t>(text[at - 1]))) &&
                          (end == text.size() || !IsAsciiLetter(static_cast<uint8_t>(text[end]))))) {
        return true;
      }
    }
    return false;
  };
  for (const auto& [word, rule_line] : rules.unsuitable) {
    if (holds(word)) {
      report.Fail(src.path, line.source_line,
                  "\"" + Utf8FromTis(word) + "\" is on the list of unsuitable words (rules line " +
                      std::to_string(rule_line) + ")");
    }
  }
  for (const auto& [formula, rule_line] : rules.formulas) {
    if (holds(course.thai ? formula : LowerAscii(formula))) {
      report.Fail(
          src.path, line.source_line,
          "the line holds the formula \"" + Utf8FromTis(formula) + "\" (rules line " + std::to_string(rule_line) + ")");
    }
  }
}

// --- Speeds named in the text ------------------------------------------------

// The number written just before `at` (ASCII or Thai digits, spaces between
// allowed); -1 when there is none.
int NumberBefore(const std::string& s, size_t at) {
  size_t i = at;
  while (i > 0 && s[i - 1] == ' ') --i;
  int value = 0, scale = 1, digits = 0;
  while (i > 0) {
    const auto c = static_cast<uint8_t>(s[i - 1]);
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    if (c >= 0xF0 && c <= 0xF9) d = c - 0xF0;  // Thai digits
    if (d < 0) break;
    value += d * scale;
    scale *= 10;
    ++digits;
    --i;
    if (digits > 6) return -1;
  }
  return digits == 0 ? -1 : value;
}

// A speed the text names must be one the tutor can ask for: none below the
// lowest minimum the options allow, and the minimum named as the start value.
void CheckSpeeds(const Course& course, const Source& src, const Line& line, Report& report) {
  const std::string text = course.thai ? line.bytes : LowerAscii(line.bytes);
  const std::vector<std::string> units =
      course.thai ? std::vector<std::string>{Tis("คำต่อนาที"), Tis("คำ/นาที")}
                  : std::vector<std::string>{"words a minute", "words per minute", "wpm", "words/minute"};
  const std::vector<std::string> minimum =
      course.thai ? std::vector<std::string>{Tis("ขั้นต่ำ"), Tis("ต่ำสุด")} : std::vector<std::string>{"minimum"};
  // A low speed named as what fails ("... and the line is typed again") is
  // the pass rule at work, not a speed to aim at.
  const std::vector<std::string> fails = course.thai ? std::vector<std::string>{Tis("พิมพ์ใหม่"), Tis("ไม่ผ่าน")}
                                                     : std::vector<std::string>{"again", "not pass", "fails"};
  const bool named_as_failing =
      std::any_of(fails.begin(), fails.end(), [&](const std::string& f) { return text.find(f) != std::string::npos; });
  for (const std::string& unit : units) {
    for (size_t at = text.find(unit); at != std::string::npos; at = text.find(unit, at + unit.size())) {
      if (!course.thai && at > 0 && IsAsciiLetter(static_cast<uint8_t>(text[at - 1]))) continue;
      const int speed = NumberBefore(text, at);
      if (speed < 0) continue;
      const bool claimed = std::any_of(minimum.begin(), minimum.end(),
                                       [&](const std::string& m) { return text.rfind(m, at) != std::string::npos; });
      const std::string named = "the line names " + std::to_string(speed) + " " + Utf8FromTis(unit);
      if (speed < MinimumSpeedLow && !named_as_failing) {
        report.Fail(src.path, line.source_line,
                    named + ", below the lowest minimum speed the tutor can be set to (" +
                        std::to_string(MinimumSpeedLow) + "): such a line never passes");
      } else if (claimed && speed != StartMinimumSpeed) {
        report.Fail(
            src.path, line.source_line,
            named + " as the minimum speed; the tutor starts every run at " + std::to_string(StartMinimumSpeed));
      }
    }
  }
}

// --- The introduction file ---------------------------------------------------

struct IntroFacts {
  int exercises = 0;               // "[EXC]" lines
  std::vector<int> exercise_page;  // page of each exercise, 1-based index - 1
};

// NOLINTNEXTLINE(readability-function-cognitive-complexity): a list of course rules, one after another
IntroFacts CheckIntro(const Course& course, const Source& src, Report& report) {
  IntroFacts facts;
  int page = 0;        // page the current line belongs to (0: before page 1)
  int rows = 0;        // lines of the current page
  int page_start = 0;  // source line of the page's "[Page]"
  int exc_on_page = 0;
  int text_line = 0;  // source line of the page's first text line
  int text_before_chart = 0;
  auto close_page = [&](int next_line) {
    // The exercise clears the page at once and the page moves on when it
    // ends; the home-row chart clears what stands above it.
    if (page >= 1 && exc_on_page > 0 && text_line > 0) {
      report.Warn(src.path, text_line,
                  "page " + std::to_string(page) +
                      " runs an exercise; its text is never seen (give the text a page of its own)");
    } else if (page >= 1 && text_before_chart > 0) {
      report.Warn(src.path, text_before_chart,
                  "text above [PanYow] on page " + std::to_string(page) + " is cleared by the finger chart at once");
    }
    if (page >= 1 && rows > kPageRows) {
      report.Fail(src.path, page_start,
                  "page " + std::to_string(page) + " has " + std::to_string(rows) + " lines; at most " +
                      std::to_string(kPageRows) + " fit (up to line " + std::to_string(next_line) + ")");
    }
  };
  for (const Line& line : src.lines) {
    CheckLength(src, line, report);
    if (line.bytes == "[Page]") {
      close_page(line.source_line - 1);
      ++page;
      rows = 0;
      exc_on_page = 0;
      text_line = 0;
      text_before_chart = 0;
      page_start = line.source_line;
      continue;
    }
    if (page == 0) {
      // Never shown; but an "[EXC]" here would shift every exercise number.
      if (line.bytes == "[EXC]") report.Fail(src.path, line.source_line, "[EXC] before the first [Page]");
      continue;
    }
    ++rows;
    if (line.bytes == "[EXC]") {
      ++facts.exercises;
      facts.exercise_page.push_back(page);
      if (++exc_on_page == 2) {
        report.Fail(src.path, line.source_line,
                    "page " + std::to_string(page) + " holds a second [EXC]; it would run the same exercise again");
      }
      continue;
    }
    if (line.bytes == "[PanYow]") {
      if (text_line > 0 && text_before_chart == 0) text_before_chart = text_line;
      continue;
    }
    if (text_line == 0 && line.bytes.find_first_not_of(' ') != std::string::npos) text_line = line.source_line;
    CheckNearMarker(src, line, {"[Page]", "[EXC]", "[PanYow]"}, report);
    CheckMarkup(src, line, kPageWidth, report);
  }
  close_page(src.lines.empty() ? 0 : src.lines.back().source_line);
  if (page < course.pages) {
    report.Fail(src.path, src.lines.empty() ? 0 : src.lines.back().source_line,
                "the file has " + std::to_string(page) + " [Page] lines; the course needs at least " +
                    std::to_string(course.pages) + " (pages 1.." + std::to_string(course.pages - 1) +
                    " and the closing one)");
  }
  return facts;
}

// --- The exercise file -------------------------------------------------------

// The speed counts the whole words of a line's keystrokes (4 a Thai word,
// 5 an English one) and the clock runs from its first key to its last, so a
// short line with keys past its last whole word asks for more than the
// minimum speed, and one shorter than a word can never pass.
void CheckPassable(const Course& course, const Source& src, const Line& line, Report& report) {
  const int per_word = course.thai ? 4 : 5;
  const int keys = static_cast<int>(line.bytes.size());
  const int words = keys / per_word;
  const std::string counted = "typing line of " + std::to_string(keys) + " keystrokes counts as " +
                              std::to_string(words) + " word" + (words == 1 ? "" : "s");
  if (words == 0) {
    report.Fail(src.path, line.source_line,
                counted + " (a word is " + std::to_string(per_word) + "), so it can never pass");
    return;
  }
  const double pace = StartMinimumSpeed * (keys - 1) / static_cast<double>(per_word * words);
  if (pace > kMaxPace * StartMinimumSpeed) {
    char needed[16];
    std::snprintf(needed, sizeof needed, "%.0f", std::ceil(pace));
    report.Fail(src.path, line.source_line,
                counted + ": to reach " + std::to_string(StartMinimumSpeed) + " words a minute it must be typed at " +
                    needed + " (lengthen it, or end it nearer a whole word)");
  }
}

void CheckTypingLine(const Course& course, const Source& src, const Line& line, int exercise,
                     const std::set<uint8_t>* allowed, int lesson, Report& report) {
  const std::string& s = line.bytes;
  if (s.empty()) {
    report.Fail(src.path, line.source_line, "empty typing line");
    return;
  }
  int base = 0;
  std::set<uint8_t> reported;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<uint8_t>(s[i]);
    if (c < 0x20 || c == 0x7F) {
      report.Fail(src.path, line.source_line, "control byte " + Hex(c) + " in a typing line");
      return;
    }
    if (course.thai && IsTypingMark(c)) {
      if (i == 0 || static_cast<uint8_t>(s[i - 1]) < 0x80) {
        report.Fail(src.path, line.source_line, "mark " + Shown(c) + " has no Thai character before it");
      }
    } else {
      ++base;
    }
    if (!reported.insert(c).second) continue;
    if (!Typable(course, c)) {
      report.Fail(src.path, line.source_line,
                  Shown(c) + " cannot be typed on the " + (course.thai ? "Thai" : "US") + " keyboard");
    } else if (allowed && !allowed->count(c)) {
      report.Fail(src.path, line.source_line,
                  "exercise " + std::to_string(exercise) + " belongs to lesson " + std::to_string(lesson) +
                      ", which has not yet introduced " + Shown(c));
    }
  }
  if (base > kTypingWidth) {
    report.Fail(src.path, line.source_line,
                "typing line is " + std::to_string(base) + " characters; at most " + std::to_string(kTypingWidth) +
                    " fit the typing area");
  }
  CheckPassable(course, src, line, report);
}

// A typing line with the exercise and lesson it belongs to.
struct TypingLine {
  const Line* line;
  int exercise;
  int lesson;  // -1 when its exercise is run by no page
};

void CheckExercises(const Course& course, const Source& src, const IntroFacts& intro,
                    const std::vector<std::set<uint8_t>>& allowed, const std::string& intro_path,
                    std::vector<TypingLine>& typed, Report& report) {
  int exercise = 0;  // 0: before the first marker
  int lines_in_exercise = 0;
  int marker_line = 0;
  for (const Line& line : src.lines) {
    CheckLength(src, line, report);
    if (line.bytes == "[EXC]") {
      if (exercise >= 1 && lines_in_exercise == 0) {
        report.Fail(src.path, line.source_line, "exercise " + std::to_string(exercise) + " has no lines");
      }
      ++exercise;
      lines_in_exercise = 0;
      marker_line = line.source_line;
      continue;
    }
    if (exercise == 0) continue;  // never typed
    ++lines_in_exercise;
    const int page = exercise <= intro.exercises ? intro.exercise_page[exercise - 1] : 0;
    const int lesson = LessonOfPage(course, page);
    CheckNearMarker(src, line, {"[EXC]"}, report);
    CheckTypingLine(course, src, line, exercise, lesson >= 0 ? &allowed[lesson] : nullptr, lesson, report);
    typed.push_back({&line, exercise, lesson});
  }
  if (exercise >= 1 && lines_in_exercise > 0) {
    report.Fail(src.path, marker_line, "exercise " + std::to_string(exercise) + " is not closed by a following [EXC]");
  }
  const int closed = exercise >= 1 ? exercise - 1 : 0;
  if (closed < intro.exercises) {
    report.Fail(src.path, src.lines.empty() ? 0 : src.lines.back().source_line,
                "the file holds " + std::to_string(closed) + " exercises; " + intro_path + " runs " +
                    std::to_string(intro.exercises));
  }
}

// What the pages and typing lines say: no word or formula the rules keep
// out, no speed the tutor does not apply.
void CheckText(const Course& course, const Rules& rules, const Source& intro, const Source& exc,
               const std::vector<TypingLine>& typed, Report& report) {
  bool shown = false;  // after the first "[Page]"
  for (const Line& line : intro.lines) {
    if (line.bytes == "[Page]") shown = true;
    if (!shown || line.bytes == "[Page]" || line.bytes == "[EXC]" || line.bytes == "[PanYow]") continue;
    CheckWords(course, rules, intro, line, report);
    CheckSpeeds(course, intro, line, report);
  }
  for (const TypingLine& t : typed) {
    CheckWords(course, rules, exc, *t.line, report);
    CheckSpeeds(course, exc, *t.line, report);
  }
}

// --- Practice ------------------------------------------------------------------

// What one lesson's exercises give to type.
struct LessonPractice {
  int first_exercise = 0, last_exercise = 0;
  int lines = 0;
  long keystrokes = 0;             // a byte of a line is one keystroke, marks included
  std::vector<int> new_key_count;  // per key of Keys::added, times typed here
  bool reviewed = false;           // later lessons have typing lines
  std::vector<int> later_count;    // per key of Keys::added, times typed in later lessons
  std::vector<int> ragged;         // source lines with characters past a whole word
};

int WordLength(const Course& course) { return course.thai ? 4 : 5; }

std::vector<LessonPractice> MeasurePractice(const Course& course, const Keys& keys,
                                            const std::vector<TypingLine>& typed) {
  std::vector<LessonPractice> lessons(course.last_page.size());
  std::vector<std::array<int, 256>> times(lessons.size(), std::array<int, 256>{});  // per lesson, per byte
  for (const TypingLine& t : typed) {
    if (t.lesson < 0) continue;
    LessonPractice& p = lessons[t.lesson];
    if (p.first_exercise == 0) p.first_exercise = t.exercise;
    p.last_exercise = t.exercise;
    ++p.lines;
    const std::string& s = t.line->bytes;
    p.keystrokes += static_cast<long>(s.size());
    if (s.size() % WordLength(course) != 0) p.ragged.push_back(t.line->source_line);
    for (char ch : s) ++times[t.lesson][static_cast<uint8_t>(ch)];
  }
  // Walked from the last lesson back, `later` holds what the lessons after l type.
  std::array<int, 256> later{};
  bool later_lines = false;
  for (size_t l = lessons.size(); l-- > 0;) {
    LessonPractice& p = lessons[l];
    p.reviewed = later_lines;
    for (uint8_t c : keys.added[l]) {
      p.new_key_count.push_back(times[l][c]);
      p.later_count.push_back(later[c]);
    }
    for (size_t c = 0; c < later.size(); ++c) later[c] += times[l][c];
    later_lines = later_lines || p.lines > 0;
  }
  return lessons;
}

// Each failure of practice is an error, or with `as_warnings` a warning.
void Complain(bool as_warnings, const std::string& path, int line, const std::string& message, Report& report) {
  if (as_warnings) {
    report.Warn(path, line, message);
  } else {
    report.Fail(path, line, message);
  }
}

// --- Where lines break ---------------------------------------------------------

bool EndsSentenceChar(uint8_t c) { return c == '.' || c == '!' || c == '?'; }
bool ClosingChar(uint8_t c) { return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}'; }
bool OpeningChar(uint8_t c) { return c == '"' || c == '\'' || c == '(' || c == '['; }

// The line's last character closes a sentence, a heading or a quotation.
bool EndsSentence(const std::string& s) {
  const size_t last = s.find_last_not_of(' ');
  if (last == std::string::npos) return true;
  const auto c = static_cast<uint8_t>(s[last]);
  return EndsSentenceChar(c) || c == ':' || ClosingChar(c);
}

// The full stop, "!" or "?" at s[i] can end a sentence: it follows a word of
// two letters or more, a closing quote or bracket, or a digit (a drill's "l."
// or "a." is not a sentence).
bool SentenceMark(const std::string& s, size_t i) {
  if (!EndsSentenceChar(static_cast<uint8_t>(s[i]))) return false;
  if (i >= 2 && IsAsciiLetter(static_cast<uint8_t>(s[i - 1])) && IsAsciiLetter(static_cast<uint8_t>(s[i - 2])))
    return true;
  return i >= 1 && (ClosingChar(static_cast<uint8_t>(s[i - 1])) || (s[i - 1] >= '0' && s[i - 1] <= '9'));
}

// After a sentence mark at i: any closing quotes or brackets, a space, any
// opening ones; where the next sentence would start, npos when nothing does.
size_t NextSentenceStart(const std::string& s, size_t i) {
  size_t j = i + 1;
  while (j < s.size() && ClosingChar(static_cast<uint8_t>(s[j]))) ++j;
  if (j >= s.size() || s[j] != ' ') return std::string::npos;
  while (j < s.size() && s[j] == ' ') ++j;
  while (j < s.size() && OpeningChar(static_cast<uint8_t>(s[j]))) ++j;
  return j < s.size() ? j : std::string::npos;
}

// Where a sentence ends inside the line and another one starts ("... today. The
// ..."): a full stop, "!" or "?", any closing quotes or brackets, a space, any
// opening ones, then a capital (or, before capitals are taught, any letter).
// npos when none.
size_t InnerSentenceEnd(const std::string& s, bool capitals) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (!SentenceMark(s, i)) continue;
    const size_t j = NextSentenceStart(s, i);
    if (j == std::string::npos) continue;
    const auto c = static_cast<uint8_t>(s[j]);
    if (capitals ? (c >= 'A' && c <= 'Z') : IsAsciiLetter(c)) return i;
  }
  return std::string::npos;
}

// A word list or a drill: no sentence in it and nothing left open at its end.
bool ListLine(const std::string& s, bool capitals) {
  const size_t last = s.find_last_not_of(' ');
  const auto end = last == std::string::npos ? uint8_t{' '} : static_cast<uint8_t>(s[last]);
  return InnerSentenceEnd(s, capitals) == std::string::npos && !EndsSentenceChar(end) && end != ',';
}

// A clause left open at the end of a line: a comma, or a semicolon after a
// word (a drill's "l;" or "0;" is not a clause).
bool OpenClause(const std::string& s, bool full_stop) {
  const size_t last = s.find_last_not_of(' ');
  if (last == std::string::npos) return false;
  if (s[last] == ',') return true;
  return full_stop && s[last] == ';' && last >= 2 && IsAsciiLetter(static_cast<uint8_t>(s[last - 1])) &&
         IsAsciiLetter(static_cast<uint8_t>(s[last - 2]));
}

// Thai: what only closes a sentence cannot start a line. ๆ and ฯ never
// can; a closing particle (นะ ครับ ค่ะ ...) can only as an item of a word list
// (four or more single words, none of ten bytes or more).
bool StartsWithThaiCloser(const std::string& s) {
  if (s.empty()) return false;
  const auto first = static_cast<uint8_t>(s[0]);
  if (first == 0xE6 || first == 0xCF) return true;  // ๆ and ฯ
  const std::vector<std::string> tokens = Tokens(s);
  const bool word_list = tokens.size() >= 4 &&
                         std::all_of(tokens.begin(), tokens.end(), [](const std::string& t) { return t.size() < 10; });
  if (word_list) return false;
  const std::string token = s.substr(0, s.find(' '));
  for (const char* particle : {"นะ", "ครับ", "ค่ะ", "คะ", "จ้ะ", "จ๊ะ", "จ้า", "นะคะ", "นะครับ", "เถอะ", "หรอก", "ล่ะ"}) {
    if (token == Tis(particle)) return true;
  }
  return false;
}

// An exercise line is typed and judged on its own, so a sentence must not
// run from one line into the next.
void CheckLineBreaks(const Course& course, const Source& src, const std::vector<TypingLine>& typed,
                     const std::vector<std::set<uint8_t>>& allowed, Report& report) {
  for (size_t i = 0; i < typed.size(); ++i) {
    const TypingLine& t = typed[i];
    const std::string& s = t.line->bytes;
    const TypingLine* before = i > 0 && typed[i - 1].exercise == t.exercise ? &typed[i - 1] : nullptr;
    if (course.thai) {
      if (before && StartsWithThaiCloser(s)) {
        report.Fail(src.path, t.line->source_line,
                    "the line starts with \"" + Utf8FromTis(s.substr(0, s.find(' '))) +
                        "\", which closes the sentence of the line before: keep the sentence on one line");
      }
      continue;
    }
    const bool capitals = t.lesson >= 0 && allowed[t.lesson].count('A') > 0;
    const bool full_stop = t.lesson >= 0 && allowed[t.lesson].count('.') > 0;
    const size_t inner = InnerSentenceEnd(s, capitals);
    if (inner != std::string::npos && !EndsSentence(s)) {
      report.Fail(src.path, t.line->source_line,
                  "the line ends with the start of a sentence (\"" + s.substr(s.find_first_not_of(' ', inner + 1)) +
                      "\"): end the line where the sentence ends");
    }
    if (!before) continue;
    const std::string& b = before->line->bytes;
    const auto first = static_cast<uint8_t>(s[0]);
    const bool goes_on = (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9');
    const bool open_clause = OpenClause(b, full_stop);
    const bool lower_after_open = capitals && first >= 'a' && first <= 'z' && !EndsSentence(b) &&
                                  !(ListLine(b, capitals) && ListLine(s, capitals));
    if ((open_clause && goes_on) || lower_after_open) {
      report.Fail(src.path, t.line->source_line,
                  "the line starts with the rest of the sentence of line " + std::to_string(before->line->source_line) +
                      ": end the line where the sentence ends");
    }
  }
}

// A phrase of kPhraseWords words typed twice in one exercise teaches nothing
// the second time. Words are compared without case and outer punctuation;
// runs of one-key drill groups are left out.
void CheckPhrases(const Source& src, const std::vector<TypingLine>& typed, bool as_warnings, Report& report) {
  std::vector<std::pair<std::string, int>> seen;  // phrase, source line; one exercise
  int exercise = -1;
  auto plain = [](std::string w) {
    const std::string outer = ".,;:!?\"'()[]";
    const size_t a = w.find_first_not_of(outer);
    if (a == std::string::npos) return w;
    const size_t b = w.find_last_not_of(outer);
    return LowerAscii(w.substr(a, b - a + 1));
  };
  for (const TypingLine& t : typed) {
    if (t.exercise != exercise) {
      seen.clear();
      exercise = t.exercise;
    }
    std::vector<std::string> words = Tokens(t.line->bytes);
    for (std::string& w : words) w = plain(w);
    std::set<std::string> here;
    // A group of one key struck again and again ("ฟฟฟ", "jjj") is a drill,
    // not a word: a run of such groups may come back.
    auto one_key = [](const std::string& w) { return w.find_first_not_of(w[0]) == std::string::npos; };
    for (size_t k = 0; k + kPhraseWords <= words.size(); ++k) {
      if (std::all_of(words.begin() + static_cast<std::ptrdiff_t>(k),
                      words.begin() + static_cast<std::ptrdiff_t>(k + kPhraseWords),
                      [&](const std::string& w) { return !w.empty() && one_key(w); }))
        continue;
      std::string phrase = words[k];
      for (size_t n = 1; n < kPhraseWords; ++n) phrase += " " + words[k + n];
      const auto found = std::find_if(seen.begin(), seen.end(), [&](const auto& p) { return p.first == phrase; });
      if (found != seen.end()) {
        if (here.insert(phrase).second) {
          Complain(as_warnings, src.path, t.line->source_line,
                   "the phrase \"" + Utf8FromTis(phrase) + "\" comes back from line " + std::to_string(found->second) +
                       " of exercise " + std::to_string(t.exercise),
                   report);
        }
      } else {
        seen.emplace_back(phrase, t.line->source_line);
      }
    }
  }
}

// Each key lesson `l` introduces is typed enough in its lesson and, when later
// lessons have exercises, again in theirs: a key left behind is soon forgotten.
// A rare key (the rules file) needs fewer lines and no review.
void CheckNewKeys(const Keys& keys, const Rules& rules, size_t l, const LessonPractice& p, const std::string& keys_path,
                  int keys_line, bool as_warnings, Report& report) {
  for (size_t k = 0; k < keys.added[l].size(); ++k) {
    const bool rare = rules.rare.count(keys.added[l][k]) > 0;
    const int wanted = rare ? kMinRare : kMinPractice;
    const std::string introduces =
        "lesson " + std::to_string(l) + " introduces " + (rare ? "the rare key " : "") + Shown(keys.added[l][k]);
    if (p.new_key_count[k] < wanted) {
      Complain(as_warnings, keys_path, keys_line,
               introduces + " but its exercises type it " + std::to_string(p.new_key_count[k]) + " times; at least " +
                   std::to_string(wanted) + " are needed",
               report);
    }
    if (!rare && p.reviewed && p.later_count[k] < kMinReview) {
      Complain(as_warnings, keys_path, keys_line,
               introduces + " but the exercises of the lessons after it type it " + std::to_string(p.later_count[k]) +
                   " times; at least " + std::to_string(kMinReview) + " are needed to review it",
               report);
    }
  }
}

void CheckPractice(const Source& keys_src, const Source& exc, const Keys& keys, const Rules& rules,
                   const std::vector<TypingLine>& typed, const std::vector<LessonPractice>& lessons, bool as_warnings,
                   Report& report) {
  auto complain = [&](const std::string& path, int line, const std::string& message) {
    Complain(as_warnings, path, line, message, report);
  };
  for (size_t l = 0; l < lessons.size(); ++l) {
    CheckNewKeys(keys, rules, l, lessons[l], keys_src.path, keys.listed_on[l], as_warnings, report);
  }
  CheckPhrases(exc, typed, as_warnings, report);
  // A line typed twice teaches nothing new the second time.
  std::vector<const TypingLine*> sorted;
  sorted.reserve(typed.size());
  for (const TypingLine& t : typed) sorted.push_back(&t);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TypingLine* a, const TypingLine* b) { return a->line->bytes < b->line->bytes; });
  for (size_t i = 1; i < sorted.size(); ++i) {
    const TypingLine* first = sorted[i - 1];
    while (i < sorted.size() && sorted[i]->line->bytes == first->line->bytes) {
      complain(exc.path, sorted[i]->line->source_line,
               "typing line repeats line " + std::to_string(first->line->source_line) + " (exercise " +
                   std::to_string(first->exercise) + ")");
      ++i;
    }
  }
}

std::string WithCommas(long n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

// The per-lesson report for the author, in UTF-8.
std::string PracticeReport(const Course& course, const Keys& keys, const std::vector<LessonPractice>& lessons) {
  long keystrokes = 0;
  int lines = 0;
  for (const LessonPractice& p : lessons) {
    keystrokes += p.keystrokes;
    lines += p.lines;
  }
  const int per_minute = WordLength(course) * StartMinimumSpeed;
  std::string out = std::string(course.thai ? "Thai" : "English") + " course: " + WithCommas(keystrokes) +
                    " keystrokes in " + std::to_string(lines) + " typing lines, about " +
                    std::to_string((keystrokes + per_minute / 2) / per_minute) + " minutes at " +
                    std::to_string(StartMinimumSpeed) + " words a minute\n";
  out += "lesson  exercises  lines  keystrokes  ragged  new keys (times typed in the lesson + in later lessons)\n";
  char row[96];
  for (size_t l = 0; l < lessons.size(); ++l) {
    const LessonPractice& p = lessons[l];
    const std::string exercises =
        p.first_exercise == 0 ? "-" : std::to_string(p.first_exercise) + "-" + std::to_string(p.last_exercise);
    std::snprintf(row, sizeof row, "%6zu  %9s  %5d  %10s  %6zu ", l, exercises.c_str(), p.lines,
                  WithCommas(p.keystrokes).c_str(), p.ragged.size());
    out += row;
    for (size_t k = 0; k < keys.added[l].size(); ++k) {
      const uint8_t c = keys.added[l][k];
      const std::string key = c == MaiHanAkatMaiTho ? "\\xDB" : Utf8FromTis(std::string(1, static_cast<char>(c)));
      // A mark alone is written on a carrier so it does not join the space.
      const bool mark = course.thai && IsTypingMark(c) && c != MaiHanAkatMaiTho;
      out += " " + std::string(mark ? "\xE0\xB8\xAD" : "") + key + " " + std::to_string(p.new_key_count[k]);
      if (p.reviewed) out += "+" + std::to_string(p.later_count[k]);
    }
    out += "\n";
  }
  return out;
}

bool WriteText(const std::string& path, const std::string& text, Report& report) {
  if (path == "-") {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return true;
  }
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!f) {
    report.Fail(path, 0, "cannot write the report");
    return false;
  }
  return true;
}

// --- The tips ----------------------------------------------------------------

// The tips are Thai text: the Thai course's words, formulas and speeds hold
// for them too.
void CheckTips(const Source& src, int markers_wanted, const Rules& rules, Report& report) {
  const Course thai = MakeCourse(true);
  int markers = 0;
  int rows = 0;
  int marker_line = 0;
  auto close_tip = [&]() {
    if (markers == 0) return;
    if (rows == 0) report.Fail(src.path, marker_line, "tip " + std::to_string(markers) + " is empty");
    if (rows > kTipRows) {
      report.Fail(src.path, marker_line,
                  "tip " + std::to_string(markers) + " has " + std::to_string(rows) + " lines; at most " +
                      std::to_string(kTipRows) + " fit");
    }
  };
  for (const Line& line : src.lines) {
    CheckLength(src, line, report);
    if (line.bytes == "[TIP]") {
      close_tip();
      ++markers;
      rows = 0;
      marker_line = line.source_line;
      continue;
    }
    if (markers == 0) continue;  // never shown
    if (markers >= markers_wanted) {
      report.Fail(src.path, line.source_line, "text after the last [TIP] is never shown");
      continue;
    }
    ++rows;
    CheckNearMarker(src, line, {"[TIP]"}, report);
    CheckMarkup(src, line, kTipWidth, report);
    CheckWords(thai, rules, src, line, report);
    CheckSpeeds(thai, src, line, report);
  }
  if (markers != markers_wanted) {
    report.Fail(src.path, src.lines.empty() ? 0 : src.lines.back().source_line,
                "the file has " + std::to_string(markers) + " [TIP] lines; it needs exactly " +
                    std::to_string(markers_wanted) + " (" + std::to_string(markers_wanted - 1) +
                    " tips, the last one closed)");
  }
}

// --- Output ------------------------------------------------------------------

// Written beside the target and renamed over it, so a reader never sees half a file.
bool WriteTis(const Source& src, const fs::path& out, Report& report) {
  std::string bytes;
  for (const Line& line : src.lines) bytes += line.bytes + "\r\n";
  const fs::path tmp = out.string() + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      report.Fail(tmp.string(), 0, "cannot write the file");
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, out, ec);
  if (ec) {
    report.Fail(out.string(), 0, "cannot write the file: " + ec.message());
    return false;
  }
  return true;
}

void RemoveOutputs(const std::vector<fs::path>& outs) {
  std::error_code ec;
  for (const fs::path& p : outs) fs::remove(p, ec);
}

int Usage() {
  std::fprintf(stderr,
               "usage: kltt-coursegen course thai|english INTRO EXC KEYS OUT_DIR [--pages N]\n"
               "                      [--rules FILE] [--report FILE] [--practice-warnings]\n"
               "       kltt-coursegen tips TIPS OUT_DIR [--tips N] [--rules FILE]\n");
  return 2;
}

int Finish(const Report& report, const std::vector<fs::path>& outs) {
  for (const std::string& w : report.warnings) std::fprintf(stderr, "%s\n", w.c_str());
  for (const std::string& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!report.errors.empty()) {
    RemoveOutputs(outs);
    std::fprintf(stderr, "kltt-coursegen: %zu error(s); nothing written\n", report.errors.size());
    return 1;
  }
  return 0;
}

int RunCourse(const std::vector<std::string>& args) {
  // args: thai|english INTRO EXC KEYS OUT_DIR, then the options
  if (args.size() < 5 || (args[0] != "thai" && args[0] != "english")) return Usage();
  Course course = MakeCourse(args[0] == "thai");
  std::string report_path, rules_path;
  bool practice_warnings = false;
  for (size_t i = 5; i < args.size(); ++i) {
    if (args[i] == "--pages" && i + 1 < args.size()) {
      course.pages = std::atoi(args[++i].c_str());
    } else if (args[i] == "--report" && i + 1 < args.size()) {
      report_path = args[++i];
    } else if (args[i] == "--rules" && i + 1 < args.size()) {
      rules_path = args[++i];
    } else if (args[i] == "--practice-warnings") {
      practice_warnings = true;
    } else {
      return Usage();
    }
  }
  const fs::path out_dir = args[4];
  const std::vector<fs::path> outs{out_dir / course.intro_name, out_dir / course.exc_name};

  Report report;
  Source intro, exc, keys_src;
  // All three are read, so that each one's errors are reported.
  const bool intro_read = ReadSource(args[1], intro, report);
  const bool exc_read = ReadSource(args[2], exc, report);
  const bool keys_read = ReadSource(args[3], keys_src, report);
  Source rules_src;
  const bool rules_read = rules_path.empty() || ReadSource(rules_path, rules_src, report);
  if (intro_read && exc_read && keys_read && rules_read) {
    const Keys keys = ReadKeys(course, keys_src, report);
    const Rules rules = ReadRules(course, rules_src, report);
    CheckRareKeys(rules, keys, rules_src.path, report);
    const IntroFacts facts = CheckIntro(course, intro, report);
    std::vector<TypingLine> typed;
    CheckExercises(course, exc, facts, keys.allowed, intro.path, typed, report);
    CheckText(course, rules, intro, exc, typed, report);
    CheckLineBreaks(course, exc, typed, keys.allowed, report);
    const std::vector<LessonPractice> lessons = MeasurePractice(course, keys, typed);
    CheckPractice(keys_src, exc, keys, rules, typed, lessons, practice_warnings, report);
    if (!report_path.empty()) WriteText(report_path, PracticeReport(course, keys, lessons), report);
  }
  if (report.errors.empty()) {
    WriteTis(intro, outs[0], report);
    WriteTis(exc, outs[1], report);
  }
  return Finish(report, outs);
}

int RunTips(const std::vector<std::string>& args) {
  // args: TIPS OUT_DIR [--tips N] [--rules FILE]
  if (args.size() < 2) return Usage();
  int markers = 26;
  std::string rules_path;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--tips" && i + 1 < args.size()) {
      markers = std::atoi(args[++i].c_str());
    } else if (args[i] == "--rules" && i + 1 < args.size()) {
      rules_path = args[++i];
    } else {
      return Usage();
    }
  }
  const std::vector<fs::path> outs{fs::path(args[1]) / "TIP.DAT"};
  Report report;
  Source tips, rules_src;
  const bool rules_read = rules_path.empty() || ReadSource(rules_path, rules_src, report);
  if (ReadSource(args[0], tips, report) && rules_read) {
    CheckTips(tips, markers, ReadRules(MakeCourse(true), rules_src, report), report);
  }
  if (report.errors.empty()) WriteTis(tips, outs[0], report);
  return Finish(report, outs);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string what = argv[1];
  const std::vector<std::string> args(argv + 2, argv + argc);
  if (what == "course") return RunCourse(args);
  if (what == "tips") return RunTips(args);
  return Usage();
}
