/*
 * Keeps one hub alive across scene loads and ties the level phase to the keys. Awake gathers the
 * managers on the same object, settles which hub survives and subscribes to scene loads.
 * OnSceneLoaded then puts a level into its drawing phase, starts the music and sets the collision
 * layers that level needs. Update reads the phase, which LevelUI also writes, to decide which
 * LevelUI action a key triggers. Other code reaches the hub through the static gm, which is set in
 * Awake and reset in OnDestroy.
 */
#include "game/core/GameManager.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/Physics2D.h"
#include "game/audio/MusicManager.h"
#include "game/audio/SoundManager.h"
#include "game/core/LevelUI.h"
#include "game/core/SceneNames.h"
#include "game/level/LevelManager.h"
#include "game/online/Leaderboard.h"
#include "game/progress/ColorLists.h"
#include "game/progress/LevelsManager.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/SaveFiles.h"
#include "game/progress/ShopManager.h"
#include "game/progress/StoredKeys.h"
#include "game/social/Ads.h"
#include "game/social/FacebookManager.h"
#include "game/social/GooglePlayManager.h"
#include "game/social/PopupsManager.h"
#include "platform/GameServices.h"

using namespace engine;

Ref<GameManager> GameManager::gm;

namespace {
// Headless runs draw the same pop-up chances every time, so scripted runs and tests repeat.
constexpr unsigned kHeadlessPopupSeed = 20;

// One report: made when CurrentLevel equals level, with flag as the stored preference that keeps
// it from being sent again.
struct LevelAchievement {
  int level;
  const char* flag;
  const char* achievement;
};
// CurrentLevel counts from 0, so the row with 6 fires when the level scene numbered 7 loads.
constexpr LevelAchievement kLevelAchievements[] = {
    {6, StoredKeys::kAchRookie, GPGSIds::achievement_rookie},
    {12, StoredKeys::kAchSkilled, GPGSIds::achievement_skilled},
    {18, StoredKeys::kAchAdvanced, GPGSIds::achievement_advanced},
    {24, StoredKeys::kAchExpert, GPGSIds::achievement_expert},
};

// Accepts an unset screen and gives null, so the hub can wake without one of its canvases.
GameObject* ChildPath(const Ref<GameObject>& screen, const char* path) { return screen ? screen->Find(path) : nullptr; }
}  // namespace

// The lookup goes by tag, and gm must be set as well, which happens in Awake. When the template
// cannot be instantiated the result is null and created stays false.
GameManager* GameManager::FindOrCreate(const Prefab& hubPrefab, bool* created) {
  if (created) *created = false;
  if (Engine::Get().FindWithTag("GameManager") && gm) return gm.get();
  GameObject* hub = Instantiate(hubPrefab);
  if (!hub) return nullptr;
  hub->name = "GameManager";
  if (created) *created = true;
  return hub->GetComponent<GameManager>();
}

void GameManager::ResetProgress() {
  ApplyProgressReset(Engine::Get().prefs());
  // Moved aside, never deleted: a reset caused by preferences that lost their version must not
  // destroy the progress those files hold.
  for (const char* file : {SaveFiles::kLevels, SaveFiles::kAccessories, SaveFiles::kColors, SaveFiles::kPlayer})
    SaveFiles::MoveAside(file, "the progress was reset");
}

// An unknown name gives an empty string, not an error, so callers must be ready for one.
std::string GameManager::FindHead(const std::string& name) const {
  const SpriteWithName* head = FindSpriteByName(CharacterHeads, name);
  return head ? head->Sprite : "";
}

// Falls back to the male head while there is no PlayerManager.
std::string GameManager::CurrentHead() const {
  return FindHead(CurrentHeadName(_pm ? _pm->PlayerGender : save::PlayerGender::male, RemoveHair));
}

std::string GameManager::GetAccessorySprite(const std::string& accessoryName) const {
  const SpriteWithName* a = FindSpriteByName(AccessoriesToSpawn, accessoryName);
  return a ? a->Sprite : "";
}

