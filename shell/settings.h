// KLtt.ini, the five settings kept from one run to the next.
#pragma once

void ReadSettings();
void WriteSettings();
