/*
 * Checks a callable that binds a component and a member function: it forwards its arguments while
 * the component lives and does nothing after the component is destroyed. Screen counts calls in a
 * static as well as in itself, since the instance cannot be read once it is gone.
 */
#include "fpsclient/platform/engine/weak_call.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

class Screen : public engine::Behaviour {
 public:
  void OnAnswer(bool status, std::unique_ptr<int> record, const std::string& text) {
    ++answered;
    calls += status ? 1 : 0;
    last = text + (record ? std::to_string(*record) : "");
  }
  static inline int answered = 0;  // counts calls that reached any screen, live or not
  int calls = 0;
  std::string last;
};

class WeakCallTest : public testing_support::EngineTest {};

TEST_F(WeakCallTest, CallsTheMemberWithItsArgumentsWhileTheComponentLives) {
  auto* screen = engine().CreateObject("screen")->AddComponent<Screen>();
  auto call = engine::WeakCall(screen, &Screen::OnAnswer);
  call(true, std::make_unique<int>(7), "record ");  // a move-only argument is passed on
  EXPECT_EQ(screen->calls, 1);
  EXPECT_EQ(screen->last, "record 7");
}

TEST_F(WeakCallTest, DoesNothingOnceTheComponentIsDestroyed) {
  auto* object = engine().CreateObject("screen");
  // std::function needs a copyable target, so this also requires the weak call to be copyable.
  std::function<void(bool, std::unique_ptr<int>, const std::string&)> call =
      engine::WeakCall(object->AddComponent<Screen>(), &Screen::OnAnswer);
  engine().Destroy(object);
  engine().Frame();
  // The static count may carry over from other tests, so only its change matters.
  const int before = Screen::answered;
  call(true, nullptr, "late");
  EXPECT_EQ(Screen::answered, before);
}

}  // namespace

}  // namespace fpsclient
