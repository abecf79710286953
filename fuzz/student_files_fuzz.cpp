// Student.idx and Student.dtb of any bytes: the input's first 64,735 bytes
// are the index, the rest the data file. Every operation runs on them in
// turn (the first one mends what fails its checks); a stop ends only the
// operation it happens in. After a
// compaction that got through, every listed student must be found again.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "students/student_files.h"

namespace {

// A string[20] of the input at offset, its length brought into range.
std::string NameAt(const uint8_t* data, size_t size, size_t offset) {
  if (offset >= size) return "";
  const size_t length = std::min<size_t>({data[offset] % 21u, size - offset - 1});
  return std::string(reinterpret_cast<const char*>(data + offset + 1), length);
}

// A damaged file is kept aside when it is mended: the copies of earlier
// inputs go, so the folder does not fill up.
void RemoveDamagedCopies() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(".", ec))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos) std::filesystem::remove(entry, ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::Prepare();
  RemoveDamagedCopies();
  const size_t index_size = std::min(size, static_cast<size_t>(StudentIndexRecords) * IndexBucketSize);
  fuzzing::WriteFile("Student.idx", data, index_size);
  fuzzing::WriteFile("Student.dtb", data + index_size, size - index_size);
  const uint8_t* dtb = data + index_size;
  const size_t dtb_size = size - index_size;

  // Names the files are likely to hold: those of the first data records and
  // of slot 1 of the first buckets, and two of our own.
  std::vector<std::string> names = {"abc", ""};
  for (size_t r = 1; r <= 3; ++r) names.push_back(NameAt(dtb, dtb_size, r * StudentRecordSize + 2));
  for (size_t b = 1; b <= 3; ++b) names.push_back(NameAt(data, index_size, b * IndexBucketSize));

  int16_t count = 0;
  fuzzing::Run([&] {
    ReadStudentRecord(0);
    count = static_cast<int16_t>(StudentBuffer.Status - 1);
  });
  for (int16_t n = 1; n <= std::min<int16_t>(count, 400); ++n) fuzzing::Run([&] { ReadStudentRecord(n); });
  for (const auto& name : names) fuzzing::Run([&] { FindStudent(name); });
  fuzzing::Run([&] {
    if (FindStudent(names[2]) == 0) {
      StudentBuffer.ThiPage = 7;
      SaveProgress(names[2]);
    }
  });
  fuzzing::Run([&] { SaveProgress(names[3]); });
  fuzzing::Run([&] { DeleteStudent(names[4]); });
  fuzzing::Run([&] { AddStudent(names[5] + "!"); });

  if (fuzzing::Run([] { CompactStudentFiles(); })) {
    // The rebuilt files must hold each listed student once, and find it.
    const bool sound = fuzzing::Run([] {
      ReadStudentRecord(0);
      const int16_t students = static_cast<int16_t>(StudentBuffer.Status - 1);
      for (int16_t n = 1; n <= students; ++n) {
        ReadStudentRecord(n);
        const StudentRecord listed = StudentBuffer;
        if (listed.Status != 1 || FindStudent(listed.Name) != 0 || StudentBuffer.Name != listed.Name ||
            StudentBuffer.Date != listed.Date)
          std::abort();
      }
    });
    if (!sound) std::abort();
  }

  if (!fuzzing::Run([] { CreateStudentFiles(); })) std::abort();
  if (!fuzzing::Run([] { ReadStudentRecord(0); }) || StudentBuffer.Status != 1) std::abort();
  return 0;
}
