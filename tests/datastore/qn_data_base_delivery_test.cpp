#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data_store_fixture.h"
#include "fpsclient/datastore/qn_user_profile.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/scenes/scenes.h"
#include "support/hostile_server.h"

namespace fpsclient::datastore_testing {
namespace {

using testing_support::Hostility;

// The data store against a login server that reads each request and then drops the kept-alive
// connection: the saves that credit the player reach it once, never replayed by the library.
class DataStoreDeliveryTest : public DataStoreTest {
 protected:
  void SetUp() override {
    engine::EngineOptions options;
    options.frameTime = 0.25;
    Restart(options);
    engine::DeploymentSettings deployment;
    deployment.loginServer.hostPath = hostile.Url("/game");
    deployment.loginServer.secretKey = kSecretKey;
    deployment.loginSettings = nlohmann::json{{"checkBanInGame", false}};
    engine().SetDeployment(deployment);
    store = engine().CreateObject("DataBase")->AddComponent<qn_DataBase>();
    SignIn();
  }

  testing_support::HostileServer hostile;
};

TEST_F(DataStoreDeliveryTest, SavesThatCreditThePlayerAreNeverSentTwice) {
  const std::vector<std::pair<const char*, std::function<void()>>> saves = {
      {"statistics", [this] { store->SaveData(); }},
      {"coins", [this] { store->SaveNewCoins(5); }},
      {"coin purchase",
       [this] {
         store->SetCoinPurchase({"coins_100", 100, "r-1"});
       }},
      {"play time",
       [this] {
         engine::RunFrames(engine(), 1);  // a stretch started at time 0 reads as never started
         store->RecordTime();
         engine::RunFrames(engine(), 8);
         store->StopAndSaveTime();
       }},
  };
  for (auto& [name, save] : saves) {
    SCOPED_TRACE(name);
    // A plain exchange first leaves a kept-alive connection for the save to find.
    hostile.Behave(Hostility::None);
    store->GetUserInfo("ann");
    engine::RunUntilIdle(engine(), 1, 10);
    const int before = hostile.requests();
    hostile.Behave(Hostility::DropAfterReading);
    save();
    engine::RunUntilIdle(engine(), 1, 10);
    EXPECT_EQ(hostile.requests(), before + 1);
  }
}

// The profile window's changes of the account: sent again, a change that went through could be
// refused the second time and the player told it failed.
TEST_F(DataStoreDeliveryTest, TheProfilesChangesAreNeverSentTwice) {
  engine().SetBuildList(GameScenes());
  engine().LoadScene(std::string("Lobby"));
  engine::RunFrames(engine(), 3);
  qn_UserProfile* profile = qn_UserProfile::Instance();
  ASSERT_NE(profile, nullptr);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"nick name",
       [&] {
         profile->CurrentPassNick->text = "pw";
         profile->NewNickInput->text = "Abe";
         profile->ChangeName();
       }},
      {"password",
       [&] {
         profile->CurrentPassInput->text = "pw";
         profile->NewPassInput->text = "pw-new-123";
         profile->RePassInput->text = "pw-new-123";
         profile->ChangePass();
       }},
  };
  for (auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    hostile.Behave(Hostility::None);
    store->GetUserInfo("ann");
    engine::RunUntilIdle(engine(), 1, 10);
    const int before = hostile.requests();
    hostile.Behave(Hostility::DropAfterReading);
    change();
    engine::RunUntilIdle(engine(), 1, 10);
    EXPECT_EQ(hostile.requests(), before + 1);
  }
}

}  // namespace
}  // namespace fpsclient::datastore_testing
