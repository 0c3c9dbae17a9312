// The shipped content on a headless engine with every module: every scene of the build list and every
// prefab loads, the hub has every screen object the game looks up, and each level scene sets up with
// its catalogue ink, a spawn inside its no-draw zone and a chest inside its bounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/app/Display.h"
#include "engine/audio/AudioModule.h"
#include "engine/core/Engine.h"
#include "tests/game/GameTestSupport.h"
#include "engine/core/Prefab.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/PhysicsModule.h"
#include "engine/render/RenderModule.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameManager.h"
#include "game/core/HubButton.h"
#include "game/level/AreaBounds.h"
#include "game/level/LevelManager.h"
#include "game/progress/LevelsManager.h"

using namespace engine;

namespace {

const std::string kContent = PELLAVIA_SOURCE_CONTENT_DIR;

class DataDir {
 public:
  DataDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pellavia-content-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~DataDir() { std::filesystem::remove_all(path); }
  std::string path;
};

class ContentWorld {
 public:
  ContentWorld() {
    app::CurrentDisplay() = app::Display{};
    app::CurrentDisplay().width = 1920;
    app::CurrentDisplay().height = 1080;
    EngineOptions o;
    o.dataDir = data.path;
    engine = std::make_unique<Engine>(o);
    engine->AddModule(std::make_unique<PhysicsModule>());
    engine->AddModule(std::make_unique<RenderModule>());
    ui = &UiSystem::Install(*engine);
    engine->AddModule(std::make_unique<AudioModule>(AudioOutput::Silent));
    EXPECT_TRUE(engine->scenes().LoadBuildList().ok());
    gametest::NoDailyRewardDue();
  }
  template <class F>
  bool FramesUntil(F&& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i) engine->RunFrame(1.0 / 60.0);
    return done();
  }

  DataDir data;
  std::unique_ptr<Engine> engine;
  UiSystem* ui = nullptr;
};

std::vector<std::string> BuildList() {
  std::ifstream in(kContent + "/build.json");
  nlohmann::json doc = nlohmann::json::parse(in);
  std::vector<std::string> scenes;
  for (auto& s : doc["scenes"]) scenes.push_back(s.get<std::string>());
  return scenes;
}

