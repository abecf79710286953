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
// never works from what it read before. The data file is the master copy:
//   - below its header's counter every record is active or deleted, above it
//     every record is blank (the record at the counter may hold an addition
//     stopped before its counter was written, and is not a student);
//   - the index must name each active student once, at its first record, in
//     the chain of its name's bucket, and nothing else.
// A data file that breaks its rules is damaged: the operation stops with
// I/O error 100 and writes nothing. An index that breaks its rules is made
// again from the data file (on disk, when the operation may write).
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

#include <sys/stat.h>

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

void CheckFiles(StudentFiles& files);

// Both files, locked and read afresh, checked (the index mended when it is
// behind the data file).
void OpenFiles(StudentFiles& files, bool read_only) {
  OpenStore(files.data, DataFileName, StudentRecordSize, read_only, true);
  OpenStore(files.index, IndexFileName, IndexBucketSize, read_only, false);
  CheckFiles(files);
}

// The index first: the data file's lock is let go last.
void CloseFiles(StudentFiles& files) {
  CloseStore(files.index);
  CloseStore(files.data);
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
  record.Status = 1;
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
    if (record.Status != 1) continue;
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

// The data file's rules; a file that breaks them is damaged. Gives the
// header's counter.
int16_t CheckData(const StoreFile& data) {
  uint8_t header[StudentRecordSize];
  const int16_t next = ReadDataCounter(data, header);
  if (data.Records() < next) Damaged(data);
  const int32_t last = std::min<int32_t>(data.Records() - 1, MaxStudents);
  for (int32_t r = 1; r <= last; ++r) {
    const int16_t status = GetInt16(data.image.data() + static_cast<size_t>(r) * StudentRecordSize);
    const bool sound = r < next ? (status == 1 || status == 2) : (status == 0 || (r == next && status == 1));
    if (!sound) Damaged(data);
  }
  return next;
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

// Every slot in use along the chains; false when a chain leads into a
// bucket already met, a slot names a record at or past the data file's
// counter or sits in the chain of another hash, or the index header would
// hand out a bucket a chain already uses.
bool IndexedOfChains(const StoreFile& index, int16_t next, std::vector<NameAndRecord>& indexed) {
  bool visited[StudentIndexRecords] = {};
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
        if (record_number >= next || StudentHash(name) != chain) return false;
        indexed.emplace_back(std::move(name), record_number);
      }
      b = BucketLink(bucket);
    }
  }
  return BucketLink(BucketBytes(index, 0)) > last_linked;
}

// True when the index names exactly the active students of the data file,
// each once, at their first record and in their own chain.
bool IndexMatchesData(const StudentFiles& files, int16_t next) {
  std::vector<NameAndRecord> indexed;
  if (!IndexedOfChains(files.index, next, indexed)) return false;
  std::vector<NameAndRecord> expected = ActiveOfData(files.data, next);
  std::sort(expected.begin(), expected.end());
  std::sort(indexed.begin(), indexed.end());
  return indexed == expected;
}

void CheckFiles(StudentFiles& files) {
  const int16_t next = CheckData(files.data);
  if (!IndexMatchesData(files, next)) RebuildIndex(files);
}

// Looks the name up and reads the record its slot names (the files were
// checked when they were opened, so that is the student).
bool LookUp(StudentFiles& files, const std::string& name, ChainSpot& spot, StudentRecord& record) {
  spot = SearchChain(files.index, name);
  if (!spot.found) return false;
  record = ReadData(files.data, spot.record_number);
  if (record.Status != 1 || record.Name != name) Damaged(files.index);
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
  StudentBuffer.Status = 1;
  StudentBuffer.Name = name;
  WriteData(files.data, r, StudentBuffer);
  PutInt16(header, static_cast<int16_t>(r + 1));
  WriteRaw(files.data, 0, header);
  Flush(files.data);
  WriteSlot(files.index, spot, name, r);
  return StudentDone;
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
  StudentBuffer.Status = 2;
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
  StudentRecord record;
  const bool found = LookUp(files, key, spot, record);
  if (found) WriteData(files.data, spot.record_number, copy);
  CloseFiles(files);
  return found ? StudentDone : StudentPresentOrAbsent;
}

