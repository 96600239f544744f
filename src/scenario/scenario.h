#pragma once
// Scenarios: steps that drive the game's screens by their objects' names, the way a player does,
// and check what the screens show. A scenario is a JSON object {"steps": [STEP, ...]}; each step
// is an object with one member:
//
//   {"load": SCENE}              a scene by name or build index, loaded and started
//   {"type": {OBJECT: TEXT}}     into input fields, in order
//   {"tap": OBJECT}              presses the button, or flips the toggle
//   {"frames": N}  {"seconds": S}  {"idle": true}   run the engine (game time)
//   {"setting": {KEY: VALUE}}    stored settings: an integer, a text, or null to delete the key
//   {"orientation": NAME}        the device's physical orientation ("LandscapeLeft", ...)
//   {"expect": {...}}            see Expectation
//   {"snapshot": true}           a snapshot of the screen
//   {"store": {ACTION: ...}}     the phone's store: {"approve": ID}, {"fail": ID, "reason": NAME},
//                                {"cancel": ID}, {"pending": ID} for the product's next purchases;
//                                {"failStart": NAME} for its next start (scenario_store.cpp)
//   {"nickName": NAME}           the networking service's local nick name
//
// In a match (scenario_match.cpp):
//
//   {"kill": {"by": NAME, "gun": ID}}   the local player is killed by NAME with the gun ID; the
//                                       match screen opens the kill camera
//   {"trigger": {"object": OBJECT, "tag": TAG}}   a collider tagged TAG enters the object's
//                                       trigger (the first active one so tagged, else a probe)
//   {"enable": OBJECT}  {"disable": OBJECT}   activates or deactivates the object
//   {"enterState": {"object": OBJECT, "state": STATE, "layer": N}}   the object's animator
//   {"leaveState": {"object": OBJECT, "layer": N}}                    enters or leaves a state
//   {"health": {"actor": NAME, "health": H}}   the health of a match actor (player or bot)
//   {"restart": true}            ends the game and launches it again on the same data folder and
//                                settings (nothing loaded yet)
//
// Beside the screens:
//
//   {"say": TEXT}                a line for whoever reads the run; does nothing
//   {"stored": {KEY: VALUE}}     holds when the stored settings hold each value (null: no such key)
//   {"logCount": {TEXT: N}}      holds when exactly N log lines so far contain TEXT
//   {"noSecretInLog": true}      holds when no log line so far holds a secret the run handled:
//                                a text typed into a password field, a code or key typed from the
//                                backend, a password given to the operator's API, the backend's
//                                API key and login server's secret key
//   {"purchases": {"unconfirmed": N, "deferred": N, "charged": {ID: N}}}   holds when the phone's
//                                store has N purchases charged and not confirmed, N deferred, N
//                                charged of the product on this device (any of the three)
//
// On servers the runner cannot reach by itself, which the program that has them handles
// (ScenarioServers; `fpsclient run --local-backend` registers its local backend's):
//
//   {"typeTextedCode": {OBJECT: PHONE}}   types the last one-time code texted to PHONE
//   {"typeMailedKey": {OBJECT: ADDRESS}}  types the last word of the last mail to ADDRESS, where a
//                                reset key stands
//   {"apiRegister": {"phone": P, "password": W, "fullName": N, "email": E}}   another phone
//                                registers through the operator's API with the code texted to it
//   {"apiMatches": {"players": {PHONE: PASSWORD}, "games": [[FIRST, SECOND], ...]}}   other phones
//                                sign in, play the games and sign out; FIRST opens the session and
//                                SECOND joins it, each {"phone": P, "finishTime": S, "finished":
//                                true, "crashed": false} (the last two optional)
//   {"creditWallet": {PHONE: RUPEES}}     the staff credits the wallets
//   {"activate": NAME}  {"ban": NAME}  {"unban": NAME}   the staff's tools on a login-server
//   account
//   {"replyTicket": {"id": ID, "text": TEXT}}   the staff answers the support ticket
//   {"wallets": {PHONE: RUPEES}}          holds when each wallet holds RUPEES
//   {"mailed": {ADDRESS: TEXT}}           holds when the last mail to ADDRESS contains TEXT
//
// Beside "steps", a scenario may have a "title" and "given": what the phone and the servers hold
// before the first step. Its "settings" ({KEY: VALUE}, as the "setting" step takes them) are
// stored by the runner; the rest (the servers' accounts, players and tickets) is for the program
// that seeds its servers (the fixtures of PlayScenarios, scenario_play.h).
//
// An OBJECT is a name or a "/"-path of names where "#N" is the N-th child (from 0); of several
// objects that match, the first visible one is taken, as a player touches what they see. Typing
// into a field or tapping a button that a finger could not reach (hidden, not interactable, or
// covered by a popup: engine::CheckTap) fails the step, naming what stops it, as a real touch
// would fail (host/touch.h, as Game::Tap). Everything runs on the engine's thread.

