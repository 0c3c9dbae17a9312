/*
 * Runs one pretend video at a time as an engine module. Show either opens a window and fills
 * current_, or queues a failure; BeginFrame delivers queued failures, advances the video and
 * updates its countdown. Both the countdown and Skip finish in End, which closes the window before
 * telling the caller.
 */
#include "platform/VideoAds.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "platform/OverlayScreen.h"

namespace platform {

const char* AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Finished: return "finished";
    case AdOutcome::Skipped: return "skipped";
    case AdOutcome::Failed: return "failed";
  }
  // Reached only by a value outside the enum.
  return "failed";
}

// State of the video on screen, existing only while it shows. The countdown starts at -1, a number
// the display does not produce, so the first frame sets the text.
struct VideoAds::Showing {
  std::string placement;
  std::function<void(AdOutcome)> done;
  std::unique_ptr<OverlayScreen> window;
  int frames = 0;
  float seconds = 0;
  int shownCountdown = -1;
};

VideoAds& VideoAds::Install(engine::Engine& engine) {
  if (VideoAds* existing = engine.GetModule<VideoAds>()) return *existing;
  auto ads = std::make_unique<VideoAds>(engine);
  // Taken before the move below, which leaves ads null.
  VideoAds& ref = *ads;
  engine.AddModule(std::move(ads));
  return ref;
}

VideoAds::VideoAds(engine::Engine& engine) : engine_(engine) {}
// Defined here because destroying current_ needs the full Showing and OverlayScreen types.
VideoAds::~VideoAds() = default;

bool VideoAds::IsReady(const std::string& placement) const {
  if (placement == kVideo) return engine_.settings().GetBool("platform.ads.videoReady", false);
  if (placement == kRewardedVideo) return engine_.settings().GetBool("platform.ads.rewardedReady", false);
  return false;
}

AdOutcome VideoAds::ConfiguredOutcome() const {
  std::string name = engine_.settings().GetString("platform.ads.outcome", "finished");
  if (name == "skipped") return AdOutcome::Skipped;
  if (name == "failed") return AdOutcome::Failed;
  if (name != "finished") engine::log::Warning("setting platform.ads.outcome \"" + name + "\" is not finished, skipped or failed: videos finish");
  return AdOutcome::Finished;
}

void VideoAds::Show(const std::string& placement, std::function<void(AdOutcome)> done) {
  if (!IsReady(placement) || current_) {
    // Queued rather than called, so the caller's callback does not run inside its own Show call.
    pendingAnswers_.push_back([done = std::move(done)] {
      if (done) done(AdOutcome::Failed);
    });
    return;
  }
  current_ = std::make_unique<Showing>();
  current_->placement = placement;
  current_->done = std::move(done);
  current_->window = std::make_unique<OverlayScreen>(kOverlayName, placement == kRewardedVideo ? "Rewarded video" : "Video",
                                                     "Skip", "SKIP", [this] { Skip(); });
}

void VideoAds::Skip() {
  if (current_) End(AdOutcome::Skipped);
}

void VideoAds::End(AdOutcome outcome) {
  // Requires a current video. Emptying current_ first lets done show another video straight away.
  std::unique_ptr<Showing> ended = std::move(current_);
  ended->window.reset();
  if (ended->done) ended->done(outcome);
}

void VideoAds::BeginFrame() {
  // The list is taken out first, so a failure queued by one of these answers waits for the next
  // frame instead of growing the vector during the loop.
  std::vector<std::function<void()>> answers = std::move(pendingAnswers_);
  pendingAnswers_.clear();
  for (auto& answer : answers) answer();
  if (!current_) return;
  Showing& s = *current_;
  ++s.frames;
  s.seconds += engine::Time::unscaledDeltaTime();
  // Headless, the 31st counted frame ends the video, since 30 is not yet greater than 30.
  bool over = engine_.options().headless ? s.frames > kHeadlessFrames : s.seconds >= kVideoSeconds;
  if (over) {
    // End destroys the Showing that s refers to, so s must not be used afterwards.
    End(ConfiguredOutcome());
    return;
  }
  // Both forms round up: headless frame 1 gives (30 - 1 + 59) / 60 = 1, and 4.2 seconds left shows
  // as 5.
  int left = engine_.options().headless ? (kHeadlessFrames - s.frames + 59) / 60
                                        : static_cast<int>(std::ceil(kVideoSeconds - s.seconds));
  if (left != s.shownCountdown) {
    s.shownCountdown = left;
    s.window->SetBody("The game goes on in " + std::to_string(left) + " s");
  }
}

}  // namespace platform
