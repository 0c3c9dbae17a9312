/*
 * Drives the interface widgets the way a player or a script would and checks the state they end
 * in. The scroll list and text field tests queue pointer, wheel and text input into a frame of a
 * UiWorld, which the widgets have handled by the time Frame returns. Screen y grows downwards
 * while anchored positions grow upwards, so a list scrolled further has a larger anchored y and a
 * smaller screen y. The remaining tests call the ButtonPresser and FieldFocuser hooks, which find
 * objects by path or name and exist only while an engine has an interface.
 */
#include <gtest/gtest.h>

#include "UiTestWorld.h"
#include "engine/app/Runner.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

using namespace engine;
using engine::testkit::ExpectRect;
using engine::testkit::UiWorld;

namespace {

// A vertical list: a 400 x 300 viewport (screen x 100..500, y 680..980) showing a 400 x 1000
// content pinned at its top, with a button as its first entry.
struct ListWorld {
  // Boxes are placed from the bottom left of their parent, so on a 1080-high screen the list's top
  // is at 1080 - 100 - 300 = 680. The entry's bottom at 900 plus its height of 100 puts it at the
  // very top of the 1000-high content.
  ListWorld() {
    GameObject* canvas = world.MakeCanvas("Screen");
    GameObject* view = world.Box(canvas, "List", {100, 100}, {400, 300});
    view->AddComponent<RectMask2D>();
    scroll = view->AddComponent<ScrollRect>();
    GameObject* c = world.engine->CreateObject("Content", view);
    content = c->AddComponent<RectTransform>();
    // Anchored along the viewport's top edge with its pivot there, the content takes the
    // viewport's width, and anchoredPosition.y is 0 at the start and equals the distance scrolled.
    content->anchorMin = {0, 1};
    content->anchorMax = {1, 1};
    content->pivot = {0.5f, 1};
    content->sizeDelta = {0, 1000};
    c->AddComponent<Image>();
    scroll->content = content;
    scroll->horizontal = false;
    // With inertia off the content stops with the pointer, so positions can be checked exactly.
    // The fling test turns it back on.
    scroll->inertia = false;
    entry = world.Box(c, "Entry", {0, 900}, {400, 100})->AddComponent<Button>();
    // The listener keeps this object's address, so a ListWorld must not be copied or moved.
    entry->onClick.AddListener([this] { ++clicks; });
  }
  float ContentTop() const { return content->screenRect().y; }
  UiWorld world;
  ScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* entry = nullptr;
  int clicks = 0;
};

TEST(ScrollList, DragMovesTheContentWithinItsLimits) {
  ListWorld w;
  EXPECT_NEAR(w.ContentTop(), 680, 1e-3);
  // Drag up by 300 pixels: the content follows.
  w.world.Frame({UiWorld::Down(300, 900)});
  w.world.Frame({UiWorld::Move(300, 750)});
  w.world.Frame({UiWorld::Move(300, 600)});
  EXPECT_TRUE(w.scroll->dragging());
  // The pointer went from 900 to 600, and the content moves by the whole 300, including the part
  // spent crossing the drag threshold: 680 - 300 = 380.
  EXPECT_NEAR(w.ContentTop(), 380, 1e-3);
  // Far beyond the end: the content's bottom stops at the viewport's bottom.
  w.world.Frame({UiWorld::Move(300, -2000)});
  w.world.Frame({UiWorld::Up(300, -2000)});
  EXPECT_NEAR(w.ContentTop(), 980 - 1000, 1e-3);
  // The furthest scroll is the content's height less the viewport's, 1000 - 300 = 700.
  EXPECT_NEAR(w.content->anchoredPosition.y, 700, 1e-3);
  // And back past the start: the top stops at the viewport's top.
  w.world.Frame({UiWorld::Down(300, 700)});
  w.world.Frame({UiWorld::Move(300, 3000)});
  w.world.Frame({UiWorld::Up(300, 3000)});
  EXPECT_NEAR(w.ContentTop(), 680, 1e-3);
  EXPECT_EQ(w.content->anchoredPosition.x, 0);  // horizontal scrolling is off
  // Neither press landed on the entry: it spans 680 to 780 at first, and -20 to 80 once the list
  // is at its end.
  EXPECT_EQ(w.clicks, 0);
}

TEST(ScrollList, ADragThatStartsOnAnEntryDoesNotClickIt) {
  ListWorld w;
  w.world.Frame({UiWorld::Down(300, 720)});
  w.world.Frame({UiWorld::Move(300, 715)});  // within the threshold: still a press
  EXPECT_TRUE(w.entry->pressed());
  // Now 20 pixels from where it went down, the pointer is dragging, and the list takes the press
  // away from the button.
  w.world.Frame({UiWorld::Move(300, 700)});
  EXPECT_FALSE(w.entry->pressed());
  // The pointer is still over the entry, which moved along with it, so only the cancelled press
  // prevents a click.
  w.world.Frame({UiWorld::Up(300, 700)});
  EXPECT_EQ(w.clicks, 0);
  // Down and up within one frame are handled in order and make a full click, which also shows that
  // the drag left nothing behind.
  w.world.Frame({UiWorld::Down(300, 700), UiWorld::Up(300, 700)});
  EXPECT_EQ(w.clicks, 1);
}

TEST(ScrollList, TheWheelScrollsTheListUnderThePointer) {
  ListWorld w;
  w.scroll->scrollSensitivity = 50;
  // The inner lambda copies notches, because it runs later, inside Frame, after this call has
  // returned.
  auto wheel = [](float notches) { return [=](Input& in) { in.Scroll({0, notches}); }; };
  w.world.Frame({UiWorld::Move(300, 800), wheel(-2)});  // towards the user: later entries come up
  // Two notches at a sensitivity of 50 scroll by 100.
  EXPECT_NEAR(w.content->anchoredPosition.y, 100, 1e-3);
  w.world.Frame({wheel(5)});
  // Five notches back would be 250, but only 100 are left, so the list stops at its start.
  EXPECT_NEAR(w.content->anchoredPosition.y, 0, 1e-3);
  w.world.Frame({UiWorld::Move(1500, 800), wheel(-2)});  // not over the list
  EXPECT_NEAR(w.content->anchoredPosition.y, 0, 1e-3);
}

TEST(ScrollList, EntriesOutsideTheViewportAreClippedFromThePointer) {
  ListWorld w;
  // Scrolled by 700, the entry spans -20 to 80 on screen.
  w.content->anchoredPosition.y = 700;  // the entry is now above the viewport
  EXPECT_LT(w.entry->GetComponent<RectTransform>()->screenRect().y, 680);
  EXPECT_TRUE(w.entry->GetComponent<RectTransform>()->screenRect().Contains({300, 50}));
  // The point is inside the entry's rectangle, but the viewport's mask cuts off hits as well as
  // drawing.
  EXPECT_EQ(w.world.ui->Raycast({300, 50}), nullptr);
  // Inside the viewport the content's own Image takes the hit, now that the entry has gone from
  // there.
  EXPECT_EQ(w.world.ui->Raycast({300, 700}), &w.content->gameObject());
}

TEST(ScrollList, ShortContentStaysAtItsPivotSide) {
  ListWorld w;
  // Content of 100 in a viewport of 300 has no room to scroll, so a frame without any input puts
  // it back to 0, against the top where its pivot is.
  w.content->sizeDelta = {0, 100};
  w.content->anchoredPosition.y = -150;
  w.world.Frame();
  EXPECT_NEAR(w.content->anchoredPosition.y, 0, 1e-3);
}

TEST(ScrollList, AFlungListGlidesOnSlowsDownAndStopsAtItsEnd) {
  ListWorld w;
  w.scroll->inertia = true;
  w.world.Frame({UiWorld::Down(300, 900)});
  w.world.Frame({UiWorld::Move(300, 880)});
  w.world.Frame({UiWorld::Move(300, 860)});
  w.world.Frame({UiWorld::Up(300, 860)});
  float released = w.content->anchoredPosition.y;
  // Positive is upwards, the same direction in which anchoredPosition.y grows.
  EXPECT_GT(w.scroll->velocity.y, 0);
  w.world.Frames(5);
  float later = w.content->anchoredPosition.y;
  EXPECT_GT(later, released);  // glides on upwards
  float speed = w.scroll->velocity.y;
  w.world.Frames(5);
  EXPECT_LT(w.scroll->velocity.y, speed);  // slowing down
  w.world.Frames(600);
  // An exact zero: the speed must really end and not just fade towards nothing.
  EXPECT_EQ(w.scroll->velocity.y, 0);
  EXPECT_LE(w.content->anchoredPosition.y, 700 + 1e-3);  // never past the end
}

TEST(TextInput, TypesWithinTheLimitAndEndsOnReturn) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Screen");
  GameObject* go = world.Box(canvas, "Name", {0, 0}, {400, 100});
  // The field is never handed this child or the placeholder below, yet it drives both: one shows
  // its text, the other hides while it is focused.
  GameObject* label = world.engine->CreateObject("Text", go);
  auto* shown = label->AddComponent<Text>();
  GameObject* hint = world.engine->CreateObject("Placeholder", go);
  auto* field = go->AddComponent<InputField>();
  field->characterLimit = 5;
  std::vector<std::string> ended;
  field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  // Only the pointer is captured, which is enough for the string literals used here.
  auto type = [](const char* s) { return [=](Input& in) { in.TypeText(s); }; };

