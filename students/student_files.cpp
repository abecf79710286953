// The student files. Student.dtb is the master copy of the students;
// Student.idx is a hashed index of their names made from it.
//
// Layouts (integers 16-bit little-endian; string[n] is a length byte and n
// bytes, the bytes after the length written as zeros):
//   StudentRecord  64: Status, Name[20], Date[11], Time[8], ThiPage, EngPage,
//                      ThiLesso, EngLesso, ThiSpeed (real), EngSpeed (real)
//   IndexBucket   535: 23 slots of (name[20], record number), "XXX", link
//
// Student.bak (compaction only) holds the active records from record 1 on;
// its record 0 is written as 64 zero bytes.
//
// Every operation locks Student.dtb (an fcntl lock: shared to read,
// exclusive to change), reads both files whole under the lock and checks
// them before it acts, so a second tutor on the same folder takes turns and
// never works from what it read before; an operation that reads a record and
// writes it back (a rename, a deletion, saved progress) does both under the
// one lock. The data file is the master copy:
//   - below its header's counter every record is active or deleted, above it
//     every record is blank (the record at the counter may hold an addition
//     stopped before its counter was written, and is not a student);
//   - which to believe when the counter and the index disagree: a record the
//     index leads to that checks out (active, whole, under its slot's name)
//     is a student, at or past the counter too, and the counter is raised
//     past it;
//   - the index must name each active student once, at its first record, in
//     the chain of its name's bucket, and nothing else.
// The index is derived data: one that is missing or fails its own checks
// (empty, cut, zeroed, a value out of range) is made again from the data
// file, the damaged one kept aside as Student.idx.damaged-YYYYMMDD-HHMMSS, and
// the person told once; one that is whole but behind the data file (a
// rebuild stopped midway) is made again without a word. A data file that
// breaks its rules is never made into an index: the students that check out
// go into new files, the damaged file is kept aside the same way, and the
// message names it. Nothing is removed.
//
// Writes reach the files in this order, each before the next starts:
//   addition:  [index header, link of the chain's last bucket,] the record,
//              the data header's counter, flush, the index slot;
//   deletion:  the record's status, flush, the freed index slot;
//   progress:  the record.
// A stop before the counter leaves no student; a stop after the record's
// status or counter leaves the index behind the data file, which the next
// operation finds and mends. An overflow bucket is handed out in the index
// header before a chain is linked to it, so it never serves two chains.
//
// A rebuild (creating the files, compaction) makes the new files in memory
// and writes each under a temporary name that replaces the old file only when
// it is complete: Student.bak, then Student.idx, then Student.dtb. The
// replacement of Student.dtb is the moment the rebuild takes effect; a stop
// before it leaves the old data file, which the new index does not match, so
// the index is made again from it. The lock is held on the old Student.dtb
// until the new one is in place.
//
// [SECTION] Byte layouts
// [SECTION] Files on disk or in memory
// [SECTION] The index chain
// [SECTION] Operations
// [SECTION] The 6-byte real
// [SECTION] Room for one more
#include "students/student_files.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr int SlotsPerBucket = 23;
constexpr int NameLength = StudentNameLength;
constexpr int16_t FirstOverflowBucket = 101;
constexpr int16_t LastOverflowBucket = 120;
constexpr int16_t MaxStudents = 400;

constexpr const char* IndexFileName = "Student.idx";
constexpr const char* DataFileName = "Student.dtb";
constexpr const char* CopyFileName = "Student.bak";

constexpr const char* Placeholder = "XXXXXXXXXXXXXXXXXXXX";

// ---------------------------------------------------------------------------
// [SECTION] Byte layouts
// ---------------------------------------------------------------------------

void PutInt16(uint8_t* p, int16_t value) {
  const auto u = static_cast<uint16_t>(value);
  p[0] = static_cast<uint8_t>(u & 0xFF);
  p[1] = static_cast<uint8_t>(u >> 8);
}

int16_t GetInt16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))); }

// string[n] at p: the length byte, the bytes, zeros up to n.
void PutString(uint8_t* p, int n, const std::string& s) {
  const size_t length = s.size() < static_cast<size_t>(n) ? s.size() : static_cast<size_t>(n);
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, s.data(), length);
  std::memset(p + 1 + length, 0, static_cast<size_t>(n) - length);
}

// False when the length byte is larger than the field.
bool GetString(const uint8_t* p, int n, std::string& s) {
  if (p[0] > n) return false;
  s.assign(reinterpret_cast<const char*>(p + 1), p[0]);
  return true;
}

void EncodeRecord(const StudentRecord& record, uint8_t* out) {
  PutInt16(out + 0, record.Status);
  PutString(out + 2, 20, record.Name);
  PutString(out + 23, 11, record.Date);
  PutString(out + 35, 8, record.Time);
  PutInt16(out + 44, record.ThiPage);
  PutInt16(out + 46, record.EngPage);
  PutInt16(out + 48, record.ThiLesso);
  PutInt16(out + 50, record.EngLesso);
  EncodeReal48(record.ThiSpeed, out + 52);
  EncodeReal48(record.EngSpeed, out + 58);
}

bool DecodeRecord(const uint8_t* in, StudentRecord& record) {
  record.Status = GetInt16(in + 0);
  if (!GetString(in + 2, 20, record.Name) || !GetString(in + 23, 11, record.Date) ||
      !GetString(in + 35, 8, record.Time))
    return false;
  record.ThiPage = GetInt16(in + 44);
  record.EngPage = GetInt16(in + 46);
  record.ThiLesso = GetInt16(in + 48);
  record.EngLesso = GetInt16(in + 50);
  record.ThiSpeed = DecodeReal48(in + 52);
  record.EngSpeed = DecodeReal48(in + 58);
  return true;
}

void EncodeBucket(const IndexBucket& bucket, uint8_t* out) {
  for (int i = 0; i < SlotsPerBucket; ++i) {
    uint8_t* slot = out + i * StudentIndexEntrySize;
    PutString(slot, 20, bucket.Slots[i].Name);
    PutInt16(slot + 21, bucket.Slots[i].RecordNumber);
  }
  PutString(out + 529, 3, bucket.Reserved);
  PutInt16(out + 533, bucket.Link);
}

