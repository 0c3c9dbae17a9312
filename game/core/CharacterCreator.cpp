/*
 * Collects a new player's choices and writes them into the hub's PlayerManager, so the profile
 * holds the state and the widgets mirror it. Start finds or makes the hub, looks the widgets up by
 * name, builds the two colour lists and hooks up the clicks. Each choice changes the profile first
 * and redraws the previews from it afterwards. Play then saves that profile and loads the first
 * level. A missing widget is tolerated, but without a hub or its PlayerManager the setup stops
 * early.
 */
#include "game/core/CharacterCreator.h"

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/audio/SoundManager.h"
#include "game/core/GameManager.h"
#include "game/core/SceneChange.h"
#include "game/core/SceneNames.h"
#include "game/progress/Catalogues.h"
#include "game/progress/PlayerManager.h"
#include "game/progress/PlayerName.h"
#include "game/progress/StoredKeys.h"
#include "game/social/FacebookManager.h"
#include "game/social/GooglePlayManager.h"

using namespace engine;

namespace {
const Color kChosenGender = Color::FromBytes(12, 167, 137, 255);
const Color kOtherGender = Color::FromBytes(143, 209, 79, 255);
// Start selects these two by name, so they need entries of the same name in the hub's default
// lists for a "Selected" mark to show.
constexpr const char* kFirstBodyColor = "red1";
constexpr const char* kFirstScooterColor = "grey1";

// An object of the creator's own scene by name (the hub's screens reuse some of these names); a
// missing one is logged once, here.
GameObject* FindNamed(const char* name) {
  GameObject* found = nullptr;
  Engine::Get().activeScene().ForEachObject([&](GameObject& o) {
    // Names may repeat in the scene; the first match in visiting order wins.
    if (!found && o.name == name) found = &o;
  });
  if (!found) log::Warning(std::string("CharacterCreator: no object named \"") + name + "\"");
  return found;
}

// A null object gives an empty Ref, so the result of a failed lookup can be passed straight in and
// tested later.
template <class T>
Ref<T> ComponentOf(GameObject* object) {
  return object ? Ref<T>(object->GetComponent<T>()) : Ref<T>();
}

// Without an object or a Button the action is dropped silently; FindNamed has already logged a
// missing name.
void OnClick(GameObject* object, std::function<void()> action) {
  if (Button* b = object ? object->GetComponent<Button>() : nullptr) b->onClick.AddListener(std::move(action));
}
}  // namespace

// Set up in Start, not Awake: a hub made here from its template wakes only after this scene's objects.
void CharacterCreator::Start() {
  bool created = false;
  _gm = Ref<GameManager>(GameManager::FindOrCreate(GameManagerPrefab, &created));
  if (!_gm) {
    log::Warning("CharacterCreator: no hub");
    return;
  }
  // A hub made just now would show its drawing screen over the creator. GameManager::OnSceneLoaded
  // turns it on again when a level opens.
  if (created && _gm->DrawingCanvas) _gm->DrawingCanvas->SetActive(false);
  _pm = _gm->_pm;
  _sm = _gm->_som;
  if (!_pm) {
    log::Warning("CharacterCreator: the hub has no PlayerManager");
    return;
  }

  GameObject* nameInput = FindNamed("Name Input Field");
  NameInputField = ComponentOf<InputField>(nameInput);
  if (NameInputField) {
    NameInputField->characterLimit = kPlayerNameMaxCharacters;
    // The event's own text is ignored because ConfirmName reads the field itself.
    NameInputField->onEndEdit.AddListener([this](const std::string&) { ConfirmName(); });
  }
  if (GameObject* genders = FindNamed("GenderMenu")) {
    GameObject* man = genders->Find("ManGender");
    GameObject* woman = genders->Find("WomanGender");
    ManGender = ComponentOf<Image>(man);
    WomanGender = ComponentOf<Image>(woman);
    OnClick(man, [this] { SelectManGender(); });
    OnClick(woman, [this] { SelectWomanGender(); });
  }
  CharacterColorsParent = Ref<GameObject>(FindNamed("CharacterColors"));
  ScooterColorsParent = Ref<GameObject>(FindNamed("ScooterColors"));
  HeadPreview = ComponentOf<Image>(gameObject().Find("Preview/HeadPreview"));
  CharacterPreview = ComponentOf<Image>(gameObject().Find("Preview/CharacterPreview"));
  ScooterPreview = ComponentOf<Image>(gameObject().Find("Preview/ScooterPreview"));
  if (!HeadPreview || !CharacterPreview || !ScooterPreview) log::Warning("CharacterCreator: a preview image is missing under \"Preview\"");

  // The lists must exist before the SelectColor calls below, which set the "Selected" mark on
  // entries already in them.
  if (CharacterColorsParent) BuildColorList(*CharacterColorsParent, _gm->DefaultCharacterColors, 1);
  if (ScooterColorsParent) BuildColorList(*ScooterColorsParent, _gm->DefaultScooterColors, 2);
  // These calls overwrite the colours held in the profile, whereas the name and gender shown
  // further down are taken from it.
  SelectColor(kFirstBodyColor, 1);
  SelectColor(kFirstScooterColor, 2);
  ShowHead();

  FacebookButton = Ref<GameObject>(FindNamed("Facebook"));
  std::string platform = Application::platform();
  if (FacebookButton && platform != "android" && platform != "ios") FacebookButton->SetActive(false);
  OnClick(FacebookButton.get(), [this] { ConnectToFacebook(); });
  OnClick(FindNamed("Play"), [this] { Play(); });

  if (NameInputField) NameInputField->text = _pm->PlayerName;
  ShowGender();
}

