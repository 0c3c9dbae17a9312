#pragma once
// The arithmetic of tricks: folding turn angles, bonuses, shown seconds and message texts.
#include <string>

namespace tricks {

inline constexpr const char* kBackFlip = "Back flip";
inline constexpr const char* kFrontFlip = "Front flip";
inline constexpr const char* kWheelie = "Wheelie";
inline constexpr const char* kStoppie = "Stoppie";
inline constexpr const char* kAirTime = "Air time";

// toAngle - fromAngle folded into [-90, 90) with C's fmod (remainder keeps the dividend's sign).
float AngleDistance(float toAngle, float fromAngle);

bool IsFlip(const std::string& type);
bool IsTimed(const std::string& type);

// 50 for a flip, ceil(t x 10) for a timed trick of t seconds, 0 for anything else.
int Bonus(const std::string& type, float seconds);
// Seconds rounded to the nearest whole number, halves to the even neighbour.
int ShownSeconds(float seconds);
// "18 - Wheelie(<color=#FAC710>2 sec</color>)", "50 - Back flip", or "" for an unknown trick.
std::string Message(const std::string& type, int bonus, int shownSeconds);

// The flip a tracked turn completes: kBackFlip, kFrontFlip or nullptr.
const char* CompletedFlip(float flipDegrees, float firstDegrees);

}  // namespace tricks
