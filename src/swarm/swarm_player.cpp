#include "fpsclient/swarm/swarm_player.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace fpsclient::swarm::detail {

namespace {

std::uint64_t Micros(Clock::duration d) {
  return static_cast<std::uint64_t>(
      std::max<Clock::rep>(0, std::chrono::duration_cast<std::chrono::microseconds>(d).count()));
}

// How the report names an exchange's failure; empty when it was answered.
std::string ErrorName(const engine::ExchangeEnd& end) {
  switch (end.kind) {
    case engine::WebErrorKind::None:
      return {};
    case engine::WebErrorKind::RefusedByPolicy:
      return "refused by policy";
    case engine::WebErrorKind::Connection:
      return "connection";
    case engine::WebErrorKind::TimeOut:
      return "time out";
    case engine::WebErrorKind::Tls:
      return "tls";
    case engine::WebErrorKind::HttpStatus:
      return "http " + std::to_string(end.status);
  }
  return "connection";
}

}  // namespace

Part::Part(const SwarmPlan& plan, Clock::time_point frames)
    : plan(plan), frames(frames), poll(epoll_create1(EPOLL_CLOEXEC)) {
  report.steps.resize(plan.scenario.steps.size());
}

Clock::time_point Part::FrameAtOrBefore(Clock::time_point t) const {
  if (plan.frameTime <= Clock::duration::zero()) return t;
  Clock::duration since = (t - frames) % plan.frameTime;
  if (since < Clock::duration::zero()) since += plan.frameTime;
  return t - since;
}

Part::~Part() {
  if (poll >= 0) close(poll);
}

void Part::Exchange(const engine::ExchangeEnd& end) {
  RequestStats& stats = report.requests[engine::ExchangeKey(end.method, end.url)];
  stats.latency.Record(static_cast<std::uint64_t>(std::max(0.0, end.seconds) * 1e6 + 0.5));
  if (end.kind != engine::WebErrorKind::None) {
    ++stats.errors[ErrorName(end)];
    live.errors.fetch_add(1, std::memory_order_relaxed);
  }
  const auto second = static_cast<std::size_t>(
      std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - plan.began).count());
  if (report.requestsPerSecond.size() <= second) report.requestsPerSecond.resize(second + 1);
  ++report.requestsPerSecond[second];
  live.requests.fetch_add(1, std::memory_order_relaxed);
}

Player::Player(Part& part, std::uint64_t index, Clock::time_point startAt)
    : part_(part), plan_(part.plan), due_(startAt), index_(index) {}

Player::~Player() {
  EndGame();
}

void Player::EndGame() {
  // The play goes before its runner, the runner before the game it runs on.
  play_.reset();
  runner_.reset();
  if (game_) epoll_ctl(part_.poll, EPOLL_CTL_DEL, game_->engine().http().pollDescriptor(), nullptr);
  engine_ = nullptr;
  game_.reset();
}

void Player::Ready() {
  if (engine_) engine_->http().Drive();
}

void Player::Tick(Clock::time_point now) {
  if (!engine_) return Start(now);
  engine_->Frame();
  Play(now);
}

void Player::Start(Clock::time_point now) {
  ++part_.report.started;
  part_.live.started.fetch_add(1, std::memory_order_relaxed);
  failed_ = false;
  if (auto why = Prepare()) {
    broken_ = true;
    Failed(0, std::move(*why));
    return EndPlay(now);
  }
  if (!Launch()) {
    broken_ = true;  // nor would it start at a play again
    Failed(0, "the game did not start: " + launchError_);
    return EndPlay(now);
  }
  runner_ = std::make_unique<ScenarioRunner>(game_->engine(), [this] { return Launch(); });
  if (plan_.options.servers) {
    if (ScenarioServers* servers = plan_.options.servers(index_)) runner_->UseServers(*servers);
  }
  // The player's fixtures are set up already.
  play_ = std::make_unique<ScenarioPlay>(
      *runner_, files_, *this, [](const ScenarioFile&, int) { return engine::Result<void>(); });
  // Its frames count from its game's start, which took a while; the first comes at the thread's
  // next frame time.
  const Clock::time_point started = Clock::now();
  due_ = part_.FrameAtOrBefore(started);
  Play(started);
}

