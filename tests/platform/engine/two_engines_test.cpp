#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/per_run.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/scripted_server.h"

namespace fpsclient {

namespace {

using engine::Engine;
using engine::Task;

class Host : public engine::Behaviour {};

// One engine with a sink on its log and one behaviour to own tasks and timers.
struct Side {
  explicit Side(double frameTime) {
    engine::EngineOptions options;
    options.persistentDataPath = data.path();
    options.frameTime = frameTime;
    engine = std::make_unique<Engine>(options);
    logging = engine->log().AddSink(logs);
    host = engine->CreateObject("host")->AddComponent<Host>();
  }
  engine::TempFolder data;
  std::unique_ptr<Engine> engine;
  std::shared_ptr<engine::MemorySink> logs = std::make_shared<engine::MemorySink>();
  engine::Subscription logging;
  Host* host = nullptr;
};

// Records, at each resumption, which engine was current and which frame it was running.
Task Tick(std::string name, std::vector<std::string>& seen, int steps) {
  for (int i = 0; i < steps; ++i) {
    co_await engine::NextFrame();
    Engine* e = Engine::Current();
    seen.push_back(name + "@" + std::to_string(e->frameCount()));
    engine::Debug::Log(name + " step");
  }
  co_await engine::WaitSeconds(0.5);
  seen.push_back(name + " waited");
}

TEST(TwoEnginesTest, TasksAndTimersKeepToTheirOwnEngineWhileFramesInterleave) {
  Side a(1.0 / 60), b(0.1);  // b is current: it was constructed last
  ASSERT_EQ(Engine::Current(), b.engine.get());

  std::vector<std::string> seen;
  // Started from outside any frame while b is current: a's task still belongs to a.
  a.host->StartCoroutine(Tick("a", seen, 2));
  b.host->StartCoroutine(Tick("b", seen, 1));
  int aTimer = 0, bTimer = 0;
  a.host->InvokeRepeating("beat", 0.1, 0.1, [&] { ++aTimer; });
  b.host->InvokeRepeating("beat", 0.1, 0.1, [&] { ++bTimer; });

  a.engine->Frame();
  b.engine->Frame();
  a.engine->Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"a@1", "b@1", "a@2"}));
  EXPECT_EQ(a.engine->frameCount(), 2);
  EXPECT_EQ(b.engine->frameCount(), 1);
  EXPECT_TRUE(a.logs->Contains("a step"));
  EXPECT_FALSE(a.logs->Contains("b step"));
  EXPECT_TRUE(b.logs->Contains("b step"));
  EXPECT_FALSE(b.logs->Contains("a step"));

  // b's 0.1 s frames fire its timer and end its wait long before a's clock gets there.
  for (int i = 0; i < 6; ++i)
    b.engine->Frame();
  EXPECT_EQ(bTimer, 7);  // 0.1 s to 0.7 s
  EXPECT_EQ(aTimer, 0);
  EXPECT_EQ(seen.back(), "b waited");
  EXPECT_TRUE(engine::RunSeconds(*a.engine, 0.55));
  EXPECT_EQ(aTimer, 5);
  EXPECT_EQ(bTimer, 7);
  EXPECT_EQ(seen.back(), "a waited");

  // a goes first; b and its timer go on, and b is current again.
  a.engine.reset();
  EXPECT_EQ(Engine::Current(), b.engine.get());
  b.engine->Frame();
  EXPECT_EQ(bTimer, 8);
}

Task Fetch(std::string url, std::string& text) {
  auto request = engine::WebRequest::Get(std::move(url));
  co_await request->Send();
  text = request->text();
}

TEST(TwoEnginesTest, ARequestGoesThroughTheHttpClientOfItsTasksEngine) {
  testing_support::ScriptedServer server;
  server.Answer("/a", 200, "for a");
  Side a(1.0 / 60), b(1.0 / 60);
  std::string text;
  a.host->StartCoroutine(Fetch(server.Url("/a"), text));
  EXPECT_EQ(a.engine->http().pending(), 1u);
  EXPECT_EQ(b.engine->http().pending(), 0u);
  engine::RunFrames(*b.engine, 3);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(engine::RunUntil(*a.engine, [&] { return !text.empty(); }));
  EXPECT_EQ(text, "for a");
}

