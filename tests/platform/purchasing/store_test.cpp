#include "platform/purchasing/store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace {

using purchasing::ProcessingResult;
using purchasing::Store;

// Records what the store reports; answers purchases as told.
class Recorder : public purchasing::Listener {
 public:
  void OnInitialized(purchasing::Controller* c, purchasing::Extensions*) override {
    controller = c;
    events.push_back("started");
  }
  void OnInitializeFailed(purchasing::StartFailure error) override {
    events.push_back("start failed " + std::string(purchasing::ReasonName(error)));
  }
  ProcessingResult ProcessPurchase(const purchasing::PurchaseEvent& args) override {
    events.push_back("purchase " + args.purchasedProduct->definition.id);
    return answer;
  }
  void OnPurchaseFailed(purchasing::Product* p, purchasing::PurchaseFailure reason) override {
    events.push_back("failed " + (p ? p->definition.id : "") + " " +
                     std::string(purchasing::ReasonName(reason)));
  }
  purchasing::Controller* controller = nullptr;
  std::vector<std::string> events;
  ProcessingResult answer = ProcessingResult::Complete;
};

class StoreTest : public testing_support::EngineTest {
 protected:
  void Start(Recorder& listener) {
    purchasing::Configuration configuration(purchasing::Module::Standard());
    configuration.AddProduct("coins_500", purchasing::ProductType::Consumable);
    configuration.AddProduct("coins_1200", purchasing::ProductType::Consumable);
    Store::Initialize(&listener, configuration);
  }
  std::string PurchasesFile() { return data_.path() + "/storePurchases.json"; }
};

TEST_F(StoreTest, AnswersComeInALaterFrame) {
  Recorder listener;
  Start(listener);
  Start(listener);  // a second start while one is under way is not answered twice
  EXPECT_TRUE(listener.events.empty());
  engine::RunFrames(engine(), 2);
  ASSERT_EQ(listener.events, (std::vector<std::string>{"started"}));
  EXPECT_EQ(listener.controller->all().size(), 2u);
  listener.controller->InitiatePurchase(listener.controller->WithID("coins_500"));
  EXPECT_EQ(listener.events.size(), 1u);
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(listener.events.back(), "purchase coins_500");
  EXPECT_TRUE(Store::Current()->unconfirmed().empty());
}

TEST_F(StoreTest, APendingAnswerKeepsThePurchaseUntilConfirmedAcrossRestarts) {
  Recorder first;
  first.answer = ProcessingResult::Pending;
  Start(first);
  engine::RunFrames(engine(), 1);
  first.controller->InitiatePurchase(first.controller->WithID("coins_1200"));
  engine::RunFrames(engine(), 1);
  ASSERT_EQ(Store::Current()->unconfirmed().size(), 1u);

  Restart();
  Recorder second;
  second.answer = ProcessingResult::Pending;
  Start(second);
  engine::RunFrames(engine(), 1);
  ASSERT_EQ(second.events, (std::vector<std::string>{"started", "purchase coins_1200"}));
  purchasing::Product* product = second.controller->WithID("coins_1200");
  EXPECT_FALSE(product->transactionID.empty());
  EXPECT_NE(product->receipt.find(product->transactionID), std::string::npos);
  second.controller->ConfirmPendingPurchase(product);
  second.controller->ConfirmPendingPurchase(product);
  EXPECT_EQ(Store::Current()->confirmed().size(), 1u);

  Restart();
  Recorder third;
  Start(third);
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(third.events, (std::vector<std::string>{"started"}));
}

TEST_F(StoreTest, AnUnreadablePurchaseFileIsWarnedAboutAndStartsEmpty) {
  std::ofstream(PurchasesFile()) << "{\"unconfirmed\": 3";
  Restart();
  Recorder listener;
  Start(listener);
  engine::RunFrames(engine(), 1);
  EXPECT_TRUE(Logged("is unreadable"));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"started"}));
}

TEST_F(StoreTest, ATaughtStartFailureAndPurchaseOutcomesAreReportedWithTheirReasons) {
  Recorder listener;
  Store::Current()->FailNextStart(purchasing::StartFailure::PurchasingUnavailable);
  Start(listener);
  engine::RunFrames(engine(), 1);
  Start(listener);
  engine::RunFrames(engine(), 1);
  Store::Current()->SetOutcome(
      "coins_500", {Store::Outcome::Kind::Fail, purchasing::PurchaseFailure::SignatureInvalid});
  listener.controller->InitiatePurchase(listener.controller->WithID("coins_500"));
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"start failed PurchasingUnavailable", "started",
                                      "failed coins_500 SignatureInvalid"}));
  EXPECT_TRUE(Store::Current()->unconfirmed().empty());
}

}  // namespace
