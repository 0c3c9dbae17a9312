// Scene-file names of the physics components and their fields.
#include <array>
#include <string_view>
#include <utility>

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"

namespace engine {

// Specialisations like this must come before the first use of EnumNames for the type. The strings
// are what scene files contain, so renaming one breaks existing files. The array size is written
// out: an extra entry fails to compile until it is raised, and a size too large leaves entries
// with empty names.
template <>
struct EnumNames<RigidbodyType2D> {
  static constexpr std::array<std::pair<std::string_view, RigidbodyType2D>, 3> values{{
      {"Dynamic", RigidbodyType2D::Dynamic},
      {"Kinematic", RigidbodyType2D::Kinematic},
      {"Static", RigidbodyType2D::Static},
  }};
};

template <>
struct EnumNames<CollisionDetectionMode2D> {
  static constexpr std::array<std::pair<std::string_view, CollisionDetectionMode2D>, 2> values{{
      {"Discrete", CollisionDetectionMode2D::Discrete},
      {"Continuous", CollisionDetectionMode2D::Continuous},
  }};
};

// Table order is also the order in which ReadOne lists the known names in its error message.
template <>
struct EnumNames<RigidbodyConstraints2D> {
  static constexpr std::array<std::pair<std::string_view, RigidbodyConstraints2D>, 6> values{{
      {"None", RigidbodyConstraints2D::None},
      {"FreezePositionX", RigidbodyConstraints2D::FreezePositionX},
      {"FreezePositionY", RigidbodyConstraints2D::FreezePositionY},
      {"FreezePosition", RigidbodyConstraints2D::FreezePosition},
      {"FreezeRotation", RigidbodyConstraints2D::FreezeRotation},
      {"FreezeAll", RigidbodyConstraints2D::FreezeAll},
  }};
};

// Constraints are flags: one name, or a list of names that add up.
template <>
struct FieldCodec<RigidbodyConstraints2D> {
  // Anything but a list goes to ReadOne as a single name. A list is combined flag by flag:
  // ["FreezePositionX", "FreezeRotation"] sets both, and an empty list gives None. out is written
  // only after every item has been read, so one bad name leaves the old value in place.
  static Status Read(const nlohmann::json& j, RigidbodyConstraints2D& out, FieldContext& ctx) {
    if (!j.is_array()) return ReadOne(j, out, ctx);
    RigidbodyConstraints2D sum = RigidbodyConstraints2D::None;
    for (size_t i = 0; i < j.size(); ++i) {
      RigidbodyConstraints2D one{};
      // ReadOne fails through the item's own context, not that of the whole list.
      FieldContext item = ctx.Item(i);
      if (Status s = ReadOne(j[i], one, item); !s) return s;
      sum = sum | one;
    }
    out = sum;
    return Status::Ok();
  }

 private:
  static Status ReadOne(const nlohmann::json& j, RigidbodyConstraints2D& out, FieldContext& ctx) {
    // Checked first because get<std::string>() throws on any other JSON type. The match below is
    // exact, including case.
    if (!j.is_string()) return ctx.Fail("expected a constraint name or a list of them");
    for (auto& [name, value] : EnumNames<RigidbodyConstraints2D>::values)
      if (j.get<std::string>() == name) {
        out = value;
        return Status::Ok();
      }
    std::string known;
    for (auto& [name, value] : EnumNames<RigidbodyConstraints2D>::values)
      known += (known.empty() ? "" : ", ") + std::string(name);
    return ctx.Fail("unknown constraint \"" + j.get<std::string>() + "\" (known: " + known + ")");
  }
};

// Each function lists the scene-file keys of a component and the members they fill. The value
// setters store what they are given without range checks.
struct PhysicsFields {
  static void Rigidbody(FieldTable<Rigidbody2D>& t) {
    // The keys "velocity" and "angularVelocity" fill the initial-velocity members. "enabled" goes
    // through SetEnabled instead of writing a member.
    t.Field("bodyType", &Rigidbody2D::bodyType_)
        .Field("constraints", &Rigidbody2D::constraints_)
        .Setter<float>("mass", [](Rigidbody2D& rb, float m) {
          // An explicit mass switches automatic mass off. If a file also gives "useAutoMass", the
          // key applied last decides the flag.
          rb.mass_ = m;
          rb.useAutoMass_ = false;
        })
        .Field("useAutoMass", &Rigidbody2D::useAutoMass_)
        .Field("gravityScale", &Rigidbody2D::gravityScale_)
        .Field("drag", &Rigidbody2D::drag_)
        .Field("angularDrag", &Rigidbody2D::angularDrag_)
        .Field("velocity", &Rigidbody2D::initialVelocity_)
        .Field("angularVelocity", &Rigidbody2D::initialAngularVelocity_)
        .Field("simulated", &Rigidbody2D::simulated_)
        .Field("sleepingAllowed", &Rigidbody2D::sleepingAllowed_)
        .Field("collisionDetection", &Rigidbody2D::collisionDetection_)
        .Setter<bool>("enabled", [](Rigidbody2D& c, bool on) { c.SetEnabled(on); });
  }

