// KLtt.ini: five bytes carried from one run to the next.
#include "shell/settings.h"

#include <array>
#include <cstdint>

#include "menu/menu.h"
#include "platform/platform.h"
#include "screen/run_state.h"

namespace {
constexpr const char* SettingsFile = "KLtt.ini";
}

void ReadSettings() {
  std::array<uint8_t, 5> record{};
  plat::ReadFileBytes(SettingsFile, record.data(), record.size());
  // Values the menus cannot use are brought into range: a flag is on when
  // non-zero; a colour, language or tip number out of range takes the value
  // of a newly delivered file.
  ThaiKeyboardMode = record[0] != 0 ? 1 : 0;
  SoundOn = record[1] != 0 ? 1 : 0;
  MenuColour = record[2] <= 14 ? record[2] : 1;
  MenuLanguage = (record[3] == ThaiMenus || record[3] == EnglishMenus) ? record[3] : ThaiMenus;
  TipNumber = record[4] <= 25 ? record[4] : 0;

  MenuOpen = 0;
  CurrentStudentName.clear();
  SavedStudentName.clear();
  MinimumSpeed = StartMinimumSpeed;
}

void WriteSettings() {
  const std::array<uint8_t, 5> record = {ThaiKeyboardMode, SoundOn, MenuColour, MenuLanguage, TipNumber};
  // Written beside the old file and renamed over it, so a failed write never
  // loses the settings already there; locked, so that two tutors ending at
  // once take turns. A read-only KLtt.ini is an I/O error stop and stays as
  // it is.
  plat::WriteFileReplacing(SettingsFile, record.data(), record.size(), true);
}
