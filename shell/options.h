// The Options menu: sound, minimum speed, erase all data, menu colour and
// menu language.
#pragma once

void ToggleSound();
void SetMinimumSpeed();
void DeleteAllData();
void ChooseMenuColour();
void ToggleMenuLanguage();
