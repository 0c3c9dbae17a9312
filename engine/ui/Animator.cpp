/*
 * Plays keyframed tracks through a state machine. Each layer keeps its current state and time in
 * playing_, while the parameter values in values_ are shared by all layers. Advance takes at most
 * one transition per layer or moves its time on, then WritePose samples the tracks and writes them
 * straight into transforms, colours and active flags. Restart sizes both arrays to the data;
 * Advance, Play and the setters call it when the sizes differ. Playing relies on what Validate
 * checks: positive durations, a state in each layer and names that resolve.
 */
#include "engine/ui/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
constexpr const char* kAny = "any";

// The track's value at a time: linear between keys, held before the first and after the last;
// flags switch at their keys.
AnimatorValue Sample(const std::vector<AnimatorKey>& keys, float t) {
  if (keys.empty()) return {};
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // Here t lies strictly between the first and last times, so the search stops inside the vector.
  // With keys at 0, 1, 1 and 2, t = 1 takes the first key at 1 and t = 1.5 blends from the second,
  // so two keys at one time make a jump.
  size_t i = 1;
  while (keys[i].time < t) ++i;
  const AnimatorKey& a = keys[i - 1];
  const AnimatorKey& b = keys[i];
  if (a.value.kind == AnimatorValue::Kind::Flag) return a.value;
  // A key of 10 at 0 s and one of 20 at 2 s give f = 0.25 at 0.5 s, and so 12.5.
  float f = b.time > a.time ? (t - a.time) / (b.time - a.time) : 1;
  AnimatorValue out = a.value;
  for (int k = 0; k < 4; ++k) out.v[k] = a.value.v[k] + (b.value.v[k] - a.value.v[k]) * f;
  return out;
}

// Checks the value's shape against the property, because WriteTrack reads the components without
// looking at the kind.
Status CheckValue(const AnimatorTrack& track, const AnimatorValue& v) {
  using K = AnimatorValue::Kind;
  switch (track.property) {
    case AnimatedProperty::AnchoredPosition:
    case AnimatedProperty::LocalPosition:
      if (v.kind != K::List || v.count != 2) return Status::Error("expected [x, y]");
      break;
    case AnimatedProperty::LocalScale:
      if (v.kind != K::List || (v.count != 2 && v.count != 3)) return Status::Error("expected [x, y] or [x, y, z]");
      break;
    case AnimatedProperty::LocalRotation:
    case AnimatedProperty::Alpha:
      if (v.kind != K::Number) return Status::Error("expected a number");
      break;
    case AnimatedProperty::Color:
      if (v.kind != K::Color && !(v.kind == K::List && (v.count == 3 || v.count == 4)))
        return Status::Error("expected a colour (\"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)])");
      break;
    case AnimatedProperty::Active:
      if (v.kind != K::Flag) return Status::Error("expected true or false");
      break;
  }
  return Status::Ok();
}
}  // namespace

// ---- checks -------------------------------------------------------------------------------------

Status Animator::Validate() const {
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name.empty()) return Status::Error("a parameter has no name");
    for (size_t j = 0; j < i; ++j)
      if (parameters[j].name == parameters[i].name)
        return Status::Error("parameter \"" + parameters[i].name + "\" is declared twice");
  }
  for (size_t l = 0; l < layers.size(); ++l) {
    const AnimatorLayer& layer = layers[l];
    std::string where = "layer " + std::to_string(l) + (layer.name.empty() ? "" : " \"" + layer.name + "\"");
    if (layer.states.empty()) return Status::Error(where + " has no states");
    for (size_t s = 0; s < layer.states.size(); ++s) {
      const AnimatorState& state = layer.states[s];
      std::string at = where + ", state \"" + state.name + "\"";
      if (state.name.empty() || state.name == kAny) return Status::Error(where + ": a state needs a name other than \"any\"");
      // StateIndex returns the first match, so a different index means an earlier state has this
      // name.
      if (StateIndex(static_cast<int>(l), state.name) != static_cast<int>(s))
        return Status::Error(at + " is declared twice");
      // Negated so that NaN fails too; the duration is a divisor in GetNormalizedTime and in
      // WritePose's fmod.
      if (!(state.duration > 0)) return Status::Error(at + ": duration must be positive");
      for (const AnimatorTrack& track : state.tracks) {
        if (track.keys.empty()) return Status::Error(at + ": a track has no keys");
        for (size_t k = 0; k < track.keys.size(); ++k) {
          if (k > 0 && track.keys[k].time < track.keys[k - 1].time)
            return Status::Error(at + ": track \"" + track.target + "\" has keys out of time order");
          if (Status ok = CheckValue(track, track.keys[k].value); !ok)
            return Status::Error(at + ": track \"" + track.target + "\" key " + std::to_string(k) + ": " + ok.message());
        }
      }
    }
    if (!layer.defaultState.empty() && StateIndex(static_cast<int>(l), layer.defaultState) < 0)
      return Status::Error(where + ": default state \"" + layer.defaultState + "\" does not exist");
    for (const AnimatorTransition& t : layer.transitions) {
      std::string at = where + ", transition \"" + t.from + "\" -> \"" + t.to + "\"";
      if (t.from != kAny && StateIndex(static_cast<int>(l), t.from) < 0)
        return Status::Error(at + ": state \"" + t.from + "\" does not exist");
      if (StateIndex(static_cast<int>(l), t.to) < 0) return Status::Error(at + ": state \"" + t.to + "\" does not exist");
      // With neither, the transition would fire as soon as it was considered.
      if (t.conditions.empty() && t.exitTime < 0) return Status::Error(at + ": needs a condition or an exit time");
      for (const AnimatorCondition& c : t.conditions) {
        int p = ParameterIndex(c.parameter);
        if (p < 0) return Status::Error(at + ": parameter \"" + c.parameter + "\" does not exist");
        if (parameters[p].type == AnimatorParameterType::Trigger && !c.equals)
          return Status::Error(at + ": trigger \"" + c.parameter + "\" can only be tested for being set");
      }
    }
  }
  return Status::Ok();
}

