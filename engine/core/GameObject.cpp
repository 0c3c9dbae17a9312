/*
 * Keeps a tree in which nodes own their children through unique_ptr, while parent_ and scene_ are
 * plain back pointers that must be updated with every move. DetachFromParent takes a node out of
 * its owning list; SetParent and AddChild put one into a new list and refresh scene_ for the whole
 * subtree. Changes of effective activity are passed to the Engine when there is one.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

// Implicit member destruction runs in reverse declaration order and would drop components_ before
// children_, so both are cleared by hand.
GameObject::~GameObject() {
  // Children first, then components, so nothing sees a half-destroyed parent.
  children_.clear();
  components_.clear();
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  // Effective activity is compared before and after, because flipping the flag under an inactive
  // ancestor changes nothing worth notifying.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  if (was != activeInHierarchy())
    if (Engine* e = Engine::TryGet(); e && scene_) e->NotifyActiveChanged(*this);
}

int GameObject::SiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_ ? scene_->roots_ : children_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return 0;
}

// The index is the final position, since the insert follows the erase: moving A to 2 in A B C D
// gives B C D, then B C A D.
void GameObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : scene_ ? &scene_->roots_ : nullptr;
  if (!list) return;
  int from = SiblingIndex();
  int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
  auto self = std::move((*list)[from]);
  list->erase(list->begin() + from);
  list->insert(list->begin() + to, std::move(self));
}

std::unique_ptr<GameObject> GameObject::DetachFromParent() {
  if (parent_) {
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    // The pointer is moved out first, as erasing a filled slot would destroy this object.
    std::unique_ptr<GameObject> self = std::move(*it);
    list.erase(it);
    parent_ = nullptr;
    return self;
  }
  if (scene_) return scene_->RemoveRoot(this);
  return nullptr;
}

void GameObject::SetSceneRecursive(Scene* s) {
  scene_ = s;
  for (auto& c : children_) c->SetSceneRecursive(s);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  for (GameObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Pose and activity are read while the old parent is still attached, then compared or restored
  // after the move.
  Vector3 worldPos = transform.position();
  float worldRot = transform.rotation();
  bool wasActive = activeInHierarchy();
  Scene* targetScene = newParent ? newParent->scene_ : scene_;
  std::unique_ptr<GameObject> self = DetachFromParent();
  if (!self) return;
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
    SetSceneRecursive(newParent->scene_);
  } else if (targetScene) {
    targetScene->AddRoot(std::move(self));
  }
  if (worldPositionStays) {
    transform.SetPosition(worldPos);
    transform.SetRotation(worldRot);
  }
  if (wasActive != activeInHierarchy())
    if (Engine* e = Engine::TryGet()) e->NotifyActiveChanged(*this);
}

GameObject* GameObject::FindChild(std::string_view n) const {
  for (auto& c : children_)
    if (!c->destroyed_ && c->name == n) return c.get();
  return nullptr;
}

// Empty parts and "." are skipped, so "A//./B" finds the same object as "A/B", and an empty path
// returns this object.
GameObject* GameObject::Find(std::string_view path) const {
  const GameObject* node = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    if (!part.empty() && part != ".") {
      node = node->FindChild(part);
      if (!node) return nullptr;
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(node);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : name;
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
  GameObject* raw = child.get();
  raw->parent_ = this;
  raw->SetSceneRecursive(scene_);
  children_.push_back(std::move(child));
  return raw;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  // The owner is set before NotifyAttached, so code reached from there can already use it.
  raw->owner_ = this;
  components_.push_back(std::move(component));
  if (Engine* e = Engine::TryGet(); e && scene_) e->NotifyAttached(*raw);
  return raw;
}

}  // namespace engine
