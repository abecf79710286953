// The checked data files on Windows: wide-character paths (UTF-8 names
// turned into UTF-16, long ones given the \\?\ prefix), files shared for
// reading, writing and deleting so that a second tutor opens them too,
// LockFileEx byte-range locks over the whole file, FlushFileBuffers, and a
// rename that replaces the old file in one step.
//
// The lock covers bytes 0 to 2^64-1, the largest range Windows knows: a
// Samba server maps it to a POSIX lock from 0 to the end of any file (it
// clips a range past the largest offset its system has), which is the lock
// a Linux tutor takes with fcntl (start 0, length 0), so a Windows tutor and
// a Linux one on the same share exclude each other. Wine maps it the same
// way onto an fcntl lock on the Linux side. A Linux tutor on a cifs mount of
// a Windows server sends its fcntl lock as an SMB lock from 0 over the
// largest range the client knows, which overlaps this one.
#ifdef _WIN32
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <windows.h>
// windows.h names ReplaceFileW so; ours is another function.
#undef ReplaceFile
// After windows.h:
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/files_os.h"

namespace plat::os {

namespace {

// errno from the system's last error, in the numbers files.cpp reads.
void SetErrnoFrom(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      errno = ENOTDIR;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
      errno = EOPNOTSUPP;
      break;
    case ERROR_NOT_LOCKED:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOLCK;
      break;
    // A share that went away: the server, the network or the connection.
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_HOST_UNREACHABLE:
    case ERROR_REM_NOT_LIST:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETWORK_BUSY:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_SEM_TIMEOUT:
      errno = ENETDOWN;
      break;
    default:
      errno = EIO;
      break;
  }
}

void SetErrnoFromLast() { SetErrnoFrom(GetLastError()); }

// A UTF-8 name as Windows takes it: UTF-16, backslashes, and for a long
// one the whole path behind \\?\ (or \\?\UNC\ for \\server\share), which
// lifts the 260-character limit.
std::wstring Wide(const std::string& path) {
  std::wstring wide;
  if (!path.empty()) {
    UINT code_page = CP_UTF8;
    int n =
        MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()), nullptr, 0);
    if (n == 0) {
      // Not UTF-8: the name as the system's own code page writes it.
      code_page = CP_ACP;
      n = MultiByteToWideChar(code_page, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    }
    wide.resize(static_cast<size_t>(n));
    MultiByteToWideChar(code_page, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
  }
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

std::wstring WidePath(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;
  // A name that is short now may still be long once the current folder
  // stands before it.
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0 || needed < MAX_PATH - 12) return wide;
  std::wstring full(needed, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (got == 0 || got >= needed) return wide;
  full.resize(got);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string Utf8(const std::wstring& wide) {
  std::string narrow;
  if (wide.empty()) return narrow;
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  narrow.resize(static_cast<size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FileRenameInfoEx, which the headers name only for newer targets.
constexpr auto RenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

HANDLE HandleOf(std::FILE* f) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))); }

// A stdio stream, binary, on a handle of our own; the handle is closed on
// failure.
std::FILE* StreamOn(HANDLE h, bool read_only, const char* mode) {
  const int append = mode[0] == 'a' ? _O_APPEND : 0;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), (read_only ? _O_RDONLY : _O_RDWR) | append | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    errno = EMFILE;
    return nullptr;
  }
  std::FILE* f = _fdopen(fd, mode);
  if (f == nullptr) {
    const int e = errno;
    _close(fd);
    errno = e;
  }
  return f;
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x = {};
  BY_HANDLE_FILE_INFORMATION y = {};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// A handle that only asks about the file (no reading or writing).
