// The class folder: where it is, and laying it out from the delivered files
// on first use. Names are UTF-8 on every system (on Windows they become
// UTF-16 for the system), so a folder named in Thai or with spaces works.
//
// What is copied in: every delivered file that is missing, and every
// delivered course, font or tip file whose content differs from the one in
// the folder (an older installation's). The settings (KLtt.ini) are copied
// only when missing; the students (Student.idx and Student.dtb) only as a
// pair into a folder that has neither, or to complete a pair whose one file
// is still the delivered empty one. Each file is written whole under a
// temporary name and renamed into place, so a full disk leaves nothing half
// made.
#ifdef _WIN32
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00
#endif
#include <shlobj.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/platform.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

fs::path PathOf(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

bool ReadWhole(const fs::path& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  bytes = s.str();
  return !in.bad();
}

bool SameContent(const fs::path& path, const std::string& bytes) {
  std::string existing;
  return ReadWhole(path, existing) && existing == bytes;
}

void PutFile(const std::string& name, const std::string& bytes) {
  WriteFileReplacing(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

#ifdef _WIN32
std::wstring WideOf(const std::string& utf8) { return PathOf(utf8).wstring(); }

// A registry value of the installation, "" when there is none.
std::string InstalledValue(const wchar_t* value) {
  wchar_t text[4096];
  DWORD size = sizeof text;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Kelvarind\\kltt", value, RRF_RT_REG_SZ, nullptr, text, &size) !=
      ERROR_SUCCESS)
    return "";
  return Utf8Of(fs::path(std::wstring(text)));
}
#endif

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
#ifdef _WIN32
  (void)argv;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) arguments.push_back(Utf8Of(fs::path(std::wstring(wide[i]))));
    LocalFree(wide);
    return arguments;
  }
#endif
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

std::string ProgramFolder() {
#ifdef _WIN32
  std::wstring path(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return "";
  path.resize(n);
  return Utf8Of(fs::path(path).parent_path());
#else
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "" : Utf8Of(self.parent_path());
#endif
}

std::string DeliveredFolder() {
  const std::string program = ProgramFolder();
  if (program.empty()) return "";
#ifdef _WIN32
  return Utf8Of(PathOf(program) / "data");
#else
  return Utf8Of((PathOf(program) / ".." / "share" / "kltt").lexically_normal());
#endif
}

std::string ChooseClassFolder(const std::string& named) {
  if (!named.empty()) return named;
#ifdef _WIN32
  // A portable copy: the class lives beside the program.
  const fs::path program = PathOf(ProgramFolder());
  std::error_code ec;
  if (fs::exists(program / "Student.dtb", ec) || fs::exists(program / "KLtt.ini", ec)) return Utf8Of(program);
  // The one the installation names (a lab's share), else the PC's own.
  if (std::string installed = InstalledValue(L"ClassFolder"); !installed.empty()) return installed;
  PWSTR data = nullptr;
  std::string folder;
  if (SHGetKnownFolderPath(FOLDERID_ProgramData, 0, nullptr, &data) == S_OK)
    folder = Utf8Of(fs::path(std::wstring(data)) / "Kelvarind" / "kltt");
  CoTaskMemFree(data);
  return folder;
#else
  return "";
#endif
}

bool EnterFolder(const std::string& folder) {
#ifdef _WIN32
  const std::wstring wide = WideOf(folder);
  if (SetCurrentDirectoryW(wide.c_str())) return true;
  // A folder whose path is longer than the current folder may be: its short
  // (8.3) name, where the volume keeps one.
  std::wstring prefixed = fs::absolute(PathOf(folder)).wstring();
  prefixed = prefixed.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + prefixed.substr(2) : L"\\\\?\\" + prefixed;
  std::wstring short_name(32768, L'\0');
  const DWORD n = GetShortPathNameW(prefixed.c_str(), short_name.data(), static_cast<DWORD>(short_name.size()));
  if (n == 0 || n >= short_name.size()) return false;
  short_name.resize(n);
  return SetCurrentDirectoryW(short_name.c_str()) != 0;
#else
  return ::chdir(folder.c_str()) == 0;
#endif
}

namespace {

// The class folder, made when it is missing, becomes the current folder.
bool EnterClassFolder(const std::string& folder, std::string& error) {
  const fs::path dir = PathOf(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) {
      error = "cannot make the class folder " + folder + ": " + ec.message();
      // A folder on a server: the share may be offline or closed to this PC.
      if (folder.rfind("\\\\", 0) == 0 || folder.rfind("//", 0) == 0)
        error += " (is the share offline, or not open to this user?)";
      return false;
    }
  }
  if (!EnterFolder(folder)) {
    error = "cannot open the class folder " + folder + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Every delivered file but the student files, copied in where it is missing
// or its content differs; the settings only where there are none.
bool CopyDelivered(const fs::path& from, const std::string& delivered, std::string& error) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    const std::string name = Utf8Of(entry.path().filename());
    if (name == "Student.idx" || name == "Student.dtb") continue;  // a pair of their own
    if (name == "KLtt.ini" && fs::exists(PathOf(name), ec)) continue;
    std::string bytes;
    if (!ReadWhole(entry.path(), bytes)) {
      error = "cannot read the delivered file " + Utf8Of(entry.path());
      return false;
    }
    if (!SameContent(PathOf(name), bytes)) PutFile(name, bytes);
  }
  if (ec) {
    error = "cannot list the delivered files in " + delivered + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool OpenClassFolder(const std::string& folder, const std::string& delivered, std::string& error) {
  if (!EnterClassFolder(folder, error)) return false;
  const fs::path from = PathOf(delivered);
  std::error_code ec;
  if (delivered.empty() || !fs::is_directory(from, ec)) return true;  // nothing delivered: used as it is

  std::string empty_idx, empty_dtb;
  const bool delivered_students =
      ReadWhole(from / "Student.idx", empty_idx) && ReadWhole(from / "Student.dtb", empty_dtb);
  const bool has_idx = fs::exists("Student.idx", ec);
  const bool has_dtb = fs::exists("Student.dtb", ec);
  // An index without its data file: the class is gone with the data file
  // (the tutor makes a missing index again from the data file, never the
  // other way round). Only the delivered empty index may be completed.
  if (has_idx && !has_dtb && !(delivered_students && SameContent("Student.idx", empty_idx))) {
    error = "Student.dtb is missing from the class folder " + folder +
            ", but Student.idx is there: restore Student.dtb from your backup of the folder (Student.bak holds a "
            "copy of the students as they were at the last deletion or rename); to start a new, empty class "
            "instead, remove Student.idx as well. Nothing was changed.";
    return false;
  }
  if (!CopyDelivered(from, delivered, error)) return false;
  // A new class: the data file first, then the index that points into it.
  if (delivered_students && !has_dtb) {
    PutFile("Student.dtb", empty_dtb);
    PutFile("Student.idx", empty_idx);
  }
  return true;
}

}  // namespace plat
