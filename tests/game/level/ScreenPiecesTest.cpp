// Every screen a player reaches, at every landscape window shape from 4:3 to 21:9: no button or text
// lies over another piece of the screen (a piece may sit on its own background, or on a panel that
// holds it whole), and every button and text is inside the window. Each screen is opened as the
// game opens it, so lists and texts are filled as the player sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/Display.h"
#include "engine/core/Report.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTree.h"
#include "game/core/LevelUI.h"
#include "game/social/FacebookManager.h"
#include "game/social/GooglePlayManager.h"
#include "game/social/MainMenuManager.h"
#include "game/ui/BackButton.h"
#include "game/ui/SettingsUI.h"
#include "platform/GameServices.h"
#include "platform/SocialNetwork.h"
#include "platform/VideoAds.h"
#include "tests/game/social/SocialWorld.h"
#include "WindowShapes.h"

using namespace engine;

namespace {

using leveltest::kFirstLevelBuildIndex;
using leveltest::kShapes;
using leveltest::Shape;
// Long enough for every opening animation (fly-ins, pop-ups' scale-in, the completion screen's
// stars) to end: the longest, the completion screen's, is over after about a second.
constexpr int kSettleFrames = 120;

enum class Kind { Button, Text, Picture };

// A piece of a screen as the player sees it: where it shows on screen (inside any mask).
struct Piece {
  GameObject* object;
  Kind kind;
  RectF shown;
  bool opaque = false;
};

// Layouts scaled to the window land on fractions of a pixel, so edges within half a pixel of each
// other meet: list cells laid edge to edge touch without overlapping.
constexpr float kSlack = 0.5f;

bool Overlap(const RectF& a, const RectF& b) {
  return a.x + kSlack < b.x + b.w && b.x + kSlack < a.x + a.w && a.y + kSlack < b.y + b.h && b.y + kSlack < a.y + a.h;
}
bool Holds(const RectF& outer, const RectF& inner) {
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack && inner.x + inner.w <= outer.x + outer.w + kSlack &&
         inner.y + inner.h <= outer.y + outer.h + kSlack;
}
bool Above(const GameObject* ancestor, const GameObject* o) {
  for (const GameObject* p = o ? o->parent() : nullptr; p; p = p->parent())
    if (p == ancestor) return true;
  return false;
}
std::string PathOf(const GameObject* o) {
  std::string path = o->name;
  for (const GameObject* p = o->parent(); p; p = p->parent()) path = p->name + "/" + path;
  return path;
}

// The union of the laid-out lines of a text: what is written, not the box it may write in.
RectF Written(const Text& text, const UiNode& node) {
  TextBlock block = text.LayOut(node);
  std::vector<RectF> lines = text.Place(block, node);
  if (lines.empty()) return {};
  float left = lines[0].x, top = lines[0].y, right = left + lines[0].w, bottom = top + lines[0].h;
  for (const RectF& r : lines) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.w);
    bottom = std::max(bottom, r.y + r.h);
  }
  return {left, top, right - left, bottom - top};
}

class Collector : public UiVisitor {
 public:
  explicit Collector(GameObject* root) : root_(root) {}
  bool Enter(GameObject& object, const UiNode& node, const UiParts& parts) override {
    if (&object != root_ && !Above(root_, &object)) return true;
    auto add = [&](Kind kind, RectF r, bool opaque = false) {
      if (node.clipped) r = Intersect(r, node.clip);
      if (r.w > 0.5f && r.h > 0.5f) pieces.push_back({&object, kind, r, opaque});
    };
    if (object.GetComponent<Button>() || object.GetComponent<InputField>()) add(Kind::Button, node.screenRect());
    for (int i = 0; i < parts.graphicCount; ++i) {
      Graphic* g = parts.graphics[i];
      if (g->drawColor().a <= 0) continue;
      if (auto* t = dynamic_cast<Text*>(g)) {
        if (!t->text.empty()) add(Kind::Text, Written(*t, node));
      } else if (dynamic_cast<Image*>(g)) {
        add(Kind::Picture, node.screenRect(), g->drawColor().a >= 1);
      }
    }
    return true;
  }
  std::vector<Piece> pieces;

 private:
  GameObject* root_;
};