// The duplicate check comes before gm, the scene subscription and DontDestroyOnLoad, so a rejected
// hub changes none of them.
void GameManager::Awake() {
  GameObject& self = gameObject();
  _ads = GetComponent<Ads>();
  _lui = GetComponent<LevelUI>();
  _lb = GetComponent<Leaderboard>();
  _sm = GetComponent<ShopManager>();
  _mm = GetComponent<MusicManager>();
  _pm = GetComponent<PlayerManager>();
  _som = GetComponent<SoundManager>();
  _ppm = GetComponent<PopupsManager>();
  _lms = GetComponent<LevelsManager>();
  _fbm = GetComponent<FacebookManager>();
  _gpm = GetComponent<GooglePlayManager>();

  // The count includes this object, so 1 means it is alone. With 2, a hub whose Original is still
  // false destroys itself, while Original spares the first one.
  size_t hubs = Engine::Get().FindGameObjectsWithTag("GameManager").size();
  if (hubs > 1 && !Original) {
    Engine::Get().Destroy(&self);
    return;
  }
  gm = this;
  PopupRandom.seed(Engine::Get().options().headless ? kHeadlessPopupSeed : std::random_device{}());
  if (hubs == 1) {
    Original = true;
    Engine::Get().DontDestroyOnLoad(&self);
  }
  Engine::Get().scenes().AddSceneLoaded(this, [this](Scene& s) { OnSceneLoaded(s); });
  // Stays false on a rejected duplicate, so its OnDestroy does not try to remove a subscription it
  // never made.
  registered_ = true;

  // These two pairs are set once for every level; the pairs with the collidable and player layers
  // change per level in OnSceneLoaded.
  Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kSpikesBall, true);
  Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kLine, true);

  // The lists are loaded only when all three are empty: a template that fills just one leaves the
  // other two as they are. A failed load is logged and play goes on with empty lists.
  if (DefaultCharacterColors.empty() && DefaultScooterColors.empty() && DailyRewardColors.empty()) {
    if (auto lists = LoadColorLists()) {
      DefaultCharacterColors = lists->DefaultCharacterColors;
      DefaultScooterColors = lists->DefaultScooterColors;
      DailyRewardColors = lists->DailyRewardColors;
    } else {
      log::Warning(lists.error());
    }
  }

  platform = Application::platform();
  AppLink = AndroidAppLink;
  // With ads off, LevelUI::LoadLevel unlocks a gated level without asking for a video.
  if (platform != "android" && platform != "ios") AdsDisabled = true;

  // Looked up once for Update, which lets a key act only while the matching area is active on
  // screen. An area that stays null disables its key.
  PlayTouchDetect = ChildPath(DrawingCanvas, "Play/TouchDetect");
  ClearTouchDetect = ChildPath(DrawingCanvas, "Clear/TouchDetect");
  UndoTouchDetect = ChildPath(DrawingCanvas, "Undo/TouchDetect");
  RedoTouchDetect = ChildPath(DrawingCanvas, "Redo/TouchDetect");
  RestartTouchDetect = ChildPath(GameplayCanvas, "Retry/TouchDetect");
  ContinueTouchDetect = ChildPath(CompletedCanvas, "RightSide/Continue");

  if (platform == "android" && !GoogleConnected && !GoogleCanceled && PlayerPrefs::GetInt(StoredKeys::kGoogleAutoLogin) == 1 && _gpm)
    _gpm->Login();
}

void GameManager::OnDestroy() {
  if (registered_) Engine::Get().scenes().RemoveSceneLoaded(this);
  // gm may already point at another hub, so it is cleared only by the hub it refers to.
  if (gm.get() == this) gm.reset();
}

// Scenes that are not levels skip the whole block and leave CurrentLevel at the last level opened.
void GameManager::OnSceneLoaded(Scene& scene) {
  if (auto n = scenes::LevelNumber(scene.name())) {
    if (DrawingCanvas) DrawingCanvas->SetActive(true);
    LevelLoaded = true;
    LevelState = "drawing";
    // Turns the level number into an index into AllLevels: level 7 gives 6.
    CurrentLevel = *n - 1;
    PlayerPrefs::SetInt(StoredKeys::kLastLevelOpened, scene.buildIndex());
    if (_ppm) _ppm->CheckDailyReward();
    if (_mm && !_mm->MusicStarted) {
      _mm->MusicStarted = true;
      _mm->ChangeMusicArray("gameplay");
    }
    // With 25 entries in AllLevels, index 24 is the last, since 24 + 1 == 25.
    bool last = _lms && CurrentLevel + 1 == static_cast<int>(_lms->AllLevels.size());
    if (last) {
      // LevelUI::Play reads this flag and leaves the ball shooters idle.
      if (_lm) _lm->FinalLevel = true;
      // LevelUI::ResetUI shows the score again.
      if (GameObject* score = ChildPath(GameplayCanvas, "Score")) score->SetActive(false);
      Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kCollidable, true);
      Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kPlayer, true);
      // Restarting the final level loads its scene again; the flag keeps the song from starting
      // over.
      if (_mm && !_mm->FinalLevelStarted) {
        _mm->FinalLevelStarted = true;
        _mm->StartFinalLevelMusic();
      }
    } else {
      // Undoes what the final level switched off, for when another level is opened after it.
      Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kCollidable, false);
      Physics2D::IgnoreLayerCollision(layers::kSpikesBall, layers::kPlayer, false);
    }
  }
  ReportLevelAchievements();
}

