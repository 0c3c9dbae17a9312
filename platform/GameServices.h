#pragma once
// Achievements and leaderboards as the game sees them. The local stand-in is never signed in until
// the game-services service is connected: sign-in answers "not signed in" and reports do nothing.
#include <functional>
#include <string>

namespace platform {

class GameServices {
 public:
  static GameServices& Get();
  bool IsSignedIn() const { return signedIn_; }
  void SignIn(const std::function<void(bool signedIn)>& done) {
    if (done) done(signedIn_);
  }
  void ReportProgress(const std::string& /*achievement*/, double /*progress*/,
                      const std::function<void(bool ok)>& done) {
    if (done) done(false);
  }

 private:
  bool signedIn_ = false;
};

}  // namespace platform
