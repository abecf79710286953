#include "menu/menu.h"
MenuRecord Menus[6];
void ResetMenus() {}
const std::string& MenuCaption(int m, int item) { return Menus[m].caption[item][0]; }
void DrawMenuTitle(int) {}
void DrawMenuBar() {}
void OpenMenu(int) {}
void CloseMenu() {}
void MoveHighlight(int, int) {}
void MainKey(uint8_t) {}
void MenuKey(uint8_t) {}
void RunMenuCommand(int) {}
void ConfirmExit() {}
void UpdateSoundCaption() {}
void SetMenuCommand(int, int, MenuCommand) {}