  world.Frame({type("ignored")});  // not focused yet
  EXPECT_EQ(field->text, "");
  EXPECT_TRUE(hint->activeSelf());
  // The box covers the top 100 pixels of the screen, 980 to 1080 counted downwards, so this press
  // falls inside it.
  world.Frame({UiWorld::Down(100, 1030)});
  world.Frame({UiWorld::Up(100, 1030)});
  EXPECT_TRUE(field->isFocused());
  EXPECT_FALSE(hint->activeSelf());
  world.Frame({type("Zoë<b>xyz")});
  EXPECT_EQ(field->text, "Zoë<b");  // five characters, the ë being two bytes
  // Rich text has to be off, or a typed "<b" could be taken for markup instead of being shown.
  EXPECT_FALSE(shown->richText);
  // Six bytes are five characters here. While the field is focused only the start of the shown
  // text is compared; the whole is compared once editing has ended.
  EXPECT_EQ(shown->text.substr(0, 6), "Zoë<b");
  // Each backspace removes one character, so "b" and "<" go, and the "!" then fits within the
  // limit.
  world.Frame({type("\b\b!")});
  EXPECT_EQ(field->text, "Zoë!");
  // The newline ends the editing and does not become part of the text.
  world.Frame({type("\n")});
  EXPECT_FALSE(field->isFocused());
  ASSERT_EQ(ended, std::vector<std::string>{"Zoë!"});
  EXPECT_EQ(shown->text, "Zoë!");

