/*
 * Plays a social service locally: calls queue actions in due_ with a frame count, and Update
 * counts them down and runs them, so Update must be called every frame for those answers to
 * arrive. A login reads the account file afresh, hides the game where the answer calls for it, and
 * ends in AnswerLogin, whether a button or the queue brings the result. Graph requests are then
 * answered from the account in memory. Logins, logouts, shares and invitations are also appended
 * to a log.
 */
#include "platform/SocialNetwork.h"

#include <cstdio>
#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Notifications.h"

namespace platform {

using nlohmann::json;

namespace {
constexpr char kLoginScreenPrefab[] = "prefabs/platform/SocialLogin.json";
constexpr char kConfirmationPrefab[] = "prefabs/platform/SocialConfirmation.json";

// A missing key and a value of another type both read as empty, so an id written as the number 11
// instead of "11" is lost without an error.
std::string StringField(const json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Returns null after a warning when the prefab cannot be loaded; callers must check. A screen that
// was made is kept across scene changes.
engine::GameObject* Screen(const char* prefabPath) {
  auto prefab = engine::Prefab::Load(prefabPath);
  if (!prefab.ok()) {
    engine::log::Warning(std::string("social network: ") + prefab.error());
    return nullptr;
  }
  engine::GameObject* screen = engine::Instantiate(prefab.value());
  if (screen) engine::Engine::Get().DontDestroyOnLoad(screen);
  return screen;
}
}  // namespace

SocialNetwork::SocialNetwork(Options options) : options_(std::move(options)) {}

SocialNetwork::~SocialNetwork() {
  // The engine may be gone before this object is, and Get is only used once TryGet has found one.
  if (engine::Engine::TryGet()) {
    if (loginScreen_) engine::Engine::Get().Destroy(loginScreen_.get());
    if (confirmation_) engine::Engine::Get().Destroy(confirmation_.get());
  }
}

void SocialNetwork::Init(InitDone onInit, VisibilityHandler onVisibility) {
  // Both handlers are stored before the check below, so a repeated call still replaces the
  // visibility handler that later logins use.
  onVisibility_ = std::move(onVisibility);
  onInit_ = std::move(onInit);
  if (initializing_ || initialized_) return;  // one initialisation; its end calls the latest handler
  initializing_ = true;
  due_.push_back({kInitFrames, [this] {
                    initializing_ = false;
                    initialized_ = true;
                    if (onInit_) onInit_();
                  }});
}

void SocialNetwork::ActivateApp() { Record("activate"); }

void SocialNetwork::ReadAccount() {
  // The default account has Login "error", so each early return below leaves an account whose
  // logins fail.
  account_ = {};
  if (options_.dataDir.empty()) return;
  std::string path = options_.dataDir + "/" + kAccountFile;
  if (!engine::files::Exists(path)) {
    engine::log::Warning("social network: no account file " + path + ", every login fails");
    return;
  }
  try {
    auto bytes = engine::files::ReadFile(path);
    if (!bytes.ok()) throw std::runtime_error(bytes.error());
    json doc = json::parse(bytes.value());
    std::string login = StringField(doc, "login");
    if (login != "succeed" && login != "cancel" && login != "error" && login != "pending")
      throw std::runtime_error("\"login\" must be \"succeed\", \"cancel\", \"error\" or \"pending\"");
    account_.Login = login;
    json profile = doc.value("profile", json::object());
    // value() only falls back when the key is absent, so a profile of the wrong type gets this far
    // and has to be refused here.
    if (!profile.is_object()) throw std::runtime_error("\"profile\" must be an object");
    account_.ProfileJson = profile.dump();
    account_.Name = StringField(profile, "name");
    account_.Picture = StringField(doc, "picture");
    for (const json& f : doc.value("friends", json::array())) {
      if (account_.Friends.size() == SocialAccount::kMaxFriends) break;
      account_.Friends.push_back({StringField(f, "id"), StringField(f, "name"), StringField(f, "picture")});
    }
    // A negative count becomes 0. A value that is not a number throws, which rejects the whole
    // account.
    account_.ProfileErrors = std::max(0, doc.value("profileErrors", 0));
  } catch (const std::exception& e) {
    engine::log::Warning("social network: " + path + ": " + e.what() + "; every login fails");
    // Drops the fields filled in before the failure; otherwise a file with a good "login" and a
    // bad "profile" could still log in.
    account_ = {};
  }
}

// Ends any login still waiting, reads the account and then picks one of three routes: no answer, a
// timed answer, or the login screen. The permissions are only logged, joined by commas, and do not
// affect the result.
void SocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions, LoginDone done) {
  std::string asked;
  for (const std::string& p : permissions) asked += (asked.empty() ? "" : ",") + p;
  Record("login " + asked);
  // Must run before loginDone_ is replaced below, or the earlier caller would get no answer.
  if (loginDone_) AnswerLogin(LoginResult::Cancelled);  // a new login replaces one still on screen
  ReadAccount();
  // Each login starts the count again, so the configured profile errors are repeated after every
  // login.
  profileRequests_ = 0;
  loginDone_ = std::move(done);
  const std::string& answer = account_.Login;
  // The callback stays stored, so loginPending() remains true until AnswerLogin is called or
  // another login replaces this one.
  if (answer == "pending") return;
  if (answer == "error") {
    due_.push_back({kHeadlessLoginFrames, [this] { AnswerLogin(LoginResult::Failed); }});
    return;
  }
  // Remembers that the game was told to hide, so that AnswerLogin sends the matching show. The
  // "error" and "pending" routes return above and send neither.
  gameHidden_ = true;
  if (onVisibility_) onVisibility_(false);
  if (options_.windowed) {
    ShowLoginScreen();
    // With no screen to press, because its prefab failed to load, the login falls through to the
    // timed answer instead of waiting for good.
    if (loginScreen_) return;
  }
  // Only "succeed" and "cancel" can reach this line.
  LoginResult result = answer == "succeed" ? LoginResult::LoggedIn : LoginResult::Cancelled;
  due_.push_back({kHeadlessLoginFrames, [this, result] { AnswerLogin(result); }});
}

void SocialNetwork::AnswerLogin(LoginResult result) {
  // Without a waiting login this does nothing, so a second answer to the same login has no effect.
  if (!loginDone_) return;
  // The callback is taken out and cleared before it runs, so it may start a new login without that
  // one finding the old login still pending. The explicit null is needed because a moved-from
  // std::function has an unspecified state.
  LoginDone done = std::move(loginDone_);
  loginDone_ = nullptr;
  CloseLoginScreen();
  if (result == LoginResult::LoggedIn) loggedIn_ = true;
  Record(result == LoginResult::LoggedIn ? "login succeeded" : result == LoginResult::Cancelled ? "login cancelled"
                                                                                                 : "login failed");
  // The game is shown again before the caller hears the result, so done runs with the game already
  // visible.
  if (gameHidden_) {
    gameHidden_ = false;
    if (onVisibility_) onVisibility_(true);
  }
  done(result);
}

void SocialNetwork::LogOut() {
  loggedIn_ = false;
  Record("logout");
}

GraphResult SocialNetwork::Answer(const std::string& path) {
  if (!loggedIn_) return {"not logged in", ""};
  if (path.rfind("/me/?fields=", 0) == 0) {
    // The count goes up after the comparison: with ProfileErrors at 2, the first two requests see
    // 0 and 1 and fail, and the third sees 2 and is answered.
    if (profileRequests_++ < account_.ProfileErrors) return {"the service is unavailable, try again", ""};
    return {"", account_.ProfileJson};
  }
  if (path.rfind("/me/picture", 0) == 0) {
    if (account_.Picture.empty()) return {"no picture", ""};
    return {"", json{{"data", {{"url", account_.Picture}}}}.dump()};
  }
  if (path.rfind("/me/friends", 0) == 0) {
    size_t limit = SocialAccount::kMaxFriends;
    // The 6 skips "limit=". A limit of 3 gives at most three friends, 25 is cut to 10, and a
    // negative or non-numeric one gives an empty list.
    if (size_t at = path.find("limit="); at != std::string::npos)
      limit = std::min(limit, static_cast<size_t>(std::max(0, std::atoi(path.c_str() + at + 6))));
    json data = json::array();
    for (size_t i = 0; i < account_.Friends.size() && i < limit; ++i) {
      const auto& f = account_.Friends[i];
      data.push_back({{"id", f.Id}, {"name", f.Name}, {"picture", {{"data", {{"url", f.Picture}}}}}});
    }
    return {"", json{{"data", data}}.dump()};
  }
  return {"unknown graph path " + path, ""};
}

void SocialNetwork::GraphRequest(const std::string& path, GraphDone done) {
  // Answer runs when the request falls due, not when it is made, so a logout in between turns it
  // into "not logged in".
  due_.push_back({kGraphFrames, [this, path, done = std::move(done)] {
                    GraphResult result = Answer(path);
                    if (done) done(result);
                  }});
}

void SocialNetwork::ShareLink(const std::string& url, const std::string& title, const std::string& description,
                              const std::string& picture) {
  Record("share " + url + (title.empty() ? "" : " title=" + title) +
         (description.empty() ? "" : " description=" + description) + (picture.empty() ? "" : " picture=" + picture));
  Confirm("Link shared");
}

void SocialNetwork::AppInvite(const std::string& appLink, const std::string& previewImage, std::function<void()> done) {
  Record("invite " + appLink + " preview=" + previewImage);
  Confirm("Invitation sent");
  due_.push_back({kGraphFrames, [done = std::move(done)] {
                    if (done) done();
                  }});
}

void SocialNetwork::Update(float unscaledDeltaTime) {
  // Answers may queue further answers: run only those due now, keep the rest in order.
  std::vector<Due> now;
  for (auto it = due_.begin(); it != due_.end();) {
    // Counts down before testing: an action queued with 2 frames goes to 1 in the next Update and
    // runs in the one after.
    if (--it->frames <= 0) {
      now.push_back(std::move(*it));
      it = due_.erase(it);
    } else {
      ++it;
    }
  }
  // Kept out of the loop above because an action may push into due_, which would invalidate the
  // iterator.
  for (Due& d : now) d.action();
  // Time is only taken off while a confirmation is up. Unscaled time lets it close even when game
  // time is stopped.
  if (confirmation_ && (confirmationLeft_ -= unscaledDeltaTime) <= 0) {
    engine::Engine::Get().Destroy(confirmation_.get());
    confirmation_.reset();
  }
}

void SocialNetwork::Record(const std::string& line) {
  if (options_.dataDir.empty()) return;
  std::string path = options_.dataDir + "/" + kLogFile;
  // Opened and closed for each line, so earlier lines are already handed to the system if the run
  // ends abruptly.
  std::FILE* f = std::fopen(path.c_str(), "a");
  if (!f) {
    engine::log::Warning("social network: cannot write " + path);
    return;
  }
  std::string text = LocalTimeText(static_cast<long long>(std::time(nullptr))) + " " + line + "\n";
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

void SocialNetwork::Confirm(const std::string& text) {
  // A new message replaces the one on screen and starts the full display time again.
  if (confirmation_) engine::Engine::Get().Destroy(confirmation_.get());
  confirmation_ = Screen(kConfirmationPrefab);
  confirmationLeft_ = kConfirmationSeconds;
  if (confirmation_)
    if (engine::GameObject* message = confirmation_->Find("Panel/Message"))
      if (auto* t = message->GetComponent<engine::Text>()) t->text = text;
}

void SocialNetwork::ShowLoginScreen() {
  loginScreen_ = Screen(kLoginScreenPrefab);
  if (!loginScreen_) return;
  std::string name = account_.Name.empty() ? "player" : account_.Name;
  if (engine::GameObject* label = loginScreen_->Find("Window/Continue/Label"))
    if (auto* t = label->GetComponent<engine::Text>()) t->text = "Continue as " + name;
  auto wire = [this](const char* path, LoginResult result) {
    engine::GameObject* o = loginScreen_->Find(path);
    // A press calls AnswerLogin directly instead of going through due_.
    if (auto* b = o ? o->GetComponent<engine::Button>() : nullptr) b->onClick.AddListener([this, result] { AnswerLogin(result); });
  };
  wire("Window/Continue", LoginResult::LoggedIn);
  wire("Window/Cancel", LoginResult::Cancelled);
}

void SocialNetwork::CloseLoginScreen() {
  if (loginScreen_) engine::Engine::Get().Destroy(loginScreen_.get());
  // Clears the reference at once, so loginScreenShown() is false by the time the login callback
  // runs.
  loginScreen_.reset();
}

}  // namespace platform
