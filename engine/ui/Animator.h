#pragma once
// A small state machine per object that plays property animations: bool and trigger parameters,
// layers (each with its own current state; later layers write over earlier ones), named states
// with a duration and keyframed property tracks, and transitions on parameters. Defined as data
// in the prefab or scene file: see engine/ui/ANIMATOR.md for the format.
//
// Time: a layer's state time advances each LateUpdate by the game's frame step (updateMode Normal,
// stands still at timeScale 0) or by the real one (UnscaledTime). The normalised time is the state
// time over its duration and is not capped: 1 means one pass played; a non-looping state that is
// over keeps counting past 1 (its pose stays at the end), a looping state's whole part counts the
// passes. Becoming active again (SetActive, enabling) restarts every layer in its default state
// with the parameters at their defaults.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

template <class T>
class FieldTable;

enum class AnimatorUpdateMode { Normal, UnscaledTime };
enum class AnimatorParameterType { Bool, Trigger };
enum class AnimatedProperty { AnchoredPosition, LocalPosition, LocalRotation, LocalScale, Color, Alpha, Active };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultValue = false;
  static void Fields(FieldTable<AnimatorParameter>& t);
};

// A keyframe value: a number, a flag, a vector, or a colour, as its track's property needs.
struct AnimatorValue {
  enum class Kind { Number, Flag, List, Color } kind = Kind::Number;
  float v[4] = {0, 0, 0, 1};
  int count = 0;
};

struct AnimatorKey {
  float time = 0;  // seconds from the state's start
  AnimatorValue value;
  static void Fields(FieldTable<AnimatorKey>& t);
};

struct AnimatorTrack {
  std::string target;  // path below the animator's object; "" or "." is the object itself
  AnimatedProperty property = AnimatedProperty::LocalScale;
  std::vector<AnimatorKey> keys;  // in time order
  static void Fields(FieldTable<AnimatorTrack>& t);
};

struct AnimatorState {
  std::string name;
  float duration = 1;  // seconds of one pass
  bool loop = false;
  std::vector<AnimatorTrack> tracks;
  static void Fields(FieldTable<AnimatorState>& t);
};

struct AnimatorCondition {
  std::string parameter;
  bool equals = true;  // for bools; a trigger's condition is "is set" (and consumes it)
  static void Fields(FieldTable<AnimatorCondition>& t);
};

struct AnimatorTransition {
  std::string from;  // a state name, or "any"
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;  // >= 0: only once the normalised time has reached it
  bool canTransitionToSelf = false;  // for "any": may restart the state it is in
  static void Fields(FieldTable<AnimatorTransition>& t);
};

struct AnimatorLayer {
  std::string name;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // tried in order, "any" ones first
  static void Fields(FieldTable<AnimatorLayer>& t);
};

class Animator : public Component {
 public:
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayer> layers;

  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  // Jumps to a state at once (layer -1: the first layer that has it), at a normalised time.
  void Play(const std::string& state, int layer = -1, float normalizedTime = 0);

  int layerCount() const { return static_cast<int>(layers.size()); }
  int GetLayerIndex(const std::string& name) const;  // -1 when none
  // The current state of a layer; "" for a layer that does not exist.
  const std::string& GetCurrentStateName(int layer) const;
  float GetNormalizedTime(int layer) const;
  bool IsInState(int layer, const std::string& name) const { return GetCurrentStateName(layer) == name; }

  // Advances by dt seconds: transitions first, then the time, then the pose is written.
  void Advance(float dt);

  Status Validate() const override;
  void Awake() override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Playing {
    int state = 0;
    float time = 0;
  };
  int StateIndex(int layer, const std::string& name) const;
  int ParameterIndex(const std::string& name) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void Restart();
  void WritePose();
  void WriteTrack(const AnimatorTrack& track, float time);
  GameObject* TrackTarget(const AnimatorTrack& track);

  std::vector<Playing> playing_;
  std::vector<bool> values_;  // per parameter
  std::vector<std::pair<std::string, Ref<GameObject>>> targets_;
  std::vector<std::string> warned_;
};

}  // namespace engine