  // A press elsewhere also ends the editing.
  world.Frame({UiWorld::Down(100, 1030), UiWorld::Up(100, 1030)});
  EXPECT_TRUE(field->isFocused());
  world.Frame({UiWorld::Down(1000, 500), UiWorld::Up(1000, 500)});
  EXPECT_FALSE(field->isFocused());
  // The second end is reported even though nothing was typed in between.
  EXPECT_EQ(ended.size(), 2u);
}

TEST(ButtonPresser, PressesByPathAndExplainsFailures) {
  UiWorld world;
  GameObject* hub = world.engine->CreateObject("GameManager");
  GameObject* canvas = world.engine->CreateObject("LevelUI", hub);
  canvas->AddComponent<Canvas>();
  GameObject* play = world.Box(canvas, "Play", {0, 0}, {100, 100});
  auto* button = play->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  world.Box(canvas, "Label", {200, 0}, {100, 100});
  auto& press = app::ButtonPresser();
  ASSERT_TRUE(press);

  EXPECT_TRUE(press("GameManager/LevelUI/Play").ok());
  EXPECT_EQ(clicks, 1);

  // The order matters: each arrangement first undoes the one before it, so that exactly one
  // obstacle stands in the way each time.
  struct Case {
    const char* path;
    std::function<void()> arrange;
    const char* message;
  } cases[] = {
      {"GameManager/LevelUI/Missing", [] {}, "no object at \"GameManager/LevelUI/Missing\""},
      {"LevelUI/Play", [] {}, "no object at"},  // paths start at a root
      {"GameManager/LevelUI/Label", [] {}, "has no Button"},
      {"GameManager/LevelUI/Play", [&] { canvas->SetActive(false); }, "is inactive"},
      {"GameManager/LevelUI/Play", [&] {
         canvas->SetActive(true);
         button->SetEnabled(false);
       }, "is disabled"},
      {"GameManager/LevelUI/Play", [&] {
         button->SetEnabled(true);
         button->interactable = false;
       }, "is not interactable"},
      {"GameManager/LevelUI/Play", [&] {
         button->interactable = true;
         canvas->GetComponent<Canvas>()->SetEnabled(false);
       }, "on no shown canvas"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Arranging happens here and not while the table is built, otherwise all the changes would
    // apply before the first press.
    c.arrange();
    Status s = press(c.path);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
  // Still the one click from before the loop: a refused press must not reach the button's
  // listeners.
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonPresser, PressesTheFirstButtonBelowANamedObjectAsATapWould) {
  UiWorld world;
  GameObject* screen = world.engine->CreateObject("Screen");
  screen->AddComponent<Canvas>();
  GameObject* panel = world.Box(screen, "Panel", {0, 0}, {400, 200}, false);
  world.Box(panel, "Caption", {0, 0}, {100, 100});
  GameObject* first = world.Box(panel, "First", {100, 0}, {100, 100});
  GameObject* second = world.Box(panel, "Second", {200, 0}, {100, 100});
  std::vector<std::string> clicked;
  first->AddComponent<Button>()->onClick.AddListener([&] { clicked.push_back("First"); });
  second->AddComponent<Button>()->onClick.AddListener([&] { clicked.push_back("Second"); });
  auto& press = app::ButtonPresser();

  // The panel has no Button itself, so the search goes through what is below it, passes over the
  // caption and stops at the first button found.
  EXPECT_TRUE(press("Screen/Panel").ok());
  EXPECT_EQ(clicked, std::vector<std::string>{"First"});
  EXPECT_FALSE(press("Screen/Panel/Caption").ok()) << "only what is below the named object counts";

  // A screen drawn above takes the tap: the button below does nothing.
  GameObject* cover = world.engine->CreateObject("Cover");
  // The higher sorting order puts this canvas above "Screen", and its box covers the full 1920 x
  // 1080.
  cover->AddComponent<Canvas>()->sortingOrder = 10;
  world.Box(cover, "Dim", {0, 0}, {1920, 1080});
  Status covered = press("Screen/Panel/Second");
  ASSERT_FALSE(covered.ok());
  EXPECT_NE(covered.message().find("covered by \"Cover/Dim\""), std::string::npos) << covered.message();
  // Only the earlier click on "First" is there, so the covered press did not get through to
  // "Second".
  EXPECT_EQ(clicked.size(), 1u);
}

TEST(ButtonPresser, FallsBackToTheFirstActiveObjectOfThatName) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Creator");
  // Created first under the same name, so a search that did not skip inactive objects would stop
  // at this one.
  GameObject* hidden = world.Box(canvas, "Play", {0, 0}, {100, 100});
  hidden->AddComponent<Button>();
  hidden->SetActive(false);
  auto* shown = world.Box(canvas, "Play", {0, 200}, {100, 100})->AddComponent<Button>();
  int clicks = 0;
  shown->onClick.AddListener([&] { ++clicks; });
  // "Play" is not a root object, so it fails as a path and is looked up as a plain name.
  EXPECT_TRUE(app::ButtonPresser()("Play").ok());
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(app::ButtonPresser()("Nowhere").ok());
}

TEST(FieldFocuser, FocusesByNameSoTypedTextGoesIn) {
  UiWorld world;
  GameObject* canvas = world.MakeCanvas("Creator");
  GameObject* box = world.Box(canvas, "NameInput", {0, 0}, {400, 100});
  auto* field = box->AddComponent<InputField>();
  world.Box(box, "Text", {0, 0}, {400, 100})->AddComponent<Text>();
  world.Frame({});
  ASSERT_TRUE(app::FieldFocuser()("NameInput").ok());
  EXPECT_TRUE(field->isFocused());
  // No pointer input comes before this text, so it can only arrive through the focus set by the
  // hook.
  world.Frame({[](Input& in) { in.TypeText("Ada"); }});
  EXPECT_EQ(field->text, "Ada");
  // "Creator" has an input field below it, but the focuser looks only at the named object, unlike
  // the presser, which searches its children.
  Status s = app::FieldFocuser()("Creator");
  ASSERT_FALSE(s.ok());
  EXPECT_NE(s.message().find("has no InputField"), std::string::npos) << s.message();
}

TEST(ButtonPresser, TheHookGoesWithTheInterface) {
  { UiWorld world; EXPECT_TRUE(app::ButtonPresser() && app::FieldFocuser()); }
  // The UiWorld is already gone, and both hooks must be empty again instead of referring to its
  // destroyed interface.
  Engine next;
  EXPECT_FALSE(app::ButtonPresser()) << "an engine without an interface has nothing to press";
  EXPECT_FALSE(app::FieldFocuser());
}

}  // namespace
