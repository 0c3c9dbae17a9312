/*
 * Turns JSON descriptions of objects into GameObject trees, for prefabs and for whole scenes. One
 * recursive builder serves both: it applies the fields, components and children of a node, and
 * starts a nested builder when the node names a prefab. A LoadSession goes along with the fields
 * of one file, and its ResolveAll runs once that file's tree is complete, so the order is build
 * first, resolve second. Prefab files are parsed once and cached, while their trees are built anew
 * for each use. Scenes are built in small steps, so a caller can do other work in between. The
 * first error ends a build and drops the partial tree.
 */
#include "engine/core/SceneLoader.h"

#include <fstream>
#include <map>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/LoadSession.h"
#include "engine/core/Log.h"
#include "engine/core/Prefab.h"

namespace engine {

// The parsed file behind a Prefab, shared read-only by the cache and the Prefab values. It holds
// no objects: each build reads the JSON again, so instances share nothing through it.
struct PrefabData {
  std::string path;
  nlohmann::json root;
};

namespace {
using json = nlohmann::json;

// Bounds the recursion when a prefab contains itself. The outermost builder has depth 0 and each
// nested prefab adds 1, so the builder at depth 16 refuses a further one. Plain children do not
// count, as they stay with the same builder.
constexpr int kMaxPrefabDepth = 16;

Result<json> ParseJson(const std::string& file, const std::string& text) {
  auto doc = jsontext::Parse(text);
  if (!doc) return Status::Error(file + ": " + doc.error());
  return doc;
}

Result<json> ReadJson(const std::string& contentPath) {
  auto full = files::ContentPath(contentPath);
  if (!full) return full.status();
  auto text = files::ReadFile(full.value());
  if (!text) return Status::Error(contentPath + ": cannot be read");
  return ParseJson(contentPath, text.value());
}

// Keyed by the full path. Entries are not removed, so a prefab file changed on disk after its
// first load keeps its old content for the rest of the process.
std::map<std::string, std::shared_ptr<const PrefabData>>& PrefabCache() {
  static std::map<std::string, std::shared_ptr<const PrefabData>> cache;
  return cache;
}

// Builds the nodes of one file. Children reuse the same builder, while a nested prefab gets a new
// one with its own session. The session is held by reference and must outlive the builder.
class TreeBuilder {
 public:
  TreeBuilder(LoadSession& session, int depth) : session_(session), depth_(depth) {}

  Result<std::unique_ptr<GameObject>> Build(const json& node, const std::string& parentPath);

 private:
  Status ApplyObjectFields(GameObject& go, const json& node, FieldContext& ctx);
  // Adds the listed components; on a prefab instance an entry whose type the root already has sets
  // that component's fields instead (an override).
  Status AddComponents(GameObject& go, const json& list, FieldContext& ctx, bool overrideExisting);

