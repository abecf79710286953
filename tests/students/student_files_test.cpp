// The student files: formats byte for byte, the hashed index with its
// overflow chains, deletion and compaction, the 6-byte real, damaged files,
// and rebuilds interrupted at every file operation.
#include "students/student_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "tests/support/student_fixture.h"
#include "tests/support/support.h"

namespace {

// Exercises the student data file and its hashed index through the public calls, and checks the
// results both through StudentBuffer and as raw bytes at computed offsets. The fixtures start from
// fresh files in a temporary folder; tests then register, delete, compact, patch bytes or stop an
// operation part-way, and look at what is left. StudentBuffer is shared by the calls: adding and
// saving take their data from it, while finding and reading overwrite it. Operations expected to
// stop the program run in a child process, so the test itself survives. The last part checks the
// 6-byte real on its own.
constexpr size_t IdxSize = 121 * 535;
// Record 0 is the header, which leaves records 1 to 400 for students.
constexpr size_t DtbSize = 401 * 64;
// A never-used name field holds twenty X's with length 20, so it looks like a real name; only the
// record number 0 in its slot tells it apart.
const std::string Twenty(20, 'X');

// Low byte first. The casts to uint8_t matter where char is signed: the bytes FE FF must combine
// to 0xFFFE, which is then read as -2.
int16_t Int16At(const std::string& bytes, size_t offset) {
  return static_cast<int16_t>(static_cast<uint8_t>(bytes[offset]) | (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

// The inverse of Int16At. For example 401, which is 0x191, is stored as 91 01. The string must
// already reach past offset + 1, as nothing is appended.
void PutInt16At(std::string& bytes, size_t offset, int16_t value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>((static_cast<uint16_t>(value) >> 8) & 0xFF);
}

// string[n] at offset, by its length byte.
std::string StringAt(const std::string& bytes, size_t offset) {
  return bytes.substr(offset + 1, static_cast<uint8_t>(bytes[offset]));
}

// Buckets count from 0 but slots from 1. A slot is 23 bytes: a length byte, 20 name bytes and a
// 2-byte record number, which is why the tests read the number at + 21. Slot 2 of bucket 27 starts
// at 27 * 535 + 23 = 14468.
size_t SlotOffset(int bucket, int slot) {
  return static_cast<size_t>(bucket) * 535 + static_cast<size_t>(slot - 1) * 23;
}
// The 23 slots take 529 bytes and a 4-byte string follows, so the link sits at 533. In buckets 1
// to 120 it names the next bucket of the chain, 0 ending it; in bucket 0 it is the next overflow
// bucket to hand out, from 101 up to 121 when none is left.
size_t LinkOffset(int bucket) { return static_cast<size_t>(bucket) * 535 + 533; }
// Record 0 is the header, whose first two bytes hold the next free record number.
size_t RecordOffset(int n) { return static_cast<size_t>(n) * 64; }

using testsupport::NamesWithHash;

// Registers a student the way the register screen fills the buffer.
uint8_t Register(const std::string& name, int16_t thai_page = 1, double thai_speed = 0.0) {
  // The buffer must be filled before AddStudent, which takes the progress fields from it. The
  // result is 0 when added, 1 for a name already there and 9 when there is no room.
  testsupport::FillNewStudent(name, thai_page);
  StudentBuffer.ThiSpeed = thai_speed;
  return AddStudent(name);
}

// Names of the active records in data-record order, as the tutor lists them.
std::vector<std::string> ActiveNames() {
  // The header's counter is the next free number, so the last record in use is one below it.
  // Walking the records overwrites StudentBuffer; callers that need its contents must look the
  // student up again.
  ReadStudentRecord(0);
  const int count = StudentBuffer.Status - 1;
  std::vector<std::string> names;
  for (int n = 1; n <= count; ++n) {
    ReadStudentRecord(static_cast<int16_t>(n));
    // Deleted records keep their place with status 2 until a compaction, so they are passed over
    // here.
    if (StudentBuffer.Status == 1) names.push_back(StudentBuffer.Name);
  }
  return names;
}

// Gives each test its own folder with newly created files. The member dir_ is constructed before
// SetUp runs, so CreateStudentFiles already works inside the temporary folder.
class StudentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateStudentFiles(); }
  std::string Idx() const { return dir_.Read("Student.idx"); }
  std::string Dtb() const { return dir_.Read("Student.dtb"); }

  testsupport::TempDir dir_{false};
};

// ---------------------------------------------------------------------------
// Fresh files and the record layout

TEST_F(StudentFilesTest, FreshFilesHaveTheirSizesAndBlankRecords) {
  const std::string idx = Idx();
  const std::string dtb = Dtb();
  ASSERT_EQ(idx.size(), IdxSize);
  ASSERT_EQ(dtb.size(), DtbSize);

  // Every bucket: 23 never-used slots, "XXX", link 0; the header links 101.
  for (int b = 0; b < 121; ++b) {
    for (int s = 1; s <= 23; ++s) {
      // The leading 0x14 is the length byte, 20.
      ASSERT_EQ(idx.substr(SlotOffset(b, s), 21), "\x14" + Twenty) << b << "/" << s;
      ASSERT_EQ(Int16At(idx, SlotOffset(b, s) + 21), 0);
    }
    ASSERT_EQ(idx.substr(static_cast<size_t>(b) * 535 + 529, 4), "\x03XXX");
    ASSERT_EQ(Int16At(idx, LinkOffset(b)), b == 0 ? 101 : 0) << b;
  }
  // Every record blank; the header's counter 1.
  const std::string blank = std::string("\x00\x00\x14", 3) + Twenty +
                            "\013DD/MMM/YYYY"
                            "\010HH:MM:SS" +
                            std::string(20, '\0');
  // The parts add up as 2 for the status, 21 for the name, 12 for the date, 9 for the time, 8 for
  // four integers and 12 for two reals. The date and time lengths are written in octal because a
  // hex escape would swallow the D's after it.
  ASSERT_EQ(blank.size(), 64u);
  for (int n = 0; n < 401; ++n) {
    std::string expected = blank;
    if (n == 0) expected[0] = 1;
    ASSERT_EQ(dtb.substr(RecordOffset(n), 64), expected) << n;
  }

  EXPECT_EQ(StudentBuffer.Status, 1);
  EXPECT_EQ(StudentBuffer.Name, Twenty);
  EXPECT_EQ(FindStudent("anyone"), 1);
  EXPECT_EQ(FindStudent(""), 1);
  // The blank slots carry this very name. A look-up comparing names without also checking for
  // record number 0 would report a student here.
  EXPECT_EQ(FindStudent(Twenty), 1);
  ReadStudentRecord(0);
  EXPECT_EQ(StudentBuffer.Status, 1);
}

TEST_F(StudentFilesTest, AddedRecordIsWrittenByteForByte) {
  StudentBuffer = BlankStudentRecord();
  StudentBuffer.Date = "5 Jan 2026";
  StudentBuffer.Time = "09:03:07";
  StudentBuffer.ThiPage = 12;
  StudentBuffer.EngPage = -2;
  StudentBuffer.ThiLesso = 3;
  StudentBuffer.EngLesso = 258;
  StudentBuffer.ThiSpeed = 25.0;
  StudentBuffer.EngSpeed = -5.33;
  StudentBuffer.Status = 7;  // Add makes it 1
  ASSERT_EQ(AddStudent("Ann"), 0);

  // Name and date are padded with zeros, not with the X's of a blank record. The integers show the
  // byte order: -2 is FE FF and 258 is 02 01. The name comes from AddStudent's argument, since the
  // buffer still held the blank one.
  const std::string expected = std::string("\x01\x00\003Ann", 6) + std::string(17, '\0') + "\0125 Jan 2026" +
                               std::string(1, '\0') + "\01009:03:07" +
                               std::string("\x0c\x00\xfe\xff\x03\x00\x02\x01", 8) +
                               std::string("\x85\x00\x00\x00\x00\x48", 6) + std::string("\x83\xf6\x28\x5c\x8f\xaa", 6);
  ASSERT_EQ(expected.size(), 64u);
  const std::string dtb = Dtb();
  EXPECT_EQ(dtb.substr(RecordOffset(1), 64), expected);
  EXPECT_EQ(Int16At(dtb, 0), 2);
  // The header's other bytes stay as they were.
  EXPECT_EQ(dtb.substr(2, 62), Dtb().substr(RecordOffset(2) + 2, 62));

  // The slot: "Ann" with zeros after it, record number 1.
  const std::string idx = Idx();
  const int h = StudentHash("Ann");
  EXPECT_EQ(idx.substr(SlotOffset(h, 1), 23),
            std::string("\003Ann", 4) + std::string(17, '\0') + std::string("\x01\x00", 2));

  // Clearing the buffer makes sure the values checked below were read from the file and are not
  // left over from the addition.
  StudentBuffer = {};
  ASSERT_EQ(FindStudent("Ann"), 0);
  EXPECT_EQ(StudentBuffer.Status, 1);
  EXPECT_EQ(StudentBuffer.EngPage, -2);
  EXPECT_EQ(StudentBuffer.EngLesso, 258);
  EXPECT_EQ(StudentBuffer.ThiSpeed, 25.0);
}

// ---------------------------------------------------------------------------
// Names and the hash

TEST(StudentHashTest, BucketsOfNames) {
  // The expected numbers fit this rule: pad the name to 20 bytes with spaces, sum the bytes at odd
  // and at even positions, and use the last digits as tens and units, plus 1. For "abc" the odd
  // sum is 97 + 99 + 8 * 32 = 452 and the even sum 98 + 9 * 32 = 386, giving 26 + 1 = 27. The
  // result lies in 1 to 100, the buckets that are not header or overflow.
  const struct {
    std::string name;
    int16_t bucket;
  } cases[] = {
      {"abc", 27},
      {"ABC", 85},
      {"", 1},
      {"abc ", 27},                                                         // trailing spaces pad alike
      {"\xA1", 91},                                                         // bytes count unsigned: 161 + 9 spaces
      {"abcdefghijklmnopqrst", StudentHash("abcdefghijklmnopqrstuvwxyz")},  // cut to 20
      {std::string(20, '\xFF'), 10 * (2550 % 10) + 2550 % 10 + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(StudentHash(c.name), c.bucket) << c.name;
}

// "abc" and "abc " share bucket 27 because padding makes them hash alike, so they can be told
// apart only by comparing the exact name, length included.
TEST_F(StudentFilesTest, CaseAndTrailingSpaceMakeDifferentStudents) {
  ASSERT_EQ(Register("abc", 11), 0);
  ASSERT_EQ(Register("ABC", 22), 0);
  ASSERT_EQ(Register("abc ", 33), 0);
  EXPECT_EQ(Register("abc"), 1);
  const struct {
    const char* name;
    int16_t page;
  } cases[] = {{"abc", 11}, {"ABC", 22}, {"abc ", 33}};
  for (const auto& c : cases) {
    ASSERT_EQ(FindStudent(c.name), 0) << c.name;
    EXPECT_EQ(StudentBuffer.Name, c.name);
    EXPECT_EQ(StudentBuffer.ThiPage, c.page);
  }
  EXPECT_EQ(FindStudent("abc  "), 1);
  EXPECT_EQ(FindStudent("ab"), 1);
}

// The cut applies to look-ups as well as additions. Two longer names that agree in their first 20
// bytes are therefore the same student, and the second registration is a duplicate.
TEST_F(StudentFilesTest, NamesAreCutToTwentyBytes) {
  const std::string long_name = "abcdefghijklmnopqrstuvwxyz";
  ASSERT_EQ(Register(long_name), 0);
  ASSERT_EQ(FindStudent("abcdefghijklmnopqrst"), 0);
  EXPECT_EQ(StudentBuffer.Name, "abcdefghijklmnopqrst");
  EXPECT_EQ(FindStudent("abcdefghijklmnopqrst-other"), 0);
  EXPECT_EQ(Register("abcdefghijklmnopqrst!"), 1);
  EXPECT_EQ(static_cast<uint8_t>(Dtb()[RecordOffset(1) + 2]), 20);
}

// ---------------------------------------------------------------------------
// Capacity and overflow buckets

TEST_F(StudentFilesTest, The401stStudentIsRefusedWithFilesUnchanged) {
  // 400 students fill the data file and bring the counter to 401, one past the last record.
  for (int i = 1; i <= 400; ++i) ASSERT_EQ(Register("n" + std::to_string(i)), 0) << i;
  const std::string idx = Idx();
  const std::string dtb = Dtb();
  EXPECT_EQ(Int16At(dtb, 0), 401);
  EXPECT_EQ(Register("one too many"), 9);
  EXPECT_EQ(Register("n17"), 1);  // a duplicate is still told apart from full
  EXPECT_EQ(Idx(), idx);
  EXPECT_EQ(Dtb(), dtb);
  EXPECT_EQ(FindStudent("one too many"), 1);
  ASSERT_EQ(FindStudent("n400"), 0);
  EXPECT_EQ(StudentBuffer.Name, "n400");
}

// A bucket has 23 slots. The 24th name must link a new bucket into the chain and move the index
// header's link from 101 to 102; the 25th must change neither link.
TEST_F(StudentFilesTest, The24thNameOfABucketGoesToOverflowBucket101) {
  const std::vector<std::string> names = NamesWithHash(27, 25);
  for (int i = 0; i < 23; ++i) ASSERT_EQ(Register(names[i]), 0);
  std::string idx = Idx();
  for (int s = 1; s <= 23; ++s) {
    EXPECT_EQ(StringAt(idx, SlotOffset(27, s)), names[s - 1]);
    EXPECT_EQ(Int16At(idx, SlotOffset(27, s) + 21), s);
  }
  EXPECT_EQ(Int16At(idx, LinkOffset(27)), 0);

  ASSERT_EQ(Register(names[23]), 0);
  idx = Idx();
  EXPECT_EQ(StringAt(idx, SlotOffset(101, 1)), names[23]);
  EXPECT_EQ(Int16At(idx, SlotOffset(101, 1) + 21), 24);
  EXPECT_EQ(Int16At(idx, LinkOffset(27)), 101);
  EXPECT_EQ(Int16At(idx, LinkOffset(101)), 0);
  EXPECT_EQ(Int16At(idx, LinkOffset(0)), 102);

  // The 25th fills slot 2 of the same overflow bucket, no new bucket.
  ASSERT_EQ(Register(names[24]), 0);
  idx = Idx();
  EXPECT_EQ(StringAt(idx, SlotOffset(101, 2)), names[24]);
  EXPECT_EQ(Int16At(idx, LinkOffset(0)), 102);

  for (int i = 0; i < 25; ++i) {
    ASSERT_EQ(FindStudent(names[i]), 0) << names[i];
    EXPECT_EQ(StudentBuffer.Name, names[i]);
  }
  EXPECT_EQ(Register(names[24]), 1);
}

// Here the index runs out of room while the data file still has plenty: result 9 covers both
// limits, and both files must stay as they were.
TEST_F(StudentFilesTest, WithEveryOverflowBucketHandedOutAFullChainIsRefused) {
  const std::vector<std::string> names = NamesWithHash(27, 24);
  for (int i = 0; i < 23; ++i) ASSERT_EQ(Register(names[i]), 0);
  // Buckets 101..120 are all handed out: the index header's link is 121.
  std::string idx = Idx();
  // Writing 121 into the header imitates a used-up overflow area without registering the hundreds
  // of names it would take.
  PutInt16At(idx, LinkOffset(0), 121);
  dir_.Write("Student.idx", idx);
  const std::string dtb = Dtb();

  EXPECT_EQ(Register(names[23]), 9);
  EXPECT_EQ(Idx(), idx);
  EXPECT_EQ(Dtb(), dtb);
  // A chain with room left still takes names.
  EXPECT_EQ(Register("ABC"), 0);
}

// ---------------------------------------------------------------------------
// Deletion, saving and compaction

TEST_F(StudentFilesTest, DeleteFreesTheSlotAndLaterSlotsAreStillFound) {
  // All three names land in bucket 40, in slots 1 to 3 with records 1 to 3, so deleting the middle
  // one leaves a gap inside the chain.
  const std::vector<std::string> names = NamesWithHash(40, 3);
  for (const auto& name : names) ASSERT_EQ(Register(name), 0);

  ASSERT_EQ(DeleteStudent(names[1]), 0);
  EXPECT_EQ(StudentBuffer.Status, 2);
  EXPECT_EQ(StudentBuffer.Name, names[1]);
  const std::string idx = Idx();
  EXPECT_EQ(StringAt(idx, SlotOffset(40, 2)), names[1]);
  // Freeing a slot clears its record number and leaves the name in place. A search must therefore
  // ignore names whose number is 0, yet go on past them, or names[2] in slot 3 would be lost.
  EXPECT_EQ(Int16At(idx, SlotOffset(40, 2) + 21), 0);
  EXPECT_EQ(Int16At(Dtb(), RecordOffset(2)), 2);

  EXPECT_EQ(FindStudent(names[1]), 1);
  EXPECT_EQ(DeleteStudent(names[1]), 1);
  ASSERT_EQ(FindStudent(names[2]), 0);
  EXPECT_EQ(StudentBuffer.Name, names[2]);
  // A name behind the freed slot is still a duplicate; a new one takes the
  // freed slot.
  EXPECT_EQ(Register(names[2]), 1);
  // Relies on NamesWithHash giving the same first three names when asked for four, so that index 3
  // is a name not registered yet.
  const std::string fresh = NamesWithHash(40, 4)[3];
  ASSERT_EQ(Register(fresh), 0);
  EXPECT_EQ(StringAt(Idx(), SlotOffset(40, 2)), fresh);
  // The slot is used again but the data record is not: the new student gets record 4 at the end,
  // and record 2 stays deleted until a compaction.
  EXPECT_EQ(Int16At(Idx(), SlotOffset(40, 2) + 21), 4);
}

TEST_F(StudentFilesTest, CompactionAfterDeletingTheSecondOfThree) {
  ASSERT_EQ(Register("first", 5, 12.5), 0);
  ASSERT_EQ(Register("second", 6), 0);
  ASSERT_EQ(Register("third", 7, 31.25), 0);
  // Taken before the deletion, so the expected records below still have status 1 and can be
  // compared whole.
  const std::string old_dtb = Dtb();
  ASSERT_EQ(DeleteStudent("second"), 0);
  CompactStudentFiles();

  const std::string dtb = Dtb();
  ASSERT_EQ(dtb.size(), DtbSize);
  // The counter drops from 4 to 3, "third" moves from record 3 to 2, and the place it left becomes
  // blank. The file keeps its full size.
  EXPECT_EQ(Int16At(dtb, 0), 3);
  EXPECT_EQ(dtb.substr(RecordOffset(1), 64), old_dtb.substr(RecordOffset(1), 64));
  EXPECT_EQ(dtb.substr(RecordOffset(2), 64), old_dtb.substr(RecordOffset(3), 64));
  EXPECT_EQ(dtb.substr(RecordOffset(3), 64), old_dtb.substr(RecordOffset(4), 64));  // blank

  const std::string bak = dir_.Read("Student.bak");
  // The backup holds just the header and the active records, 3 * 64 bytes here, and its header is
  // all zeros instead of carrying a counter.
  ASSERT_EQ(bak.size(), 3u * 64);
  EXPECT_EQ(bak.substr(0, 64), std::string(64, '\0'));
  EXPECT_EQ(bak.substr(64, 64), dtb.substr(RecordOffset(1), 64));
  EXPECT_EQ(bak.substr(128, 64), dtb.substr(RecordOffset(2), 64));

  // The buffer is left holding the last record copied, so a caller must not expect its earlier
  // contents after a compaction.
  EXPECT_EQ(StudentBuffer.Name, "third");
  EXPECT_EQ(StudentBuffer.Status, 1);
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(FindStudent("second"), 1);
  ASSERT_EQ(FindStudent("third"), 0);
  EXPECT_EQ(StudentBuffer.ThiPage, 7);
  EXPECT_EQ(StudentBuffer.ThiSpeed, 31.25);
  // The index is as new: no freed slot is left.
  const std::string idx = Idx();
  EXPECT_EQ(Int16At(idx, SlotOffset(StudentHash("third"), 1) + 21), 2);
  EXPECT_EQ(Int16At(idx, LinkOffset(0)), 101);
}

// 25 names less 2 leave 23, which fit bucket 27 exactly. The rebuilt index needs no overflow
// bucket, so the link of bucket 27 returns to 0 and the header's to 101.
TEST_F(StudentFilesTest, CompactionHandsOutOverflowBucketsAgain) {
  const std::vector<std::string> names = NamesWithHash(27, 25);
  for (const auto& name : names) ASSERT_EQ(Register(name), 0);
  ASSERT_EQ(DeleteStudent(names[0]), 0);
  ASSERT_EQ(DeleteStudent(names[1]), 0);
  CompactStudentFiles();
  const std::string idx = Idx();
  EXPECT_EQ(Int16At(idx, LinkOffset(27)), 0);
  EXPECT_EQ(Int16At(idx, LinkOffset(0)), 101);
  EXPECT_EQ(StringAt(idx, SlotOffset(27, 23)), names[24]);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()), ActiveNames());
}

// With nothing to copy, the backup is its zero header alone and the buffer shows the fresh header,
// with counter 1 and the blank name.
TEST_F(StudentFilesTest, CompactionWithNoActiveRecordLeavesTheBlankBuffer) {
  ASSERT_EQ(Register("only"), 0);
  ASSERT_EQ(DeleteStudent("only"), 0);
  CompactStudentFiles();
  EXPECT_EQ(StudentBuffer.Status, 1);
  EXPECT_EQ(StudentBuffer.Name, Twenty);
  EXPECT_EQ(dir_.Read("Student.bak"), std::string(64, '\0'));
  ReadStudentRecord(0);
  EXPECT_EQ(StudentBuffer.Status, 1);
}

TEST_F(StudentFilesTest, SaveProgressReplacesTheRecordOrWritesNothing) {
  ASSERT_EQ(Register("Ann"), 0);
  ASSERT_EQ(Register("Bob"), 0);
  const std::string idx = Idx();
  const std::string dtb = Dtb();
  StudentBuffer.Name = "Nobody";
  EXPECT_EQ(SaveProgress("Nobody"), 1);
  EXPECT_EQ(Idx(), idx);
  EXPECT_EQ(Dtb(), dtb);

  // SaveProgress writes from the buffer, so the student is looked up first; otherwise the fields
  // not set here would be replaced by whatever the buffer held.
  ASSERT_EQ(FindStudent("Ann"), 0);
  StudentBuffer.ThiPage = 44;
  StudentBuffer.ThiSpeed = 18.75;
  ASSERT_EQ(SaveProgress("Ann"), 0);
  StudentBuffer = {};
  ASSERT_EQ(FindStudent("Ann"), 0);
  EXPECT_EQ(StudentBuffer.ThiPage, 44);
  EXPECT_EQ(StudentBuffer.ThiSpeed, 18.75);
  // Bob's record comes right after Ann's, so a write of the wrong length or place would show here.
  EXPECT_EQ(Dtb().substr(RecordOffset(2), 64), dtb.substr(RecordOffset(2), 64));
}

// Progress goes by what is on disk at the save: another tutor's English
// progress stored since this one read the record stays beside this tutor's
// Thai progress, and a student registered anew under the name meanwhile (a
// registration time of its own) is not written over.
TEST_F(StudentFilesTest, SaveProgressKeepsWhatAnotherTutorStoredSinceTheRead) {
  ASSERT_EQ(Register("Ann"), 0);
  ASSERT_EQ(FindStudent("Ann"), 0);
  // Another tutor's English page 31, written into the file meanwhile.
  std::string dtb = Dtb();
  PutInt16At(dtb, RecordOffset(1) + 46, 31);
  dir_.Write("Student.dtb", dtb);
  StudentBuffer.ThiPage = 12;
  ASSERT_EQ(SaveProgress("Ann"), 0);
  ASSERT_EQ(FindStudent("Ann"), 0);
  EXPECT_EQ(StudentBuffer.ThiPage, 12);
  EXPECT_EQ(StudentBuffer.EngPage, 31);

  // Ann renamed away and a new Ann registered at another time meanwhile.
  dtb = Dtb();
  dtb.replace(RecordOffset(1) + 36, 8, "10:11:12");
  dir_.Write("Student.dtb", dtb);
  StudentBuffer.ThiPage = 13;
  EXPECT_EQ(SaveProgress("Ann"), 1);
  EXPECT_EQ(Dtb(), dtb);
}

// A rebuild stopped after Student.dtb was replaced but before Student.idx:
// the old index holds the students at their old numbers.
TEST_F(StudentFilesTest, IndexBehindTheDataFileIsMadeAgainFromIt) {
  for (const char* name : {"first", "second", "third", "fourth"}) ASSERT_EQ(Register(name), 0);
  ASSERT_EQ(DeleteStudent("first"), 0);
  // This index still has second, third and fourth at records 2, 3 and 4, while the compacted data
  // file has them at 1, 2 and 3. Followed blindly, it would lead a look-up of "second" to the
  // record of "third".
  const std::string old_idx = Idx();
  CompactStudentFiles();
  const std::string new_idx = Idx();
  dir_.Write("Student.idx", old_idx);

  // A look-up finds the students through an index made in memory and
  // writes nothing; the next operation that writes mends the file.
  ASSERT_EQ(FindStudent("fourth"), 0);
  EXPECT_EQ(StudentBuffer.Name, "fourth");
  EXPECT_EQ(Idx(), old_idx);
  EXPECT_EQ(FindStudent("first"), 1);
  ASSERT_EQ(FindStudent("second"), 0);
  ASSERT_EQ(SaveProgress("second"), 0);
  // Saving under an index that is behind also writes the rebuilt index, byte for byte the one the
  // compaction made.
  EXPECT_EQ(Idx(), new_idx);

  // The same with a save and an addition first.
  dir_.Write("Student.idx", old_idx);
  ASSERT_EQ(Register("fifth"), 0);
  ASSERT_EQ(FindStudent("third"), 0);
  StudentBuffer.EngPage = 9;
  ASSERT_EQ(SaveProgress("third"), 0);
  ASSERT_EQ(FindStudent("third"), 0);
  EXPECT_EQ(StudentBuffer.EngPage, 9);
  ReadStudentRecord(2);
  EXPECT_EQ(StudentBuffer.Name, "third");
  EXPECT_EQ(StudentBuffer.EngPage, 9);
  ASSERT_EQ(FindStudent("fifth"), 0);
  EXPECT_EQ(StudentBuffer.Name, "fifth");
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"second", "third", "fourth", "fifth"}));
  ASSERT_EQ(DeleteStudent("second"), 0);
  EXPECT_EQ(FindStudent("second"), 1);
  ASSERT_EQ(FindStudent("fourth"), 0);
  EXPECT_EQ(StudentBuffer.Name, "fourth");
}

