/*
 * Defines five parameterless commands that return at once and change nothing.
 */
#include "reports/options.h"
void ToggleSound() {}
void SetMinimumSpeed() {}
void DeleteAllData() {}
void ChooseMenuColour() {}
void ToggleMenuLanguage() {}
