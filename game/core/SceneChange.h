#pragma once
// Every scene change but the first goes through the loading scene: it loads at once and takes the
// target, which it loads in the background.
namespace SceneChange {

// Starts a change to the scene with this build index.
void Load(int buildIndex);
// The remembered target, or -1; the loading scene takes it.
int TakeTarget();

}  // namespace SceneChange
