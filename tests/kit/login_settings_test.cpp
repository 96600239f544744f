/*
 * Reads the login settings from the game's asset and lays the deployment's values over them: host
 * path, script names, secret key and switches. To change these, a test edits the result of
 * Deployment(), calls Restart() and UseDeployment(), and only then asks for Instance(), because
 * the object is shared for the length of a run. Remembered credentials go through the engine's
 * stored settings, which outlive a restart, and are encrypted on the way. RequestHash takes its
 * secret key from the same settings.
 */
#include "fpsclient/kit/login_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using kit::LoginSettings;
using kit::RememberMe;
using kit_test::KitTest;

class LoginSettingsTest : public KitTest {
 protected:
  // Reads the file itself and not through the settings interface, so a password in the clear would
  // be found under whatever key it was written.
  std::string StoredFile() const {
    std::ifstream in(engine_->settings().path());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(LoginSettingsTest, TheGamesAssetGivesTheDefaultsOfANewSettingsObject) {
  LoginSettings* s = LoginSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->fullLogs);
  EXPECT_TRUE(s->checkGameVersion);
  EXPECT_TRUE(s->detectBan);
  EXPECT_EQ(s->rememberMe, RememberMe::RememberSession);
  EXPECT_FALSE(s->autoLoadScene);
  EXPECT_EQ(s->afterLoginScene, "Lobby");  // the game's own after-sign-in scene
  EXPECT_TRUE(s->requireEmailVerification);
  EXPECT_FALSE(s->oneEmailManyAccounts);
  EXPECT_TRUE(s->checkBanInGame);
  EXPECT_EQ(s->banCheckInterval, 10);
  EXPECT_TRUE(s->allowNickNameChange);
  EXPECT_EQ(s->minPasswordLength, 5);
  EXPECT_EQ(s->secretKey, kit_test::kSecret);
  EXPECT_EQ(s->RememberKey(), "fpsclient.login.remember");
  // A second call gives the same object, so a field changed on it is seen by later callers in the
  // run.
  EXPECT_EQ(LoginSettings::Instance(), s);
}

TEST_F(LoginSettingsTest, EachURLIsTheHostPathAScriptAndPhp) {
  const std::string base = server.Url("/game");
  // Script names are all lower case even where the type's name is not: ResetPassword gives
  // "/resetpassword.php". On a server whose paths are case-sensitive, any other spelling would
  // miss.
  const std::pair<URLType, std::string> cases[] = {
      {URLType::Login, "/login.php"},
      {URLType::Register, "/register.php"},
      {URLType::DataBase, "/database.php"},
      {URLType::Ranking, "/ranking.php"},
      {URLType::Init, "/init.php"},
      {URLType::BanList, "/banlist.php"},
      {URLType::Ban, "/ban.php"},
      {URLType::ResetPassword, "/resetpassword.php"},
      {URLType::ChangePassword, "/changepassword.php"},
      {URLType::RequestUser, "/requestuser.php"},
      {URLType::Support, "/support.php"},
      {URLType::Creator, "/creator.php"},
      {URLType::Clans, "/clans.php"},
      {URLType::Shop, "/shop.php"},
  };
  for (const auto& [type, script] : cases) {
    EXPECT_EQ(LoginSettings::Instance()->URL(type), base + script) << URLTypeName(type);
  }
}

TEST_F(LoginSettingsTest, AHostPathEndingInASlashGetsNoSecondOne) {
  auto d = Deployment();
  // The path ends in a slash here and has none in the test above; both must join to the script
  // with exactly one.
  d.loginServer.hostPath = "https://login.example.com/game/";
  Restart();
  UseDeployment(d);
  EXPECT_EQ(LoginSettings::Instance()->URL(URLType::Init),
            "https://login.example.com/game/init.php");
}

TEST_F(LoginSettingsTest, TheDeploymentOverridesSwitchesAndScriptsByName) {
  auto d = Deployment();
  // The keys are URLType names and the values are scripts without ".php". A value may hold a
  // folder: "data/db" becomes "/game/data/db.php". Register is not named and keeps its default.
  d.loginServer.scripts = {{"Login", "signin"}, {"DataBase", "data/db"}};
  // 30.0 is written as a floating-point number but is whole, so it is accepted as 30; the 5.5 in
  // the next test is not.
  d.loginSettings = {{"fullLogs", true},         {"rememberMe", "NoRemember"},
                     {"banCheckInterval", 30.0}, {"afterLoginScene", "Lobby"},
                     {"detectBan", false},       {"minPasswordLength", 8}};
  Restart();
  UseDeployment(d);
  LoginSettings* s = LoginSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->fullLogs);
  EXPECT_EQ(s->rememberMe, RememberMe::NoRemember);
  EXPECT_EQ(s->banCheckInterval, 30);
  EXPECT_EQ(s->afterLoginScene, "Lobby");
  EXPECT_FALSE(s->detectBan);
  EXPECT_EQ(s->minPasswordLength, 8);
  // Not among the overrides, so the asset's value stays.
  EXPECT_TRUE(s->checkBanInGame);
  EXPECT_EQ(s->URL(URLType::Login), server.Url("/game/signin.php"));
  EXPECT_EQ(s->URL(URLType::DataBase), server.Url("/game/data/db.php"));
  EXPECT_EQ(s->URL(URLType::Register), server.Url("/game/register.php"));
}