  LoadSession& session_;
  int depth_;
};

FieldContext ContextFor(LoadSession& session, const std::string& path) {
  FieldContext ctx;
  ctx.session = &session;
  ctx.file = session.file;
  ctx.objectPath = path;
  return ctx;
}

// Writes only the fields the node lists, so on a prefab instance the others keep the prefab's
// values. An unknown key is an error, which catches misspelt fields.
Status TreeBuilder::ApplyObjectFields(GameObject& go, const json& node, FieldContext& ctx) {
  // "components" and "children" are here only to pass the unknown-field test; Build handles them
  // after this method returns.
  static const std::initializer_list<std::string_view> kPlain = {"name", "tag", "layer", "active", "position",
                                                                 "rotation", "scale", "components", "children"};
  for (auto it = node.begin(); it != node.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    // A fresh copy for each key keeps one field's name out of the error messages of the next.
    FieldContext fc = ctx;
    fc.field = key;
    if (key == "prefab") continue;
    bool known = false;
    for (auto k : kPlain) known |= (k == key);
    if (!known) return fc.Fail("unknown field");
    if (key == "name") {
      if (Status s = FieldCodec<std::string>::Read(v, go.name, fc); !s) return s;
    } else if (key == "tag") {
      if (Status s = FieldCodec<std::string>::Read(v, go.tag, fc); !s) return s;
    } else if (key == "layer") {
      // Takes a name or a whole number below layers::kCount. A number written as 3.0 is refused,
      // because JSON parsing makes it a float.
      if (v.is_string()) {
        auto layer = layers::FromName(v.get<std::string>());
        if (!layer) return fc.Fail("unknown layer \"" + v.get<std::string>() + "\"");
        go.layer = *layer;
      } else if (v.is_number_integer() && v.get<int>() >= 0 && v.get<int>() < layers::kCount) {
        go.layer = v.get<int>();
      } else {
        return fc.Fail("expected a layer name or a number 0-31");
      }
    } else if (key == "active") {
      bool active = true;
      if (Status s = FieldCodec<bool>::Read(v, active, fc); !s) return s;
      go.SetActive(active);
    } else if (key == "position") {
      if (Status s = FieldCodec<Vector3>::Read(v, go.transform.localPosition, fc); !s) return s;
    } else if (key == "rotation") {
      if (Status s = FieldCodec<float>::Read(v, go.transform.localRotation, fc); !s) return s;
    } else if (key == "scale") {
      // A single number scales x and y alone: 2 gives (2, 2, 1).
      if (v.is_number()) {
        float s = v.get<float>();
        go.transform.localScale = {s, s, 1};
      } else if (Status s = FieldCodec<Vector3>::Read(v, go.transform.localScale, fc); !s) {
        return s;
      } else if (v.size() == 2) {
        // With two values z is set to 1, also over a z that came from a prefab: [2, 3] ends as (2,
        // 3, 1).
        go.transform.localScale.z = 1;
      }
    }
  }
  return Status::Ok();
}

// Works through the list in order. Without overriding, two entries of one type give two
// components. With it, an entry changes the first component of its type, so a second one of that
// type on the prefab's root cannot be reached from here.
Status TreeBuilder::AddComponents(GameObject& go, const json& list, FieldContext& ctx, bool overrideExisting) {
  FieldContext lc = ctx;
  lc.field = "components";
  if (!list.is_array()) return lc.Fail("expected a list");
  for (const json& entry : list) {
    if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string())
      return lc.Fail("each component needs a \"type\" name");
    std::string type = entry["type"].get<std::string>();
    FieldContext cc = ctx;
    cc.component = type;
    const ComponentRegistry::Entry* reg = ComponentRegistry::Find(type);
    if (!reg) return cc.Fail("unknown component");
    if (overrideExisting) {
      Component* existing = nullptr;
      for (auto& c : go.components())
        if (const Component& held = *c; typeid(held) == *reg->type) {
          existing = c.get();
          break;
        }
      if (existing) {
        FieldContext oc = cc;
        oc.overriding = true;
        if (Status s = reg->apply(*existing, entry, oc); !s) return s;
        // Validated again because the new values now stand beside ones the prefab set, and the
        // combination may be wrong even if each value reads well.
        if (Status s = existing->Validate(); !s) return cc.Fail(s.message());
        continue;
      }
    }
    std::unique_ptr<Component> c = reg->create();
    if (Status s = reg->apply(*c, entry, cc); !s) return s;
    if (Status s = c->Validate(); !s) return cc.Fail(s.message());
    // Attached only after its fields are read and validated, so a failed component never becomes
    // part of the object.
    go.AttachComponent(std::move(c));
  }
  return Status::Ok();
}

// Starts from the prefab's finished tree or an empty object, then applies the node's own fields,
// components and children on top. That order is what lets an instance override its prefab. On
// failure the unique_ptr frees whatever was built so far.
Result<std::unique_ptr<GameObject>> TreeBuilder::Build(const json& node, const std::string& parentPath) {
  FieldContext ctx = ContextFor(session_, parentPath);
  if (!node.is_object()) return ctx.Fail("expected an object description");
  // Read ahead of the other fields because the path in error messages needs it. A prefab instance
  // without a name appears as "GameObject" in those messages, but the object keeps the name its
  // prefab gave it.
  std::string name = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "GameObject";
  std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx.objectPath = path;

  std::unique_ptr<GameObject> go;
  bool fromPrefab = node.contains("prefab");
  if (fromPrefab) {
    FieldContext pc = ctx;
    pc.field = "prefab";
    if (!node["prefab"].is_string()) return pc.Fail("expected a prefab path");
    if (depth_ >= kMaxPrefabDepth) return pc.Fail("prefabs nest too deep (a prefab contains itself?)");
    auto prefab = Prefab::Load(node["prefab"].get<std::string>());
    if (!prefab) return pc.Fail(prefab.error());
    // The prefab gets its own session and starts with an empty path, so its errors name the prefab
    // file and the place inside it.
    LoadSession inner(prefab->path());
    TreeBuilder builder(inner, depth_ + 1);
    auto built = builder.Build(prefab->data()->root, "");
    if (!built) return built.status();
    ResolveScope scope;
    scope.roots = {built.value().get()};
    scope.prefab = true;
    // Must run before `inner` goes out of scope, and runs before the outer node adds anything, so
    // the prefab resolves against its own tree alone. Moving the unique_ptr afterwards leaves the
    // objects at their addresses.
    if (Status s = inner.ResolveAll(scope); !s) return s;
    go = std::move(built.value());
  } else {
    go = std::make_unique<GameObject>(name);
  }
  if (Status s = ApplyObjectFields(*go, node, ctx); !s) return s;

  if (node.contains("components"))
    if (Status s = AddComponents(*go, node["components"], ctx, fromPrefab); !s) return s;
  if (node.contains("children")) {
    const json& children = node["children"];
    if (!children.is_array()) {
      FieldContext cc = ctx;
      cc.field = "children";
      return cc.Fail("expected a list");
    }
    // These come in addition to children the prefab brought; unlike components, they are not
    // matched against existing ones.
    for (const json& child : children) {
      auto built = Build(child, path);
      if (!built) return built.status();
      go->AddChild(std::move(built.value()));
    }
  }
  return go;
}

}  // namespace

