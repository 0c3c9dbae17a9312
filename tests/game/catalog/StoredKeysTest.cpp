/*
 * These tests guard the names under which preferences are stored and the list of values that a
 * progress reset writes. The first two compare the constants and the kProgressReset table with
 * literals written out here, without opening a store. The fixture tests then run
 * ApplyProgressReset on a real preferences file in a temporary folder, once over a filled store
 * and once over an empty one. Together they fix both sides of the reset: the listed keys get their
 * values, and the other keys are neither changed nor created.
 */
#include "game/progress/StoredKeys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/Prefs.h"

namespace {

namespace fs = std::filesystem;

// A stored value is found again only by the exact text of its key, so altering a constant would
// cut existing installations off from what they saved. The spelling is not uniform ("social",
// "ShowBadge", "LastOpened_Year") and must not be tidied up.
TEST(StoredKeys, ExactKeyStrings) {
  struct Row {
    const char* constant;
    const char* text;
  };
  const Row rows[] = {
      {StoredKeys::kVelmoraID, "VelmoraID"},
      {StoredKeys::kCharacterCreated, "CharacterCreated"},
      {StoredKeys::kLastLevelOpened, "LastLevelOpened"},
      {StoredKeys::kNewVersion, "NewVersion"},
      {StoredKeys::kRegistered, "Registered"},
      {StoredKeys::kTotalScore, "TotalScore"},
      {StoredKeys::kTotalAirTime, "TotalAirTime"},
      {StoredKeys::kSocial, "social"},
      {StoredKeys::kRate, "rate"},
      {StoredKeys::kRateCooldown, "rateCooldown"},
      {StoredKeys::kShareCooldown, "shareCooldown"},
      {StoredKeys::kMobileAd, "mobileAd"},
      {StoredKeys::kShowBadge, "ShowBadge"},
      {StoredKeys::kDaysInRow, "DaysInRow"},
      {StoredKeys::kLastOpened, "LastOpened"},
      {StoredKeys::kFirstTimeBonus, "FirstTimeBonus"},
      {StoredKeys::kLastOpenedYear, "LastOpened_Year"},
      {StoredKeys::kLastOpenedMonth, "LastOpened_Month"},
      {StoredKeys::kLastOpenedDay, "LastOpened_Day"},
      {StoredKeys::kLastOpenedHours, "LastOpened_Hours"},
      {StoredKeys::kLastOpenedMinutes, "LastOpened_Minutes"},
      {StoredKeys::kLastOpenedSeconds, "LastOpened_Seconds"},
      {StoredKeys::kGoogleAutoLogin, "GoogleAutoLogin"},
      {StoredKeys::kFirstGoogleAutoLogin, "FirstGoogleAutoLogin"},
      {StoredKeys::kFacebookAutoLogin, "FacebookAutoLogin"},
      {StoredKeys::kMusicMuted, "MusicMuted"},
      {StoredKeys::kSoundMuted, "SoundMuted"},
      {StoredKeys::kAchRookie, "ach_rookie"},
      {StoredKeys::kAchSkilled, "ach_skilled"},
      {StoredKeys::kAchAdvanced, "ach_advanced"},
      {StoredKeys::kAchExpert, "ach_expert"},
      {StoredKeys::kAchSafety, "ach_safety"},
      {StoredKeys::kAchFidgetSpinner, "ach_fidget_spinner"},
      {StoredKeys::kAchFlashy, "ach_flashy"},
      {StoredKeys::kAchHatman, "ach_hatman"},
  };
  // STREQ compares the characters; EXPECT_EQ on two char pointers would compare addresses.
  for (const Row& r : rows) EXPECT_STREQ(r.constant, r.text);
  EXPECT_EQ(StoredKeys::kCurrentDataVersion, 20);
}

// Checks the table entry by entry, so the order of the keys is fixed as well as their number,
// types and values.
TEST(ProgressReset, IsExactlyTheThirteenKeysWithTheirValues) {
  struct Expected {
    const char* key;
    // The numbers are the positions of the alternatives in the variant held by
    // ProgressResetEntry::Value, so reordering that variant breaks this test.
    int type;  // 0 int, 1 float, 2 string
  };
  const Expected expected[] = {
      {"mobileAd", 0},         {"Registered", 0}, {"ShowBadge", 0}, {"LastLevelOpened", 0}, {"CharacterCreated", 0},
      {"shareCooldown", 0},    {"rateCooldown", 0}, {"rate", 0},    {"social", 0},          {"DaysInRow", 0},
      {"LastOpened", 2},       {"TotalAirTime", 1}, {"TotalScore", 0},
  };
  // Must stop on a mismatch, because the loop runs over kProgressReset and would read past the end
  // of expected if the table had grown.
  ASSERT_EQ(kProgressReset.size(), std::size(expected));
  for (size_t i = 0; i < kProgressReset.size(); ++i) {
    const ProgressResetEntry& e = kProgressReset[i];
    SCOPED_TRACE(expected[i].key);
    EXPECT_STREQ(e.Key, expected[i].key);
    // Checking the type first matters because an int 0 and a float 0 would otherwise both pass the
    // value checks below.
    ASSERT_EQ(static_cast<int>(e.Value.index()), expected[i].type);
    // get_if gives a null pointer unless the variant holds that type, so exactly one branch runs
    // for each entry.
    if (auto* v = std::get_if<int>(&e.Value)) {
      EXPECT_EQ(*v, 0);
    } else if (auto* f = std::get_if<float>(&e.Value)) {
      EXPECT_EQ(*f, 0.0f);
    } else {
      EXPECT_STREQ(std::get<const char*>(e.Value), "");
    }
  }
}

// Gives each test its own preferences file and removes it afterwards, so no test sees keys left by
// another.
class ProgressResetStore : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart and the test name keeps tests within one run apart.
    dir_ = fs::temp_directory_path() /
           ("pellavia-reset-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An aborted run may have left a folder behind, and process ids are reused, so the folder is
    // emptied before use.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    ASSERT_TRUE(prefs_.Open((dir_ / "prefs.db").string()));
  }
  void TearDown() override {
    // The store is closed before its folder is deleted, so the file is not removed while still
    // open.
    prefs_.Close();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  engine::Prefs prefs_;
};

// Keys the reset must leave alone, with the values a long-played installation could hold.
struct Survivor {
  const char* key;
  int intValue;
};
// These are the integer keys; the string keys that must survive are handled separately in the
// test. The values are non-zero, so a key wrongly reset to 0 is noticed.
const Survivor kIntSurvivors[] = {
    {"NewVersion", 19},       {"FirstTimeBonus", 1},    {"LastOpened_Year", 2031}, {"LastOpened_Month", 7},
    {"LastOpened_Day", 14},   {"LastOpened_Hours", 23}, {"LastOpened_Minutes", 59}, {"LastOpened_Seconds", 58},
    {"GoogleAutoLogin", 1},   {"FirstGoogleAutoLogin", 1}, {"FacebookAutoLogin", 1}, {"MusicMuted", 1},
    {"SoundMuted", 1},        {"ach_rookie", 1},        {"ach_skilled", 1},        {"ach_advanced", 1},
    {"ach_expert", 1},        {"ach_safety", 1},        {"ach_fidget_spinner", 1}, {"ach_flashy", 1},
    {"ach_hatman", 1},
};
// Nothing reads meaning into this text; it only has to come back unchanged.
const char kIdentifier[] = "3f2b8c1e-9a4d-4e6f-8b7a-0c1d2e3f4a5b";

TEST_F(ProgressResetStore, StoresTheResetValuesAndKeepsEveryOtherKey) {
  // Fills the reset keys with 7 so that a key the reset skipped cannot pass as 0. The float and
  // the string key are then given values of their proper type below.
  for (const ProgressResetEntry& e : kProgressReset) prefs_.SetInt(e.Key, 7);  // even of the wrong type
  prefs_.SetFloat(StoredKeys::kTotalAirTime, 321.5f);
  prefs_.SetString(StoredKeys::kLastOpened, "638500000000000000");
  prefs_.SetString(StoredKeys::kVelmoraID, kIdentifier);
  for (const Survivor& s : kIntSurvivors) prefs_.SetInt(s.key, s.intValue);
  // A key that StoredKeys does not list. It would vanish if the reset cleared the whole store
  // instead of writing its own entries.
  prefs_.SetString("SomeoneElsesKey", "kept");

  ApplyProgressReset(prefs_);
  prefs_.Close();  // what was stored must be what the next run reads
  ASSERT_TRUE(prefs_.Open((dir_ / "prefs.db").string()));

  // A default that cannot be the reset value shows the key holds a value of the right type.
  for (const char* key : {"mobileAd", "Registered", "ShowBadge", "LastLevelOpened", "CharacterCreated",
                          "shareCooldown", "rateCooldown", "rate", "social", "DaysInRow", "TotalScore"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(prefs_.GetInt(key, -1), 0);
  }
  // The default of -1 would show up if the key were missing or not readable as a float.
  EXPECT_EQ(prefs_.GetFloat(StoredKeys::kTotalAirTime, -1.0f), 0.0f);
  // HasKey, and the "absent" default on the next line, tell a stored value from a missing key.
  EXPECT_TRUE(prefs_.HasKey(StoredKeys::kLastOpened));
  EXPECT_EQ(prefs_.GetString(StoredKeys::kLastOpened, "absent"), "");

  EXPECT_EQ(prefs_.GetString(StoredKeys::kVelmoraID), kIdentifier);
  for (const Survivor& s : kIntSurvivors) {
    SCOPED_TRACE(s.key);
    EXPECT_EQ(prefs_.GetInt(s.key), s.intValue);
  }
  EXPECT_EQ(prefs_.GetString("SomeoneElsesKey"), "kept");
}

// Starting from nothing shows that the reset writes its keys even when they did not exist, and
// creates none of the survivors as a side effect.
TEST_F(ProgressResetStore, OnAFreshStoreWritesOnlyTheThirteenKeys) {
  ApplyProgressReset(prefs_);
  for (const ProgressResetEntry& e : kProgressReset) EXPECT_TRUE(prefs_.HasKey(e.Key)) << e.Key;
  EXPECT_FALSE(prefs_.HasKey(StoredKeys::kVelmoraID));
  for (const Survivor& s : kIntSurvivors) EXPECT_FALSE(prefs_.HasKey(s.key)) << s.key;
}

}  // namespace
