/*
 * Converts between local calendar components and a 64-bit tick count that carries no time zone.
 * ToTicks counts whole days and then seconds, and FromTicks undoes this by walking forward through
 * years and months. ToTicks and ParseTicks return nothing for input they can't represent;
 * FromTicks makes no such test.
 */
#include "game/social/LocalClock.h"

#include <charconv>
#include <ctime>

namespace localclock {
namespace {
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days from 1 January of year 1 to the given date of the proleptic Gregorian calendar.
std::int64_t DaysSinceYearOne(int y, int m, int d) {
  std::int64_t years = y - 1;
  // Each finished year adds 365 days plus leap days: for 1 March 2024, 2023 years give 738885, and
  // the two months bring it to 738945.
  std::int64_t days = years * 365 + years / 4 - years / 100 + years / 400;
  for (int month = 1; month < m; ++month) days += DaysInMonth(y, month);
  return days + d - 1;
}

constexpr int kLastYear = 9999;  // the stored format's calendar ends here
}  // namespace

LocalDateTime Now() {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<std::int64_t> ToTicks(const LocalDateTime& t) {
  if (t.Year < 1 || t.Year > kLastYear || t.Month < 1 || t.Month > 12 || t.Day < 1 ||
      t.Day > DaysInMonth(t.Year, t.Month) || t.Hours < 0 || t.Hours > 23 || t.Minutes < 0 || t.Minutes > 59 ||
      t.Seconds < 0 || t.Seconds > 59)
    return std::nullopt;
  std::int64_t seconds = DaysSinceYearOne(t.Year, t.Month, t.Day) * 86400 + t.Hours * 3600 + t.Minutes * 60 + t.Seconds;
  return seconds * kTicksPerSecond;
}

LocalDateTime FromTicks(std::int64_t ticks) {
  std::int64_t seconds = ticks / kTicksPerSecond;
  std::int64_t days = seconds / 86400;
  // The defaults are 1 January of year 1, so the loops below only take off whole years, then whole
  // months.
  LocalDateTime t;
  t.Hours = static_cast<int>(seconds % 86400 / 3600);
  t.Minutes = static_cast<int>(seconds % 3600 / 60);
  t.Seconds = static_cast<int>(seconds % 60);
  while (days >= (IsLeap(t.Year) ? 366 : 365)) days -= IsLeap(t.Year++) ? 366 : 365;
  while (days >= DaysInMonth(t.Year, t.Month)) days -= DaysInMonth(t.Year, t.Month++);
  t.Day = static_cast<int>(days) + 1;
  return t;
}

std::int64_t NowTicks() { return ToTicks(Now()).value_or(0); }

std::optional<std::int64_t> ParseTicks(const std::string& text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it can't use, so ptr short of end rejects "12x"; a
  // number too large for 64 bits is reported in ec.
  if (text.empty() || ec != std::errc() || ptr != end || value < 0) return std::nullopt;
  static const std::int64_t kMax = *ToTicks({kLastYear, 12, 31, 23, 59, 59}) + kTicksPerSecond - 1;
  if (value > kMax) return std::nullopt;
  return value;
}

}  // namespace localclock
