// kltt-sample-class: a made-up class in a data folder, for the class
// report's picture, its benchmark and its browser test: student files with
// PUPILS pupils and a Student.his of LINES typed lines each, spread over the
// school days up to END (YYYY-MM-DD). Some pupils stop a fortnight early,
// some stop getting faster; misses are neighbouring keys.
//
//   kltt-sample-class DIR PUPILS LINES [--end YYYY-MM-DD] [--tricky-names]
//
// --tricky-names gives the first pupils the names "<b>bold</b>" and "=1+1",
// which every output must show as text. The folder must hold student files
// (kltt-students --create makes them); they are filled from record 1 on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "history/history.h"
#include "platform/platform.h"
#include "screen/thai_keymap.h"
#include "screen/tis620.h"
#include "students/student_files.h"

namespace {

const char* const ThaiNames[] = {"สมชาย", "สมศรี", "มานี", "มานะ", "ปิติ",  "ชูใจ",   "วีระ", "ดวงใจ", "สุดา",   "ประยุทธ",
                                 "กมล",   "นภา",  "อรุณ", "จันทร์", "ธนา", "พิมพ์ใจ", "ศักดิ์", "บุญมี",   "ลำดวน", "ทองคำ"};
const char* const LatinNames[] = {"Anna", "Ben", "Chai", "Dao", "Ekkachai", "Fah", "Gan", "Kaew", "Lek", "Mali"};

// Neighbouring keys on a row: a finger that strays.
const char* const KeyRowsText[] = {"qwertyuiop", "asdfghjkl;", "zxcvbnm,./"};

long DayNumberOf(int y, int m, int d) {
  if (m <= 2) --y;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy;
}

void DateOfDayNumber(long z, int& y, int& m, int& d) {
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int Usage() {
  std::fputs("usage: kltt-sample-class DIR PUPILS LINES [--end YYYY-MM-DD] [--tricky-names]\n", stderr);
  return 1;
}

struct Options {
  std::string dir;
  int pupils = 0;
  int lines = 0;
  int end_y = 2026, end_m = 3, end_d = 13;
  bool tricky = false;
};

bool ParseArguments(int argc, char** argv, Options& o) {
  if (argc < 4) return false;
  o.dir = argv[1];
  o.pupils = std::atoi(argv[2]);
  o.lines = std::atoi(argv[3]);
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--end" && i + 1 < argc && std::sscanf(argv[i + 1], "%d-%d-%d", &o.end_y, &o.end_m, &o.end_d) == 3) {
      ++i;
    } else if (arg == "--tricky-names") {
      o.tricky = true;
    } else {
      return false;
    }
  }
  return o.pupils >= 1 && o.pupils <= 400 && o.lines >= 0;
}

std::string PupilName(int p, bool tricky) {
  if (tricky && p == 0) return "<b>bold</b>";
  if (tricky && p == 1) return "=1+1";
  if (p % 3 == 2) return std::string(LatinNames[p % 10]) + " " + std::to_string(p + 1);
  return Tis(ThaiNames[p % 20]) + " " + std::to_string(p + 1);
}

// Pupil p's record in the student files, its speed from `talent`.
bool AddPupil(int p, const std::string& name, int lines, double talent) {
  const int progress = lines == 0 ? 1 : 1 + 60 * std::min(lines, 1500) / 1500;
  StudentBuffer.ThiPage = static_cast<int16_t>(std::min(90, progress + p % 20));
  StudentBuffer.EngPage = static_cast<int16_t>(1 + p % 9);
  StudentBuffer.ThiLesso = static_cast<int16_t>(StudentBuffer.ThiPage / 7);
  StudentBuffer.ThiSpeed = 20 + 10 * talent;
  if (AddStudent(name) != StudentDone) {
    std::fprintf(stderr, "kltt-sample-class: the student files took no pupil %d\n", p + 1);
    return false;
  }
  return true;
}

void CountMiss(std::vector<HistoryMiss>& misses, uint8_t expected, uint8_t typed) {
  bool counted = false;
  for (HistoryMiss& miss : misses) {
    if (miss.expected == expected && miss.typed == typed) {
      ++miss.count;
      counted = true;
    }
  }
  if (!counted) misses.push_back({expected, typed, 1});
}

// The row's misses, one for each of its errors: neighbouring keys.
void AddMisses(HistoryRow& row, int p, bool english, std::mt19937& random) {
  row.misses.clear();
  for (int e = 0; e < row.errors; ++e) {
    // The home row strays most; each pupil has a favourite slip.
    const int r = std::uniform_int_distribution<int>(0, 9)(random) < 6 ? 1 : (e + p) % 2 == 0 ? 0 : 2;
    const std::string keys = KeyRowsText[r];
    const size_t at = (std::uniform_int_distribution<size_t>(0, 9)(random) < 4)
                          ? static_cast<size_t>(p % 9)
                          : std::uniform_int_distribution<size_t>(0, 8)(random);
    const char expected = keys[at];
    const char typed = keys[at + 1 < keys.size() && (e % 2 == 0) ? at + 1 : (at > 0 ? at - 1 : 1)];
    const auto ex =
        static_cast<uint8_t>(english ? expected : static_cast<char>(ThaiKeyMap[static_cast<uint8_t>(expected)]));
    const auto ty = static_cast<uint8_t>(english ? typed : static_cast<char>(ThaiKeyMap[static_cast<uint8_t>(typed)]));
    CountMiss(row.misses, ex, ty);
  }
}

