#pragma once
// The controller of one level scene: connects it to the hub, gives the level's ink, restores the
// stored drawing and runs the set-up once every object of the scene has started.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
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
  int MaterialAmount = 0;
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

 private:
  engine::Routine SetUp();
  void LoadLevelSettings();
  void RestoreLines();
};
