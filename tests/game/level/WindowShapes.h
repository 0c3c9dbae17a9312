#pragma once
// The landscape window shapes every screen is checked at, from 4:3 to 21:9, and the first level's
// build index (after boot, character creator and loading).

namespace leveltest {

struct Shape {
  int width, height;
};
inline constexpr Shape kShapes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {2560, 1080}};
inline constexpr int kFirstLevelBuildIndex = 3;

}  // namespace leveltest
