// Shared by the fuzz targets: a private working folder, files written from
// the fuzzer's bytes, and a way back from an I/O error stop.
#pragma once

#include <setjmp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace fuzzing {

inline jmp_buf stop_point;

inline void BackToTarget(int) { longjmp(stop_point, 1); }

// Once per process: a new folder as the working directory, the error stop
// turned into a jump back, the headless backend with no keys (every wait
// then reads Esc).
inline void Prepare() {
  static bool done = false;
  if (done) return;
  done = true;
  char folder[] = "/tmp/kltt-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  plat::SetIoErrorHandler(BackToTarget);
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
