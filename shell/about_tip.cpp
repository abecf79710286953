#include "shell/screens.h"
void ShowAbout(int, int) {}
void ShowTipOfTheDay() {}
