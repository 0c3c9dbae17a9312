#pragma once
// The player's name as it may be stored, posted to the statistics server and shown on friends'
// boards: at most kPlayerNameMaxCharacters characters, without control or bidirectional-override
// characters, without blanks at either end, and valid UTF-8.
#include <string>
#include <string_view>

// Characters (code points), not bytes: an accented or emoji name is not cut short.
inline constexpr int kPlayerNameMaxCharacters = 20;

std::string CleanPlayerName(std::string_view typed);
