// The bar of five pull-down menus: the caption tables in both languages, the
// hot keys, navigation inside and between the pull-downs, command dispatch
// and the exit confirmation.
#include "menu/menu.h"

#include "platform/platform.h"
#include "screen/keys_colours.h"
#include "screen/markup.h"
#include "screen/run_state.h"
#include "screen/services.h"
#include "screen/tis620.h"
#include "screen/widgets.h"

std::array<MenuRecord, MenuCount + 1> Menus;

namespace {

// The screen under the open pull-down and its shadow; held only while a
// pull-down is on screen.
plat::SavedImage SavedUnderMenu;
bool MenuAreaSaved = false;

// The command of each item, wired by the shell; empty slots do nothing.
std::array<std::array<MenuCommand, MaxMenuItems + 1>, MenuCount + 1> Commands = {};

// The red hot-key letter over each title: Thai, then Latin.
struct HotLetter {
  int16_t x, y;
};
constexpr std::array<std::array<HotLetter, 2>, MenuCount + 1> HotLetterAt = {{
    {{{0, 0}, {0, 0}}},
    {{{45, 36}, {37, 36}}},
    {{{125, 36}, {109, 36}}},
    {{{205, 36}, {205, 36}}},
    {{{293, 36}, {293, 36}}},
    {{{389, 36}, {389, 36}}},
}};

// 0 picks the Thai text of a pair, 1 the English one. Any MenuLanguage but ThaiMenus
// is taken as English, so a damaged setting still shows a usable menu.
int LanguageIndex() { return MenuLanguage == ThaiMenus ? 0 : 1; }

const std::string& HotLetterText(int m) {
  static std::array<std::array<std::string, 2>, MenuCount + 1> letters;
  if (letters[1][0].empty()) {
    constexpr std::array<const char*, MenuCount + 1> thai = {"", "ฟ", "ท", "ร", "ต", "อ"};
    constexpr std::array<const char*, MenuCount + 1> latin = {"", "F", "L", "R", "O", "t"};
    for (int i = FileMenu; i <= MenuCount; ++i) {
      letters[i][0] = Tis(thai[i]);
      letters[i][1] = latin[i];
    }
  }
  return letters[m][LanguageIndex()];
}

// The menu an Alt code selects (the Latin letter's key or the key of the Thai
// letter on the Kedmanee layout); 0 for any other code.
int MenuOfHotKey(uint8_t code) {
  switch (code) {
    case KeyAltF:
    case KeyAltA:
      return FileMenu;
    case KeyAltL:
    case KeyAltM:
      return LessonsMenu;
    case KeyAltR:
    case KeyAltI:
      return ReportMenu;
    case KeyAltO:
    case KeyAlt9:
      return OptionMenu;
    case KeyAltT:
    case KeyAltV:
      return OtherMenu;
    default:
      return 0;
  }
}

void SetMenu(int m, int x1, int y1, int x2, int y2, int title_x, int item_x, int item_count) {
  MenuRecord& menu = Menus[m];
  menu.x1 = static_cast<int16_t>(x1);
  menu.y1 = static_cast<int16_t>(y1);
  menu.x2 = static_cast<int16_t>(x2);
  menu.y2 = static_cast<int16_t>(y2);
  menu.itemCount = static_cast<uint8_t>(item_count);
  menu.captionX[0] = static_cast<int16_t>(title_x);
  menu.captionY[0] = 34;
  for (int i = 1; i <= MaxMenuItems; ++i) {
    const bool used = i <= item_count;
    menu.captionX[i] = static_cast<int16_t>(used ? item_x : 0);
    menu.captionY[i] = static_cast<int16_t>(used ? 59 + 20 * (i - 1) : 0);
  }
  for (auto& pair : menu.caption) pair[0] = pair[1] = "";
}

void SetCaption(int m, int item, const char* thai_utf8, const char* english_utf8) {
  Menus[m].caption[item][0] = Tis(thai_utf8);
  Menus[m].caption[item][1] = Tis(english_utf8);
}

// Moves to another pull-down: the old title goes back to its normal look.
void ChangeMenu(int target) {
  CloseMenu();
  DrawMenuTitle(CurrentMenu);
  CurrentMenu = static_cast<uint8_t>(target);
  OpenMenu(target);
}

void SelectItem(int item) {
  const int old_item = SelectedItem[CurrentMenu];
  SelectedItem[CurrentMenu] = static_cast<uint8_t>(item);
  MoveHighlight(old_item, item);
}

// Clicks on the bar and the pull-downs are the keys that do the same: a
// title its Alt hot key (Esc for the open menu's own pressed title), an item
// the keys that highlight it from the first or the last item and Enter, and
// anywhere outside the open pull-down Esc.
constexpr std::array<uint8_t, MenuCount + 1> TitleHotScan = {0, KeyAltF, KeyAltL, KeyAltR, KeyAltO, KeyAltT};
// Every title lies in this band of the bar.
constexpr int BarTop = 33, BarBottom = 58;

// A title is a button (DrawMenuTitle).
void RegisterTitleClick(int m, bool pressed) {
  const plat::PcKey key = pressed ? EscKey : plat::PcKey{0, TitleHotScan[m]};
  RegisterButtonClick(Menus[m].captionX[0], Menus[m].captionY[0], MenuCaption(m, 0), 10, key);
}

void RegisterItemClick(int m, int item) {
  const MenuRecord& menu = Menus[m];
  plat::ClickKeys keys;
  auto add = [&keys](plat::PcKey key) { keys.keys[keys.count++] = key; };
  if (item <= 3 || menu.itemCount < 5) {
    add(PgUpKey);
    for (int i = 1; i < item; ++i) add(DownKey);
  } else {
    add(PgDnKey);
    for (int i = item; i < menu.itemCount; ++i) add(UpKey);
  }
  add(EnterKey);
  const int top = menu.y1 + 20 * item - 20;
  plat::RegisterClick(menu.x1 + 1, top, menu.x2 - 1, top + 19, keys);
}

// While a command or the exit question runs, the bar takes no clicks: its
// keys mean other things to the command's own screens.
void ForgetBarClicks() { plat::ForgetClicks(0, BarTop, plat::MaxX(), BarBottom); }
void RegisterBarClicks() {
  for (int m = FileMenu; m <= MenuCount; ++m) RegisterTitleClick(m, false);
}

}  // namespace

