// Two small components for the demo scene: they show input, routines, time and the report working.
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Report.h"
#include "engine/core/Time.h"

using namespace engine;

// Counts pointer clicks and "Continue" presses; a routine logs a heartbeat every game second.
class DemoClickCounter : public Component {
 public:
  std::string Label = "clicks";
  int clicks = 0;
  int continues = 0;
  int heartbeats = 0;

  void Start() override {
    report::Add("DemoClicks", [this] { return report::Integer(clicks); });
    report::Add("DemoContinues", [this] { return report::Integer(continues); });
    report::Add("DemoHeartbeats", [this] { return report::Integer(heartbeats); });
    StartRoutine(Heartbeat());
  }
  void OnDestroy() override {
    report::Remove("DemoClicks");
    report::Remove("DemoContinues");
    report::Remove("DemoHeartbeats");
  }
  void Update() override {
    Input& in = Engine::Get().input();
    if (in.pointerDown()) ++clicks;
    if (in.GetActionDown("Continue")) ++continues;
  }

 private:
  Routine Heartbeat() {
    for (;;) {
      co_await WaitForSeconds{1};
      ++heartbeats;
    }
  }
};
ENGINE_REGISTER_COMPONENT(DemoClickCounter, [](FieldTable<DemoClickCounter>& t) { t.Field("Label", &DemoClickCounter::Label); });

// Turns its object at a steady rate in FixedUpdate, so the angle depends only on game time.
class DemoSpinner : public Component {
 public:
  float DegreesPerSecond = 45;
  Ref<GameObject> Follow;

  void Start() override {
    report::Add("DemoSpinnerAngle", [this] { return report::Number(transform().localRotation); });
  }
  void OnDestroy() override { report::Remove("DemoSpinnerAngle"); }
  void FixedUpdate() override { transform().localRotation += DegreesPerSecond * Time::deltaTime(); }
};
ENGINE_REGISTER_COMPONENT(DemoSpinner, [](FieldTable<DemoSpinner>& t) {
  t.Field("DegreesPerSecond", &DemoSpinner::DegreesPerSecond).Field("Follow", &DemoSpinner::Follow, kRequired);
});
