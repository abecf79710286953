#include "screen/widgets.h"
const PanelColours PanelStyles[9] = {};
void FillBox(int, int, int, int, int, int) {}
void DrawPanel(int, int, int, int, int, int, int) {}
void DrawButton(int, int, const std::string&, int, int) {}
void DrawFrame(int, int, int, int, int, int) {}
void DrawEtchedHLine(int, int, int) {}
void DrawEtchedVLine(int, int, int) {}
void DrawGroupFrame(int, int, int, int, int, const std::string&) {}
void DrawWindow(int, int, int, int, int, int, const std::string&, const MessageBlock&) {}
void ShowWarning(int, int, const MessageBlock&) {}
bool ConfirmBox(int, int, const std::string&, const MessageBlock&) { return false; }
void DrawThaiFlag(int, int) {}
void DrawEnglishFlag(int, int) {}
void DrawSmiley(int, int) {}
