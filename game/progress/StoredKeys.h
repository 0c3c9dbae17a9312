#pragma once
// Every stored preference key the game reads or writes, by its exact string, and the values the
// progress reset stores. Game code reads and writes the store directly (engine::PlayerPrefs) with
// these names: there is no wrapper and no cache, and counters are read, changed and written back.
//
// Reads always use the store's plain default (0, 0.0, ""); flags are ints holding 0 or 1.
#include <array>
#include <variant>

namespace engine {
class Prefs;
}

struct StoredKeys {
  // ---- profile and boot ----
  static constexpr char kVelmoraID[] = "VelmoraID";                // string: the player's 36-character identifier, made once
  static constexpr char kCharacterCreated[] = "CharacterCreated";  // int flag: the character creator was finished
  static constexpr char kLastLevelOpened[] = "LastLevelOpened";    // int: build index of the last level scene loaded
  static constexpr char kNewVersion[] = "NewVersion";              // int: version of the stored data (kCurrentDataVersion)
  static constexpr char kRegistered[] = "Registered";              // int flag: registered on the statistics server
  static constexpr char kTotalScore[] = "TotalScore";              // int: sum of the best scores of all levels
  static constexpr char kTotalAirTime[] = "TotalAirTime";          // float: seconds spent in the air, over all runs

  // ---- pop-ups and the shop badge ----
  static constexpr char kSocial[] = "social";                // int flag: the social-links pop-up was used
  static constexpr char kRate[] = "rate";                    // int flag: the store page was opened to rate
  static constexpr char kRateCooldown[] = "rateCooldown";    // int: completions to let pass before the rate pop-up
  static constexpr char kShareCooldown[] = "shareCooldown";  // int: completions to let pass before the share pop-up
  static constexpr char kMobileAd[] = "mobileAd";            // int: times the phone-edition pop-up was closed
  static constexpr char kShowBadge[] = "ShowBadge";          // int flag: the shop's "new" badge is showing

  // ---- daily rewards ----
  static constexpr char kDaysInRow[] = "DaysInRow";  // int: consecutive days counted for the daily reward
  // string: local date-time of the last daily-reward check, decimal ticks (100 ns since 1 January of year 1)
  static constexpr char kLastOpened[] = "LastOpened";
  static constexpr char kFirstTimeBonus[] = "FirstTimeBonus";  // int flag: the first daily bonus was given
  // int each: local date and time of the last daily bonus, one component per key
  static constexpr char kLastOpenedYear[] = "LastOpened_Year";
  static constexpr char kLastOpenedMonth[] = "LastOpened_Month";
  static constexpr char kLastOpenedDay[] = "LastOpened_Day";
  static constexpr char kLastOpenedHours[] = "LastOpened_Hours";
  static constexpr char kLastOpenedMinutes[] = "LastOpened_Minutes";
  static constexpr char kLastOpenedSeconds[] = "LastOpened_Seconds";

  // ---- sign-in and sound (all int flags) ----
  static constexpr char kGoogleAutoLogin[] = "GoogleAutoLogin";            // sign in to game services automatically
  static constexpr char kFirstGoogleAutoLogin[] = "FirstGoogleAutoLogin";  // the first-run GoogleAutoLogin was set
  static constexpr char kFacebookAutoLogin[] = "FacebookAutoLogin";        // log in to the social network automatically
  static constexpr char kMusicMuted[] = "MusicMuted";
  static constexpr char kSoundMuted[] = "SoundMuted";

  // ---- achievement flags (int flags): set once the achievement was reported, so it is reported once ----
  static constexpr char kAchRookie[] = "ach_rookie";                 // 7th level (index 6) loaded
  static constexpr char kAchSkilled[] = "ach_skilled";               // 13th level (index 12) loaded
  static constexpr char kAchAdvanced[] = "ach_advanced";             // 19th level (index 18) loaded
  static constexpr char kAchExpert[] = "ach_expert";                 // 25th level (index 24) loaded
  static constexpr char kAchSafety[] = "ach_safety";                 // "helmet" collected
  static constexpr char kAchFidgetSpinner[] = "ach_fidget_spinner";  // both fidget spinners collected
  static constexpr char kAchFlashy[] = "ach_flashy";                 // every colour owned
  static constexpr char kAchHatman[] = "ach_hatman";                 // every "hat" accessory collected

  // At boot, a stored "NewVersion" other than this resets all progress and then stores it.
  static constexpr int kCurrentDataVersion = 20;
};

// One value the progress reset stores; the alternative held is the key's type.
struct ProgressResetEntry {
  const char* Key;
  std::variant<int, float, const char*> Value;
};

// Exactly what the progress reset stores. Every other key survives it (the identifier, sign-in and
// mute flags, daily-bonus dates, "FirstTimeBonus", "NewVersion", the achievement flags).
inline constexpr std::array<ProgressResetEntry, 13> kProgressReset = {{
    {StoredKeys::kMobileAd, 0},
    {StoredKeys::kRegistered, 0},
    {StoredKeys::kShowBadge, 0},
    {StoredKeys::kLastLevelOpened, 0},
    {StoredKeys::kCharacterCreated, 0},
    {StoredKeys::kShareCooldown, 0},
    {StoredKeys::kRateCooldown, 0},
    {StoredKeys::kRate, 0},
    {StoredKeys::kSocial, 0},
    {StoredKeys::kDaysInRow, 0},
    {StoredKeys::kLastOpened, ""},
    {StoredKeys::kTotalAirTime, 0.0f},
    {StoredKeys::kTotalScore, 0},
}};

// Stores the kProgressReset values, in that order, and touches no other key. The save files are
// the caller's to delete.
void ApplyProgressReset(engine::Prefs& prefs);
