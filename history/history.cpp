// The typed-line history: the row format, the locked append and the reader
// that skips what it cannot read (history.h describes the format).
#include "history/history.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "screen/thai_chars.h"
#include "screen/tis620.h"
#include "students/student_files.h"

namespace {

// Table of the reflected CRC-32 polynomial, built at compile time: entry n is what eight shifts,
// low bit first, make of byte n.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr std::array<uint32_t, 256> CrcTable = MakeCrcTable();

// Starts from all ones and inverts at the end, as the usual CRC-32 does: "123456789" gives
// cbf43926. Another start value or polynomial would make the rows already on disk fail their
// check.
uint32_t Crc32(const char* data, size_t count) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < count; ++i) c = CrcTable[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

constexpr const char* RowStart = "H1|";
// Longer lines are no row: a name of 20 bytes all escaped and 128 miss
// pairs stay well below it.
constexpr size_t LongestRow = 4096;
constexpr size_t PieceSize = 1 << 20;

constexpr char Hex[] = "0123456789abcdef";

void PutHex2(std::string& out, uint8_t b) {
  out += Hex[b >> 4];
  out += Hex[b & 15];
}

// The bytes that would break a row apart: control bytes (a line feed ends the row), the field bar,
// the comma between miss pairs and the escape sign itself. Bytes from 0x80 up go out as they are.
bool NeedsEscape(uint8_t b) { return b < 0x20 || b == 0x7F || b == '|' || b == '%' || b == ','; }

// "a|b" becomes "a%7cb", which Unescape turns back into "a|b".
void PutEscaped(std::string& out, const std::string& text) {
  for (const char c : text) {
    const auto b = static_cast<uint8_t>(c);
    if (NeedsEscape(b)) {
      out += '%';
      PutHex2(out, b);
    } else {
      out += c;
    }
  }
}

void PutNumber(std::string& out, long value) { out += std::to_string(value); }

void PutTwo(std::string& out, int value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// Takes lower-case digits only, the ones PutHex2 writes; "7C" is refused where "7c" is read.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool GetHex2(const char* p, uint8_t& b) {
  const int hi = HexValue(p[0]);
  const int lo = HexValue(p[1]);
  if (hi < 0 || lo < 0) return false;
  b = static_cast<uint8_t>(hi * 16 + lo);
  return true;
}

// The limit counts decoded bytes, so "%7c" is one byte of a name. A "%" without two hex digits
// after it fails, and then out holds only part of the text.
bool Unescape(std::string_view field, std::string& out, size_t longest) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
    } else {
      uint8_t b = 0;
      if (i + 2 >= field.size() || !GetHex2(field.data() + i + 1, b)) return false;
      out += static_cast<char>(b);
      i += 2;
    }
    if (out.size() > longest) return false;
  }
  return true;
}

// The number must fill the whole field: from_chars takes no leading space or plus sign, and
// anything left over fails. value is set only on success, and low to high must fit T, because the
// cast does not check.
template <typename T>
bool GetInt(std::string_view field, T& value, long low, long high) {
  long v = 0;
  if (field.empty()) return false;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (ec != std::errc() || end != field.data() + field.size() || v < low || v > high) return false;
  value = static_cast<T>(v);
  return true;
}

// YYYY-MM-DD
bool GetDate(std::string_view f, HistoryRow& row) {
  // Fields are stored as they pass, so a failure further on leaves row half filled;
  // ParseHistoryRow therefore hands in a row of its own.
  return f.size() == 10 && f[4] == '-' && f[7] == '-' && GetInt(f.substr(0, 4), row.year, 1900, 9999) &&
         GetInt(f.substr(5, 2), row.month, 1, 12) && GetInt(f.substr(8, 2), row.day, 1, 31);
}

// HH:MM:SS
bool GetTime(std::string_view f, HistoryRow& row) {
  return f.size() == 8 && f[2] == ':' && f[5] == ':' && GetInt(f.substr(0, 2), row.hour, 0, 23) &&
         GetInt(f.substr(3, 2), row.minute, 0, 59) && GetInt(f.substr(6, 2), row.second, 0, 59);
}

