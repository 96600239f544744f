#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/temp_folder.h"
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

}  // namespace

}  // namespace fpsclient
