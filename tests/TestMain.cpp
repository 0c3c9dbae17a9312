// Main of every test program: no test may open a real window or sound device, and content is found
// in the source tree, unless the environment says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
#ifdef PELLAVIA_SOURCE_CONTENT_DIR
  setenv("PELLAVIA_CONTENT_DIR", PELLAVIA_SOURCE_CONTENT_DIR, 0);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
