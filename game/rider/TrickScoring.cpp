/*
 * Pure functions that measure turns, recognise completed flips, and price and describe tricks by
 * comparing the type text with the header's constants.
 */
#include "game/rider/TrickScoring.h"

#include <cmath>

namespace tricks {

// For 170 and 0, fmod(260, 180) is 80, giving -10. For -100 and 0 the remainder stays -10, giving
// -100, so the correction lifts it to 80.
float AngleDistance(float toAngle, float fromAngle) {
  float d = std::fmod(toAngle - fromAngle + 90.0f, 180.0f) - 90.0f;
  if (d < -90.0f) d += 180.0f;
  return d;
}

bool IsFlip(const std::string& type) { return type == kBackFlip || type == kFrontFlip; }
bool IsTimed(const std::string& type) { return type == kWheelie || type == kStoppie || type == kAirTime; }

int Bonus(const std::string& type, float seconds) {
  if (IsFlip(type)) return 50;
  if (IsTimed(type)) return static_cast<int>(std::ceil(seconds * 10.0f));
  return 0;
}

int ShownSeconds(float seconds) {
  // The default rounding mode sends halves to the even neighbour.
  return static_cast<int>(std::nearbyint(seconds));
}

std::string Message(const std::string& type, int bonus, int shownSeconds) {
  if (IsTimed(type))
    return std::to_string(bonus) + " - " + type + "(<color=#FAC710>" + std::to_string(shownSeconds) + " sec</color>)";
  if (IsFlip(type)) return std::to_string(bonus) + " - " + type;
  return "";
}

// The turn must reach 270 degrees plus the size of the first angle: with first 20, 290 gives (290
// - 20 + 90) / 360 = 1, a back flip, and -290 a front flip.
const char* CompletedFlip(float flipDegrees, float firstDegrees) {
  float first = std::fabs(firstDegrees);
  if (flipDegrees > 0 && std::floor((flipDegrees - first + 90.0f) / 360.0f) > 0) return kBackFlip;
  if (flipDegrees < 0 && std::ceil((flipDegrees + first - 90.0f) / 360.0f) < 0) return kFrontFlip;
  return nullptr;
}

}  // namespace tricks
