/*
 * Builds a full-screen window from engine objects in the constructor and takes it down in the
 * destructor, so the window lives as long as its C++ object. Everything hangs under one root,
 * which is why destroying the root is enough. The root and body are held as Refs and checked
 * before use, since the engine owns the objects and may have removed them earlier.
 */
#include "platform/OverlayScreen.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FocusScope.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace platform {
namespace {
// Adds the rect and sets it in one go. With both anchors at the centre, position is an offset from
// the middle of the parent and size is the plain width and height.
RectTransform* Place(GameObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 position, Vector2 size) {
  auto* rect = o->AddComponent<RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return rect;
}
Text* AddText(GameObject* parent, const char* name, Vector2 position, Vector2 size, float fontSize) {
  GameObject* o = Engine::Get().CreateObject(name, parent);
  Place(o, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  auto* text = o->AddComponent<Text>();
  text->fontSize = fontSize;
  text->alignment = TextAnchor::MiddleCenter;
  text->color = Color::White();
  // Texts let presses through, so the label lying over the button does not take the press meant
  // for it.
  text->raycastTarget = false;
  return text;
}
}  // namespace

OverlayScreen::OverlayScreen(const std::string& rootName, const std::string& title, const std::string& buttonName,
                             const std::string& buttonLabel, std::function<void()> onButton) {
  Engine& engine = Engine::Get();
  GameObject* root = engine.CreateObject(rootName);
  root->layer = 5;  // UI
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  GameObject* backdrop = engine.CreateObject("Backdrop", root);
  // Anchors on opposite corners with zero size stretch the backdrop over the whole root. Its alpha
  // of 235 out of 255 leaves the game faintly visible, at about 8 percent.
  Place(backdrop, {0, 0}, {1, 1}, {0, 0}, {0, 0});
  backdrop->AddComponent<Image>()->color = Color::FromBytes(12, 14, 20, 235);
  AddText(root, "Title", {0, 300}, {1600, 120}, 72)->text = title;
  body_ = AddText(root, "Body", {0, 20}, {1600, 420}, 44);
  GameObject* button = engine.CreateObject(buttonName, root);
  Place(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -330}, {420, 130});
  button->AddComponent<Image>()->color = Color::FromBytes(143, 209, 79);
  auto* press = button->AddComponent<Button>();
  press->onClick.AddListener(std::move(onButton));
  // Keys and gamepads drive it too: the back action presses its one button.
  auto* keys = root->AddComponent<FocusScope>();
  keys->backButton = press;
  keys->firstSelected = press;
  Text* label = AddText(button, "Label", {0, 0}, {420, 130}, 48);
  label->text = buttonLabel;
  label->bold = true;
  engine.DontDestroyOnLoad(root);
  root_ = root;
}

OverlayScreen::~OverlayScreen() {
  if (GameObject* root = root_.get()) Engine::Get().Destroy(root);
}

void OverlayScreen::SetBody(const std::string& text) {
  if (Text* t = body_.get()) t->text = text;
}

}  // namespace platform
