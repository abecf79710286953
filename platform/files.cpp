// Checked data files: every open, read, write, seek and close is tested at
// once, and a failure ends the program with its I/O error number.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace plat {

namespace {

int fault_countdown = -1;
IoErrorHandler error_handler = nullptr;
FilesSettledHook settled_hook = nullptr;
bool written = false;  // a file was created or written since the last hook call

void Settled() {
  if (!written) return;
  written = false;
  if (settled_hook != nullptr) settled_hook();
}

// The files open now, so that a stop handed to the handler closes them first
// and leaves no handle behind.
std::FILE* open_files[16] = {};

void TrackFile(std::FILE* f) {
  for (std::FILE*& slot : open_files) {
    if (slot == nullptr) {
      slot = f;
      return;
    }
  }
}

int CloseFile(std::FILE* f) {
  for (std::FILE*& slot : open_files)
    if (slot == f) slot = nullptr;
  return std::fclose(f);
}

void CloseEveryFile() {
  for (std::FILE*& slot : open_files) {
    if (slot != nullptr) std::fclose(slot);
    slot = nullptr;
  }
}

// True when an injected fault makes this operation fail.
bool Faulted() {
  if (fault_countdown < 0) return false;
  if (fault_countdown == 0) {
    fault_countdown = -1;
    return true;
  }
  --fault_countdown;
  return false;
}

int ErrorFromErrno(int e, int fallback) {
  switch (e) {
    case ENOENT:
      return IoFileNotFound;
    case ENOTDIR:
      return IoPathNotFound;
    case EMFILE:
    case ENFILE:
      return IoTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return IoAccessDenied;
    default:
      return fallback;
  }
}

const char* ErrorText(int code) {
  switch (code) {
    case IoFileNotFound:
      return "file not found";
    case IoPathNotFound:
      return "path not found";
    case IoTooManyFiles:
      return "too many open files";
    case IoAccessDenied:
      return "file access denied";
    case IoReadPastEnd:
      return "read past end of file";
    case IoWriteFailed:
      return "disk write error";
    default:
      return "I/O error";
  }
}

std::FILE* OpenChecked(const std::string& path, const char* mode, const std::string& name) {
  if (Faulted()) IoErrorStop(IoAccessDenied, name, "open");
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) IoErrorStop(ErrorFromErrno(errno, IoAccessDenied), name, "open");
  TrackFile(f);
  return f;
}

void SyncDirectory() {
  const int fd = ::open(".", O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

void InjectFileFault(int operations) { fault_countdown = operations; }
void SetIoErrorHandler(IoErrorHandler handler) { error_handler = handler; }
void SetFilesSettledHook(FilesSettledHook hook) { settled_hook = hook; }

void IoErrorStop(int code, const std::string& file_name, const char* operation) {
  std::fprintf(stderr, "kltt: I/O error %d (%s) on %s of %s\n", code, ErrorText(code), operation, file_name.c_str());
  std::fflush(stderr);
  if (error_handler != nullptr) {
    CloseEveryFile();
    error_handler(code);
  }
  std::exit(code);
}

// ---------------------------------------------------------------------------

void OpenRecordFile(RecordFile& file, const std::string& name, int record_size, bool read_only) {
  file.name = name;
  file.path = name;
  file.record_size = record_size;
  file.replacing = false;
  file.handle = OpenChecked(name, read_only ? "rb" : "r+b", name);
}

void CreateRecordFile(RecordFile& file, const std::string& name, int record_size) {
  file.name = name;
  file.path = name;
  file.record_size = record_size;
  file.replacing = false;
  file.handle = OpenChecked(name, "w+b", name);
  written = true;
}

void CreateReplacingFile(RecordFile& file, const std::string& name, int record_size) {
  file.name = name;
  file.path = name + ".new";
  file.record_size = record_size;
  file.replacing = true;
  file.handle = OpenChecked(file.path, "w+b", name);
  written = true;
}

void ReadRecord(RecordFile& file, int32_t n, uint8_t* data) {
  if (Faulted()) IoErrorStop(IoReadPastEnd, file.name, "read");
  if (n < 0 || std::fseek(file.handle, static_cast<long>(n) * file.record_size, SEEK_SET) != 0)
    IoErrorStop(IoReadPastEnd, file.name, "seek");
  if (std::fread(data, 1, static_cast<size_t>(file.record_size), file.handle) != static_cast<size_t>(file.record_size))
    IoErrorStop(std::ferror(file.handle) ? ErrorFromErrno(errno, IoReadPastEnd) : IoReadPastEnd, file.name, "read");
}

void WriteRecord(RecordFile& file, int32_t n, const uint8_t* data) {
  if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "write");
  if (n < 0 || std::fseek(file.handle, static_cast<long>(n) * file.record_size, SEEK_SET) != 0)
    IoErrorStop(IoReadPastEnd, file.name, "seek");
  written = true;
  if (std::fwrite(data, 1, static_cast<size_t>(file.record_size), file.handle) != static_cast<size_t>(file.record_size))
    IoErrorStop(ErrorFromErrno(errno, IoWriteFailed), file.name, "write");
}

void CloseRecordFile(RecordFile& file) {
  if (file.handle == nullptr) return;
  std::FILE* f = file.handle;
  file.handle = nullptr;
  if (Faulted()) {
    CloseFile(f);
    IoErrorStop(IoWriteFailed, file.name, "close");
  }
  if (file.replacing) {
    // The new file is complete on disk before it takes the old one's name.
    if (std::fflush(f) != 0 || ::fsync(::fileno(f)) != 0) {
      CloseFile(f);
      IoErrorStop(ErrorFromErrno(errno, IoWriteFailed), file.name, "close");
    }
  }
  if (CloseFile(f) != 0) IoErrorStop(ErrorFromErrno(errno, IoWriteFailed), file.name, "close");
  if (file.replacing) {
    if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "rename");
    if (std::rename(file.path.c_str(), file.name.c_str()) != 0)
      IoErrorStop(ErrorFromErrno(errno, IoWriteFailed), file.name, "rename");
    SyncDirectory();
    file.replacing = false;
  }
  Settled();
}

