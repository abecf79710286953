// kltt-student-driver: one student file operation, or a run of them, on the
// student files of the current folder, done as the tutor's screens do it.
// The crash test kills it at a system call; the two-tutor test runs two at
// once. It prints what it did, a line an operation.
//
//   register NAME [PAGE]   a new student (the register window's record)
//   delete NAME            the record marked deleted, no compaction
//   compact                a compaction
//   rename OLD NEW         the rename window: add NEW, delete OLD, compact
//   save NAME PAGE         the lesson's end: Thai page PAGE stored
//   saveeng NAME PAGE      the same for the English page
//   erase                  both files made empty
//   settings COUNT         KLtt.ini written COUNT times
//   sound                  KLtt.ini written once with the sound switched
//   history NAME COUNT     COUNT typed lines of NAME kept in the history
//                          (lines 1..COUNT of exercise 1)
//   race TAG OTHER COUNT   COUNT registrations TAG1..TAGn, with renames,
//                          deletions and saved progress among them, and
//                          progress saved for the students of OTHER too
//
// With KLTT_HOLD_AT=N in the environment the driver stops at the Nth lock
// event (right before a lock call, or right after the lock is held): it
// makes the file "held" and goes on once a file "go" is there.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "history/history.h"
#include "platform/hooks.h"
#include "platform/platform.h"
#include "screen/run_state.h"
#include "shell/settings.h"
#include "students/student_files.h"
#include "tests/support/student_fixture.h"

namespace {

int Register(const std::string& name, int16_t page) {
  testsupport::FillNewStudent(name, page);
  return AddStudent(name);
}

// The rename window: one change under one lock, then the compaction.
int Rename(const std::string& old_name, const std::string& new_name) {
  const uint8_t result = ChangeStudentName(old_name, new_name);
  if (result != StudentDone) return result == StudentGone ? 1 : 2;
  CompactStudentFiles();
  return 0;
}

int Save(const std::string& name, int16_t page, bool english = false) {
  if (FindStudent(name) != StudentDone) return 1;
  StudentBuffer.Name = name;
  (english ? StudentBuffer.EngPage : StudentBuffer.ThiPage) = page;
  return SaveProgress(name);
}

int hold_at = 0;
int lock_events = 0;

void HoldAtLock(const std::string& name, bool held) {
  if (++lock_events != hold_at) return;
  std::fprintf(stderr, "held %s %s\n", held ? "after locking" : "before locking", name.c_str());
  if (std::FILE* f = std::fopen("held", "w")) std::fclose(f);
  for (int waited_ms = 0; waited_ms < 30000 && ::access("go", F_OK) != 0; waited_ms += 5) ::usleep(5000);
}

// Registrations with the other operations among them; every line says what
// happened, so the test knows which students must be there at the end.
void Race(const std::string& tag, const std::string& other, int count) {
  for (int i = 1; i <= count; ++i) {
    const std::string name = tag + std::to_string(i);
    std::printf("register %s %d\n", name.c_str(), Register(name, static_cast<int16_t>(i)));
    if (i % 4 == 0) {
      const std::string old_name = tag + std::to_string(i - 1);
      std::printf("rename %s %s %d\n", old_name.c_str(), (old_name + "r").c_str(), Rename(old_name, old_name + "r"));
    }
    if (i % 5 == 0) {
      const std::string gone = tag + std::to_string(i - 2);
      const int result = DeleteStudent(gone);
      if (result == StudentDone) CompactStudentFiles();
      std::printf("delete %s %d\n", gone.c_str(), result);
    }
    // Progress for a student of the other tutor too: it may have been
    // renamed or deleted meanwhile, which the result says.
    std::printf("save %s %d\n", name.c_str(), Save(name, static_cast<int16_t>(100 + i)));
    const std::string theirs = other + std::to_string(i - 1);
    std::printf("save %s %d\n", theirs.c_str(), Save(theirs, static_cast<int16_t>(200 + i)));
    std::fflush(stdout);
  }
}

// Rows as the exercise appends them; says how many were written.
int KeepLines(const std::string& name, int count) {
  int written = 0;
  for (int i = 1; i <= count; ++i) {
    HistoryRow row;
    row.name = name;
    row.year = 2026;
    row.month = 1;
    row.day = 5;
    row.exercise = 1;
    row.line = static_cast<int16_t>(i);
    row.keystrokes = 30;
    row.errors = 1;
    row.seconds = 10;
    row.speed = 15;
    row.misses = {{0xA1, 0xB6, 1}};
    std::string why;
    if (AppendHistoryRow(row, why)) ++written;
  }
  std::printf("history %s %d\n", name.c_str(), written);
  return written == count ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr, "usage: kltt-student-driver OPERATION ARGS... (see the source)\n");
  return 64;
}

// The settings written `times` times over.
void WriteSettingsTimes(int times) {
  ReadSettings();
  for (int i = times; i > 0; --i) WriteSettings();
}

void ToggleSound() {
  ReadSettings();
  SoundOn = SoundOn != 0 ? 0 : 1;
  WriteSettings();
}

// Runs operation argv[1] with its arguments, `result` what it gives; false
// when there is no such operation or its arguments are wrong.
bool RunOperation(int argc, char** argv, int& result) {
  const std::string op = argv[1];
  auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
  if (op == "register" && argc >= 3) {
    result = Register(arg(2), static_cast<int16_t>(argc >= 4 ? std::atoi(argv[3]) : 1));
  } else if (op == "delete" && argc == 3) {
    result = DeleteStudent(arg(2));
  } else if (op == "compact") {
    CompactStudentFiles();
  } else if (op == "rename" && argc == 4) {
    result = Rename(arg(2), arg(3));
  } else if (op == "save" && argc == 4) {
    result = Save(arg(2), static_cast<int16_t>(std::atoi(argv[3])));
  } else if (op == "saveeng" && argc == 4) {
    result = Save(arg(2), static_cast<int16_t>(std::atoi(argv[3])), true);
  } else if (op == "erase") {
    CreateStudentFiles();
  } else if (op == "settings" && argc == 3) {
    WriteSettingsTimes(std::atoi(argv[2]));
  } else if (op == "sound") {
    ToggleSound();
  } else if (op == "history" && argc == 4) {
    result = KeepLines(arg(2), std::atoi(argv[3]));
  } else if (op == "race" && argc == 5) {
    Race(arg(2), arg(3), std::atoi(argv[4]));
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  if (const char* at = std::getenv("KLTT_HOLD_AT")) {
    hold_at = std::atoi(at);
    plat::SetLockHook(HoldAtLock);
  }
  int result = 0;
  if (!RunOperation(argc, argv, result)) return Usage();
  std::printf("result %d\n", result);
  return 0;
}
