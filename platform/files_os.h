// The system's side of the checked data files: how a file is opened, locked,
// flushed and replaced. One implementation for POSIX systems
// (files_posix.cpp) and one for Windows (files_win32.cpp); only
// platform/files.cpp uses it, and it decides what a failure means.
// A call that fails leaves the system's reason in errno.
#pragma once

#include <cstdio>
#include <string>

namespace plat::os {

// Opens `path` with a C stdio mode ("rb", "r+b", "w+b"); always binary, and
// shared with other programs that open the same file. nullptr on failure.
std::FILE* OpenFile(const std::string& path, const char* mode);

enum class LockResult { Held, Unsupported, Failed };
// Locks the whole file, however long it grows: shared or exclusive, waiting
// for another program's lock. Unsupported: the file system has no record
// locks (one tutor then works as before).
LockResult LockWholeFile(std::FILE* f, bool exclusive);
// True when the open file is still the file `path` names (a rebuild may have
// renamed a new one over it).
bool IsFileAt(std::FILE* f, const std::string& path);

// Stdio's buffer and the system's, down to the disk.
bool SyncFile(std::FILE* f);
// Makes a rename in `folder` last (where the system needs it).
void SyncFolder(const std::string& folder);

// The file a rewrite of `name` replaces: the name itself, or the file a
// symbolic link leads to. False when the link leads nowhere.
bool FindReplacedFile(const std::string& name, std::string& target);

enum class Existing { Missing, Writable, ReadOnly };
Existing ExistingFile(const std::string& path);

// Creates a new file named `prefix` followed by six letters or digits, never
// following a planted link, with the permissions of `like` (or the default
// ones when `like` is missing); open "w+b", its name in `path`.
std::FILE* CreateTemporary(const std::string& prefix, const std::string& like, std::string& path);
// Puts `from` (a name CreateTemporary made) in place of `to` in one step: a
// reader sees the old file or the new one, never neither.
bool ReplaceFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// Removes the files of `folder` named `prefix` followed by six letters or
// digits (the temporaries CreateTemporary makes).
void RemoveTemporaries(const std::string& folder, const std::string& prefix);

}  // namespace plat::os