// While the player is signed out no flag is written, so the report can still be made on a later
// load of the same level.
void GameManager::ReportLevelAchievements() {
  if (platform != "android" || !_gpm || !_gpm->IsSignedIn()) return;
  for (const auto& a : kLevelAchievements) {
    if (CurrentLevel != a.level || PlayerPrefs::GetInt(a.flag) != 0) continue;
    _gpm->ReportProgress(a.achievement, 100.0);  // the outcome is not looked at
    PlayerPrefs::SetInt(a.flag, 1);
  }
}

void GameManager::Update() {
  Input& in = Engine::Get().input();
  // A key counts as a press of the button it stands for, so it works only while that button's area
  // is visible in the hierarchy.
  auto pressed = [&](const char* action, const Ref<GameObject>& area) {
    return in.GetActionDown(action) && area && area->activeInHierarchy();
  };
  if (!_lui) return;
  // A video or the platform's own screen covers the game: the keys do not reach the level below.
  if (_ads && _ads->Showing()) return;
  if (auto* services = Engine::Get().GetModule<platform::GameServices>(); services && services->showingUI()) return;
  // So does a pop-up: its dim takes the taps on the level, and its own buttons take the keys.
  if (PopupCanvas && PopupCanvas->childCount() > 0) return;
  // The same Continue key starts the ride, restarts it or opens the next level, depending on the
  // phase. The else-if chain matters: Play changes the phase to playing, and a separate test would
  // restart the level on the very same press.
  if (LevelState == "drawing") {
    if (pressed("Continue", PlayTouchDetect)) _lui->Play();
    if (pressed("Clear", ClearTouchDetect)) _lui->ClearDrawing();
    if (pressed("Undo", UndoTouchDetect)) _lui->UndoDrawing();
    if (pressed("Redo", RedoTouchDetect)) _lui->RedoDrawing();
  } else if (LevelState == "playing") {
    if (pressed("Continue", RestartTouchDetect)) _lui->Restart();
  } else if (LevelState == "completed") {
    if (pressed("Continue", ContinueTouchDetect)) _lui->LoadLevel(-1);
  }
}

// ScoreText is not among the fields because LevelUI::Start finds it under the gameplay canvas.
ENGINE_REGISTER_COMPONENT(GameManager, [](FieldTable<GameManager>& t) {
  t.Field("OtherScenes", &GameManager::OtherScenes)
      .Field("Avatars", &GameManager::Avatars)
      .Field("AllChestOpenedSprites", &GameManager::AllChestOpenedSprites)
      .Field("CharacterHeads", &GameManager::CharacterHeads)
      .Field("AccessoriesToSpawn", &GameManager::AccessoriesToSpawn)
      .Field("ScootersToSpawn", &GameManager::ScootersToSpawn)
      .Field("ScootersFrames", &GameManager::ScootersFrames)
      .Field("ScootersWheels", &GameManager::ScootersWheels)
      .Field("DrawingCanvas", &GameManager::DrawingCanvas, kRequired)
      .Field("GameplayCanvas", &GameManager::GameplayCanvas, kRequired)
      .Field("PauseCanvas", &GameManager::PauseCanvas, kRequired)
      .Field("CompletedCanvas", &GameManager::CompletedCanvas, kRequired)
      .Field("EndingCanvas", &GameManager::EndingCanvas, kRequired)
      .Field("ShopCanvas", &GameManager::ShopCanvas, kRequired)
      .Field("LevelMenuCanvas", &GameManager::LevelMenuCanvas, kRequired)
      .Field("SettingsCanvas", &GameManager::SettingsCanvas, kRequired)
      .Field("PopupCanvas", &GameManager::PopupCanvas, kRequired)
      .Field("MaterialText", &GameManager::MaterialText, kRequired)
      .Field("MusicIcons", &GameManager::MusicIcons)
      .Field("SoundIcons", &GameManager::SoundIcons)
      .Field("DefaultCharacterColors", &GameManager::DefaultCharacterColors)
      .Field("DefaultScooterColors", &GameManager::DefaultScooterColors)
      .Field("DailyRewardColors", &GameManager::DailyRewardColors)
      .Field("AndroidAppLink", &GameManager::AndroidAppLink)
      .Field("iOSAppLink", &GameManager::iOSAppLink);
});
