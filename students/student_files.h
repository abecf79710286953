// The student files: Student.idx (a hashed index of names), Student.dtb (the
// records) and Student.bak (the compaction copy). Every operation opens and
// closes what it needs; a file failure stops the program with its I/O error.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The longest name the files hold.
constexpr int StudentNameLength = 20;

// The Status of a student record: never used, a student, a deleted student
// (kept until a compaction).
constexpr int16_t StatusBlank = 0;
constexpr int16_t StatusActive = 1;
constexpr int16_t StatusDeleted = 2;

// One record of Student.dtb and Student.bak (64 bytes on disk).
struct StudentRecord {
  int16_t Status = 0;  // StatusBlank, StatusActive or StatusDeleted; record 0: next record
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

// One slot of an index bucket (23 bytes on disk). Never used: the placeholder
// name of twenty X and record number 0; freed: a name and record number 0.
struct StudentIndexEntry {
  std::string Name;          // string[20]
  int16_t RecordNumber = 0;  // 1..400, 0 = free
};

// One record of Student.idx (535 bytes on disk): 23 slots, a reserved
// string[3] "XXX" and the link to the next bucket of the chain (0 = end). In
// record 0, the index header, the link is the next overflow bucket to hand out.
struct IndexBucket {
  std::array<StudentIndexEntry, 23> Slots;
  std::string Reserved;
  int16_t Link = 0;
};

// Sizes of the records on disk and of the two files.
constexpr int StudentRecordSize = 64;
constexpr int StudentIndexEntrySize = 23;
constexpr int IndexBucketSize = 535;
constexpr int32_t StudentIndexRecords = 121;  // header, 100 primary, 20 overflow
constexpr int32_t StudentDataRecords = 401;   // header and 400 students

// The one in-memory record through which every operation passes.
inline StudentRecord StudentBuffer;

// Result bytes.
constexpr uint8_t StudentDone = 0;
constexpr uint8_t StudentPresentOrAbsent = 1;  // add: present; others: absent
constexpr uint8_t StudentFilesFull = 9;
constexpr uint8_t StudentGone = 2;  // rename: the old name is not in the index

int16_t StudentHash(const std::string& name);  // 1..100
uint8_t FindStudent(const std::string& name);
uint8_t AddStudent(const std::string& name);
uint8_t DeleteStudent(const std::string& name);
// Stores StudentBuffer as the student's record. When another tutor changed
// the record since FindStudent gave it here, that change stays: a course
// whose page, lesson and speed this tutor left as they were keeps them as
// they are now. A student registered anew under the name since then (another
// registration date and time) is someone else: nothing is written, result 1.
uint8_t SaveProgress(const std::string& name);
// The rename window's change, under one lock: the student's record as it is
// now is added under the new name, then the old name is deleted (a
// compaction should follow). StudentDone, StudentPresentOrAbsent when the
// new name is taken, StudentFilesFull, or StudentGone when the old name is
// no longer there. On StudentDone StudentBuffer holds the new record.
uint8_t ChangeStudentName(const std::string& old_name, const std::string& new_name);
void ReadStudentRecord(int16_t n);
// The numbers of the active records, in record order: the students the
// screens, the reports and the tools offer. (Deleted records stay in the
// data file until a compaction gets through.)
void ListActiveStudents(std::vector<int16_t>& records);
// Reads student k (1-based) of such a list into StudentBuffer. When that
// record is no longer an active student (another tutor on the same folder
// changed the files since the list was made), the list is made again and k
// brought into its range; false when no student is left.
bool ReadListedStudent(std::vector<int16_t>& records, int& k);
void CreateStudentFiles();
void CompactStudentFiles();

// What the check every operation makes finds in the student files of the
// current folder, file by file; nothing is changed.
struct StudentFilesCheck {
  bool data_missing = false;
  std::string data_damage;      // why Student.dtb breaks its rules, "" when sound
  bool counter_behind = false;  // its counter is behind the records the index leads to
  bool index_missing = false;
  std::string index_damage;   // why Student.idx fails its own checks
  bool index_behind = false;  // whole, but not the index of Student.dtb
  int students = 0;           // the students the files hold (a mend keeps these)
};
StudentFilesCheck CheckStudentFiles();
// Mends the student files of the current folder as every operation does:
// the index made again, a counter raised, a damaged data file's sound
// students kept in new files, every damaged file kept aside (nothing is
// removed). Gives a line for each thing done.
std::vector<std::string> RepairStudentFiles();

// The blank record: Status 0, twenty X, "DD/MMM/YYYY", "HH:MM:SS", zeros.
StudentRecord BlankStudentRecord();

// The 6-byte real of the files.
void EncodeReal48(double value, uint8_t out[6]);
double DecodeReal48(const uint8_t in[6]);

// True unless AddStudent(name) would report full: the data file has room for
// one more record and the name's chain has a free slot or an overflow bucket
// is left. Writes nothing. (The rename window asks before it deletes.)
bool StudentWouldFit(const std::string& name);

namespace plat {
struct RecordFile;
}
// Takes the write lock every operation above takes (on Student.dtb) for a
// file kept beside the student files (the typed-line history), so that it
// is written in turn with the operations of every tutor on the folder.
// Gives the record number of the active student `name` and that record in
// `record` (0 and the record unchanged when there is none). The lock is
// held until UnlockStudentFiles.
int16_t LockStudentFilesFor(const std::string& name, plat::RecordFile& lock, StudentRecord& record);
void UnlockStudentFiles(plat::RecordFile& lock);
