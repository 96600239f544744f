// The scenario steps and expectations of a match: reading them, and running them against the
// match's objects.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "fpsclient/kit/health.h"
#include "fpsclient/kit/match_manager.h"
#include "fpsclient/kit/match_screen.h"
#include "fpsclient/platform/engine/animator.h"
#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/collider.h"
#include "fpsclient/platform/engine/material.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

namespace {

using Json = ScenarioJson;
using Why = std::optional<std::string>;

// The quoted name comes from the step type's own kName, so each reader below passes just the shape
// it wants: Takes<Enable>("an object name") gives that name in quotes, then: takes an object name.
template <class Step>
std::string Takes(const std::string& what) {
  return "\"" + std::string(Step::kName) + "\" takes " + what;
}

// An empty string counts as no text. The type is tested first because get<std::string>() throws on
// a value that is not a string.
bool IsText(const Json& v) {
  return v.is_string() && !v.get<std::string>().empty();
}

bool IsInt(const Json& v) {
  // Unsigned values go first: is_number_integer() is true for them too, and read as int64 the
  // number 18446744073709551615 would turn into -1 and pass the range test below.
  if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= INT32_MAX;
  return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
         v.get<std::int64_t>() <= INT32_MAX;
}

// Reads the named members of an object step: each must be there and of its kind, no other allowed.
struct Members {
  // Borrowed, so the value has to outlive the reader.
  const Json& v;
  // Once false this stays false: later Gets return at once, and a value that is no object is never
  // searched.
  bool ok = v.is_object();
  // How many members were found, for Done to compare with how many the object has.
  std::size_t seen = 0;