void ResetMenus() {
  SetMenu(FileMenu, 8, 59, 186, 160, 9, 16, 5);
  SetMenu(LessonsMenu, 95, 59, 270, 100, 97, 104, 2);
  SetMenu(ReportMenu, 184, 59, 350, 100, 185, 192, 2);
  SetMenu(OptionMenu, 272, 59, 450, 160, 273, 280, 5);
  SetMenu(OtherMenu, 360, 59, 520, 100, 361, 368, 2);

  SetCaption(FileMenu, 0, "   แฟ้ม   ", "   File   ");
  SetCaption(FileMenu, 1, " ลงทะเบียน", " Register");
  SetCaption(FileMenu, 2, " เลือกชื่อ", " Select name");
  SetCaption(FileMenu, 3, " ลบชื่อ", " Delete name");
  SetCaption(FileMenu, 4, " เปลี่ยนชื่อ", " Change name");
  SetCaption(FileMenu, 5, " ออกจากโปรแกรม\0033\x03  Alt-X", " Exit\0033\x03           Alt-X");

  SetCaption(LessonsMenu, 0, "  บทเรียน ", " Lessons  ");
  SetCaption(LessonsMenu, 1, " บทเรียนภาษาไทย", " Thai lesson");
  SetCaption(LessonsMenu, 2, " บทเรียนภาษาอังกฤษ", " English lesson");

  SetCaption(ReportMenu, 0, "  รายงาน  ", "  Report  ");
  SetCaption(ReportMenu, 1, " เฉพาะบุคคล", " Only person");
  SetCaption(ReportMenu, 2, " รายงานรวม", " Overall");

  SetCaption(OptionMenu, 0, "  ตัวเลือก", "  Option  ");
  SetCaption(OptionMenu, 1, " เสียง ", " Sound");
  SetCaption(OptionMenu, 2, " คำต่อนาที", " Word per second");
  SetCaption(OptionMenu, 3, " ลบข้อมูลในไฟล์", " Delete data");
  SetCaption(OptionMenu, 4, " กำหนดสีเมนู", " Menu color");
  // Crossed on purpose: each menu offers the switch in the other language.
  SetCaption(OptionMenu, 5, " Use english menu", " ใช้เมนูภาษาไทย");

  SetCaption(OtherMenu, 0, "   อื่นๆ  ", "  Other   ");
  SetCaption(OtherMenu, 1, " เกี่ยวกับโปรแกรม", " About");
  SetCaption(OtherMenu, 2, " คำแนะนำประจำวัน", " Tip of the day");

  MenuBar = MenuBarState{};
  plat::FreeImage(SavedUnderMenu);
  MenuAreaSaved = false;
}

