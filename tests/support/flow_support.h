// Helpers for the lesson, report, option and tip tests: course and tip files
// written into the test folder, students stored before a replay, the bytes
// of a stored record and the tone log. (Screenshots: testsupport::LoadPng,
// SameArea and ShowPixels.)
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "screen/run_state.h"
#include "students/student_files.h"
#include "tests/support/support.h"

namespace flowtest {

// Lines as a DOS text file: each line ends in CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

// Blocks after a marker line each, and the marker that closes the last one:
// the layout of the introduction, exercise and tip files.
inline std::string MarkedFile(const std::vector<std::vector<std::string>>& blocks, const std::string& marker) {
  std::vector<std::string> lines;
  for (const auto& block : blocks) {
    lines.push_back(marker);
    lines.insert(lines.end(), block.begin(), block.end());
  }
  lines.push_back(marker);
  return CrLf(lines);
}

// A course of `pages` pages whose page k reads "Page k"; extra lines go on
// the pages named in `extras` (after the page's own line).
struct PageExtra {
  int page;
  std::string line;
};
inline std::string NumberedIntro(int pages, const std::vector<PageExtra>& extras = {}) {
  std::vector<std::vector<std::string>> blocks;
  for (int k = 1; k <= pages; ++k) {
    std::vector<std::string> block = {"Page " + std::to_string(k)};
    for (const PageExtra& e : extras)
      if (e.page == k) block.push_back(e.line);
    blocks.push_back(block);
  }
  return MarkedFile(blocks, "[Page]");
}

// KLtt.ini: keyboard mode, sound, menu colour, menu language, tip number.
inline std::string Settings(int thai_keys, int sound, int colour, int language, int tip) {
  return {static_cast<char>(thai_keys), static_cast<char>(sound), static_cast<char>(colour),
          static_cast<char>(language), static_cast<char>(tip)};
}

struct Progress {
  int16_t thi_page = 1, eng_page = 1, thi_lesso = 0, eng_lesso = 0;
  double thi_speed = 0, eng_speed = 0;
};

// Fresh student files in the current folder holding these students, in
// this order (the first registered on 5 Jan 2026 at 09:00:00, and so on).
inline void StoreStudents(const std::vector<std::pair<std::string, Progress>>& students) {
  CreateStudentFiles();
  int n = 0;
  for (const auto& [name, p] : students) {
    StudentBuffer = StudentRecord{};
    StudentBuffer.Name = name;
    StudentBuffer.Date = std::to_string(5 + n) + " Jan 2026";
    StudentBuffer.Time = "09:0" + std::to_string(n) + ":00";
    StudentBuffer.ThiPage = p.thi_page;
    StudentBuffer.EngPage = p.eng_page;
    StudentBuffer.ThiLesso = p.thi_lesso;
    StudentBuffer.EngLesso = p.eng_lesso;
    StudentBuffer.ThiSpeed = p.thi_speed;
    StudentBuffer.EngSpeed = p.eng_speed;
    EXPECT_EQ(AddStudent(name), StudentDone) << name;
    ++n;
  }
}

// Record n of Student.dtb as its 64 bytes.
inline std::string StoredRecord(const testsupport::TempDir& dir, int n) {
  return dir.Read("Student.dtb").substr(static_cast<size_t>(n) * StudentRecordSize, StudentRecordSize);
}

inline int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// The record as it should be after a lesson: the bytes it had before, with
// the page at 44 (Thai) or 46 (English), the lesson at 48 or 50 and the
// speed at 52 or 58 replaced.
inline std::string WithProgress(std::string record, bool thai, int16_t page, int16_t lesson, double speed) {
  const size_t page_at = thai ? 44 : 46, lesson_at = thai ? 48 : 50, speed_at = thai ? 52 : 58;
  record[page_at] = static_cast<char>(page & 0xFF);
  record[page_at + 1] = static_cast<char>((static_cast<uint16_t>(page) >> 8) & 0xFF);
  record[lesson_at] = static_cast<char>(lesson & 0xFF);
  record[lesson_at + 1] = static_cast<char>((static_cast<uint16_t>(lesson) >> 8) & 0xFF);
  uint8_t real[6];
  EncodeReal48(speed, real);
  for (int i = 0; i < 6; ++i) record[speed_at + i] = static_cast<char>(real[i]);
  return record;
}

// Page, lesson and speed of a stored record, for readable failures.
inline std::string Describe(const std::string& record, bool thai) {
  const size_t page_at = thai ? 44 : 46, lesson_at = thai ? 48 : 50, speed_at = thai ? 52 : 58;
  uint8_t real[6];
  for (int i = 0; i < 6; ++i) real[i] = static_cast<uint8_t>(record[speed_at + i]);
  return "page " + std::to_string(Int16At(record, page_at)) + ", lesson " + std::to_string(Int16At(record, lesson_at)) +
         ", speed " + std::to_string(DecodeReal48(real));
}

// The tone log of a replay run with "--tones tones.log": the frequencies
// switched on, in order (0 for off is left out).
inline std::vector<int> TonesOn(const testsupport::TempDir& dir, const std::string& log = "tones.log") {
  std::istringstream in(dir.Read(log));
  std::vector<int> out;
  long long at = 0;
  int freq = 0;
  while (in >> at >> freq)
    if (freq != 0) out.push_back(freq);
  return out;
}

inline std::vector<int> HeadlessTonesOn() {
  std::vector<int> out;
  for (const plat::ToneEvent& t : plat::HeadlessTones())
    if (t.freq_hz != 0) out.push_back(t.freq_hz);
  return out;
}

inline int Count(const std::vector<int>& values, int value) {
  int n = 0;
  for (int v : values) n += v == value;
  return n;
}

}  // namespace flowtest
