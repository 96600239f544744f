// The standing fault suite for the screens that talk to the login server: the login controller's
// start and sign-in, registration, recovery and password change, the support window's tickets,
// the ban checks and the lobby's profile. Each request is driven as a player drives it, in the real
// scenes, and meets every hostile server behaviour and then every hostile reply in turn (a new
// server and engine each time). Every row holds the screen to the same rules: it comes back within
// the time-out, claims no success the reply did not carry, writes the failure line its screen
// documents, is ready for the next request, sends an account change at most once, and shows or
// logs no server text longer than the log keeps.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/api/log_mask.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/datastore/qn_user_profile.h"
#include "fpsclient/kit/form_poster.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/login/qn_user_support.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/hostile_server.h"
#include "support/screen_fixture.h"

namespace fpsclient {

namespace {

using testing_support::HostileServer;
using testing_support::Hostility;

constexpr double kTimeOut = 1.0;
constexpr std::size_t kLimit = 1u << 20;
// Server text in a log line: what the log keeps of a text, and the line's own words. On a screen:
// a ticket's paragraph of 2,000 characters, the longest a screen shows, of up to four bytes each.
constexpr std::size_t kLoggedLimit = kLoggedTextBytes + 1024;
constexpr std::size_t kScreenLimit = 2000 * 4 + 64;
constexpr const char* kSecret = "Kx9!faultSecret";
constexpr const char* kSalt = "ASNFZ4mrze/+3LqYdg==";
constexpr const char* kPassword = "pw-ann-1";
// A tag no screen of the game writes itself.
constexpr const char* kServerTag = "<size=300>";

std::string Script(const std::string& name) {
  return "/game/" + name + ".php";
}

// 100,000 levels followed by another member: about 200 KB.
std::string DeepJson() {
  constexpr std::size_t kLevels = 100000;
  return "{\"a\":" + std::string(kLevels, '[') + std::string(kLevels, ']') + ",\"status\":1}";
}

// Far past what a screen or the log keeps, within what the transport takes.
std::string Oversized() {
  return std::string(400 * 1024, 'x');
}

std::string RichText() {
  return std::string(kServerTag) + "<color=#ff0000>Hacked</color></size>";
}

// A sign-in reply of 16 fields for "ann" (ID 42), with the nick name, kills, free-form data and
// separator given (the fields themselves hold no separator).
std::string SignInReply(const std::string& nick = "Ann", const std::string& kills = "3",
                        const std::string& meta = "", char separator = '|') {
  std::string reply = "success|ann|" + nick + "|" + kills +
                      "|2|100|3660|0|42|bob/cy|250|10.0.0.9|ann@example.com|2026-01-01||" + meta +
                      "|";
  std::replace(reply.begin(), reply.end(), '|', separator);
  return reply;
}

enum class Content { DeepJson, Oversized, WrongSeparators, InvalidUtf8, RichText };

const Content kContents[] = {Content::DeepJson, Content::Oversized, Content::WrongSeparators,
                             Content::InvalidUtf8, Content::RichText};

const char* ContentName(Content c) {
  switch (c) {
    case Content::DeepJson:
      return "deep JSON";
    case Content::Oversized:
      return "oversized field";
    case Content::WrongSeparators:
      return "wrong separators";
    case Content::InvalidUtf8:
      return "invalid UTF-8";
    case Content::RichText:
      return "rich-text tags";
  }
  return "?";
}

// A hostile reply of the request's own kind. `succeeds`: the reply is well formed, so the request's
// success is what the screen documents (its hostile text shown within bounds). An empty body: the
// content does not apply to this reply (no fields to separate).
struct HostileReply {
  std::string body;
  bool succeeds = false;
};

// A reply that is a marker or an error code: every hostile text is a refusal.
HostileReply CodeReply(Content c) {
  switch (c) {
    case Content::DeepJson:
      return {DeepJson()};
    case Content::Oversized:
      return {Oversized()};
    case Content::WrongSeparators:
      return {};
    case Content::InvalidUtf8:
      return {"\xff\xfe\xc3 refused"};
    case Content::RichText:
      return {RichText()};
  }
  return {};
}

class ScreenFaults;

struct ScreenRequest {
  const char* name;
  const char* script;            // the requests that meet the row go to this script
  bool changesAccount;           // the server may read it at most once
  void (*reach)(ScreenFaults&);  // everything before the request, every answer plain
  void (*send)(ScreenFaults&);   // the request, as the player (or the screen) starts it
  engine::LogLevel failureLevel;
  const char* failureLine;  // what a failed exchange logs, before the transport's error text
  // The success the screens show, or none.
  std::string (*claimed)(ScreenFaults&);
  // Why the screen cannot take the next request, or none.
  std::string (*busy)(ScreenFaults&);
  HostileReply (*reply)(Content);
};

class ScreenFaults : public testing_support::ScreenTest {
 public:
  // The table's steps drive the screen through these.
  using ScreenTest::Object;
  using ScreenTest::Shown;
  using ScreenTest::Tap;
  using ScreenTest::Text;
  using ScreenTest::Type;