// Reads pairs such as "6162:3": byte 61 expected, 62 typed, three times. An empty field is a row
// without misses.
bool GetMisses(std::string_view f, std::vector<HistoryMiss>& misses) {
  misses.clear();
  while (!f.empty()) {
    const size_t comma = f.find(',');
    const std::string_view pair = f.substr(0, comma);
    HistoryMiss miss;
    if (pair.size() < 6 || pair[4] != ':' || !GetHex2(pair.data(), miss.expected) ||
        !GetHex2(pair.data() + 2, miss.typed) || !GetInt(pair.substr(5), miss.count, 1, 65535))
      return false;
    misses.push_back(miss);
    if (comma == std::string_view::npos) break;
    f.remove_prefix(comma + 1);
    // A comma promises another pair. Without this check "6162:3," would end the loop and pass.
    if (f.empty()) return false;
  }
  return true;
}

}  // namespace

// Compares position by position up to the shorter text; what is left of the longer one is not
// counted. "abca" typed as "xbcx" gives one entry, a for x with count 2. Entries stand in the
// order they first occur.
std::vector<HistoryMiss> CountMisses(const std::string& expected, const std::string& typed) {
  std::vector<HistoryMiss> misses;
  const size_t n = std::min(expected.size(), typed.size());
  for (size_t i = 0; i < n; ++i) {
    const auto e = static_cast<uint8_t>(expected[i]);
    const auto t = static_cast<uint8_t>(typed[i]);
    if (e == t) continue;
    bool counted = false;
    for (HistoryMiss& miss : misses) {
      if (miss.expected == e && miss.typed == t) {
        // Stops at 65535, the highest count GetMisses accepts.
        if (miss.count < 65535) ++miss.count;
        counted = true;
        break;
      }
    }
    if (!counted) misses.push_back({e, t, 1});
  }
  return misses;
}

// Writes the 17 fields in the order ParseHistoryRow reads them; a change to one needs the same
// change in the other. Ranges are not checked here, so a value outside the reader's limits gives a
// row that is refused later. The result ends in a line feed, which must be cut off before parsing.
std::string FormatHistoryRow(const HistoryRow& row) {
  std::string out = RowStart;
  out.reserve(160);
  PutNumber(out, row.record);
  out += '|';
  PutEscaped(out, row.reg_date);
  out += '|';
  PutEscaped(out, row.reg_time);
  out += '|';
  PutEscaped(out, row.name);
  out += '|';
  PutNumber(out, row.year);
  out += '-';
  PutTwo(out, row.month);
  out += '-';
  PutTwo(out, row.day);
  out += '|';
  PutTwo(out, row.hour);
  out += ':';
  PutTwo(out, row.minute);
  out += ':';
  PutTwo(out, row.second);
  out += '|';
  out += row.course == 'E' ? 'E' : 'T';
  for (const long v : {long{row.page}, long{row.lesson}, long{row.exercise}, long{row.line}, long{row.keystrokes},
                       long{row.errors}, long{row.seconds}}) {
    out += '|';
    PutNumber(out, v);
  }
  out += '|';
  char speed[32];
  // The speed is rounded to a whole number. Infinity and NaN would print as words that GetInt
  // refuses, so they go out as 0.
  std::snprintf(speed, sizeof speed, "%.0f", std::isfinite(row.speed) ? row.speed : 0.0);
  out += speed;
  out += '|';
  out += row.passed ? '1' : '0';
  out += '|';
  for (size_t i = 0; i < row.misses.size(); ++i) {
    if (i > 0) out += ',';
    PutHex2(out, row.misses[i].expected);
    PutHex2(out, row.misses[i].typed);
    out += ':';
    PutNumber(out, row.misses[i].count);
  }
  out += '|';
  // The sum covers everything from "H1|" up to and including this last bar, the same bytes
  // ParseHistoryRow checks.
  const uint32_t crc = Crc32(out.data(), out.size());
  for (int shift = 28; shift >= 0; shift -= 4) out += Hex[(crc >> shift) & 15];
  out += '\n';
  return out;
}

