#pragma once
// The social network as the game sees it: initialisation, login with read permissions, logout, graph
// requests, link sharing and app invitations. The desktop build's stand-in plays the service from an
// account file `social.json` in the data folder:
//
//   {"login": "succeed" | "cancel" | "error" | "pending",
//    "profile": {"id": "10", "name": "Ada", "gender": "female", "email": "ada@example.org"},
//    "picture": "http://127.0.0.1:8000/ada.png",
//    "friends": [{"id": "11", "name": "Bo", "picture": "http://127.0.0.1:8000/bo.png"}],
//    "profileErrors": 2}
//
// In a window a login shows the stand-in's own screen over the game ("Continue as NAME" / "Cancel")
// and tells the game it is hidden while the screen is up; headless, the file's answer comes after a
// fixed number of frames, with the same hide and show. "error" answers without a screen, "pending"
// never answers. The profile request answers with an error `profileErrors` times before it answers.
// Shares and invitations are written a line each to `social.log` in the data folder and confirmed
// on screen.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace platform {

enum class LoginResult { LoggedIn, Cancelled, Failed };

struct GraphResult {
  std::string Error;      // empty on success
  std::string RawResult;  // the answer's JSON text
};

struct SocialAccount {
  std::string Login = "error";
  std::string ProfileJson = "{}";  // the profile object as written in the file
  std::string Name;                // the profile's "name", for the login screen
  std::string Picture;
  struct Friend {
    std::string Id, Name, Picture;
  };
  std::vector<Friend> Friends;  // at most kMaxFriends
  int ProfileErrors = 0;
  static constexpr size_t kMaxFriends = 10;
};

class SocialNetwork {
 public:
  using InitDone = std::function<void()>;
  using VisibilityHandler = std::function<void(bool isGameShown)>;
  using LoginDone = std::function<void(LoginResult)>;
  using GraphDone = std::function<void(const GraphResult&)>;

  // Frames the stand-in takes, so every answer arrives in a later frame as a real service's would.
  static constexpr int kInitFrames = 2;
  static constexpr int kHeadlessLoginFrames = 30;  // about half a second at 60 frames per second
  static constexpr int kGraphFrames = 2;
  static constexpr float kConfirmationSeconds = 2.0f;  // real time a share confirmation stays up

  struct Options {
    std::string dataDir;  // where social.json and social.log live; empty: no account, no log
    bool windowed = false;
  };
  explicit SocialNetwork(Options options);
  ~SocialNetwork();
  SocialNetwork(const SocialNetwork&) = delete;
  SocialNetwork& operator=(const SocialNetwork&) = delete;

  bool IsInitialized() const { return initialized_; }
  void Init(InitDone onInit, VisibilityHandler onVisibility);
  void ActivateApp();
  void LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done);
  void LogOut();
  bool IsLoggedIn() const { return loggedIn_; }
  // A GET of a graph path ("/me/?fields=...", "/me/picture?redirect=false", "/me/friends?...").
  void GraphRequest(const std::string& path, GraphDone done);
  void ShareLink(const std::string& url, const std::string& title, const std::string& description,
                 const std::string& picture);
  void AppInvite(const std::string& appLink, const std::string& previewImage, std::function<void()> done);

  // Advances the stand-in by one frame: answers that are due arrive here.
  void Update(float unscaledDeltaTime);

  // The login screen's buttons (also reachable by tests and scripted input through the screen).
  bool loginScreenShown() const { return static_cast<bool>(loginScreen_); }
  void AnswerLogin(LoginResult result);
  bool loginPending() const { return static_cast<bool>(loginDone_); }
  // The account as read at the last login (the file is read again at every login).
  const SocialAccount& account() const { return account_; }

  static constexpr char kAccountFile[] = "social.json";
  static constexpr char kLogFile[] = "social.log";

 private:
  struct Due {
    int frames;
    std::function<void()> action;
  };
  void ReadAccount();
  GraphResult Answer(const std::string& path);
  void Record(const std::string& line);
  void Confirm(const std::string& text);
  void ShowLoginScreen();
  void CloseLoginScreen();

  Options options_;
  SocialAccount account_;
  bool initialized_ = false;
  bool initializing_ = false;
  InitDone onInit_;
  bool loggedIn_ = false;
  int profileRequests_ = 0;
  VisibilityHandler onVisibility_;
  LoginDone loginDone_;
  bool gameHidden_ = false;
  std::vector<Due> due_;
  engine::Ref<engine::GameObject> loginScreen_;
  engine::Ref<engine::GameObject> confirmation_;
  float confirmationLeft_ = 0;
};

}  // namespace platform