const std::string& MenuCaption(int m, int item) {
  static const std::string none;
  if (m < FileMenu || m > MenuCount || item < 0 || item > MaxMenuItems) return none;
  return Menus[m].caption[item][LanguageIndex()];
}

void SetMenuCommand(int m, int item, MenuCommand command) {
  if (m < FileMenu || m > MenuCount || item < 1 || item > MaxMenuItems) return;
  Commands[m][item] = command;
}

void DrawMenuTitle(int m) {
  SetColour(Black);
  ButtonPressed = 0;
  DrawButton(Menus[m].captionX[0], Menus[m].captionY[0], MenuCaption(m, 0), 10);
  // The hot letter in red, exactly over the same letter of the caption.
  SetColour(Red);
  const HotLetter at = HotLetterAt[m][LanguageIndex()];
  DrawMarkup(at.x, at.y, HotLetterText(m), false);
  SetColour(Black);
  RegisterTitleClick(m, false);
}

void DrawMenuBar() {
  for (int m = FileMenu; m <= MenuCount; ++m) DrawMenuTitle(m);
}

void OpenMenu(int m) {
  // A pull-down still on screen (a command that did not close it) is put back
  // first, so the block always holds what lies under the menu.
  if (MenuAreaSaved) CloseMenu();

  const MenuRecord& menu = Menus[m];
  ButtonPressed = 1;
  SetColour(Black);
  DrawButton(menu.captionX[0], menu.captionY[0], MenuCaption(m, 0), 10);

  plat::GetImage(menu.x1, menu.y1, menu.x2 + 3, menu.y2 + 3, SavedUnderMenu);
  MenuAreaSaved = true;

  FillBox(menu.x1 + 3, menu.y1 + 3, menu.x2 + 3, menu.y2 + 3, DarkGrey);  // the shadow
  FillBox(menu.x1, menu.y1, menu.x2, menu.y2, Black);
  FillBox(menu.x1 + 1, menu.y1 + 1, menu.x2 - 1, menu.y2 - 1, White);
  for (int i = 1; i <= menu.itemCount; ++i) DrawMarkup(menu.captionX[i], menu.captionY[i], MenuCaption(m, i), false);
  MoveHighlight(1, SelectedItem[m]);

  RegisterTitleClick(m, true);
  plat::RegisterClickOutside(menu.x1, menu.y1, menu.x2 + 3, menu.y2 + 3, {EscKey});
  for (int i = 1; i <= menu.itemCount; ++i) RegisterItemClick(m, i);
}

void CloseMenu() {
  // Every command closes the menu first; one started with no pull-down on
  // screen (the tip at start-up) has nothing to put back.
  if (!MenuAreaSaved) return;
  const MenuRecord& menu = Menus[CurrentMenu];
  plat::PutImage(menu.x1, menu.y1, SavedUnderMenu);
  plat::FreeImage(SavedUnderMenu);
  MenuAreaSaved = false;
}