#include <chrono>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/purchasing/store.h"

namespace fpsclient {

using ScenarioJson = nlohmann::ordered_json;

class ScenarioRunner;

// The entries of an expect step, one type each with its typed value, read once from the file
// (scenario_reading.cpp) and printed back from the type. OBJECT maps to the text of its text widget
// or input field; OBJECT.active to whether it is visible; OBJECT.interactable; OBJECT.children to
// its number of active children; OBJECT.height to its rectangle's height; OBJECT.alpha to its
// canvas group's opacity; OBJECT.x to its resolved rectangle's left edge. "log": TEXT
// holds when a log line so far contains TEXT, as written or with its rich-text tags removed;
// "nolog": TEXT when none does (either takes a list of texts too). In a match: OBJECT.volume and
// OBJECT.playing of its sound source, OBJECT.texture (the main texture's name of its renderer's
// material), OBJECT.color of its text or image ("#RRGGBBAA"), OBJECT.parent (the parent's name; ""
// for a root object). "coins": {NAME: N} holds when the kit's purse stores N coins for each name;
// "loadout": {"primary": ID, "secondary": ID, "perks": ID} when the kit's class loadout holds
// those gun IDs (any of the three).
//
// To add a kind: declare its type here, with its kProperty (OBJECT.PROPERTY) or kKey (a key of its
// own), and add it to Expectation. The build then fails until it is handled everywhere: Read
// (scenario_reading.cpp for the kinds on an object and the log's) turns the JSON value into the
// type or says why not, Written prints it back, and an operator() of ExpectationCheck checks it.
namespace expect {

// OBJECT.PROPERTY and the value it should have; OBJECT alone for Text.
template <class Value>
struct OnObject {
  std::string object;
  Value value{};
};
struct Text : OnObject<std::string> {
  static constexpr std::string_view kProperty = "";
};
struct Active : OnObject<bool> {
  static constexpr std::string_view kProperty = "active";
};
struct Interactable : OnObject<bool> {
  static constexpr std::string_view kProperty = "interactable";
};
struct Children : OnObject<std::int64_t> {
  static constexpr std::string_view kProperty = "children";
};
struct Height : OnObject<double> {
  static constexpr std::string_view kProperty = "height";
};
struct Alpha : OnObject<double> {
  static constexpr std::string_view kProperty = "alpha";
};
struct X : OnObject<double> {
  static constexpr std::string_view kProperty = "x";
};

// The match's kinds, checked in scenario_match.cpp.
struct Volume : OnObject<double> {
  static constexpr std::string_view kProperty = "volume";
};
struct Playing : OnObject<bool> {
  static constexpr std::string_view kProperty = "playing";
};
struct Texture : OnObject<std::string> {
  static constexpr std::string_view kProperty = "texture";
};
struct Color : OnObject<std::string> {
  static constexpr std::string_view kProperty = "color";
};
struct Parent : OnObject<std::string> {
  static constexpr std::string_view kProperty = "parent";
};

// A text or a list of texts; printed back as the file has it.
struct LogTexts {
  std::vector<std::string> texts;
  bool listed = false;
};
struct Log : LogTexts {
  static constexpr std::string_view kKey = "log";
};
struct NoLog : LogTexts {
  static constexpr std::string_view kKey = "nolog";
};

// The purse's and the loadout's kinds, in the order written; read, printed back and checked in
// scenario_store.cpp.
struct Coins {
  static constexpr std::string_view kKey = "coins";
  std::vector<std::pair<std::string, long long>> purses;  // a player's name, the coins stored
};
struct Loadout {
  static constexpr std::string_view kKey = "loadout";
  std::vector<std::pair<std::string, long long>> slots;  // primary, secondary or perks; a gun ID
};
std::optional<std::string> Read(const ScenarioJson& v, Coins& out);
ScenarioJson Written(const Coins& e);
std::optional<std::string> Read(const ScenarioJson& v, Loadout& out);
ScenarioJson Written(const Loadout& e);

}  // namespace expect

// One kind per line, so that kinds added side by side merge cleanly.
using Expectation = std::variant<  //
    expect::Text, expect::Active, expect::Interactable, expect::Children, expect::Height,
    expect::Alpha, expect::X,                                                         //
    expect::Log, expect::NoLog,                                                       //
    expect::Volume, expect::Playing, expect::Texture, expect::Color, expect::Parent,  //
    expect::Coins, expect::Loadout>;

// The step kinds, one type each, read once from the file. A step's value is printed back as the
// file has it (Written), with typed passwords as stars.
//
// To add a step kind: declare its type here with its kName and members, and add it to
// ScenarioStep. The build then fails until it is handled everywhere: Read (scenario_reading.cpp)
// turns the JSON value into the type or says why not, Written (same file) prints it back, and
// ScenarioRunner::Do (scenario.cpp) runs it. A kind without members is read from and written as
// true already, and needs only Do. A kind on the servers derives from ServerSide and has no Do:
// the program's ScenarioServers runs it.
namespace steps {

struct Load {
  static constexpr std::string_view kName = "load";
  engine::SceneRequest scene;  // a name, or a build index
};
struct Type {
  static constexpr std::string_view kName = "type";
  std::vector<std::pair<std::string, std::string>> fields;  // OBJECT, TEXT; in order
};
struct Tap {
  static constexpr std::string_view kName = "tap";
  std::string object;
};
struct Frames {
  static constexpr std::string_view kName = "frames";
  int count = 0;
};
struct Seconds {
  static constexpr std::string_view kName = "seconds";
  double seconds = 0;
};
struct Idle {
  static constexpr std::string_view kName = "idle";
};
struct Setting {
  static constexpr std::string_view kName = "setting";
  using Value = std::variant<std::monostate, int, std::string>;  // monostate deletes the key
  std::vector<std::pair<std::string, Value>> values;
};
struct Orientation {
  static constexpr std::string_view kName = "orientation";
  std::string name;
  engine::DeviceOrientation orientation = engine::DeviceOrientation::Unknown;
};
struct Expect {
  static constexpr std::string_view kName = "expect";
  std::vector<Expectation> expectations;
};
struct Snapshot {
  static constexpr std::string_view kName = "snapshot";
};
struct Store {
  static constexpr std::string_view kName = "store";
  std::string action;   // approve, fail, cancel, pending, failStart
  std::string product;  // empty for failStart
  std::string reason;   // of fail and failStart, as written
  purchasing::Store::Outcome outcome;
  purchasing::StartFailure startFailure = purchasing::StartFailure::PurchasingUnavailable;
};
struct NickName {
  static constexpr std::string_view kName = "nickName";
  std::string name;
};

// Read and printed back in scenario_store.cpp.
std::optional<std::string> Read(const ScenarioJson& v, Store& out);
ScenarioJson Written(const Store& step);
std::optional<std::string> Read(const ScenarioJson& v, NickName& out);
ScenarioJson Written(const NickName& step);

// The match's steps; read and written by the overloads below (scenario_match.cpp).
struct Kill {
  static constexpr std::string_view kName = "kill";
  std::string by;
  int gun = 0;
};
struct Trigger {
  static constexpr std::string_view kName = "trigger";
  std::string object, tag;
};
struct Enable {
  static constexpr std::string_view kName = "enable";
  std::string object;
};
struct Disable {
  static constexpr std::string_view kName = "disable";
  std::string object;
};
struct EnterState {
  static constexpr std::string_view kName = "enterState";
  std::string object, state;
  int layer = 0;
};
struct LeaveState {
  static constexpr std::string_view kName = "leaveState";
  std::string object;
  int layer = 0;
};
struct Health {
  static constexpr std::string_view kName = "health";
  std::string actor;
  double health = 0;
};

std::optional<std::string> Read(const ScenarioJson& v, Kill& out);
ScenarioJson Written(const Kill& step);
std::optional<std::string> Read(const ScenarioJson& v, Trigger& out);
ScenarioJson Written(const Trigger& step);
std::optional<std::string> Read(const ScenarioJson& v, Enable& out);
ScenarioJson Written(const Enable& step);
std::optional<std::string> Read(const ScenarioJson& v, Disable& out);
ScenarioJson Written(const Disable& step);
std::optional<std::string> Read(const ScenarioJson& v, EnterState& out);
ScenarioJson Written(const EnterState& step);
std::optional<std::string> Read(const ScenarioJson& v, LeaveState& out);
ScenarioJson Written(const LeaveState& step);
std::optional<std::string> Read(const ScenarioJson& v, Health& out);
ScenarioJson Written(const Health& step);
struct Restart {
  static constexpr std::string_view kName = "restart";
};

// Beside the screens: a line for the reader, and checks of what no screen shows (scenario.cpp).
struct Say {
  static constexpr std::string_view kName = "say";
  std::string text;
};
struct Stored {
  static constexpr std::string_view kName = "stored";
  std::vector<std::pair<std::string, Setting::Value>> values;  // monostate: no such key
};
struct LogCount {
  static constexpr std::string_view kName = "logCount";
  std::vector<std::pair<std::string, int>> counts;  // TEXT, how many lines hold it
};
struct NoSecretInLog {
  static constexpr std::string_view kName = "noSecretInLog";
};
// The phone's store's books (scenario_store.cpp); a count left out is not checked.
struct Purchases {
  static constexpr std::string_view kName = "purchases";
  std::optional<int> unconfirmed, deferred;
  std::vector<std::pair<std::string, long long>> charged;  // product ID, purchases charged
};
std::optional<std::string> Read(const ScenarioJson& v, Purchases& out);
ScenarioJson Written(const Purchases& step);

// The servers' side, done by the program's ScenarioServers (read and printed back in
// scenario_servers.cpp): what the staff does with its tools, what another phone does through the
// operator's API, what the backend texted, mailed and keeps in its wallets.
struct ServerSide {};
struct TypeTextedCode : ServerSide {
  static constexpr std::string_view kName = "typeTextedCode";
  std::vector<std::pair<std::string, std::string>> fields;  // OBJECT, PHONE; in order
};
struct TypeMailedKey : ServerSide {
  static constexpr std::string_view kName = "typeMailedKey";
  std::vector<std::pair<std::string, std::string>> fields;  // OBJECT, ADDRESS; in order
};
struct ApiRegister : ServerSide {
  static constexpr std::string_view kName = "apiRegister";
  std::string phone, password, fullName, email;
};
struct ApiMatches : ServerSide {
  static constexpr std::string_view kName = "apiMatches";
  struct Report {  // what a player's phone tells the backend of the game
    std::string phone;
    double finishTime = 0;
    bool finished = true;
    bool crashed = false;
  };
  std::vector<std::pair<std::string, std::string>> players;  // PHONE, PASSWORD; in order
  // Each game: the first opens the session, the second joins it; both report in that order.
  std::vector<std::pair<Report, Report>> games;
};
struct CreditWallet : ServerSide {
  static constexpr std::string_view kName = "creditWallet";
  std::vector<std::pair<std::string, int>> credits;  // PHONE, RUPEES; in order
};
struct Activate : ServerSide {
  static constexpr std::string_view kName = "activate";
  std::string name;
};
struct Ban : ServerSide {
  static constexpr std::string_view kName = "ban";
  std::string name;
};
struct Unban : ServerSide {
  static constexpr std::string_view kName = "unban";
  std::string name;
};
struct ReplyTicket : ServerSide {
  static constexpr std::string_view kName = "replyTicket";
  int id = 0;
  std::string text;
};
struct Wallets : ServerSide {
  static constexpr std::string_view kName = "wallets";
  std::vector<std::pair<std::string, int>> balances;  // PHONE, RUPEES
};
struct Mailed : ServerSide {
  static constexpr std::string_view kName = "mailed";
  std::vector<std::pair<std::string, std::string>> texts;  // ADDRESS, a text of its last mail
};

std::optional<std::string> Read(const ScenarioJson& v, TypeTextedCode& out);
ScenarioJson Written(const TypeTextedCode& step);
std::optional<std::string> Read(const ScenarioJson& v, TypeMailedKey& out);
ScenarioJson Written(const TypeMailedKey& step);
std::optional<std::string> Read(const ScenarioJson& v, ApiRegister& out);
ScenarioJson Written(const ApiRegister& step);
std::optional<std::string> Read(const ScenarioJson& v, ApiMatches& out);
ScenarioJson Written(const ApiMatches& step);
std::optional<std::string> Read(const ScenarioJson& v, CreditWallet& out);
ScenarioJson Written(const CreditWallet& step);
std::optional<std::string> Read(const ScenarioJson& v, Activate& out);
ScenarioJson Written(const Activate& step);
std::optional<std::string> Read(const ScenarioJson& v, Ban& out);
ScenarioJson Written(const Ban& step);
std::optional<std::string> Read(const ScenarioJson& v, Unban& out);
ScenarioJson Written(const Unban& step);
std::optional<std::string> Read(const ScenarioJson& v, ReplyTicket& out);
ScenarioJson Written(const ReplyTicket& step);
std::optional<std::string> Read(const ScenarioJson& v, Wallets& out);
ScenarioJson Written(const Wallets& step);
std::optional<std::string> Read(const ScenarioJson& v, Mailed& out);
ScenarioJson Written(const Mailed& step);

}  // namespace steps

// One kind per line, so that kinds added side by side merge cleanly.
using ScenarioStep = std::variant<  //
    steps::Load, steps::Type, steps::Tap, steps::Frames, steps::Seconds, steps::Idle,
    steps::Setting, steps::Orientation, steps::Expect, steps::Snapshot,  //
    steps::Kill, steps::Trigger, steps::Enable, steps::Disable, steps::EnterState,
    steps::LeaveState, steps::Health,                                  //
    steps::Store,                                                      //
    steps::NickName,                                                   //
    steps::Restart,                                                    //
    steps::Say, steps::Stored, steps::LogCount, steps::NoSecretInLog,  //
    steps::Purchases,                                                  //
    steps::TypeTextedCode, steps::TypeMailedKey, steps::ApiRegister, steps::ApiMatches,
    steps::CreditWallet, steps::Activate, steps::Ban, steps::Unban, steps::ReplyTicket,
    steps::Wallets, steps::Mailed>;

// A text as a JSON string; bytes that are not UTF-8 show as U+FFFD.
std::string QuotedText(const std::string& text);

// A number as scenarios write it: a whole number without a fraction.
ScenarioJson WrittenNumber(double v);

// A step from its JSON object ({NAME: VALUE}), or why it does not read, naming the step's key.
engine::Result<ScenarioStep> ParseStep(const ScenarioJson& step);
// The step as written: {NAME: VALUE}.
ScenarioJson WrittenStep(const ScenarioStep& step);

// The kinds done on the servers, by the program's ScenarioServers.
template <class Step>
concept OnTheServers = std::derived_from<Step, steps::ServerSide>;

struct Scenario {
  std::string title;  // its "title", if it has one: a chapter of the demo
  std::vector<ScenarioStep> steps;
  // From "given": the stored settings before the first step, and the rest as written (an empty
  // object when there is none), the servers' fixtures for the program to seed.
  steps::Setting settings;
  ScenarioJson fixtures = ScenarioJson::object();

