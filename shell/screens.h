// The title screen, the main screen, the About box and the tip of the day.
#pragma once

#include <string>

void ShowTitleScreen(int x, int y);
void DrawMainScreen();
void ShowAbout(int x, int y);
void ShowTipOfTheDay();

// The lines that name the program's makers (TIS-620), shown on the title
// screen and in the About box.
std::string MakerDepartmentLine();
std::string MakerFacultyLine();
std::string MakerInstitutionLine();
// "พัฒนาโดย " and the makers.
std::string MakerCreditLine();
