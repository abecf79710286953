// The system's side of the checked data files: how a file is opened, locked,
// flushed and replaced. One implementation for POSIX systems
// (files_posix.cpp) and one for Windows (files_win32.cpp); only
// platform/files.cpp uses it, and it decides what a failure means.
// A call that fails leaves the system's reason in errno.
#pragma once

#include <cstdio>
#include <string>

namespace plat::os {

// Opens `path` with a C stdio mode ("rb", "r+b", "w+b", "a+b"); always binary, and
// shared with other programs that open the same file. nullptr on failure.
// Only a regular file is opened, and the open never waits: what stands under
// the name is opened without blocking and looked at before anything is read
// or written. Anything else fails with errno EISDIR (a folder), ENODEV (a
// device) or ESPIPE (a pipe or a socket). (The Windows side refuses the same
// with GetFileType / FILE_ATTRIBUTE_DIRECTORY.)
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

// NotRegular: something other than a regular file stands there (a folder, a
// pipe, a device, a socket). (NotRegular was added with the check that only
// regular files are used: the Windows side gives it for a folder or a
// device.)
enum class Existing { Missing, Writable, ReadOnly, NotRegular };
Existing ExistingFile(const std::string& path);

// Creates a new file named `prefix` followed by six letters or digits, never
// following a planted link, with the permissions of `like` (or the default
// ones when `like` is missing); open "w+b", its name in `path`.
std::FILE* CreateTemporary(const std::string& prefix, const std::string& like, std::string& path);
// Puts `from` (a name CreateTemporary made) in place of `to` in one step: a
// reader sees the old file or the new one, never neither.
bool ReplaceFile(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);
// Gives the file `from` the new name `to` in one step, only when `to` is
// free: false with errno EEXIST when the name is taken (nothing is written
// over). (Added with the damaged-file copies: the Windows side is MoveFileEx
// without MOVEFILE_REPLACE_EXISTING.)
bool RenameNoReplace(const std::string& from, const std::string& to);
// Removes the files of `folder` named `prefix` followed by six letters or
// digits (the temporaries CreateTemporary makes).
void RemoveTemporaries(const std::string& folder, const std::string& prefix);

}  // namespace plat::os
