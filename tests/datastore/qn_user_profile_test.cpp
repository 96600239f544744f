/*
 * Operates the profile window in the game's lobby scene as a player would: it taps buttons, fills
 * input fields and reads the labels, while a scripted server answers. The window takes its values
 * from the store's LocalUser and refills when the store raises its update event. A nick name or
 * password change is checked locally first, against the cached password among other things, then
 * sent, and takes effect only once the server confirms it. The helpers below wait for the engine
 * to go idle, so tests can check right after them.
 */
#include "fpsclient/datastore/qn_user_profile.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/text_cut.h"

#include "data_store_fixture.h"
#include "fpsclient/kit/lobby.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient::datastore_testing {
namespace {

class ProfileTest : public DataStoreTest {
 protected:
  // Tests that need other login settings call Open again, which starts over with a new store and
  // window.
  void SetUp() override { Open(nlohmann::json{{"checkBanInGame", false}}); }

  // The lobby with a signed-in player (password "pw"), the profile panel open.
  void Open(nlohmann::json loginSettings, bool signedIn = true) {
    Start(std::move(loginSettings));
    // Signing in comes before the lobby loads, so the window has a player to show when it is first
    // filled.
    if (signedIn) SignIn();
    engine().SetBuildList(GameScenes());
    engine().LoadScene(std::string("Lobby"));
    // The scene and its objects come up over these frames; the window's instance is asked for
    // after them.
    engine::RunFrames(engine(), 3);
    profile = qn_UserProfile::Instance();
    ASSERT_NE(profile, nullptr);
    // This button toggles the panel, so a second tap closes it.
    Tap("OnProfile");
  }
  // A missing object or label gives a marker text, so a wrong path shows up as a readable mismatch
  // and not as a crash.
  std::string Text(const std::string& path) {
    engine::GameObject* o = engine().Find(path);
    if (!o) return "<none>";
    if (auto* t = o->GetComponent<engine::Text>()) return t->text;
    return "<no text>";
  }
  // A panel inside a hidden parent counts as hidden. The path itself has to exist.
  bool Shown(const std::string& path) { return engine().Find(path)->activeInHierarchy(); }
  void Type(const std::string& path, const std::string& text) {
    engine().Find(path)->GetComponent<engine::InputField>()->text = text;
  }
  // Insists on a visible button, since a player could not press a hidden one. A failed assertion
  // leaves only this helper; the calling test goes on.
  void Tap(const std::string& path) {
    engine::GameObject* o = engine().Find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    o->GetComponent<engine::Button>()->onClick.Invoke();
  }
  // The first tap opens the dialog and the second submits it. Waiting for idle lets a request and
  // its reply finish, if the change was sent at all.
  void ChangeNick(const std::string& password, const std::string& nick) {
    Tap("ChangeNameButton");
    Type("CurrentPassNick", password);
    Type("NewNickInput", nick);
    Tap("ChangeName");
    ASSERT_TRUE(engine::RunUntilIdle(engine()));
  }
  void ChangePassword(const std::string& current, const std::string& next,
                      const std::string& again) {
    // Tapped only while the window is closed, so several changes in one test can follow each
    // other.
    if (!Shown("SettingsWindow")) Tap("OnSettings");
    Type("CurrentPassInput", current);
    Type("NewPassInput", next);
    Type("RePassInput", again);
    Tap("ChangePass");
    ASSERT_TRUE(engine::RunUntilIdle(engine()));
  }