  // Shared by the three collider types, each of which adds its own shape keys after calling it.
  // The lambdas reach members through T&, so it does not matter whether T or a base class declares
  // them.
  template <class T>
  static void Collider(FieldTable<T>& t) {
    // T is still unknown here, so the template keyword is needed for the compiler to read the <
    // after Setter as the start of template arguments.
    t.template Setter<bool>("isTrigger", [](T& c, bool v) { c.isTrigger_ = v; })
        .template Setter<Vector2>("offset", [](T& c, Vector2 v) { c.offset_ = v; })
        .template Setter<float>("friction", [](T& c, float v) { c.friction_ = v; })
        .template Setter<float>("bounciness", [](T& c, float v) { c.bounciness_ = v; })
        .template Setter<float>("density", [](T& c, float v) { c.density_ = v; })
        .template Setter<bool>("enabled", [](T& c, bool on) { c.SetEnabled(on); });
  }

  static void Box(FieldTable<BoxCollider2D>& t) {
    Collider(t);
    t.Field("size", &BoxCollider2D::size_);
  }

  static void Circle(FieldTable<CircleCollider2D>& t) {
    Collider(t);
    t.Field("radius", &CircleCollider2D::radius_);
  }

  static void Polygon(FieldTable<PolygonCollider2D>& t) {
    Collider(t);
    t.Setter<std::vector<Vector2>>("points", [](PolygonCollider2D& c, std::vector<Vector2> points) {
       // "points" replaces only the first outline, and resize makes room for it when there is
       // none. Applied after a "paths" list of three, it leaves the second and third in place;
       // applied before, it is overwritten by the whole list. Both setters reset split_ together
       // with the outline data.
       if (c.paths_.empty()) c.paths_.resize(1);
       c.paths_[0] = std::move(points);
       c.split_ = false;
     }).Setter<std::vector<std::vector<Vector2>>>("paths", [](PolygonCollider2D& c, std::vector<std::vector<Vector2>> paths) {
      c.paths_ = std::move(paths);
      c.split_ = false;
    });
  }

  // A base-class member seen as a member of the derived joint, for the field table.
  template <class T, class M>
  static M T::*Of(M Joint2D::*member) {
    // A pointer to an inherited member has the base class in its type, even when written as
    // &HingeJoint2D::anchor, so it does not match a table for T. The cast from base to derived is
    // valid because T derives from Joint2D; for an unrelated T it would not compile.
    return static_cast<M T::*>(member);
  }

  template <class T>
  static void Joint(FieldTable<T>& t) {
    // A "connectedAnchor" from a file lasts only if "autoConfigureConnectedAnchor" is false; with
    // the default of true, AutoConfigure overwrites it when the component is enabled and again
    // when the joint is made.
    t.Field("connectedBody", Of<T>(&Joint2D::connectedBody))
        .Field("anchor", Of<T>(&Joint2D::anchor))
        .Field("connectedAnchor", Of<T>(&Joint2D::connectedAnchor))
        .Field("autoConfigureConnectedAnchor", Of<T>(&Joint2D::autoConfigureConnectedAnchor))
        .Field("enableCollision", Of<T>(&Joint2D::enableCollision))
        .template Setter<bool>("enabled", [](T& c, bool on) { c.SetEnabled(on); });
  }

  static void Hinge(FieldTable<HingeJoint2D>& t) {
    Joint(t);
    // These go straight to the fields, not through SetLimits or SetMotor, so a lower angle above
    // the upper one is not caught here; HingeJoint2D::Validate checks for that. Angles and motor
    // speed are in degrees, as Build converts them.
    t.Field("useLimits", &HingeJoint2D::useLimits)
        .Field("lowerAngle", &HingeJoint2D::lowerAngle)
        .Field("upperAngle", &HingeJoint2D::upperAngle)
        .Field("useMotor", &HingeJoint2D::useMotor)
        .Field("motorSpeed", &HingeJoint2D::motorSpeed)
        .Field("maxMotorTorque", &HingeJoint2D::maxMotorTorque);
  }

  static void Wheel(FieldTable<WheelJoint2D>& t) {
    Joint(t);
    // The motor keys have the same names as the hinge's, but the limits are translations instead
    // of angles.
    t.Field("suspensionAngle", &WheelJoint2D::suspensionAngle)
        .Field("frequency", &WheelJoint2D::frequency)
        .Field("dampingRatio", &WheelJoint2D::dampingRatio)
        .Field("useMotor", &WheelJoint2D::useMotor)
        .Field("motorSpeed", &WheelJoint2D::motorSpeed)
        .Field("maxMotorTorque", &WheelJoint2D::maxMotorTorque)
        .Field("useLimits", &WheelJoint2D::useLimits)
        .Field("lowerTranslation", &WheelJoint2D::lowerTranslation)
        .Field("upperTranslation", &WheelJoint2D::upperTranslation);
  }
};

// Pairs each component type with the function that fills its field table. Collider and Joint are
// not registered themselves, as they only supply keys to the functions named here. A new physics
// component needs both a field function above and a line here.
ENGINE_REGISTER_COMPONENT(Rigidbody2D, PhysicsFields::Rigidbody);
ENGINE_REGISTER_COMPONENT(BoxCollider2D, PhysicsFields::Box);
ENGINE_REGISTER_COMPONENT(CircleCollider2D, PhysicsFields::Circle);
ENGINE_REGISTER_COMPONENT(PolygonCollider2D, PhysicsFields::Polygon);
ENGINE_REGISTER_COMPONENT(HingeJoint2D, PhysicsFields::Hinge);
ENGINE_REGISTER_COMPONENT(WheelJoint2D, PhysicsFields::Wheel);

}  // namespace engine