HANDLE QueryHandle(const std::wstring& path, DWORD access = 0) {
  return CreateFileW(path.c_str(), access, ShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// `prefix` and six letters or digits picked at random.
std::string NewTemporaryName(const std::string& prefix) {
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 pick(std::random_device{}() ^ GetCurrentProcessId() ^ static_cast<unsigned>(GetTickCount64()));
  std::string name = prefix;
  for (int i = 0; i < 6; ++i) name += Letters[pick() % (sizeof Letters - 1)];
  return name;
}

// How often, and how far apart, an open of a missing file is tried again:
// while another tutor replaces the file, its name is gone for a moment.
constexpr int MissingRetries = 10;
constexpr DWORD MissingRetryMs = 20;

// Windows locks are mandatory: a file another tutor holds write-locked
// cannot be read meanwhile, where a POSIX system would let the read through.
// A file opened for reading alone is held read-locked until it is closed,
// which waits for the writer's turn to end, as a locked open waits. The wait
// is bounded, so that a lock this program holds itself cannot hang it; the
// file is then read as it stands.
constexpr int ReaderWaits = 500;
constexpr DWORD ReaderWaitMs = 20;

void WaitForWriters(HANDLE h) {
  for (int attempt = 0; attempt < ReaderWaits; ++attempt) {
    OVERLAPPED from_start = {};
    if (LockFileEx(h, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from_start)) return;
    if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING) return;
    Sleep(ReaderWaitMs);
  }
}

}  // namespace

std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::string m = mode;
  const bool read_only = m.find('+') == std::string::npos && m[0] == 'r';
  const DWORD access = read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = m[0] == 'w' ? CREATE_ALWAYS : m[0] == 'a' ? OPEN_ALWAYS : OPEN_EXISTING;
  const std::wstring wide = WidePath(path);
  // Only a file is opened: a folder is refused by name, a device or a pipe
  // by its handle's type, before anything is read or written.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    errno = EISDIR;
    return nullptr;
  }
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0;; ++attempt) {
    h = CreateFileW(wide.c_str(), access, ShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) break;
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND || attempt == MissingRetries) {
      SetErrnoFrom(error);
      return nullptr;
    }
    Sleep(MissingRetryMs);
  }
  const DWORD type = GetFileType(h);
  if (type != FILE_TYPE_DISK) {
    CloseHandle(h);
    errno = type == FILE_TYPE_CHAR ? ENODEV : ESPIPE;
    return nullptr;
  }
  if (read_only) WaitForWriters(h);
  return StreamOn(h, read_only, read_only ? "rb" : m[0] == 'w' ? "w+b" : m[0] == 'a' ? "a+b" : "r+b");
}

LockResult LockWholeFile(std::FILE* f, bool exclusive) {
  OVERLAPPED from_start = {};
  if (LockFileEx(HandleOf(f), exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0, 0, MAXDWORD, MAXDWORD, &from_start))
    return LockResult::Held;
  const DWORD error = GetLastError();
  SetErrnoFrom(error);
  if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) return LockResult::Unsupported;
  return LockResult::Failed;
}

bool IsFileAt(std::FILE* f, const std::string& path) {
  const HANDLE named = QueryHandle(WidePath(path));
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = SameFile(HandleOf(f), named);
  CloseHandle(named);
  return same;
}

bool SyncFile(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
  if (FlushFileBuffers(HandleOf(f))) return true;
  SetErrnoFromLast();
  return false;
}

// NTFS and SMB keep a rename once MoveFileEx returns with
// MOVEFILE_WRITE_THROUGH; a folder has nothing more to flush.
void SyncFolder(const std::string&) {}

bool FindReplacedFile(const std::string& name, std::string& target) {
  target = name;
  const std::wstring wide = WidePath(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return true;
  // A symbolic link: the file it leads to.
  const HANDLE h = QueryHandle(wide);
  if (h == INVALID_HANDLE_VALUE) {
    SetErrnoFromLast();
    return false;
  }
  std::wstring final_path(32768, L'\0');
  const DWORD n =
      GetFinalPathNameByHandleW(h, final_path.data(), static_cast<DWORD>(final_path.size()), FILE_NAME_NORMALIZED);
  CloseHandle(h);
  if (n == 0 || n >= final_path.size()) return false;
  final_path.resize(n);
  target = Utf8(final_path);
  return true;
}

Existing ExistingFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Existing::Missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Existing::NotRegular;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? Existing::ReadOnly : Existing::Writable;
}

