// Every ground block, ledge and hazard of the shipped levels is drawn where its collider is. Each
// collider with a picture is compared with that picture on the pixel grid of the level's camera at
// 1280 x 720: the pictures are rasterised the way the game rasterises SVGs for their drawn size, a
// pixel counts as drawn when its coverage reaches kOpaque, and a pixel where "drawn" and "inside
// the collider" disagree is an offset of its distance to the collider's outline. Plants, which have
// no collider, are checked to stand on the ground's top so that none makes a ledge look longer.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <iostream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/Display.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Sprites.h"
#include "game/level/Finish.h"
#include "game/rider/Ball.h"
#include "game/rider/BallShooter.h"
#include "game/rider/Spikes.h"
#include "tests/game/GameTestSupport.h"

using namespace engine;

namespace {

const std::string kContent = PELLAVIA_SOURCE_CONTENT_DIR;
constexpr int kScreenWidth = 1280, kScreenHeight = 720;
// Worst allowed distance, in screen pixels, between a drawn edge and the collider's edge. Pieces
// drawn exactly on their colliders measure up to 0.9 px: the anti-aliased fringe of slanted edges
// and the hull of the spikes' pixel centres.
constexpr double kTolerancePx = 1.0;
// Coverage from which a pixel reads as part of the object. Shading and soft shadows stay below it:
// the ground's bottom shade is 25 % black over an opaque fill, the chest's ground shadow 18 %.
constexpr double kOpaque = 0.5;
// Pixels around the union of collider and picture that are searched, so an edge just outside both
// is still seen.
constexpr int kMarginPx = 6;
// Rounding room at the edges of a drawn rectangle, in fractions of its size.
constexpr double kEdge = 1e-6;

// A collider's outline in world coordinates.
struct Outline {
  std::vector<std::vector<Vector2>> polygons;
  std::vector<std::pair<Vector2, float>> circles;

  bool Contains(Vector2 p) const {
    for (auto& [c, r] : circles)
      if (std::hypot(p.x - c.x, p.y - c.y) <= r) return true;
    for (auto& poly : polygons) {
      bool in = false;
      for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
          in = !in;
      if (in) return true;
    }
    return false;
  }
  double Distance(Vector2 p) const {
    double best = 1e30;
    for (auto& [c, r] : circles) best = std::min(best, std::abs(std::hypot(double(p.x - c.x), double(p.y - c.y)) - r));
    for (auto& poly : polygons)
      for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        double ex = poly[i].x - poly[j].x, ey = poly[i].y - poly[j].y;
        double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? std::clamp(((p.x - poly[j].x) * ex + (p.y - poly[j].y) * ey) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(p.x - poly[j].x - t * ex, p.y - poly[j].y - t * ey));
      }
    return best;
  }
  void Add(const Outline& o) {
    polygons.insert(polygons.end(), o.polygons.begin(), o.polygons.end());
    circles.insert(circles.end(), o.circles.begin(), o.circles.end());
  }
  void Extend(float& x0, float& y0, float& x1, float& y1) const {
    for (auto& poly : polygons)
      for (Vector2 v : poly) x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    for (auto& [c, r] : circles)
      x0 = std::min(x0, c.x - r), y0 = std::min(y0, c.y - r), x1 = std::max(x1, c.x + r), y1 = std::max(y1, c.y + r);
  }
};

Outline OutlineOf(const Collider2D& c) {
  const Transform& t = c.gameObject().transform;
  Outline o;
  Vector2 off = c.offset();
  if (auto* box = dynamic_cast<const BoxCollider2D*>(&c)) {
    Vector2 h{box->size().x * 0.5f, box->size().y * 0.5f};
    o.polygons.push_back({t.TransformPoint({off.x - h.x, off.y - h.y}), t.TransformPoint({off.x + h.x, off.y - h.y}),
                          t.TransformPoint({off.x + h.x, off.y + h.y}), t.TransformPoint({off.x - h.x, off.y + h.y})});
  } else if (auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
    for (int i = 0; i < poly->pathCount(); ++i) {
      std::vector<Vector2> world;
      for (Vector2 p : poly->GetPath(i)) world.push_back(t.TransformPoint({p.x + off.x, p.y + off.y}));
      if (world.size() >= 3) o.polygons.push_back(world);
    }
  } else if (auto* circle = dynamic_cast<const CircleCollider2D*>(&c)) {
    Vector2 s = t.lossyScale();
    o.circles.push_back({t.TransformPoint(off), circle->radius() * std::max(std::abs(s.x), std::abs(s.y))});
  }
  return o;
}

