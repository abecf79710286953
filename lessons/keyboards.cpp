#include "lessons/keyboards.h"
void DrawThaiKey(int, int, int, int) {}
void DrawEnglishKey(int, int, int, int) {}
void ShowFingerChart(int, int) {}