// The new file takes the folder's permissions (Windows inherits them from
// the folder), and never replaces a file already there.
std::FILE* CreateTemporary(const std::string& prefix, const std::string&, std::string& path) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = NewTemporaryName(prefix);
    const HANDLE h = CreateFileW(WidePath(name).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, ShareAll, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      SetErrnoFrom(error);
      return nullptr;
    }
    std::FILE* f = StreamOn(h, false, "w+b");
    if (f == nullptr) {
      const int e = errno;
      DeleteFileW(WidePath(name).c_str());
      errno = e;
      return nullptr;
    }
    path = name;
    return f;
  }
  errno = EEXIST;
  return nullptr;
}

namespace {

// A rename that a program holding the file for a moment (a virus scanner,
// the search indexer, another tutor's open without delete sharing) refuses
// is tried again, for about a second.
constexpr int BusyRetries = 50;
constexpr DWORD BusyRetryMs = 20;

bool ReplaceOnce(const std::string& from, const std::string& to) {
  const std::wstring source = WidePath(from);
  const std::wstring target = WidePath(to);
  // Windows 10 and later: the new file takes the name at once even where
  // another program (another tutor) still has the old one open, as a rename
  // does on Linux.
  const HANDLE h = QueryHandle(source, DELETE | SYNCHRONIZE);
  if (h != INVALID_HANDLE_VALUE) {
    const size_t bytes = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
    std::vector<uint8_t> block(bytes, 0);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(block.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::copy(target.begin(), target.end(), info->FileName);
    const bool renamed = SetFileInformationByHandle(h, RenameInfoEx, info, static_cast<DWORD>(bytes));
    CloseHandle(h);
    if (renamed) return true;
  }
  // Older systems and servers: the classic rename over the old file.
  constexpr DWORD Lasting = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
  if (MoveFileExW(source.c_str(), target.c_str(), Lasting)) return true;
  const DWORD error = GetLastError();
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
    SetErrnoFrom(error);
    return false;
  }
  // The old file is open (another tutor reads it, or this one holds its
  // lock), so it cannot be replaced by name; it can be renamed, being shared
  // for deleting. It steps aside under a temporary name of its own (from's
  // prefix and six new letters, so that a stop midway leaves nothing the
  // next rewrite does not remove), the new file takes the name, and the old
  // one goes when its last handle closes. A program opening the name in
  // between finds nothing for a moment: OpenFile tries again.
  const std::string aside = NewTemporaryName(from.substr(0, from.size() - 6));
  const std::wstring wide_aside = WidePath(aside);
  if (!MoveFileExW(target.c_str(), wide_aside.c_str(), MOVEFILE_WRITE_THROUGH)) {
    SetErrnoFromLast();
    return false;
  }
  if (!MoveFileExW(source.c_str(), target.c_str(), Lasting)) {
    const DWORD failed = GetLastError();
    MoveFileExW(wide_aside.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    SetErrnoFrom(failed);
    return false;
  }
  DeleteFileW(wide_aside.c_str());
  return true;
}

}  // namespace

bool ReplaceFile(const std::string& from, const std::string& to) {
  for (int attempt = 0;; ++attempt) {
    if (ReplaceOnce(from, to)) return true;
    if (errno != EACCES || attempt == BusyRetries) return false;
    Sleep(BusyRetryMs);
  }
}

void RemoveFile(const std::string& path) { DeleteFileW(WidePath(path).c_str()); }

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
    errno = EEXIST;
  } else {
    SetErrnoFrom(error);
  }
  return false;
}

void RemoveTemporaries(const std::string& folder, const std::string& prefix) {
  const std::wstring wide_folder = WidePath(folder);
  const std::wstring wide_prefix = Wide(prefix);
  WIN32_FIND_DATAW found = {};
  const HANDLE search = FindFirstFileW((wide_folder + L"\\" + wide_prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name.size() != wide_prefix.size() + 6 || name.compare(0, wide_prefix.size(), wide_prefix) != 0) continue;
    bool suffix_ok = true;
    for (size_t i = wide_prefix.size(); i < name.size(); ++i)
      suffix_ok = suffix_ok && iswalnum(name[i]) && name[i] < 128;
    if (suffix_ok) DeleteFileW((wide_folder + L"\\" + name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace plat::os
#endif