bool ParseHistoryRow(const std::string& line, HistoryRow& row) {
  // At 12 characters body is 4, just enough for "H1|" and the closing bar, so body - 4 below
  // cannot wrap under zero.
  if (line.size() < 12 || line.size() > LongestRow || line.compare(0, 3, RowStart) != 0) return false;
  const size_t body = line.size() - 8;
  if (line[body - 1] != '|') return false;
  uint32_t crc = 0;
  for (size_t i = body; i < line.size(); ++i) {
    const int v = HexValue(line[i]);
    if (v < 0) return false;
    crc = crc << 4 | static_cast<uint32_t>(v);
  }
  if (crc != Crc32(line.data(), body)) return false;
  // The fields between "H1|" and the "|" before the crc.
  std::string_view rest(line.data() + 3, body - 4);
  std::string_view f[17];
  for (int i = 0; i < 17; ++i) {
    const size_t bar = rest.find('|');
    // Each of the first 16 fields must end at a bar and the last must not, so a row with one field
    // too few or too many fails.
    if ((bar == std::string_view::npos) != (i == 16)) return false;
    f[i] = rest.substr(0, bar);
    if (bar != std::string_view::npos) rest.remove_prefix(bar + 1);
  }
  HistoryRow r;
  if (!GetInt(f[0], r.record, 0, 400) || !Unescape(f[1], r.reg_date, 11) || !Unescape(f[2], r.reg_time, 8) ||
      !Unescape(f[3], r.name, StudentNameLength) || !GetDate(f[4], r) || !GetTime(f[5], r))
    return false;
  if (f[6] != "T" && f[6] != "E") return false;
  r.course = f[6][0];
  if (!GetInt(f[7], r.page, 0, 999) || !GetInt(f[8], r.lesson, 0, 99) || !GetInt(f[9], r.exercise, 0, 9999) ||
      !GetInt(f[10], r.line, 0, 9999) || !GetInt(f[11], r.keystrokes, 0, 255) || !GetInt(f[12], r.errors, 0, 255) ||
      !GetInt(f[13], r.seconds, 0, 32767))
    return false;
  long speed = 0;
  if (!GetInt(f[14], speed, -9999999, 9999999)) return false;
  r.speed = static_cast<double>(speed);
  if (f[15] != "0" && f[15] != "1") return false;
  r.passed = f[15] == "1";
  if (!GetMisses(f[16], r.misses)) return false;
  // The caller's row changes only here, once every field has passed.
  row = std::move(r);
  return true;
}

// Fills in the record number and registration stamp itself, whatever the caller put there. The
// lock is held from the lookup until the line is written, and both ways out release it.
bool AppendHistoryRow(HistoryRow row, std::string& why) {
  plat::RecordFile lock;
  StudentRecord record;
  row.record = LockStudentFilesFor(row.name, lock, record);
  if (row.record == 0) {
    UnlockStudentFiles(lock);
    why = "the student is no longer in the student files";
    return false;
  }
  row.reg_date = record.Date;
  row.reg_time = record.Time;
  const std::string line = FormatHistoryRow(row);
  int cause = 0;
  const bool written = plat::AppendFileLine(HistoryFileName, line.data(), line.size(), cause);
  UnlockStudentFiles(lock);
  if (!written) why = plat::IoCauseText(cause);
  return written;
}

void EraseHistory() {
  uint8_t first = 0;
  size_t got = 0;
  // One byte is read as a probe: if that fails, nothing is locked or written.
  if (!plat::ReadFilePart(HistoryFileName, 0, &first, 1, got)) return;
  plat::RecordFile lock;
  StudentRecord record;
  // Called for the lock alone; the record it looks up is not used.
  LockStudentFilesFor("", lock, record);
  plat::WriteFileReplacing(HistoryFileName, nullptr, 0);
  UnlockStudentFiles(lock);
}

// ---------------------------------------------------------------------------

