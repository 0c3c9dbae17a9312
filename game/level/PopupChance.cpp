/*
 * Turns stored flags and cooldowns into a candidate list, then maps a number to one entry or none.
 * The list must be built once per completion, since building it writes cooldowns back. Drawing and
 * choosing touch no stored state.
 */
#include "game/level/PopupChance.h"

#include <random>

#include "engine/core/Math.h"
#include "engine/core/Prefs.h"
#include "game/core/GameManager.h"
#include "game/progress/StoredKeys.h"

using namespace engine;

namespace {
constexpr int kPopupShare = 40;  // of 101 values: most completions show nothing

// Counts a stored cooldown down; true when it had run out (the pop-up may be offered).
bool CooledDown(const char* key) {
  // A stored 2 refuses two calls, leaving 1 and then 0; the third succeeds and leaves the 0 in
  // place.
  int left = PlayerPrefs::GetInt(key);
  if (left == 0) return true;
  PlayerPrefs::SetInt(key, mathf::SaturateToInt(static_cast<long long>(left) - 1));
  return false;
}
}  // namespace

std::vector<std::string> PopupCandidates(const GameManager& gm) {
  std::vector<std::string> out;
  if (PlayerPrefs::GetInt(StoredKeys::kSocial) == 0) out.push_back("social");
  if (gm.platform == "android" || gm.platform == "ios") {
    // The order of the tests matters: without a connection the share cooldown stays frozen.
    if (gm.FacebookConnected && CooledDown(StoredKeys::kShareCooldown)) out.push_back("share");
    if (PlayerPrefs::GetInt(StoredKeys::kRate) == 0 && CooledDown(StoredKeys::kRateCooldown)) out.push_back("rate");
  } else if (PlayerPrefs::GetInt(StoredKeys::kMobileAd) <= 2) {
    out.push_back("mobile");
  }
  return out;
}

std::optional<std::string> ChoosePopup(const std::vector<std::string>& candidates, int r) {
  if (candidates.empty() || r < 0) return std::nullopt;
  // Three candidates get 13 values apiece: r = 27 picks index 2, while 39 gives index 3, past the
  // end, so nothing.
  int slot = kPopupShare / static_cast<int>(candidates.size());
  if (slot <= 0 || r / slot >= static_cast<int>(candidates.size())) return std::nullopt;
  return candidates[r / slot];
}

int RandomRangeInclusive(std::mt19937& generator, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(generator);
}
