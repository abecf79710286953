// The on-screen Thai and English keyboards, drawn key by key from the PC
// scan code, and the finger chart under the home row.
#pragma once

void DrawThaiKey(int scan, int x, int y, int delay_ms);
void DrawEnglishKey(int scan, int x, int y, int delay_ms);
// Shows the chart under a keyboard drawn at (x, y + 5), waits until a key is
// available (leaving it unread) and puts the screen back.
void ShowFingerChart(int x, int y);