void ReadStudentRecord(int16_t n) {
  StoreFile data;
  OpenStore(data, DataFileName, StudentRecordSize, true, true);
  if (n < 0 || n > MaxStudents) Damaged(data);
  CheckData(data);
  StudentRecord record;
  if (n == 0) {
    uint8_t header[StudentRecordSize];
    ReadDataCounter(data, header);
    DecodeRecord(header, record);
  } else {
    record = ReadData(data, n);
  }
  CloseStore(data);
  StudentBuffer = record;
}

void ListActiveStudents(std::vector<int16_t>& records) {
  records.clear();
  StoreFile data;
  OpenStore(data, DataFileName, StudentRecordSize, true, true);
  const int16_t next = CheckData(data);
  for (int16_t r = 1; r < next; ++r)
    if (ReadData(data, r).Status == 1) records.push_back(r);
  CloseStore(data);
}

bool ReadListedStudent(std::vector<int16_t>& records, int& k) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (records.empty()) return false;
    k = std::clamp(k, 1, static_cast<int>(records.size()));
    ReadStudentRecord(records[static_cast<size_t>(k - 1)]);
    if (StudentBuffer.Status == 1) return true;
    ListActiveStudents(records);
  }
  return false;
}

void CreateStudentFiles() {
  // The old data file stays locked until both new files are in place.
  plat::RecordFile lock;
  struct stat st = {};
  if (::stat(DataFileName, &st) == 0) plat::OpenLockedRecordFile(lock, DataFileName, StudentRecordSize, false);
  RemoveLeftTemporaries(lock);
  StudentFiles files;
  BlankFilesInMemory(files);
  WriteOut(files.index);
  WriteOut(files.data);
  plat::CloseRecordFile(lock);
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Status = 1;
}

void CompactStudentFiles() {
  // Copy out the active records, in their order, under the data file's lock,
  // which is held until the new files are in place.
  StoreFile data;
  OpenStore(data, DataFileName, StudentRecordSize, false, true);
  RemoveLeftTemporaries(data.file);
  const int16_t next = CheckData(data);
  std::vector<StudentRecord> active;
  for (int16_t r = 1; r < next; ++r) {
    StudentRecord record = ReadData(data, r);
    if (record.Status == 1) active.push_back(std::move(record));
  }
  // Student.bak: record 0 all zeros, then the copies from record 1 on.
  {
    StoreFile copy;
    MemoryStore(copy, CopyFileName, StudentRecordSize, static_cast<int32_t>(active.size() + 1));
    for (size_t i = 0; i < active.size(); ++i) WriteData(copy, static_cast<int16_t>(i + 1), active[i]);
    WriteOut(copy);
  }
  // Copy back into empty files made in memory, then write both out.
  StudentFiles files;
  BlankFilesInMemory(files);
  // With no one left the buffer is left blank and active.
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Status = 1;
  for (const StudentRecord& record : active) {
    StudentBuffer = record;
    AddToFiles(files, record.Name);
  }
  WriteOut(files.index);
  WriteOut(files.data);
  CloseStore(data);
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
  StoreFile data;
  OpenStore(data, DataFileName, StudentRecordSize, false, true);
  const int16_t next = CheckData(data);
  int16_t found = 0;
  for (int16_t r = 1; r < next && found == 0; ++r) {
    StudentRecord candidate = ReadData(data, r);
    if (candidate.Status == 1 && candidate.Name == key) {
      found = r;
      record = std::move(candidate);
    }
  }
  lock = std::move(data.file);
  data.file.handle = nullptr;
  return found;
}

void UnlockStudentFiles(plat::RecordFile& lock) { plat::CloseRecordFile(lock); }
