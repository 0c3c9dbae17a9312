#pragma once
// The social network as the game sees it. The desktop build has a local stand-in: a login stays
// pending until something answers it (a test, or the account service when it is connected), so every
// branch of the game's login handling can be reached.
#include <functional>
#include <vector>

namespace platform {

enum class LoginResult { LoggedIn, Cancelled, Failed };

class SocialNetwork {
 public:
  using LoginCallback = std::function<void(LoginResult)>;
  static SocialNetwork& Get();

  void Login(LoginCallback done);
  bool loginPending() const { return !pending_.empty(); }
  // Answers every pending login (scripting hook).
  void AnswerLogin(LoginResult result);

 private:
  std::vector<LoginCallback> pending_;
};

}  // namespace platform