// Checks only that the file parses to an object; wrong fields show up when a tree is built.
// Failures are not cached, so a later call reads the file again.
Result<Prefab> Prefab::Load(const std::string& contentPath) {
  auto full = files::ContentPath(contentPath);
  if (!full) return full.status();
  // By the file itself: engines of one process may read different content folders.
  auto& cache = PrefabCache();
  if (auto it = cache.find(full.value()); it != cache.end()) {
    Prefab p;
    p.path_ = contentPath;
    p.data_ = it->second;
    return p;
  }
  auto parsed = ReadJson(contentPath);
  if (!parsed) return parsed.status();
  if (!parsed->is_object()) return Status::Error(contentPath + ": a prefab is one object description");
  auto data = std::make_shared<PrefabData>();
  data->path = contentPath;
  data->root = std::move(parsed.value());
  cache[full.value()] = data;
  Prefab p;
  p.path_ = contentPath;
  p.data_ = data;
  return p;
}

// Each call gives a new, resolved tree that belongs to the caller and to no scene yet.
Result<std::unique_ptr<GameObject>> BuildPrefabTree(const Prefab& prefab) {
  if (!prefab.valid()) return Status::Error("empty prefab");
  LoadSession session(prefab.path());
  TreeBuilder builder(session, 0);
  auto built = builder.Build(prefab.data()->root, "");
  if (!built) return built.status();
  ResolveScope scope;
  scope.roots = {built.value().get()};
  scope.prefab = true;
  if (Status s = session.ResolveAll(scope); !s) return s;
  return built;
}

// Returns null after logging when the prefab cannot be built, so callers must check. The given
// position and rotation replace those of the prefab's root; its scale stays.
GameObject* Instantiate(const Prefab& prefab, Vector3 position, float rotation, GameObject* parent) {
  auto built = BuildPrefabTree(prefab);
  if (!built) {
    log::Error(built.error());
    return nullptr;
  }
  GameObject* go = Engine::Get().AddToActiveScene(std::move(built.value()), parent);
  go->transform.SetPosition(position);
  go->transform.SetRotation(rotation);
  return go;
}

// ---- scenes -------------------------------------------------------------------------------------

struct SceneBuildJob::State {
  // Stages run in this order. Read and Build may take several steps, Parse and Resolve take one,
  // and a failure in any of them goes straight to Done.
  enum class Stage { Read, Parse, Build, Resolve, Done };
  std::string path, name;
  int buildIndex;
  Stage stage = Stage::Read;
  std::ifstream in;
  std::string text;
  std::uintmax_t totalBytes = 1;
  json doc;
  size_t nextRoot = 0;
  // Set once Parse succeeds, filled root by root during Build, reset on failure and emptied by
  // TakeResult.
  std::unique_ptr<Scene> scene;
  // Lives across all Build steps, as the whole scene is resolved together at the end.
  std::unique_ptr<LoadSession> session;
  Status error;
};

namespace {
constexpr size_t kReadChunk = 256 * 1024;
}

SceneBuildJob::SceneBuildJob(std::string contentPath, std::string name, int buildIndex)
    : state_(std::make_unique<State>()) {
  state_->path = std::move(contentPath);
  state_->name = std::move(name);
  state_->buildIndex = buildIndex;
  state_->session = std::make_unique<LoadSession>(state_->path);
}

SceneBuildJob::~SceneBuildJob() = default;

bool SceneBuildJob::finished() const { return state_->stage == State::Stage::Done; }