std::optional<std::string> Player::Prepare() {
  if (prepared_) return std::nullopt;
  // Once a player: its later plays go on from what the first left on the servers and the phone.
  prepared_ = true;
  const SwarmOptions& options = plan_.options;
  engine::Result<Scenario> scenario = ScenarioForPlayer(options.scenarioText, index_);
  if (!scenario) return scenario.error().message;
  if (options.fixtures) {
    if (auto set = options.fixtures(index_, *scenario); !set) return set.error().message;
  }
  files_.push_back(ScenarioFile{"", std::move(*scenario)});
  options_ = options.game;
  options_.dataFolder = options.dataRoot + "/player-" + std::to_string(index_);
  options_.simulatedClock = false;
  options_.onExchange = [this, also = options.game.onExchange](const engine::ExchangeEnd& end) {
    part_.Exchange(end);
    if (also) also(end);
  };
  if (options.forPlayer) options.forPlayer(index_, options_);
  return std::nullopt;
}

engine::Engine* Player::Launch() {
  // A restart ends the running game first.
  if (game_) epoll_ctl(part_.poll, EPOLL_CTL_DEL, game_->engine().http().pollDescriptor(), nullptr);
  engine_ = nullptr;
  game_.reset();
  // From a copy: the next launch takes the same options again.
  engine::Result<std::unique_ptr<Game>> made = Game::Create(options_);
  if (!made) {
    launchError_ = made.error().message;
    return nullptr;
  }
  game_ = std::move(*made);
  engine_ = &game_->engine();
  epoll_event ready{};
  ready.events = EPOLLIN;
  ready.data.ptr = this;
  epoll_ctl(part_.poll, EPOLL_CTL_ADD, game_->engine().http().pollDescriptor(), &ready);
  return &game_->engine();
}

void Player::Play(Clock::time_point now) {
  const bool going = play_->Continue();
  if (!going && !failed_ && !play_->result())
    Failed(play_->step(), play_->result().error().message);
  if (!going || failed_ || !engine_) return EndPlay(now);
  // On the real clock at the game's frame time; a thread that fell behind does not catch up, and
  // keeps to its frame times.
  due_ += plan_.frameTime;
  if (due_ < now) due_ = part_.FrameAtOrBefore(now);
}

void Player::Before(const ScenarioStep&, int number, ScenarioRunner& runner) {
  stepBegan_ = Clock::now();
  const auto i = static_cast<std::size_t>(number - 1);
  StepStats& stats = part_.report.steps[i];
  // Named from the scenario as written, so every player's step has one name.
  if (stats.step.empty()) stats.step = runner.Describe(plan_.scenario.steps[i]);
}

void Player::After(const ScenarioStep&, int number, const StepResult& result, ScenarioRunner&) {
  part_.report.steps[static_cast<std::size_t>(number - 1)].time.Record(
      Micros(Clock::now() - stepBegan_));
  if (!result.failures.empty()) Failed(number, result.failures.front());
}

void Player::Failed(int step, std::string message) {
  if (failed_) return;
  failed_ = true;
  part_.report.failures.push_back(PlayerFailure{index_, step, std::move(message)});
}

void Player::EndPlay(Clock::time_point now) {
  if (failed_) {
    ++part_.report.failed;
    part_.live.failed.fetch_add(1, std::memory_order_relaxed);
  } else {
    ++part_.report.done;
    part_.live.done.fetch_add(1, std::memory_order_relaxed);
  }
  EndGame();
  // Players play again until the duration has passed; a player that could not be set up or
  // started has nothing to play again.
  const bool again = plan_.stopAt && now < *plan_.stopAt && !broken_;
  if (!again) over_ = true;
  due_ = now;
}

void Player::Stop() {
  if (game_) {
    ++part_.report.stopped;
    EndGame();
  }
  over_ = true;
}

}  // namespace fpsclient::swarm::detail
