#pragma once
// The hub: one object tagged "GameManager" that survives every scene change, carries every manager
// and every persistent screen, and keeps the level phase.
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/progress/Catalogues.h"

class Ads;
class LevelUI;
class Leaderboard;
class ShopManager;
class LevelManager;
class MusicManager;
class PlayerManager;
class SoundManager;
class PopupsManager;
class LevelsManager;
class FacebookManager;
class GooglePlayManager;
class Movement;

namespace engine {
class Scene;
}

class GameManager : public engine::Component {
 public:
  // The one live hub.
  static engine::Ref<GameManager> gm;

  bool Original = false;
  bool FacebookConnected = false;
  bool GoogleConnected = false;
  bool FacebookCanceled = false;
  bool GoogleCanceled = false;
  bool AdsDisabled = false;
  bool RemoveHair = false;
  bool Paused = false;
  bool LevelLoaded = false;
  std::string LevelState;
  int OtherScenes = 3;
  int CurrentLevel = 0;
  // Draws the completion pop-up and ad chances: seeded from the clock, or fixed in headless runs so
  // they repeat.
  std::mt19937 PopupRandom;

  engine::Ref<Ads> _ads;
  engine::Ref<Movement> _m;
  engine::Ref<LevelUI> _lui;
  engine::Ref<Leaderboard> _lb;
  engine::Ref<ShopManager> _sm;
  engine::Ref<LevelManager> _lm;
  engine::Ref<MusicManager> _mm;
  engine::Ref<PlayerManager> _pm;
  engine::Ref<SoundManager> _som;
  engine::Ref<PopupsManager> _ppm;
  engine::Ref<LevelsManager> _lms;
  engine::Ref<FacebookManager> _fbm;
  engine::Ref<GooglePlayManager> _gpm;

  std::vector<std::string> Avatars;
  std::vector<std::string> AllChestOpenedSprites;
  std::vector<SpriteWithName> CharacterHeads;
  std::vector<SpriteWithName> AccessoriesToSpawn;
  std::vector<SpriteWithName> ScootersToSpawn;
  std::vector<SpriteWithName> ScootersFrames;
  std::vector<SpriteWithName> ScootersWheels;

  engine::Ref<engine::GameObject> DrawingCanvas;
  engine::Ref<engine::GameObject> GameplayCanvas;
  engine::Ref<engine::GameObject> PauseCanvas;
  engine::Ref<engine::GameObject> CompletedCanvas;
  engine::Ref<engine::GameObject> EndingCanvas;
  engine::Ref<engine::GameObject> ShopCanvas;
  engine::Ref<engine::GameObject> LevelMenuCanvas;
  engine::Ref<engine::GameObject> SettingsCanvas;
  engine::Ref<engine::GameObject> PopupCanvas;
  engine::Ref<engine::GameObject> MaterialText;  // object carrying the ink counter's Text
  engine::Ref<engine::GameObject> ScoreText;     // object carrying the score's Text
  std::vector<engine::Ref<engine::GameObject>> MusicIcons;
  std::vector<engine::Ref<engine::GameObject>> SoundIcons;

  std::vector<std::string> DefaultCharacterColors;
  std::vector<std::string> DefaultScooterColors;
  std::vector<std::string> DailyRewardColors;
  std::string AndroidAppLink;
  std::string iOSAppLink;
  std::string AppLink;
  std::string platform;

  engine::Ref<engine::GameObject> PlayTouchDetect, ClearTouchDetect, UndoTouchDetect, RedoTouchDetect,
      RestartTouchDetect, ContinueTouchDetect;

  // Finds the hub, or makes one from the template (named "GameManager"); created tells which.
  static GameManager* FindOrCreate(const engine::Prefab& hubPrefab, bool* created = nullptr);
  // Wipes progress: the thirteen reset keys and the four save files. Needs no hub.
  static void ResetProgress();

  std::string FindHead(const std::string& name) const;
  std::string CurrentHead() const;
  std::string GetAccessorySprite(const std::string& accessoryName) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void OnSceneLoaded(engine::Scene& scene);
  void ReportLevelAchievements();
  bool registered_ = false;
};