// The pieces of the screen under `root`, from every canvas that draws them.
std::vector<Piece> PiecesOf(GameObject* root) {
  Collector c(root);
  for (Canvas* canvas : Canvas::Drawn())
    if (&canvas->gameObject() == root || Above(root, &canvas->gameObject()) || Above(&canvas->gameObject(), root))
      WalkCanvas(*canvas, c);
  // A piece wholly under an opaque panel drawn after it (the credits opened over the settings) is
  // hidden. A panel is a picture of at least a quarter of the window: smaller pictures drawn over a
  // piece (a selection ring over a swatch) are see-through at their middle.
  Vector2 screen = Canvas::ScreenSize();
  auto panel = [&](const Piece& p) {
    return p.kind == Kind::Picture && p.opaque && p.shown.w * p.shown.h >= screen.x * screen.y / 4;
  };
  std::vector<Piece> shown;
  for (size_t i = 0; i < c.pieces.size(); ++i) {
    bool hidden = false;
    for (size_t j = i + 1; j < c.pieces.size() && !hidden; ++j) {
      const Piece& over = c.pieces[j];
      hidden = panel(over) && over.object != c.pieces[i].object && !Above(c.pieces[i].object, over.object) &&
               Holds(over.shown, c.pieces[i].shown);
    }
    if (!hidden) shown.push_back(c.pieces[i]);
  }
  return shown;
}

// A button laid over the whole of its parent is the parent's hit area: it covers what the parent
// holds by design (a round button's icon under its touch area).
bool HitAreaOver(const Piece& button, const Piece& other, const std::vector<Piece>& pieces) {
  if (button.kind != Kind::Button || !Above(button.object->parent(), other.object)) return false;
  for (const Piece& p : pieces)
    if (p.object == button.object->parent() && Holds(button.shown, p.shown)) return true;
  return false;
}

// Two pieces may overlap when one belongs to the other, or when one is a picture that holds the
// other whole (a panel and what is written on it).
bool MayOverlap(const Piece& a, const Piece& b, const std::vector<Piece>& pieces) {
  if (a.object == b.object || Above(a.object, b.object) || Above(b.object, a.object)) return true;
  if (HitAreaOver(a, b, pieces) || HitAreaOver(b, a, pieces)) return true;
  if (a.kind == Kind::Picture && b.kind == Kind::Picture) return true;  // pictures alone are the art
  return (a.kind == Kind::Picture && Holds(a.shown, b.shown)) || (b.kind == Kind::Picture && Holds(b.shown, a.shown));
}

void ExpectTidy(GameObject* root, int width, int height) {
  ASSERT_NE(root, nullptr);
  std::vector<Piece> pieces = PiecesOf(root);
  ASSERT_FALSE(pieces.empty());
  RectF window{0, 0, static_cast<float>(width), static_cast<float>(height)};
  for (size_t i = 0; i < pieces.size(); ++i) {
    const Piece& a = pieces[i];
    if (a.kind != Kind::Picture) {
      EXPECT_TRUE(Holds(window, a.shown)) << PathOf(a.object) << " leaves the window";
    }
    for (size_t j = i + 1; j < pieces.size(); ++j)
      if (!MayOverlap(a, pieces[j], pieces) && Overlap(a.shown, pieces[j].shown))
        ADD_FAILURE() << PathOf(a.object) << " overlaps " << PathOf(pieces[j].object);
  }
}

using World = gametest::PopupWorld;

GameObject* InLevel(World& w) {
  gametest::NoDailyRewardDue();
  w.EnterLevel(kFirstLevelBuildIndex);
  return w.hub()->DrawingCanvas.get();
}
GameObject* Playing(World& w) {
  InLevel(w);
  w.hub()->_lui->Play();
  return w.hub()->GameplayCanvas.get();
}
GameObject* LevelPopup(World& w, const std::string& kind) {
  InLevel(w);
  w.Spawn(kind);
  EXPECT_TRUE(w.OpensWithin(kind)) << kind;
  return w.open();
}
GameObject* Question(World& w, const char* question, const char* answer) {
  InLevel(w);
  w.hub()->_ppm->Ask(question, answer, [] {});
  EXPECT_TRUE(w.OpensWithin("confirmation"));
  return w.open();
}
GameObject* MainMenu(World& w) {
  gametest::NoDailyRewardDue();
  EXPECT_TRUE(w.engine->scenes().LoadSceneNow(w.engine->scenes().BuildIndexOf("main_menu")).ok());
  w.Frames(40);  // past the daily-bonus check, half a second after the start
  return w.engine->FindObjectOfType<MainMenuManager>() ? &w.engine->FindObjectOfType<MainMenuManager>()->gameObject()
                                                       : nullptr;
}
// The main menu with the day's bonus already taken, so the pop-up opened is the one on screen.
GameObject* MenuPopup(World& w, const std::function<void(MainMenuManager&)>& open) {
  PlayerPrefs::SetInt(StoredKeys::kFirstTimeBonus, 1);
  MainMenuManager::StoreLastBonusTime(localclock::Now());
  MainMenu(w);
  MainMenuManager* menu = w.engine->FindObjectOfType<MainMenuManager>();
  if (!menu) return nullptr;
  EXPECT_EQ(menu->PopupCanvas->childCount(), 0u) << "no pop-up before the one asked for";
  open(*menu);
  w.Frames(kSettleFrames);
  return menu->PopupCanvas->childCount() == 1 ? menu->PopupCanvas->GetChild(0) : nullptr;
}
GameObject* Completed(World& w, int buildIndex, Ref<GameObject> GameManager::*screen) {
  gametest::NoDailyRewardDue();
  w.EnterLevel(buildIndex);
  w.hub()->_lui->Play();
  w.Frames(30);
  w.hub()->LevelState = "completed";
  w.level()->GameOver();
  return (w.hub()->*screen).get();
}