// ---------------------------------------------------------------------------
// Damaged files

using Patch = void (*)(std::string& idx, std::string& dtb);
using Operation = void (*)();

// The copies a mend kept aside, by name.
std::vector<std::string> DamagedCopies(const std::string& of) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(of + ".damaged-", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs the operation in a child with standard error in err.txt; its exit
// code.
int InChild(Operation operation) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("err.txt", "w", stderr) == nullptr) ::_exit(2);
    operation();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the two files as patched, runs the operation in a child, and checks
// that it went through with one copy of `damaged` kept aside, whole as
// patched, and named on standard error; gives what was said there.
std::string MendedInChild(const testsupport::TempDir& dir, std::string idx, std::string dtb, Patch patch,
                          Operation operation, const std::string& damaged) {
  for (const std::string& old : DamagedCopies(damaged)) std::remove(old.c_str());
  patch(idx, dtb);
  dir.Write("Student.idx", idx);
  dir.Write("Student.dtb", dtb);
  EXPECT_EQ(InChild(operation), 0) << dir.Read("err.txt");
  std::string told = dir.Read("err.txt");
  const std::vector<std::string> copies = DamagedCopies(damaged);
  EXPECT_EQ(copies.size(), 1u);
  if (copies.size() != 1) return told;
  EXPECT_NE(told.find(copies[0]), std::string::npos) << told;
  EXPECT_EQ(dir.Read(copies[0]), damaged == "Student.idx" ? idx : dtb) << "the damaged file kept as it was";
  return told;
}

