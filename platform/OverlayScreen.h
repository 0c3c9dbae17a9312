#pragma once
// The stand-ins' own full-screen windows (a video being shown, the game-services screens): a canvas
// above every game screen whose dimmed backdrop takes every press, with a title, a body text and one
// button. It survives scene changes and is destroyed with close().
#include <functional>
#include <string>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace platform {

class OverlayScreen {
 public:
  // Above the game's screens and pop-ups (their sorting orders stay below 100).
  static constexpr int kSortingOrder = 500;

  // Builds the window as a root object named `rootName`; its button is "<rootName>/<buttonName>".
  OverlayScreen(const std::string& rootName, const std::string& title, const std::string& buttonName,
                const std::string& buttonLabel, std::function<void()> onButton);
  ~OverlayScreen();
  OverlayScreen(const OverlayScreen&) = delete;
  OverlayScreen& operator=(const OverlayScreen&) = delete;

  void SetBody(const std::string& text);
  bool open() const { return root_.get() != nullptr; }

 private:
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::Text> body_;
};

}  // namespace platform