  // The whole scenario, or why it does not read (naming the step, counted from 1, or the member
  // of "given").
  static engine::Result<Scenario> Parse(std::string_view text);
};

struct StepResult {
  bool stopped = false;               // the step could not be done; later steps make no sense
  std::vector<std::string> failures;  // the reason it could not be done, or failed expectations
  std::vector<std::string> held;      // what a check beside the screens found as it should be
  std::string note;                   // something worth telling that is not a failure
  std::optional<ScenarioJson> snapshot;
};

// The steps the runner cannot do by itself (OnTheServers), handled by the program that has the
// servers, which registers it on the runner (UseServers) and keeps it alive as long as the runner.
class ScenarioServers {
 public:
  virtual ~ScenarioServers() = default;
  // Does a step of a kind on the servers, on the runner's thread; it may type into the screen and
  // name the secrets it handled through the runner (Type, Secret).
  virtual StepResult Run(const ScenarioStep& step, ScenarioRunner& runner) = 0;
  // The servers' own secrets (what, for a reader; the value), which no log line may show.
  virtual std::vector<std::pair<std::string, std::string>> Secrets() const = 0;
};

class ScenarioRunner {
 public:
  // Bounds of an idle step: the game time it may take and the wall time beyond the exchanges'
  // time-out.
  static constexpr double kIdleGameSeconds = 60;
  static constexpr double kIdleHorizon = 1;

