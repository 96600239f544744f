/*
 * Follows the login controller from its start sequence through sign-in, refusals, failures and
 * remembered credentials to sign-out. The fixture has already run one successful start before a
 * test body begins, so a test that needs another start reply or setting scripts it and calls Start
 * again. That clears the recorded requests but leaves the scripted replies until they are
 * replaced. Results are read from the scene, the data store, the log and the requests the server
 * received.
 */
#include <fstream>
#include <sstream>

#include "fpsclient/kit/login_settings.h"
#include "fpsclient/kit/player_shop_data.h"
#include "fpsclient/login/qn_vessa_loading_window.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/text_cut.h"
#include "fpsclient/platform/net/network_service.h"
#include "login_fixture.h"

namespace fpsclient::login_testing {
namespace {

using Status = LoginUserInfo::Status;

// This window has its own singleton and is separate from the LoadingUI object, which covers the
// screen while a sign-in runs. The instance is dereferenced unchecked, so a scene holding the
// window must be loaded.
bool LoadingWindowShown() {
  return qn_VessaLoadingWindow::Instance()->isShowing();
}

TEST_F(LoginTest, TheStartFadesInAndOffersGuestPlayThatWorksOnceTheClientIsCleared) {
  EXPECT_EQ(engine().Find("FadeAlpha")->GetComponent<engine::CanvasGroup>()->alpha, 0);
  EXPECT_EQ(login().CurrentIp(), "10.0.0.7");
  EXPECT_FALSE(LoadingWindowShown());
  EXPECT_TRUE(Shown("Panel0"));
  EXPECT_FALSE(Shown("AdminPanelButon"));
  ASSERT_TRUE(Shown("GuestButton"));
  EXPECT_TRUE(Interactable("GuestButton"));
  ASSERT_EQ(server.Count(Path("banlist")), 1u);
  EXPECT_EQ(server.RequestsTo(Path("banlist"))[0].form.at("ip"), "10.0.0.7");

  Tap("GuestButton");
  Idle();
  EXPECT_TRUE(store().isGuest);
  EXPECT_EQ(engine().activeScene()->name(), "Lobby");
}

TEST_F(LoginTest, WithoutBanDetectionTheGuestButtonIsShownUsable) {
  // No ban request goes out here, so no reply can clear the client; the button has to be usable
  // without one.
  Start({{"detectBan", false}});
  EXPECT_EQ(server.Count(Path("banlist")), 0u);
  ASSERT_TRUE(Shown("GuestButton"));
  EXPECT_TRUE(Interactable("GuestButton"));
}

TEST_F(LoginTest, ABannedClientGetsTheBanScreenAndNoGuestPlay) {
  // The fixture's first start was already answered with "no", so the new answer takes effect
  // through a second start.
  server.Answer(Path("banlist"), 200, "yes");
  Start();
  EXPECT_TRUE(Shown("BanScreen"));
  EXPECT_FALSE(Shown("GuestButton"));
}

TEST_F(LoginTest, AnOutdatedVersionStopsTheStart) {
  // The second field is the game version the server expects. The client's is 1.0, so a lower
  // number from the server also counts as outdated, and the start ends before the ban check.
  server.Answer(Path("init"), 200, "10.0.0.7|0.9");
  Start();
  EXPECT_TRUE(Shown("OutdatedUI"));
  EXPECT_FALSE(LoadingWindowShown());
  EXPECT_FALSE(Shown("GuestButton"));
  EXPECT_EQ(server.Count(Path("banlist")), 0u);
  EXPECT_TRUE(Logged("Outdated version: 1.0 - 0.9"));
}

TEST_F(LoginTest, AStartReplyWithoutAVersionLeavesNoStuckScreen) {
  // Without the second field there is no version to compare. The loading window must still close,
  // and a sign-in must still work afterwards.
  server.Answer(Path("init"), 200, "10.0.0.7");
  Start();
  EXPECT_FALSE(LoadingWindowShown());
  EXPECT_TRUE(Logged("holds no game version"));
  server.Answer(Path("login"), 200, SignInReply());
  SignIn();
  EXPECT_TRUE(login().isLogin);
}

TEST_F(LoginTest, AFailedStartRequestKeepsTheLoadingWindowUp) {
  // Unlike a reply that lacks its version, a failed request leaves the window up, and the guest
  // button is not offered.
  server.Answer(Path("init"), 500, "down");
  Start();
  EXPECT_TRUE(LoadingWindowShown());
  EXPECT_FALSE(Shown("GuestButton"));
}

TEST_F(LoginTest, ASignInHandsTheAccountToTheDataStoreAndWelcomesThePlayer) {
  server.Answer(Path("login"), 200, SignInReply());
  SignIn("ann", "pw-ann-1");
  const auto sent = server.RequestsTo(Path("login"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "name=ann&password=pw-ann-1");

  EXPECT_EQ(Text("LogText"), "Sign In success!");
  EXPECT_EQ(Text("LoginSuccessText"), "Welcome <b>Ann</b>");
  EXPECT_EQ(Text("SignedInName"), "Ann");
  EXPECT_TRUE(Shown("Panel3"));
  EXPECT_FALSE(Shown("Panel0"));
  EXPECT_FALSE(Shown("AdminPanelButon"));
  EXPECT_FALSE(Shown("LoadingUI"));
  EXPECT_FALSE(login().isRequesting);
  EXPECT_TRUE(login().isLogin);
  ASSERT_TRUE(store().LocalUser);
  EXPECT_EQ(store().LocalUser->ID, 42);
  EXPECT_EQ(store().LocalUser->IP, "10.0.0.7");
  EXPECT_EQ(store().CacheAccessToken, "pw-ann-1");
  EXPECT_TRUE(store().isLogged);
  EXPECT_EQ(net::NetworkService::LocalNickName(), "Ann");
  EXPECT_FALSE(Logged("pw-ann-1"));
}

// The shop record is the kit's: the login controller hands its reader to the account record.
TEST_F(LoginTest, ASignedInAccountCarriesWhatThePlayerBought) {
  // The fifteenth field holds the purchases, with "-" after each entry. Of "0,3" and "2,1", the
  // second is the one that the check for a PlayerSkin with number 1 finds.
  server.Answer(
      Path("login"), 200,
      "success|ann|Ann|3|2|100|3660|0|42|bob/cy|250|10.0.0.9|a@b.in|2026-01-01|0,3-2,1-|");
  SignIn("ann", "pw-ann-1");
  ASSERT_TRUE(store().LocalUser);
  ASSERT_TRUE(store().LocalUser->ShopData);
  EXPECT_EQ(store().LocalUser->ShopData->rawPurchases, "0,3-2,1-");
  EXPECT_TRUE(store().LocalUser->ShopData->IsPurchased(ShopItemType::PlayerSkin, 1));
}

TEST_F(LoginTest, OnlyAdministratorsAndModeratorsGetTheAdminButton) {
  // Status 3 is among the cases because a check for any status above 0 would wrongly show the
  // button for it.
  const std::pair<int, bool> cases[] = {{0, false}, {1, true}, {2, true}, {3, false}};
  for (auto [status, shown] : cases) {
    // A sign-in leaves the player on Panel3, so each status needs a fresh start to get back to the
    // sign-in form.
    Start({{"detectBan", false}});
    server.Answer(Path("login"), 200, SignInReply(status));
    SignIn();
    EXPECT_TRUE(Shown("Panel3")) << "status " << status;
    EXPECT_EQ(Shown("AdminPanelButon"), shown) << "status " << status;
  }
}

TEST_F(LoginTest, ARefusalShowsTheMessageOfItsCode) {
  // " 2 " shows that blanks around a code are dropped before it is looked up. 12 is a number
  // without a message of its own, while "nope" is no number and is shown as it came.
  const std::pair<std::string, std::string> cases[] = {
      {"1", "User with this name not exist"},
      {" 2 ", "Password is incorrect!"},
      {"12", "Error code not define: 12"},
      {"nope", "Unknown error: nope"},
  };
  // No restart is needed between the cases: a refusal leaves the sign-in panel up and clears the
  // request flag, so the next try goes through.
  for (const auto& [reply, message] : cases) {
    server.Answer(Path("login"), 200, reply);
    SignIn();
    EXPECT_EQ(Text("LogText"), message) << "reply " << reply;
    EXPECT_TRUE(Shown("Panel0"));
    EXPECT_FALSE(Shown("LoadingUI"));
    EXPECT_FALSE(login().isRequesting);
  }
}

// A login server may answer with megabytes: a screen shows a few hundred characters of its text
// and the log its first 64 KiB, each cut at a character.
TEST_F(LoginTest, AnOversizedReplyIsCutOnTheScreenAndInTheLog) {
  // Each case looks for a shortened reply in the log, the successful sign-in included, so the
  // start turns fullLogs on.
  Start({{"fullLogs", true}});
  const std::string huge(4 << 20, 'x');
  const std::string ellipsis = "\u2026";
  struct Case {
    const char* what;
    std::string reply;
    const char* widget;
    std::string shownStart;
  };
  const Case cases[] = {
      {"a refusal", huge, "LogText", "Unknown error: xxx"},
      {"a field that is not a number", "success|ann|Ann|" + huge + "|2|100|3660|0|42||250|ip||||",
       "LogText", "The sign-in reply's kills is not a number: \"xxx"},
      // Last: the player is signed in after it.
      {"a nick name", SignInReply(0, huge), "SignedInName", "xxx"},
  };
  for (const Case& c : cases) {
    // Without this, a shortened entry from an earlier case could satisfy the check for the current
    // one.
    logs().entries.clear();
    server.Answer(Path("login"), 200, c.reply);
    SignIn();
    const std::string shown = Text(c.widget);
    // The ellipsis counts as one of the shown characters but takes several bytes. The rest of the
    // text is one byte per character, so the size in bytes is the limit minus one plus the size of
    // the ellipsis.
    EXPECT_EQ(shown.size(), engine::kShownCharacters - 1 + ellipsis.size()) << c.what;
    EXPECT_TRUE(shown.starts_with(c.shownStart)) << c.what << ": " << shown;
    EXPECT_TRUE(shown.ends_with("x" + ellipsis)) << c.what;
    bool cut = false;
    for (const engine::LogEntry& e : logs().entries) {
      // The extra 1024 bytes leave room for the words around the shortened text.
      EXPECT_LE(e.text.size(), engine::kLogTextBytes + 1024) << c.what;
      cut = cut || e.text.find(" bytes in all]") != std::string::npos;
    }
    EXPECT_TRUE(cut) << c.what << ": the reply is logged in part";
  }
  // The nick name is cut before it is put between the tags; cutting the finished line would lose
  // the closing tag.
  EXPECT_EQ(Text("LoginSuccessText"),
            "Welcome <b>" + std::string(engine::kShownCharacters - 1, 'x') + ellipsis + "</b>");
  EXPECT_EQ(store().LocalUser->NickName, huge) << "the account keeps its nick name whole";
}

TEST_F(LoginTest, AnAccountNotActiveYetSwitchesToPanelTwo) {
  // Code 7 is a refusal that changes the panel, where the codes tried above stay on Panel0.
  server.Answer(Path("login"), 200, "7");
  SignIn();
  EXPECT_EQ(Text("LogText"), "Your account is not active yet, verify your email to active.");
  EXPECT_TRUE(Shown("Panel2"));
  EXPECT_FALSE(Shown("Panel0"));
}

TEST_F(LoginTest, ASuccessReplyThatDoesNotReadLetsThePlayerTryAgain) {
  // The first reply ends after four fields, and the second has "x" where the kills belong. Both
  // begin with "success", so that word alone must not mark the player as signed in.
  const std::string replies[] = {"success|ann|Ann|3", "success|ann|Ann|x|2|100|0|0|42||250|ip|||"};
  for (const std::string& reply : replies) {
    server.Answer(Path("login"), 200, reply);
    SignIn();
    EXPECT_FALSE(login().isLogin) << reply;
    EXPECT_FALSE(login().isRequesting);
    EXPECT_FALSE(Shown("LoadingUI"));
    EXPECT_FALSE(LoadingWindowShown());
    EXPECT_FALSE(store().isLogged);
    EXPECT_FALSE(Text("LogText").empty());
  }
  server.Answer(Path("login"), 200, SignInReply());
  SignIn();
  EXPECT_TRUE(login().isLogin);
}

TEST_F(LoginTest, ASecondSignInWhileOneIsInFlightChangesNothing) {
  // The reply is held back for 300 milliseconds, so one frame after the tap the request is still
  // open.
  server.Answer(Path("login"), {200, SignInReply(), "text/plain", std::chrono::milliseconds(300)});
  Type("SignInUserName", "ann");
  Type("SignInPassword", "pw-ann-1");
  Tap("SignInAccount");
  engine::RunFrames(engine(), 1);
  EXPECT_TRUE(Shown("LoadingUI"));
  // Called on the controller directly because LoadingUI would take a tap on the button.
  login().Login("other", "pw");
  Idle();
  EXPECT_EQ(server.Count(Path("login")), 1u);
}

TEST_F(LoginTest, AFailedSignInIsLoggedAndLeavesTheMessageLineEmpty) {
  server.Answer(Path("login"), 503, "busy");
  SignIn();
  EXPECT_EQ(Text("LogText"), "");
  EXPECT_TRUE(Logged("Error: "));
  EXPECT_FALSE(Shown("LoadingUI"));
  EXPECT_FALSE(login().isRequesting);
}

TEST_F(LoginTest, ABannedAccountEndsOnTheBanScreen) {
  // The client passed the check at start; the account is banned since.
  server.Answer(Path("banlist"), 200, "yes");
  server.Answer(Path("login"), 200, SignInReply());
  SignIn();
  EXPECT_TRUE(Shown("BanScreen"));
  // The start made a ban check too, so the last one is read; this one also carries the account
  // name.
  EXPECT_EQ(server.RequestsTo(Path("banlist")).back().form.at("name"), "ann");
  EXPECT_FALSE(login().isLogin);
  // The request flag stays set on the ban screen, whereas a refusal clears it for another try.
  EXPECT_TRUE(login().isRequesting);
}

TEST_F(LoginTest, WithTheAutomaticLoadTheAfterSignInSceneFollowsWithoutAWelcome) {
  Start({{"autoLoadScene", true}});
  server.Answer(Path("login"), 200, SignInReply());
  SignIn();
  EXPECT_EQ(engine().activeScene()->name(), "Lobby");
  EXPECT_TRUE(store().isLogged);
}

TEST_F(LoginTest, ARememberedSignInSurvivesARestartAndIsNeverStoredInTheClear) {
  server.Answer(Path("login"), 200, SignInReply());
  Type("SignInUserName", "ann");
  // The name and password are stored as one text joined by a colon, so reading it back must split
  // at the first colon: "ann" and "pw:with:colons".
  Type("SignInPassword", "pw:with:colons");
  Tap("RememberMe");
  Tap("SignInAccount");
  Idle();
  const kit::LoginSettings& settings = *kit::LoginSettings::Instance();
  EXPECT_EQ(settings.RememberedCredentials(), "ann:pw:with:colons");
  const std::string stored = engine().settings().GetString(settings.RememberKey());
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("colons"), std::string::npos);

  // The new launch uses the same data folder, so the sign-in that follows comes from the stored
  // text without any typing.
  Start();
  const auto sent = server.RequestsTo(Path("login"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].form.at("name"), "ann");
  EXPECT_EQ(sent[0].form.at("password"), "pw:with:colons");
  EXPECT_TRUE(login().isLogin);
  EXPECT_FALSE(LoadingWindowShown());
  EXPECT_TRUE(Shown("Panel3"));
}

TEST_F(LoginTest, ARememberedTextWithoutAColonIsDeletedAndTheGuestButtonShows) {
  const kit::LoginSettings& settings = *kit::LoginSettings::Instance();
  settings.SaveRememberedCredentials("annonly");
  Start();
  EXPECT_EQ(server.Count(Path("login")), 0u);
  // The settings are asked for again because the reference above was taken before the restart.
  EXPECT_FALSE(engine().settings().HasKey(kit::LoginSettings::Instance()->RememberKey()));
  EXPECT_TRUE(Shown("GuestButton"));
  EXPECT_FALSE(LoadingWindowShown());
}

TEST_F(LoginTest, SignOutForgetsTheSessionAndAllowsNoPasswordChangeAfterwards) {
  // Status 1 brings up the admin button, so that its disappearance on sign-out can be seen.
  server.Answer(Path("login"), 200, SignInReply(1));
  Type("SignInUserName", "ann");
  Type("SignInPassword", "pw-ann-1");
  Tap("RememberMe");
  Tap("SignInAccount");
  Idle();
  ASSERT_TRUE(Shown("AdminPanelButon"));
  Tap("SignOut");
  Idle();
  EXPECT_FALSE(Shown("AdminPanelButon"));
  EXPECT_TRUE(Shown("Panel0"));
  EXPECT_EQ(Text("SignInUserName"), "");
  EXPECT_EQ(Text("SignInPassword"), "");
  EXPECT_FALSE(store().isLogged);
  EXPECT_EQ(kit::LoginSettings::Instance()->RememberedCredentials(), "");
  EXPECT_FALSE(login().isLogin);

  login().ChangePassword("pw-ann-1", "pw-new-2");
  Idle();
  EXPECT_EQ(Text("LogText"), "Need login to request a password change.");
  EXPECT_EQ(server.Count(Path("changepassword")), 0u);
}

TEST_F(LoginTest, PanelChangesWaitHalfTheAnimationAndTheLastOneDecides) {
  // The second call replaces the first while it is still waiting. At 0.2 seconds the old panel is
  // still up; by 0.3 the switch has happened, straight to panel 1.
  login().ChangePanel(6);
  login().ChangePanel(1);
  engine::RunSeconds(engine(), 0.2);
  EXPECT_TRUE(Shown("Panel0"));
  engine::RunSeconds(engine(), 0.1);
  EXPECT_TRUE(Shown("Panel1"));
  EXPECT_FALSE(Shown("Panel0"));
  EXPECT_FALSE(Shown("Panel6"));
  EXPECT_EQ(engine().Find("PanelAnim")->GetComponent<engine::Animator>()->CurrentState(), "change");
}

}  // namespace
}  // namespace fpsclient::login_testing