// ---------------------------------------------------------------------------

void OpenTextFile(TextFile& file, const std::string& name) {
  file.name = name;
  file.handle = OpenChecked(name, "rb", name);
}

bool ReadTextLine(TextFile& file, std::string& line, size_t max_length) {
  line.clear();
  if (Faulted()) IoErrorStop(IoReadPastEnd, file.name, "read");
  int c = std::getc(file.handle);
  if (c == EOF) {
    if (std::ferror(file.handle)) IoErrorStop(ErrorFromErrno(errno, IoReadPastEnd), file.name, "read");
    return false;
  }
  size_t total = 0;
  while (c != EOF && c != '\n') {
    if (line.size() < max_length) line.push_back(static_cast<char>(c));
    ++total;
    c = std::getc(file.handle);
  }
  if (std::ferror(file.handle)) IoErrorStop(ErrorFromErrno(errno, IoReadPastEnd), file.name, "read");
  // The CR of a CR LF ending is not part of the line.
  if (c == '\n' && total > 0 && total <= max_length && line.back() == '\r') line.pop_back();
  return true;
}

bool TextAtEnd(TextFile& file) {
  const int c = std::getc(file.handle);
  if (c == EOF) return true;
  std::ungetc(c, file.handle);
  return false;
}

void RewindTextFile(TextFile& file) {
  if (Faulted() || std::fseek(file.handle, 0, SEEK_SET) != 0) IoErrorStop(IoReadPastEnd, file.name, "reset");
  std::clearerr(file.handle);
}

void CloseTextFile(TextFile& file) {
  if (file.handle == nullptr) return;
  std::FILE* f = file.handle;
  file.handle = nullptr;
  if (CloseFile(f) != 0) IoErrorStop(IoReadPastEnd, file.name, "close");
}

// ---------------------------------------------------------------------------

void ReadFileBytes(const std::string& name, uint8_t* data, size_t count) {
  std::FILE* f = OpenChecked(name, "rb", name);
  if (Faulted() || std::fread(data, 1, count, f) != count) {
    CloseFile(f);
    IoErrorStop(IoReadPastEnd, name, "read");
  }
  if (CloseFile(f) != 0) IoErrorStop(IoReadPastEnd, name, "close");
}

void WriteFileReplacing(const std::string& name, const uint8_t* data, size_t count) {
  RecordFile file;
  CreateReplacingFile(file, name, static_cast<int>(count > 0 ? count : 1));
  if (count > 0) WriteRecord(file, 0, data);
  CloseRecordFile(file);
}

}  // namespace plat
