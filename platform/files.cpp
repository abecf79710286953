// Checked data files: every open, read, write, seek and close is tested at
// once, and a failure ends the program with its I/O error number.
//
// Record files are unbuffered, so the writes reach the file in the order the
// program makes them. A file that is replaced is written whole under a
// unique temporary name beside it (never following a planted link),
// flushed, put in place of the old file in one step and the folder flushed;
// a name that is a symbolic link is replaced at its target, so the link
// stays a link. What the system does for each step is in files_os.h.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/files_os.h"
#include "platform/hooks.h"
#include "platform/platform.h"

namespace plat {

namespace {

int fault_countdown = -1;
IoErrorHandler error_handler = nullptr;
IoErrorNotice error_notice = nullptr;
IoErrorNotice warning_notice = nullptr;
LockHook lock_hook = nullptr;
FilesSettledHook settled_hook = nullptr;

// The files open now, so that a stop handed to the handler closes them first
// and leaves no handle behind; a temporary file that is open is removed at a
// stop, so a failed rewrite leaves nothing behind.
struct OpenFile {
  std::FILE* handle = nullptr;
  std::string temporary;
};
OpenFile open_files[16];

void TrackFile(std::FILE* f, const std::string& temporary = "") {
  for (OpenFile& slot : open_files) {
    if (slot.handle == nullptr) {
      slot.handle = f;
      slot.temporary = temporary;
      return;
    }
  }
}

// Forgets the handle (and its temporary name, which is then renamed or
// removed by the caller).
int CloseFile(std::FILE* f) {
  for (OpenFile& slot : open_files) {
    if (slot.handle == f) {
      slot.handle = nullptr;
      slot.temporary.clear();
    }
  }
  return std::fclose(f);
}

void CloseEveryFile() {
  for (OpenFile& slot : open_files) {
    if (slot.handle != nullptr) std::fclose(slot.handle);
    if (!slot.temporary.empty()) os::RemoveFile(slot.temporary);
    slot.handle = nullptr;
    slot.temporary.clear();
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

// Errno values of our own for causes the system has no number for.
constexpr int ReadOnlyFile = -1;
constexpr int NotRegularFile = -2;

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
    case ENODEV:
    case ESPIPE:
    case ETXTBSY:
      return IoAccessDenied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return IoWriteFailed;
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

// What the system said, in the words a teacher would look for.
std::string CauseText(int e) {
  switch (e) {
    case 0:
      return "";
    case ENOSPC:
      return "no space left on the disk";
#ifdef EDQUOT
    case EDQUOT:
      return "disk quota exceeded";
#endif
    case ENETDOWN:
      return "the network share is offline or out of reach";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "read-only file system";
    case EISDIR:
      return "it is a folder, not a file";
    case ENODEV:
      return "it is a device, not a file";
    case ESPIPE:
      return "it is a pipe or a socket, not a file";
    case EIO:
      return "input/output error, the disk or the network share failed";
    case ENOLCK:
      return "no locks available";
    case NotRegularFile:
      return "it is not a regular file (a folder, a pipe, a device or a socket)";
    default:
      return std::strerror(e);
  }
}

[[noreturn]] void StopWithErrno(int fallback, const std::string& name, const char* operation) {
  const int e = errno;
  IoErrorStop(ErrorFromErrno(e, fallback), name, operation, e);
}

void Unbuffered(std::FILE* f) { std::setvbuf(f, nullptr, _IONBF, 0); }

std::string BaseName(const std::string& path);

// A data file that is a symbolic link is used only when the link leads to a
// file of the same name (a class folder that links Student.dtb to the
// share's Student.dtb); one that leads to a file of another name is refused,
// and its target is neither read nor written. Gives the file the name
// stands for.
std::string AcceptedTarget(const std::string& name, const char* operation) {
  std::string target;
  if (!os::FindReplacedFile(name, target)) {
    errno = ENOENT;
    StopWithErrno(IoFileNotFound, name + " (a symbolic link that leads nowhere)", operation);
  }
  if (target != name && BaseName(target) != BaseName(name))
    IoErrorStop(IoAccessDenied, name + " (a symbolic link to " + target + ", a file of another name)", operation);
  return target;
}

std::FILE* OpenChecked(const std::string& path, const char* mode, const std::string& name) {
  if (Faulted()) IoErrorStop(IoAccessDenied, name, "open");
  const std::string target = AcceptedTarget(path, "open");
  std::FILE* f = os::OpenFile(path, mode);
  if (f == nullptr) StopWithErrno(IoAccessDenied, name, "open");
  TrackFile(f);
  // The link may have been changed between the look and the open.
  if (target != path && !os::IsFileAt(f, target))
    IoErrorStop(IoAccessDenied, name + " (a symbolic link that changed while it was opened)", "open");
  return f;
}

// Windows names may use either slash.
#ifdef _WIN32
constexpr const char* Slashes = "/\\";
#else
constexpr const char* Slashes = "/";
#endif

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of(Slashes);
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of(Slashes);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A rewrite of `target` writes beside it under this name followed by six
// letters or digits: "." + its base name + ".".
std::string TemporaryPrefix(const std::string& target) {
  const std::string base = BaseName(target);
  return target.substr(0, target.size() - base.size()) + "." + base + ".";
}

// Every field of a record file about to be opened as `name`, afresh.
void StartRecordFile(RecordFile& file, const std::string& name, int record_size) {
  RecordFile fresh;
  fresh.name = name;
  fresh.path = name;
  fresh.record_size = record_size;
  file = std::move(fresh);
}

void Settled() {
  if (settled_hook != nullptr) settled_hook();
}

}  // namespace

void InjectFileFault(int operations) { fault_countdown = operations; }
void SetIoErrorHandler(IoErrorHandler handler) { error_handler = handler; }
void SetIoErrorNotice(IoErrorNotice notice) { error_notice = notice; }
void SetFilesSettledHook(FilesSettledHook hook) { settled_hook = hook; }
void SetFileWarningNotice(IoErrorNotice notice) { warning_notice = notice; }
void SetLockHook(LockHook hook) { lock_hook = hook; }

void FileWarning(const std::string& message) {
  std::fprintf(stderr, "kltt: %s\n", message.c_str());
  std::fflush(stderr);
  if (warning_notice != nullptr) warning_notice(message);
}

bool FileExists(const std::string& name) { return os::ExistingFile(name) != os::Existing::Missing; }
bool FileWritable(const std::string& name) { return os::ExistingFile(name) == os::Existing::Writable; }

void IoErrorStop(int code, const std::string& file_name, const char* operation, int cause) {
  const std::string because = cause == ReadOnlyFile ? "the file is read-only" : CauseText(cause);
  // A failure the table of error numbers has no entry for (an input/output
  // error of the disk or the share, a lock the system refused) is named in
  // the system's own words, not by the number it falls back to.
  constexpr int Unlisted = -1000;
  const bool listed = cause <= 0 || ErrorFromErrno(cause, Unlisted) != Unlisted;
  const std::string what = listed ? ErrorText(code) : because;
  std::string line = "I/O error " + std::to_string(code) + " (" + what + ") on " + operation + " of " + file_name;
  if (listed && !because.empty() && because != ErrorText(code) && cause != ENOENT) line += ": " + because;
  std::fprintf(stderr, "kltt: %s\n", line.c_str());
  std::fflush(stderr);
  // Files first: nothing half written is left behind, and no lock is held
  // while a message waits for a person.
  CloseEveryFile();
  if (error_handler != nullptr) error_handler(code);
  if (error_notice != nullptr) error_notice(line);
  std::exit(code);
}

// ---------------------------------------------------------------------------

void OpenRecordFile(RecordFile& file, const std::string& name, int record_size, bool read_only) {
  StartRecordFile(file, name, record_size);
  file.handle = OpenChecked(name, read_only ? "rb" : "r+b", name);
  Unbuffered(file.handle);
}

void OpenLockedRecordFile(RecordFile& file, const std::string& name, int record_size, bool read_only) {
  for (;;) {
    OpenRecordFile(file, name, record_size, read_only);
    if (lock_hook != nullptr) lock_hook(name, false);
    if (Faulted()) IoErrorStop(IoAccessDenied, name, "lock");
    const os::LockResult lock = os::LockWholeFile(file.handle, !read_only);
    if (lock == os::LockResult::Failed) StopWithErrno(IoAccessDenied, name, "lock");
    const bool held = lock == os::LockResult::Held;
    if (held && lock_hook != nullptr) lock_hook(name, true);
    // Still the file of that name? A rebuild may have renamed a new one over
    // it while this program waited.
    if (!held || os::IsFileAt(file.handle, name)) {
      file.locked = held && !read_only;
      return;
    }
    file.locked = false;
    CloseRecordFile(file);
  }
}

void CreateRecordFile(RecordFile& file, const std::string& name, int record_size) {
  StartRecordFile(file, name, record_size);
  file.handle = OpenChecked(name, "w+b", name);
  Unbuffered(file.handle);
}

void CreateReplacingFile(RecordFile& file, const std::string& name, int record_size) {
  StartRecordFile(file, name, record_size);
  file.replacing = true;
  // A link is replaced at its target, which must have the link's name.
  file.target = AcceptedTarget(name, "write");
  // The new file gets the old one's permissions; a read-only file is left
  // as it is, and only a regular file is replaced.
  const os::Existing existing = os::ExistingFile(file.target);
  if (existing == os::Existing::ReadOnly) IoErrorStop(IoAccessDenied, name, "write", ReadOnlyFile);
  if (existing == os::Existing::NotRegular) IoErrorStop(IoAccessDenied, name, "write", NotRegularFile);
  const std::string temporary_of = "a temporary file for " + name;
  if (Faulted()) IoErrorStop(IoAccessDenied, temporary_of, "creation");
  std::FILE* f = os::CreateTemporary(TemporaryPrefix(file.target), file.target, file.path);
  if (f == nullptr) StopWithErrno(IoAccessDenied, temporary_of, "creation");
  TrackFile(f, file.path);
  Unbuffered(f);
  file.handle = f;
}

void RemoveLeftTemporaries(const std::string& name) {
  std::string target;
  if (!os::FindReplacedFile(name, target)) return;
  // The names CreateReplacingFile makes, within the folder.
  os::RemoveTemporaries(FolderOf(target), BaseName(TemporaryPrefix(target)));
}

void ReadRecord(RecordFile& file, int32_t n, uint8_t* data) {
  if (Faulted()) IoErrorStop(IoReadPastEnd, file.name, "read");
  if (n < 0 || std::fseek(file.handle, static_cast<long>(n) * file.record_size, SEEK_SET) != 0)
    IoErrorStop(IoReadPastEnd, file.name, "seek");
  if (std::fread(data, 1, static_cast<size_t>(file.record_size), file.handle) !=
      static_cast<size_t>(file.record_size)) {
    if (std::ferror(file.handle)) StopWithErrno(IoReadPastEnd, file.name, "read");
    IoErrorStop(IoReadPastEnd, file.name, "read");
  }
}

void ReadAllRecords(RecordFile& file, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (Faulted()) IoErrorStop(IoReadPastEnd, file.name, "read");
  if (std::fseek(file.handle, 0, SEEK_SET) != 0) StopWithErrno(IoReadPastEnd, file.name, "seek");
  uint8_t chunk[16384];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.handle);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.handle)) StopWithErrno(IoReadPastEnd, file.name, "read");
  bytes.resize(bytes.size() / static_cast<size_t>(file.record_size) * static_cast<size_t>(file.record_size));
}