// How one pupil practises.
struct Pupil {
  int p = 0;
  double talent = 0;
  bool stalls = false;  // no faster lately
  int days = 1;         // of practice
  long last_day = 0;
};

// Typed line k of `lines` of the pupil, into `row`.
void TypedLine(const Pupil& pupil, int k, int lines, std::mt19937& random, HistoryRow& row) {
  const int days = pupil.days;
  const int d = k * days / std::max(lines, 1);
  // Two school days out of three.
  const long day = pupil.last_day - (days - 1 - d) * 3 / 2;
  int y = 0, m = 0, dd = 0;
  DateOfDayNumber(day, y, m, dd);
  row.year = static_cast<uint16_t>(y);
  row.month = static_cast<uint8_t>(m);
  row.day = static_cast<uint8_t>(dd);
  row.hour = static_cast<uint8_t>(9 + k % 5);
  row.minute = static_cast<uint8_t>(k % 60);
  row.second = static_cast<uint8_t>(k * 7 % 60);
  const bool english = k % 6 == 5;
  row.course = english ? 'E' : 'T';
  row.page = static_cast<int16_t>(1 + d * 80 / std::max(days, 1));
  row.lesson = static_cast<int16_t>(row.page / 7);
  row.exercise = static_cast<int16_t>(1 + d);
  row.line = static_cast<int16_t>(1 + k % 12);
  row.keystrokes = static_cast<int16_t>(30 + k % 25);
  double growth = static_cast<double>(d) / std::max(days - 1, 1);
  if (pupil.stalls) growth = std::min(growth, 0.6) - (growth > 0.6 ? (growth - 0.6) * 0.3 : 0.0);
  const double talent = pupil.talent;
  const double speed =
      (12 + 30 * talent * growth) * (english ? 1.2 : 1.0) + std::normal_distribution<double>(0, 2.5)(random);
  const int errors = std::poisson_distribution<int>(std::max(0.1, 1.6 - 1.3 * growth * talent))(random);
  row.errors = static_cast<int16_t>(std::min(errors, 9));
  row.seconds = static_cast<int16_t>(std::max(1.0, row.keystrokes * 60.0 / (std::max(speed, 5.0) * 4.5)));
  row.speed = std::round(std::max(speed, 0.0));
  row.passed = row.errors == 0 && row.speed >= 15;
  AddMisses(row, pupil.p, english, random);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArguments(argc, argv, o)) return Usage();
  std::error_code ec;
  std::filesystem::current_path(o.dir, ec);
  if (ec) {
    std::fprintf(stderr, "kltt-sample-class: %s: %s\n", o.dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::mt19937 random(20260313);
  const long end_day = DayNumberOf(o.end_y, o.end_m, o.end_d);
  std::string rows;
  rows.reserve(static_cast<size_t>(o.pupils) * static_cast<size_t>(o.lines) * 110);
  for (int p = 0; p < o.pupils; ++p) {
    const std::string name = PupilName(p, o.tricky);
    StudentBuffer = BlankStudentRecord();
    StudentBuffer.Date = "1 Dec 2025";  // before the first day of practice
    const int second = p;
    char time[16];
    std::snprintf(time, sizeof time, "08:%02d:%02d", second / 60 % 60, second % 60);
    StudentBuffer.Time = time;
    Pupil pupil;
    pupil.p = p;
    const bool stops = p % 7 == 3;  // stopped a fortnight ago
    pupil.stalls = p % 5 == 1;
    pupil.talent = 0.6 + 0.8 * std::uniform_real_distribution<double>(0, 1)(random);
    if (!AddPupil(p, name, o.lines, pupil.talent)) return 1;
    pupil.days = std::max(1, std::min(60, o.lines / 25));
    pupil.last_day = end_day - (stops ? 14 : p % 3);
    HistoryRow row;
    row.reg_date = StudentBuffer.Date;
    row.reg_time = StudentBuffer.Time;
    row.name = name;
    row.record = static_cast<int16_t>(p + 1);
    for (int k = 0; k < o.lines; ++k) {
      TypedLine(pupil, k, o.lines, random, row);
      rows += FormatHistoryRow(row);
    }
  }
  plat::WriteFileReplacing(HistoryFileName, reinterpret_cast<const uint8_t*>(rows.data()), rows.size());
  return 0;
}