struct Screen {
  const char* name;
  std::function<GameObject*(World&)> open;
  int settleFrames = kSettleFrames;  // frames before it is looked at
};

// A video shows without an opening animation and ends by itself after its countdown.
constexpr int kVideoLookFrames = platform::VideoAds::kHeadlessFrames / 2;

const Screen kScreens[] = {
    {"drawing", InLevel},
    {"drawing with its menu", [](World& w) {
       GameObject* s = InLevel(w);
       w.hub()->_lui->OpenOrCloseMenu();
       return s;
     }},
    {"gameplay", Playing},
    {"pause", [](World& w) {
       Playing(w);
       w.Frames(10);
       w.hub()->_lui->Pause();
       return w.hub()->PauseCanvas.get();
     }},
    {"level complete", [](World& w) { return Completed(w, kFirstLevelBuildIndex, &GameManager::CompletedCanvas); }},
    {"ending", [](World& w) {
       int last = w.engine->scenes().BuildIndexOf("main_menu") - 1;
       return Completed(w, last, &GameManager::EndingCanvas);
     }},
    {"shop", [](World& w) {
       InLevel(w);
       w.hub()->_lui->OpenShop();
       return w.hub()->ShopCanvas.get();
     }},
    {"level list", [](World& w) {
       InLevel(w);
       w.hub()->_lui->OpenLevelsMenu();
       return w.hub()->LevelMenuCanvas.get();
     }},
    {"settings", [](World& w) {
       InLevel(w);
       w.hub()->_lui->OpenSettings();
       return w.hub()->SettingsCanvas.get();
     }},
    {"credits", [](World& w) {
       InLevel(w);
       w.hub()->_lui->OpenSettings();
       w.hub()->SettingsCanvas->GetComponent<SettingsUI>()->OpenCredits();
       return w.hub()->SettingsCanvas.get();
     }},
    {"daily reward", [](World& w) {
       PlayerPrefs::SetInt(StoredKeys::kDaysInRow, 2);
       PlayerPrefs::SetString(StoredKeys::kLastOpened, std::to_string(localclock::NowTicks() - 25 * localclock::kTicksPerHour));
       w.EnterLevel(kFirstLevelBuildIndex);  // the first level load of a new day opens it
       EXPECT_TRUE(w.OpensWithin("daily"));
       return w.open();
     }},
    {"confirmation (reset)", [](World& w) { return Question(w, SettingsUI::kResetQuestion, "RESET"); }},
    {"confirmation (quit)", [](World& w) { return Question(w, BackButton::kQuitQuestion, "QUIT"); }},
    {"info", [](World& w) { return LevelPopup(w, "info"); }},
    {"rate", [](World& w) { return LevelPopup(w, "rate"); }},
    {"social", [](World& w) { return LevelPopup(w, "social"); }},
    {"mobile", [](World& w) { return LevelPopup(w, "mobile"); }},
    {"share", [](World& w) {
       std::ofstream(w.engine->options().dataDir + "/social.json") << R"({"login": "succeed", "profile": {"name": "Ada"}})";
       InLevel(w);
       w.hub()->_fbm->Login();
       w.Frames(platform::SocialNetwork::kHeadlessLoginFrames + 30);
       w.Spawn("share");
       EXPECT_TRUE(w.OpensWithin("share"));
       return w.open();
     }},
    {"video ad", [](World& w) {
       InLevel(w);
       w.engine->settings().Set("platform.ads.videoReady", "true");
       w.engine->GetModule<platform::VideoAds>()->Show(platform::VideoAds::kVideo, nullptr);
       return w.engine->Find(platform::VideoAds::kOverlayName);
     }, kVideoLookFrames},
    {"achievements", [](World& w) {
       InLevel(w);
       w.hub()->_gpm->ShowAchievementsUI();
       return w.engine->Find(platform::GameServices::kOverlayName);
     }},
    {"main menu", MainMenu},
    {"main menu daily bonus", [](World& w) { return MenuPopup(w, [](MainMenuManager& m) { m.DailyBonusPopup(3); }); }},
    {"main menu award", [](World& w) {
       return MenuPopup(w, [](MainMenuManager& m) { m.AwardPopup("You got a new accessory!", 3); });
     }},
    {"main menu info", [](World& w) {
       return MenuPopup(w, [](MainMenuManager& m) { m.InfoPopup("Log in to see your friends' results."); });
     }},
    {"main menu invite", [](World& w) { return MenuPopup(w, [](MainMenuManager& m) { m.InvitePopup(); }); }},
    {"main menu rate", [](World& w) { return MenuPopup(w, [](MainMenuManager& m) { m.RatePopup(); }); }},
    {"character creator", [](World& w) {
       EXPECT_TRUE(w.engine->scenes().LoadSceneNow(1).ok());
       w.Frames(2);
       return w.engine->Find("CharacterCreator");
     }},
};

