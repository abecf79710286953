// The program's own thin services over the machine: the screen, colours,
// keys with their scan codes, the clock's hundredths and the speaker.
// The key codes and colours they take are named in screen/keys_colours.h.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "screen/run_state.h"  // KeyExtended, LastKey, LastScanCode

// Refuses a Hercules adapter (message, wait for a key, exit 0); otherwise
// opens the 640x480 16-colour screen.
void OpenGraphicsScreen();
void SetColour(int colour);
// Waits for one key: its code into `code`, its kind into KeyExtended.
void ReadKeyCode(uint8_t& code);
// Reads keys with ReadKeyCode until one whose code (compared alone) is
// wanted, and gives that code; every other key is dropped.
uint8_t ReadKeyCodeUntil(std::initializer_list<uint8_t> wanted);
// Waits for one key through the BIOS: LastKey and LastScanCode.
void WaitKeyWithScan();
// Hundredths (0..99) of the time of day.
uint8_t ReadHundredths();
// A tone of freq_hz for duration_ms; does not look at SoundOn.
void Beep(int freq_hz, int duration_ms);
// 500 Hz for 150 ms, then LastKey := 0 (the key is dropped).
void ErrorBeep();