// A bucket's fields read in place: slot i (its name, then its record
// number) and the link after the reserved field.
const uint8_t* SlotBytes(const uint8_t* bucket, int i) { return bucket + i * StudentIndexEntrySize; }
int16_t SlotRecordNumber(const uint8_t* slot) { return GetInt16(slot + 21); }
int16_t BucketLink(const uint8_t* bucket) { return GetInt16(bucket + 533); }

// The reserved field is never read.
bool DecodeBucket(const uint8_t* in, IndexBucket& bucket) {
  for (int i = 0; i < SlotsPerBucket; ++i) {
    const uint8_t* slot = SlotBytes(in, i);
    if (!GetString(slot, 20, bucket.Slots[i].Name)) return false;
    bucket.Slots[i].RecordNumber = SlotRecordNumber(slot);
  }
  bucket.Reserved = "XXX";
  bucket.Link = BucketLink(in);
  return true;
}

IndexBucket BlankBucket() {
  IndexBucket bucket;
  for (auto& slot : bucket.Slots) slot = {Placeholder, 0};
  bucket.Reserved = "XXX";
  return bucket;
}

bool NeverUsed(const StudentIndexEntry& slot) { return slot.RecordNumber == 0 && slot.Name == Placeholder; }

std::string CutName(const std::string& name) { return name.substr(0, NameLength); }

// ---------------------------------------------------------------------------
// [SECTION] Files on disk or in memory
// ---------------------------------------------------------------------------

// A student file being worked on: read whole from disk (and written through
// to it record by record), or built in memory by a rebuild and written out
// whole once complete.
struct StoreFile {
  plat::RecordFile file;
  std::vector<uint8_t> image;  // the records
  bool in_memory = false;
  bool read_only = false;
  int record_size = 1;
  const char* name = "";
  int32_t Records() const { return static_cast<int32_t>(image.size() / static_cast<size_t>(record_size)); }
};

// Both files of the database, as one operation sees them.
struct StudentFiles {
  StoreFile index;
  StoreFile data;
};

// A value read from a file is out of its range: the file is damaged.
[[noreturn]] void Damaged(const StoreFile& file) { plat::IoErrorStop(plat::IoReadPastEnd, file.name, "read"); }

// The data file is opened locked; the index is opened only while the data
// file's lock is held.
void OpenStore(StoreFile& store, const char* name, int record_size, bool read_only, bool lock) {
  store.name = name;
  store.record_size = record_size;
  store.in_memory = false;
  store.read_only = read_only;
  if (lock) {
    plat::OpenLockedRecordFile(store.file, name, record_size, read_only);
  } else {
    plat::OpenRecordFile(store.file, name, record_size, read_only);
  }
  plat::ReadAllRecords(store.file, store.image);
}

void MemoryStore(StoreFile& store, const char* name, int record_size, int32_t records) {
  store.name = name;
  store.record_size = record_size;
  store.in_memory = true;
  store.read_only = false;
  store.image.assign(static_cast<size_t>(record_size) * static_cast<size_t>(records), 0);
}

void CloseStore(StoreFile& store) {
  if (!store.in_memory) plat::CloseRecordFile(store.file);
}

void ReadRaw(const StoreFile& store, int32_t n, uint8_t* data) {
  if (n < 0 || n >= store.Records()) Damaged(store);
  std::memcpy(data, store.image.data() + static_cast<size_t>(n) * store.record_size, store.record_size);
}

void WriteRaw(StoreFile& store, int32_t n, const uint8_t* data) {
  if (n < 0 || n >= store.Records()) Damaged(store);
  std::memcpy(store.image.data() + static_cast<size_t>(n) * store.record_size, data, store.record_size);
  if (!store.in_memory) plat::WriteRecord(store.file, n, data);
}

// Everything written to a file on disk is there before the next write.
void Flush(StoreFile& store) {
  if (!store.in_memory) plat::SyncRecordFile(store.file);
}

// Under the data file's write lock no other rewrite of the student files is
// in progress: temporary files still there were left by one killed midway.
void RemoveLeftTemporaries(const plat::RecordFile& lock) {
  if (!lock.locked) return;
  for (const char* name : {IndexFileName, DataFileName, CopyFileName}) plat::RemoveLeftTemporaries(name);
}

// Writes a file built in memory under a temporary name and lets it replace
// the old file once it is complete.
void WriteOut(const StoreFile& store) { plat::WriteFileReplacing(store.name, store.image.data(), store.image.size()); }

// Bucket n's bytes, checked: names fit, record numbers 0..400, and a link either ends
// the chain or leads on to a later overflow bucket (so no chain can loop). In
// the header the link is the next overflow bucket, 101..121.
const uint8_t* BucketBytes(const StoreFile& index, int16_t n) {
  if (n < 0 || n >= index.Records()) Damaged(index);
  const uint8_t* bytes = index.image.data() + static_cast<size_t>(n) * IndexBucketSize;
  for (int i = 0; i < SlotsPerBucket; ++i) {
    const uint8_t* slot = SlotBytes(bytes, i);
    const int16_t record_number = SlotRecordNumber(slot);
    if (slot[0] > NameLength || record_number < 0 || record_number > MaxStudents) Damaged(index);
  }
  const int16_t link = BucketLink(bytes);
  if (n == 0) {
    if (link < FirstOverflowBucket || link > LastOverflowBucket + 1) Damaged(index);
  } else if (link != 0 && (link < FirstOverflowBucket || link > LastOverflowBucket || link <= n)) {
    Damaged(index);
  }
  return bytes;
}

IndexBucket ReadBucket(const StoreFile& index, int16_t n) {
  IndexBucket bucket;
  DecodeBucket(BucketBytes(index, n), bucket);
  return bucket;
}

