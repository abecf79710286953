#include "screen/line_editor.h"
std::string EditLine(int, int, int, int, char) { return ""; }