// ---- parameters and queries ---------------------------------------------------------------------

int Animator::ParameterIndex(const std::string& name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::StateIndex(int layer, const std::string& name) const {
  if (layer < 0 || layer >= layerCount()) return -1;
  const auto& states = layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::GetLayerIndex(const std::string& name) const {
  for (size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

// A name that is unknown or belongs to a trigger changes nothing and is logged once. SetTrigger
// shares warned_, so a name logged by one stays quiet in the other.
void Animator::SetBool(const std::string& name, bool value) {
  int p = ParameterIndex(name);
  if (p < 0 || parameters[p].type != AnimatorParameterType::Bool) {
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.push_back(name);
      log::Warning("animator on \"" + gameObject().Path() + "\" has no bool parameter \"" + name + "\"");
    }
    return;
  }
  // Restart must come before the write, since it resets the values; it also puts every layer back
  // in its default state.
  if (values_.size() != parameters.size()) Restart();
  values_[p] = value;
}

// The type is not checked, so this also tells whether a trigger is still set.
bool Animator::GetBool(const std::string& name) const {
  int p = ParameterIndex(name);
  return p >= 0 && static_cast<size_t>(p) < values_.size() && values_[p];
}

// The trigger stays set until a transition that tests it fires, ResetTrigger clears it or Restart
// runs.
void Animator::SetTrigger(const std::string& name) {
  int p = ParameterIndex(name);
  if (p < 0 || parameters[p].type != AnimatorParameterType::Trigger) {
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.push_back(name);
      log::Warning("animator on \"" + gameObject().Path() + "\" has no trigger \"" + name + "\"");
    }
    return;
  }
  if (values_.size() != parameters.size()) Restart();
  values_[p] = true;
}

void Animator::ResetTrigger(const std::string& name) {
  int p = ParameterIndex(name);
  if (p >= 0 && static_cast<size_t>(p) < values_.size() && parameters[p].type == AnimatorParameterType::Trigger)
    values_[p] = false;
}

// Sets only the state and time: 0.5 in a 2 second state starts at 1 second. The pose is written by
// the next Advance, which first takes a transition or adds its dt.
void Animator::Play(const std::string& state, int layer, float normalizedTime) {
  if (playing_.size() != layers.size()) Restart();
  for (int l = 0; l < layerCount(); ++l) {
    if (layer >= 0 && l != layer) continue;
    int s = StateIndex(l, state);
    if (s < 0) continue;
    playing_[l] = {s, normalizedTime * layers[l].states[s].duration};
    return;
  }
  log::Warning("animator on \"" + gameObject().Path() + "\" has no state \"" + state + "\"");
}

const std::string& Animator::GetCurrentStateName(int layer) const {
  static const std::string kNone;
  if (layer < 0 || layer >= layerCount() || static_cast<size_t>(layer) >= playing_.size()) return kNone;
  return layers[layer].states[playing_[layer].state].name;
}

float Animator::GetNormalizedTime(int layer) const {
  if (layer < 0 || layer >= layerCount() || static_cast<size_t>(layer) >= playing_.size()) return 0;
  const Playing& p = playing_[layer];
  return p.time / layers[layer].states[p.state].duration;
}

// ---- playing ------------------------------------------------------------------------------------

void Animator::Restart() {
  values_.assign(parameters.size(), false);
  // Triggers start cleared, whatever their defaultValue.
  for (size_t i = 0; i < parameters.size(); ++i)
    values_[i] = parameters[i].type == AnimatorParameterType::Bool && parameters[i].defaultValue;
  playing_.assign(layers.size(), {});
  // An empty or unresolved default state falls back to state 0.
  for (int l = 0; l < layerCount(); ++l)
    playing_[l].state = layers[l].defaultState.empty() ? 0 : std::max(0, StateIndex(l, layers[l].defaultState));
}

void Animator::Awake() { Restart(); }

// Writes the pose at once, so the default state shows without waiting for the first LateUpdate.
void Animator::OnEnable() {
  Restart();
  WritePose();
}

void Animator::LateUpdate() {
  Advance(updateMode == AnimatorUpdateMode::Normal ? Time::deltaTime() : Time::unscaledDeltaTime());
}

// An empty list holds, which leaves the transition to its exit time alone. values_ is indexed
// without a size check, so Advance must have sized it.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    int p = ParameterIndex(c.parameter);
    if (p < 0 || values_[p] != c.equals) return false;
  }
  return true;
}

