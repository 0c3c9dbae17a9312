/*
 * Checks the order in which 2D renderers are drawn and the reading of their settings from scene
 * files. The first test builds renderers in code and compares the names in Renderer2D::DrawOrder
 * with the expected list. The others write JSON into a TempContent, start an engine on that folder
 * and look at the layer table, at the error from BuildScene or at the components of an activated
 * scene. None of them installs the renderer, so sorting and loading are shown to work without one.
 */
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneLoader.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer2D.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;
using engine::testing::TempContent;
using engine::testing::TestEngine;

namespace {

// Asks for the order afresh on each call, so changes made between two calls show up in the names.
std::vector<std::string> DrawnNames() {
  std::vector<std::string> names;
  for (Renderer2D* r : Renderer2D::DrawOrder()) names.push_back(r->gameObject().name);
  return names;
}

TEST(Sorting, ByLayerThenOrderThenCreation) {
  TestEngine t;
  auto add = [&](const char* name, const char* layer, int order, bool line) {
    // The two arms have different pointer types, so one is cast to the base class to give the
    // conditional a common type.
    Renderer2D* r = line ? static_cast<Renderer2D*>(t.Add<LineRenderer>(name)) : t.Add<SpriteRenderer>(name);
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return r;
  };
  // The numbers work against the layers on purpose: this one has the lowest order but is drawn
  // last of the visible ones, while bg has 100 and is drawn first. The order counts only within a
  // layer.
  add("fg", "Foreground", -5, false);
  add("line2", "Lines", 2, true);
  add("bg", "Background", 100, false);
  add("line1", "Lines", 1, true);
  add("def-a", "Default", 0, false);
  add("def-b", "Default", 0, true);  // same layer and order: creation order decides
  Renderer2D* hidden = add("hidden", "UI", 0, false);
  // Objects that are not active are left out of the list altogether, so this name is missing from
  // the first result.
  hidden->gameObject().SetActive(false);

  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"bg", "def-a", "def-b", "line1", "line2", "fg"}));

  // Orders changed by game code take effect at the next draw; re-enabling keeps creation order.
  Renderer2D::DrawOrder()[1]->sortingOrder = 1;  // def-a goes above def-b
  hidden->gameObject().SetActive(true);
  // With order 1, def-a now follows def-b, which still has 0. The reactivated object comes last
  // because its layer, UI, lies above Foreground.
  EXPECT_EQ(DrawnNames(), (std::vector<std::string>{"bg", "def-b", "def-a", "line1", "line2", "fg", "hidden"}));
}

TEST(Sorting, LayerTableComesFromContent) {
  TempContent content;
  content.Write("render/sorting_layers.json", R"({"layers": ["Back", "Front"]})");
  // The folder must be filled before this line, because the layer table is ready as soon as the
  // engine has been made.
  TestEngine t(1280, 720, false, content.dir);
  EXPECT_EQ(sorting::LayerNames(), (std::vector<std::string>{"Back", "Front"}));
  EXPECT_EQ(sorting::LayerIndex("Front"), 1);
  // The file replaces the usual layers and does not add to them, so even Default is unknown here
  // and gives -1.
  EXPECT_EQ(sorting::LayerIndex("Default"), -1);
}

TEST(Sorting, UnknownLayerRefusesTheSceneFile) {
  TempContent content;
  content.Write("scenes/bad.json", R"({"objects": [{"name": "Ground", "components": [
    {"type": "SpriteRenderer", "sortingLayerName": "Nowhere"}]}]})");
  TestEngine t(1280, 720, false, content.dir);
  auto scene = BuildScene("scenes/bad.json", "bad", 0);
  // A wrong layer name fails the whole scene instead of falling back to some other layer. The
  // message must name both the layer and the object, so that the mistake can be found in the file.
  ASSERT_FALSE(scene);
  EXPECT_NE(scene.error().find("Nowhere"), std::string::npos) << scene.error();
  EXPECT_NE(scene.error().find("Ground"), std::string::npos) << scene.error();
}