  // A new engine (a new launch of the game) on the login scene; its start runs as frames do.
  void StartLogin() {
    Launch();
    engine().LoadScene(std::string("Login"));
  }

  // A new engine with a signed-in data store, on the lobby with the profile open.
  void OpenLobby() {
    Launch();
    auto* store = engine().CreateObject("DataBase")->AddComponent<qn_DataBase>();
    LoginUserInfo info;
    info.LoginName = "ann";
    info.NickName = "Ann";
    info.ID = 42;
    info.metaData.emplace();
    store->OnLogin(info);
    store->CacheAccessToken = kPassword;
    engine().LoadScene(std::string("Lobby"));
    engine::RunFrames(engine(), 3);
    Tap("OnProfile");
    KeepAConnectionAlive();
  }

  // The lobby's requests are its first: an exchange before them leaves a connection to reuse.
  void KeepAConnectionAlive() {
    bool done = false;
    kit::FormPoster(*qn_UserProfile::Instance())
        .POST(server->Url("/game/warm-up.php"), {}, [&](VessaResult&) { done = true; });
    ASSERT_TRUE(engine::RunUntil(
        engine(), [&] { return done; }, 10));
  }

  void Idle() { ASSERT_TRUE(engine::RunUntilIdle(engine(), 1.0, kTimeOut + 5)) << "no end"; }

  void OpenPanel(int panel) {
    login().ChangePanel(panel);
    Idle();
  }
  void SignIn() {
    Type("SignInUserName", "ann");
    Type("SignInPassword", kPassword);
    Tap("SignInAccount");
  }

  qn_LoginPro& login() { return *qn_LoginPro::Instance(); }
  qn_UserSupport& support() { return *engine().FindObjectOfType<qn_UserSupport>(); }
  qn_DataBase& store() { return *qn_DataBase::Instance(); }

  std::unique_ptr<HostileServer> server;

 protected:
  // Plain answers for every script the screens use on their way to the request.
  void Fresh() {
    server.reset();
    server = std::make_unique<HostileServer>();
    server->Answer(Script("init"), "10.0.0.7|1.0");
    server->Answer(Script("banlist"), "no");
    server->Answer(Script("login"), SignInReply());
    server->Answer(Script("register"), "success");
    server->Answer(Script("resetpassword"), "success");
    server->Answer(Script("changepassword"), "success");
    server->Answer(Script("support"), "none");
    server->Answer(Script("database"), "successcn");
  }

  // Runs the request against the row (set by `meet` once everything before it is done), then
  // checks what every row must hold; returns the log lines written from the request on.
  std::vector<engine::LogEntry> Run(const ScreenRequest& request,
                                    const std::function<void()>& meet) {
    Fresh();
    request.reach(*this);
    meet();
    // The start's requests come with a new engine, and so a new log.
    const std::shared_ptr<engine::MemorySink> before = logs_;
    const std::size_t logged = before->entries.size();
    const int read = server->requests(Script(request.script));
    const auto start = std::chrono::steady_clock::now();
    request.send(*this);
    Idle();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, kTimeOut + 3) << "longer than the time-out allows";
    if (request.changesAccount) {
      EXPECT_LE(server->requests(Script(request.script)) - read, 1)
          << "the server read the account change twice";
    }
    EXPECT_LT(server->bodyBytesSent(), HostileServer::kHugeBytes / 2) << "read past the limit";
    if (request.busy) {
      EXPECT_EQ(request.busy(*this), "") << "the screen is stuck";
    }
    std::vector<engine::LogEntry> lines(before->entries.begin() + logged, before->entries.end());
    if (logs_ != before) lines.insert(lines.end(), logs_->entries.begin(), logs_->entries.end());
    for (const engine::LogEntry& line : lines)
      EXPECT_LE(line.text.size(), kLoggedLimit) << "a log line of " << line.text.size() << " bytes";
    engine().ForEachObject([](engine::GameObject& o) {
      if (auto* t = o.GetComponent<engine::Text>()) {
        EXPECT_LE(t->text.size(), kScreenLimit)
            << o.name << " shows " << t->text.size() << " bytes";
        EXPECT_EQ(t->text.find(kServerTag), std::string::npos)
            << o.name << " shows the server's rich-text tags: " << t->text.substr(0, 200);
      }
      return false;
    });
    return lines;
  }