// The current engine is the thread's: one made on another thread is never current here, and a
// scope makes an engine current for as long as it lives.
TEST(TwoEnginesTest, EachThreadHasTheEnginesItMadeAndAScopeMakesOneCurrent) {
  Side a(1.0 / 60);
  Engine* onTheOtherThread = reinterpret_cast<Engine*>(1);
  Engine* madeThere = nullptr;
  Engine* currentThere = nullptr;
  std::thread other([&] {
    onTheOtherThread = Engine::Current();
    Side b(1.0 / 60);
    madeThere = b.engine.get();
    currentThere = Engine::Current();
  });
  other.join();
  EXPECT_EQ(onTheOtherThread, nullptr);
  EXPECT_EQ(currentThere, madeThere);
  EXPECT_EQ(Engine::Current(), a.engine.get());

  Side c(1.0 / 60);
  EXPECT_EQ(Engine::Current(), c.engine.get());
  {
    Engine::Scope current(*a.engine);
    EXPECT_EQ(Engine::Current(), a.engine.get());
    {
      Engine::Scope inner(*c.engine);
      EXPECT_EQ(Engine::Current(), c.engine.get());
    }
    EXPECT_EQ(Engine::Current(), a.engine.get());
  }
  EXPECT_EQ(Engine::Current(), c.engine.get());
}

// A class-wide value of each kind is the current engine's, made on first use.
TEST(TwoEnginesTest, PerRunAndPerGameValuesAreTheCurrentEnginesOwn) {
  static engine::PerRun<std::string> perRun;
  static const engine::PerGame<std::string> perGame{};
  int made = 0;
  const auto make = [&] {
    ++made;
    return std::make_unique<std::string>("made");
  };
  EXPECT_EQ(perRun.Get(make), nullptr);  // no engine: none
  Side a(1.0 / 60), b(1.0 / 60);
  *perRun.Get(make) = "b's";
  *perGame = "b's";
  {
    Engine::Scope current(*a.engine);
    EXPECT_EQ(*perRun.Get(make), "made");
    EXPECT_EQ(*perGame, "");
    *perGame = "a's";
  }
  EXPECT_EQ(*perRun.Get(make), "b's");
  EXPECT_EQ(*perGame, "b's");
  EXPECT_EQ(made, 2);
  {
    Engine::Scope current(*a.engine);
    EXPECT_EQ(*perGame, "a's");
  }
  // While make gives none, each call tries again.
  static engine::PerRun<int> refused;
  int tries = 0;
  const auto none = [&] {
    ++tries;
    return std::unique_ptr<int>();
  };
  EXPECT_EQ(refused.Get(none), nullptr);
  EXPECT_EQ(refused.Get(none), nullptr);
  EXPECT_EQ(tries, 2);
}

// The game's state goes with its engine, newest value first, after the scenes (whose objects may
// still reach it while they are destroyed) and while the engine is still current.
TEST(TwoEnginesTest, TheStateGoesWithItsEngineNewestFirstAfterTheScenes) {
  static const char kFirst = 0, kSecond = 0;  // the values' keys
  std::vector<std::string> gone;
  struct Value {
    std::vector<std::string>* gone;
    std::string name;
    Engine* owner;
    engine::Ref<Host> host;
    ~Value() {
      gone->push_back(name + (Engine::Current() == owner ? " in its engine" : " elsewhere") +
                      (host ? ", host alive" : ", host gone"));
    }
  };
  struct Watcher : engine::Behaviour {
    std::vector<std::string>* gone = nullptr;
    engine::Subscription listening;
    void OnDestroy() override {
      gone->push_back(engine::GameState::OfCurrent().Find<Value>(&kFirst) ? "scene, state kept"
                                                                          : "scene, state gone");
    }
  };
  static const engine::PerGame<engine::Event<int>> event{};
  Side other(1.0 / 60);
  {
    Side a(1.0 / 60);
    engine::GameState& state = a.engine->state();
    state.Keep(&kFirst, std::unique_ptr<Value>(new Value{&gone, "first", a.engine.get(), a.host}));
    state.Keep(&kSecond,
               std::unique_ptr<Value>(new Value{&gone, "second", a.engine.get(), a.host}));
    auto* watcher = a.engine->CreateObject("watcher")->AddComponent<Watcher>();
    watcher->gone = &gone;
    watcher->listening = event->AddListener([](int) {});
    EXPECT_EQ(event->count(), 1u);
    a.engine.reset();
  }
  EXPECT_EQ(gone, (std::vector<std::string>{"scene, state kept", "second in its engine, host gone",
                                            "first in its engine, host gone"}));
  EXPECT_EQ(event->count(), 0u);  // other's event never had a listener
}

}  // namespace

}  // namespace fpsclient
