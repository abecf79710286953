// Shared by the fuzz targets: a private working folder, files written from
// the fuzzer's bytes, and a way back from an I/O error stop.
//
// The stop handler throws back to the target (only here: the tutor itself
// never throws), so that what the stopped operation held (strings, buckets,
// images) is freed on the way and leak detection stays on; the platform has
// closed its files by then.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace fuzzing {

struct Stopped {
  int code;
};

inline void ThrowBack(int code) { throw Stopped{code}; }

// Runs the operation; true when it ran to its end, false when an I/O error
// stop ended it.
template <typename Operation>
bool Run(Operation operation) {
  try {
    operation();
    return true;
  } catch (const Stopped&) {
    return false;
  }
}

// Once per process: a new folder as the working directory, the error stop
// turned into a throw back, the headless backend with no keys (every wait
// then reads Esc).
inline void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/kltt-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  plat::SetIoErrorHandler(ThrowBack);
  plat::UseHeadlessBackend({});
  plat::OpenScreen();
}

inline void WriteFile(const char* name, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(name, "wb");
  if (f == nullptr) abort();
  if (size > 0) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace fuzzing
