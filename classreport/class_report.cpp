// The class report: one pass over the history adds every row to its
// pupil's figures (by day and course, by key missed), then the page is
// written from those figures alone, so a year of a class stays small.
//
// [SECTION] The pupils and their figures
// [SECTION] Keyboards
// [SECTION] Charts
// [SECTION] The page
#include "classreport/class_report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <vector>

#include "history/history.h"
#include "lessons/course_pages.h"
#include "platform/platform.h"
#include "screen/thai_keymap.h"
#include "screen/tis620.h"
#include "students/student_files.h"

namespace {

// ---------------------------------------------------------------------------
// [SECTION] The pupils and their figures
// ---------------------------------------------------------------------------

constexpr int IdleDays = 7;
// SpeedStalled compares this many latest days with up to as many before them, so a pupil needs at
// least four days in the course before a verdict is given.
constexpr size_t TrendSessions = 3;

// One day of practice in one course.
struct DayFigures {
  // Sums are kept rather than means, so that days and courses can be combined by adding; a mean is
  // worked out where it is shown, as speed_sum / lines.
  uint32_t lines = 0;
  double speed_sum = 0.0;
  uint32_t keystrokes = 0;
  uint32_t errors = 0;
};

// ReadPupils makes one of these for each active student and AddRow fills in the figures. A pupil's
// index in the vector is also the owner number by which ReadHistory finds it, so the vector must
// not be reordered between the two.
struct Pupil {
  StudentRecord record;
  int16_t record_number = 0;
  uint32_t lines = 0;
  uint64_t keystrokes = 0;
  uint64_t errors = 0;
  uint64_t seconds = 0;
  double best_speed[2] = {0.0, 0.0};  // Thai, English
  int last_day = 0;                   // YYYYMMDD, 0: never
  // Index of the course in the last row taken for last_day, -1 until a row is added.
  int last_course = -1;
  // Keyed by YYYYMMDD and kept sorted: the charts and the trend take begin() as the first day and
  // rbegin() as the last. The array is indexed by course, 0 Thai and 1 English.
  std::map<int, std::array<DayFigures, 2>> days;
  // (course << 16 | expected << 8 | typed) -> count
  std::unordered_map<uint32_t, uint32_t> misses;
};

// Every letter but 'E' counts as Thai.
int CourseIndex(char course) { return course == 'E' ? 1 : 0; }

// 5 January 2026 becomes 20260105. Such keys compare in date order, but their difference is not a
// number of days; DayNumber is for that.
int DayKey(uint16_t year, uint8_t month, uint8_t day) { return year * 10000 + month * 100 + day; }

// Days since 1 March of year 0 (a proleptic Gregorian day number).
long DayNumber(int key) {
  // The year is taken to begin in March, which puts the leap day at its end. 20260313 gives 739993
  // and 20260105, counted in year 2025, gives 739926: 67 days apart.
  long y = key / 10000;
  const long m = key / 100 % 100;
  const long d = key % 100;
  if (m <= 2) --y;
  // Division truncates toward zero, so a negative year is moved down first: -1 - 399 = -400 gives
  // era -1, not 0.
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March = 0: 0, 31, 61, 92
  // and so on.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  // No term for the 400th year is needed: yoe stays within 0..399, and that leap day is the last
  // day of the era, already within the 146097 days of 400 years.
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// Goes through the shared StudentBuffer, so whatever the caller had in it is replaced by the last
// record read.
std::vector<Pupil> ReadPupils() {
  std::vector<int16_t> records;
  ListActiveStudents(records);
  std::vector<Pupil> pupils;
  pupils.reserve(records.size());
  for (const int16_t r : records) {
    ReadStudentRecord(r);
    // The status is looked at again in the record just read, and any other than 1 is left out of
    // the report.
    if (StudentBuffer.Status != 1) continue;
    Pupil pupil;
    // A copy is needed, as the next turn of the loop reads another student into the same buffer.
    pupil.record = StudentBuffer;
    pupil.record_number = r;
    pupils.push_back(std::move(pupil));
  }
  return pupils;
}

// Adds one typed line to all of a pupil's totals. The sums do not depend on the order of the rows;
// only last_course does, among rows of the same day.
void AddRow(Pupil& pupil, const HistoryRow& row) {
  const int course = CourseIndex(row.course);
  ++pupil.lines;
  pupil.keystrokes += static_cast<uint64_t>(row.keystrokes);
  pupil.errors += static_cast<uint64_t>(row.errors);
  pupil.seconds += static_cast<uint64_t>(row.seconds);
  pupil.best_speed[course] = std::max(pupil.best_speed[course], row.speed);
  const int day = DayKey(row.year, row.month, row.day);
  // With >= a later row of the same day replaces the course, so last_course follows the last line
  // read for that day; a row of an older day changes neither field.
  if (day >= pupil.last_day) {
    pupil.last_day = day;
    pupil.last_course = course;
  }
  // Creates the day at its first row, with both courses at zero. A pupil with any line therefore
  // has at least one entry in days, which the chart code relies on.
  DayFigures& figures = pupil.days[day][static_cast<size_t>(course)];
  ++figures.lines;
  figures.speed_sum += std::max(row.speed, 0.0);  // a line of many errors scores below 0
  figures.keystrokes += static_cast<uint32_t>(row.keystrokes);
  figures.errors += static_cast<uint32_t>(row.errors);
  // The course, the expected and the typed character are packed into one key: Thai 0xA1 typed as
  // 0xB4 is 0x0A1B4, English 'a' typed as 's' is 0x16173. Repeats of the same mistake add to one
  // count.
  for (const HistoryMiss& miss : row.misses)
    pupil.misses[static_cast<uint32_t>(course) << 16 | static_cast<uint32_t>(miss.expected) << 8 | miss.typed] +=
        miss.count;
}

// Reads the history once, holding one row at a time, so memory grows with the pupils' days and
// distinct mistakes and not with the number of lines typed.
void ReadHistory(std::vector<Pupil>& pupils, ClassReportCounts& counts) {
  HistoryOwners owners;
  // Owners are added in the order of pupils, because the number OwnerOfRow gives back is used
  // below as an index into that vector.
  for (const Pupil& p : pupils) AddHistoryOwner(owners, p.record.Date, p.record.Time, p.record.Name);
  HistoryReader reader;
  HistoryRow row;
  while (NextHistoryRow(reader, row)) {
    const int owner = OwnerOfRow(owners, row);
    if (owner < 0) {
      // Rows that match no pupil in the report are counted apart and add nothing to the class's
      // figures.
      ++counts.rows_elsewhere;
      continue;
    }
    ++counts.rows;
    AddRow(pupils[static_cast<size_t>(owner)], row);
  }
  // Taken after the loop, when the reader has been through the whole history and its counts are
  // complete.
  counts.lines_skipped = reader.lines_skipped;
  counts.bytes_skipped = reader.bytes_skipped;
}

// Mean speed of a day over both courses.
double DaySpeed(const std::array<DayFigures, 2>& day) {
  // Each line weighs the same, whatever its course: three Thai lines summing to 90 and one English
  // line of 10 give 100 / 4 = 25, not the 20 halfway between the two courses' means.
  const uint32_t lines = day[0].lines + day[1].lines;
  return lines == 0 ? 0.0 : (day[0].speed_sum + day[1].speed_sum) / lines;
}

// The mean speed of the last session (day) of practice.
double RecentSpeed(const Pupil& pupil) { return pupil.days.empty() ? 0.0 : DaySpeed(pupil.days.rbegin()->second); }

// True when the speed of the last sessions has not grown over the sessions
// before them (in the course of the last practice).
bool SpeedStalled(const Pupil& pupil) {
  if (pupil.last_course < 0) return false;
  // One mean for each day with lines in that course, oldest first because days is sorted. Days
  // spent wholly on the other course are passed over.
  std::vector<double> speeds;
  for (const auto& [day, figures] : pupil.days) {
    const DayFigures& f = figures[static_cast<size_t>(pupil.last_course)];
    if (f.lines > 0) speeds.push_back(f.speed_sum / f.lines);
  }
  if (speeds.size() < TrendSessions + 1) return false;
  // The earlier window may be shorter than the later one: with four days it holds one, with five
  // two, and from six on three. The check above keeps it from being empty, so the division below
  // is never by zero.
  const size_t before = std::min(TrendSessions, speeds.size() - TrendSessions);
  double last_sum = 0.0;
  for (size_t i = speeds.size() - TrendSessions; i < speeds.size(); ++i) last_sum += speeds[i];
  double before_sum = 0.0;
  for (size_t i = speeds.size() - TrendSessions - before; i < speeds.size() - TrendSessions; ++i)
    before_sum += speeds[i];
  // Equal means count as stalled. Days of 20, 22, 19 and 19 compare (22 + 19 + 19) / 3 = 20 with
  // 20 and give true.
  return last_sum / TrendSessions <= before_sum / static_cast<double>(before);
}

double Accuracy(uint64_t keystrokes, uint64_t errors) {
  // Without keystrokes the result is 0, not 100; callers that should show no figure at all test
  // for that themselves.
  if (keystrokes == 0) return 0.0;
  // Errors can outnumber keystrokes, and the unsigned subtraction below would then wrap to a huge
  // number. Capped, the result stays within 0..100: 200 keystrokes with 5 errors give 97.5.
  const uint64_t wrong = std::min(errors, keystrokes);
  return 100.0 * static_cast<double>(keystrokes - wrong) / static_cast<double>(keystrokes);
}

// ---------------------------------------------------------------------------
// [SECTION] Keyboards
// ---------------------------------------------------------------------------

// The character keys of the PC keyboard: scan code, legends unshifted and
// shifted (US characters, from the platform's own key table).
struct KeyCap {
  uint8_t scan = 0;
  uint8_t lower = 0;
  uint8_t upper = 0;
  // Position in key widths and whole rows, not pixels; KeyboardSvg multiplies both by its Unit.
  double x = 0;
  int row = 0;
};

// Rows of scan codes, left to right, and how far each row is indented (in
// key widths).
constexpr uint8_t KeyRows[4][13] = {
    {41, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
    {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 43},
    {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 0, 0},
    {44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 0, 0, 0},
};
// Indexed like KeyRows, whose zeros only pad the shorter rows. Scan 30, first in the third row,
// lands at x = 1.8.
constexpr double RowIndent[4] = {0.0, 1.5, 1.8, 2.3};
// The space bar is not in KeyRows: KeyCaps adds it by hand and KeyboardSvg draws it wider.
constexpr uint8_t SpaceScan = 57;

// Works in two steps: the platform's table is turned into characters by scan code, then the keys
// are laid out in the order of KeyRows. That order also decides ties in MakeKeyOfCharacter.
std::vector<KeyCap> KeyCaps() {
  // Indexed by scan code; 0 means that no character key was found there.
  uint8_t lower[128] = {};
  uint8_t upper[128] = {};
  // The USB usages of the character keys: letters, digits, punctuation.
  for (int usage = 4; usage <= 0x38; ++usage) {
    plat::PcKey plain{};
    plat::PcKey shifted{};
    plat::Modifiers shift;
    shift.shift = true;
    if (!plat::PcKeyFromUsb(usage, plat::Modifiers{}, plain) || !plat::PcKeyFromUsb(usage, shift, shifted)) continue;
    // The scan code must fit the 128-entry tables, and keys that give control characters, such as
    // Enter and Tab, have no legend to draw.
    if (plain.scan >= 128 || plain.character < 0x20) continue;
    lower[plain.scan] = plain.character;
    upper[plain.scan] = shifted.character;
  }
  std::vector<KeyCap> caps;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 13; ++i) {
      const uint8_t scan = KeyRows[r][i];
      // Skips the padding of the short rows, and any key the platform gave no character for.
      if (scan == 0 || lower[scan] == 0) continue;
      caps.push_back({scan, lower[scan], upper[scan], RowIndent[r] + i, r});
    }
  }
  caps.push_back({SpaceScan, ' ', ' ', 4.0, 4});
  return caps;
}

// The key expected for a character of the course: the key whose character
// (Thai: through the Kedmanee map) it is.
struct KeyOfCharacter {
  // 0 means that no key types the character; CountsOfCourse leaves such misses out.
  uint8_t scan[2][256] = {};  // [course][character]
};

// Inverts the keyboard. The shifted and unshifted characters of a key lead to the same scan code,
// so misses of either are charged to one key.
KeyOfCharacter MakeKeyOfCharacter(const std::vector<KeyCap>& caps) {
  KeyOfCharacter map;
  for (const KeyCap& cap : caps) {
    for (const uint8_t c : {cap.lower, cap.upper}) {
      map.scan[1][c] = cap.scan;
      // Thai characters are looked up by the US character on the same key; the space stands for
      // itself and does not go through the map.
      const uint8_t thai = c == ' ' ? ' ' : ThaiKeyMap[c];
      // Where two keys give the same Thai character, the first in the order of caps keeps it.
      if (thai != 0 && map.scan[0][thai] == 0) map.scan[0][thai] = cap.scan;
    }
  }
  return map;
}

using KeyCounts = std::map<uint8_t, uint64_t>;  // scan -> misses

std::string Number(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// White to red by share of the largest count.
std::string HeatColour(uint64_t count, uint64_t most) {
  // Also keeps the division below from a zero divisor when nothing was missed.
  if (count == 0 || most == 0) return "#ffffff";
  // Starting at 0.15 makes even one miss among many visibly tinted. The largest count gives share
  // 1 and #cd0000; half of it gives 0.575, so red 226 and the others 102, #e26666.
  const double share = 0.15 + 0.85 * static_cast<double>(count) / static_cast<double>(most);
  const auto red = static_cast<int>(std::lround(255.0 - 50.0 * share));
  const auto other = static_cast<int>(std::lround(240.0 * (1.0 - share)));
  char colour[16];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", red, other, other);
  return colour;
}

// Returns text already escaped for HTML, so callers put it straight into the SVG. A key without a
// Thai character gets an empty legend.
std::string Legend(uint8_t c, bool thai) {
  if (c == ' ') return "";
  // Letters are shown as capitals, as on real key tops; 32 is the distance between the two cases
  // in ASCII.
  if (!thai) return HtmlText(std::string(1, static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c)));
  const uint8_t t = ThaiKeyMap[c];
  return t == 0 ? "" : HtmlText(CharacterText(t));
}

// A keyboard picture with each key filled by how often it was missed.
std::string KeyboardSvg(const std::vector<KeyCap>& caps, const KeyCounts& counts, bool thai, const std::string& label) {
  // SVG units from one key to the next: keys are 30 wide with a gap of 4, and the space bar 6 * 34
  // - 4 = 200. The widest row ends at 493 and the fifth at 170, inside the 520 x 176 view box; a
  // longer row would need a larger one.
  constexpr double Unit = 34.0;
  // The shades are relative to the worst key of this picture, so the same red on two keyboards can
  // stand for different counts.
  uint64_t most = 0;
  for (const auto& [scan, n] : counts) most = std::max(most, n);
  std::string svg = "<svg class=\"kb\" viewBox=\"0 0 520 176\" role=\"img\" aria-label=\"" + HtmlText(label) + "\">";
  for (const KeyCap& cap : caps) {
    const auto it = counts.find(cap.scan);
    const uint64_t n = it == counts.end() ? 0 : it->second;
    const double x = 4 + cap.x * Unit;
    const double y = 4 + cap.row * Unit;
    const double w = cap.scan == SpaceScan ? Unit * 6 - 4 : Unit - 4;
    // On the darkest keys the legends are white.
    const bool hot = most > 0 && static_cast<double>(n) > 0.6 * static_cast<double>(most);
    // The title inside the group is what a browser shows as a tooltip, so the count can be read on
    // keys without a printed number too.
    svg += std::string(hot ? "<g class=\"hot\">" : "<g>") + "<title>" + std::to_string(n) +
           "</title><rect class=\"key\" x=\"" + Number(x, 1) + "\" y=\"" + Number(y, 1) + "\" width=\"" + Number(w, 1) +
           "\" height=\"" + Number(Unit - 4, 1) + "\" fill=\"" + HeatColour(n, most) + "\"/>";
    // Thai keys carry two characters, the shifted one small above the other; the QWERTY picture
    // shows a single legend.
    if (thai) {
      svg += "<text x=\"" + Number(x + 3, 1) + "\" y=\"" + Number(y + 11, 1) + "\" class=\"up\">" +
             Legend(cap.upper, true) + "</text><text x=\"" + Number(x + 5, 1) + "\" y=\"" + Number(y + 26, 1) + "\">" +
             Legend(cap.lower, true) + "</text>";
    } else {
      svg += "<text x=\"" + Number(x + 5, 1) + "\" y=\"" + Number(y + 22, 1) + "\">" + Legend(cap.lower, false) +
             "</text>";
    }
    if (n > 0)
      svg += "<text x=\"" + Number(x + w - 2, 1) + "\" y=\"" + Number(y + 10, 1) + "\" class=\"n\">" +
             std::to_string(n) + "</text>";
    svg += "</g>";
  }
  return svg + "</svg>";
}

// Turns counts by confusion into counts by key, charging each miss to the key that should have
// been pressed, not the one that was.
KeyCounts CountsOfCourse(const std::unordered_map<uint32_t, uint32_t>& misses, int course, const KeyOfCharacter& keys) {
  KeyCounts counts;
  for (const auto& [key, n] : misses) {
    if (static_cast<int>(key >> 16) != course) continue;
    const uint8_t scan = keys.scan[course][key >> 8 & 0xFF];
    // A character that no drawn key types is dropped here, so a picture's numbers may add up to
    // less than the pupil's misses; the lists below the pictures still include it.
    if (scan != 0) counts[scan] += n;
  }
  return counts;
}

// The most frequent confusions, most first: "ก→ถ ×3".
std::string Confusions(const std::unordered_map<uint32_t, uint32_t>& misses, size_t most) {
  // Copied out because a hash map cannot be sorted in place.
  std::vector<std::pair<uint32_t, uint32_t>> sorted(misses.begin(), misses.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    // Ties go by the packed key, so the page does not depend on the hash map's order. The course
    // is in the top bits, which puts Thai before English.
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (sorted.size() > most) sorted.resize(most);
  std::string out;
  for (const auto& [key, n] : sorted) {
    // The key is unpacked again so that MissesText can word it. The count is 16 bits wide there,
    // so a larger sum is shown as 65535 instead of wrapping.
    const HistoryMiss miss{static_cast<uint8_t>(key >> 8 & 0xFF), static_cast<uint8_t>(key & 0xFF),
                           static_cast<uint16_t>(std::min<uint32_t>(n, 65535))};
    out += "<li>" + HtmlText(MissesText({miss})) + ((key >> 16) != 0 ? " <small>EN</small>" : " <small>TH</small>") +
           "</li>";
  }
  return out.empty() ? "<li>—</li>" : out;
}

// The characters missed most, whatever was typed instead: "ก ×52".
std::string MostMissed(const std::unordered_map<uint32_t, uint32_t>& misses, size_t most) {
  std::map<uint32_t, uint64_t> by_character;  // course << 8 | expected
  // Shifting out the typed character merges all confusions of one expected character: 0x16173 and
  // 0x16164 both add to 0x161. The sums are 64-bit, as many counts run together.
  for (const auto& [key, n] : misses) by_character[key >> 8] += n;
  std::vector<std::pair<uint32_t, uint64_t>> sorted(by_character.begin(), by_character.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (sorted.size() > most) sorted.resize(most);
  std::string out;
  for (const auto& [key, n] : sorted)
    out += "<li>" + HtmlText(CharacterText(static_cast<uint8_t>(key & 0xFF))) + " ×" + std::to_string(n) +
           ((key >> 8) != 0 ? " <small>EN</small>" : " <small>TH</small>") + "</li>";
  return out.empty() ? "<li>—</li>" : out;
}

// ---------------------------------------------------------------------------
// [SECTION] Charts
// ---------------------------------------------------------------------------

std::string DayText(int key) {
  // 20260105 becomes 2026-01-05: ten characters and the terminator, within the 16.
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", key / 10000, key / 100 % 100, key % 100);
  return text;
}

// Where the speed chart puts a day, a speed and an accuracy.
struct ChartScale {
  // W and H must match the view box written by SpeedChart. The margins leave a plot of 552 x 176,
  // with room for the labels on both sides and below.
  static constexpr double W = 640, H = 220, Left = 44, Right = 44, Top = 14, Bottom = 30;
  long first = 0;   // day number of the first day
  double span = 1;  // days from the first to the last, at least 1
  bool one_day = false;
  double top_speed = 10;

  // Days are spaced by the calendar, so a break in practice shows as a gap. A single day stands in
  // the middle, at 44 + 0.5 * 552 = 320.
  double X(int day) const {
    return Left + (one_day ? 0.5 : static_cast<double>(DayNumber(day) - first) / span) * (W - Left - Right);
  }
  // SVG's y grows downward, hence the 1 - share: top_speed lies at y = 14 and speed 0 at y = 190.
  double YSpeed(double s) const { return Top + (1.0 - std::max(s, 0.0) / top_speed) * (H - Top - Bottom); }
  // The axis covers only 50 to 100 %: 75 % lies halfway, at y = 102, and anything below 50 % is
  // drawn on the bottom line.
  double YAccuracy(double a) const { return Top + (1.0 - (std::max(a, 50.0) - 50.0) / 50.0) * (H - Top - Bottom); }
};

// The pupil must have at least one day, since the ends of an empty map cannot be read;
// PupilSection returns before the chart when no line was typed.
ChartScale ScaleOf(const Pupil& pupil) {
  ChartScale scale;
  scale.first = DayNumber(pupil.days.begin()->first);
  const long last = DayNumber(pupil.days.rbegin()->first);
  // At least 1, so that X never divides by zero when first and last day are the same.
  scale.span = static_cast<double>(std::max<long>(last - scale.first, 1));
  scale.one_day = pupil.days.size() == 1;
  for (const auto& [day, f] : pupil.days)
    for (const DayFigures& c : f)
      if (c.lines > 0) scale.top_speed = std::max(scale.top_speed, c.speed_sum / c.lines);
  // Rounded up to a multiple of 20, so each quarter on the axis is a multiple of 5: a best day of
  // 47 gives 60, with the lines at 60, 45, 30, 15 and 0. The starting 10 makes the lowest top 20.
  scale.top_speed = std::ceil(scale.top_speed / 20) * 20;  // quarters of whole fives
  return scale;
}

// The grid, the speeds on the left, the accuracies on the right and the
// first and last day below.
std::string ChartAxes(const Pupil& pupil, const ChartScale& scale) {
  using S = ChartScale;
  std::string svg;
  // Five lines, 44 apart from y = 14 to 190, serve both axes; the labels must keep to the formulas
  // of YSpeed and YAccuracy or the dots would read wrongly.
  for (int i = 0; i <= 4; ++i) {
    const double y = S::Top + i * (S::H - S::Top - S::Bottom) / 4;
    svg += "<line class=\"grid\" x1=\"" + Number(S::Left, 0) + "\" y1=\"" + Number(y, 1) + "\" x2=\"" +
           Number(S::W - S::Right, 0) + "\" y2=\"" + Number(y, 1) + "\"/>";
    svg += "<text class=\"ax\" x=\"" + Number(S::Left - 4, 0) + "\" y=\"" + Number(y + 4, 1) +
           "\" text-anchor=\"end\">" + Number(scale.top_speed * (4 - i) / 4, 0) + "</text>";
    svg += "<text class=\"ax acc\" x=\"" + Number(S::W - S::Right + 4, 0) + "\" y=\"" + Number(y + 4, 1) + "\">" +
           Number(100 - i * 12.5, 0) + "%</text>";
  }
  svg += "<text class=\"ax\" x=\"" + Number(S::Left, 0) + "\" y=\"" + Number(S::H - 8, 0) + "\">" +
         DayText(pupil.days.begin()->first) + "</text><text class=\"ax\" x=\"" + Number(S::W - S::Right, 0) +
         "\" y=\"" + Number(S::H - 8, 0) + "\" text-anchor=\"end\">" + DayText(pupil.days.rbegin()->first) + "</text>";
  return svg;
}

// One line of the chart: series 0 the Thai speed, 1 the English speed, 2 the
// accuracy; its dots after it.
std::string ChartSeries(const Pupil& pupil, const ChartScale& scale, int series) {
  // Indexed by series; the names must match the classes in Style, which give each line its colour.
  const char* classes[3] = {"th", "en", "acc"};
  std::string path;
  std::string dots;
  for (const auto& [day, f] : pupil.days) {
    double y = 0;
    if (series < 2) {
      const DayFigures& c = f[static_cast<size_t>(series)];
      // A day without this course gets no dot, and the line runs straight on to the next day that
      // has it, instead of falling to 0.
      if (c.lines == 0) continue;
      y = scale.YSpeed(c.speed_sum / c.lines);
    } else {
      // Accuracy is taken over both courses together, so there is one such line however many
      // courses were practised.
      const uint32_t keystrokes = f[0].keystrokes + f[1].keystrokes;
      if (keystrokes == 0) continue;
      y = scale.YAccuracy(Accuracy(keystrokes, f[0].errors + f[1].errors));
    }
    const std::string xy = Number(scale.X(day), 1) + "," + Number(y, 1);
    // The path starts with a move to the first point and draws lines from there. With a single day
    // there is no line to see, only the dot.
    path += (path.empty() ? "M" : " L") + xy;
    dots += "<circle class=\"pt " + std::string(classes[series]) + "\" cx=\"" + Number(scale.X(day), 1) + "\" cy=\"" +
            Number(y, 1) + "\" r=\"2.5\"/>";
  }
  if (path.empty()) return "";
  // SVG paints in document order, so the dots come after the path to lie on top of it.
  return "<path class=\"line " + std::string(classes[series]) + "\" d=\"" + path + "\"/>" + dots;
}

// Speed of each course (left axis) and accuracy (right axis, 50..100 %) day
// by day, the days placed by date.
std::string SpeedChart(const Pupil& pupil) {
  const ChartScale scale = ScaleOf(pupil);
  std::string svg = "<svg class=\"chart\" viewBox=\"0 0 640 220\" role=\"img\" aria-label=\"speed and accuracy\">";
  // The axes go first so that the grid lies under the curves.
  svg += ChartAxes(pupil, scale);
  for (int series = 0; series < 3; ++series) svg += ChartSeries(pupil, scale, series);
  return svg + "</svg>";
}

// ---------------------------------------------------------------------------
// [SECTION] The page
// ---------------------------------------------------------------------------

constexpr const char* Style = R"(
@page { size: A4; margin: 12mm; }
body { -webkit-print-color-adjust: exact; print-color-adjust: exact; font-family: "Noto Sans Thai", "Noto Sans", "Tlwg Typo", sans-serif; margin: 16px; color: #111; font-size: 13px; }
h1 { font-size: 20px; margin: 0 0 4px; } h2 { font-size: 16px; margin: 0 0 6px; } h3 { font-size: 13px; margin: 8px 0 4px; }
.meta { color: #555; margin-bottom: 10px; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #bbb; padding: 3px 6px; text-align: left; vertical-align: top; }
th { background: #e8eef7; } td.num { text-align: right; }
tr.idle td { background: #fde2e2; } tr.stalled td { background: #fff4c2; } tr.idle.stalled td { background: #fbd0c0; }
.flag { display: inline-block; font-size: 11px; padding: 0 4px; border-radius: 3px; margin-left: 4px; }
.flag.idle { background: #c0392b; color: #fff; } .flag.stalled { background: #b7950b; color: #fff; }
.legend span { margin-right: 12px; }
section.pupil { page-break-before: always; break-before: page; margin-top: 18px; border-top: 2px solid #335; padding-top: 8px; }
.kbs { display: flex; flex-wrap: wrap; gap: 8px; } .kbs figure { margin: 0; flex: 1 1 300px; }
figcaption { font-size: 12px; color: #333; }
svg.kb { width: 100%; max-width: 420px; } svg.chart { width: 100%; max-width: 640px; }
svg text { font-size: 13px; fill: #111; } svg text.up { font-size: 10px; fill: #555; } svg text.n { font-size: 8px; fill: #600; text-anchor: end; }
svg text.ax { font-size: 10px; fill: #444; } svg g.hot text { fill: #fff; }
rect.key { stroke: #777; stroke-width: 1; rx: 3; }
line.grid { stroke: #ddd; stroke-width: 1; }
path.line { fill: none; stroke-width: 2; } path.th, circle.th { stroke: #1f5fbf; } path.en, circle.en { stroke: #1e8c3a; }
path.acc, circle.acc { stroke: #d9822b; stroke-dasharray: 4 3; } circle.pt { fill: #fff; stroke-width: 1.5; }
text.acc { fill: #b36218; }
.sw { display: inline-block; width: 18px; height: 3px; vertical-align: middle; margin-right: 4px; }
ol.conf { columns: 2; margin: 4px 0; padding-left: 22px; }
@media print { body { margin: 0; font-size: 11px; } section.pupil { border-top: none; } tr { break-inside: avoid; } }
)";

// Hours and minutes, the odd seconds dropped: 3725 gives 1:02.
std::string Duration(uint64_t seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 3600),
                static_cast<unsigned long long>(seconds / 60 % 60));
  return text;
}

// Names are stored in TIS-620, so they are converted to UTF-8 first and escaped after. Names go
// into the page through here, so that a < or & in one cannot break the markup.
std::string Name(const Pupil& pupil) { return HtmlText(Utf8FromTis(pupil.record.Name)); }

std::string CourseText(int course) { return course == 1 ? "อังกฤษ · English" : "ไทย · Thai"; }

// The course of most lines on the last day of practice.
int MainCourse(const Pupil& pupil) {
  // Needs at least one day; ClassRow calls it only when last_course is set, which happens in
  // AddRow together with the first day. Equal numbers of lines give Thai.
  const std::array<DayFigures, 2>& last = pupil.days.rbegin()->second;
  return last[1].lines > last[0].lines ? 1 : 0;
}

// Pupil number n's row of the class table.
std::string ClassRow(const Pupil& p, int n, long today) {
  std::string row;
  const bool practised = p.last_day != 0;
  // Both sides are day numbers, so the difference is in real days across months and years. The -1
  // is never shown: the flag then reads "none yet".
  const long idle_days = practised ? today - DayNumber(p.last_day) : -1;
  // The seventh day already counts: last practice on 6 March and a report of 13 March give 7,
  // flagged. A last day later than the report's gives a negative number and no flag.
  const bool idle = !practised || idle_days >= IdleDays;
  const bool stalled = SpeedStalled(p);
  std::string cls = idle ? "idle" : "";
  // A row can carry both classes; Style has a separate colour for that pair.
  if (stalled) cls += cls.empty() ? "stalled" : " stalled";
  row += "<tr" + (cls.empty() ? std::string() : " class=\"" + cls + "\"") + "><td class=\"num\">" + std::to_string(n) +
         "</td><td class=\"name\">" + Name(p);
  if (idle)
    row += "<span class=\"flag idle\">" +
           (practised ? std::to_string(idle_days) + " วัน · days" : std::string("ยังไม่ฝึก · none yet")) + "</span>";
  if (stalled) row += "<span class=\"flag stalled\">↘</span>";
  row += "</td><td>" + (p.last_course < 0 ? std::string("—") : CourseText(MainCourse(p))) + "</td>";
  // A finished course can have its page number at the end page, one past the last; the cap shows
  // it as the last page of the total, not one more.
  row += "<td>ไทย " + std::to_string(std::min<int>(p.record.ThiPage, ThaiEndPage - 1)) + "/" +
         std::to_string(ThaiEndPage - 1) + "<br>EN " +
         std::to_string(std::min<int>(p.record.EngPage, EnglishEndPage - 1)) + "/" +
         std::to_string(EnglishEndPage - 1) + "</td>";
  const double best = std::max(p.best_speed[0], p.best_speed[1]);
  // The figures are zero for a pupil who never practised, so a dash is shown instead of a speed or
  // accuracy of 0.
  row += "<td class=\"num\">" + (practised ? Number(best, 0) : "—") + "</td><td class=\"num\">" +
         (practised ? Number(RecentSpeed(p), 0) : "—") + "</td><td class=\"num\">" +
         (practised ? Number(Accuracy(p.keystrokes, p.errors), 1) + " %" : "—") + "</td><td class=\"num\">" +
         (practised ? Duration(p.seconds) : "—") + "</td><td>" + (practised ? DayText(p.last_day) : "—") + "</td></tr>";
  return row;
}

void ClassTable(std::string& html, const std::vector<Pupil>& pupils, long today) {
  html +=
      "<h2>ทั้งชั้น · The class</h2><p class=\"legend\"><span class=\"flag idle\">ไม่ได้ฝึก ≥ 7 วัน · idle a "
      "week</span><span class=\"flag stalled\">ความเร็วไม่เพิ่ม · speed not growing</span></p>";
  html +=
      "<table class=\"class\"><thead><tr><th>#</th><th>ชื่อ<br>Name</th><th>หลักสูตร<br>Course</th>"
      "<th>หน้าที่ถึง<br>Pages reached</th><th>ความเร็วสูงสุด<br>Best WPM</th><th>ล่าสุด<br>Recent WPM</th>"
      "<th>ความแม่นยำ<br>Accuracy</th><th>เวลาที่พิมพ์<br>Time typed</th><th>ฝึกล่าสุด<br>Last practice</th></tr>"
      "</thead><tbody>";
  int n = 0;
  for (const Pupil& p : pupils) html += ClassRow(p, ++n, today);
  html += "</tbody></table>";
}

void ClassKeys(std::string& html, const std::vector<Pupil>& pupils, const std::vector<KeyCap>& caps,
               const KeyOfCharacter& keys) {
  // The packed keys mean the same for every pupil, so adding the maps key by key gives the class's
  // counts. Both keyboards and both lists below are made from this one sum.
  std::unordered_map<uint32_t, uint32_t> all;
  for (const Pupil& p : pupils)
    for (const auto& [key, n] : p.misses) all[key] += n;
  html += "<h2>แป้นที่ทั้งชั้นพิมพ์ผิดบ่อย · The keys the class misses most</h2><div class=\"kbs\">";
  html += "<figure>" + KeyboardSvg(caps, CountsOfCourse(all, 0, keys), true, "Kedmanee, the class") +
          "<figcaption>เกษมณี · Kedmanee (ไทย · Thai)</figcaption></figure>";
  html += "<figure>" + KeyboardSvg(caps, CountsOfCourse(all, 1, keys), false, "QWERTY, the class") +
          "<figcaption>QWERTY (อังกฤษ · English)</figcaption></figure></div>";
  html += "<h3>ตัวที่พิมพ์ผิดบ่อยที่สุด · Characters missed most</h3><ol class=\"conf\">" + MostMissed(all, 10) + "</ol>";
  html += "<h3>สับสนบ่อยที่สุด · Most frequent confusions</h3><ol class=\"conf\">" + Confusions(all, 12) + "</ol>";
}

void PupilSection(std::string& html, const Pupil& p, const std::vector<KeyCap>& caps, const KeyOfCharacter& keys) {
  html += "<section class=\"pupil\"><h2>" + Name(p) + "</h2>";
  // Ends the section early, closing its tag, because everything below needs at least one day: the
  // chart reads the first and last entries of days.
  if (p.lines == 0) {
    html += "<p>ยังไม่มีบรรทัดที่พิมพ์ · No lines typed yet.</p></section>";
    return;
  }
  html += "<p class=\"meta\">" + std::to_string(p.lines) + " บรรทัด · lines, " + std::to_string(p.days.size()) +
          " วัน · days, " + Number(Accuracy(p.keystrokes, p.errors), 1) + " % ถูก · right, " + Duration(p.seconds) +
          " ชม. · h typed</p>";
  html +=
      "<h3>ความเร็วและความแม่นยำรายวัน · Speed and accuracy by day</h3><p class=\"legend\">"
      "<span><i class=\"sw\" style=\"background:#1f5fbf\"></i>ไทย WPM</span>"
      "<span><i class=\"sw\" style=\"background:#1e8c3a\"></i>English WPM</span>"
      "<span><i class=\"sw\" style=\"background:#d9822b\"></i>ความแม่นยำ · accuracy</span></p>";
  html += SpeedChart(p);
  html += "<h3>แป้นที่พิมพ์ผิด · Keys missed</h3><div class=\"kbs\">";
  html += "<figure>" + KeyboardSvg(caps, CountsOfCourse(p.misses, 0, keys), true, "Kedmanee") +
          "<figcaption>เกษมณี · Kedmanee</figcaption></figure>";
  html += "<figure>" + KeyboardSvg(caps, CountsOfCourse(p.misses, 1, keys), false, "QWERTY") +
          "<figcaption>QWERTY</figcaption></figure></div>";
  html +=
      "<h3>สับสนบ่อยที่สุด · Most frequent confusions</h3><ol class=\"conf\">" + Confusions(p.misses, 8) + "</ol></section>";
}

}  // namespace

// Works byte by byte, which is right for UTF-8: the bytes of a multi-byte character are all above
// 127 and never look like one of these five. Both kinds of quote are replaced, so the result also
// fits inside an attribute such as the keyboard's aria-label.
std::string HtmlText(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string MakeClassReport(const ReportDay& today, ClassReportCounts& counts) {
  // Cleared first, so a caller may pass the same counts again without the figures adding up.
  counts = {};
  std::vector<Pupil> pupils = ReadPupils();
  // The pupils must be read before the history, whose rows are handed out by position in this
  // vector.
  ReadHistory(pupils, counts);
  counts.pupils = static_cast<int>(pupils.size());
  const std::vector<KeyCap> caps = KeyCaps();
  const KeyOfCharacter keys = MakeKeyOfCharacter(caps);
  // The day comes from the caller and not from the clock, so the same files and day give the same
  // idle flags and date.
  const int today_key = DayKey(today.year, today.month, today.day);

  // The page stands alone: the policy in its head blocks scripts and anything loaded from
  // elsewhere, and lets through only inline styles. An image, script or web font added to the page
  // would not load unless the policy is changed with it.
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"th\"><head><meta charset=\"utf-8\">"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<title>รายงานชั้นเรียน · Class report " +
      DayText(today_key) + "</title><style>" + Style + "</style></head><body>";
  html += "<h1>รายงานชั้นเรียน · Class report</h1><p class=\"meta\">" + DayText(today_key) + " · " +
          std::to_string(pupils.size()) + " คน · pupils · " + std::to_string(counts.rows) + " บรรทัด · lines typed";
  // Unreadable lines are mentioned only when there are some; rows of other students are not
  // mentioned on the page and reach the caller through counts.
  if (counts.lines_skipped > 0)
    html += " · <strong>" + std::to_string(counts.lines_skipped) + " บรรทัดอ่านไม่ได้ · unreadable lines skipped (" +
            std::to_string(counts.bytes_skipped) + " bytes)</strong>";
  html += "</p>";
  // Passes a day number, not the YYYYMMDD key, because ClassRow subtracts it from other days.
  ClassTable(html, pupils, DayNumber(today_key));
  ClassKeys(html, pupils, caps, keys);
  // The sections follow the order of the class table, and Style starts each on a new printed page.
  for (const Pupil& p : pupils) PupilSection(html, p, caps, keys);
  html += "</body></html>\n";
  return html;
}