namespace {

// Takes the next line of `bytes` from `at` (LF or the end of the bytes;
// false when nothing is left) and reads it; a bad line is counted and, when
// a row start stands inside it, reading goes on there.
bool TakeRow(std::string_view bytes, size_t& at, bool final_piece, HistoryReader& counts, HistoryRow& row,
             bool& need_more) {
  // False has two meanings: with need_more set, an unfinished line waits at `at` for more bytes;
  // without it, the bytes are used up.
  need_more = false;
  std::string line;
  while (at < bytes.size()) {
    const size_t lf = bytes.find('\n', at);
    // An unfinished tail longer than LongestRow can no longer become a row, so it is handled as a
    // bad line at once instead of being kept and growing with each piece.
    if (lf == std::string_view::npos && !final_piece && bytes.size() - at <= LongestRow) {
      need_more = true;
      return false;
    }
    const size_t end = lf == std::string_view::npos ? bytes.size() : lf;
    const std::string_view text = bytes.substr(at, end - at);
    const size_t next = lf == std::string_view::npos ? bytes.size() : lf + 1;
    if (text.size() <= LongestRow) {
      line.assign(text);
      if (ParseHistoryRow(line, row)) {
        at = next;
        ++counts.rows_read;
        return true;
      }
    }
    // A row start inside the bad line: the rest may be a whole row that a
    // cut row ran into.
    const size_t inner = text.find(RowStart, 1);
    // The search began at 1, so inner is never 0 and each round moves on. In "H1|12|5 JaH1|3|..."
    // it is 10: ten bytes are skipped and the next round tries the row behind them.
    const size_t skip = inner == std::string_view::npos ? next - at : inner;
    // An empty line is passed over without being counted.
    if (!text.empty() || lf == std::string_view::npos) {
      ++counts.lines_skipped;
      counts.bytes_skipped += inner == std::string_view::npos ? text.size() : inner;
    }
    at += skip;
  }
  return false;
}

}  // namespace

// Start with `at` at 0 and pass the same bytes until it returns false. The bytes count as the
// final piece, so a last line without a line feed is read too.
bool NextHistoryRowOfBytes(const std::string& bytes, size_t& at, HistoryReader& counts, HistoryRow& row) {
  bool need_more = false;
  return TakeRow(bytes, at, true, counts, row, need_more);
}

bool NextHistoryRow(HistoryReader& reader, HistoryRow& row) {
  for (;;) {
    bool need_more = false;
    if (TakeRow(reader.pending, reader.taken, reader.at_end, reader, row, need_more)) return true;
    if (reader.at_end) return false;
    // Keep what is left and read the next piece.
    reader.pending.erase(0, reader.taken);
    reader.taken = 0;
    const size_t kept = reader.pending.size();
    // Room for a full piece behind the unfinished line, cut back below to what was really read.
    // The kept part is at most LongestRow bytes.
    reader.pending.resize(kept + PieceSize);
    size_t got = 0;
    if (!plat::ReadFilePart(reader.file_name, reader.offset, reinterpret_cast<uint8_t*>(reader.pending.data() + kept),
                            PieceSize, got))
      got = 0;
    reader.pending.resize(kept + got);
    reader.offset += got;
    // A failed read counts as the end as well. The loop then runs once more with at_end set, so
    // that a last line without a line feed is still tried.
    if (got == 0) reader.at_end = true;
  }
}

std::string CharacterText(uint8_t c) {
  if (c == 0xFF) return "\u23CE";  // Enter or Backspace
  if (c == ' ') return "\u2423";
  if (c < 0x20 || c == 0x7F) {
    std::string out = "\\x";
    PutHex2(out, c);
    return out;
  }
  const std::string one = Utf8FromTis(std::string(1, static_cast<char>(c)));
  // A vowel or mark stands on a dotted circle.
  return IsStackedMark(c) ? "\u25CC" + one : one;
}

std::string MissesText(const std::vector<HistoryMiss>& misses) {
  std::string out;
  for (const HistoryMiss& miss : misses) {
    if (!out.empty()) out += ", ";
    out += CharacterText(miss.expected) + "\u2192" + CharacterText(miss.typed) + " \u00D7" + std::to_string(miss.count);
  }
  return out;
}

void AddHistoryOwner(HistoryOwners& owners, const std::string& date, const std::string& time, const std::string& name) {
  // The index is taken before the name is added, so it points at the name pushed next.
  owners.by_stamp[date + '|' + time].push_back(static_cast<int>(owners.names.size()));
  owners.names.push_back(name);
}

int OwnerOfRow(const HistoryOwners& owners, const HistoryRow& row) {
  const auto it = owners.by_stamp.find(row.reg_date + '|' + row.reg_time);
  if (it == owners.by_stamp.end()) return -1;
  // A stamp held by one record decides alone, even if the row carries another name.
  if (it->second.size() == 1) return it->second[0];
  // Several records with one stamp: the row's name decides.
  for (const int i : it->second)
    if (owners.names[static_cast<size_t>(i)] == row.name) return i;
  // No owner shares both stamp and name, so the row is given to nobody rather than to the wrong
  // pupil.
  return -1;
}
