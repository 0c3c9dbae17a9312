// Field tables of the interface components, as scene and prefab files write them.
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

namespace engine {

// Pairs the enumerators with the names used for them in files. Changing a string here changes what
// files must write, while renaming the C++ enumerator alone does not.
template <>
struct EnumNames<ImageType> {
  static constexpr std::pair<const char*, ImageType> values[] = {{"Simple", ImageType::Simple}, {"Filled", ImageType::Filled}};
};
template <>
struct EnumNames<FillOrigin> {
  static constexpr std::pair<const char*, FillOrigin> values[] = {{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}};
};
// Each pair carries its own value, so the order here is free, unlike the order of the enum itself,
// which Text's alignment arithmetic depends on.
template <>
struct EnumNames<TextAnchor> {
  static constexpr std::pair<const char*, TextAnchor> values[] = {
      {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
      {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
      {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
      {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
      {"LowerRight", TextAnchor::LowerRight}};
};
// Text starts with Wrap, so a file needs this name only to ask for Overflow or to be explicit.
template <>
struct EnumNames<HorizontalWrapMode> {
  static constexpr std::pair<const char*, HorizontalWrapMode> values[] = {{"Wrap", HorizontalWrapMode::Wrap},
                                                                         {"Overflow", HorizontalWrapMode::Overflow}};
};
template <>
struct EnumNames<GridAxis> {
  static constexpr std::pair<const char*, GridAxis> values[] = {{"Horizontal", GridAxis::Horizontal}, {"Vertical", GridAxis::Vertical}};
};
template <>
struct EnumNames<GridConstraint> {
  static constexpr std::pair<const char*, GridConstraint> values[] = {{"Flexible", GridConstraint::Flexible},
                                                                     {"FixedColumnCount", GridConstraint::FixedColumnCount},
                                                                     {"FixedRowCount", GridConstraint::FixedRowCount}};
};
// ScrollRect starts with Clamped; Unrestricted has to be asked for.
template <>
struct EnumNames<MovementType> {
  static constexpr std::pair<const char*, MovementType> values[] = {{"Unrestricted", MovementType::Unrestricted},
                                                                   {"Clamped", MovementType::Clamped}};
};
template <>
struct EnumNames<AnimatorUpdateMode> {
  static constexpr std::pair<const char*, AnimatorUpdateMode> values[] = {{"Normal", AnimatorUpdateMode::Normal},
                                                                         {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}};
};
template <>
struct EnumNames<AnimatorParameterType> {
  static constexpr std::pair<const char*, AnimatorParameterType> values[] = {{"Bool", AnimatorParameterType::Bool},
                                                                            {"Trigger", AnimatorParameterType::Trigger}};
};
// These names begin in lower case, unlike those of the enums above, and must be written exactly
// so.
template <>
struct EnumNames<AnimatedProperty> {
  static constexpr std::pair<const char*, AnimatedProperty> values[] = {
      {"anchoredPosition", AnimatedProperty::AnchoredPosition}, {"localPosition", AnimatedProperty::LocalPosition},
      {"localRotation", AnimatedProperty::LocalRotation},       {"localScale", AnimatedProperty::LocalScale},
      {"color", AnimatedProperty::Color},                       {"alpha", AnimatedProperty::Alpha},
      {"active", AnimatedProperty::Active}};
};

// A keyframe value: a number, true/false, a list of 2-4 numbers, or a colour string.
template <>
struct FieldCodec<AnimatorValue> {
  // Picks the kind from the JSON type and stores four floats with a count of how many are
  // meaningful. The unused places are filled with 0, 0 and 1, so the fourth is 1 unless a value
  // sets it.
  static Status Read(const nlohmann::json& j, AnimatorValue& out, FieldContext& ctx) {
    using K = AnimatorValue::Kind;
    if (j.is_boolean()) {
      // A flag is kept as a number: true becomes {1, 0, 0, 1} with a count of 1.
      out = {K::Flag, {j.get<bool>() ? 1.0f : 0.0f, 0, 0, 1}, 1};
      return Status::Ok();
    }
    if (j.is_number()) {
      float v = 0;
      // Parsed into a local first, so a failed read returns its error and leaves out as it was.
      if (Status s = FieldCodec<float>::Read(j, v, ctx); !s) return s;
      out = {K::Number, {v, 0, 0, 1}, 1};
      return Status::Ok();
    }
    if (j.is_string()) {
      Color c;
      if (Status s = FieldCodec<Color>::Read(j, c, ctx); !s) return s;
      // A string can only be a colour here. It counts four components, alpha included, whether or
      // not the text spelled out an alpha.
      out = {K::Color, {c.r, c.g, c.b, c.a}, 4};
      return Status::Ok();
    }
    // The length is checked here so that a list of one or five numbers falls through to the
    // general message below.
    if (j.is_array() && j.size() >= 2 && j.size() <= 4) {
      // The count and the defaults are set before the numbers are read: [5, 7] starts as {0, 0, 0,
      // 1} with a count of 2, and ReadVector then receives the array to fill.
      out = {K::List, {0, 0, 0, 1}, static_cast<int>(j.size())};
      return ReadVector(j, out.v, 2, 4, ctx);
    }
    // Reached by null, objects and lists of the wrong length.
    return ctx.Fail("expected a number, true/false, a list of 2 to 4 numbers or a colour");
  }
};

// The file says "default", which is a keyword in C++, so the member is called defaultValue.
void AnimatorParameter::Fields(FieldTable<AnimatorParameter>& t) {
  t.Field("name", &AnimatorParameter::name, kRequired)
      .Field("type", &AnimatorParameter::type, kRequired)
      .Field("default", &AnimatorParameter::defaultValue);
}
// A key has no meaning without both its time and its value, so neither may be left out.
void AnimatorKey::Fields(FieldTable<AnimatorKey>& t) {
  t.Field("time", &AnimatorKey::time, kRequired).Field("value", &AnimatorKey::value, kRequired);
}
// The target may be left out, but a track must say which property it changes and give its keys.
void AnimatorTrack::Fields(FieldTable<AnimatorTrack>& t) {
  t.Field("target", &AnimatorTrack::target)
      .Field("property", &AnimatorTrack::property, kRequired)
      .Field("keys", &AnimatorTrack::keys, kRequired);
}
// Only the name is required, so a state with no tracks can be written, for example as a resting
// state.
void AnimatorState::Fields(FieldTable<AnimatorState>& t) {
  t.Field("name", &AnimatorState::name, kRequired)
      .Field("duration", &AnimatorState::duration)
      .Field("loop", &AnimatorState::loop)
      .Field("tracks", &AnimatorState::tracks);
}
// A condition must name its parameter; the value to compare with is optional.
void AnimatorCondition::Fields(FieldTable<AnimatorCondition>& t) {
  t.Field("parameter", &AnimatorCondition::parameter, kRequired).Field("equals", &AnimatorCondition::equals);
}
// Both ends are required. Conditions, exit time and the permission to re-enter the same state are
// optional.
void AnimatorTransition::Fields(FieldTable<AnimatorTransition>& t) {
  t.Field("from", &AnimatorTransition::from, kRequired)
      .Field("to", &AnimatorTransition::to, kRequired)
      .Field("conditions", &AnimatorTransition::conditions)
      .Field("exitTime", &AnimatorTransition::exitTime)
      .Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}
// States are the one required part of a layer; its name, default state and transitions may be
// omitted.
void AnimatorLayer::Fields(FieldTable<AnimatorLayer>& t) {
  t.Field("name", &AnimatorLayer::name)
      .Field("defaultState", &AnimatorLayer::defaultState)
      .Field("states", &AnimatorLayer::states, kRequired)
      .Field("transitions", &AnimatorLayer::transitions);
}
// The sides are separate optional fields, so a file can give just "left".
void RectOffset::Fields(FieldTable<RectOffset>& t) {
  t.Field("left", &RectOffset::left).Field("right", &RectOffset::right).Field("top", &RectOffset::top).Field("bottom", &RectOffset::bottom);
}

// Adds the fields Image and Text have in common. Text inherits color, so &Text::color is a pointer
// to a member of the base class; naming the value type lets it convert to a member pointer of T
// instead of having to be deduced. The template keyword is needed because the type of t depends on
// T.
template <class T>
void GraphicFields(FieldTable<T>& t) {
  t.template Field<Color>("color", &T::color).template Field<bool>("raycastTarget", &T::raycastTarget);
}

// No canvas field is marked required, so an empty entry is accepted by this table.
ENGINE_REGISTER_COMPONENT(Canvas, [](FieldTable<Canvas>& t) {
  t.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution)
      .Field("expand", &Canvas::expand)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
});

// Vectors only: the rectangle is described by its anchors, pivot, position and size difference,
// and no computed rectangle is read from a file.
ENGINE_REGISTER_COMPONENT(RectTransform, [](FieldTable<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
});

// Null stands in place of a table function because this component has no fields to read.
ENGINE_REGISTER_COMPONENT(RectMask2D, nullptr);

// The shared colour and raycastTarget come first, then what belongs to images alone.
ENGINE_REGISTER_COMPONENT(Image, [](FieldTable<Image>& t) {
  GraphicFields(t);
  t.Field("sprite", &Image::sprite)
      .Field("preserveAspect", &Image::preserveAspect)
      .Field("imageType", &Image::imageType)
      .Field("fillAmount", &Image::fillAmount)
      .Field("fillOrigin", &Image::fillOrigin);
});

// The cached layout and textures are not listed. They need no reset when a field changes, since
// Draw compares the text and the key made from the other settings.
ENGINE_REGISTER_COMPONENT(Text, [](FieldTable<Text>& t) {
  GraphicFields(t);
  t.Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("alignment", &Text::alignment)
      .Field("bold", &Text::bold)
      .Field("richText", &Text::richText)
      .Field("horizontalOverflow", &Text::horizontalOverflow)
      .Field("lineSpacing", &Text::lineSpacing);
});

// Holds the state and the colours; listeners are functions and are added from code, so they have
// no field.
ENGINE_REGISTER_COMPONENT(Button, [](FieldTable<Button>& t) {
  t.Field("interactable", &Button::interactable)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor);
});

// Registered without fields, which still lets files name the component.
ENGINE_REGISTER_COMPONENT(EventTrigger, nullptr);

ENGINE_REGISTER_COMPONENT(InputField, [](FieldTable<InputField>& t) {
  t.Field("text", &InputField::text)
      .Field("characterLimit", &InputField::characterLimit)
      .Field("interactable", &InputField::interactable)
      .Field("textComponent", &InputField::textComponent)
      .Field("placeholder", &InputField::placeholder);
});

// The constraint and its count are independent fields: a grid of three columns gives
// "FixedColumnCount" and a constraintCount of 3.
ENGINE_REGISTER_COMPONENT(GridLayoutGroup, [](FieldTable<GridLayoutGroup>& t) {
  t.Field("padding", &GridLayoutGroup::padding)
      .Field("cellSize", &GridLayoutGroup::cellSize)
      .Field("spacing", &GridLayoutGroup::spacing)
      .Field("startAxis", &GridLayoutGroup::startAxis)
      .Field("childAlignment", &GridLayoutGroup::childAlignment)
      .Field("constraint", &GridLayoutGroup::constraint)
      .Field("constraintCount", &GridLayoutGroup::constraintCount);
});

// The velocity and the drag state are left out because they belong to the running game. A missing
// viewport means the object's own rectangle. The decelerationRate is a fraction kept per second:
// at 0.135, a speed of 200 drops to 27 after one second.
ENGINE_REGISTER_COMPONENT(ScrollRect, [](FieldTable<ScrollRect>& t) {
  t.Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("movementType", &ScrollRect::movementType)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
});

// The nested tables above do the rest: a layer reads its states and transitions, a state its
// tracks and a track its keys.
ENGINE_REGISTER_COMPONENT(Animator, [](FieldTable<Animator>& t) {
  t.Field("updateMode", &Animator::updateMode).Field("parameters", &Animator::parameters).Field("layers", &Animator::layers);
});

}  // namespace engine