TEST_F(LoginSettingsTest, AnOverrideThatDoesNotFitIsIgnoredWithAWarning) {
  auto d = Deployment();
  d.loginServer.scripts = {{"Logon", "x"}};
  // Each entry fails in its own way: text for a number, an unknown RememberMe name, a fraction for
  // a whole number, and a switch that does not exist, "fullLog" without its final s. "Logon" above
  // is likewise no script name. A bad entry costs only itself: the settings still load, and the
  // interval stays 10 and the length 5.
  d.loginSettings = {{"banCheckInterval", "ten"},
                     {"rememberMe", "Always"},
                     {"minPasswordLength", 5.5},
                     {"fullLog", true}};
  Restart();
  UseDeployment(d);
  LoginSettings* s = LoginSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->banCheckInterval, 10);
  EXPECT_EQ(s->rememberMe, RememberMe::RememberSession);
  EXPECT_EQ(s->minPasswordLength, 5);
  for (const char* name :
       {"banCheckInterval", "rememberMe", "minPasswordLength", "fullLog", "Logon"}) {
    EXPECT_TRUE(Logged("Login setting \"" + std::string(name) + "\"")) << name;
  }
}

// Each switch can be set from the environment alone, with no key of that name in the file.
TEST_F(LoginSettingsTest, EverySwitchCanBeSetFromTheEnvironmentAlone) {
  // A variable's name is the prefix followed by the switch's name in capitals. Apart from
  // afterLoginScene, every value differs from the asset's, so a variable that was not read shows
  // up below. A new switch needs its line here and its check at the end.
  const std::vector<std::pair<const char*, const char*>> env = {
      {"FPSCLIENT_LOGINSETTINGS_FULLLOGS", "true"},
      {"FPSCLIENT_LOGINSETTINGS_CHECKGAMEVERSION", "false"},
      {"FPSCLIENT_LOGINSETTINGS_DETECTBAN", "false"},
      {"FPSCLIENT_LOGINSETTINGS_REMEMBERME", "NoRemember"},
      {"FPSCLIENT_LOGINSETTINGS_AUTOLOADSCENE", "true"},
      {"FPSCLIENT_LOGINSETTINGS_AFTERLOGINSCENE", "Lobby"},
      {"FPSCLIENT_LOGINSETTINGS_REQUIREEMAILVERIFICATION", "false"},
      {"FPSCLIENT_LOGINSETTINGS_ONEEMAILMANYACCOUNTS", "true"},
      {"FPSCLIENT_LOGINSETTINGS_CHECKBANINGAME", "false"},
      {"FPSCLIENT_LOGINSETTINGS_BANCHECKINTERVAL", "3"},
      {"FPSCLIENT_LOGINSETTINGS_ALLOWNICKNAMECHANGE", "false"},
      {"FPSCLIENT_LOGINSETTINGS_MINPASSWORDLENGTH", "9"}};
  for (auto& [name, value] : env)
    setenv(name, value, 1);
  auto loaded = engine::DeploymentSettings::FromJson(nlohmann::json::object());
  // Unset before the first assertion: a failing ASSERT_TRUE leaves the test at once, and the
  // variables would then stay set for later tests in this process.
  for (auto& [name, value] : env)
    unsetenv(name);
  ASSERT_TRUE(loaded) << loaded.error().message;
  auto d = Deployment();
  // Only the switches are taken from the loaded object; host path and secret key remain those of
  // the fixture's deployment.
  d.loginSettings = loaded->loginSettings;
  Restart();
  UseDeployment(d);
  LoginSettings* s = LoginSettings::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->fullLogs);
  EXPECT_FALSE(s->checkGameVersion);
  EXPECT_FALSE(s->detectBan);
  EXPECT_EQ(s->rememberMe, RememberMe::NoRemember);
  EXPECT_TRUE(s->autoLoadScene);
  EXPECT_EQ(s->afterLoginScene, "Lobby");
  EXPECT_FALSE(s->requireEmailVerification);
  EXPECT_TRUE(s->oneEmailManyAccounts);
  EXPECT_FALSE(s->checkBanInGame);
  EXPECT_EQ(s->banCheckInterval, 3);
  EXPECT_FALSE(s->allowNickNameChange);
  EXPECT_EQ(s->minPasswordLength, 9);
  // The values arrive as text such as "3" or "false"; no warning means that each was converted to
  // its switch's type.
  EXPECT_FALSE(Logged("Login setting"));
}

