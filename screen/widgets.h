// Bevelled panels, buttons, frames, etched lines, windows, the warning and
// confirmation boxes and the three badges.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "screen/run_state.h"

// A solid box in `colour`.
void FillBox(int x1, int y1, int x2, int y2, int colour);
// style: 1..8 (face, light and dark colours of PanelStyles).
void DrawPanel(int x1, int y1, int x2, int y2, int outline, int bevel, int style);
void DrawButton(int x, int y, const std::string& caption, int extra_height);
// kind 0 and 2: dark grey, 1: black.
void DrawFrame(int x1, int y1, int x2, int y2, int kind, int sunken);
// Engraved text: `rim` (the text in its light colour) at (x, y), then `text`
// over it one pixel right and down.
void DrawEmbossed(int x, int y, const std::string& rim, const std::string& text);
void DrawEtchedHLine(int x, int y, int length);
void DrawEtchedVLine(int x, int y, int length);
void DrawGroupFrame(int x1, int y1, int x2, int y2, int caption_colour, const std::string& caption);
void DrawWindow(int x1, int y1, int x2, int y2, int title_colour, const std::string& title, const MessageBlock& lines);
// The message lines of the window or box drawn last, so that a test can
// read back what a warning said.
const MessageBlock& LastWindowLines();
void ShowWarning(int x, int y, const MessageBlock& lines);
bool ConfirmBox(int x, int y, const std::string& title, const MessageBlock& lines);
// A dialog button drawn pressed in black, held for pause_ms, then drawn in
// its normal look again unless it is to stay pressed.
void PressButton(int x, int y, const std::string& caption, int extra_height, int pause_ms, bool spring_back);

// A click on the button DrawButton draws at (x, y) with this caption and
// extra height gives `key` (its black outline included); see plat::RegisterClick.
void RegisterButtonClick(int x, int y, const std::string& caption, int extra_height, plat::PcKey key);
// DrawButton, and a click on it gives `key`.
void DrawClickableButton(int x, int y, const std::string& caption, int extra_height, plat::PcKey key);
// The Esc, Enter, Down and Up buttons along the foot of the student list and
// of the minimum-speed window, in their frame, each taking its key's click.
void DrawFootButtons();
// The foot button of key code `code` (KeyEsc, KeyEnter, KeyDown or KeyUp)
// shown pressed for 200 ms; with `spring_back` drawn normal again after.
void PressFootButton(uint8_t code, bool spring_back);

void DrawThaiFlag(int x, int y);
void DrawEnglishFlag(int x, int y);
void DrawSmiley(int x, int y);

struct PanelColours {
  uint8_t face;
  uint8_t light;
  uint8_t dark;
};
extern const std::array<PanelColours, 9> PanelStyles;  // index 1..8