  qn_UserProfile* profile = nullptr;
};

TEST_F(ProfileTest, TheWindowShowsTheSignedInPlayer) {
  EXPECT_EQ(Text("NameText"), "Ann");
  EXPECT_EQ(Text("ProfileNameText"), "Ann");
  EXPECT_EQ(Text("ScoreText"), "100");
  EXPECT_EQ(Text("KillsText"), "3");
  EXPECT_EQ(Text("DeathsText"), "2");
  EXPECT_EQ(Text("CoinsText"), "100");
  EXPECT_EQ(Text("BarCoinsText"), "100");
  // The record holds 7440 seconds: two hours and four minutes.
  EXPECT_EQ(Text("PlayTimeText"), "02h:04m");
  EXPECT_FALSE(Shown("ClanPanel"));
  EXPECT_TRUE(Shown("ChangeNameButton"));
}

TEST_F(ProfileTest, TheNickNameButtonFollowsTheLoginSettings) {
  Open({{"checkBanInGame", false}, {"allowNickNameChange", false}});
  EXPECT_FALSE(Shown("ChangeNameButton"));
}

// An inactive window ignores the event, so its label stays at 180 while the record already says
// 190.
TEST_F(ProfileTest, AnUpdateEventRefillsTheWindowOnlyWhileItIsActive) {
  store->LocalUser->Coins = 180;
  store->FireUpdateData();
  EXPECT_EQ(Text("CoinsText"), "180");
  profile->gameObject()->SetActive(false);
  store->LocalUser->Coins = 190;
  store->FireUpdateData();
  EXPECT_EQ(Text("CoinsText"), "180");
}

TEST_F(ProfileTest, AnOversizedNickNameIsShownCutAndAnOversizedRefusalLoggedCut) {
  const std::string huge(4 << 20, 'n');
  // The ellipsis takes the last place, so the shown text is exactly kShownCharacters long.
  const std::string shown = std::string(engine::kShownCharacters - 1, 'n') + "\u2026";
  store->LocalUser->NickName = huge;
  store->FireUpdateData();
  EXPECT_EQ(Text("NameText"), shown);
  EXPECT_EQ(Text("ProfileNameText"), shown);

  server.Answer(Path("database"), 200, std::string(4 << 20, 'r'));
  ChangeNick("pw", "Abe");
  bool cut = false;
  for (const engine::LogEntry& e : logs().entries) {
    // The extra 1024 bytes leave room for what is logged around the cut text, such as the note on
    // its full size.
    EXPECT_LE(e.text.size(), engine::kLogTextBytes + 1024);
    cut = cut ||
          e.text.find(" [... " + std::to_string(4 << 20) + " bytes in all]") != std::string::npos;
  }
  EXPECT_TRUE(cut) << "the refusal is logged in part";
  // Cutting is for display only; the record keeps all 4194304 characters.
  EXPECT_EQ(store->LocalUser->NickName, huge);
}

// The first failing check decides the message. A wrong password with an empty nick name reports
// the password, and "Al" passes the first two checks but is one character short.
TEST_F(ProfileTest, ANickNameChangeIsRefusedInTheOrderOfItsChecks) {
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"wrong", "", "Password doesn't match!"},
      {"pw", "", "Empty nick name"},
      {"pw", "Al", "Nick name should have 3 or more characters"},
  };
  for (const auto& [password, nick, message] : cases) {
    ChangeNick(password, nick);
    EXPECT_EQ(Text("ProfileWindow/LogText"), message) << password << " / " << nick;
  }
  EXPECT_EQ(server.Count(Path("database")), 0u);
}

// A plain "success" is not enough for a nick name: without "successcn" the record keeps "Ann" and
// no success window appears.
TEST_F(ProfileTest, ANickNameOfThreeCharactersIsSentAndKeptOnlyWhenConfirmed) {
  server.Answer(Path("database"), 200, "success");
  ChangeNick("pw", "Abe");
  const auto sent = server.RequestsTo(Path("database"));
  ASSERT_EQ(sent.size(), 1u);
  // The request names the player by login name and hashes that name, while a password change uses
  // the account ID for both.
  EXPECT_EQ(sent[0].body, "name=ann&nick=Abe&typ=4&hash=" + Hash("ann"));
  EXPECT_EQ(store->LocalUser->NickName, "Ann");
  EXPECT_FALSE(Shown("SuccessWindow"));

  server.Answer(Path("database"), 200, "successcn");
  ChangeNick("pw", "Abe");
  EXPECT_EQ(store->LocalUser->NickName, "Abe");
  EXPECT_EQ(Text("NameText"), "Abe");
  EXPECT_EQ(Text("ProfileNameText"), "Abe");
  EXPECT_TRUE(Shown("SuccessWindow"));
}

