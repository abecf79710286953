// The program's services over the machine: the screen, colours, keys with
// their scan codes, the clock's hundredths and the speaker.
#include "screen/services.h"

#include <cstdlib>

#include "platform/platform.h"

void OpenGraphicsScreen() {
  if (plat::DetectAdapter() == plat::Adapter::Hercules) {
    plat::WriteTextMode("This Program support VGA Monitor only...");
    // Waits for a key without reading it; the polls sleep until one comes.
    while (!plat::KeyAvailable()) {
    }
    std::exit(0);
  }
  plat::OpenScreen();
}

void SetColour(int colour) { plat::SetDrawColour(colour); }

void ReadKeyCode(uint8_t& code) {
  const uint8_t first = plat::ReadKey();
  if (first != 0) {
    code = first;
    KeyExtended = 0;
  } else {
    KeyExtended = 1;
    code = plat::ReadKey();
  }
}

uint8_t ReadKeyCodeUntil(std::initializer_list<uint8_t> wanted) {
  for (;;) {
    uint8_t code = 0;
    ReadKeyCode(code);
    for (uint8_t w : wanted)
      if (code == w) return code;
  }
}

void WaitKeyWithScan() {
  // The polls sleep until a key comes (plat::KeyAvailable).
  while (!plat::KeyAvailable()) {
  }
  const plat::PcKey key = plat::ReadBiosKey();
  LastKey = key.character;
  LastScanCode = key.scan;
}

uint8_t ReadHundredths() { return plat::GetTime().hundredths; }

void Beep(int freq_hz, int duration_ms) {
  plat::ToneOn(freq_hz);
  plat::Delay(duration_ms);
  plat::ToneOff();
}

void ErrorBeep() {
  Beep(500, 150);
  LastKey = 0;
}
