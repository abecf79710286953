// One line of Thai or English text typed into a dialog field, in 9x22 cells.
#pragma once

#include <string>

// The field's first cell is (column, row); background is the field's colour;
// mode letter T (either case) starts in Thai mode. Returns the text typed
// when Enter was pressed (empty when the window was closed).
std::string EditLine(int column, int row, int maximum_length, int background, char mode_letter);
