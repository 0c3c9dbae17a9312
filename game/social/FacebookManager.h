#pragma once
// The social network: login and logout, the player's profile, picture and up to ten friends with
// their pictures, sharing the game's three share pages and app invitations, through the platform's
// social-network service (platform/SocialNetwork.h).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/progress/Friend.h"

class GameManager;
class CharacterCreator;

namespace platform {
class SocialNetwork;
enum class LoginResult;
struct GraphResult;
}  // namespace platform

class FacebookManager : public engine::Component {
 public:
  static constexpr char kProfilePath[] = "/me/?fields=id,name,gender,email";
  static constexpr char kPicturePath[] = "/me/picture?redirect=false";
  static constexpr char kFriendsPath[] = "/me/friends?fields=id,name,picture&limit=10";
  // A failed profile request is asked again after 1 s, then 2, 4, ... up to a minute, at most this
  // many times in all: an offline phone must not spin on it.
  static constexpr int kProfileTries = 10;
  static constexpr float kFirstRetrySeconds = 1, kLongestRetrySeconds = 60;

  int FriendsLimit = 10;
  engine::Ref<GameManager> _gm;
  engine::Ref<CharacterCreator> _cc;
  std::vector<std::shared_ptr<Friend>> LoadedFriendsList;  // the same records as PlayerManager::AllFriends
  bool MustLogin = false;
  int LoginAnswers = 0;  // login answers of any kind so far: a wait for a login ends on any of them

  FacebookManager();
  ~FacebookManager() override;
  void Start() override;
  void Update() override;

  void Initialize();
  void InitCallback();
  // The service shows (false) or hides (true) its own screens over the game: game time stands still
  // while they are up, and the time scale from before comes back after them (a paused game stays
  // paused, slow motion stays slow).
  void OnVisibilityChanged(bool isGameShown);
  void Login();
  void LoginCallback(platform::LoginResult result);
  void LogOut();
  void GetUserInfo(const platform::GraphResult& result);
  void GetUserAvatar(const platform::GraphResult& result);
  void GetUserFriends(const platform::GraphResult& result);
  engine::Routine GetUserAvatarCo(std::string avatarUrl);
  // Downloads one friend's picture into that friend's own record, wherever the list has moved it.
  engine::Routine GetFriendAvatar(std::string avatarUrl, std::weak_ptr<Friend> friendRecord);
  void Share();
  void ShareDailyReward();
  void ShareSettings();
  void InviteFriends();
  void AppInviteCallback() {}

  platform::SocialNetwork& sdk() { return *sdk_; }
  int profileTries() const { return profileTries_; }

 private:
  void SendProfileRequest();
  engine::Routine RetryProfileRequest(float delaySeconds);
  void FillCharacterCreator();
  void ShareLink(const char* settingKey);

  std::unique_ptr<platform::SocialNetwork> sdk_;
  float timeScaleBeforeHidden_ = 1;
  bool gameHidden_ = false;
  int profileTries_ = 0;
  engine::RoutineHandle retryCo_;
};