void WriteBucket(StoreFile& index, int16_t n, const IndexBucket& bucket) {
  uint8_t bytes[IndexBucketSize];
  EncodeBucket(bucket, bytes);
  WriteRaw(index, n, bytes);
}

StudentRecord ReadData(const StoreFile& data, int16_t n) {
  uint8_t bytes[StudentRecordSize];
  ReadRaw(data, n, bytes);
  StudentRecord record;
  if (!DecodeRecord(bytes, record)) Damaged(data);
  return record;
}

void WriteData(StoreFile& data, int16_t n, const StudentRecord& record) {
  uint8_t bytes[StudentRecordSize];
  EncodeRecord(record, bytes);
  WriteRaw(data, n, bytes);
}

// The data header's counter: the next record to be written, 1..401.
int16_t ReadDataCounter(const StoreFile& data, uint8_t header[StudentRecordSize]) {
  ReadRaw(data, 0, header);
  StudentRecord record;
  if (!DecodeRecord(header, record)) Damaged(data);
  if (record.Status < 1 || record.Status > MaxStudents + 1) Damaged(data);
  return record.Status;
}

// Empty files in memory: blank buckets with the header's link 101, blank
// records with the header's counter 1.
void BlankFilesInMemory(StudentFiles& files) {
  MemoryStore(files.index, IndexFileName, IndexBucketSize, StudentIndexRecords);
  MemoryStore(files.data, DataFileName, StudentRecordSize, StudentDataRecords);
  IndexBucket bucket = BlankBucket();
  for (int16_t n = 1; n < StudentIndexRecords; ++n) WriteBucket(files.index, n, bucket);
  bucket.Link = FirstOverflowBucket;
  WriteBucket(files.index, 0, bucket);
  StudentRecord record = BlankStudentRecord();
  for (int16_t n = 1; n < StudentDataRecords; ++n) WriteData(files.data, n, record);
  record.Status = StatusActive;
  WriteData(files.data, 0, record);
}

// ---------------------------------------------------------------------------
// [SECTION] The index chain
// ---------------------------------------------------------------------------

// Where a name stands in its chain: the slot that holds it, the first free
// slot (never used or freed), and the last bucket of the chain.
struct ChainSpot {
  bool found = false;
  int16_t bucket_number = 0;  // the bucket of the hit
  int slot = 0;
  int16_t record_number = 0;
  IndexBucket bucket;
  int16_t free_bucket_number = 0;  // 0: no free slot in the chain
  int free_slot = 0;
  IndexBucket free_bucket;
  int16_t last_bucket_number = 0;  // set when the chain was followed to its end
  IndexBucket last_bucket;
};

// Follows the chain of the name's bucket. A freed slot does not end the
// search, a never-used one does.
ChainSpot SearchChain(const StoreFile& index, const std::string& name) {
  ChainSpot spot;
  int16_t current = StudentHash(name);
  for (;;) {
    const IndexBucket bucket = ReadBucket(index, current);
    for (int i = 0; i < SlotsPerBucket; ++i) {
      const StudentIndexEntry& slot = bucket.Slots[i];
      if (slot.RecordNumber != 0 && slot.Name == name) {
        spot.found = true;
        spot.bucket_number = current;
        spot.slot = i;
        spot.record_number = slot.RecordNumber;
        spot.bucket = bucket;
        return spot;
      }
      if (slot.RecordNumber == 0 && spot.free_bucket_number == 0) {
        spot.free_bucket_number = current;
        spot.free_slot = i;
        spot.free_bucket = bucket;
      }
      if (NeverUsed(slot)) return spot;
    }
    if (bucket.Link == 0) {
      spot.last_bucket_number = current;
      spot.last_bucket = bucket;
      return spot;
    }
    current = bucket.Link;
  }
}

// When the chain has no free slot: hands out the next overflow bucket, links
// it to the end of the chain and makes its slot 1 the free slot. False when
// no overflow bucket is left (nothing is written then). The index header is
// written before the link: a stop between the two wastes the bucket, while
// the other way round the bucket would be handed out again to a second
// chain, whose name would then overwrite slot 1 of the first.
bool TakeOverflowBucket(StoreFile& index, ChainSpot& spot) {
  if (spot.free_bucket_number != 0) return true;
  IndexBucket header = ReadBucket(index, 0);
  const int16_t o = header.Link;
  if (o > LastOverflowBucket) return false;
  header.Link = static_cast<int16_t>(o + 1);
  WriteBucket(index, 0, header);
  spot.last_bucket.Link = o;
  WriteBucket(index, spot.last_bucket_number, spot.last_bucket);
  spot.free_bucket_number = o;
  spot.free_slot = 0;
  spot.free_bucket = ReadBucket(index, o);
  return true;
}

// Puts the name with record number r into the chain's free slot.
void WriteSlot(StoreFile& index, ChainSpot& spot, const std::string& name, int16_t r) {
  spot.free_bucket.Slots[spot.free_slot] = {name, r};
  WriteBucket(index, spot.free_bucket_number, spot.free_bucket);
}

// Makes the index again from the data file: every active record in record
// order, a name met twice kept at its first record. A file on disk is
// replaced once the new index is complete and then read again; an operation
// that only reads uses the new index without writing it.
void RebuildIndex(StudentFiles& files) {
  StudentFiles fresh;
  BlankFilesInMemory(fresh);
  uint8_t header[StudentRecordSize];
  const int16_t next = ReadDataCounter(files.data, header);
  for (int16_t r = 1; r < next; ++r) {
    const StudentRecord record = ReadData(files.data, r);
    if (record.Status != StatusActive) continue;
    ChainSpot spot = SearchChain(fresh.index, record.Name);
    if (!spot.found && TakeOverflowBucket(fresh.index, spot)) WriteSlot(fresh.index, spot, record.Name, r);
  }
  if (files.index.in_memory || files.index.read_only) {
    files.index.image = std::move(fresh.index.image);
    return;
  }
  plat::CloseRecordFile(files.index.file);
  WriteOut(fresh.index);
  OpenStore(files.index, IndexFileName, IndexBucketSize, false, false);
}