  static bool Has(const std::vector<engine::LogEntry>& lines, engine::LogLevel level,
                  const std::string& start) {
    for (const engine::LogEntry& line : lines) {
      if (line.level == level && line.text.starts_with(start)) return true;
    }
    return false;
  }

  // The engine's time-out and answer limit are the suite's; the login server is the hostile one.
  void Launch() {
    engine::EngineOptions options;
    options.http.timeoutSeconds = kTimeOut;
    options.http.maxResponseBytes = kLimit;
    Restart(options);
    engine::DeploymentSettings deployment;
    deployment.loginServer.hostPath = server->Url("/game");
    deployment.loginServer.secretKey = kSecret;
    deployment.encryptionSalt = kSalt;
    deployment.loginSettings = nlohmann::json{{"checkBanInGame", false}};
    engine().SetDeployment(deployment);
    engine().SetBuildList(GameScenes());
  }
};

// ---- the requests ---------------------------------------------------------------------------

std::string LoginBusy(ScreenFaults& t) {
  if (t.login().isRequesting) return "a request is still marked in flight";
  if (t.Shown("LoadingUI")) return "the request indicator is still shown";
  return "";
}

std::string SupportBusy(ScreenFaults& t) {
  if (t.support().sending) return "a ticket request is still marked in flight";
  if (t.Shown("Loading")) return "the ticket indicator is still shown";
  return "";
}

std::string BanScreenClaim(ScreenFaults& t) {
  return t.Shown("BanScreen") ? "the ban screen" : "";
}

// The login screen's message line holds the text, or something else.
std::string LogTextClaim(ScreenFaults& t, const std::string& success) {
  return t.Text("LogText") == success ? success : "";
}

void Nothing(ScreenFaults&) {}

void SignedIn(ScreenFaults& t) {
  t.StartLogin();
  t.Idle();
  t.SignIn();
  t.Idle();
  ASSERT_TRUE(t.login().isLogin);
}

const ScreenRequest kInit{"the start's init request",
                          "init",
                          false,
                          Nothing,
                          [](ScreenFaults& t) { t.StartLogin(); },
                          engine::LogLevel::Error,
                          "",
                          [](ScreenFaults& t) -> std::string {
                            if (t.Shown("GuestButton")) return "the guest button";
                            if (t.server->requests(Script("banlist")) > 0)
                              return "a ban check after the start";
                            return "";
                          },
                          nullptr,
                          [](Content c) -> HostileReply {
                            switch (c) {
                              case Content::DeepJson:
                                return {DeepJson()};
                              case Content::Oversized:
                                return {"10.0.0.7|" + Oversized()};
                              case Content::WrongSeparators:
                                return {"10.0.0.7;1.0"};
                              case Content::InvalidUtf8:
                                return {"10.0.0.7|1.\xff\xfe"};
                              case Content::RichText:
                                return {"10.0.0.7|" + RichText()};
                            }
                            return {};
                          }};

// The client's address is checked as the start ends; a check that fails does not stop the player.
const ScreenRequest kStartBanCheck{"the start's ban check",
                                   "banlist",
                                   false,
                                   Nothing,
                                   [](ScreenFaults& t) { t.StartLogin(); },
                                   engine::LogLevel::Warning,
                                   "Ban check failed: ",
                                   BanScreenClaim,
                                   nullptr,
                                   CodeReply};

const ScreenRequest kSignIn{"the sign-in",
                            "login",
                            false,
                            [](ScreenFaults& t) {
                              t.StartLogin();
                              t.Idle();
                            },
                            [](ScreenFaults& t) { t.SignIn(); },
                            engine::LogLevel::Error,
                            "Error: ",
                            [](ScreenFaults& t) -> std::string {
                              if (t.login().isLogin) return "a signed-in player";
                              if (t.store().isLogged) return "a signed-in data store";
                              return LogTextClaim(t, "Sign In success!");
                            },
                            LoginBusy,
                            [](Content c) -> HostileReply {
                              switch (c) {
                                case Content::DeepJson:
                                  // Free-form data that does not read is left empty, with a
                                  // warning.
                                  return {SignInReply("Ann", "3", DeepJson()), true};
                                case Content::Oversized:
                                  return {SignInReply("Ann", std::string(400 * 1024, '7'))};
                                case Content::WrongSeparators:
                                  return {SignInReply("Ann", "3", "", ';')};
                                case Content::InvalidUtf8:
                                  return {SignInReply("\xff\xfe\xc3", "3"), true};
                                case Content::RichText:
                                  return {SignInReply(RichText()), true};
                              }
                              return {};
                            }};

// The account is checked after its sign-in reply; a check that fails does not stop the player.
const ScreenRequest kSignInBanCheck{"the sign-in's ban check",
                                    "banlist",
                                    false,
                                    [](ScreenFaults& t) {
                                      t.StartLogin();
                                      t.Idle();
                                    },
                                    [](ScreenFaults& t) { t.SignIn(); },
                                    engine::LogLevel::Warning,
                                    "Ban check failed: ",
                                    BanScreenClaim,
                                    nullptr,
                                    CodeReply};

const ScreenRequest kRegistration{"the registration",
                                  "register",
                                  true,
                                  [](ScreenFaults& t) {
                                    t.StartLogin();
                                    t.Idle();
                                    t.OpenPanel(1);
                                    t.Type("SignUpUserName", "ann");
                                    t.Type("SignUpNickName", "Ann");
                                    t.Type("SignUpPassword", kPassword);
                                    t.Type("SignUpRePassword", kPassword);
                                    t.Type("SignUpEmail", "ann@example.com");
                                  },
                                  [](ScreenFaults& t) { t.Tap("SignUpAccount"); },
                                  engine::LogLevel::Normal,
                                  "Error:",
                                  [](ScreenFaults& t) -> std::string {
                                    if (t.Shown("Panel4")) return "the registered panel";
                                    return LogTextClaim(t, "Register success!");
                                  },
                                  LoginBusy,
                                  CodeReply};

const ScreenRequest kResetKey{
    "the reset key request",
    "resetpassword",
    true,
    [](ScreenFaults& t) {
      t.StartLogin();
      t.Idle();
      t.OpenPanel(6);
      t.Type("ResetUserName", "ann");
      t.Type("ResetEmail", "ann@example.com");
    },
    [](ScreenFaults& t) { t.Tap("SendResetKey"); },
    engine::LogLevel::Error,
    "Error: ",
    [](ScreenFaults& t) -> std::string {
      if (t.Shown("Panel7")) return "the key entry panel";
      return LogTextClaim(t, "An email with your reset key has ben send to your email-address");
    },
    LoginBusy,
    CodeReply};

const ScreenRequest kReset{
    "the password reset",
    "resetpassword",
    true,
    [](ScreenFaults& t) {
      t.StartLogin();
      t.Idle();
      t.OpenPanel(6);
      t.Type("ResetUserName", "ann");
      t.Type("ResetEmail", "ann@example.com");
      t.Tap("SendResetKey");
      t.Idle();
      t.Type("ResetKey", t.login().GetKey());
      t.Type("ResetNewPassword", "pw-new-2");
      t.Type("ResetRePassword", "pw-new-2");
    },
    [](ScreenFaults& t) { t.Tap("SetNewPassword"); },
    engine::LogLevel::Error,
    "Error: ",
    [](ScreenFaults& t) -> std::string {
      return LogTextClaim(t, "your password has been reset successfully,you can sign in now.");
    },
    LoginBusy,
    CodeReply};

const ScreenRequest kChangePassword{"the login screen's password change",
                                    "changepassword",
                                    true,
                                    [](ScreenFaults& t) {
                                      SignedIn(t);
                                      t.OpenPanel(5);
                                      t.Type("ChangeCurrentPassword", kPassword);
                                      t.Type("ChangeNewPassword", "pw-new-2");
                                      t.Type("ChangeRePassword", "pw-new-2");
                                    },
                                    [](ScreenFaults& t) { t.Tap("ChangeAccountPassword"); },
                                    engine::LogLevel::Error,
                                    "Error: ",
                                    [](ScreenFaults& t) -> std::string {
                                      return LogTextClaim(
                                          t, "your password has been changed successfully.");
                                    },
                                    LoginBusy,
                                    CodeReply};

const ScreenRequest kTicketCheck{
    "the ticket check at sign-in",
    "support",
    false,
    [](ScreenFaults& t) {
      t.StartLogin();
      t.Idle();
    },
    [](ScreenFaults& t) { t.SignIn(); },
    engine::LogLevel::Error,
    "",
    [](ScreenFaults& t) -> std::string { return t.Shown("ReplyWindow") ? "an open ticket" : ""; },
    SupportBusy,
    [](Content c) -> HostileReply {
      switch (c) {
        case Content::DeepJson:
          return {"reply|" + DeepJson() + "||7", true};
        case Content::Oversized:
          return {"reply|" + Oversized() + "|" + Oversized() + "|7", true};
        case Content::WrongSeparators:
          return {"reply;Lost coins;Refunded;7"};
        case Content::InvalidUtf8:
          return {"reply|\xff\xfe|\xc3|7", true};
        case Content::RichText:
          return {"reply|" + RichText() + "|" + RichText() + "|7", true};
      }
      return {};
    }};

void TicketTyped(ScreenFaults& t) {
  SignedIn(t);
  t.Type("TitleInput", "Lost coins");
  t.Type("ContentInput", "My coins went missing after a match.");
}

const ScreenRequest kTicketSubmission{"the ticket submission",
                                      "support",
                                      true,
                                      TicketTyped,
                                      [](ScreenFaults& t) { t.Tap("Send"); },
                                      engine::LogLevel::Error,
                                      "",
                                      [](ScreenFaults& t) -> std::string {
                                        if (t.Shown("ReplyWindow")) return "the submitted ticket";
                                        return LogTextClaim(t, "Summited!");
                                      },
                                      SupportBusy,
                                      CodeReply};

const ScreenRequest kTicketClosing{"the ticket closing",
                                   "support",
                                   true,
                                   [](ScreenFaults& t) {
                                     t.server->Answer(Script("support"),
                                                      "reply|Lost coins|Refunded|7");
                                     SignedIn(t);
                                     ASSERT_TRUE(t.Shown("ReplyWindow"));
                                   },
                                   [](ScreenFaults& t) { t.Tap("CloseTicket"); },
                                   engine::LogLevel::Error,
                                   "",
                                   [](ScreenFaults& t) -> std::string {
                                     if (!t.Shown("ReplyWindow")) return "the ticket closed";
                                     return LogTextClaim(t, "Close ticket!");
                                   },
                                   SupportBusy,
                                   CodeReply};

const ScreenRequest kNickName{"the profile's nick-name change",
                              "database",
                              true,
                              [](ScreenFaults& t) {
                                t.OpenLobby();
                                t.Tap("ChangeNameButton");
                                t.Type("CurrentPassNick", kPassword);
                                t.Type("NewNickInput", "Annie");
                              },
                              [](ScreenFaults& t) { t.Tap("ChangeName"); },
                              engine::LogLevel::Error,
                              "",
                              [](ScreenFaults& t) -> std::string {
                                if (t.Shown("SuccessWindow")) return "the success window";
                                if (t.store().LocalUser && t.store().LocalUser->NickName != "Ann")
                                  return "a new nick name";
                                return "";
                              },
                              nullptr,
                              CodeReply};

const ScreenRequest kProfilePassword{"the profile's password change",
                                     "changepassword",
                                     true,
                                     [](ScreenFaults& t) {
                                       t.OpenLobby();
                                       t.Tap("OnSettings");
                                       t.Type("CurrentPassInput", kPassword);
                                       t.Type("NewPassInput", "pw-new-2");
                                       t.Type("RePassInput", "pw-new-2");
                                     },
                                     [](ScreenFaults& t) { t.Tap("ChangePass"); },
                                     engine::LogLevel::Error,
                                     "Error: ",
                                     [](ScreenFaults& t) -> std::string {
                                       if (t.Shown("SuccessWindow")) return "the success window";
                                       if (t.store().CacheAccessToken != kPassword)
                                         return "a new cached password";
                                       return "";
                                     },
                                     nullptr,
                                     CodeReply};

const ScreenRequest* const kRequests[] = {
    &kInit,          &kStartBanCheck, &kSignIn,          &kSignInBanCheck, &kRegistration,
    &kResetKey,      &kReset,         &kChangePassword,  &kTicketCheck,    &kTicketSubmission,
    &kTicketClosing, &kNickName,      &kProfilePassword,
};

// The transport rows of the fault suite, as the screens meet them: every one a failed exchange or
// an answer no screen takes for its own (the hostile server's small JSON body, or none).
struct Row {
  Hostility hostility;
  bool fails;  // a failed exchange, not an answer read as a refusal
};

const Row kRows[] = {
    {Hostility::DelayPastTimeOut, true},    {Hostility::DropBeforeReading, true},
    {Hostility::DropAfterReading, true},    {Hostility::Reset, true},
    {Hostility::TruncatedBody, true},       {Hostility::SlowEndlessBody, true},
    {Hostility::StatusLineThenClose, true}, {Hostility::ServerError, true},
    {Hostility::OversizedBody, true},       {Hostility::CompressedBody, false},
    {Hostility::WrongContentType, false},   {Hostility::InvalidUtf8, false},
    {Hostility::Http10Close, false},        {Hostility::Redirect, true},
};

std::string TestName(const std::string& words) {
  std::string name;
  bool upper = true;
  for (char c : words) {
    if (c == '\'') continue;
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return name;
}

// Test names say the request and the reply; the parameters print as the same words.
void PrintTo(const ScreenRequest* request, std::ostream* out) {
  *out << request->name;
}

class ScreenServerFaults : public ScreenFaults,
                           public testing::WithParamInterface<const ScreenRequest*> {};

TEST_P(ScreenServerFaults, HoldsAgainstEveryHostileServer) {
  const ScreenRequest& request = *GetParam();
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::string(request.name) + ", " + testing_support::HostilityName(row.hostility));
    const auto lines = Run(request, [&] { server->Behave(row.hostility, Script(request.script)); });
    EXPECT_EQ(request.claimed(*this), "") << "claimed as success";
    if (row.fails) {
      EXPECT_TRUE(Has(lines, request.failureLevel, request.failureLine))
          << "no " << engine::LogLevelName(request.failureLevel) << " line \""
          << request.failureLine << "…\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Requests, ScreenServerFaults, testing::ValuesIn(kRequests),
                         [](const testing::TestParamInfo<const ScreenRequest*>& info) {
                           return TestName(info.param->name);
                         });

// One test per request and reply, so a reply that brings a screen down fails only its own.
using ReplyCase = std::pair<const ScreenRequest*, Content>;

void PrintTo(const ReplyCase& c, std::ostream* out) {
  *out << c.first->name << ", " << ContentName(c.second);
}

class ScreenReplyFaults : public ScreenFaults, public testing::WithParamInterface<ReplyCase> {};

TEST_P(ScreenReplyFaults, HoldsAgainstAHostileReply) {
  // No structured binding: clang 14's lambdas cannot capture one.
  const ScreenRequest* request = GetParam().first;
  const HostileReply reply = request->reply(GetParam().second);
  const auto lines = Run(*request, [&] { server->Answer(Script(request->script), reply.body); });
  if (reply.succeeds) {
    EXPECT_NE(request->claimed(*this), "") << "a well-formed reply was not taken";
  } else {
    EXPECT_EQ(request->claimed(*this), "") << "claimed as success";
  }
}

// The replies that apply: a reply without fields has no separators to get wrong.
std::vector<ReplyCase> ReplyCases() {
  std::vector<ReplyCase> cases;
  for (const ScreenRequest* request : kRequests) {
    for (Content content : kContents) {
      if (!request->reply(content).body.empty()) cases.emplace_back(request, content);
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Replies, ScreenReplyFaults, testing::ValuesIn(ReplyCases()),
                         [](const testing::TestParamInfo<ReplyCase>& info) {
                           return TestName(std::string(info.param.first->name) + " " +
                                           ContentName(info.param.second));
                         });

}  // namespace

}  // namespace fpsclient