// One SVG as the game rasterises it for a drawn size, sampled with linear filtering like its texture.
class Raster {
 public:
  Raster(SpriteRenderer& r, double pixelsPerUnit) : renderer_(&r) {
    std::ifstream in(kContent + "/" + r.spritePath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto natural = sprites::SvgNaturalSize(bytes);
    if (!natural) return;
    Vector2 s = r.transform().lossyScale();
    Vector2 size = r.drawnSize();
    int w = int(std::lround(size.x * std::abs(s.x) * pixelsPerUnit)), h = int(std::lround(size.y * std::abs(s.y) * pixelsPerUnit));
    int wanted = sprites::SvgWantedWidth(natural->first, natural->second, w, h);
    SDL_Surface* raw = sprites::RasteriseSvg(bytes, sprites::SvgRasterWidth(wanted));
    if (!raw) return;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    width_ = rgba->w, height_ = rgba->h;
    alpha_.resize(size_t(width_) * height_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        alpha_[size_t(y) * width_ + x] = static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4 + 3] / 255.0f;
    SDL_FreeSurface(rgba);
    size_ = size;
  }
  bool ok() const { return !alpha_.empty(); }

  // Coverage of the picture at a world point.
  double Alpha(Vector2 world) const {
    Vector2 local = renderer_->transform().InverseTransformPoint(world);
    double u = local.x / size_.x + 0.5, v = 0.5 - local.y / size_.y;
    if (u < -kEdge || u > 1 + kEdge || v < -kEdge || v > 1 + kEdge) return 0;
    if (renderer_->flipX) u = 1 - u;
    if (renderer_->flipY) v = 1 - v;
    double x = u * width_ - 0.5, y = v * height_ - 0.5;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    double fx = x - x0, fy = y - y0;
    auto at = [&](int px, int py) {
      px = std::clamp(px, 0, width_ - 1), py = std::clamp(py, 0, height_ - 1);
      return double(alpha_[size_t(py) * width_ + px]);
    };
    return (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) + (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
  }
  // World corners of the drawn rectangle.
  void Extend(float& x0, float& y0, float& x1, float& y1) const {
    for (float sx : {-0.5f, 0.5f})
      for (float sy : {-0.5f, 0.5f}) {
        Vector2 w = renderer_->transform().TransformPoint({sx * size_.x, sy * size_.y});
        x0 = std::min(x0, w.x), y0 = std::min(y0, w.y), x1 = std::max(x1, w.x), y1 = std::max(y1, w.y);
      }
  }

 private:
  SpriteRenderer* renderer_;
  Vector2 size_;
  int width_ = 0, height_ = 0;
  std::vector<float> alpha_;
};

// A collider and the picture that shows it.
struct Piece {
  GameObject* object = nullptr;
  Outline outline;
  std::vector<std::unique_ptr<Raster>> pictures;
  std::vector<std::string> names;       // content paths of the pictures
  std::vector<std::string> unreadable;  // pictures that could not be rasterised
  // Spikes and spiked balls: the collider spans the tips of the teeth, so the picture is compared
  // through the convex hull of its drawn pixels; the notches between teeth are inside the hull.
  bool toothed = false;
  bool solid = false;
};

// The worst disagreement of one piece.
struct Offset {
  double px = 0;
  Vector2 at;
  bool drawnOutside = false;  // a drawn pixel outside the collider (else an undrawn one inside)
};

std::vector<SpriteRenderer*> PictureOf(GameObject* o) {
  std::vector<SpriteRenderer*> out;
  for (SpriteRenderer* r : o->GetComponentsInChildren<SpriteRenderer>())
    if (&r->gameObject() == o || r->gameObject().GetComponentsInChildren<Collider2D>().empty()) out.push_back(r);
  return out;
}

// The measured pieces: every solid collider, the spikes and the chest (hurting or finishing
// triggers), each with the pictures of its own object and children. An object whose colliders are
// drawn by its siblings (the chest's trigger) takes its parent's pictures. Pickups and zones are
// triggers that neither hold nor hurt and are left out.
std::vector<Piece> Pieces(GameObject* root, double pixelsPerUnit) {
  std::vector<Piece> out;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    if (!o->activeInHierarchy()) continue;
    for (size_t i = o->childCount(); i-- > 0;) stack.push_back(o->GetChild(i));
    bool hazardOrFinish = o->GetComponent<Spikes>() || o->GetComponent<Finish>();
    Piece piece;
    piece.object = o;
    piece.toothed = o->GetComponent<Spikes>() || o->GetComponent<Ball>();
    // A solid object is drawn by its solid colliders; a hurting trigger around one reaches further
    // on purpose, to touch before the bounce.
    for (Collider2D* c : o->GetComponents<Collider2D>()) piece.solid = piece.solid || !c->isTrigger();
    for (Collider2D* c : o->GetComponents<Collider2D>())
      if (piece.solid ? !c->isTrigger() : hazardOrFinish) piece.outline.Add(OutlineOf(*c));
    if (piece.outline.polygons.empty() && piece.outline.circles.empty()) continue;
    std::vector<SpriteRenderer*> pictures = PictureOf(o);
    if (pictures.empty() && o->parent()) pictures = PictureOf(o->parent());
    for (SpriteRenderer* r : pictures) {
      auto raster = std::make_unique<Raster>(*r, pixelsPerUnit);
      piece.names.push_back(r->spritePath());
      if (raster->ok()) piece.pictures.push_back(std::move(raster));
      else piece.unreadable.push_back(r->spritePath());
    }
    if (!pictures.empty()) out.push_back(std::move(piece));
  }
  return out;
}

double Cross(Vector2 o, Vector2 a, Vector2 b) { return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x); }