using NameAndRecord = std::pair<std::string, int16_t>;

// Each active student of the data file at their first record. The names are
// taken straight from the bytes: this runs at every operation.
std::vector<NameAndRecord> ActiveOfData(const StoreFile& data, int16_t next) {
  std::vector<NameAndRecord> active;
  for (int16_t r = 1; r < next; ++r) {
    const uint8_t* record = data.image.data() + static_cast<size_t>(r) * StudentRecordSize;
    if (GetInt16(record) != 1) continue;
    std::string name;
    if (!GetString(record + 2, NameLength, name)) Damaged(data);
    const auto same = [&](const NameAndRecord& e) { return e.first == name; };
    if (std::none_of(active.begin(), active.end(), same)) active.emplace_back(std::move(name), r);
  }
  return active;
}

// Why the index fails its own checks, "" when it passes them: whole, every
// name fits its field, record numbers 0..400, and a link either ends its
// chain or leads on to a later overflow bucket (so no chain can loop); in the
// header the link is the next overflow bucket, 101..121.
std::string IndexDamage(const StoreFile& index) {
  if (index.image.empty()) return "it is empty";
  if (index.Records() < StudentIndexRecords) return "it is cut short";
  for (int16_t n = 0; n < StudentIndexRecords; ++n) {
    const uint8_t* bytes = index.image.data() + static_cast<size_t>(n) * IndexBucketSize;
    bool sound = true;
    for (int i = 0; i < SlotsPerBucket; ++i) {
      const uint8_t* slot = SlotBytes(bytes, i);
      const int16_t record_number = SlotRecordNumber(slot);
      sound = sound && slot[0] <= NameLength && record_number >= 0 && record_number <= MaxStudents;
    }
    const int16_t link = BucketLink(bytes);
    if (n == 0) {
      sound = sound && link >= FirstOverflowBucket && link <= LastOverflowBucket + 1;
    } else if (link != 0) {
      sound = sound && link >= FirstOverflowBucket && link <= LastOverflowBucket && link > n;
    }
    if (!sound) return n == 0 ? "its header is damaged" : "bucket " + std::to_string(n) + " is damaged";
  }
  return "";
}

// Every slot in use along the chains of an index that passed its checks;
// false when a chain leads into a bucket already met, a slot sits in the
// chain of another hash, or the index header would hand out a bucket a chain
// already uses.
bool SlotsInUse(const StoreFile& index, std::vector<NameAndRecord>& indexed) {
  std::array<bool, StudentIndexRecords> visited = {};
  int16_t last_linked = 0;
  for (int16_t chain = 1; chain < FirstOverflowBucket; ++chain) {
    for (int16_t b = chain; b != 0;) {
      if (visited[b]) return false;
      visited[b] = true;
      if (b >= FirstOverflowBucket) last_linked = std::max(last_linked, b);
      const uint8_t* bucket = BucketBytes(index, b);
      for (int i = 0; i < SlotsPerBucket; ++i) {
        const uint8_t* slot = SlotBytes(bucket, i);
        const int16_t record_number = SlotRecordNumber(slot);
        if (record_number == 0) continue;
        std::string name(reinterpret_cast<const char*>(slot + 1), slot[0]);
        if (StudentHash(name) != chain) return false;
        indexed.emplace_back(std::move(name), record_number);
      }
      b = BucketLink(bucket);
    }
  }
  return BucketLink(BucketBytes(index, 0)) > last_linked;
}

// Record r of the data file is an active student named `name`, whole.
bool RecordChecksOut(const StoreFile& data, int32_t r, const std::string& name) {
  if (r < 1 || r >= data.Records()) return false;
  StudentRecord record;
  const uint8_t* bytes = data.image.data() + static_cast<size_t>(r) * StudentRecordSize;
  return DecodeRecord(bytes, record) && record.Status == StatusActive && record.Name == name;
}

// What the check on open found, in words for the person told.
struct FilesState {
  bool index_missing = false;
  std::string index_damage;   // why the index fails its own checks
  bool index_behind = false;  // whole, but not the index of the data file
  std::string data_damage;    // why the data file breaks its rules
  int16_t counter = 0;        // the data header's counter as it should be
  bool counter_raised = false;
  bool Sound() const {
    return !index_missing && index_damage.empty() && !index_behind && data_damage.empty() && !counter_raised;
  }
};

// The data file's rules, with the counter the students need. Which to
// believe when the header's counter and the index disagree: a record that the
// index leads to and that checks out (active, whole, under the name of its
// slot) is a student, also at or past the counter; the counter is then
// raised past the last such record. Every record below the counter must be
// active or deleted and whole, every record from it on blank, except the
// record at the counter, which may hold an addition stopped before its
// counter and its slot were written (not a student).
std::string DataDamage(const StoreFile& data, const StoreFile* index, int16_t& counter) {
  if (data.image.empty()) return "it is empty";
  StudentRecord header;
  const uint8_t* header_bytes = data.image.data();
  if (!DecodeRecord(header_bytes, header) || header.Status < 1 || header.Status > MaxStudents + 1)
    return "its header is damaged";
  if (data.Records() < StudentDataRecords) return "it is cut short";
  counter = header.Status;
  std::vector<NameAndRecord> indexed;
  if (index != nullptr && SlotsInUse(*index, indexed)) {
    for (const NameAndRecord& slot : indexed)
      if (slot.second >= counter && RecordChecksOut(data, slot.second, slot.first))
        counter = static_cast<int16_t>(slot.second + 1);
  }
  for (int32_t r = 1; r <= MaxStudents; ++r) {
    const uint8_t* bytes = data.image.data() + static_cast<size_t>(r) * StudentRecordSize;
    const int16_t status = GetInt16(bytes);
    StudentRecord record;
    const bool sound = r < counter ? (status == StatusActive || status == StatusDeleted) && DecodeRecord(bytes, record)
                                   : status == StatusBlank || (r == counter && status == StatusActive);
    if (!sound) return "record " + std::to_string(r) + " is damaged";
  }
  return "";
}

