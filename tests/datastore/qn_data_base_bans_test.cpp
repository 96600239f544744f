/*
 * Checks how the data store asks the login server about bans and what it does with the reply.
 * Signing in starts a repeating timer whose checks go to the scripted server, and a reply that
 * means a ban makes the store request scene 0. The tests set the scripted answer first, then
 * advance engine time, then look at the requests, the log and the last scene asked for. A lookup
 * of the user and a ban of the local account are driven directly, without waiting for the timer.
 */
#include <gtest/gtest.h>

#include <string>

#include "data_store_fixture.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/platform/engine/runner.h"

namespace fpsclient {

namespace {

using datastore_testing::DataStoreTest;
using datastore_testing::Hash;
using testing_support::ScriptedAnswer;

class BanCheckTest : public DataStoreTest {
 protected:
  // Takes the place of the base set-up, which turns ban checks off. The interval is 30 seconds and
  // the server answers "no" until a test says otherwise.
  void SetUp() override {
    Start({{"checkBanInGame", true}, {"banCheckInterval", 30}});
    server.Answer(Path("banlist"), 200, "no");
  }
  // Looks at the last scene requested, not at the one running; with no request so far it is false.
  bool LoadedSceneZero() const {
    auto scene = engine_->lastSceneRequest();
    return scene && *scene == engine::SceneRequest(0);
  }
};

TEST_F(BanCheckTest, TheFirstCheckComesOneIntervalAfterSignInAndThenRepeats) {
  SignIn();
  // The samples lie half a second off the 30-second marks, so the frame on which a check fires
  // cannot tip the count: none at 29.5, one at 30.5 and still at 59.5, two at 60.5, four at 120.5.
  engine::RunSeconds(engine(), 29.5);
  EXPECT_EQ(server.Count(Path("banlist")), 0u);
  engine::RunSeconds(engine(), 1);
  ASSERT_EQ(server.Count(Path("banlist")), 1u);
  engine::RunSeconds(engine(), 29);
  EXPECT_EQ(server.Count(Path("banlist")), 1u);
  engine::RunSeconds(engine(), 1);
  EXPECT_EQ(server.Count(Path("banlist")), 2u);
  engine::RunSeconds(engine(), 60);
  EXPECT_EQ(server.Count(Path("banlist")), 4u);
  EXPECT_EQ(server.RequestsTo(Path("banlist"))[0].body, "typ=1&name=ann");
  EXPECT_FALSE(LoadedSceneZero());
}

TEST_F(BanCheckTest, AFailedCheckStopsTheChecksUntilTheNextSignIn) {
  // A dropped connection, and a 500 whose body says "yes": the status is judged before the body,
  // so the second is a failure and not a ban.
  const ScriptedAnswer failures[] = {{200, "", "text/plain", {}, true}, {500, "yes"}};
  for (const auto& failure : failures) {
    server.ClearRequests();
    server.Answer(Path("banlist"), failure);
    SignIn();
    engine::RunSeconds(engine(), 31);
    ASSERT_EQ(server.Count(Path("banlist")), 1u);
    EXPECT_FALSE(store->IsInvoking(qn_DataBase::kBanTimer));
    server.Answer(Path("banlist"), 200, "no");
    // Long enough for four more checks, had the timer survived the failure.
    engine::RunSeconds(engine(), 120);
    EXPECT_EQ(server.Count(Path("banlist")), 1u);
    EXPECT_FALSE(LoadedSceneZero());
  }
  EXPECT_TRUE(LoggedAt(engine::LogLevel::Error, "HTTP/1.1 500"));
  SignIn();
  engine::RunSeconds(engine(), 31);
  // The requests were last cleared at the start of the second failure case, so this is its one
  // failed check plus the new one.
  EXPECT_EQ(server.Count(Path("banlist")), 2u);
}

struct BanReplyCase {
  const char* reply;
  bool banned;
};

// The match is a case-sensitive search for "yes" within the reply, so "user: yes!" bans while
// "Yes" and "y e s" do not.
TEST_F(BanCheckTest, AReplyHoldingYesAnywhereSendsThePlayerToTheFirstScene) {
  const BanReplyCase cases[] = {
      {"yes", true}, {"user: yes!", true}, {"no", false}, {"y e s", false}, {"Yes", false}};
  SignIn();
  for (const auto& c : cases) {
    server.Answer(Path("banlist"), 200, c.reply);
    logs().entries.clear();
    // Makes scene 1 the last request, so that a ban in an earlier case cannot pass for one in this
    // case.
    engine().LoadScene(1);
    engine::RunSeconds(engine(), 30);
    engine::RunUntilIdle(engine(), 1);
    EXPECT_EQ(LoadedSceneZero(), c.banned) << c.reply;
    EXPECT_EQ(Logged("You're banned"), c.banned) << c.reply;
    // A ban does not sign the player out, and the store lives on to check again.
    EXPECT_TRUE(store->isLogged) << c.reply;
    EXPECT_EQ(qn_DataBase::Instance(), store) << c.reply;
    EXPECT_TRUE(store->IsInvoking(qn_DataBase::kBanTimer)) << c.reply;
  }
}

// The name passed in is not what goes out: the request names the signed-in player. A failed lookup
// stops the check timer, just as a failed check does.
TEST_F(BanCheckTest, TheUserLookupNamesTheSignedInPlayerAndReadsItsBanState) {
  server.Answer(Path("requestuser"), 200, "yes");
  SignIn();
  store->GetUserInfo("someone else");
  engine::RunUntilIdle(engine());
  auto requests = server.RequestsTo(Path("requestuser"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, "typ=2&name=ann");
  EXPECT_TRUE(Logged("You banned"));
  EXPECT_TRUE(LoadedSceneZero());

  server.Answer(Path("requestuser"), 404, "");
  store->GetUserInfo("ann");
  engine::RunUntilIdle(engine());
  EXPECT_FALSE(store->IsInvoking(qn_DataBase::kBanTimer));
}

struct SelfBanCase {
  const char* what;
  ScriptedAnswer answer;
  int updates;
  engine::LogLevel level;
  // Empty text matches any entry of the given level.
  const char* logged;
};

// Every outcome leads to the first scene, but only status 200 with "success" raises the update
// event; the same word under a 500 does not.
TEST_F(BanCheckTest, BanningTheLocalAccountAlwaysEndsInTheFirstScene) {
  const SelfBanCase cases[] = {
      {"banned", {200, "success"}, 1, engine::LogLevel::Normal, "Banned"},
      {"server error", {500, "success"}, 0, engine::LogLevel::Error, "HTTP/1.1 500"},
      {"other reply", {200, "not allowed"}, 0, engine::LogLevel::Normal, "not allowed"},
      {"dropped connection", {200, "", "text/plain", {}, true}, 0, engine::LogLevel::Error, ""},
  };
  SignIn();
  CountUpdates();
  for (const auto& c : cases) {
    updates = 0;
    logs().entries.clear();
    server.ClearRequests();
    server.Answer(Path("ban"), c.answer);
    engine().LoadScene(1);
    engine::RunFrames(engine(), 1);
    store->BanLocalUser("cheating & lying");
    engine::RunUntilIdle(engine());
    EXPECT_TRUE(LoadedSceneZero()) << c.what;
    EXPECT_EQ(updates, c.updates) << c.what;
    EXPECT_TRUE(LoggedAt(c.level, c.logged)) << c.what;
    auto requests = server.RequestsTo(Path("ban"));
    ASSERT_EQ(requests.size(), 1u) << c.what;
    // The reason is form-encoded, so its ampersand travels as %26 and does not start a new field.
    // The hash covers the login name.
    EXPECT_EQ(
        requests[0].body,
        "name=ann&reason=cheating+%26+lying&myIP=10.0.0.7&mBy=Admin&type=1&hash=" + Hash("ann"))
        << c.what;
    EXPECT_EQ(requests[0].form.count("typ"), 0u) << c.what;
  }
}

}  // namespace

}  // namespace fpsclient
