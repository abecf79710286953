// The typed-line history: one row for every line of an exercise that a
// pupil typed to its end, appended to Student.his beside the student files
// under their write lock. It draws nothing.
//
// A row is one text line (TIS-620 bytes, LF at the end):
//
//   H1|rec|regdate|regtime|name|date|time|course|page|lesson|exercise|line|
//      keystrokes|errors|seconds|speed|passed|misses|crc
//
//   rec        the record number in Student.dtb when the line was typed
//   regdate    the record's registration date and time (Date, Time), which
//   regtime    stay with the pupil through a rename and a compaction
//   name       the name, TIS-620; '|', '%', control bytes and 0x7F as %XX
//   date time  when the line ended, YYYY-MM-DD and HH:MM:SS
//   course     T (Thai) or E (English)
//   page lesson exercise line   where: the page and its lesson (0 when the
//              exercise ran alone), the exercise, the line (1-based)
//   keystrokes errors seconds speed passed   the line's figures; passed 1
//              when it was typed without an error at the minimum speed
//   misses     expected and typed byte in hex and the count, "a1b6:3",
//              pairs joined by ","; empty when nothing was missed (typed FF
//              stands for Enter or Backspace)
//   crc        CRC-32 of every byte before it ("H1|" ... the "|" before the
//              crc), 8 lower-case hex digits
//
// A row cut short (a crash midway, a full disk) fails its CRC and is
// skipped; the writer starts a new line first when the file does not end
// with one, and the reader also starts again at an "H1|" inside a bad line,
// so a cut row never hides the rows after it. '|' never stands inside a
// field, so "H1|" only starts a row.
//
// Whose row it is: the pupil whose active record has the row's registration
// date and time; when several active records share them, the one of the
// row's name. A renamed pupil keeps the registration stamp, so the rows
// follow them; a deleted pupil's stamp is in no active record any more, so
// their rows are shown nowhere.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

constexpr const char* HistoryFileName = "Student.his";

// One miss: the character expected, the one typed, how many times.
struct HistoryMiss {
  uint8_t expected = 0;
  uint8_t typed = 0;
  uint16_t count = 0;
};

struct HistoryRow {
  int16_t record = 0;
  std::string reg_date;  // the record's Date and Time
  std::string reg_time;
  std::string name;  // TIS-620
  uint16_t year = 0;
  uint8_t month = 0;
  uint8_t day = 0;
  uint8_t hour = 0;
  uint8_t minute = 0;
  uint8_t second = 0;
  char course = 'T';  // 'T' or 'E'
  int16_t page = 0;
  int16_t lesson = 0;
  int16_t exercise = 0;
  int16_t line = 0;
  int16_t keystrokes = 0;
  int16_t errors = 0;
  int16_t seconds = 0;
  double speed = 0.0;
  bool passed = false;
  std::vector<HistoryMiss> misses;
};

// The misses of a typed line against the line expected, position by
// position, counted by pair in the order first met.
std::vector<HistoryMiss> CountMisses(const std::string& expected, const std::string& typed);

// The row as its line of the file, LF included.
std::string FormatHistoryRow(const HistoryRow& row);
// Reads one line of the file (without its LF); false when it is not a
// whole, sound row.
bool ParseHistoryRow(const std::string& line, HistoryRow& row);

// Appends the row under the student files' write lock, the record number
// and the name's registration stamp taken from the files then (the pupil
// `row.name` must be an active student). Never stops the program: false
// when it could not be written, with the reason in `why`.
bool AppendHistoryRow(HistoryRow row, std::string& why);

// Empties Student.his, when there is one, under the student files' lock:
// all student data erased takes the typed lines with it.
void EraseHistory();

// Reads Student.his (or another file) in pieces, row by row; what cannot be
// read is skipped and counted. No failure stops the program: a missing or
// unreadable file has no rows.
struct HistoryReader {
  std::string file_name = HistoryFileName;
  uint64_t offset = 0;  // of the next piece to read
  std::string pending;  // bytes read and not yet taken
  size_t taken = 0;     // of pending
  bool at_end = false;
  uint64_t rows_read = 0;
  uint64_t lines_skipped = 0;  // lines that were no sound row
  uint64_t bytes_skipped = 0;
};
bool NextHistoryRow(HistoryReader& reader, HistoryRow& row);
// The same on bytes in memory (the fuzz target and the tests).
bool NextHistoryRowOfBytes(const std::string& bytes, size_t& at, HistoryReader& counts, HistoryRow& row);

// "ก→ถ ×3, า→ส ×1" in UTF-8: the misses as a person reads them (Enter or
// Backspace typed as ⏎, a space as ␣).
std::string MissesText(const std::vector<HistoryMiss>& misses);
// One character of a row as UTF-8 text, as MissesText shows it.
std::string CharacterText(uint8_t c);

// Whose rows they are: the active records' registration stamps and names,
// in the order given. OwnerOfRow gives the index of the row's pupil, or -1
// when the row is no active pupil's (a deleted one's).
struct HistoryOwners {
  std::unordered_map<std::string, std::vector<int>> by_stamp;  // Date "|" Time
  std::vector<std::string> names;
};
void AddHistoryOwner(HistoryOwners& owners, const std::string& date, const std::string& time, const std::string& name);
int OwnerOfRow(const HistoryOwners& owners, const HistoryRow& row);
