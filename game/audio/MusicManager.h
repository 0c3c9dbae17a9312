#pragma once
// Music playlists. The hub starts the gameplay list on the first level and the final-level track once;
// the playlists and fades themselves come with the audio work.
#include <string>

#include "engine/core/Component.h"

class MusicManager : public engine::Component {
 public:
  bool MusicStarted = false;
  bool FinalLevelStarted = false;
  std::string currentArray;

  void ChangeMusicArray(const std::string& name) { currentArray = name; }
  // Stops any running change or fade and switches to the final level's track.
  void StartFinalLevelMusic() { currentArray = "final"; }
};