void WriteRecord(RecordFile& file, int32_t n, const uint8_t* data) {
  if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "write");
  if (n < 0 || std::fseek(file.handle, static_cast<long>(n) * file.record_size, SEEK_SET) != 0)
    IoErrorStop(IoReadPastEnd, file.name, "seek");
  if (std::fwrite(data, 1, static_cast<size_t>(file.record_size), file.handle) != static_cast<size_t>(file.record_size))
    StopWithErrno(IoWriteFailed, file.name, "write");
}

void SyncRecordFile(RecordFile& file) {
  if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "flush");
  if (!os::SyncFile(file.handle)) StopWithErrno(IoWriteFailed, file.name, "flush");
}

void CloseRecordFile(RecordFile& file) {
  if (file.handle == nullptr) return;
  std::FILE* f = file.handle;
  const bool settles = file.locked;
  if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "close");
  if (file.replacing) {
    // The new file is complete on disk before it takes the old one's name.
    if (!os::SyncFile(f)) StopWithErrno(IoWriteFailed, file.name, "close");
    if (Faulted()) IoErrorStop(IoWriteFailed, file.name, "rename");
    if (!os::ReplaceFile(file.path, file.target)) StopWithErrno(IoWriteFailed, file.name, "rename");
    // Renamed: nothing to remove at a stop from here on.
    for (OpenFile& slot : open_files)
      if (slot.handle == f) slot.temporary.clear();
    os::SyncFolder(FolderOf(file.target));
    file.replacing = false;
  }
  file.handle = nullptr;
  file.locked = false;
  if (CloseFile(f) != 0) StopWithErrno(IoWriteFailed, file.name, "close");
  if (settles) Settled();
}