std::vector<std::string> Prefabs() {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(kContent + "/prefabs"))
    if (e.path().extension() == ".json") out.push_back("prefabs/" + e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Content, BuildListNamesTheScenesByTheirBuildIndexes) {
  ContentWorld world;
  const std::vector<std::string> expected = {"boot", "character_creator", "loading", "level_1", "level_2", "level_3"};
  ASSERT_GE(world.engine->scenes().sceneCountInBuildSettings(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(world.engine->scenes().NameOf(static_cast<int>(i)), expected[i]);
}

TEST(Content, EverySceneOfTheBuildListLoads) {
  ContentWorld world;
  std::vector<std::string> scenes = BuildList();
  for (size_t i = 0; i < scenes.size(); ++i) {
    auto built = BuildScene(scenes[i], world.engine->scenes().NameOf(static_cast<int>(i)), static_cast<int>(i));
    EXPECT_TRUE(built.ok()) << scenes[i] << ": " << (built.ok() ? "" : built.error());
  }
}

TEST(Content, EveryPrefabLoads) {
  ContentWorld world;
  std::vector<std::string> prefabs = Prefabs();
  ASSERT_FALSE(prefabs.empty());
  for (const std::string& path : prefabs) {
    auto prefab = Prefab::Load(path);
    ASSERT_TRUE(prefab.ok()) << path << ": " << prefab.error();
    auto tree = BuildPrefabTree(prefab.value());
    EXPECT_TRUE(tree.ok()) << path << ": " << (tree.ok() ? "" : tree.error());
  }
}

// Paths below each hub screen that game code finds by name, and what each must carry.
enum class Needs { Object, Button, Trigger, Image, Text, Animator };
struct NamedChild {
  const char* screen;
  const char* path;
  Needs needs;
};
const NamedChild kHubChildren[] = {
    {"DrawingCanvas", "Play/TouchDetect", Needs::Button},
    {"DrawingCanvas", "Clear/TouchDetect", Needs::Button},
    {"DrawingCanvas", "Undo/TouchDetect", Needs::Button},
    {"DrawingCanvas", "Redo/TouchDetect", Needs::Button},
    {"DrawingCanvas", "Clear/ClearIcon", Needs::Image},
    {"DrawingCanvas", "Undo/UndoIcon", Needs::Image},
    {"DrawingCanvas", "Redo/RedoIcon", Needs::Image},
    {"DrawingCanvas", "Material/MaterialText", Needs::Text},
    {"DrawingCanvas", "Menu", Needs::Object},
    {"DrawingCanvas", "Menu/Shop/Badge", Needs::Object},
    {"DrawingCanvas", "MenuButton/Badge", Needs::Object},
    {"GameplayCanvas", "Score/ScoreText", Needs::Text},
    {"GameplayCanvas", "Dismount/Overlay", Needs::Object},
    {"GameplayCanvas", "Dismount/TouchDetect", Needs::Button},
    {"GameplayCanvas", "RotateLeft/Overlay", Needs::Object},
    {"GameplayCanvas", "RotateLeft/TouchDetect", Needs::Trigger},
    {"GameplayCanvas", "RotateRight/Overlay", Needs::Object},
    {"GameplayCanvas", "RotateRight/TouchDetect", Needs::Trigger},
    {"GameplayCanvas", "Retry/TouchDetect", Needs::Button},
    {"CompletedCanvas", "LeftSide/ScoreBlock/Info", Needs::Text},
    {"CompletedCanvas", "LeftSide/ScoreBlock/ScoreText", Needs::Text},
    {"CompletedCanvas", "LeftSide/ScoreBlock/TimeText", Needs::Text},
    {"CompletedCanvas", "LeftSide/ScoreBlock/Best", Needs::Object},
    {"CompletedCanvas", "LeftSide/ScoreBlock/StarsHolder/Star1", Needs::Animator},
    {"CompletedCanvas", "LeftSide/ScoreBlock/StarsHolder/Star2", Needs::Animator},
    {"CompletedCanvas", "LeftSide/ScoreBlock/StarsHolder/Star3", Needs::Animator},
    {"CompletedCanvas", "LeftSide/AccessoriesDrop", Needs::Button},
    {"CompletedCanvas", "LeftSide/AccessoriesDrop/Drop", Needs::Object},
    {"CompletedCanvas", "LeftSide/AccessoriesDrop/Collect/AdIcon", Needs::Image},
    {"CompletedCanvas", "LeftSide/AccessoriesDrop/Collect/CheckIcon", Needs::Image},
    {"CompletedCanvas", "RightSide/PlayersList/Content", Needs::Object},
    {"CompletedCanvas", "RightSide/Continue", Needs::Button},
    {"CompletedCanvas", "RightSide/Continue/PlayIcon", Needs::Image},
    {"CompletedCanvas", "RightSide/Continue/AdIcon", Needs::Image},
    {"CompletedCanvas", "RightSide/Rate", Needs::Object},
    {"ShopCanvas", "LeftSide/ColorsMenu/ColorsList/Content", Needs::Object},
    {"ShopCanvas", "RightSide/AccessoriesMenu/AccessoriesList/Content", Needs::Object},
    {"ShopCanvas", "Middle/Mask/HeadPreview", Needs::Image},
    {"ShopCanvas", "Middle/Mask/CharacterPreview", Needs::Image},
    {"ShopCanvas", "Middle/Mask/ScooterPreview/ScooterHandle", Needs::Image},
    {"ShopCanvas", "LeftSide/ColorSections/CharacterColors", Needs::Image},
    {"ShopCanvas", "LeftSide/ColorSections/AccessoryColors", Needs::Image},
    {"ShopCanvas", "LeftSide/ColorSections/ScooterColors", Needs::Image},
    {"LevelMenuCanvas", "Placeholder/LevelsList/Content", Needs::Object},
    {"SettingsCanvas", "Placeholder/Settings/Right/Facebook/InfoText", Needs::Text},
    {"SettingsCanvas", "Placeholder/Settings/Right/Share/ShareIcon", Needs::Image},
    {"SettingsCanvas", "Placeholder/Settings/Right/GooglePlay/InfoText", Needs::Text},
    {"SettingsCanvas", "Placeholder/Settings/Right/Leaderboard/LeaderboardIcon", Needs::Image},
    {"SettingsCanvas", "Placeholder/Settings/Right/Achievements/AchievementsIcon", Needs::Image},
    {"SettingsCanvas", "Placeholder/Settings/Left", Needs::Object},
    {"SettingsCanvas", "Placeholder/Settings/Bottom/Version", Needs::Text},
    {"SettingsCanvas", "Placeholder/Settings/Bottom/Id", Needs::Text},
};

class HubTree : public ::testing::Test {
 protected:
  void SetUp() override {
    auto prefab = Prefab::Load("prefabs/Hub.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    auto tree = BuildPrefabTree(prefab.value());
    ASSERT_TRUE(tree.ok()) << tree.error();
    hub = std::move(tree.value());
  }
  ContentWorld world;
  std::unique_ptr<GameObject> hub;
};

TEST_F(HubTree, HasEveryScreenObjectTheGameLooksUp) {
  for (const NamedChild& c : kHubChildren) {
    SCOPED_TRACE(std::string(c.screen) + "/" + c.path);
    GameObject* screen = hub->FindChild(c.screen);
    ASSERT_NE(screen, nullptr);
    GameObject* o = screen->Find(c.path);
    ASSERT_NE(o, nullptr);
    switch (c.needs) {
      case Needs::Object: break;
      case Needs::Button: EXPECT_NE(o->GetComponent<Button>(), nullptr); break;
      case Needs::Trigger: EXPECT_NE(o->GetComponent<EventTrigger>(), nullptr); break;
      case Needs::Image: EXPECT_NE(o->GetComponent<Image>(), nullptr); break;
      case Needs::Text: EXPECT_NE(o->GetComponent<Text>(), nullptr); break;
      case Needs::Animator: EXPECT_NE(o->GetComponent<Animator>(), nullptr); break;
    }
  }
  GameObject* rows = hub->Find("CompletedCanvas/RightSide/PlayersList/Content");
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->tag, "LeaderboardItemsParent");
}

// Buttons whose handler exists: each names it in a HubButton on the object carrying the Button.
struct Wiring {
  const char* path;
  std::vector<std::string> handlers;
};
const Wiring kWiring[] = {
    {"DrawingCanvas/Play/TouchDetect", {"Play"}},
    {"DrawingCanvas/Clear/TouchDetect", {"ClearDrawing"}},
    {"DrawingCanvas/Undo/TouchDetect", {"UndoDrawing"}},
    {"DrawingCanvas/Redo/TouchDetect", {"RedoDrawing"}},
    {"GameplayCanvas/Pause/TouchDetect", {"Pause"}},
    {"GameplayCanvas/Retry/TouchDetect", {"Restart"}},
    {"GameplayCanvas/Dismount/TouchDetect", {"Dismount"}},
    {"PauseCanvas/Window/Resume", {"Resume"}},
    {"PauseCanvas/Window/Restart/TouchDetect", {"Resume", "Restart"}},
    {"CompletedCanvas/RightSide/Continue", {"NextLevel"}},
};

TEST_F(HubTree, ButtonsNameTheirHandlers) {
  for (const Wiring& w : kWiring) {
    SCOPED_TRACE(w.path);
    GameObject* o = hub->Find(w.path);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->GetComponent<Button>(), nullptr);
    std::vector<std::string> named;
    for (HubButton* b : o->GetComponents<HubButton>()) named.push_back(b->Handler);
    EXPECT_EQ(named, w.handlers);
  }
}

TEST_F(HubTree, ScreensStartHiddenExceptTheDrawingScreenAndThePopupParent) {
  auto* gm = hub->GetComponent<GameManager>();
  ASSERT_NE(gm, nullptr);
  EXPECT_EQ(hub->tag, "GameManager");
  EXPECT_TRUE(gm->DrawingCanvas->activeSelf());
  EXPECT_TRUE(gm->PopupCanvas->activeSelf());
  for (auto* screen : {&gm->GameplayCanvas, &gm->PauseCanvas, &gm->CompletedCanvas, &gm->EndingCanvas, &gm->ShopCanvas,
                       &gm->LevelMenuCanvas, &gm->SettingsCanvas})
    EXPECT_FALSE((*screen)->activeSelf()) << (*screen)->name;
  EXPECT_FALSE(gm->DrawingCanvas->Find("Menu")->activeSelf());
  EXPECT_FALSE(gm->CompletedCanvas->Find("RightSide/Continue/AdIcon")->activeSelf());
  EXPECT_EQ(gm->OtherScenes, 3);
}

TEST_F(HubTree, AnimatorsHaveTheParametersAndStatesTheCodeDrives) {
  auto* gm = hub->GetComponent<GameManager>();
  auto* drawing = gm->DrawingCanvas->GetComponent<Animator>();
  ASSERT_NE(drawing, nullptr);
  ASSERT_GE(drawing->layerCount(), 3);
  bool blinkOnLayer2 = false;
  for (auto& s : drawing->layers[2].states) blinkOnLayer2 |= s.name == "MaterialBlink";
  EXPECT_TRUE(blinkOnLayer2);
  auto has = [](const Animator* a, const char* name, AnimatorParameterType type) {
    for (auto& p : a->parameters)
      if (p.name == name && p.type == type) return true;
    return false;
  };
  using T = AnimatorParameterType;
  EXPECT_TRUE(has(drawing, "MaterialBlink", T::Trigger));
  EXPECT_TRUE(has(drawing, "ChangingScene", T::Trigger));
  EXPECT_TRUE(has(drawing, "OpenMenu", T::Bool));
  EXPECT_TRUE(has(drawing, "OpenGameplay", T::Bool));
  struct ScreenFlag {
    Ref<GameObject> GameManager::*screen;
    const char* flag;
  };
  for (auto [screen, flag] : {ScreenFlag{&GameManager::GameplayCanvas, "OpenGameplay"},
                              ScreenFlag{&GameManager::PauseCanvas, "OpenPause"},
                              ScreenFlag{&GameManager::CompletedCanvas, "OpenFinish"},
                              ScreenFlag{&GameManager::EndingCanvas, "OpenFinish"},
                              ScreenFlag{&GameManager::ShopCanvas, "OpenShop"},
                              ScreenFlag{&GameManager::LevelMenuCanvas, "OpenLevelsMenu"},
                              ScreenFlag{&GameManager::SettingsCanvas, "OpenSettings"}}) {
    auto* a = (gm->*screen)->GetComponent<Animator>();
    ASSERT_NE(a, nullptr) << (gm->*screen)->name;
    EXPECT_TRUE(has(a, flag, T::Bool)) << (gm->*screen)->name << " " << flag;
  }
}

TEST_F(HubTree, PictureListsMatchTheCatalogues) {
  auto* gm = hub->GetComponent<GameManager>();
  ASSERT_EQ(gm->ScootersFrames.size(), Scooters::ScootersInfo().size());
  ASSERT_EQ(gm->ScootersWheels.size(), Scooters::ScootersInfo().size());
  for (size_t i = 0; i < Scooters::ScootersInfo().size(); ++i) {
    EXPECT_EQ(gm->ScootersFrames[i].Name, Scooters::ScootersInfo()[i].Name);
    EXPECT_EQ(gm->ScootersWheels[i].Name, Scooters::ScootersInfo()[i].Name);
  }
  for (const AccessoryInfo& a : Accessories::AccessoriesInfo()) EXPECT_FALSE(gm->GetAccessorySprite(a.Name).empty()) << a.Name;
  for (const char* head : {kHeadMale, kHeadFemale, kHeadFemaleNoHair}) EXPECT_FALSE(gm->FindHead(head).empty()) << head;
  std::vector<std::string> pictures = gm->Avatars;
  pictures.insert(pictures.end(), gm->AllChestOpenedSprites.begin(), gm->AllChestOpenedSprites.end());
  for (auto* list : {&gm->CharacterHeads, &gm->AccessoriesToSpawn, &gm->ScootersToSpawn, &gm->ScootersFrames, &gm->ScootersWheels})
    for (const SpriteWithName& s : *list) pictures.push_back(s.Sprite);
  for (const std::string& p : pictures) EXPECT_TRUE(std::filesystem::exists(kContent + "/" + p)) << p;
}

class LevelScene : public ::testing::TestWithParam<int> {};

TEST_P(LevelScene, SetsUpWithItsInkSpawnZoneAndChest) {
  ContentWorld world;
  int buildIndex = GetParam();
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(buildIndex).ok());
  ASSERT_TRUE(world.FramesUntil([] { return GameManager::gm && GameManager::gm->_lm && GameManager::gm->_lm->setUpDone; }));
  GameManager& gm = *GameManager::gm;
  int index = buildIndex - gm.OtherScenes;
  EXPECT_EQ(gm.CurrentLevel, index);
  EXPECT_EQ(gm.LevelState, "drawing");
  int ink = gm._lms->AllLevels.at(index).DefaultMaterial;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(gm.MaterialText->GetComponent<Text>()->text, std::to_string(ink));

  Engine& e = *world.engine;
  GameObject* spawn = nullptr;
  for (size_t i = 0; i < e.activeScene().rootCount(); ++i)
    if (e.activeScene().GetRoot(i)->name == "SpawnPoint") spawn = e.activeScene().GetRoot(i);
  ASSERT_NE(spawn, nullptr);
  Vector2 at{spawn->transform.position().x, spawn->transform.position().y};
  auto* zone = e.FindWithTag("Start")->GetComponent<AreaBounds>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->CheckIfInBounds(at));
  auto* bounds = e.FindWithTag("LevelManager")->GetComponent<AreaBounds>();
  ASSERT_NE(bounds, nullptr);
  GameObject* finish = e.FindWithTag("Finish");
  ASSERT_NE(finish, nullptr);
  EXPECT_TRUE(bounds->CheckIfInBounds(at));
  EXPECT_TRUE(bounds->CheckIfInBounds({finish->transform.position().x, finish->transform.position().y}));
  EXPECT_FALSE(zone->CheckIfInBounds({finish->transform.position().x, finish->transform.position().y}));

  // The drawing screen leaves the middle of the screen to the finger; its Play button takes presses.
  EXPECT_FALSE(world.ui->IsOverInterface({960, 540}));
  EXPECT_FALSE(world.ui->IsOverInterface({960, 900}));
  EXPECT_EQ(world.ui->Raycast({1750, 910}), gm.DrawingCanvas->Find("Play/TouchDetect"));
}
INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::Values(3, 4, 5));

}  // namespace