  const Json* Get(const char* name) {
    if (!ok) return nullptr;
    auto it = v.find(name);
    if (it == v.end()) {
      ok = false;
      return nullptr;
    }
    // Each successful lookup counts, so a step must ask for a name once only; asking twice would
    // upset the sum in Done.
    ++seen;
    return &*it;
  }
  void Text(const char* name, std::string& out) {
    const Json* m = Get(name);
    if (m && IsText(*m)) {
      out = m->get<std::string>();
    } else {
      ok = false;
    }
  }
  // Leaves out as it was when the member is missing, no int, or below min. With min 0, as the
  // layers have it, -1 is refused although it is an int.
  void Int(const char* name, int& out, int min = INT32_MIN) {
    const Json* m = Get(name);
    if (m && IsInt(*m) && m->get<std::int64_t>() >= min) {
      out = m->get<int>();
    } else {
      ok = false;
    }
  }
  void Number(const char* name, double& out) {
    const Json* m = Get(name);
    // NaN and the infinities are numbers to the Json type, so they need their own test.
    if (m && m->is_number() && std::isfinite(m->get<double>())) {
      out = m->get<double>();
    } else {
      ok = false;
    }
  }
  // The count is what catches unknown members: {"by", "gun", "team"} has size 3, but Kill finds 2
  // and refuses the step.
  bool Done() const { return ok && seen == v.size(); }
};

std::string Hex(const engine::Color& c) {
  auto byte = [](float v) {
    // Clamping keeps each channel within two hex digits, since a graphic's colour may lie outside
    // 0 to 1. Halves round away from zero: 0.5 * 255 = 127.5 becomes 128, so (1, 0.5, 0, 1) is
    // written #FF8000FF.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  // One '#', eight digits and the closing null.
  char out[10];
  std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return out;
}

// Six significant digits hide the float's tail: 0.8f, which is 0.800000012 as a double, prints as
// 0.8.
std::string Number(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", v);
  return out;
}

std::string NoObject(const std::string& object) {
  return "no object " + QuotedText(object);
}

// What an object shows that an expectation did not: "OBJECT" WHAT ACTUAL, expected EXPECTED.
std::string Differs(const std::string& object, const std::string& what, const std::string& actual,
                    const std::string& expected) {
  return QuotedText(object) + " " + what + " " + actual + ", expected " + expected;
}

// A step that could not be done, as opposed to a check that did not hold: stopped makes
// ScenarioPlay run nothing after it.
StepResult Failed(std::string why) {
  StepResult result;
  result.stopped = true;
  result.failures.push_back(std::move(why));
  return result;
}

}  // namespace

namespace steps {

// The readers share one contract: nullopt means the step was read, a text says what it should look
// like. Members are stored as they are found, so after a complaint out may be half filled and is
// not to be used.
Why Read(const Json& v, Kill& out) {
  Members m{v};
  m.Text("by", out.by);
  m.Int("gun", out.gun);
  if (!m.Done()) return Takes<Kill>("{\"by\": NAME, \"gun\": GUN ID}");
  return std::nullopt;
}
// Uses the same member names as Read, so what is written reads back as the same step. A list of
// name and value pairs becomes a JSON object.
Json Written(const Kill& step) {
  return {{"by", step.by}, {"gun", step.gun}};
}

Why Read(const Json& v, Trigger& out) {
  Members m{v};
  m.Text("object", out.object);
  m.Text("tag", out.tag);
  if (!m.Done()) return Takes<Trigger>("{\"object\": OBJECT, \"tag\": TAG}");
  return std::nullopt;
}
Json Written(const Trigger& step) {
  return {{"object", step.object}, {"tag", step.tag}};
}

Why Read(const Json& v, Enable& out) {
  // This step is a bare string, not an object, so Members is not needed.
  if (!IsText(v)) return Takes<Enable>("an object name");
  out.object = v.get<std::string>();
  return std::nullopt;
}
Json Written(const Enable& step) {
  return step.object;
}

Why Read(const Json& v, Disable& out) {
  if (!IsText(v)) return Takes<Disable>("an object name");
  out.object = v.get<std::string>();
  return std::nullopt;
}
Json Written(const Disable& step) {
  return step.object;
}

Why Read(const Json& v, EnterState& out) {
  Members m{v};
  m.Text("object", out.object);
  m.Text("state", out.state);
  // The layer has to be given even when it is 0, and cannot be negative.
  m.Int("layer", out.layer, 0);
  if (!m.Done()) return Takes<EnterState>("{\"object\": OBJECT, \"state\": STATE, \"layer\": N}");
  return std::nullopt;
}
Json Written(const EnterState& step) {
  return {{"object", step.object}, {"state", step.state}, {"layer", step.layer}};
}

Why Read(const Json& v, LeaveState& out) {
  Members m{v};
  m.Text("object", out.object);
  m.Int("layer", out.layer, 0);
  if (!m.Done()) return Takes<LeaveState>("{\"object\": OBJECT, \"layer\": N}");
  return std::nullopt;
}
Json Written(const LeaveState& step) {
  return {{"object", step.object}, {"layer", step.layer}};
}

Why Read(const Json& v, Health& out) {
  Members m{v};
  m.Text("actor", out.actor);
  m.Number("health", out.health);
  if (!m.Done()) return Takes<Health>("{\"actor\": NAME, \"health\": NUMBER}");
  return std::nullopt;
}
Json Written(const Health& step) {
  return {{"actor", step.actor}, {"health", step.health}};
}

}  // namespace steps

using Failure = ExpectationCheck::Failure;

// As in the other checks, nullopt means the expectation holds. Object, component and value are
// tested in that order, so the failure names the first thing that is missing.
Failure ExpectationCheck::operator()(const expect::Volume& e) const {
  const engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  auto* source = o->GetComponent<engine::AudioSource>();
  if (!source) return QuotedText(e.object) + " has no sound source";
  // The tolerance is for float rounding: 0.8 held as a float is about 1.2e-8 away from the double
  // 0.8, and an exact comparison would fail.
  if (std::fabs(source->volume - e.value) < 1e-3) return std::nullopt;
  return Differs(e.object, "plays at volume", Number(source->volume),
                 WrittenNumber(e.value).dump());
}

Failure ExpectationCheck::operator()(const expect::Playing& e) const {
  const engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  auto* source = o->GetComponent<engine::AudioSource>();
  const std::string name = QuotedText(e.object);
  if (!source) return name + " has no sound source";
  if (source->isPlaying == e.value) return std::nullopt;
  return name + (source->isPlaying ? " is playing" : " is not playing") + ", expected " +
         (source->isPlaying ? "silence" : "playing");
}

Failure ExpectationCheck::operator()(const expect::Texture& e) const {
  const engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  auto* renderer = o->GetComponent<engine::Renderer>();
  if (!renderer || !renderer->material) return QuotedText(e.object) + " has no material";
  const auto& texture = renderer->material->mainTexture;
  // No texture reads as an empty name, so expecting "" checks that none is shown; a missing
  // material is a failure of its own.
  const std::string actual = texture ? texture->name : "";
  if (actual == e.value) return std::nullopt;
  return Differs(e.object, "shows the texture", QuotedText(actual), QuotedText(e.value));
}

Failure ExpectationCheck::operator()(const expect::Color& e) const {
  const engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  auto* graphic = o->GetComponent<engine::Graphic>();
  if (!graphic) return QuotedText(e.object) + " has no text or image";
  const std::string actual = Hex(graphic->color);
  // Compared as text, so the expected colour has to be in Hex's form: '#' and eight uppercase
  // digits, alpha included. Colours that round to the same bytes count as equal.
  if (actual == e.value) return std::nullopt;
  return Differs(e.object, "is coloured", actual, QuotedText(e.value));
}

Failure ExpectationCheck::operator()(const expect::Parent& e) const {
  const engine::GameObject* o = runner.Resolve(e.object);
  if (!o) return NoObject(e.object);
  // An object at the top has no parent and reads as "", which is also how to expect it there.
  const std::string actual = o->parent() ? o->parent()->name : "";
  if (actual == e.value) return std::nullopt;
  return Differs(e.object, "is under", QuotedText(actual), QuotedText(e.value));
}

StepResult ScenarioRunner::Do(const steps::Kill& step) {
  kit::MatchScreen* screen = kit::MatchScreen::Instance();
  if (!screen) return Failed("no match screen: load a match first");
  // Calls the screen's handler directly; no health is changed here.
  screen->OnLocalPlayerKilled(step.by, step.gun);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Trigger& step) {
  engine::GameObject* volume = Resolve(step.object);
  if (!volume) return Failed(NoObject(step.object));
  engine::Collider* collider = nullptr;
  engine_->ForEachObject([&](engine::GameObject& o) {
    // The volume may carry the tag itself, but it must not be the one that enters it.
    if (o.tag != step.tag || !o.activeInHierarchy() || &o == volume) return false;
    // A tagged object without a collider leaves this null and the lambda answers false, so it does
    // not count as found.
    collider = o.GetComponent<engine::Collider>();
    return collider != nullptr;
  });
  // Stands in when no active object has both the tag and a collider, so a trigger can be tried
  // without, say, a player in the scene.
  engine::GameObject* probe = nullptr;
  if (!collider) {
    probe = engine_->CreateObject("probe (" + step.tag + ")");
    // Tagged before it enters, so that whatever the trigger runs can already read the tag.
    probe->tag = step.tag;
    collider = probe->AddComponent<engine::Collider>();
  }
  const bool reached = engine::EnterTrigger(*volume, *collider);
  // Only after EnterTrigger, which uses the probe's collider, and before the failure return, so
  // the probe is removed either way.
  if (probe) engine_->Destroy(probe);
  if (!reached) return Failed(QuotedText(step.object) + " has no active trigger");
  return {};
}

// Enabling an object that is already active is no failure; the same goes for disabling an inactive
// one.
StepResult ScenarioRunner::Do(const steps::Enable& step) {
  engine::GameObject* o = Resolve(step.object);
  if (!o) return Failed(NoObject(step.object));
  o->SetActive(true);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Disable& step) {
  engine::GameObject* o = Resolve(step.object);
  if (!o) return Failed(NoObject(step.object));
  o->SetActive(false);
  return {};
}

StepResult ScenarioRunner::Do(const steps::EnterState& step) {
  engine::GameObject* o = Resolve(step.object);
  // A missing object and an object without an animator end in the same failure.
  auto* animator = o ? o->GetComponent<engine::Animator>() : nullptr;
  if (!animator) return Failed("no animator " + QuotedText(step.object));
  animator->Play(step.state, step.layer);
  return {};
}

StepResult ScenarioRunner::Do(const steps::LeaveState& step) {
  engine::GameObject* o = Resolve(step.object);
  auto* animator = o ? o->GetComponent<engine::Animator>() : nullptr;
  if (!animator) return Failed("no animator " + QuotedText(step.object));
  animator->Exit(step.layer);
  return {};
}

StepResult ScenarioRunner::Do(const steps::Health& step) {
  const kit::MatchManager* match = kit::MatchManager::Instance();
  const kit::MatchActor* actor = match ? match->GetActorByName(step.actor) : nullptr;
  // No match, no such actor and an actor without an object all come out as null here and share one
  // failure.
  engine::GameObject* object = actor ? actor->actor() : nullptr;
  if (!object) return Failed("no actor " + QuotedText(step.actor) + " in the match");
  const float health = static_cast<float>(step.health);
  // Players and bots keep their health in different components, and the flag alone picks which. A
  // real player without PlayerHealth is not tried as a bot but fails below.
  if (actor->isRealPlayer) {
    if (auto* h = object->GetComponent<kit::PlayerHealth>()) {
      // The field is set directly: this step calls no damage or death code itself.
      h->health = health;
      return {};
    }
  } else if (auto* h = object->GetComponent<kit::BotHealth>()) {
    h->health = health;
    return {};
  }
  return Failed(QuotedText(step.actor) + " has no health");
}

}  // namespace fpsclient