// Clones ColorPrefab once per name. The entry's object name doubles as its key, since SelectColor
// compares it with the chosen colour, and the tint goes on the entry's first child.
void CharacterCreator::BuildColorList(GameObject& parent, const std::vector<std::string>& names, int type) {
  for (const std::string& name : names) {
    GameObject* entry = Instantiate(ColorPrefab, {}, 0, &parent);
    if (!entry) continue;
    entry->name = name;
    if (entry->childCount() > 0)
      if (Image* swatch = entry->GetChild(0)->GetComponent<Image>()) swatch->color = Colors::GetColor(name);
    // The name is captured by copy, so the listener does not depend on the list it came from.
    OnClick(entry, [this, name, type] {
      if (_sm) _sm->PlaySfx("UISFX");
      SelectColor(name, type);
    });
  }
}

// The cleaned name goes back into the field too, so the player sees exactly what will be stored.
void CharacterCreator::ConfirmName() {
  if (!_pm || !NameInputField) return;
  _pm->PlayerName = CleanPlayerName(NameInputField->text);
  NameInputField->text = _pm->PlayerName;
}

// Stores the colour, tints the previews, then moves the mark. For example, "grey1" with type 2
// sets both ScooterColor and AccessoriesColor to "grey1" and tints ScooterPreview alone.
void CharacterCreator::SelectColor(const std::string& colorName, int type) {
  if (!_pm || (type != 1 && type != 2)) return;
  Color tint = Colors::GetColor(colorName);
  GameObject* list = (type == 1 ? CharacterColorsParent : ScooterColorsParent).get();
  if (type == 1) {
    _pm->PlayerColor = colorName;
    if (HeadPreview) HeadPreview->color = tint;
    if (CharacterPreview) CharacterPreview->color = tint;
  } else {
    _pm->ScooterColor = colorName;
    _pm->AccessoriesColor = colorName;  // the accessories follow the scooter's colour here
    if (ScooterPreview) ScooterPreview->color = tint;
  }
  if (!list) return;
  for (size_t i = 0; i < list->childCount(); ++i) {
    GameObject* entry = list->GetChild(i);
    // Every marked entry is switched on or off, which clears the earlier choice without
    // remembering it; a name not in the list leaves no mark.
    if (GameObject* mark = entry->Find("Selected")) mark->SetActive(entry->name == colorName);
  }
}

void CharacterCreator::SelectManGender() {
  if (!_pm) return;
  _pm->PlayerGender = save::PlayerGender::male;
  ShowGender();
  if (_sm) _sm->PlaySfx("UISFX");
  // Comes after the gender is stored, because the hub's CurrentHead picks the head from the
  // profile.
  ShowHead();
}

void CharacterCreator::SelectWomanGender() {
  if (!_pm) return;
  _pm->PlayerGender = save::PlayerGender::female;
  ShowGender();
  if (_sm) _sm->PlaySfx("UISFX");
  ShowHead();
}

// Does not test _pm itself; callers must have done so.
void CharacterCreator::ShowGender() {
  bool male = _pm->PlayerGender == save::PlayerGender::male;
  if (ManGender) ManGender->color = male ? kChosenGender : kOtherGender;
  if (WomanGender) WomanGender->color = male ? kOtherGender : kChosenGender;
}

void CharacterCreator::ShowHead() {
  if (HeadPreview && _gm) HeadPreview->sprite = _gm->CurrentHead();
}

void CharacterCreator::ConnectToFacebook() {
  if (!_gm || !_gm->_fbm) return;
  // Counted before Login, so an answer arriving during that call still ends the wait. With 2
  // answers so far, the wait ends once the count differs from 2.
  answersBefore_ = _gm->_fbm->LoginAnswers;
  _gm->_fbm->Login();
  if (_sm) _sm->PlaySfx("UISFX");
  if (!waitForFacebookCo_) waitForFacebookCo_ = StartRoutine(WaitForFacebook());  // one wait at a time
}

Routine CharacterCreator::WaitForFacebook() {
  // Any answer ends the wait: a cancel or an error must not leave it waiting for good.
  co_await WaitUntil{[this] { return !_gm || !_gm->_fbm || _gm->FacebookConnected || _gm->_fbm->LoginAnswers != answersBefore_; }};
  if (_gm && _gm->FacebookConnected && FacebookButton) FacebookButton->SetActive(false);
}

void CharacterCreator::Play() {
  if (finished_ || !_gm || !_pm) return;
  // Set before anything else, so a second click cannot save, post or load again.
  finished_ = true;
  if (_sm) _sm->PlaySfx("UISFX");
  // Must precede Save, so that text still in the field reaches the stored profile.
  ConfirmName();
  _pm->Save();
  // Started on the hub's profile owner, not on this scene: the scene change must not cut it off.
  _pm->StartRoutine(_pm->PostPlayerInfo());
  // CurrentLevel counts from zero, so this is the first level.
  _gm->CurrentLevel = 0;
  SceneChange::Load(scenes::kFirstLevel);
  PlayerPrefs::SetInt(StoredKeys::kCharacterCreated, 1);
  if (_gm->_gpm && _gm->_gpm->IsSignedIn()) _gm->_gpm->ReportProgress(GPGSIds::achievement_welcome, 100);
}

ENGINE_REGISTER_COMPONENT(CharacterCreator, [](FieldTable<CharacterCreator>& t) {
  t.Field("GameManagerPrefab", &CharacterCreator::GameManagerPrefab, kRequired)
      .Field("ColorPrefab", &CharacterCreator::ColorPrefab, kRequired);
});
