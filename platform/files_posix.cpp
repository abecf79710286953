// The checked data files on a POSIX system: fcntl record locks, fsync, and
// rename for an atomic replace.
#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/files_os.h"

namespace plat::os {

// Gives stdio streams on regular files to its callers, and the locking, flushing and renaming that
// let a data file be rewritten without a reader seeing half of it. A rewrite runs in order:
// FindReplacedFile picks the real target, CreateTemporary makes a file whose name ReplaceFile can
// move over it, SyncFile must come before that rename, and SyncFolder after it. The functions
// share no state beyond errno, so the cleanup in OpenFile and CreateTemporary saves it first.
std::FILE* OpenFile(const std::string& path, const char* mode) {
  const std::string m = mode;
  int flags = O_RDONLY;
  if (m.find('w') != std::string::npos) {
    flags = O_RDWR | O_CREAT | O_TRUNC;
  } else if (m.find('a') != std::string::npos) {
    flags = O_RDWR | O_CREAT | O_APPEND;
  } else if (m.find('+') != std::string::npos) {
    flags = O_RDWR;
  }
  // A FIFO or a device would make the open (or the first read) wait for
  // ever: opened without blocking, and only kept when it is a regular file.
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  struct stat st = {};
  if (fd < 0) {
    // A socket cannot be opened at all.
    if (errno == ENXIO && ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) errno = ESPIPE;
    return nullptr;
  }
  int refused = 0;
  if (::fstat(fd, &st) != 0) {
    refused = errno;
  } else if (S_ISDIR(st.st_mode)) {
    refused = EISDIR;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    refused = ENODEV;
  } else if (!S_ISREG(st.st_mode)) {
    refused = ESPIPE;
  } else {
    // The flags are read first so that O_APPEND survives when O_NONBLOCK is taken away.
    const int open_flags = ::fcntl(fd, F_GETFL);
    if (open_flags < 0 || ::fcntl(fd, F_SETFL, open_flags & ~O_NONBLOCK) != 0) refused = errno;
  }
  std::FILE* f = refused == 0 ? ::fdopen(fd, mode) : nullptr;
  if (f == nullptr) {
    // fdopen takes over the descriptor only when it succeeds, so here it is still ours to close;
    // its errno is kept because close may change it.
    if (refused == 0) refused = errno;
    ::close(fd);
    errno = refused;
  }
  return f;
}

// A shared lock needs a stream open for reading and an exclusive one a stream open for writing;
// otherwise fcntl fails with EBADF, which gives Failed.
LockResult LockWholeFile(std::FILE* f, bool exclusive) {
  struct flock lock = {};
  lock.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // the whole file, however long it grows
  while (::fcntl(::fileno(f), F_SETLKW, &lock) != 0) {
    // A signal ended the wait, not the lock: ask again.
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return LockResult::Unsupported;
    return LockResult::Failed;
  }
  return LockResult::Held;
}

// Device and inode together identify a file. The path is looked up with stat, not opened, because
// closing another descriptor of the same file would drop this process's fcntl locks on it.
bool IsFileAt(std::FILE* f, const std::string& path) {
  struct stat open_file = {};
  struct stat named_file = {};
  return ::fstat(::fileno(f), &open_file) == 0 && ::stat(path.c_str(), &named_file) == 0 &&
         open_file.st_dev == named_file.st_dev && open_file.st_ino == named_file.st_ino;
}

bool SyncFile(std::FILE* f) { return std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0; }

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

bool FindReplacedFile(const std::string& name, std::string& target) {
  struct stat st = {};
  // lstat looks at the link itself. A name that does not exist yet also counts as its own target,
  // so a first write works.
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
    target = name;
    return true;
  }
  char resolved[PATH_MAX];
  if (::realpath(name.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

Existing ExistingFile(const std::string& path) {
  struct stat st = {};
  if (::stat(path.c_str(), &st) != 0) return Existing::Missing;
  if (!S_ISREG(st.st_mode)) return Existing::NotRegular;
  // Any write bit counts, whoever it belongs to: 0444 is ReadOnly, 0644 and 0464 are Writable.
  return (st.st_mode & 0222) == 0 ? Existing::ReadOnly : Existing::Writable;
}

std::FILE* CreateTemporary(const std::string& prefix, const std::string& like, std::string& path) {
  mode_t mode = 0;
  struct stat old_file = {};
  if (::stat(like.c_str(), &old_file) == 0) {
    mode = old_file.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is put back at once. With a mask of 022 the mode
    // becomes 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  std::string pattern = prefix + "XXXXXX";
  // mkostemp writes the chosen letters into `pattern` and creates the file with mode 0600; the
  // fchmod below then sets the wanted mode, which the umask does not cut.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "w+b");
  if (f == nullptr || ::fchmod(fd, mode) != 0) {
    const int e = errno;
    // fclose closes the descriptor too, so only one of the two may run.
    if (f != nullptr) {
      std::fclose(f);
    } else {
      ::close(fd);
    }
    ::unlink(pattern.c_str());
    errno = e;
    return nullptr;
  }
  path = pattern;
  return f;
}

// rename works only within one file system, so the temporary's prefix must lie on the same one as
// `to`.
bool ReplaceFile(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }

void RemoveFile(const std::string& path) { ::unlink(path.c_str()); }

bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL or ENOSYS means that the file system or kernel lacks this call, so the next way is
  // tried; any other error, such as EEXIST, is the answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A second name, then the first one removed.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // A file system without second names (a page's storage, where one program
  // runs): the name is looked at first.
  struct stat st = {};
  // lstat, so that a link leading nowhere still counts as a taken name.
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

void RemoveTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entry_name = entry->d_name;
    // `prefix` is a bare file name, since entries carry no folder. With "a.tmp-" (6 characters)
    // only names of 12 pass, such as "a.tmp-Q7x2Lm".
    if (entry_name.size() != prefix.size() + 6 || entry_name.compare(0, prefix.size(), prefix) != 0) continue;
    const bool suffix_ok =
        std::all_of(entry_name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), entry_name.end(),
                    [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
    // The name is taken relative to the open folder, and the flag 0 makes unlinkat refuse a
    // subfolder.
    if (suffix_ok) ::unlinkat(::dirfd(dir), entry_name.c_str(), 0);
  }
  ::closedir(dir);
}

}  // namespace plat::os
#endif
