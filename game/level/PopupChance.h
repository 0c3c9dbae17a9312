#pragma once
// Which pop-up, if any, follows a completion with a new result: the candidates in their fixed order
// and the draw that picks at most one of them.
#include <optional>
#include <random>
#include <string>
#include <vector>

class GameManager;

// The offered kinds, in order ("social", then "share" and "rate" on phones, or "mobile" elsewhere).
// Counts the share and rate cooldowns down as a side effect, as each completion does.
std::vector<std::string> PopupCandidates(const GameManager& gm);
// The candidate whose slot holds r (0..100): each of n candidates gets 40 / n values in turn; r
// beyond the last slot picks none.
std::optional<std::string> ChoosePopup(const std::vector<std::string>& candidates, int r);
// A uniform integer in [lo, hi] drawn from the hub's generator.
int RandomRangeInclusive(std::mt19937& generator, int lo, int hi);