TEST_F(LoginSettingsTest, ANewRunReadsItsOwnDeployment) {
  // Builds the settings under the first deployment, so that a copy wrongly carried over the
  // restart would show below as the old host or key.
  ASSERT_NE(LoginSettings::Instance(), nullptr);
  auto d = Deployment();
  d.loginServer.hostPath = "https://other.example.com";
  d.loginServer.secretKey = "other";
  Restart();
  UseDeployment(d);
  EXPECT_EQ(LoginSettings::Instance()->URL(URLType::Ban), "https://other.example.com/ban.php");
  EXPECT_EQ(LoginSettings::Instance()->secretKey, "other");
}

TEST_F(LoginSettingsTest, WithoutTheAssetThereAreNoSettingsUntilItAppears) {
  UseResources({});
  EXPECT_EQ(LoginSettings::Instance(), nullptr);
  // A failed lookup is not remembered: the same run finds the asset once it exists. The stream is
  // a temporary, so the file is closed and complete at the end of this statement.
  std::ofstream(resources_.path() + "/LoginSettings.json") << R"({"productName": "arena"})";
  ASSERT_NE(LoginSettings::Instance(), nullptr);
  // The key starts with the asset's productName, so games with different names keep separate
  // credentials. The ban interval is absent from this asset and falls back to 10.
  EXPECT_EQ(LoginSettings::Instance()->RememberKey(), "arena.login.remember");
  EXPECT_EQ(LoginSettings::Instance()->banCheckInterval, 10);
}

TEST_F(LoginSettingsTest, RememberedCredentialsAreStoredEncryptedAndReadBack) {
  LoginSettings* s = LoginSettings::Instance();
  EXPECT_EQ(s->RememberedCredentials(), "");
  s->SaveRememberedCredentials("player1:hunter2");
  EXPECT_EQ(s->RememberedCredentials(), "player1:hunter2");
  // The value the independent implementation gives for this key, salt and text.
  EXPECT_EQ(engine().settings().GetString("fpsclient.login.remember"),
            "vq1XaXg+Vql/S91YGFb4BJcXgw5Pax2IZsJhO5CybBQ=");
  EXPECT_EQ(StoredFile().find("hunter2"), std::string::npos);

  Restart();  // the stored settings survive the run
  UseDeployment(Deployment());
  EXPECT_EQ(LoginSettings::Instance()->RememberedCredentials(), "player1:hunter2");
  LoginSettings::Instance()->DeleteRememberedCredentials();
  // Deleting removes the key itself, not just its text.
  EXPECT_FALSE(engine().settings().HasKey("fpsclient.login.remember"));
  EXPECT_EQ(LoginSettings::Instance()->RememberedCredentials(), "");
}

TEST_F(LoginSettingsTest, CredentialsUnderAnotherSecretKeyReadAsNothingRemembered) {
  LoginSettings::Instance()->SaveRememberedCredentials("player1:hunter2");
  auto d = Deployment();
  // A stored value that no longer decrypts reads as empty text, the same as nothing stored, so
  // callers have one case to handle: ask the player to sign in.
  d.loginServer.secretKey = "a new key";
  Restart();
  UseDeployment(d);
  EXPECT_EQ(LoginSettings::Instance()->RememberedCredentials(), "");
}

TEST_F(LoginSettingsTest, WithoutAValidSaltNothingIsStoredNotEvenInTheClear) {
  // This first save leaves a good value under the key. The HasKey check below therefore shows more
  // than a skipped write: after a save that cannot encrypt, the earlier value is gone too, so
  // player1 is not remembered in place of player2.
  LoginSettings::Instance()->SaveRememberedCredentials("player1:hunter2");
  auto d = Deployment();
  d.encryptionSalt = "";
  Restart();
  UseDeployment(d);
  LoginSettings::Instance()->SaveRememberedCredentials("player2:swordfish");
  EXPECT_FALSE(engine().settings().HasKey("fpsclient.login.remember"));
  EXPECT_EQ(StoredFile().find("swordfish"), std::string::npos);
  EXPECT_TRUE(Logged("Can't encrypt"));
}

class RequestHashSettingsTest : public kit_test::KitTest {};

TEST_F(RequestHashSettingsTest, TakesTheSecretKeyOfTheLoginSettings) {
  // The secret key is not an argument: RequestHash finds it through the login settings, so the
  // fixture's key decides these digits. The next line spells ü as its UTF-8 bytes C3 BC, which
  // pins the hash of a non-ASCII text.
  EXPECT_EQ(RequestHash("1"), "31237461b2fcafcf1dc03b43c6676c52");
  EXPECT_EQ(RequestHash("j\xC3\xBCrgen"), "a5af195ed3ab9ee89ccc6eac6de0cfeb");
}

}  // namespace

}  // namespace fpsclient