FilesState CheckState(const StudentFiles& files, bool index_missing) {
  FilesState state;
  state.index_missing = index_missing;
  if (!index_missing) state.index_damage = IndexDamage(files.index);
  const bool index_whole = !index_missing && state.index_damage.empty();
  state.data_damage = DataDamage(files.data, index_whole ? &files.index : nullptr, state.counter);
  if (!state.data_damage.empty()) return state;
  uint8_t header[StudentRecordSize];
  state.counter_raised = state.counter != ReadDataCounter(files.data, header);
  if (index_whole) {
    // The index must name exactly the active students, each once, at their
    // first record.
    std::vector<NameAndRecord> indexed;
    bool matches = SlotsInUse(files.index, indexed);
    std::vector<NameAndRecord> expected = ActiveOfData(files.data, state.counter);
    std::sort(expected.begin(), expected.end());
    std::sort(indexed.begin(), indexed.end());
    matches = matches && indexed == expected;
    state.index_behind = !matches;
  }
  return state;
}

// The students of a damaged data file: every record that checks out and is
// active, below the counter or led to by the index (every such record when the
// header itself is damaged), a name met twice kept at its first record.
std::vector<StudentRecord> SoundStudents(const StoreFile& data, const StoreFile* index) {
  StudentRecord header;
  const bool header_sound = data.Records() > 0 && DecodeRecord(data.image.data(), header) && header.Status >= 1 &&
                            header.Status <= MaxStudents + 1;
  std::vector<NameAndRecord> indexed;
  if (index != nullptr && !SlotsInUse(*index, indexed)) indexed.clear();
  std::vector<StudentRecord> kept;
  const int32_t last = std::min<int32_t>(data.Records() - 1, MaxStudents);
  for (int32_t r = 1; r <= last; ++r) {
    StudentRecord record;
    if (!DecodeRecord(data.image.data() + static_cast<size_t>(r) * StudentRecordSize, record) || record.Status != 1)
      continue;
    const NameAndRecord slot{record.Name, static_cast<int16_t>(r)};
    const bool listed = std::find(indexed.begin(), indexed.end(), slot) != indexed.end();
    if (header_sound && r >= header.Status && !listed) continue;
    const auto same = [&](const StudentRecord& k) { return k.Name == record.Name; };
    if (std::none_of(kept.begin(), kept.end(), same)) kept.push_back(std::move(record));
  }
  return kept;
}

// Looks the name up and reads the record its slot names (the files were
// checked when they were opened, so that is the student).
bool LookUp(StudentFiles& files, const std::string& name, ChainSpot& spot, StudentRecord& record) {
  spot = SearchChain(files.index, name);
  if (!spot.found) return false;
  record = ReadData(files.data, spot.record_number);
  if (record.Status != StatusActive || record.Name != name) Damaged(files.index);
  return true;
}

// AddStudent on open files. The whole chain is searched for the name (a
// freed slot does not end the search), so a freed slot early in the chain
// never lets a name in twice; the new name takes the chain's first free slot.
uint8_t AddToFiles(StudentFiles& files, const std::string& name) {
  ChainSpot spot;
  StudentRecord existing;
  if (LookUp(files, name, spot, existing)) return StudentPresentOrAbsent;
  uint8_t header[StudentRecordSize];
  const int16_t r = ReadDataCounter(files.data, header);
  if (r > MaxStudents) return StudentFilesFull;
  if (!TakeOverflowBucket(files.index, spot)) return StudentFilesFull;
  StudentBuffer.Status = StatusActive;
  StudentBuffer.Name = name;
  WriteData(files.data, r, StudentBuffer);
  PutInt16(header, static_cast<int16_t>(r + 1));
  WriteRaw(files.data, 0, header);
  Flush(files.data);
  WriteSlot(files.index, spot, name, r);
  return StudentDone;
}

// New files holding these records, renumbered 1 to k in their order and
// indexed, made in memory and written out whole: the index first, then the
// data file, whose replacement is the moment they take effect. Leaves
// StudentBuffer holding the last record added (with none, the blank record
// with Status 1).
void WriteFilesAnew(const std::vector<StudentRecord>& records) {
  StudentFiles files;
  BlankFilesInMemory(files);
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Status = StatusActive;
  for (const StudentRecord& record : records) {
    StudentBuffer = record;
    AddToFiles(files, record.Name);
  }
  WriteOut(files.index);
  WriteOut(files.data);
}

// ---------------------------------------------------------------------------
// [SECTION] Opening, checking and mending
// ---------------------------------------------------------------------------

// What a person is told about files that were mended, once they are let go.
std::vector<std::string> pending_warnings;

// The index is derived from the data file: a missing one is made again.
void OpenIndex(StoreFile& index, bool read_only, bool& missing) {
  missing = !plat::FileExists(IndexFileName);
  if (!missing) {
    OpenStore(index, IndexFileName, IndexBucketSize, read_only, false);
    return;
  }
  index = StoreFile{};
  index.name = IndexFileName;
  index.record_size = IndexBucketSize;
  index.read_only = read_only;
}

// The index first: the data file's lock is let go last. Then the person is
// told what was mended.
void TellPendingWarnings() {
  std::vector<std::string> warnings;
  warnings.swap(pending_warnings);
  for (const std::string& warning : warnings) plat::FileWarning(warning);
}

void CloseFiles(StudentFiles& files) {
  CloseStore(files.index);
  CloseStore(files.data);
  TellPendingWarnings();
}