TEST(SceneFiles, SetEveryRenderField) {
  TempContent content;
  // The values are chosen to be told apart after loading, and several forms are mixed: colours as
  // hex text or as a list of numbers, and positions with two or three coordinates.
  content.Write("scenes/s.json", R"({"objects": [
    {"name": "Cam", "tag": "MainCamera", "components": [
      {"type": "Camera", "orthographicSize": 12, "backgroundColor": "#102030"}]},
    {"name": "Pic", "components": [
      {"type": "SpriteRenderer", "Sprite": "sprites/a.svg", "color": [1, 0, 0, 0.5], "flipX": true,
       "flipY": true, "size": [2, 3], "sortingLayerName": "Player", "sortingOrder": 7}]},
    {"name": "Stroke", "components": [
      {"type": "LineRenderer", "positions": [[0, 0], [1, 2, 0]], "useWorldSpace": false, "startWidth": 0.4,
       "endWidth": 0.2, "startColor": "#FF0000", "endColor": "#0000FF", "numCornerVertices": 3,
       "numCapVertices": 3, "sortingLayerName": "Lines", "sortingOrder": 4}]},
    {"name": "Burst", "components": [
      {"type": "ParticleSystem", "playOnAwake": false, "burstCount": 5, "startLifetime": 2, "startSpeed": 3,
       "speedVariation": 0.1, "spreadAngle": 45, "gravityModifier": 1.5, "startSize": 0.3,
       "startColor": "#FFFFFF", "endColor": "#00000000", "maxParticles": 50, "seed": 9,
       "Sprite": "sprites/dot.svg", "sortingLayerName": "Foreground", "sortingOrder": -1}]}]})");
  TestEngine t(1280, 720, false, content.dir);
  auto scene = BuildScene("scenes/s.json", "s", 0);
  ASSERT_TRUE(scene) << scene.error();
  // The engine takes the scene over here, so from now on it is reached through activeScene and no
  // longer through the local variable.
  t.engine->ActivateScene(std::move(scene.value()), nullptr);
  Scene& s = t.engine->activeScene();

  auto* cam = s.Find("Cam")->GetComponent<Camera>();
  EXPECT_EQ(cam->orthographicSize, 12);
  EXPECT_EQ(cam->backgroundColor, Color::FromBytes(0x10, 0x20, 0x30));

  auto* pic = s.Find("Pic")->GetComponent<SpriteRenderer>();
  // The picture file does not exist and no renderer is installed, yet the component still keeps
  // the path it was given.
  EXPECT_EQ(pic->spritePath(), "sprites/a.svg");
  EXPECT_EQ(pic->color, (Color{1, 0, 0, 0.5f}));
  EXPECT_TRUE(pic->flipX && pic->flipY);
  EXPECT_EQ(pic->size, Vector2(2, 3));
  EXPECT_EQ(pic->sortingLayerName, "Player");
  EXPECT_EQ(pic->sortingOrder, 7);

  auto* line = s.Find("Stroke")->GetComponent<LineRenderer>();
  ASSERT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vector3(1, 2, 0));
  EXPECT_FALSE(line->useWorldSpace);
  // Decimal fractions such as 0.4 have no exact binary form, so these are compared with a small
  // rounding allowance.
  EXPECT_FLOAT_EQ(line->startWidth, 0.4f);
  EXPECT_FLOAT_EQ(line->endWidth, 0.2f);
  EXPECT_EQ(line->startColor, Color::FromBytes(255, 0, 0));
  EXPECT_EQ(line->endColor, Color::FromBytes(0, 0, 255));
  EXPECT_EQ(line->numCornerVertices, 3);
  EXPECT_EQ(line->numCapVertices, 3);
  EXPECT_EQ(line->sortingOrder, 4);

  auto* burst = s.Find("Burst")->GetComponent<ParticleSystem>();
  EXPECT_FALSE(burst->playOnAwake);
  EXPECT_EQ(burst->burstCount, 5);
  EXPECT_FLOAT_EQ(burst->gravityModifier, 1.5f);
  EXPECT_EQ(burst->seed, 9u);
  // The eight-digit form carries alpha in its last two digits, so #00000000 is fully transparent
  // and not opaque black.
  EXPECT_EQ(burst->endColor, Color::Clear());
  EXPECT_EQ(burst->sortingLayerName, "Foreground");
}

}  // namespace