std::string KeepDamagedCopy(RecordFile& file) {
  // Written whole under a temporary name, then given its own name only when
  // that is free: a copy cut short by a crash never stands under the name.
  const std::string copy_of = "a copy of the damaged " + file.name;
  if (Faulted()) IoErrorStop(IoAccessDenied, copy_of, "creation");
  std::string temporary;
  std::FILE* copy = os::CreateTemporary(TemporaryPrefix(file.name), file.name, temporary);
  if (copy == nullptr) StopWithErrno(IoAccessDenied, copy_of, "creation");
  TrackFile(copy, temporary);
  if (std::fseek(file.handle, 0, SEEK_SET) != 0) StopWithErrno(IoReadPastEnd, file.name, "seek");
  uint8_t chunk[16384];
  for (;;) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file.handle);
    if (got > 0 && std::fwrite(chunk, 1, got, copy) != got) StopWithErrno(IoWriteFailed, copy_of, "write");
    if (got < sizeof chunk) break;
  }
  if (std::ferror(file.handle)) StopWithErrno(IoReadPastEnd, file.name, "read");
  if (!os::SyncFile(copy)) StopWithErrno(IoWriteFailed, copy_of, "flush");
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  const std::string base = file.name + ".damaged-" + stamp;
  std::string copy_name = base;
  for (int n = 2; !os::RenameNoReplace(temporary, copy_name); ++n) {
    if (errno != EEXIST || n > 999) StopWithErrno(IoWriteFailed, copy_of, "rename");
    copy_name = base + "-" + std::to_string(n);
  }
  for (OpenFile& slot : open_files)
    if (slot.handle == copy) slot.temporary.clear();
  os::SyncFolder(FolderOf(copy_name));
  if (CloseFile(copy) != 0) StopWithErrno(IoWriteFailed, copy_name, "close");
  return copy_name;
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
    if (std::ferror(file.handle)) StopWithErrno(IoReadPastEnd, file.name, "read");
    return false;
  }
  size_t total = 0;
  while (c != EOF && c != '\n') {
    if (line.size() < max_length) line.push_back(static_cast<char>(c));
    ++total;
    c = std::getc(file.handle);
  }
  if (std::ferror(file.handle)) StopWithErrno(IoReadPastEnd, file.name, "read");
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
  if (CloseFile(f) != 0) StopWithErrno(IoAccessDenied, file.name, "close");
}

