// The bar of five pull-down menus: captions in both languages, hot keys,
// navigation, command dispatch and the exit confirmation.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The five menus of the bar, numbered from the left as the tables count them
// (index 0 of a per-menu table is unused).
enum MenuNumber : uint8_t { FileMenu = 1, LessonsMenu, ReportMenu, OptionMenu, OtherMenu };
constexpr int MenuCount = 5;
// A pull-down holds at most five items; slot 0 of an item table is the title.
constexpr int MaxMenuItems = 5;

// The bar's state with its start values; ResetMenus puts it back in one
// assignment. The code names the fields directly (MenuOpen, CurrentMenu).
struct MenuBarState {
  uint8_t MenuOpen = 0;
  uint8_t CurrentMenu = FileMenu;                                        // 1..5
  std::array<uint8_t, MenuCount + 1> SelectedItem = {0, 1, 1, 1, 1, 1};  // index 1..5
  uint8_t ExitRequested = 0;
};
inline MenuBarState MenuBar;

inline uint8_t& MenuOpen = MenuBar.MenuOpen;
inline uint8_t& CurrentMenu = MenuBar.CurrentMenu;
inline std::array<uint8_t, MenuCount + 1>& SelectedItem = MenuBar.SelectedItem;
inline uint8_t& ExitRequested = MenuBar.ExitRequested;

struct MenuRecord {
  int16_t x1, y1, x2, y2;
  std::array<int16_t, MaxMenuItems + 1> captionX;
  std::array<int16_t, MaxMenuItems + 1> captionY;
  std::array<std::array<std::string, 2>, MaxMenuItems + 1> caption;  // [slot][0 Thai, 1 English]; slot 0 the title
  uint8_t itemCount;
};
// Menus 1..5 (index 0 unused). Filled by ResetMenus.
extern std::array<MenuRecord, MenuCount + 1> Menus;

// Puts the captions, positions and menu state back to their start values.
void ResetMenus();
// Caption of item `item` (0: the title) of menu m in MenuLanguage.
const std::string& MenuCaption(int m, int item);

void DrawMenuTitle(int m);
void DrawMenuBar();
void OpenMenu(int m);
void CloseMenu();
void MoveHighlight(int old_item, int new_item);
void MainKey(uint8_t code);
void MenuKey(uint8_t code);
void RunMenuCommand(int m);
void ConfirmExit();
void UpdateSoundCaption();

// The command each item runs; wired by the shell. An empty slot does nothing.
using MenuCommand = void (*)();
void SetMenuCommand(int m, int item, MenuCommand command);