// Mends what the check found, on disk, under the data file's write lock, and
// lets both files go. Nothing is removed: a damaged file is copied aside
// before anything is written over it. A damaged data file is never made
// into an index: its sound students go into new files, as a compaction
// would write them.
void MendFiles(StudentFiles& files, const FilesState& state) {
  const StudentRecord buffer = StudentBuffer;
  std::string index_copy;
  if (!state.index_damage.empty()) index_copy = plat::KeepDamagedCopy(files.index.file);
  if (!state.data_damage.empty()) {
    const bool index_whole = !state.index_missing && state.index_damage.empty();
    const std::vector<StudentRecord> kept = SoundStudents(files.data, index_whole ? &files.index : nullptr);
    const std::string data_copy = plat::KeepDamagedCopy(files.data.file);
    CloseStore(files.index);
    WriteFilesAnew(kept);
    std::string told = std::string(DataFileName) + " was damaged (" + state.data_damage + "): the " +
                       std::to_string(kept.size()) + " students it still held are kept in new student files, and the " +
                       "damaged file is kept as " + data_copy;
    if (!index_copy.empty()) told += " (the damaged " + std::string(IndexFileName) + " as " + index_copy + ")";
    pending_warnings.push_back(told);
  } else {
    if (state.counter_raised) {
      const std::string data_copy = plat::KeepDamagedCopy(files.data.file);
      uint8_t header[StudentRecordSize];
      ReadRaw(files.data, 0, header);
      PutInt16(header, state.counter);
      WriteRaw(files.data, 0, header);
      Flush(files.data);
      pending_warnings.push_back(std::string("the counter of ") + DataFileName +
                                 " was behind the students its index leads to; it is raised to keep them all " +
                                 "(the file as it was is kept as " + data_copy + ")");
    }
    if (!index_copy.empty()) {
      pending_warnings.push_back(std::string(IndexFileName) + " was damaged (" + state.index_damage +
                                 "); it is made again from " + DataFileName + ", and the damaged file is kept as " +
                                 index_copy);
    } else if (state.index_missing) {
      pending_warnings.push_back(std::string(IndexFileName) + " was missing; it is made again from " + DataFileName);
    }
    if (state.index_missing || !state.index_damage.empty() || state.index_behind) RebuildIndex(files);
  }
  CloseStore(files.index);
  CloseStore(files.data);
  StudentBuffer = buffer;
}

// Where the files cannot be written: the index (and a counter behind the
// index) mended in memory for this operation; a damaged data file stops.
void MendInMemory(StudentFiles& files, const FilesState& state) {
  if (!state.data_damage.empty())
    plat::IoErrorStop(plat::IoReadPastEnd, std::string(DataFileName) + " (" + state.data_damage + ")", "check");
  if (state.counter_raised) PutInt16(files.data.image.data(), state.counter);
  if (state.index_missing) {
    files.index.in_memory = true;
  } else {
    files.index.read_only = true;
  }
  if (state.index_missing || !state.index_damage.empty() || state.index_behind) RebuildIndex(files);
}

// Both files, locked and read afresh, checked. Files that fail their checks
// are mended on disk under the write lock and read again; a read-only
// operation takes the write lock for that once (a person is told, and a
// damaged file kept aside, at once).
void OpenFiles(StudentFiles& files, bool read_only) {
  for (int attempt = 0;; ++attempt) {
    OpenStore(files.data, DataFileName, StudentRecordSize, read_only, true);
    bool index_missing = false;
    OpenIndex(files.index, read_only, index_missing);
    const FilesState state = CheckState(files, index_missing);
    if (state.Sound()) return;
    // An index left behind by a rebuild that stopped midway is made again
    // in memory by a look-up (it writes nothing), on disk by the next
    // operation that writes.
    const bool only_behind = state.index_behind && !state.index_missing && state.index_damage.empty() &&
                             state.data_damage.empty() && !state.counter_raised;
    if (attempt >= 2 || (read_only && only_behind) || !plat::FileWritable(DataFileName)) {
      MendInMemory(files, state);
      return;
    }
    if (read_only) {
      CloseStore(files.index);
      CloseStore(files.data);
      StudentFiles writable;
      OpenFiles(writable, false);
      CloseFiles(writable);
    } else {
      MendFiles(files, state);
    }
  }
}

// The record FindStudent last gave (or a save or rename last wrote), so that a
// save knows what another tutor changed since.
StudentRecord last_found;

bool EncodedEqual(const StudentRecord& a, const StudentRecord& b) {
  uint8_t x[StudentRecordSize];
  uint8_t y[StudentRecordSize];
  EncodeRecord(a, x);
  EncodeRecord(b, y);
  return std::memcmp(x, y, sizeof x) == 0;
}

// The record `now` on disk with what this tutor changed since it read
// `before` (giving `mine`): the fields of a course are taken together, from
// `mine` when this tutor changed any of them, else as they are now; the
// registration stays as it is now.
StudentRecord MergedRecord(const StudentRecord& before, const StudentRecord& mine, const StudentRecord& now) {
  StudentRecord merged = now;
  const bool thai =
      mine.ThiPage != before.ThiPage || mine.ThiLesso != before.ThiLesso || mine.ThiSpeed != before.ThiSpeed;
  const bool english =
      mine.EngPage != before.EngPage || mine.EngLesso != before.EngLesso || mine.EngSpeed != before.EngSpeed;
  if (thai) {
    merged.ThiPage = mine.ThiPage;
    merged.ThiLesso = mine.ThiLesso;
    merged.ThiSpeed = mine.ThiSpeed;
  }
  if (english) {
    merged.EngPage = mine.EngPage;
    merged.EngLesso = mine.EngLesso;
    merged.EngSpeed = mine.EngSpeed;
  }
  return merged;
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Operations
// ---------------------------------------------------------------------------

int16_t StudentHash(const std::string& name) {
  std::string padded = CutName(name);
  padded.resize(NameLength, ' ');
  int odd = 0;
  int even = 0;
  for (int i = 0; i < NameLength; i += 2) {
    odd += static_cast<uint8_t>(padded[i]);
    even += static_cast<uint8_t>(padded[i + 1]);
  }
  return static_cast<int16_t>(10 * (odd % 10) + even % 10 + 1);
}

uint8_t FindStudent(const std::string& name) {
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, true);
  ChainSpot spot;
  StudentRecord record;
  const bool found = LookUp(files, key, spot, record);
  CloseFiles(files);
  if (!found) return StudentPresentOrAbsent;
  StudentBuffer = record;
  last_found = record;
  return StudentDone;
}