void MoveHighlight(int old_item, int new_item) {
  const MenuRecord& menu = Menus[CurrentMenu];
  FillBox(menu.x1 + 1, menu.y1 + 20 * old_item - 20, menu.x2 - 1, menu.y1 + 20 * old_item, White);
  DrawMarkup(menu.captionX[old_item], menu.captionY[old_item], "\0030" + MenuCaption(CurrentMenu, old_item), false);
  FillBox(menu.x1 + 1, menu.y1 + 20 * new_item - 20, menu.x2 - 1, menu.y1 + 20 * new_item, MenuColour);
  DrawMarkup(menu.captionX[new_item], menu.captionY[new_item],
             "\x02\0036\x03" + MenuCaption(CurrentMenu, new_item) + "\x01\0030", false);
  // The two bars filled over their items' rows; the items take clicks again.
  for (const int item : {old_item, new_item})
    if (item >= 1 && item <= menu.itemCount) RegisterItemClick(CurrentMenu, item);
}

void MainKey(uint8_t code) {
  // The code alone counts: plain characters with an Alt key's number act
  // like it ("!" opens File, "-" asks to leave).
  if (const int m = MenuOfHotKey(code)) CurrentMenu = static_cast<uint8_t>(m);
  if (MenuOfHotKey(code) != 0 || code == KeyEsc) {
    MenuOpen = 1;
    OpenMenu(CurrentMenu);
    do {
      uint8_t key = 0;
      ReadKeyCode(key);
      MenuKey(key);
      // A closed window feeds Esc, which closes the menu; stop anyway.
      if (plat::QuitRequested()) MenuOpen = 0;
    } while (MenuOpen == 1 && ExitRequested == 0);
    DrawMenuTitle(CurrentMenu);
    CloseMenu();
  } else if (code == KeyAltX) {
    ConfirmExit();
  }
}

void MenuKey(uint8_t code) {
  if (KeyExtended == 1) {
    const int count = Menus[CurrentMenu].itemCount;
    const int selected = SelectedItem[CurrentMenu];
    switch (code) {
      case KeyUp:
        SelectItem(selected == 1 ? count : selected - 1);
        break;
      case KeyDown:
        SelectItem(selected == count ? 1 : selected + 1);
        break;
      case KeyPgUp:
        SelectItem(1);
        break;
      case KeyPgDn:
        SelectItem(count);
        break;
      case KeyRight:
        ChangeMenu(CurrentMenu == OtherMenu ? FileMenu : CurrentMenu + 1);
        break;
      case KeyLeft:
        ChangeMenu(CurrentMenu == FileMenu ? OtherMenu : CurrentMenu - 1);
        break;
      case KeyHome:
        ChangeMenu(FileMenu);
        break;
      case KeyEnd:
        ChangeMenu(OtherMenu);
        break;
      case KeyAltX:
        CloseMenu();
        ConfirmExit();
        OpenMenu(CurrentMenu);
        break;
      default:
        if (const int target = MenuOfHotKey(code); target != 0 && target != CurrentMenu) ChangeMenu(target);
        break;
    }
  } else if (code == KeyEnter) {
    RunMenuCommand(CurrentMenu);
  }
  if (code == KeyEsc) MenuOpen = 0;
}

void RunMenuCommand(int m) {
  const int item = SelectedItem[m];
  ForgetBarClicks();
  if (m == FileMenu && item == 5) {  // Exit
    CloseMenu();
    ConfirmExit();
  } else {
    if (m == OtherMenu && item == 2) CloseMenu();  // the tip of the day
    if (MenuCommand command = Commands[m][item]) command();
  }
  RegisterBarClicks();
  OpenMenu(m);
}

void ConfirmExit() {
  const std::string title =
      MenuLanguage == ThaiMenus ? Tis("\x02    ออกจากโปรแกรม\x01") : std::string("\x02    Exit program\x01");
  if (SoundOn) Beep(1000, 200);
  // The question is the same in both languages.
  ForgetBarClicks();
  if (ConfirmBox(210, 150, title, Message(Tis("   ยกเลิกการทำงานทั้งหมด"), "?"))) ExitRequested = 1;
  RegisterBarClicks();
}

void UpdateSoundCaption() {
  if (MenuLanguage == ThaiMenus) {
    Menus[OptionMenu].caption[1][0] =
        Tis(SoundOn ? " เสียง\0033\x03             เปิด\0030" : " เสียง\0033\x03             ปิด\0030");
  } else {
    Menus[OptionMenu].caption[1][1] =
        SoundOn ? " Sound\0033\x03            On\0030" : " Sound\0033\x03            Off\0030";
  }
}
