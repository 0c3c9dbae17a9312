/*
 * Drives the social-network service from login to a filled profile. Start initialises the service
 * and Update ticks it; a successful login sends three independent requests for profile, picture
 * and friends. Their answers are parsed as JSON and written to the PlayerManager, with pictures
 * fetched by coroutines that finish later. Only the profile request is retried. Service callbacks
 * hold a Ref to this component and test it first, since an answer may come after the component is
 * gone.
 */
#include "game/social/FacebookManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/http/HttpModule.h"
#include "engine/render/RenderContext.h"
#include "engine/ui/InputField.h"
#include "game/core/CharacterCreator.h"
#include "game/core/GameManager.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/StoredKeys.h"
#include "platform/SocialNetwork.h"

using namespace engine;
using nlohmann::json;

namespace {
// Missing and null fields become empty text, and a non-string value is written out as JSON, so an
// id sent as the number 42 is read as "42".
std::string TextOf(const json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return "";
  return it->is_string() ? it->get<std::string>() : it->dump();
}

// The picture of a finished download as a sprite, or none (a failed download yields no picture).
std::shared_ptr<Sprite> SpriteOf(HttpRequest& request) {
  if (!request.Succeeded() || !request.Picture()) return nullptr;
  RenderContext* render = RenderContext::Current();
  if (!render) return nullptr;
  return render->SpriteFromSurface(request.Url(), request.TakePicture().release());
}

// Downloads a picture through the engine's HTTP client; null when there is no client.
HttpRequestPtr StartPictureDownload(const std::string& url) {
  // The coroutines end on a null request and leave the picture they were to replace as it was.
  HttpClient* http = HttpModule::Current();
  if (!http) {
    log::Warning("no HTTP client: the social network's picture " + url + " is not downloaded");
    return nullptr;
  }
  return http->GetPicture(url);
}
}  // namespace

FacebookManager::FacebookManager() {
  // TryGet allows construction without a running engine; the service then gets an empty data
  // directory and false for its second option.
  Engine* e = Engine::TryGet();
  sdk_ = std::make_unique<platform::SocialNetwork>(
      platform::SocialNetwork::Options{e ? e->options().dataDir : "", e && !e->options().headless});
}

FacebookManager::~FacebookManager() = default;

void FacebookManager::Start() {
  _gm = GameManager::gm;
  Initialize();
}

// Unscaled time keeps the service running while OnVisibilityChanged holds the time scale at 0.
void FacebookManager::Update() { sdk_->Update(Time::unscaledDeltaTime()); }

void FacebookManager::Initialize() {
  // On a service that is already initialised this only reports activation, so calling it again is
  // harmless to the callbacks set before.
  if (sdk_->IsInitialized()) {
    sdk_->ActivateApp();
    return;
  }
  Ref<FacebookManager> self = this;
  sdk_->Init(
      [self] {
        if (self) self->InitCallback();
      },
      [self](bool isGameShown) {
        if (self) self->OnVisibilityChanged(isGameShown);
      });
}

void FacebookManager::InitCallback() {
  if (!sdk_->IsInitialized()) return;
  sdk_->ActivateApp();
  // Carries out a login requested before the service was ready. The flag is cleared first so that
  // one request leads to one login.
  if (MustLogin) {
    MustLogin = false;
    Login();
  }
}

void FacebookManager::OnVisibilityChanged(bool isGameShown) {
  if (!isGameShown) {
    // Only the first of several hide reports saves the scale. With slow motion at 0.5, a second
    // report would otherwise save the 0 set here and the game would stay frozen afterwards.
    if (!gameHidden_) timeScaleBeforeHidden_ = Time::timeScale();
    gameHidden_ = true;
    Time::SetTimeScale(0);
  } else if (gameHidden_) {
    gameHidden_ = false;
    Time::SetTimeScale(timeScaleBeforeHidden_);
  }
}

void FacebookManager::Login() {
  if (!sdk_->IsInitialized()) {
    Initialize();
    MustLogin = true;
    return;
  }
  Ref<FacebookManager> self = this;
  sdk_->LogInWithReadPermissions({"public_profile", "email", "user_friends"}, [self](platform::LoginResult result) {
    if (self) self->LoginCallback(result);
  });
}