// Reading covers 0 to 0.4 and building 0.5 to 0.95. With 5 of 10 roots built it gives 0.5 + 0.45 *
// 0.5 = 0.725. The lower bounds of 1 avoid dividing by zero for an empty list. A failed job also
// reports 1.
float SceneBuildJob::progress() const {
  State& s = *state_;
  switch (s.stage) {
    case State::Stage::Read:
      return 0.4f * static_cast<float>(s.text.size()) / static_cast<float>(std::max<std::uintmax_t>(1, s.totalBytes));
    case State::Stage::Parse: return 0.4f;
    case State::Stage::Build: {
      size_t roots = s.doc.contains("objects") && s.doc["objects"].is_array() ? s.doc["objects"].size() : 1;
      return 0.5f + 0.45f * static_cast<float>(s.nextRoot) / static_cast<float>(std::max<size_t>(1, roots));
    }
    case State::Stage::Resolve: return 0.95f;
    case State::Stage::Done: return 1.0f;
  }
  return 0;
}

// Does one piece of work and returns true once the job is over, whether it succeeded or failed;
// error() tells which. Further calls then change nothing.
bool SceneBuildJob::Step() {
  State& s = *state_;
  auto fail = [&](Status st) {
    s.error = std::move(st);
    s.scene.reset();
    s.stage = State::Stage::Done;
    return true;
  };
  switch (s.stage) {
    case State::Stage::Read: {
      if (!s.in.is_open()) {
        auto full = files::ContentPath(s.path);
        if (!full) return fail(full.status());
        s.in.open(full.value(), std::ios::binary);
        if (!s.in) return fail(Status::Error(s.path + ": cannot be read"));
        std::error_code ec;
        // The size serves progress() only. If it cannot be had, file_size returns the largest
        // value, so progress stays near 0 while reading goes on as usual.
        s.totalBytes = std::max<std::uintmax_t>(1, std::filesystem::file_size(full.value(), ec));
      }
      char buf[kReadChunk];
      s.in.read(buf, sizeof buf);
      s.text.append(buf, static_cast<size_t>(s.in.gcount()));
      // The end must be tested first: a read that comes up short sets the fail bit along with the
      // end bit, so the other order would report every normal end of file as an error. A file of
      // exactly one chunk needs a second, empty read to get here.
      if (s.in.eof()) s.stage = State::Stage::Parse;
      else if (!s.in) return fail(Status::Error(s.path + ": cannot be read"));
      return false;
    }
    case State::Stage::Parse: {
      auto parsed = ParseJson(s.path, s.text);
      if (!parsed) return fail(parsed.status());
      s.doc = std::move(parsed.value());
      s.text.clear();
      // The Build stage indexes "objects" without further tests and relies on this check.
      if (!s.doc.is_object() || !s.doc.contains("objects") || !s.doc["objects"].is_array())
        return fail(Status::Error(s.path + ": a scene is an object with a list \"objects\""));
      // A "name" in the file is accepted but not used: the scene takes the name given to the
      // constructor.
      for (auto it = s.doc.begin(); it != s.doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name")
          return fail(Status::Error(s.path + ": unknown field \"" + it.key() + "\""));
      s.scene = std::make_unique<Scene>(s.name, s.buildIndex);
      s.stage = State::Stage::Build;
      return false;
    }
    case State::Stage::Build: {
      const json& objects = s.doc["objects"];
      // One root with its whole subtree per step. The last root also moves the stage on, so three
      // roots take three steps; an empty list takes one.
      if (s.nextRoot < objects.size()) {
        TreeBuilder builder(*s.session, 0);
        auto built = builder.Build(objects[s.nextRoot], "");
        if (!built) return fail(built.status());
        s.scene->AddRoot(std::move(built.value()));
        ++s.nextRoot;
      }
      if (s.nextRoot >= objects.size()) s.stage = State::Stage::Resolve;
      return false;
    }
    case State::Stage::Resolve: {
      ResolveScope scope;
      // All roots go in together, which is why resolving waits until the last one is in the scene.
      for (size_t i = 0; i < s.scene->rootCount(); ++i) scope.roots.push_back(s.scene->GetRoot(i));
      if (Status st = s.session->ResolveAll(scope); !st) return fail(st);
      s.stage = State::Stage::Done;
      return true;
    }
    case State::Stage::Done: return true;
  }
  return true;
}

const Status& SceneBuildJob::error() const { return state_->error; }

// Call it once, after Step has returned true: the scene already exists during Build, though
// incomplete. A second call finds it moved out and returns the "not built" error.
Result<std::unique_ptr<Scene>> SceneBuildJob::TakeResult() {
  if (!state_->scene) return state_->error.ok() ? Status::Error(state_->path + ": not built") : state_->error;
  return std::move(state_->scene);
}

// Runs the same job to its end without a break, so the caller waits for the whole load.
Result<std::unique_ptr<Scene>> BuildScene(const std::string& contentPath, const std::string& name, int buildIndex) {
  SceneBuildJob job(contentPath, name, buildIndex);
  while (!job.Step()) {
  }
  return job.TakeResult();
}

}  // namespace engine
