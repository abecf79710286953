// The student files: Student.idx (a hashed index of names), Student.dtb (the
// records) and Student.bak (the compaction copy). Every operation opens and
// closes what it needs; a file failure stops the program with its I/O error.
#pragma once

#include <cstdint>
#include <string>

// One record of Student.dtb and Student.bak (64 bytes on disk).
struct StudentRecord {
  int16_t Status = 0;  // 0 blank, 1 active, 2 deleted; record 0: next record
  std::string Name;    // string[20]
  std::string Date;    // string[11]
  std::string Time;    // string[8]
  int16_t ThiPage = 0;
  int16_t EngPage = 0;
  int16_t ThiLesso = 0;
  int16_t EngLesso = 0;
  double ThiSpeed = 0.0;  // stored as a 6-byte real
  double EngSpeed = 0.0;
};

// The one in-memory record through which every operation passes.
inline StudentRecord StudentBuffer;

// Result bytes.
constexpr uint8_t StudentDone = 0;
constexpr uint8_t StudentPresentOrAbsent = 1;  // add: present; others: absent
constexpr uint8_t StudentFilesFull = 9;

int16_t StudentHash(const std::string& name);  // 1..100
uint8_t FindStudent(const std::string& name);
uint8_t AddStudent(const std::string& name);
uint8_t DeleteStudent(const std::string& name);
uint8_t SaveProgress(const std::string& name);
void ReadStudentRecord(int16_t n);
void CreateStudentFiles();
void CompactStudentFiles();

// The blank record: Status 0, twenty X, "DD/MMM/YYYY", "HH:MM:SS", zeros.
StudentRecord BlankStudentRecord();

// The 6-byte real of the files.
void EncodeReal48(double value, uint8_t out[6]);
double DecodeReal48(const uint8_t in[6]);