uint8_t AddStudent(const std::string& name) {
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, false);
  const uint8_t result = AddToFiles(files, key);
  CloseFiles(files);
  return result;
}

uint8_t DeleteStudent(const std::string& name) {
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, false);
  ChainSpot spot;
  StudentRecord record;
  if (!LookUp(files, key, spot, record)) {
    CloseFiles(files);
    return StudentPresentOrAbsent;
  }
  StudentBuffer = record;
  StudentBuffer.Status = StatusDeleted;
  WriteData(files.data, spot.record_number, StudentBuffer);
  Flush(files.data);
  spot.bucket.Slots[spot.slot].RecordNumber = 0;
  WriteBucket(files.index, spot.bucket_number, spot.bucket);
  CloseFiles(files);
  return StudentDone;
}

uint8_t SaveProgress(const std::string& name) {
  const StudentRecord copy = StudentBuffer;
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, false);
  ChainSpot spot;
  StudentRecord now;
  bool found = LookUp(files, key, spot, now);
  // A student registered under the name since this tutor read it (the one it
  // read renamed or deleted by another tutor meanwhile) is someone else.
  if (found && last_found.Name == key && (now.Date != last_found.Date || now.Time != last_found.Time)) found = false;
  if (found) {
    // What another tutor stored since this one read the record stays: a
    // course whose fields this tutor did not change keeps them as they are
    // now. With no one else in between, the buffer is written as it is.
    StudentRecord merged = copy;
    if (last_found.Name == key && !EncodedEqual(last_found, now)) merged = MergedRecord(last_found, copy, now);
    WriteData(files.data, spot.record_number, merged);
    last_found = merged;
  }
  CloseFiles(files);
  return found ? StudentDone : StudentPresentOrAbsent;
}

uint8_t ChangeStudentName(const std::string& old_name, const std::string& new_name) {
  const std::string old_key = CutName(old_name);
  const std::string new_key = CutName(new_name);
  StudentFiles files;
  OpenFiles(files, false);
  ChainSpot spot;
  StudentRecord record;
  uint8_t result = StudentDone;
  if (!LookUp(files, old_key, spot, record)) {
    result = StudentGone;
  } else {
    // The record as it is now, under the new name: added before the old
    // one is deleted, so a stop in between leaves the student under both
    // names, never under neither.
    const StudentRecord buffer = StudentBuffer;
    StudentBuffer = record;
    result = AddToFiles(files, new_key);
    if (result == StudentDone) {
      ChainSpot old_spot;
      StudentRecord old_record;
      LookUp(files, old_key, old_spot, old_record);
      old_record.Status = StatusDeleted;
      WriteData(files.data, old_spot.record_number, old_record);
      Flush(files.data);
      old_spot.bucket.Slots[old_spot.slot].RecordNumber = 0;
      WriteBucket(files.index, old_spot.bucket_number, old_spot.bucket);
      StudentBuffer.Status = StatusActive;
      last_found = StudentBuffer;
    } else {
      StudentBuffer = buffer;
    }
  }
  CloseFiles(files);
  return result;
}

void ReadStudentRecord(int16_t n) {
  StudentFiles files;
  OpenFiles(files, true);
  if (n < 0 || n > MaxStudents) Damaged(files.data);
  StudentRecord record;
  if (n == 0) {
    uint8_t header[StudentRecordSize];
    ReadDataCounter(files.data, header);
    DecodeRecord(header, record);
  } else {
    record = ReadData(files.data, n);
  }
  CloseFiles(files);
  StudentBuffer = record;
}

void ListActiveStudents(std::vector<int16_t>& records) {
  records.clear();
  StudentFiles files;
  OpenFiles(files, true);
  uint8_t header[StudentRecordSize];
  const int16_t next = ReadDataCounter(files.data, header);
  for (int16_t r = 1; r < next; ++r)
    if (ReadData(files.data, r).Status == StatusActive) records.push_back(r);
  CloseFiles(files);
}

bool ReadListedStudent(std::vector<int16_t>& records, int& k) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (records.empty()) return false;
    k = std::clamp(k, 1, static_cast<int>(records.size()));
    ReadStudentRecord(records[static_cast<size_t>(k - 1)]);
    if (StudentBuffer.Status == StatusActive) return true;
    ListActiveStudents(records);
  }
  return false;
}

void CreateStudentFiles() {
  // The old data file stays locked until both new files are in place.
  plat::RecordFile lock;
  if (plat::FileExists(DataFileName)) plat::OpenLockedRecordFile(lock, DataFileName, StudentRecordSize, false);
  RemoveLeftTemporaries(lock);
  StudentFiles files;
  BlankFilesInMemory(files);
  WriteOut(files.index);
  WriteOut(files.data);
  plat::CloseRecordFile(lock);
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Status = StatusActive;
}

void CompactStudentFiles() {
  // Copy out the active records, in their order, under the data file's lock,
  // which is held until the new files are in place.
  StudentFiles old_files;
  OpenFiles(old_files, false);
  RemoveLeftTemporaries(old_files.data.file);
  uint8_t header[StudentRecordSize];
  const int16_t next = ReadDataCounter(old_files.data, header);
  std::vector<StudentRecord> active;
  for (int16_t r = 1; r < next; ++r) {
    StudentRecord record = ReadData(old_files.data, r);
    if (record.Status == StatusActive) active.push_back(std::move(record));
  }
  CloseStore(old_files.index);
  // Student.bak: record 0 all zeros, then the copies from record 1 on.
  {
    StoreFile copy;
    MemoryStore(copy, CopyFileName, StudentRecordSize, static_cast<int32_t>(active.size() + 1));
    for (size_t i = 0; i < active.size(); ++i) WriteData(copy, static_cast<int16_t>(i + 1), active[i]);
    WriteOut(copy);
  }
  // Copy back into empty files made in memory, then write both out.
  WriteFilesAnew(active);
  CloseFiles(old_files);
}

