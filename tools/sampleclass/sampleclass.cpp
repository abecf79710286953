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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string dir = argv[1];
  const int pupils = std::atoi(argv[2]);
  const int lines = std::atoi(argv[3]);
  int end_y = 2026, end_m = 3, end_d = 13;
  bool tricky = false;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--end" && i + 1 < argc && std::sscanf(argv[i + 1], "%d-%d-%d", &end_y, &end_m, &end_d) == 3) {
      ++i;
    } else if (arg == "--tricky-names") {
      tricky = true;
    } else {
      return Usage();
    }
  }
  if (pupils < 1 || pupils > 400 || lines < 0) return Usage();
  std::error_code ec;
  std::filesystem::current_path(dir, ec);
  if (ec) {
    std::fprintf(stderr, "kltt-sample-class: %s: %s\n", dir.c_str(), ec.message().c_str());
    return 1;
  }
  std::mt19937 random(20260313);
  const long end_day = DayNumberOf(end_y, end_m, end_d);
  std::string rows;
  rows.reserve(static_cast<size_t>(pupils) * static_cast<size_t>(lines) * 110);
  for (int p = 0; p < pupils; ++p) {
    std::string name;
    if (tricky && p == 0) {
      name = "<b>bold</b>";
    } else if (tricky && p == 1) {
      name = "=1+1";
    } else if (p % 3 == 2) {
      name = std::string(LatinNames[p % 10]) + " " + std::to_string(p + 1);
    } else {
      name = Tis(ThaiNames[p % 20]) + " " + std::to_string(p + 1);
    }
    StudentBuffer = BlankStudentRecord();
    StudentBuffer.Date = "1 Dec 2025";  // before the first day of practice
    const int second = p;
    char time[16];
    std::snprintf(time, sizeof time, "08:%02d:%02d", second / 60 % 60, second % 60);
    StudentBuffer.Time = time;
    const bool stops = p % 7 == 3;   // stopped a fortnight ago
    const bool stalls = p % 5 == 1;  // no faster lately
    const double talent = 0.6 + 0.8 * std::uniform_real_distribution<double>(0, 1)(random);
    const int progress = lines == 0 ? 1 : 1 + 60 * std::min(lines, 1500) / 1500;
    StudentBuffer.ThiPage = static_cast<int16_t>(std::min(90, progress + p % 20));
    StudentBuffer.EngPage = static_cast<int16_t>(1 + p % 9);
    StudentBuffer.ThiLesso = static_cast<int16_t>(StudentBuffer.ThiPage / 7);
    StudentBuffer.ThiSpeed = 20 + 10 * talent;
    if (AddStudent(name) != StudentDone) {
      std::fprintf(stderr, "kltt-sample-class: the student files took no pupil %d\n", p + 1);
      return 1;
    }
    const int days = std::max(1, std::min(60, lines / 25));
    const long last_day = end_day - (stops ? 14 : p % 3);
    HistoryRow row;
    row.reg_date = StudentBuffer.Date;
    row.reg_time = StudentBuffer.Time;
    row.name = name;
    row.record = static_cast<int16_t>(p + 1);
    for (int k = 0; k < lines; ++k) {
      const int d = k * days / std::max(lines, 1);
      // Two school days out of three.
      const long day = last_day - (days - 1 - d) * 3 / 2;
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
      if (stalls) growth = std::min(growth, 0.6) - (growth > 0.6 ? (growth - 0.6) * 0.3 : 0.0);
      const double speed =
          (12 + 30 * talent * growth) * (english ? 1.2 : 1.0) + std::normal_distribution<double>(0, 2.5)(random);
      const int errors = std::poisson_distribution<int>(std::max(0.1, 1.6 - 1.3 * growth * talent))(random);
      row.errors = static_cast<int16_t>(std::min(errors, 9));
      row.seconds = static_cast<int16_t>(std::max(1.0, row.keystrokes * 60.0 / (std::max(speed, 5.0) * 4.5)));
      row.speed = std::round(std::max(speed, 0.0));
      row.passed = row.errors == 0 && row.speed >= 15;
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
        const auto ty =
            static_cast<uint8_t>(english ? typed : static_cast<char>(ThaiKeyMap[static_cast<uint8_t>(typed)]));
        bool counted = false;
        for (HistoryMiss& miss : row.misses) {
          if (miss.expected == ex && miss.typed == ty) {
            ++miss.count;
            counted = true;
          }
        }
        if (!counted) row.misses.push_back({ex, ty, 1});
      }
      rows += FormatHistoryRow(row);
    }
  }
  plat::WriteFileReplacing(HistoryFileName, reinterpret_cast<const uint8_t*>(rows.data()), rows.size());
  return 0;
}