void FacebookManager::LoginCallback(platform::LoginResult result) {
  // Counted before the result is examined, so errors count as well as successes and cancellations.
  ++LoginAnswers;
  GameManager* gm = GameManager::gm.get();
  // The answer and the service's own state must agree before the login is remembered for next
  // time.
  if (result == platform::LoginResult::LoggedIn && sdk_->IsLoggedIn()) {
    PlayerPrefs::SetInt(StoredKeys::kFacebookAutoLogin, 1);
    Ref<FacebookManager> self = this;
    profileTries_ = 0;
    // A retry still waiting from an earlier login would send a second profile request and use up
    // one of the new login's tries.
    retryCo_.Stop();
    SendProfileRequest();
    sdk_->GraphRequest(kPicturePath, [self](const platform::GraphResult& r) {
      if (self) self->GetUserAvatar(r);
    });
    sdk_->GraphRequest(kFriendsPath, [self](const platform::GraphResult& r) {
      if (self) self->GetUserFriends(r);
    });
    if (gm) {
      gm->FacebookConnected = true;
      gm->FacebookCanceled = false;
    }
  } else if (result == platform::LoginResult::Cancelled) {
    if (gm) {
      gm->FacebookConnected = false;
      gm->FacebookCanceled = true;
    }
  }
  // An error without cancel changes nothing.
}

// Clears the stored auto-login choice and stops a waiting profile retry, which would otherwise go
// out after the logout.
void FacebookManager::LogOut() {
  PlayerPrefs::SetInt(StoredKeys::kFacebookAutoLogin, 0);
  sdk_->LogOut();
  retryCo_.Stop();
  if (GameManager::gm) GameManager::gm->FacebookConnected = false;
}

void FacebookManager::SendProfileRequest() {
  // Counted when sent, so GetUserInfo sees 1 on the first failure and derives its delay from that.
  ++profileTries_;
  Ref<FacebookManager> self = this;
  sdk_->GraphRequest(kProfilePath, [self](const platform::GraphResult& r) {
    if (self) self->GetUserInfo(r);
  });
}

Routine FacebookManager::RetryProfileRequest(float delaySeconds) {
  // Real time, so the wait also runs out while the game's time scale is 0.
  co_await WaitForSecondsRealtime{delaySeconds};
  SendProfileRequest();
}

void FacebookManager::GetUserInfo(const platform::GraphResult& result) {
  if (!result.Error.empty()) {
    if (profileTries_ >= kProfileTries) {
      log::Warning("social network: the profile request failed " + std::to_string(profileTries_) +
                   " times (" + result.Error + "); giving up until the next login");
      return;
    }
    // The delay doubles with each failure until the cap: the third failure waits 4 s, and the
    // seventh would wait 64 s but gets 60. Limiting the shift to 16 keeps it within int range
    // whatever the try count.
    float delay = std::min(kLongestRetrySeconds, kFirstRetrySeconds * static_cast<float>(1 << std::min(profileTries_ - 1, 16)));
    retryCo_ = StartRoutine(RetryProfileRequest(delay));
    return;
  }
  json profile;
  try {
    profile = json::parse(result.RawResult);
  } catch (const json::exception& e) {
    log::Warning(std::string("social network: unreadable profile answer: ") + e.what());
    return;
  }
  // Valid JSON need not be an object; an array, for example, parses without an exception and is
  // turned away here.
  if (!profile.is_object()) {
    log::Warning("social network: the profile answer is not an object");
    return;
  }
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  if (!pm) return;
  // A missing field is stored as empty text and the handling goes on.
  pm->FacebookId = TextOf(profile, "id");
  pm->FacebookName = TextOf(profile, "name");
  pm->FacebookGender = TextOf(profile, "gender");
  pm->FacebookEmail = TextOf(profile, "email");
  // Runs after the profile fields are stored, because it reads the name and gender from them.
  FillCharacterCreator();
  StartRoutine(pm->PostPlayerInfo());
}

// The creator's screen is open exactly while its component is in the scene.
void FacebookManager::FillCharacterCreator() {
  _cc = Engine::Get().FindObjectOfType<CharacterCreator>();
  PlayerManager* pm = _gm ? _gm->_pm.get() : nullptr;
  if (!_cc || !pm) return;
  // A name the player already has is kept; the network's name only fills an empty one.
  if (pm->PlayerName.empty()) {
    if (_cc->NameInputField) _cc->NameInputField->text = pm->FacebookName;
    _cc->ConfirmName();
  }
  if (pm->FacebookGender == "female") _cc->SelectWomanGender();
}

