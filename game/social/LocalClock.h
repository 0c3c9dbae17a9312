#pragma once
// The device's local date and time as the daily reward and the daily bonus store it: a tick count
// (100-nanosecond intervals since 1 January of year 1, local time) or six calendar components.
#include <cstdint>
#include <optional>
#include <string>

struct LocalDateTime {
  int Year = 1, Month = 1, Day = 1, Hours = 0, Minutes = 0, Seconds = 0;
};

namespace localclock {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kTicksPerHour = 3600 * kTicksPerSecond;

// Now, on the local clock, to whole seconds.
LocalDateTime Now();
// None when the components form no date and time (month 13, 30 February, hour 24, year 0, ...).
std::optional<std::int64_t> ToTicks(const LocalDateTime& t);
std::int64_t NowTicks();
// The calendar components of a tick count (whole seconds).
LocalDateTime FromTicks(std::int64_t ticks);
// A stored tick count: none unless the text is a whole decimal number of a representable time.
std::optional<std::int64_t> ParseTicks(const std::string& text);

}  // namespace localclock