TEST_F(ProfileTest, APasswordChangeIsCheckedAndTheNewPasswordConfirmsTheNextNickName) {
  Open({{"checkBanInGame", false}, {"minPasswordLength", 6}});
  server.Answer(Path("changepassword"), 200, "success");
  server.Answer(Path("database"), 200, "successcn");
  // Each row passes the checks before the one it fails: current password, then the repeated entry,
  // then the length, where "five5" has 5 of the 6 characters required.
  const std::tuple<std::string, std::string, std::string, std::string> refusals[] = {
      {"wrong", "secret9", "secret9", "Password doesn't match!"},
      {"pw", "secret9", "secret8", "New password doesn't match!"},
      {"pw", "five5", "five5", "Password should have 6 or more character"},
  };
  for (const auto& [current, next, again, message] : refusals) {
    ChangePassword(current, next, again);
    EXPECT_EQ(Text("ProfileWindow/LogText"), message) << next;
  }
  EXPECT_EQ(server.Count(Path("changepassword")), 0u);

  ChangePassword("pw", "secret9", "secret9");
  const auto sent = server.RequestsTo(Path("changepassword"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, "id=42&password=pw&newpassword=secret9&hash=" + Hash("42"));
  EXPECT_TRUE(Shown("SuccessWindow"));
  // The new password must not turn up in the log.
  EXPECT_FALSE(Logged("secret9"));

  // The confirmed change replaced the cached password, so the old one no longer allows a nick name
  // change.
  ChangeNick("pw", "Abe");
  EXPECT_EQ(Text("ProfileWindow/LogText"), "Password doesn't match!");
  ChangeNick("secret9", "Abe");
  EXPECT_EQ(store->LocalUser->NickName, "Abe");
}

TEST_F(ProfileTest, AFailedPasswordRequestShowsTheErrorText) {
  server.Answer(Path("changepassword"), 500, "down");
  ChangePassword("pw", "secret9", "secret9");
  // The wording of the error is left open; it only has to be there.
  EXPECT_FALSE(Text("ProfileWindow/LogText").empty());
  // After a failed request the cached password stays, so "pw" still confirms later changes.
  EXPECT_EQ(store->CacheAccessToken, "pw");
}

// The second message does not restart the timer of the first. It appears after 3 seconds and is
// gone at 5.1, having been shown for only about two.
TEST_F(ProfileTest, AMessageIsClearedFiveSecondsAfterTheFirstOfTwo) {
  ChangeNick("wrong", "");
  engine::RunSeconds(engine(), 3);
  ChangeNick("pw", "");
  EXPECT_EQ(Text("ProfileWindow/LogText"), "Empty nick name");
  engine::RunSeconds(engine(), 2.1);
  EXPECT_EQ(Text("ProfileWindow/LogText"), "");
}

TEST_F(ProfileTest, ClosingTheProfileHidesItsPanels) {
  Tap("OnSettings");
  Tap("ChangeNameButton");
  // Open has already tapped this button once, so this tap closes the profile, and the two windows
  // opened from it go too.
  Tap("OnProfile");
  EXPECT_FALSE(Shown("ProfileWindow"));
  EXPECT_FALSE(Shown("SettingsWindow"));
  EXPECT_FALSE(Shown("ChangeNameWindow"));
}

TEST_F(ProfileTest, TheRankingButtonOpensTheRankingWindow) {
  Tap("OpenRanking");
  EXPECT_TRUE(Shown("RankingWindow/Window"));
}

TEST_F(ProfileTest, SignOutLeavesTheLobbyAndTheNextScreenShowsNobody) {
  kit::Lobby* lobby = kit::Lobby::Instance();
  Tap("SignOut");
  // Read before any further frame runs, while the lobby is still the active scene.
  EXPECT_FALSE(lobby->connected);
  EXPECT_EQ(net::NetworkService::LocalNickName(), "");
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(engine().activeScene()->name(), "Start");
  EXPECT_TRUE(store->isLogged);  // the store's flags stay
  ASSERT_TRUE(store->LocalUser);
  EXPECT_EQ(store->LocalUser->LoginName, "");

  // Entering the lobby again without signing in fills the window from the blank record: no name
  // and a score of 0, nothing of the previous player.
  engine().LoadScene(std::string("Lobby"));
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(Text("NameText"), "");
  EXPECT_EQ(Text("ScoreText"), "0");
}

}  // namespace
}  // namespace fpsclient::datastore_testing