  // Ends the running engine and makes the one of the game's next launch; nullptr when it could
  // not be made.
  using Relaunch = std::function<engine::Engine*()>;

  // Without relaunch a restart step cannot be done; without servers (UseServers) neither can the
  // steps on them.
  explicit ScenarioRunner(engine::Engine& engine, Relaunch relaunch = {});
  ScenarioRunner(const ScenarioRunner&) = delete;
  ScenarioRunner& operator=(const ScenarioRunner&) = delete;

  // Does the step, running the engine's frames it takes, and answers its result.
  StepResult Run(const ScenarioStep& step);
  // The same step in two halves, for a program that runs the frames itself (a swarm runs many
  // games on one thread): Begin does what the step does at once and answers its result, or
  // nothing when the step goes on over the engine's frames (a load, frames, seconds, idle), which
  // is then Waiting. After each frame of engine(), Advance answers the result once the wait is
  // over, nothing before. Run is Begin and then frames and Advance until the result comes.
  std::optional<StepResult> Begin(const ScenarioStep& step);
  bool Waiting() const { return wait_.has_value(); }
  std::optional<StepResult> Advance();
  // The handler of the steps on the servers, which outlives the runner.
  void UseServers(ScenarioServers& servers) { servers_ = &servers; }
  bool hasServers() const { return servers_ != nullptr; }
  // A sink that follows the runner's engine across restarts, until the runner ends.
  void AddSink(std::shared_ptr<engine::LogSink> sink);
  // The engine the steps run on: the latest launch.
  engine::Engine& engine() const { return *engine_; }
  // Every log line since the runner was made, across restarts.
  const std::vector<engine::LogEntry>& logged() const { return log_->entries; }

