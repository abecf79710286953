// The test and fault hooks of the platform: PNG screenshots, injected file
// faults and the error handler that tests, the replay tool and the fuzz
// targets use. The tutor itself never calls them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------------------
// [SECTION] Screenshots
// ---------------------------------------------------------------------------

// Writes the screen (or `pixels`, 640x480 colour indices) as a 16-colour
// paletted PNG; false on failure.
bool WritePng(const std::string& path, const uint8_t* pixels = nullptr);
// Reads a paletted PNG written by WritePng into 640x480 colour indices.
bool ReadPng(const std::string& path, std::vector<uint8_t>& pixels);

// ---------------------------------------------------------------------------
// [SECTION] File faults and the error handler
// ---------------------------------------------------------------------------

// The next `operations` checked file operations succeed and the one after
// fails as a write or read error would (negative: no fault).
void InjectFileFault(int operations);
// Called by IoErrorStop instead of ending the program, after the error line
// is written and every data file still open is closed. It must not return:
// a fuzz target's handler leaves by throwing to the target's entry.
using IoErrorHandler = void (*)(int code);
void SetIoErrorHandler(IoErrorHandler handler);
// Called right before each lock call on a data file (held false) and right
// after the lock is held (held true), with the file's name: a test holds a
// program there while another one works on the same files.
using LockHook = void (*)(const std::string& name, bool held);
void SetLockHook(LockHook hook);

}  // namespace plat