// An index that fails its checks (empty, cut, zeroed, out of range, looping,
// missing) beside a sound data file is made again from it; the damaged file
// is kept aside under a name of its own, and the person is told once.
TEST_F(StudentFilesTest, DamagedOrMissingIndexIsMadeAgainFromTheDataFile) {
  // 23 names fill bucket 27, so a lookup of another name of that bucket
  // follows its link.
  std::vector<std::string> names = NamesWithHash(27, 24);
  for (const auto& name : names) ASSERT_EQ(Register(name), 0);
  for (const char* name : {"Ann", "Bob"}) ASSERT_EQ(Register(name), 0);
  names.insert(names.end(), {"Ann", "Bob"});
  const std::string idx = Idx();
  const std::string dtb = Dtb();

  const struct {
    const char* what;
    Patch patch;
    Operation operation;
  } cases[] = {
      {"slot record number 401", [](std::string& i, std::string&) { PutInt16At(i, SlotOffset(27, 1) + 21, 401); },
       [] { FindStudent("abc"); }},
      {"slot record number -1", [](std::string& i, std::string&) { PutInt16At(i, SlotOffset(27, 5) + 21, -1); },
       [] { ReadStudentRecord(0); }},
      {"slot name length 21", [](std::string& i, std::string&) { i[SlotOffset(27, 2)] = 21; },
       [] { FindStudent("abc"); }},
      {"link 5", [](std::string& i, std::string&) { PutInt16At(i, LinkOffset(27), 5); }, [] { Register("new"); }},
      {"link 121", [](std::string& i, std::string&) { PutInt16At(i, LinkOffset(27), 121); },
       [] { FindStudent("abc"); }},
      {"link -1", [](std::string& i, std::string&) { PutInt16At(i, LinkOffset(27), -1); }, [] { FindStudent("abc"); }},
      {"chain looping back",
       [](std::string& i, std::string&) {
         PutInt16At(i, LinkOffset(101), 101);
         for (int s = 1; s <= 23; ++s) PutInt16At(i, SlotOffset(101, s) + 21, 1);
       },
       [] { FindStudent("abc"); }},
      {"index header link 100", [](std::string& i, std::string&) { PutInt16At(i, LinkOffset(0), 100); },
       [] { Register("abc"); }},
      {"index header link 122", [](std::string& i, std::string&) { PutInt16At(i, LinkOffset(0), 122); },
       [] { CompactStudentFiles(); }},
      {"short index file", [](std::string& i, std::string&) { i.resize(27 * 535 + 100); }, [] { FindStudent("abc"); }},
      {"empty index file", [](std::string& i, std::string&) { i.clear(); }, [] { ReadStudentRecord(3); }},
      {"zeroed index file", [](std::string& i, std::string&) { i.assign(IdxSize, '\0'); }, [] { FindStudent("Ann"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string told = MendedInChild(dir_, idx, dtb, c.patch, c.operation, "Student.idx");
    EXPECT_NE(told.find("Student.idx was damaged"), std::string::npos) << told;
    EXPECT_EQ(Dtb().substr(64, 26 * 64), dtb.substr(64, 26 * 64)) << "the students' records as they were";
    for (const auto& name : names) EXPECT_EQ(FindStudent(name), 0) << name;
    // Told once: the files are sound now.
    EXPECT_EQ(InChild([] { FindStudent("Ann"); }), 0);
    EXPECT_EQ(dir_.Read("err.txt"), "");
  }
  // A second mend keeps the first copy and makes one of its own.
  const std::string first = DamagedCopies("Student.idx")[0];
  dir_.Write("Student.idx", "");
  ASSERT_EQ(InChild([] { FindStudent("Ann"); }), 0);
  ASSERT_EQ(InChild([] { FindStudent("Ann"); }), 0);
  dir_.Write("Student.idx", "x");
  ASSERT_EQ(InChild([] { FindStudent("Ann"); }), 0);
  const std::vector<std::string> copies = DamagedCopies("Student.idx");
  EXPECT_EQ(copies.size(), 3u);
  EXPECT_TRUE(std::find(copies.begin(), copies.end(), first) != copies.end());

  // A missing index is made again too.
  std::remove("Student.idx");
  ASSERT_EQ(InChild([] { FindStudent("Bob"); }), 0);
  EXPECT_NE(dir_.Read("err.txt").find("Student.idx was missing"), std::string::npos);
  EXPECT_EQ(Idx(), idx);
}

// A data file that breaks its rules is never made into an index: its sound
// students go into new files, the damaged file is kept aside and named.
TEST_F(StudentFilesTest, DamagedDataFileKeepsEverySoundStudentAndIsKeptAside) {
  const std::vector<std::string> names = {"s1", "s2", "s3", "s4", "s5", "s6"};
  for (const auto& name : names) ASSERT_EQ(Register(name, 7), 0);
  const std::string idx = Idx();
  const std::string dtb = Dtb();
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    Patch patch;
    Names kept;
  } cases[] = {
      {"data counter 0", [](std::string&, std::string& d) { PutInt16At(d, 0, 0); }, names},
      {"data counter 402", [](std::string&, std::string& d) { PutInt16At(d, 0, 402); }, names},
      {"data counter -7, index damaged too",
       [](std::string& i, std::string& d) {
         PutInt16At(d, 0, -7);
         i.resize(100);
       },
       names},
      {"record name length 30", [](std::string&, std::string& d) { d[RecordOffset(3) + 2] = 30; },
       Names{"s1", "s2", "s4", "s5", "s6"}},
      {"status 7", [](std::string&, std::string& d) { PutInt16At(d, RecordOffset(5), 7); },
       Names{"s1", "s2", "s3", "s4", "s6"}},
      {"record time length 9", [](std::string&, std::string& d) { d[RecordOffset(2) + 35] = 9; },
       Names{"s1", "s3", "s4", "s5", "s6"}},
      {"short data file", [](std::string&, std::string& d) { d.resize(64 * 4 + 10); }, Names{"s1", "s2", "s3"}},
      {"counter two lower, the index leads past it", [](std::string&, std::string& d) { PutInt16At(d, 0, 5); }, names},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string told = MendedInChild(
        dir_, idx, dtb, c.patch, [] { ActiveNames(); }, "Student.dtb");
    EXPECT_NE(told.find("Student.dtb"), std::string::npos) << told;
    EXPECT_EQ(ActiveNames(), c.kept);
    for (const auto& name : c.kept) {
      ASSERT_EQ(FindStudent(name), 0) << name;
      EXPECT_EQ(StudentBuffer.ThiPage, 7);
    }
    EXPECT_EQ(Dtb().size(), DtbSize);
  }
}

// Which to believe when the counter and the index disagree: a record the
// index leads to that checks out is a student, so a counter one lower than
// the index's records keeps the last student; an addition stopped before its
// slot (the record at the counter, not led to) is not one.
TEST_F(StudentFilesTest, CounterBehindTheIndexKeepsTheLastStudent) {
  for (const char* name : {"Ann", "Bob", "Cid"}) ASSERT_EQ(Register(name, 5), 0);
  std::string dtb = Dtb();
  PutInt16At(dtb, 0, 3);
  dir_.Write("Student.dtb", dtb);
  ASSERT_EQ(InChild([] { FindStudent("Cid"); }), 0);
  EXPECT_NE(dir_.Read("err.txt").find("counter of Student.dtb"), std::string::npos) << dir_.Read("err.txt");
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Ann", "Bob", "Cid"}));
  EXPECT_EQ(Int16At(Dtb(), 0), 4);
  ASSERT_EQ(Register("Dee"), 0);
  CompactStudentFiles();
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Ann", "Bob", "Cid", "Dee"}));
}

TEST_F(StudentFilesTest, RecordNumbersOutOfRangeAndAMissingDataFileStop) {
  EXPECT_EXIT(ReadStudentRecord(401), ::testing::ExitedWithCode(100), "Student.dtb");
  EXPECT_EXIT(ReadStudentRecord(-1), ::testing::ExitedWithCode(100), "Student.dtb");
  std::remove("Student.dtb");
  EXPECT_EXIT(ReadStudentRecord(0), ::testing::ExitedWithCode(2), "Student.dtb");
  EXPECT_EXIT(CompactStudentFiles(), ::testing::ExitedWithCode(2), "Student.dtb");
  EXPECT_EXIT(FindStudent("abc"), ::testing::ExitedWithCode(2), "Student.dtb");
}

// ---------------------------------------------------------------------------
// Rebuilds interrupted at every file operation

// Runs the rebuild in a child that stops at file operation k; true when the
// child got through without meeting the fault.
bool RunInterrupted(void (*rebuild)(), int k, int& exit_code) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(2);
    plat::InjectFileFault(k);
    rebuild();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exit_code == 0;
}

// True when the tutor's reader gets through every student without a stop.
bool ReadableInChild() {
  // Reading happens in a child because damaged files end the process; here that becomes a false
  // result instead of ending the whole test program.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const auto& name : ActiveNames()) FindStudent(name);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Adds a fixed set of 30 students and keeps copies of the files from before the rebuild, so that a
// rebuild can be repeated from the same state with the fault one operation later each time.
class InterruptedRebuildTest : public StudentFilesTest {
 protected:
  // 26 names in one chain (an overflow bucket) and four more; three deleted
  // so that the compaction moves most records.
  void SetUp() override {
    StudentFilesTest::SetUp();
    names_ = NamesWithHash(27, 26);
    for (const char* other : {"Ann", "Bob", "Cid", "Dee"}) names_.push_back(other);
    // Student i gets page i + 1 and speed 10 + i. The values are all different, so a record
    // attached to the wrong name is noticed.
    for (size_t i = 0; i < names_.size(); ++i)
      ASSERT_EQ(Register(names_[i], static_cast<int16_t>(i + 1), 10.0 + static_cast<double>(i)), 0);
    // Index 24 is the 25th name of the chain, so one of the deleted students sits in the overflow
    // bucket.
    for (size_t gone : {1u, 9u, 24u}) {
      ASSERT_EQ(DeleteStudent(names_[gone]), 0);
      deleted_.push_back(names_[gone]);
    }
    // Keeps the order of registration, which is also the record order that ActiveNames returns
    // before and after a compaction.
    for (const auto& name : names_)
      if (std::find(deleted_.begin(), deleted_.end(), name) == deleted_.end()) active_.push_back(name);
    old_idx_ = Idx();
    old_dtb_ = Dtb();
  }

  void PutBackOldFiles() {
    dir_.Write("Student.idx", old_idx_);
    dir_.Write("Student.dtb", old_dtb_);
    // A backup left by the previous round would make the next one start from a different folder.
    std::remove("Student.bak");
  }

  // Every student of `expected` is found with its own record and progress,
  // the others are not, and the files still take a new student.
  void ExpectStudents(const std::vector<std::string>& expected, int k) {
    // This has to come first: the reads below run in the test process, and a stop there would end
    // it without a report.
    ASSERT_TRUE(ReadableInChild()) << "stopped reading after a fault at operation " << k;
    ASSERT_EQ(ActiveNames(), expected) << "fault at operation " << k;
    for (const auto& name : names_) {
      const bool present = std::find(expected.begin(), expected.end(), name) != expected.end();
      const uint8_t result = FindStudent(name);
      ASSERT_EQ(result, present ? 0 : 1) << name << ", fault at operation " << k;
      if (!present) continue;
      ASSERT_EQ(StudentBuffer.Name, name);
      const auto i = std::find(names_.begin(), names_.end(), name) - names_.begin();
      ASSERT_EQ(StudentBuffer.ThiPage, i + 1) << name;
      ASSERT_EQ(StudentBuffer.ThiSpeed, 10.0 + static_cast<double>(i)) << name;
    }
    // This registration changes the files, so the caller must put the old ones back before its
    // next round.
    ASSERT_EQ(Register("newcomer"), 0) << "fault at operation " << k;
    ASSERT_EQ(FindStudent("newcomer"), 0);
    EXPECT_EQ(StudentBuffer.Name, "newcomer");
  }

  std::vector<std::string> names_;
  std::vector<std::string> deleted_;
  std::vector<std::string> active_;
  std::string old_idx_;
  std::string old_dtb_;
};

TEST_F(InterruptedRebuildTest, CompactionLeavesTheOldOrTheNewFiles) {
  // One undisturbed compaction supplies the bytes that count as the new files in the rounds below.
  CompactStudentFiles();
  const std::string new_idx = Idx();
  const std::string new_dtb = Dtb();

  bool completed = false;
  bool saw_index_ahead = false;  // stopped between the two files
  int faults = 0;
  // Moves the fault one operation further each round until the rebuild gets through. The limit of
  // 5000 keeps the test from running forever if it never does.
  for (int k = 0; !completed && k < 5000; ++k) {
    PutBackOldFiles();
    int code = 0;
    completed = RunInterrupted(CompactStudentFiles, k, code);
    if (!completed) {
      ++faults;
      ASSERT_TRUE(code == plat::IoAccessDenied || code == plat::IoReadPastEnd || code == plat::IoWriteFailed)
          << "exit " << code << " at operation " << k;
    }
    const std::string dtb = Dtb();
    // A mixture of old and new bytes in one file is not allowed; each file has to be replaced as a
    // whole.
    ASSERT_TRUE(dtb == old_dtb_ || dtb == new_dtb) << "Student.dtb half written at operation " << k;
    const std::string idx = Idx();
    ASSERT_TRUE(idx == old_idx_ || idx == new_idx) << "Student.idx half written at operation " << k;
    // The index is put in place before the data file, so some round must leave a new index beside
    // the old data. The students must be found then too, although the numbers in that index are
    // already those of the compacted file.
    saw_index_ahead = saw_index_ahead || (dtb == old_dtb_ && idx == new_idx);
    // The students are all there, whichever files are in place.
    ExpectStudents(active_, k);
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(saw_index_ahead);
  // Opening and reading the data file, and making, writing, closing and
  // renaming each of the three new files, were points of failure.
  EXPECT_GE(faults, 14);
}

TEST_F(InterruptedRebuildTest, ErasingLeavesAllStudentsOrNone) {
  bool completed = false;
  bool saw_old = false;
  for (int k = 0; !completed && k < 5000; ++k) {
    PutBackOldFiles();
    int code = 0;
    completed = RunInterrupted(CreateStudentFiles, k, code);
    ReadStudentRecord(0);
    // The old counter is 31 for 30 records, so 1 can only come from the newly created data file.
    const bool erased = StudentBuffer.Status == 1;
    saw_old = saw_old || !erased;
    if (completed) {
      ASSERT_TRUE(erased);
    }
    // Whichever index is in place, the data file decides the answer: an empty one means no
    // students, the old one means all the active ones.
    ExpectStudents(erased ? std::vector<std::string>{} : active_, k);
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(saw_old);
}

// ---------------------------------------------------------------------------
// An addition interrupted at every file operation

// Two full buckets: the 24th name of either needs an overflow bucket.
std::vector<std::string> FirstChain() { return NamesWithHash(27, 24); }
// Bucket 85 is independent of bucket 27, so its 24th name asks for an overflow bucket of its own.
std::vector<std::string> SecondChain() { return NamesWithHash(85, 24); }
// RunInterrupted takes a plain function pointer, so the newcomer's name is worked out again here
// instead of being captured.
void RegisterNewcomer() { Register(FirstChain()[23]); }

// Wherever the addition stops, the newcomer is either a student (listed and
// found) or not there at all. Afterwards the newcomer registers again (or is
// a duplicate), a name of the other full chain takes the next overflow
// bucket, and every student is found at its own record.
TEST_F(StudentFilesTest, AnAdditionStoppedAnywhereLeavesTheNewcomerWholeOrAbsent) {
  const std::vector<std::string> first = FirstChain();
  const std::vector<std::string> second = SecondChain();
  // Leaves 46 students in two full buckets, with no overflow bucket handed out yet.
  for (int i = 0; i < 23; ++i) {
    ASSERT_EQ(Register(first[i]), 0);
    ASSERT_EQ(Register(second[i]), 0);
  }
  const std::string old_idx = Idx();
  const std::string old_dtb = Dtb();
  const std::string& newcomer = first[23];

  bool completed = false;
  bool saw_absent = false;
  for (int k = 0; !completed && k < 100; ++k) {
    dir_.Write("Student.idx", old_idx);
    dir_.Write("Student.dtb", old_dtb);
    int code = 0;
    completed = RunInterrupted(RegisterNewcomer, k, code);
    if (!completed) {
      ASSERT_TRUE(code == plat::IoAccessDenied || code == plat::IoReadPastEnd || code == plat::IoWriteFailed)
          << "exit " << code << " at operation " << k;
    }
    ASSERT_TRUE(ReadableInChild()) << "fault at operation " << k;
    const std::vector<std::string> listed = ActiveNames();
    const auto times_listed = std::count(listed.begin(), listed.end(), newcomer);
    ASSERT_LE(times_listed, 1) << "fault at operation " << k;
    const bool registered = times_listed == 1;
    // The list comes from the data file and the look-up goes through the index, so the two must
    // agree on whether the newcomer exists.
    ASSERT_EQ(FindStudent(newcomer), registered ? 0 : 1) << "listed but not found: fault at operation " << k;
    // An addition that got through must have registered the newcomer; one that was stopped may
    // have gone either way.
    ASSERT_TRUE(registered || !completed);
    saw_absent = saw_absent || !registered;

    ASSERT_EQ(Register(newcomer), registered ? 1 : 0) << "fault at operation " << k;
    // Takes a second overflow bucket. If the stopped addition had linked one without moving the
    // header's link on, both chains would now share it and names would be lost or mixed up.
    ASSERT_EQ(Register(second[23]), 0) << "fault at operation " << k;
    std::vector<std::string> everyone = first;
    everyone.insert(everyone.end(), second.begin(), second.end());
    for (const auto& name : everyone) {
      ASSERT_EQ(FindStudent(name), 0) << name << ", fault at operation " << k;
      ASSERT_EQ(StudentBuffer.Name, name);
    }
    std::vector<std::string> now = ActiveNames();
    // Registration alternated between the two buckets while everyone lists them one after the
    // other, so both are sorted before comparing.
    std::sort(now.begin(), now.end());
    std::sort(everyone.begin(), everyone.end());
    ASSERT_EQ(now, everyone) << "fault at operation " << k;
  }
  EXPECT_TRUE(completed);
  EXPECT_TRUE(saw_absent);
}

// ---------------------------------------------------------------------------
// Consistency checks on open

// 29 students, as in a class that was seen damaged.
class CheckedFilesTest : public StudentFilesTest {
 protected:
  // Record n holds the student "s" + n with page n, and the counter ends at 30. The tests below
  // rely on this match between number, name and page.
  void SetUp() override {
    StudentFilesTest::SetUp();
    for (int i = 1; i <= 29; ++i) ASSERT_EQ(Register("s" + std::to_string(i), static_cast<int16_t>(i)), 0);
    idx_ = Idx();
    dtb_ = Dtb();
  }
  std::vector<std::string> AllNames() const {
    std::vector<std::string> names;
    for (int i = 1; i <= 29; ++i) names.push_back("s" + std::to_string(i));
    return names;
  }
  std::string idx_;
  std::string dtb_;
};

// A data file that breaks its own rules is never made into an index: every
// operation goes on with the students that check out (a counter lowered
// inside its range is raised past the records the index leads to), the
// damaged file kept aside as it was, and Student.bak untouched until a
// compaction writes it.
TEST_F(CheckedFilesTest, ADamagedDataFileKeepsItsSoundStudentsForEveryOperation) {
  std::vector<std::string> all = AllNames();
  const auto without = [&](const std::string& gone) {
    std::vector<std::string> names = all;
    names.erase(std::find(names.begin(), names.end(), gone));
    return names;
  };
  const struct {
    const char* what;
    Patch patch;
    std::vector<std::string> kept;
  } damages[] = {
      {"counter lowered inside its range (10 of 30)", [](std::string&, std::string& d) { PutInt16At(d, 0, 10); }, all},
      {"counter raised over blank records (35 of 30)", [](std::string&, std::string& d) { PutInt16At(d, 0, 35); }, all},
      {"status 7 below the counter", [](std::string&, std::string& d) { PutInt16At(d, RecordOffset(12), 7); },
       without("s12")},
      {"status -1 below the counter", [](std::string&, std::string& d) { PutInt16At(d, RecordOffset(3), -1); },
       without("s3")},
      {"a blank record below the counter", [](std::string&, std::string& d) { PutInt16At(d, RecordOffset(5), 0); },
       without("s5")},
      {"a deleted record above the counter", [](std::string&, std::string& d) { PutInt16At(d, RecordOffset(40), 2); },
       all},
  };
  const struct {
    const char* what;
    Operation run;
    const char* gone;
  } operations[] = {
      {"registration", [] { Register("newcomer"); }, ""},
      {"look-up", [] { FindStudent("s4"); }, ""},
      {"list",
       [] {
         std::vector<int16_t> records;
         ListActiveStudents(records);
       },
       ""},
      {"saved progress",
       [] {
         FindStudent("s4");
         SaveProgress("s4");
       },
       ""},
      {"deletion", [] { DeleteStudent("s4"); }, "s4"},
      {"compaction", [] { CompactStudentFiles(); }, ""},
  };
  for (const auto& damage : damages) {
    for (const auto& op : operations) {
      SCOPED_TRACE(std::string(damage.what) + ", " + op.what);
      std::remove("Student.bak");
      const std::string told = MendedInChild(dir_, idx_, dtb_, damage.patch, op.run, "Student.dtb");
      EXPECT_NE(told.find("Student.dtb"), std::string::npos) << told;
      std::vector<std::string> expected = damage.kept;
      if (*op.gone != '\0') expected.erase(std::find(expected.begin(), expected.end(), op.gone));
      std::vector<std::string> now = ActiveNames();
      now.erase(std::remove(now.begin(), now.end(), "newcomer"), now.end());
      EXPECT_EQ(now, expected);
      for (const std::string& name : expected) {
        ASSERT_EQ(FindStudent(name), 0) << name;
        EXPECT_EQ("s" + std::to_string(StudentBuffer.ThiPage), name);
      }
      EXPECT_EQ(dir_.Exists("Student.bak"), std::string(op.what) == "compaction");
    }
  }
}

// An index that does not match a sound data file is made again from it:
// every student is found at their own record, nobody is listed twice, and
// the next registration keeps everyone.
TEST_F(CheckedFilesTest, AnIndexThatDisagreesWithTheDataFileIsMadeAgain) {
  const int16_t bucket_s3 = StudentHash("s3");
  const int16_t bucket_s4 = StudentHash("s4");
  // One case below copies the slot of s3 into the bucket of s4, which would prove nothing if the
  // two buckets were the same.
  ASSERT_NE(bucket_s3, bucket_s4);
  // The slot of s3 in its bucket (the first slot in use there).
  auto slot_of = [](const std::string& idx, int16_t bucket, const std::string& name) {
    for (int s = 1; s <= 23; ++s)
      if (StringAt(idx, SlotOffset(bucket, s)) == name) return s;
    // Slots count from 1, so 0 can mean that the name is not in the bucket.
    return 0;
  };
  const int s3 = slot_of(idx_, bucket_s3, "s3");
  ASSERT_GT(s3, 0);
  // These patches capture the bucket and slot numbers, so they need std::function where the
  // earlier table managed with plain function pointers.
  const struct {
    const char* what;
    std::function<void(std::string&, std::string&)> patch;
  } cases[] = {
      {"a slot at the data file's counter",
       [&](std::string& i, std::string&) { PutInt16At(i, SlotOffset(bucket_s3, s3) + 21, 30); }},
      {"a slot at another student's record",
       [&](std::string& i, std::string&) { PutInt16At(i, SlotOffset(bucket_s3, s3) + 21, 7); }},
      {"a name in the bucket of another hash",
       [&](std::string& i, std::string&) {
         const std::string slot = i.substr(SlotOffset(bucket_s3, s3), 23);
         // The original slot stays as well, so s3 now appears twice in the index, once where its
         // hash does not lead.
         i.replace(SlotOffset(bucket_s4, 23), 23, slot);
       }},
      {"a slot freed under an active record",
       [&](std::string& i, std::string&) { PutInt16At(i, SlotOffset(bucket_s3, s3) + 21, 0); }},
      {"a slot left on a deleted record", [&](std::string&, std::string& d) { PutInt16At(d, RecordOffset(3), 2); }},
      {"the index header handing out a bucket a chain uses",
       [&](std::string& i, std::string&) {
         // The chain already uses bucket 101 while the header would still hand it out. The next
         // full bucket would link to it as well.
         PutInt16At(i, LinkOffset(bucket_s3), 101);
         PutInt16At(i, LinkOffset(0), 101);
       }},
      {"an empty index",
       [&](std::string& i, std::string&) {
         // None of the 29 names hashes to bucket 1, so its bytes serve as a blank bucket to put
         // over all the hashed ones.
         const std::string blank = i.substr(SlotOffset(1, 1), 535);
         for (int b = 1; b <= 100; ++b) i.replace(SlotOffset(b, 1), 535, blank);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string i = idx_;
    std::string d = dtb_;
    c.patch(i, d);
    dir_.Write("Student.idx", i);
    dir_.Write("Student.dtb", d);
    // Just one case changes the data file. There s3 really is deleted and drops out of the
    // expected list; in the others the index alone is wrong and all 29 must remain.
    const bool s3_deleted = Int16At(d, RecordOffset(3)) == 2;
    std::vector<std::string> expected = AllNames();
    if (s3_deleted) expected.erase(expected.begin() + 2);
    EXPECT_EQ(ActiveNames(), expected);
    for (int n = 1; n <= 29; ++n) {
      const std::string name = "s" + std::to_string(n);
      if (s3_deleted && n == 3) {
        EXPECT_EQ(FindStudent(name), 1);
        continue;
      }
      ASSERT_EQ(FindStudent(name), 0) << name;
      EXPECT_EQ(StudentBuffer.Name, name);
      EXPECT_EQ(StudentBuffer.ThiPage, n);
    }
    ASSERT_EQ(Register("newcomer"), 0);
    expected.push_back("newcomer");
    EXPECT_EQ(ActiveNames(), expected);
    ASSERT_EQ(FindStudent("newcomer"), 0);
    EXPECT_EQ(StudentBuffer.Name, "newcomer");
    // Registering a name already there is refused, whatever the index said.
    EXPECT_EQ(Register("s1"), 1);
  }
}

// After a compaction that did not get through, a deleted record stays in
// the data file; it is never offered, and the next compaction tidies up.
TEST_F(CheckedFilesTest, DeletedRecordsAreNotListed) {
  ASSERT_EQ(DeleteStudent("s2"), 0);
  ASSERT_EQ(DeleteStudent("s29"), 0);
  std::vector<int16_t> records;
  ListActiveStudents(records);
  ASSERT_EQ(records.size(), 27u);
  EXPECT_EQ(records[0], 1);
  // Record 2 is skipped, not renumbered, so the second entry is 3. After the compaction the
  // numbers run from 1 to 27 without gaps.
  EXPECT_EQ(records[1], 3);
  EXPECT_EQ(records.back(), 28);
  CompactStudentFiles();
  // The same vector is passed again and must end up with 27 entries, not 54: the list replaces
  // what was there.
  ListActiveStudents(records);
  ASSERT_EQ(records.size(), 27u);
  EXPECT_EQ(records.back(), 27);
}

// Each operation that changes the files settles them once, when they are
// consistent again (a backend keeping copies elsewhere hooks in there); an
// operation that only reads never does.
int settled = 0;
// A plain function with a global counter, as the hook is set from a function pointer.
void CountSettled() { ++settled; }

TEST_F(StudentFilesTest, EachChangingOperationSettlesTheFilesOnce) {
  plat::SetFilesSettledHook(CountSettled);
  // The cases build on each other and must run in this order: Bob is refused because the case
  // before registered him, and Ann is read and saved before she is deleted. The refused
  // registration still counts as a changing operation and settles once.
  const struct {
    const char* what;
    Operation run;
    int settles;
  } cases[] = {
      {"registration", [] { Register("Ann"); }, 1},         {"second registration", [] { Register("Bob"); }, 1},
      {"refused registration", [] { Register("Bob"); }, 1}, {"look-up", [] { FindStudent("Ann"); }, 0},
      {"record read", [] { ReadStudentRecord(1); }, 0},     {"saved progress", [] { SaveProgress("Ann"); }, 1},
      {"deletion", [] { DeleteStudent("Ann"); }, 1},        {"compaction", [] { CompactStudentFiles(); }, 1},
      {"erase", [] { CreateStudentFiles(); }, 1},
  };
  for (const auto& c : cases) {
    settled = 0;
    c.run();
    EXPECT_EQ(settled, c.settles) << c.what;
  }
  // The hook outlives the test, so it is taken out again to keep later tests from calling the
  // counter.
  plat::SetFilesSettledHook(nullptr);
}

// ---------------------------------------------------------------------------
// Links and temporary files

// A data folder of links into a shared class folder: every rewrite lands at
// the link's target, and the links stay links.
TEST_F(StudentFilesTest, StudentFilesThatAreLinksAreRewrittenAtTheirTargets) {
  namespace fs = std::filesystem;
  ASSERT_EQ(Register("Ann"), 0);
  ASSERT_EQ(Register("Bob"), 0);
  fs::create_directory("shared");
  for (const char* name : {"Student.idx", "Student.dtb"}) {
    // The real files move into the shared folder and relative links take their old names, so the
    // tutor's file names now lead through a link.
    fs::rename(name, fs::path("shared") / name);
    fs::create_symlink(fs::path("shared") / name, name);
  }
  ASSERT_EQ(DeleteStudent("Ann"), 0);
  CompactStudentFiles();
  ASSERT_EQ(Register("Cid"), 0);
  for (const char* name : {"Student.idx", "Student.dtb"}) {
    EXPECT_TRUE(fs::is_symlink(name)) << name;
    EXPECT_EQ(fs::read_symlink(name), fs::path("shared") / name);
  }
  EXPECT_EQ(ActiveNames(), (std::vector<std::string>{"Bob", "Cid"}));
  // The shared copy is the one that changed; no temporary file is left.
  EXPECT_EQ(StringAt(dir_.Read("shared/Student.dtb"), RecordOffset(1) + 2), "Bob");
  // Temporary files are recognised by a leading dot. Both folders are searched, since a rewrite
  // through a link could leave one beside the link or beside its target.
  for (const auto& folder : {fs::path("."), fs::path("shared")})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  CreateStudentFiles();
  EXPECT_TRUE(fs::is_symlink("Student.dtb"));
  EXPECT_EQ(dir_.Read("shared/Student.dtb").size(), DtbSize);
}

// A link planted under a name a rewrite might have used is never followed.
// (Student.bak itself is one of the student files: a link there is a link
// into a shared folder like the others.)
TEST_F(StudentFilesTest, APlantedLinkIsNeverFollowed) {
  namespace fs = std::filesystem;
  ASSERT_EQ(Register("Ann"), 0);
  dir_.Write("victim", "precious");
  // The links carry names a rewrite could plausibly choose for its temporary file. Opening one of
  // them for writing would overwrite "victim".
  for (const char* name : {"Student.dtb.new", "Student.idx.new", "Student.bak.new", ".Student.dtb.new", "KLtt.ini.new"})
    fs::create_symlink("victim", name);
  ASSERT_EQ(DeleteStudent("Ann"), 0);
  CompactStudentFiles();
  EXPECT_EQ(dir_.Read("victim"), "precious");
  // Renaming a planted link over the data file would leave "victim" untouched but turn Student.dtb
  // into a link, so this is checked separately.
  EXPECT_FALSE(fs::is_symlink("Student.dtb"));
  EXPECT_FALSE(fs::is_symlink("Student.idx"));
  EXPECT_EQ(Dtb().size(), DtbSize);
}

// ---------------------------------------------------------------------------
// The 6-byte real

std::string RealBytes(double value) {
  uint8_t bytes[6];
  EncodeReal48(value, bytes);
  // The length 6 is passed because most encodings contain zero bytes, which would otherwise end
  // the string early.
  return std::string(reinterpret_cast<const char*>(bytes), 6);
}

// Reads six bytes from the string without checking, so a shorter one must not be passed.
double RealValue(const std::string& bytes) { return DecodeReal48(reinterpret_cast<const uint8_t*>(bytes.data())); }

// As the cases show, the first byte is the exponent plus 129, with 0 meaning zero; the other five
// hold a 39-bit fraction, low byte first, with the sign in the top bit of the last. For 25 = 16 *
// 1.5625 the exponent 4 gives 0x85, and 0.5625 * 128 = 72 gives the last byte 0x48.
TEST(Real48Test, EncodesToTheNearestReal) {
  // The largest exponent byte, 255, stands for 2 to the power 126, and a full fraction is one step
  // of 2 to the power -39 below 2.
  const double largest = std::ldexp(2.0 - std::ldexp(1.0, -39), 126);
  const double smallest = std::ldexp(1.0, -128);
  const double inf = std::numeric_limits<double>::infinity();
  // Values outside the range do not fail: too large or infinite ones become the largest real of
  // that sign, too small ones and NaN become zero. In the tie cases a step is 2 to the power -39,
  // so 1 + 3 * 2^-40 lies at 1.5 steps and goes to the even 2, while 1 + 3 * 2^-41 at 0.75 steps
  // simply rounds to 1.
  const struct {
    double value;
    std::string bytes;
    double decoded;
  } cases[] = {
      {0.0, std::string(6, '\0'), 0.0},
      {-0.0, std::string(6, '\0'), 0.0},
      {1.0, std::string("\x81\0\0\0\0\0", 6), 1.0},
      {-1.0, std::string("\x81\0\0\0\0\x80", 6), -1.0},
      {25.0, std::string("\x85\0\0\0\0\x48", 6), 25.0},
      {-5.33, std::string("\x83\xf6\x28\x5c\x8f\xaa", 6),
       -std::ldexp(4.0, 0) * (1.0 + 0x2a8f5c28f6 / std::ldexp(1.0, 39))},
      {0.5, std::string("\x80\0\0\0\0\0", 6), 0.5},
      {1e-40, std::string(6, '\0'), 0.0},
      {-1e-40, std::string(6, '\0'), 0.0},
      {std::ldexp(1.0, -129), std::string(6, '\0'), 0.0},
      {smallest, std::string("\x01\0\0\0\0\0", 6), smallest},
      {std::ldexp(1.0 - std::ldexp(1.0, -50), -128), std::string("\x01\0\0\0\0\0", 6), smallest},  // rounds up
      {1e40, std::string("\xff\xff\xff\xff\xff\x7f", 6), largest},
      {-1e300, std::string("\xff\xff\xff\xff\xff\xff", 6), -largest},
      {largest, std::string("\xff\xff\xff\xff\xff\x7f", 6), largest},
      {std::ldexp(2.0 - std::ldexp(1.0, -41), 126), std::string("\xff\xff\xff\xff\xff\x7f", 6), largest},
      {inf, std::string("\xff\xff\xff\xff\xff\x7f", 6), largest},
      {-inf, std::string("\xff\xff\xff\xff\xff\xff", 6), -largest},
      {std::numeric_limits<double>::quiet_NaN(), std::string(6, '\0'), 0.0},
      {std::numeric_limits<double>::denorm_min(), std::string(6, '\0'), 0.0},
      // Ties go to the even fraction.
      {1.0 + std::ldexp(1.0, -40), std::string("\x81\0\0\0\0\0", 6), 1.0},
      {1.0 + 3 * std::ldexp(1.0, -40), std::string("\x81\x02\0\0\0\0", 6), 1.0 + std::ldexp(1.0, -38)},
      {1.0 + 3 * std::ldexp(1.0, -41), std::string("\x81\x01\0\0\0\0", 6), 1.0 + std::ldexp(1.0, -39)},
      // Rounding up carries into the exponent.
      {2.0 - std::ldexp(1.0, -41), std::string("\x82\0\0\0\0\0", 6), 2.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RealBytes(c.value), c.bytes) << c.value;
    EXPECT_EQ(RealValue(c.bytes), c.decoded) << c.value;
  }
  // Near 5.33 neighbouring reals are 2 to the power -37 apart, about 7.3e-12, so the rounding
  // error of at most half that stays below 1e-11.
  EXPECT_NEAR(RealValue(RealBytes(-5.33)), -5.33, 1e-11);
}

TEST(Real48Test, EveryByteSequenceDecodesAndEncodesBack) {
  std::vector<std::string> samples = {std::string(6, '\0'), std::string(6, '\xff'),
                                      std::string("\0\xff\xff\xff\xff\xff", 6), std::string("\x01\0\0\0\0\x80", 6),
                                      std::string("\xff\0\0\0\0\x80", 6)};
  // The fixed starting state gives the same samples on every run, so a failure can be repeated.
  uint64_t state = 0x9E3779B97F4A7C15u;
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    std::string s(6, '\0');
    // Uses bits 16 to 63 of the state. The lowest bits of a generator of this kind repeat after
    // short periods, so they are left out.
    for (int b = 0; b < 6; ++b) s[b] = static_cast<char>(state >> (8 * b + 16));
    samples.push_back(s);
  }
  for (const auto& s : samples) {
    const double value = RealValue(s);
    ASSERT_TRUE(std::isfinite(value));
    // A zero exponent byte means zero whatever the other five hold, so such a sequence comes back
    // as six zero bytes and not as itself. The rest must return exactly, since a double has more
    // than enough fraction bits for 39.
    if (s[0] == 0) {
      ASSERT_EQ(value, 0.0);
      ASSERT_EQ(RealBytes(value), std::string(6, '\0'));
    } else {
      ASSERT_EQ(RealBytes(value), s);
    }
  }
}

}  // namespace