// Layers run in order on the same values_: a trigger consumed by layer 0 is already clear when
// layer 1 is tested in this call.
void Animator::Advance(float dt) {
  if (playing_.size() != layers.size() || values_.size() != parameters.size()) Restart();
  for (int l = 0; l < layerCount(); ++l) {
    Playing& now = playing_[l];
    const AnimatorTransition* fired = nullptr;
    // Pass 0 tries the "any" transitions and pass 1 those from the current state; the first that
    // qualifies ends both loops.
    for (int pass = 0; pass < 2 && !fired; ++pass) {
      for (const AnimatorTransition& t : layers[l].transitions) {
        bool any = t.from == kAny;
        if (any != (pass == 0)) continue;
        if (!any && t.from != layers[l].states[now.state].name) continue;
        // Otherwise an "any" transition on a bool that stays true would restart its own target on
        // every call.
        if (any && !t.canTransitionToSelf && t.to == layers[l].states[now.state].name) continue;
        // Compared before dt is added: with duration 0.5 and exitTime 1, it can fire in the first
        // call that begins at 0.5 seconds or later. The time is not wrapped, so exitTime 2 on a
        // looping state means after two passes.
        if (t.exitTime >= 0 && GetNormalizedTime(l) < t.exitTime) continue;
        if (!ConditionsHold(t)) continue;
        fired = &t;
        break;
      }
    }
    if (fired) {
      // Triggers are cleared only once the transition fires; one held back by another condition or
      // its exit time leaves them set.
      for (const AnimatorCondition& c : fired->conditions) {
        int p = ParameterIndex(c.parameter);
        if (parameters[p].type == AnimatorParameterType::Trigger) values_[p] = false;
      }
      now = {StateIndex(l, fired->to), 0};  // a new state shows its first pose this frame
    } else {
      now.time += dt;
    }
  }
  WritePose();
}

// Layers are written in index order, which is what lets later ones win. A property the current
// state has no track for is not reset and keeps its last value.
void Animator::WritePose() {
  for (int l = 0; l < layerCount() && static_cast<size_t>(l) < playing_.size(); ++l) {
    const AnimatorState& state = layers[l].states[playing_[l].state];
    // At 2.5 seconds a 1 second state samples 0.5 when looping and 1 when not.
    float t = state.loop ? std::fmod(playing_[l].time, state.duration) : std::min(playing_[l].time, state.duration);
    for (const AnimatorTrack& track : state.tracks) WriteTrack(track, t);
  }
}

// Looks each path up once and keeps the result in targets_. An entry that is null is searched for
// again on each use, so a child that appears later is still found.
GameObject* Animator::TrackTarget(const AnimatorTrack& track) {
  if (track.target.empty() || track.target == ".") return &gameObject();
  for (auto& [path, ref] : targets_)
    if (path == track.target) {
      if (!ref) ref = gameObject().Find(path);
      return ref.get();
    }
  targets_.emplace_back(track.target, gameObject().Find(track.target));
  return targets_.back().second.get();
}

void Animator::WriteTrack(const AnimatorTrack& track, float time) {
  GameObject* target = TrackTarget(track);
  if (!target) return;
  AnimatorValue v = Sample(track.keys, time);
  switch (track.property) {
    case AnimatedProperty::AnchoredPosition:
      if (auto* rt = target->GetComponent<RectTransform>()) rt->anchoredPosition = {v.v[0], v.v[1]};
      break;
    case AnimatedProperty::LocalPosition:
      target->transform.localPosition.x = v.v[0];
      target->transform.localPosition.y = v.v[1];
      break;
    case AnimatedProperty::LocalRotation: target->transform.localRotation = v.v[0]; break;
    case AnimatedProperty::LocalScale:
      target->transform.localScale = {v.v[0], v.v[1], v.count == 3 ? v.v[2] : target->transform.localScale.z};
      break;
    case AnimatedProperty::Color:
    case AnimatedProperty::Alpha: {
      Color* c = nullptr;
      // A Graphic takes precedence when the object has both.
      if (auto* g = target->GetComponent<Graphic>()) c = &g->color;
      else if (auto* s = target->GetComponent<SpriteRenderer>()) c = &s->color;
      if (!c) break;
      // Alpha leaves r, g and b alone, so it can follow a Color track in the list and override
      // just that track's alpha.
      if (track.property == AnimatedProperty::Alpha) c->a = v.v[0];
      else *c = {v.v[0], v.v[1], v.v[2], v.count == 3 ? 1.0f : v.v[3]};
      break;
    }
    case AnimatedProperty::Active:
      // SetActive is called only when the state changes, not on every frame.
      if (target->activeSelf() != (v.v[0] != 0)) target->SetActive(v.v[0] != 0);
      break;
  }
}

}  // namespace engine
