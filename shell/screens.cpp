/*
 * Gives four screen functions empty bodies, so these definitions draw nothing.
 */
#include "shell/screens.h"
void ShowTitleScreen(int, int) {}
void DrawMainScreen() {}
void ShowAbout(int, int) {}
void ShowTipOfTheDay() {}