void FacebookManager::GetUserAvatar(const platform::GraphResult& result) {
  if (!result.Error.empty()) return;
  try {
    json answer = json::parse(result.RawResult);
    // at() throws on a missing key and get() on a wrong type, so the one catch covers malformed
    // text and an unexpected structure alike.
    StartRoutine(GetUserAvatarCo(answer.at("data").at("url").get<std::string>()));
  } catch (const json::exception& e) {
    log::Warning(std::string("social network: unreadable picture answer: ") + e.what());
  }
}

// The address is taken by value so that the coroutine owns it across its suspensions.
Routine FacebookManager::GetUserAvatarCo(std::string avatarUrl) {
  HttpRequestPtr request = StartPictureDownload(avatarUrl);
  if (!request) co_return;
  while (!request->IsDone()) co_await NextFrame{};
  // The manager and profile are tested after the wait, as either may have gone meanwhile. A failed
  // download sets the picture to none.
  if (_gm && _gm->_pm) _gm->_pm->FacebookPicture = SpriteOf(*request);
}

void FacebookManager::GetUserFriends(const platform::GraphResult& result) {
  if (!result.Error.empty()) return;
  json answer;
  try {
    answer = json::parse(result.RawResult);
  } catch (const json::exception& e) {
    log::Warning(std::string("social network: unreadable friends answer: ") + e.what());
    return;
  }
  auto data = answer.find("data");
  // find() on a JSON value that isn't an object returns end(), so this also covers an answer of
  // another type.
  if (data == answer.end() || !data->is_array()) return;
  // Cleared only once the answer has proved usable; a failed or malformed one leaves the earlier
  // friends in place.
  LoadedFriendsList.clear();
  for (const json& element : *data) {
    // With the limit at 10, an eleventh usable entry is passed over. Entries that aren't objects
    // don't count towards it.
    if (!element.is_object() || static_cast<int>(LoadedFriendsList.size()) == FriendsLimit) continue;
    auto record = std::make_shared<Friend>();
    record->ID = TextOf(element, "id");
    record->Name = TextOf(element, "name");
    LoadedFriendsList.push_back(record);
    std::string url;
    if (auto p = element.find("picture"); p != element.end() && p->is_object())
      if (auto d = p->find("data"); d != p->end() && d->is_object()) url = TextOf(*d, "url");
    // The record is listed at once and its picture follows later; a friend without a picture
    // address stays listed with no Avatar.
    if (!url.empty()) StartRoutine(GetFriendAvatar(url, record));
  }
  if (_gm && _gm->_pm) _gm->_pm->AllFriends = LoadedFriendsList;
}

Routine FacebookManager::GetFriendAvatar(std::string avatarUrl, std::weak_ptr<Friend> friendRecord) {
  HttpRequestPtr request = StartPictureDownload(avatarUrl);
  if (!request) co_return;
  while (!request->IsDone()) co_await NextFrame{};
  // The lock fails when a newer list has replaced the record and nobody else holds it; the picture
  // is then dropped.
  if (auto record = friendRecord.lock()) record->Avatar = SpriteOf(*request);
}

void FacebookManager::ShareLink(const char* settingKey) {
  std::string page = Engine::Get().settings().GetString(settingKey);
  if (page.empty()) log::Warning(std::string("setting \"") + settingKey + "\" is empty: sharing no page");
  sdk_->ShareLink(page, "", "", "");
}

void FacebookManager::Share() { ShareLink("social.sharePage"); }
void FacebookManager::ShareDailyReward() { ShareLink("social.dailyRewardSharePage"); }
void FacebookManager::ShareSettings() { ShareLink("social.settingsSharePage"); }

void FacebookManager::InviteFriends() {
  Settings& s = Engine::Get().settings();
  Ref<FacebookManager> self = this;
  sdk_->AppInvite(s.GetString("social.inviteAppLink"), s.GetString("social.invitePreviewImage"), [self] {
    if (self) self->AppInviteCallback();
  });
}

ENGINE_REGISTER_COMPONENT(FacebookManager, [](FieldTable<FacebookManager>& t) {
  t.Field("FriendsLimit", &FacebookManager::FriendsLimit);
});
