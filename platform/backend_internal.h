// What the window and the page backends model alike: the BIOS keyboard
// buffer, and the PC's timer (the clock tick, the speaker's tones, the time
// of day counted from the day the tutor started). Not for the rooms above
// the platform.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "platform/platform.h"

namespace plat {

// The BIOS keyboard buffer: 15 keys; more are dropped.
constexpr int KeyBufferSize = 16;
struct KeyBuffer {
  PcKey keys[KeyBufferSize] = {};
  int head = 0;
  int count = 0;
};

inline void PutInBuffer(KeyBuffer& buffer, PcKey key) {
  if (buffer.count >= KeyBufferSize - 1) return;
  buffer.keys[(buffer.head + buffer.count) % KeyBufferSize] = key;
  ++buffer.count;
}

// The oldest key, or {0, 0} when there is none.
inline PcKey TakeFromBuffer(KeyBuffer& buffer) {
  if (buffer.count == 0) return {0, 0};
  const PcKey key = buffer.keys[buffer.head];
  buffer.head = (buffer.head + 1) % KeyBufferSize;
  --buffer.count;
  return key;
}

// The timer chip runs at 1193180 Hz; the clock ticks every 65536 of its
// cycles, about 55 ms.
inline constexpr int64_t PitHz = 1193180;
inline constexpr int64_t TickDivisor = 65536;

// The tone the speaker gives for a wanted frequency: the chip divides its
// clock by a whole number.
inline int SpeakerHz(int freq_hz) {
  const int64_t divisor = std::max<int64_t>(1, std::min<int64_t>(65535, PitHz / freq_hz));
  return static_cast<int>(PitHz / divisor);
}

// A calendar date as a day count, and back.
inline std::chrono::sys_days DaysOf(const CalendarDate& d) {
  return std::chrono::year_month_day{std::chrono::year{d.year}, std::chrono::month{d.month}, std::chrono::day{d.day}};
}
inline CalendarDate DateOf(std::chrono::sys_days days) {
  const std::chrono::year_month_day d{days};
  return {static_cast<uint16_t>(static_cast<int>(d.year())), static_cast<uint8_t>(static_cast<unsigned>(d.month())),
          static_cast<uint8_t>(static_cast<unsigned>(d.day()))};
}

// A reading of the local wall clock.
struct LocalNow {
  CalendarDate date;
  int64_t ms_of_day;
};

// Milliseconds from midnight of the start day to `now`: the day's time, past
// midnight as well.
inline int64_t MsSinceStartDay(const CalendarDate& start, const LocalNow& now) {
  const int64_t days = (DaysOf(now.date) - DaysOf(start)).count();
  return days * 24 * 3600 * 1000 + now.ms_of_day;
}

// Milliseconds from `now_ms` until the time of day moves to its next clock
// tick; at least 1.
inline int64_t MsToNextTick(int64_t now_ms) {
  const int64_t tick = now_ms * PitHz / (TickDivisor * 1000);
  const int64_t next_ms = ((tick + 1) * TickDivisor * 1000 + PitHz - 1) / PitHz;
  return std::max<int64_t>(1, next_ms - now_ms);
}

}  // namespace plat