// ---------------------------------------------------------------------------

void ReadFileBytes(const std::string& name, uint8_t* data, size_t count) {
  std::FILE* f = OpenChecked(name, "rb", name);
  if (Faulted()) IoErrorStop(IoReadPastEnd, name, "read");
  if (std::fread(data, 1, count, f) != count) {
    if (std::ferror(f)) StopWithErrno(IoReadPastEnd, name, "read");
    IoErrorStop(IoReadPastEnd, name, "read");
  }
  if (CloseFile(f) != 0) StopWithErrno(IoAccessDenied, name, "close");
}

void WriteFileReplacing(const std::string& name, const uint8_t* data, size_t count, bool lock) {
  // The lock is taken on the old file, which the rename then replaces: a
  // second writer waiting for it finds the new file under the name and
  // takes its turn on that one.
  RecordFile old_file;
  if (lock) {
    const os::Existing existing = os::ExistingFile(name);
    if (existing != os::Existing::Missing) {
      if (existing == os::Existing::ReadOnly) IoErrorStop(IoAccessDenied, name, "write", ReadOnlyFile);
      if (existing == os::Existing::NotRegular) IoErrorStop(IoAccessDenied, name, "write", NotRegularFile);
      OpenLockedRecordFile(old_file, name, 1, false);
      if (old_file.locked) RemoveLeftTemporaries(name);
    }
  }
  RecordFile file;
  CreateReplacingFile(file, name, static_cast<int>(count > 0 ? count : 1));
  if (count > 0) WriteRecord(file, 0, data);
  CloseRecordFile(file);
  if (old_file.handle != nullptr) {
    CloseRecordFile(old_file);
  } else if (lock) {
    Settled();
  }
}

}  // namespace plat

// ---------------------------------------------------------------------------

namespace plat {

bool AppendFileLine(const std::string& name, const char* data, size_t count, int& cause) {
  cause = 0;
  if (Faulted()) {
    cause = EIO;
    return false;
  }
  std::FILE* f = os::OpenFile(name, "a+b");
  if (f == nullptr) {
    cause = errno;
    return false;
  }
  TrackFile(f);
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = size >= 0;
  std::string line;
  if (ok && size > 0 && std::fseek(f, size - 1, SEEK_SET) == 0 && std::getc(f) != '\n') line += '\n';
  line.append(data, count);
  // In append mode every write goes to the end, whatever was read.
  ok = ok && std::fseek(f, 0, SEEK_END) == 0 && std::fwrite(line.data(), 1, line.size(), f) == line.size() &&
       std::fflush(f) == 0;
  if (!ok) cause = errno != 0 ? errno : EIO;
  if (CloseFile(f) != 0 && ok) {
    cause = errno;
    ok = false;
  }
  return ok;
}

bool ReadFilePart(const std::string& name, uint64_t offset, uint8_t* data, size_t count, size_t& got) {
  got = 0;
  std::FILE* f = os::OpenFile(name, "rb");
  if (f == nullptr) return false;
  TrackFile(f);
  bool ok = std::fseek(f, static_cast<long>(offset), SEEK_SET) == 0;
  if (ok) {
    got = std::fread(data, 1, count, f);
    ok = !std::ferror(f);
  }
  CloseFile(f);
  return ok;
}

std::string IoCauseText(int cause) { return cause == 0 ? ErrorText(IoWriteFailed) : CauseText(cause); }

}  // namespace plat