StudentFilesCheck CheckStudentFiles() {
  StudentFilesCheck check;
  check.data_missing = !plat::FileExists(DataFileName);
  if (check.data_missing) return check;
  StudentFiles files;
  OpenStore(files.data, DataFileName, StudentRecordSize, true, true);
  OpenIndex(files.index, true, check.index_missing);
  const FilesState state = CheckState(files, check.index_missing);
  check.data_damage = state.data_damage;
  check.counter_behind = state.counter_raised;
  check.index_damage = state.index_damage;
  check.index_behind = state.index_behind;
  const bool index_whole = !check.index_missing && check.index_damage.empty();
  if (!check.data_damage.empty()) {
    check.students = static_cast<int>(SoundStudents(files.data, index_whole ? &files.index : nullptr).size());
  } else {
    check.students = static_cast<int>(ActiveOfData(files.data, state.counter).size());
  }
  CloseFiles(files);
  return check;
}

std::vector<std::string> RepairStudentFiles() {
  const StudentFilesCheck before = CheckStudentFiles();
  const bool sound = before.data_damage.empty() && !before.counter_behind && !before.index_missing &&
                     before.index_damage.empty() && !before.index_behind;
  if (!sound && !plat::FileWritable(DataFileName))
    return {std::string(DataFileName) + " is read-only, so nothing was mended: make it writable and try again"};
  StudentFiles files;
  OpenFiles(files, false);
  std::vector<std::string> done;
  done.swap(pending_warnings);
  if (done.empty() && before.index_behind)
    done.push_back(std::string(IndexFileName) + " did not match " + DataFileName + "; it is made again from it");
  CloseFiles(files);
  return done;
}

StudentRecord BlankStudentRecord() {
  StudentRecord record;
  record.Name = Placeholder;
  record.Date = "DD/MMM/YYYY";
  record.Time = "HH:MM:SS";
  return record;
}

// ---------------------------------------------------------------------------
// [SECTION] The 6-byte real
// ---------------------------------------------------------------------------

// Byte 0 the exponent biased by 129 (0: zero), bytes 1..5 a 39-bit fraction
// low byte first, the sign in bit 7 of byte 5. Rounds to the nearest 39-bit
// fraction (ties to even); NaN and values too small become zero, values too
// large the largest real of their sign.
void EncodeReal48(double value, uint8_t out[6]) {
  std::memset(out, 0, 6);
  if (std::isnan(value) || value == 0.0) return;
  const bool negative = std::signbit(value);
  uint64_t fraction = 0;  // 39 bits
  int exponent = 255;     // biased
  if (std::isinf(value)) {
    fraction = (uint64_t{1} << 39) - 1;
  } else {
    int power = 0;
    const double m = std::frexp(std::fabs(value), &power);  // m in [0.5, 1)
    // 53 bits of significand, rounded to 40 (the hidden 1 and 39).
    const auto significand = static_cast<uint64_t>(std::ldexp(m, 53));
    uint64_t q = significand >> 13;
    const uint64_t rest = significand & 0x1FFF;
    if (rest > 0x1000 || (rest == 0x1000 && (q & 1) != 0)) ++q;
    exponent = power + 128;
    if (q == (uint64_t{1} << 40)) {
      q >>= 1;
      ++exponent;
    }
    if (exponent < 1) return;
    if (exponent > 255) {
      exponent = 255;
      q = (uint64_t{1} << 40) - 1;
    }
    fraction = q - (uint64_t{1} << 39);
  }
  out[0] = static_cast<uint8_t>(exponent);
  for (int i = 0; i < 5; ++i) out[1 + i] = static_cast<uint8_t>(fraction >> (8 * i));
  if (negative) out[5] |= 0x80;
}

double DecodeReal48(const uint8_t in[6]) {
  if (in[0] == 0) return 0.0;
  uint64_t fraction = 0;
  for (int i = 0; i < 5; ++i) fraction |= static_cast<uint64_t>(in[1 + i]) << (8 * i);
  fraction &= (uint64_t{1} << 39) - 1;
  const double magnitude = std::ldexp(static_cast<double>((uint64_t{1} << 39) | fraction), in[0] - 129 - 39);
  return (in[5] & 0x80) != 0 ? -magnitude : magnitude;
}

// ---------------------------------------------------------------------------
// [SECTION] Room for one more
// ---------------------------------------------------------------------------

bool StudentWouldFit(const std::string& name) {
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, true);
  uint8_t header[StudentRecordSize];
  bool fits = ReadDataCounter(files.data, header) <= MaxStudents;
  if (fits) {
    const ChainSpot spot = SearchChain(files.index, key);
    if (!spot.found && spot.free_bucket_number == 0) fits = ReadBucket(files.index, 0).Link <= LastOverflowBucket;
  }
  CloseFiles(files);
  return fits;
}

// ---------------------------------------------------------------------------
// [SECTION] The lock for a file beside the student files
// ---------------------------------------------------------------------------

int16_t LockStudentFilesFor(const std::string& name, plat::RecordFile& lock, StudentRecord& record) {
  const std::string key = CutName(name);
  StudentFiles files;
  OpenFiles(files, false);
  uint8_t header[StudentRecordSize];
  const int16_t next = ReadDataCounter(files.data, header);
  int16_t found = 0;
  for (int16_t r = 1; r < next && found == 0; ++r) {
    StudentRecord candidate = ReadData(files.data, r);
    if (candidate.Status == StatusActive && candidate.Name == key) {
      found = r;
      record = std::move(candidate);
    }
  }
  // The data file's write lock is handed on; files that could only be
  // mended in memory hold none.
  CloseStore(files.index);
  if (!files.data.in_memory) {
    lock = std::move(files.data.file);
    files.data.file.handle = nullptr;
  }
  TellPendingWarnings();
  return found;
}

void UnlockStudentFiles(plat::RecordFile& lock) { plat::CloseRecordFile(lock); }