void PrintTo(const Screen& s, std::ostream* out) { *out << s.name; }

class ScreenPieces : public ::testing::TestWithParam<Screen> {};

TEST_P(ScreenPieces, NothingCoversAnotherPieceOrLeavesTheWindowAtAnyShape) {
  for (Shape s : kShapes) {
    SCOPED_TRACE(::testing::Message() << GetParam().name << " at " << s.width << "x" << s.height);
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    gametest::DataDir data;
    World world(data.path);
    GameObject* screen = GetParam().open(world);
    if (HasFatalFailure()) break;
    world.Frames(GetParam().settleFrames);
    ExpectTidy(screen, s.width, s.height);
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}

std::string NameOf(const ::testing::TestParamInfo<Screen>& info) {
  std::string n;
  for (char c : std::string(info.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, ScreenPieces, ::testing::ValuesIn(kScreens), NameOf);

// The run report's "DrawingButtons" is where the level checker keeps reference strokes off the
// drawing screen: each rectangle must be exactly where a press lands on the interface (and so starts
// no stroke), at every window shape: 2 pixels inside each edge a press is taken, 2 pixels outside none.
TEST(DrawingButtonsReport, EachRectangleIsWhereTheDrawingScreenTakesPresses) {
  for (Shape s : kShapes) {
    SCOPED_TRACE(::testing::Message() << s.width << "x" << s.height);
    app::CurrentDisplay().width = s.width;
    app::CurrentDisplay().height = s.height;
    gametest::DataDir data;
    World world(data.path);
    InLevel(world);
    world.Frames(kSettleFrames);
    std::string field = "null";
    for (auto& [key, value] : report::Fields())
      if (key == "DrawingButtons") field = value();
    nlohmann::json buttons = nlohmann::json::parse(field);
    std::vector<std::string> names;
    for (const auto& b : buttons) names.push_back(b.at("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"MenuButton", "Material", "Undo", "Redo", "Clear", "Play"}));
    UiSystem* ui = world.engine->GetModule<UiSystem>();
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.dump());
      const float left = b.at("left"), top = b.at("top"), right = b.at("right"), bottom = b.at("bottom");
      const float cx = (left + right) / 2, cy = (top + bottom) / 2;
      EXPECT_TRUE(left >= 0 && top >= 0 && right <= s.width && bottom <= s.height) << "inside the window";
      for (Vector2 inside : {Vector2{left + 2, cy}, Vector2{right - 2, cy}, Vector2{cx, top + 2}, Vector2{cx, bottom - 2}})
        EXPECT_TRUE(ui->IsOverInterface(inside)) << inside.x << ", " << inside.y;
      for (Vector2 outside : {Vector2{left - 2, cy}, Vector2{right + 2, cy}, Vector2{cx, top - 2}, Vector2{cx, bottom + 2}})
        EXPECT_FALSE(ui->IsOverInterface(outside)) << outside.x << ", " << outside.y;
    }
  }
  app::CurrentDisplay().width = 1280;
  app::CurrentDisplay().height = 720;
}

}  // namespace
