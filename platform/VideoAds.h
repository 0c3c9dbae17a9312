#pragma once
// The video-ad service as the game sees it, with a local stand-in: placements "video" and
// "rewardedVideo" are ready as the settings say (platform.ads.videoReady, platform.ads.rewardedReady),
// and showing one puts a full-screen window with a countdown and a Skip button over the game.
// The video ends with the outcome of setting platform.ads.outcome ("finished", "skipped",
// "failed") when its countdown runs out (headless: after kHeadlessFrames frames, so runs repeat),
// or as skipped when Skip is pressed. Every show answers its own caller exactly once.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/EngineModule.h"

namespace engine {
class Engine;
}

namespace platform {

class OverlayScreen;

enum class AdOutcome { Finished, Skipped, Failed };
const char* AdOutcomeName(AdOutcome outcome);

class VideoAds : public engine::EngineModule {
 public:
  static constexpr const char* kVideo = "video";
  static constexpr const char* kRewardedVideo = "rewardedVideo";
  static constexpr int kHeadlessFrames = 30;      // half a second of fixed frames
  static constexpr float kVideoSeconds = 5;       // windowed: what a short advert lasts
  static constexpr const char* kOverlayName = "VideoAd";  // the window's root; its button is "VideoAd/Skip"

  // Adds the service to the engine unless it has one; returns it.
  static VideoAds& Install(engine::Engine& engine);
  explicit VideoAds(engine::Engine& engine);
  ~VideoAds() override;

  bool IsReady(const std::string& placement) const;
  // Shows a ready placement; `done` runs once, from the frame loop, when the video has ended.
  // A placement that is not ready, or a second video while one is showing, fails at the next frame.
  void Show(const std::string& placement, std::function<void(AdOutcome)> done);
  bool showing() const { return current_ != nullptr; }
  // The Skip button.
  void Skip();

  void BeginFrame() override;

 private:
  struct Showing;
  void End(AdOutcome outcome);
  AdOutcome ConfiguredOutcome() const;

  engine::Engine& engine_;
  std::unique_ptr<Showing> current_;
  std::vector<std::function<void()>> pendingAnswers_;  // answered at the start of the next frame
};

}  // namespace platform