  // An object as a step names it; nullptr when there is none.
  engine::GameObject* Resolve(const std::string& path) const;
  // The text as the named field shows it: stars in a password field.
  std::string Shown(const std::string& path, const std::string& text) const;
  // The step as written, compact and cut short, with typed passwords as stars.
  std::string Describe(const ScenarioStep& step) const;

  // Types into the field as a finger does (host/touch.h), keeping a password typed as a secret;
  // nullopt when it was typed, else why not.
  std::optional<std::string> Type(const std::string& path, const std::string& text);
  // A secret the run handled, named for a reader ("the password typed into X"), which the log
  // must never show.
  void Secret(const std::string& what, const std::string& value);

 private:
  // What a step waits for over the frames: a number of them, a game time (bounded in wall time),
  // or the engine idle (bounded in game and in wall time).
  struct Wait {
    enum class Until { Frames, Time, Idle } until = Until::Frames;
    int frames = 0;                                  // Frames: left to run
    double time = 0;                                 // Time: to reach; Idle: the bound
    std::chrono::steady_clock::time_point deadline;  // Time and Idle
    StepResult result;                               // what the step found before its wait
  };
  // A step that goes on over frames sets wait_ in its Do.
  // The step's result once its wait is over, checked before the first frame and after each as
  // the runner helpers (engine/runner.h) check their conditions; nothing while it goes on.
  std::optional<StepResult> Check();

