#pragma once
// The controller of one level scene: connects it to the hub, gives the level's ink, restores the
// stored drawing and runs the set-up once every object of the scene has started.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "game/drawing/Ink.h"
#include "game/progress/SaveRecords.h"

class GameManager;
class LevelsManager;
class Drawing;

class LevelManager : public engine::Component {
 public:
  bool CameraFollow = false;
  bool FinalLevel = false;
  engine::Ref<GameManager> _gm;
  engine::Ref<LevelsManager> _lms;
  engine::Ref<::Drawing> Drawing;
  int Score = 0;
  // The ink of this attempt (its stock is the level's MaterialAmount; what the drawing spent of it,
  // its TotalDistance): the level's own ink plus that of pickups collected in any attempt.
  Ink ink;
  float StartTime = 0;
  std::vector<save::Line> LevelLines;
  std::string Scooter;
  int Star1Threshold = 0, Star2Threshold = 0, Star3Threshold = 0;
  float Boost = 0;
  engine::Ref<engine::GameObject> Character;
  engine::Ref<engine::GameObject> ScooterObject;
  engine::Ref<engine::GameObject> DropHolder;
  engine::Prefab GameManagerPrefab;
  engine::Prefab PlayerPrefab;
  engine::Prefab DropPrefab;

  void Awake() override;

  // Set once the set-up routine has run (tests wait for it).
  bool setUpDone = false;

  // ---- the rider (game/rider/RiderSpawn.cpp) ----
  // The rider template at "SpawnPoint", named "PlayerHolder", followed by the camera, dressed.
  void SpawnPlayer();
  // Head, colours, scooter pictures and worn accessories from the profile.
  void RefreshPlayer();
  // Indices of the accessories the profile wears, ascending.
  std::vector<int> GetSelectedAccessories() const;

  // ---- completion (LevelCompletion.cpp) ----
  // Game seconds from Play to the close of the run; -1 until the run is closed.
  float RunTime = -1;
  // Closes the run: completed screen (or the ending screen), stars, bests, drop, post, leaderboard,
  // maybe a pop-up or an ad, and the level saved.
  void GameOver();
  engine::Routine TurnOnStar(engine::Ref<engine::GameObject> star, float delay);
  // "mm:ss.hh", minutes at least two digits, hundredths cut (never rounded up).
  static std::string FloatToTimeString(float time);
  engine::Routine ShowAd(float delay);
  // Hands out the level's accessory drop on the completed screen.
  void Drop(bool adLoaded);

 private:
  // Ink pickups already collected give their ink and leave; owned colours' pickups leave (PickupRestore.cpp).
  void RestorePickups();
  engine::Routine SetUp();
  void LoadLevelSettings();
  void RestoreLines();
};
