// The title screen, the main screen, the About box and the tip of the day.
#pragma once

void ShowTitleScreen(int x, int y);
void DrawMainScreen();
void ShowAbout(int x, int y);
void ShowTipOfTheDay();