std::vector<Vector2> ConvexHull(std::vector<Vector2> p) {
  std::sort(p.begin(), p.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  std::vector<Vector2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

bool InsideAnotherSolid(Vector2 p, const Piece& piece, const std::vector<Piece>& all) {
  return std::any_of(all.begin(), all.end(),
                     [&](const Piece& other) { return &other != &piece && other.solid && other.outline.Contains(p); });
}

// Which pixels a set of pictures draws, on the pixel centres of the screen the camera shows
// (continued past its edges) over a world box widened by kMarginPx.
class Coverage {
 public:
  Coverage(const std::vector<std::unique_ptr<Raster>>& pictures, const CameraView& view, float x0, float y0, float x1,
           float y1, double opaque = kOpaque)
      : view_(view) {
    double ppu = view.pixelsPerUnit;
    i0_ = int(std::floor((x0 - view.center.x) * ppu + view.screenWidth * 0.5)) - kMarginPx;
    j0_ = int(std::floor(view.screenHeight * 0.5 - (y1 - view.center.y) * ppu)) - kMarginPx;
    w = int(std::ceil((x1 - view.center.x) * ppu + view.screenWidth * 0.5)) + kMarginPx - i0_ + 1;
    h = int(std::ceil(view.screenHeight * 0.5 - (y0 - view.center.y) * ppu)) + kMarginPx - j0_ + 1;
    drawn_.resize(size_t(w) * h);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        double clear = 1;
        for (auto& r : pictures) clear *= 1 - r->Alpha(At(i, j));
        drawn_[size_t(j) * w + i] = 1 - clear >= opaque;
      }
  }
  Vector2 At(int i, int j) const {
    double ppu = view_.pixelsPerUnit;
    return {float(view_.center.x + (i0_ + i + 0.5 - view_.screenWidth * 0.5) / ppu),
            float(view_.center.y + (view_.screenHeight * 0.5 - j0_ - j - 0.5) / ppu)};
  }
  bool Drawn(int i, int j) const { return drawn_[size_t(j) * w + i]; }
  int w = 0, h = 0;

 private:
  CameraView view_;
  int i0_ = 0, j0_ = 0;
  std::vector<char> drawn_;
};

// Compares one piece with its picture on the camera's pixel lattice. Pixels inside another solid
// collider are not judged: the ground there is solid whichever picture shows on top.
Offset Measure(const Piece& piece, const std::vector<Piece>& all, const CameraView& view) {
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  piece.outline.Extend(x0, y0, x1, y1);
  for (auto& r : piece.pictures) r->Extend(x0, y0, x1, y1);
  Coverage cover(piece.pictures, view, x0, y0, x1, y1);
  Outline hull;
  if (piece.toothed) {
    std::vector<Vector2> drawnPoints;
    for (int j = 0; j < cover.h; ++j)
      for (int i = 0; i < cover.w; ++i)
        if (cover.Drawn(i, j)) drawnPoints.push_back(cover.At(i, j));
    hull.polygons.push_back(ConvexHull(drawnPoints));
  }
  Offset worst;
  for (int j = 0; j < cover.h; ++j)
    for (int i = 0; i < cover.w; ++i) {
      Vector2 p = cover.At(i, j);
      bool shown = piece.toothed ? hull.Contains(p) : cover.Drawn(i, j);
      bool inside = piece.outline.Contains(p);
      if (shown == inside) continue;
      double d = piece.outline.Distance(p) * view.pixelsPerUnit;
      if (d <= worst.px) continue;
      if (!InsideAnotherSolid(p, piece, all)) worst = {d, p, shown};
    }
  return worst;
}

std::string Describe(const std::string& where, const Piece& piece, const Offset& o) {
  std::ostringstream s;
  s << std::fixed << std::setprecision(2) << where << " " << piece.object->Path() << " (";
  for (const std::string& name : piece.names) s << (&name == &piece.names[0] ? "" : " ") << name;
  s << "): worst " << o.px << " px";
  if (o.px > 0) s << (o.drawnOutside ? ", drawn outside the collider" : ", collider not drawn") << " at (" << o.at.x << ", " << o.at.y << ")";
  return s.str();
}

class PictureWorld {
 public:
  PictureWorld() {
    app::CurrentDisplay() = app::Display{};
    app::CurrentDisplay().headless = true;
    app::CurrentDisplay().width = kScreenWidth;
    app::CurrentDisplay().height = kScreenHeight;
    EngineOptions o;
    o.dataDir = data.path;
    engine = gametest::HeadlessGame(o);
  }
  gametest::TempFolder data;
  std::unique_ptr<Engine> engine;
};

std::vector<GameObject*> Roots(Engine& e) {
  std::vector<GameObject*> out;
  for (size_t i = 0; i < e.activeScene().rootCount(); ++i) out.push_back(e.activeScene().GetRoot(i));
  return out;
}

// The measure itself: a ground block whose grass is raised or whose body is drawn narrower than
// its collider reads as that many pixels off; drawn exactly, it reads as none.
TEST(PictureMeasure, SeesAPictureMovedOffItsCollider) {
  PictureWorld world;
  struct Case {
    Vector2 grassShift;  // world units
    float bodyWidth;     // the collider is 4 wide
    double expectedPx;
    bool drawnOutside;
  };
  CameraView view;
  view.screenWidth = kScreenWidth, view.screenHeight = kScreenHeight, view.pixelsPerUnit = 20;
  for (Case c : {Case{{0, 0}, 4, 0, false}, Case{{0, 0.2f}, 4, 4, true}, Case{{0, -0.1f}, 4, 0, false},
                 Case{{0, 0}, 3.8f, 2, false}}) {
    GameObject* block = world.engine->CreateObject("Block");
    block->transform.localPosition = {0.13f, -2.07f};
    block->AddComponent<BoxCollider2D>()->SetSize({4, 4});
    auto* body = block->AddComponent<SpriteRenderer>();
    body->SetSprite("sprites/level/ground_body.svg");
    body->size = {c.bodyWidth, 4};
    GameObject* grass = world.engine->CreateObject("Grass", block);
    grass->transform.localPosition = {c.grassShift.x, 1.5f + c.grassShift.y};
    auto* top = grass->AddComponent<SpriteRenderer>();
    top->SetSprite("sprites/level/ground_top.svg");
    top->size = {4, 1};
    std::vector<Piece> pieces = Pieces(block, view.pixelsPerUnit);
    ASSERT_EQ(pieces.size(), 1u);
    Offset o = Measure(pieces[0], pieces, view);
    EXPECT_NEAR(o.px, c.expectedPx, 0.75) << c.grassShift.y << " " << c.bodyWidth;
    if (c.expectedPx > 0) {
      EXPECT_EQ(o.drawnOutside, c.drawnOutside) << c.grassShift.y << " " << c.bodyWidth;
    }
    world.engine->DestroyImmediate(block);
  }
}

// Scenery that grows from the ground. It has no collider, so it must not make a ledge look longer
// than it is: the foot of each stands on ground.
const char* const kGrowsFromGround[] = {"sprites/level/tree.svg", "sprites/level/bush.svg", "sprites/level/flowers.svg"};
// Coverage that counts for a foot: the soft contact shadow under each plant (12-15 % black) is
// where it meets the ground, so it counts.
constexpr double kFootCover = 0.1;
// The foot is the picture's lowest rows, this many pixels tall: the columns that reach them.
constexpr int kFootPx = 2;

// The columns of a plant's foot that do not meet the ground's top (no ground under them, or
// buried in it), of all its foot's columns, and the first of them.
struct Overhang {
  int pixels = 0, footPixels = 0;
  Vector2 at;
};

Overhang FootOffTheGround(SpriteRenderer& plant, const std::vector<Piece>& solids, const CameraView& view) {
  std::vector<std::unique_ptr<Raster>> picture;
  picture.push_back(std::make_unique<Raster>(plant, view.pixelsPerUnit));
  Overhang out;
  if (!picture[0]->ok()) return out;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  picture[0]->Extend(x0, y0, x1, y1);
  Coverage cover(picture, view, x0, y0, x1, y1, kFootCover);
  int lowest = -1;
  for (int j = 0; j < cover.h; ++j)
    for (int i = 0; i < cover.w; ++i)
      if (cover.Drawn(i, j)) lowest = j;
  if (lowest < 0) return out;
  // The ground's top within a pixel and a half of the lowest row's centres: a shadow's
  // anti-aliased last row falls short of kFootCover, so a plant set exactly on the ground counts
  // its foot a pixel up.
  float reach = 2.0f / view.pixelsPerUnit;
  for (int i = 0; i < cover.w; ++i) {
    bool foot = false;
    for (int j = std::max(0, lowest - kFootPx + 1); j <= lowest; ++j) foot = foot || cover.Drawn(i, j);
    if (!foot) continue;
    ++out.footPixels;
    Vector2 at = cover.At(i, lowest);
    auto inGround = [&](Vector2 p) {
      return std::any_of(solids.begin(), solids.end(), [&](const Piece& g) { return g.solid && g.outline.Contains(p); });
    };
    bool standing = inGround(at - Vector2{0, reach}) && !inGround(at + Vector2{0, reach});
    if (!standing && out.pixels++ == 0) out.at = at;
  }
  return out;
}

// The foot check: a bush set on a block's top stands; one moved out past the block's edge, lifted
// two pixels or sunk into the ground does not.
TEST(PictureMeasure, SeesAPlantOffTheGround) {
  PictureWorld world;
  CameraView view;
  view.screenWidth = kScreenWidth, view.screenHeight = kScreenHeight, view.pixelsPerUnit = 20;
  GameObject* block = world.engine->CreateObject("Block");
  block->transform.localPosition = {0, -2};
  block->AddComponent<BoxCollider2D>()->SetSize({4, 4});
  auto* body = block->AddComponent<SpriteRenderer>();
  body->SetSprite("sprites/level/ground_body.svg");
  body->size = {4, 4};
  std::vector<Piece> ground = Pieces(block, view.pixelsPerUnit);
  ASSERT_EQ(ground.size(), 1u);
  struct Case {
    Vector2 at;  // the bush's centre; it is 3 x 1.5, so 0.75 up stands it on the top
    bool stands;
  };
  for (Case c : {Case{{0, 0.75f}, true}, Case{{1.5f, 0.75f}, false}, Case{{0, 0.85f}, false}, Case{{0, 0.5f}, false}}) {
    GameObject* bush = world.engine->CreateObject("Bush");
    bush->transform.localPosition = c.at;
    auto* picture = bush->AddComponent<SpriteRenderer>();
    picture->SetSprite("sprites/level/bush.svg");
    picture->size = {3, 1.5f};
    Overhang o = FootOffTheGround(*picture, ground, view);
    EXPECT_GT(o.footPixels, 0);
    EXPECT_EQ(o.pixels == 0, c.stands) << c.at.x << ", " << c.at.y << ": " << o.pixels << " of " << o.footPixels;
    world.engine->DestroyImmediate(bush);
  }
}

// The numbers of the build list's level scenes ("scenes/level_N.json").
std::vector<int> ShippedLevels() {
  std::ifstream in(kContent + "/build.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string key = "scenes/level_";
  std::vector<int> out;
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
    out.push_back(std::atoi(text.c_str() + at + key.size()));
  return out;
}

class LevelPictures : public ::testing::TestWithParam<int> {};

TEST_P(LevelPictures, EveryGroundAndHazardEdgeIsDrawnWithinAPixelOfItsCollider) {
  PictureWorld world;
  std::string level = "level_" + std::to_string(GetParam());
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(world.engine->scenes().BuildIndexOf(level)).ok());
  ASSERT_NE(Camera::main(), nullptr);
  CameraView view = Camera::main()->View();
  ASSERT_EQ(view.screenHeight, kScreenHeight);
  EXPECT_EQ(world.engine->activeScene().name(), level);
  // Balls exist only once shot: each shooter fires one, measured where it leaves the barrel.
  for (GameObject* root : Roots(*world.engine))
    for (BallShooter* shooter : root->GetComponentsInChildren<BallShooter>()) EXPECT_NE(shooter->FireBall(), nullptr);
  std::vector<Piece> pieces;
  for (GameObject* root : Roots(*world.engine))
    for (Piece& p : Pieces(root, view.pixelsPerUnit)) pieces.push_back(std::move(p));
  EXPECT_FALSE(pieces.empty());
  for (const Piece& piece : pieces) {
    EXPECT_TRUE(piece.unreadable.empty()) << level << " " << piece.object->Path() << " has a picture that is not a readable SVG: " << piece.unreadable[0];
    Offset o = Measure(piece, pieces, view);
    std::cout << Describe(level, piece, o) << "\n";
    EXPECT_LE(o.px, kTolerancePx) << Describe(level, piece, o);
  }
}

// Trees, bushes and flowers stand on the ground they decorate: not out over the edge of a ledge,
// not sunk out of sight.
TEST_P(LevelPictures, PlantsStandOnTheGround) {
  PictureWorld world;
  std::string level = "level_" + std::to_string(GetParam());
  ASSERT_TRUE(world.engine->scenes().LoadSceneNow(world.engine->scenes().BuildIndexOf(level)).ok());
  CameraView view = Camera::main()->View();
  std::vector<Piece> pieces;
  for (GameObject* root : Roots(*world.engine))
    for (Piece& p : Pieces(root, view.pixelsPerUnit)) pieces.push_back(std::move(p));
  int plants = 0;
  for (GameObject* root : Roots(*world.engine))
    for (SpriteRenderer* r : root->GetComponentsInChildren<SpriteRenderer>()) {
      if (std::find(std::begin(kGrowsFromGround), std::end(kGrowsFromGround), r->spritePath()) == std::end(kGrowsFromGround)) continue;
      ++plants;
      Overhang o = FootOffTheGround(*r, pieces, view);
      std::cout << level << " " << r->gameObject().Path() << ": " << o.pixels << " of " << o.footPixels << " foot columns off the ground\n";
      EXPECT_GT(o.footPixels, 0) << level << " " << r->gameObject().Path();
      EXPECT_EQ(o.pixels, 0) << level << " " << r->gameObject().Path() << " (" << r->spritePath() << ") does not stand on the ground at ("
                             << o.at.x << ", " << o.at.y << ")";
    }
  EXPECT_GT(plants, 0);
}
INSTANTIATE_TEST_SUITE_P(Levels, LevelPictures, ::testing::ValuesIn(ShippedLevels()));

}  // namespace