  StepResult Do(const steps::Load& step);
  StepResult Do(const steps::Type& step);
  StepResult Do(const steps::Tap& step);
  StepResult Do(const steps::Frames& step);
  StepResult Do(const steps::Seconds& step);
  StepResult Do(const steps::Idle& step);
  StepResult Do(const steps::Setting& step);
  StepResult Do(const steps::Orientation& step);
  StepResult Do(const steps::Expect& step);
  StepResult Do(const steps::Snapshot& step);
  StepResult Do(const steps::Kill& step);
  StepResult Do(const steps::Trigger& step);
  StepResult Do(const steps::Enable& step);
  StepResult Do(const steps::Disable& step);
  StepResult Do(const steps::EnterState& step);
  StepResult Do(const steps::LeaveState& step);
  StepResult Do(const steps::Health& step);
  StepResult Do(const steps::Store& step);
  StepResult Do(const steps::NickName& step);
  StepResult Do(const steps::Restart& step);
  StepResult Do(const steps::Say& step);
  StepResult Do(const steps::Stored& step);
  StepResult Do(const steps::LogCount& step);
  StepResult Do(const steps::NoSecretInLog& step);
  StepResult Do(const steps::Purchases& step);

  engine::Engine* engine_;
  std::shared_ptr<engine::MemorySink> log_;
  Relaunch relaunch_;
  std::vector<std::shared_ptr<engine::LogSink>> sinks_;  // the log's first
  std::vector<engine::Subscription> attached_;
  ScenarioServers* servers_ = nullptr;
  std::optional<Wait> wait_;                                  // of the step begun, while it goes on
  std::vector<std::pair<std::string, std::string>> secrets_;  // what, value; each value once
};

// One check per kind of expectation, against the runner's game: nullopt when it holds, else what
// the game shows instead. An expect step visits each of its expectations with it, so a kind without
// its check does not compile. The match's checks are in scenario_match.cpp, the purse's and the
// loadout's in scenario_store.cpp.
struct ExpectationCheck {
  using Failure = std::optional<std::string>;
  const ScenarioRunner& runner;

  Failure operator()(const expect::Text& e) const;
  Failure operator()(const expect::Active& e) const;
  Failure operator()(const expect::Interactable& e) const;
  Failure operator()(const expect::Children& e) const;
  Failure operator()(const expect::Height& e) const;
  Failure operator()(const expect::Alpha& e) const;
  Failure operator()(const expect::X& e) const;
  Failure operator()(const expect::Log& e) const;
  Failure operator()(const expect::NoLog& e) const;
  Failure operator()(const expect::Volume& e) const;
  Failure operator()(const expect::Playing& e) const;
  Failure operator()(const expect::Texture& e) const;
  Failure operator()(const expect::Color& e) const;
  Failure operator()(const expect::Parent& e) const;
  Failure operator()(const expect::Coins& e) const;
  Failure operator()(const expect::Loadout& e) const;
};

}  // namespace fpsclient
