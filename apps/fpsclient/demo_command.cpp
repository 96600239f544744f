// fpsclient demo: starts the local backend on a free loopback port with a fresh database, points
// the client at it and plays the main menu's whole path from the start-up scene, then a short
// match, then the lobby's coin shop and armory across restarts of the game, then the login
// server's account (registration, a ticket the staff answers, the remembered sign-in, the profile,
// a password reset), showing what the player sees at each step and the log. Exit code 0 when every
// step showed what it should, 1 when one did not, 2 when the demo could not start.

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "client_setup.h"
#include "commands.h"
#include "demo_printer.h"
#include "embedded_backend.h"
#include "menu/api_manager.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/snapshot.h"
#include "platform/engine/temp_folder.h"
#include "platform/purchasing/store.h"
#include "scenario.h"
#include "scenes/scenes.h"

namespace {

using Json = nlohmann::json;
using Ordered = ScenarioJson;

// The phone number doubles as the user name on the main menu's sign-in.
struct Player {
  std::string phone, fullName, email, password;
};

// Why the backend refused, for the end of a check's line; nothing when it did not.
std::string Why(const backend::Result<void>& done) {
  return done ? std::string() : ": " + done.error().message;
}

// A balance that cannot be read counts as not holding the amount, so the check fails instead of
// passing by accident.
bool WalletHolds(backend::LocalBackend& server, const std::string& phone, int rupees) {
  const auto balance = server.WalletBalance(phone);
  return balance && *balance == rupees;
}

// One run of the game on the demo's phone: the engine, with the demo's printer on its log.
struct GameRun {
  std::unique_ptr<engine::Engine> engine;
  // Declared after the engine, so it is destroyed first: the subscription ends while the log it
  // belongs to still exists.
  engine::Subscription printing;
};

// Plays the steps through the scenario runner and shows each one. After the first action that
// cannot be done (a button that is not there, say) the remaining steps are skipped.
class Demo {
 public:
  // `first` must hold an engine, since the runner is built on it at once. This works because run_
  // is declared ahead of runner_: members are initialised in the order of declaration, not of this
  // list.
  Demo(GameRun first, std::function<GameRun()> start, DemoPrinter& printer,
       EmbeddedBackend& backend)
      : start_(std::move(start)),
        run_(std::move(first)),
        printer_(printer),
        backend_(backend),
        runner_(std::make_unique<ScenarioRunner>(*run_.engine)) {}

  EmbeddedBackend& backend() { return backend_; }
  engine::Engine& engine() { return *run_.engine; }
  // Every log line of every run so far.
  std::vector<engine::LogEntry> logged() const {
    // A copy: the runs that have ended, then the current one. After a restart that failed there is
    // no runner, and only the earlier lines are left.
    std::vector<engine::LogEntry> lines = earlier_;
    if (runner_) lines.insert(lines.end(), runner_->logged().begin(), runner_->logged().end());
    return lines;
  }
  // The game stops at once, as a phone ends it, and starts again on the same data folder.
  void Restart() {
    if (stopped_) return;
    printer_.Line("  <b>></b> the game stops and starts again");
    // The lines are saved first because they go away with the runner. Then the parts are taken
    // down from the user to the used: the runner works on the engine, the subscription on the
    // engine's log. The old engine is gone before start_ builds the next one on the same data
    // folder.
    earlier_.insert(earlier_.end(), runner_->logged().begin(), runner_->logged().end());
    runner_.reset();
    run_.printing.Reset();
    run_.engine.reset();
    run_ = start_();
    // Counts as one failure and ends the story: stopped_ is never cleared again, so the chapters
    // that follow print no headings or verdicts.
    if (!run_.engine) {
      Verdict(false, "the game starts again");
      stopped_ = true;
      return;
    }
    runner_ = std::make_unique<ScenarioRunner>(*run_.engine);
  }
  int failures() const { return failures_; }
  bool stopped() const { return stopped_; }

  void Heading(const std::string& title) {
    if (!stopped_) printer_.Heading(std::to_string(++chapter_) + ". " + title);
  }
  void Say(const std::string& text) {
    if (!stopped_) printer_.Line("  <i>" + text + "</i>");
  }

  void Load(const Ordered& scene) { Act({{"load", scene}}, "load scene " + scene.dump()); }
  // Types into the fields in order; password fields and the named secret ones show as stars.
  void Type(const Ordered& fields, const std::vector<std::string>& secret = {}) {
    std::string shown;
    for (auto& [name, text] : fields.items()) {
      const bool hide = std::find(secret.begin(), secret.end(), name) != secret.end();
      // The value has to be a JSON string, even for an amount: "390" works, while the number 390
      // would make get throw.
      const std::string typed = text.get<std::string>();
      shown += (shown.empty() ? "" : ", ") + name + " " +
               Ordered(hide ? engine::PasswordStars(typed) : runner_->Shown(name, typed)).dump();
    }
    Act({{"type", fields}}, "type " + shown);
  }
  // Taps the button and waits until nothing is pending.
  void Tap(const std::string& button) {
    Act({{"tap", button}}, "tap " + button);
    // The empty text keeps this second step off the printout, so the player's tap shows as one
    // line.
    Act({{"idle", true}}, "");
  }
  // Taps the button without waiting for what it starts.
  void Press(const std::string& button) { Act({{"tap", button}}, "tap " + button); }
  // Any other step, shown as the given words.
  void Step(const Ordered& json, const std::string& shown) { Act(json, shown); }
  // Only the printed words are cut to whole seconds; the step itself gets the exact value.
  void Seconds(double s) { Act({{"seconds", s}}, "wait " + std::to_string(int(s)) + " s"); }
  void Idle() { Act({{"idle", true}}, ""); }

  // What the player sees now, then each expectation with its verdict.
  void Expect(const Ordered& expectations) {
    if (stopped_) return;
    // The screen is printed once, before the verdicts, so a reader can compare a failed line with
    // what was there.
    printer_.Screen(engine::Snapshot(*run_.engine));
    for (auto& [key, value] : expectations.items()) {
      const std::string what = key == "log"     ? "log has " + value.dump()
                               : key == "nolog" ? "log has no " + value.dump()
                                                : key + " = " + value.dump();
      // Runs one step for each key, so a wrong value does not keep the others from being checked:
      // four expectations give four verdicts. A failure here is counted but does not stop the
      // demo; only Act and a failed Restart do that.
      const StepResult result = Run({{"expect", {{key, value}}}});
      Verdict(result.failures.empty(), result.failures.empty() ? what : result.failures[0]);
    }
  }
  // A check of something the screen does not show (the backend's books, the session values).
  void Check(bool ok, const std::string& what) {
    if (!stopped_) Verdict(ok, what);
  }

 private:
  // The common path of the player's actions. The words are printed before the step runs, so log
  // lines caused by the step appear below them. A result marked as stopped is counted as a failure
  // and sets stopped_, after which further calls return at once.
  void Act(const Ordered& json, const std::string& shown) {
    if (stopped_) return;
    if (!shown.empty()) printer_.Line("  <b>></b> " + shown);
    const StepResult result = Run(json);
    if (!result.note.empty()) printer_.Line("  <color=yellow>note</color> " + result.note);
    if (result.stopped) {
      Verdict(false, result.failures.front());
      stopped_ = true;
    }
  }
  // Steps go through the same parser as those of a scenario file. One that does not parse becomes
  // a stopped result, so Act ends the demo with the parser's message.
  StepResult Run(const Ordered& json) {
    auto step = ParseStep(json);
    if (step) return runner_->Run(*step);
    StepResult refused;  // a step of the demo's own that does not read: a fault of the demo
    refused.stopped = true;
    refused.failures.push_back(json.dump() + ": " + step.error().message);
    return refused;
  }
  // The one place where failures_ grows, and so what the exit code rests on.
  void Verdict(bool ok, const std::string& what) {
    printer_.Line(ok ? "  <color=green>ok</color>  " + what
                     : "  <color=red><b>FAILED</b></color>  " + what);
    failures_ += ok ? 0 : 1;
  }

  std::function<GameRun()> start_;
  // Has to stay ahead of runner_, which refers to this run's engine: the runner is then built
  // after it and destroyed before it.
  GameRun run_;
  DemoPrinter& printer_;
  EmbeddedBackend& backend_;
  std::unique_ptr<ScenarioRunner> runner_;
  // Log lines of the runs before the current one; Restart moves the ending run's lines here, which
  // lets checks look across restarts.
  std::vector<engine::LogEntry> earlier_;
  // Raised before use, so the first heading is number 1.
  int chapter_ = 0;
  int failures_ = 0;
  bool stopped_ = false;
};

// "pw-" and 12 hex digits from 6 random bytes. Random text of that length does not turn up in a
// log by chance, which LogHoldsNoSecrets relies on when it searches for it.
std::string RandomPassword() {
  return "pw-" + crypto::ToHex(crypto::RandomBytes(6));
}

// The password is passed apart from the player so that WrongPassword can try another one. The
// login panel has to be showing.
void SignIn(Demo& demo, const Player& p, const std::string& password) {
  demo.Type({{"usernamePotrait", p.phone}, {"passwordPotrait", password}});
  demo.Tap("OnLoginButtonClick");
}

// Checks that the login canvas is back without an error, since a chapter that signs in again
// starts from there.
void SignOut(Demo& demo) {
  demo.Tap("OnLogoutButtonClick");
  demo.Expect({{"loginCanvas.active", true},
               {"userProfileCanvas.active", false},
               {"loginErrorPopup.active", false},
               {"loadingPopup.active", false}});
}

void StartUp(Demo& demo) {
  demo.Heading("Start-up and the version check");
  demo.Load(0);
  demo.Say("the start-up scene gives the ads consent and opens the main menu after 2 s");
  // Waits out the 2 s before the main menu opens; without it the expectations would look at the
  // start-up scene.
  demo.Idle();
  demo.Expect({{"log", "gameVersionCheck"},
               {"loginPanel.active", true},
               {"newVersionPopup.active", false},
               {"loadingPopup.active", false}});
}

void Register(Demo& demo, const Player& p) {
  demo.Heading("Registration with a one-time code");
  demo.Tap("ShowRegisterPanel");
  demo.Type({{"phoneNumberText", p.phone},
             {"passwordText", p.password},
             {"fullNameText", p.fullName},
             {"emailIdText", p.email}});
  demo.Tap("OnSignUpButtonClick");
  demo.Expect({{"verifyOTPPanel.active", true}});
  // Tap has waited until nothing was pending, so the request is finished and the code should be
  // here by now.
  const auto code = demo.backend().CodeSentTo(p.phone);
  demo.Check(code.has_value(), "the backend sent a one-time code to " + p.phone);
  demo.Say("the player types the code from the text message");
  // With no code an empty text is typed: the check above has already failed, and the screens then
  // show what follows from it. The second argument stars the code in the printout, as the field's
  // name is not one of a password.
  demo.Type({{"OTPText", code.value_or("")}}, {"OTPText"});
  demo.Tap("VerifyOTPButton");
  demo.Expect({{"loginPromptText", "User successfully registered. Please login"},
               {"loginErrorPopup.active", true},
               {"loginPanel.active", true},
               {"registerPanel.active", false}});
  demo.Tap("CloseLoginErrorPopup");
}

// The operator's side of the story: a deposit, and two matches against another player, so the
// profile has a balance and a history to show.
void SeedAccount(Demo& demo, const Player& p, const Player& rival) {
  demo.Heading("Meanwhile at the backend: a deposit and two matches");
  // Needed because the calls below go straight to the backend and would still change its books
  // after the demo has stopped.
  if (demo.stopped()) return;
  EmbeddedBackend& b = demo.backend();
  // Sends one request and checks that its status is 1 or 2. A refusal or no answer gives an empty
  // object, so the lookups on the result fall back to their defaults instead of throwing.
  auto call = [&](const std::string& endPoint, const Json& body) {
    auto answer = b.Call(endPoint, body);
    const int status = answer ? answer->value("status", 0) : 0;
    const bool ok = status == 1 || status == 2;
    demo.Check(
        ok, endPoint + (answer ? " answered status " + std::to_string(status) : " had no answer"));
    return ok ? *answer : Json::object();
  };
  demo.Say(rival.fullName + " registers on another phone");
  call("requestOTP", {{"phoneNumber", rival.phone}, {"purpose", "register"}});
  call("verifyOTP",
       {{"phoneNumber", rival.phone},
        {"purpose", "register"},
        {"OTP", b.CodeSentTo(rival.phone).value_or("")},
        {"data",
         {{"fullName", rival.fullName}, {"email", rival.email}, {"password", rival.password}}}});
  backend::Result<void> deposits = b.server().CreditWallet(p.phone, 400);
  // The second deposit is tried only if the first went through, so `deposits` holds the first
  // error for Why.
  if (deposits) deposits = b.server().CreditWallet(rival.phone, 100);
  demo.Check(static_cast<bool>(deposits), "deposits of Rs. 400 for " + p.fullName +
                                              " and Rs. 100 for " + rival.fullName + Why(deposits));
  const Json me = call("login", {{"phoneNumber", p.phone}, {"password", p.password}});
  const Json them = call("login", {{"phoneNumber", rival.phone}, {"password", rival.password}});
  // 0 stands for a login that brought no data; the requests that use it are checked by `call` in
  // their turn.
  const int myId = me.contains("data") ? me["data"].value("userId", 0) : 0;
  const int theirId = them.contains("data") ? them["data"].value("userId", 0) : 0;
  // Each match: the first player opens a session, the second joins it; both report. The one who
  // finishes first without crashing takes the pot.
  auto match = [&](int first, int second, double firstTime, double secondTime, int crashed) {
    const Json opened =
        call("requestGameSession", {{"userId", first}, {"gameId", 3}, {"betAmount", 20}});
    call("requestGameSession", {{"userId", second}, {"gameId", 3}, {"betAmount", 20}});
    // Both reports carry the id from the first player's answer. The second player is expected to
    // have joined that same session, so the id in that answer is not read.
    const std::string session = opened.value("sessionId", "");
    // `crashed` applies to the second player only; the first is always reported as not crashed.
    for (auto [id, time, hasCrashed] :
         {std::tuple{first, firstTime, 0}, std::tuple{second, secondTime, crashed}}) {
      call("storeGameSessionData",
           {{"sessionId", session},
            {"userId", id},
            {"gameId", 3},
            {"data", {{"hasCrashed", hasCrashed}, {"finishTime", time}, {"hasFinished", 1}}}});
    }
  };
  demo.Say(p.fullName + " beats " + rival.fullName + ", then crashes out of a rematch");
  // First match: 95.5 beats 120.25 and the player wins. In the rematch the rival opens the session
  // and the player is second, with the better time of 88.0 against 101.0, but crashed = 1 hands
  // the pot to the rival.
  match(myId, theirId, 95.5, 120.25, 0);
  match(theirId, myId, 101.0, 88.0, 1);
  call("logout", {{"userId", myId}});
  call("logout", {{"userId", theirId}});
  // This 400 is the starting point of the later chapters: the profile shows it, and the
  // withdrawals are measured against it.
  demo.Check(WalletHolds(b.server(), p.phone, 400),
             p.fullName + "'s wallet holds Rs. 400 (400 - 20 + 40 - 20)");
}

void WrongPassword(Demo& demo, const Player& p) {
  demo.Heading("A wrong password");
  // LogHoldsNoSecrets builds this same "not-" text to search for it, so the two have to change
  // together.
  SignIn(demo, p, "not-" + p.password);
  demo.Expect({{"loginPromptText", "Username/Password incorrect"},
               {"loginErrorPopup.active", true},
               {"loginCanvas.active", true},
               {"usernamePotrait", p.phone}});
  demo.Tap("CloseLoginErrorPopup");
}

// The expected values come from SeedAccount. The newest match is on top: row #0 is the lost
// rematch, row #1 the win, whose Rs. 40 are two entry fees of Rs. 20.
void SignInToProfile(Demo& demo, const Player& p, const Player& rival) {
  demo.Heading("Signing in: the profile and the match list");
  SignIn(demo, p, p.password);
  demo.Expect({{"userProfileCanvas.active", true},
               {"loginCanvas.active", false},
               {"usernamePotrait", ""},
               {"profile_fullNameText", p.fullName},
               {"profile_balanceText", "Balance\nRs. 400"},
               {"profile_gamesPlayedText", "Games Played\n2"},
               {"matchDetailsParent.children", 2},
               {"matchDetailsParent.height", 420},
               {"matchDetailsParent/#0/winIndicatorText", "Lost"},
               {"matchDetailsParent/#1/winIndicatorText", "Won"},
               {"matchDetailsParent/#1/vsIndicatorText", "vs " + rival.fullName},
               {"matchDetailsParent/#1/winAmountText", "Rs. 40"},
               {"matchDetailsParent/#1/entryFeeText", "Entry fee: Rs. 20"}});
}

void Withdrawals(Demo& demo, const Player& p) {
  demo.Heading("A withdrawal above the balance");
  // 500 is above the balance of 400. The missing "withdrawPayment" in the log shows that the
  // client refused it without asking the backend.
  demo.Type({{"beneficiaryNameText", p.fullName},
             {"bankNameText", "State Bank"},
             {"bankAccountNumberText", "00012345678901"},
             {"ifscCodeText", "SBIN0001234"},
             {"amountText", "500"}});
  demo.Tap("Withdraw");
  demo.Expect({{"loginPromptText", "Not enough amount to withdraw"},
               {"loginErrorPopup.active", true},
               {"nolog", "withdrawPayment"}});
  demo.Tap("CloseLoginErrorPopup");

  demo.Heading("A withdrawal within the balance");
  // Only the amount is typed again, because the refused try leaves the bank fields filled. The
  // accepted one clears them.
  demo.Type({{"amountText", "390"}});
  demo.Tap("Withdraw");
  // The request carries the amount in hundredths: 390 * 100 = 39000. The books go from 400 to 10,
  // while the profile keeps the 400 it read at sign-in.
  demo.Expect({{"loginPromptText", "Withdraw request placed"},
               {"amountText", ""},
               {"bankNameText", ""},
               {"log", "\"amount\": 39000"},
               {"profile_balanceText", "Balance\nRs. 400"}});
  demo.Check(WalletHolds(demo.backend().server(), p.phone, 10),
             "the backend paid out Rs. 390: the wallet holds Rs. 10 (the profile shows the "
             "balance of the sign-in until the next one)");
  demo.Tap("CloseLoginErrorPopup");
}

void TutorialFirst(Demo& demo) {
  demo.Heading("Play before the tutorial is done");
  // The data folder started empty, so nothing says yet that the tutorial was played and the same
  // button leads there instead of to a match.
  demo.Tap("LoadGame");
  demo.Expect({{"TutorialMode.active", true}, {"log", "Loading next scene: TutorialMode"}});
  demo.Say("the tutorial runs for 3 s, then returns to the main menu");
  // One second more than the tutorial's 3 s; Idle then waits for the main menu to finish loading.
  demo.Seconds(4);
  demo.Idle();
  demo.Check(demo.engine().settings().GetInt("TutorialComplete") != 0,
             "\"TutorialComplete\" is stored");
  demo.Expect({{"userProfileCanvas.active", true}, {"matchDetailsParent.children", 2}});
}

void TooLittleMoney(Demo& demo, const Player& p) {
  demo.Heading("Play with too little money");
  // The profile takes its balance at sign-in, so without this round the client would still count
  // on Rs. 400 and let the player in. The 10 left by Withdrawals is below the fee of 20.
  demo.Say("signing out and in again shows the balance after the withdrawal");
  SignOut(demo);
  SignIn(demo, p, p.password);
  demo.Expect({{"profile_balanceText", "Balance\nRs. 10"}});
  demo.Tap("LoadGame");
  demo.Expect({{"loginPromptText", "Deposit Rs. 20 or more to play"},
               {"loginErrorPopup.active", true},
               {"loadingPopup.active", false},
               {"nolog", "requestGameSession"}});
  demo.Tap("CloseLoginErrorPopup");
}

void EnoughMoney(Demo& demo, const Player& p) {
  demo.Heading("Play with enough money: a game session");
  // 10 + 100 = 110 at the next sign-in, and 110 - 20 = 90 once the session has taken its fee.
  const auto deposit = demo.backend().server().CreditWallet(p.phone, 100);
  demo.Check(static_cast<bool>(deposit), "a deposit of Rs. 100 at the backend" + Why(deposit));
  SignOut(demo);
  SignIn(demo, p, p.password);
  demo.Expect({{"profile_balanceText", "Balance\nRs. 110"}});
  demo.Tap("LoadGame");
  demo.Expect(
      {{"log", {"Loading multiplayer mode", "requestGameSession"}}, {"loadingPopup.active", true}});
  // Expect and Check do nothing after a stop, but the lookup below goes to the engine directly.
  if (demo.stopped()) return;
  const APIManager* api = demo.engine().FindObjectOfType<APIManager>(/*includeInactive=*/true);
  // Slot 1 or 2 are both fine, as the slot is the backend's choice; an empty session id means that
  // none was granted.
  demo.Check(api && (api->isPlayerOne == 1 || api->isPlayerOne == 2) && !api->sessionId.empty(),
             api ? "session " + api->sessionId + " granted, the player is in slot " +
                       std::to_string(api->isPlayerOne)
                 : "no APIManager");
  demo.Check(WalletHolds(demo.backend().server(), p.phone, 90),
             "the backend took the entry fee: the wallet holds Rs. 90");
}

void Logout(Demo& demo) {
  demo.Heading("Logout");
  // The loading popup stays over the profile once a session is granted: the match comes next.
  demo.Say("back at the main menu after the session's match, the player signs out");
  // Loading the scene afresh takes the player out of the state where the popup covers the logout
  // button.
  demo.Load("MainMenu");
  demo.Idle();
  SignOut(demo);
}

// A short match: the pad, the music, a death and the kill camera, a decal back in the pool.
void ShortMatch(Demo& demo) {
  demo.Heading("A short match");
  demo.Load("Match");
  demo.Say("the match music fades in from silence over a second");
  // Looked at right after loading, so only that the music plays is checked here; its full volume
  // is checked after the 1 s of the fade.
  demo.Expect({{"MatchMusic.playing", true},
               {"Team1Label", "DELTA"},
               {"Team2Label", "REAPER"},
               {"FPArms.texture", "arms_delta"}});
  demo.Step({{"trigger", {{"object", "JumpPad"}, {"tag", "Player"}}}},
            "the player runs onto the jump pad");
  demo.Seconds(1);
  demo.Expect({{"log", {"Player jumps from a platform with force 14", "Sound jump_pad played"}},
               {"MatchMusic.volume", 1}});
  demo.Step({{"kill", {{"by", "Bot(die)"}, {"gun", 8}}}},
            "the practice bot kills the player with gun 8");
  demo.Expect({{"KillCam.active", true},
               {"KillerNameText", "Bot"},
               {"KillCamSpectatingText", "<size=8>SPECTATING:</size>\nBot"},
               {"GunNameText", "HORNET"},
               {"KillerHealthText", "HEALTH: 63"}});
  demo.Say("SPECTATING: is set in small type above the killer's name, without its \"(die)\"");
  demo.Say("the decal on the wall goes back to the object pool 5 s after the match began");
  // With the 1 s waited after the jump pad this makes the 5 s after which the decal returns. A
  // wait added or shortened earlier in this chapter moves that moment.
  demo.Seconds(4);
  demo.Expect({{"Decals.children", 0},
               {"ObjectPool/#2.parent", "ObjectPool"},
               {"ObjectPool/#2.active", false}});
}

// The multiplayer account on the login server: a name, a nick name shown to other players, an
// e-mail for the reset key, a password.
struct LoginPlayer {
  // `password` holds until ResetThePassword swaps in `newPassword`. `nick` keeps its first value
  // even after LobbyProfile has renamed the player, so later chapters add "_R" themselves.
  std::string name, nick, email, password, newPassword;
};

// Leaves the main menu's account behind: the login server keeps accounts of its own, and from here
// on the story is about a LoginPlayer.
void LoginScreenFadesIn(Demo& demo) {
  demo.Heading("The multiplayer account: the login screen");
  demo.Say("from the train selection the player opens the multiplayer account");
  demo.Load("TrainSelectionPage");
  demo.Tap("LoadLogin");
  demo.Expect({{"FadeAlpha.alpha", 0},
               {"Panel0.active", true},
               {"content.active", false},
               {"GuestButton.active", true},
               {"GuestButton.interactable", true},
               {"LoginBlock.active", true}});
}

void RegisterOnTheLoginServer(Demo& demo, const LoginPlayer& p) {
  demo.Heading("A new player registers; the e-mail is confirmed");
  demo.Tap("ChangePanel(1)");
  demo.Type({{"SignUpUserName", p.name},
             {"SignUpNickName", p.nick},
             {"SignUpPassword", p.password},
             {"SignUpRePassword", p.password},
             {"SignUpEmail", p.email}});
  demo.Tap("SignUpAccount");
  demo.Expect({{"LogText", "Register success!"}, {"Panel4.active", true}});
  demo.Tap("ChangePanel(0)");
  // Signing in before the confirmation is meant to be refused; it shows that a new account starts
  // inactive.
  demo.Type({{"SignInUserName", p.name}, {"SignInPassword", p.password}});
  demo.Tap("SignInAccount");
  demo.Expect({{"LogText", "Your account is not active yet, verify your email to active."},
               {"Panel2.active", true}});
  // A missing mail becomes an empty text, in which the search finds nothing, so the check fails
  // without a case of its own.
  demo.Check(
      demo.backend().MailTo(p.email).value_or("").find("Confirm your e-mail") != std::string::npos,
      "the backend mailed a confirmation link to " + p.email);
  demo.Say("the staff confirms the account by hand (fpsclient backend activate " + p.name + ")");
  const auto activated = demo.backend().server().ActivatePlayer(p.name);
  demo.Check(static_cast<bool>(activated), "the account is active" + Why(activated));
  // Back to the sign-in panel, where the next chapter begins to type.
  demo.Tap("ChangePanel(0)");
}

void SignInAndWriteATicket(Demo& demo, const LoginPlayer& p) {
  demo.Heading("Signing in with remember-me, and a support ticket");
  demo.Type({{"SignInUserName", p.name}, {"SignInPassword", p.password}});
  // Tapped before signing in, so that this sign-in is the one remembered.
  // SignedInAgainAfterARestart depends on it, as it types no name or password.
  demo.Tap("RememberMe");
  demo.Tap("SignInAccount");
  demo.Expect({{"LogText", "Sign In success!"},
               {"LoginSuccessText", "Welcome <b>" + p.nick + "</b>"},
               {"Panel3.active", true},
               {"LoginBlock.active", false},
               {"ReplyWindow.active", false}});
  demo.Tap("Show");
  demo.Type({{"TitleInput", "Lost coins"}, {"ContentInput", "My coins went missing."}});
  demo.Tap("Send");
  // The ticket cannot be closed while it waits for an answer; the button is checked again after
  // the staff has replied.
  demo.Expect({{"WindowTransform.x", 0},
               {"LogText", "Summited!"},
               {"MessageText", "My coins went missing."},
               {"ReplyText", "AWAITING FOR REPLY..."},
               {"CloseTicket.interactable", false}});
}

void StaffAnswers(Demo& demo) {
  demo.Heading("Meanwhile the staff answers the ticket");
  demo.Say("fpsclient backend reply-ticket 1 \"We found them: 50 coins are back.\"");
  // The database is fresh and the story writes a single ticket, hence number 1. Another ticket
  // written earlier would shift it.
  const auto replied =
      demo.backend().server().ReplyToTicket(1, "We found them: 50 coins are back.");
  demo.Check(static_cast<bool>(replied), "the reply is on the server" + Why(replied));
}

void SignedInAgainAfterARestart(Demo& demo, const LoginPlayer& p) {
  demo.Heading("A second launch: the remembered sign-in and the staff's reply");
  // The new engine uses the same data folder, which is what carries the remembered sign-in over.
  // The reply was stored on the server while the old run was still going, and is seen at this
  // sign-in.
  demo.Restart();
  demo.Load("Login");
  demo.Idle();
  demo.Expect({{"Panel3.active", true},
               {"SignedInName", p.nick},
               {"LogText", "Sign In success!"},
               {"ReplyWindow.active", true},
               {"ReplyText", "We found them: 50 coins are back."},
               {"CloseTicket.interactable", true}});
  demo.Tap("Show");
  demo.Tap("CloseTicket");
  demo.Expect({{"LogText", "Close ticket!"}, {"ReplyWindow.active", false}});
}

void LobbyProfile(Demo& demo, const LoginPlayer& p) {
  demo.Heading("The lobby: the profile and a new nick name");
  demo.Tap("Continue");
  demo.Tap("OnProfile");
  demo.Expect({{"NameText", p.nick},
               {"ScoreText", "0"},
               {"KillsText", "0"},
               {"DeathsText", "0"},
               {"CoinsText", "100"},
               {"PlayTimeText", "00h:00m"}});
  demo.Tap("ChangeNameButton");
  // "Ab" has 2 characters, one short of the minimum of 3. The current password stays in its field,
  // so the second try types only the name.
  demo.Type({{"CurrentPassNick", p.password}, {"NewNickInput", "Ab"}});
  demo.Tap("ChangeName");
  demo.Expect({{"ProfileWindow/LogText", "Nick name should have 3 or more characters"}});
  demo.Type({{"NewNickInput", p.nick + "_R"}});
  demo.Tap("ChangeName");
  // "Asha" becomes "Asha_R" on the server, the name ResetThePassword expects in its welcome.
  demo.Expect({{"NameText", p.nick + "_R"}, {"SuccessWindow.active", true}});
  demo.Tap("SuccessWindow.SetActive(false)");
  demo.Tap("SignOut");
  demo.Expect({{"log", "Disconnected from the networking service"}});
}

void ResetThePassword(Demo& demo, const LoginPlayer& p) {
  demo.Heading("A forgotten password: the reset key");
  // Signing out in the lobby has not forgotten the remembered account, so loading the scene signs
  // in by itself; the tap on SignOut below is what leads back to the panels.
  demo.Load("Login");
  demo.Idle();
  demo.Say("the remembered sign-in is still there; this time the player signs out on the screen");
  demo.Tap("SignOut");
  demo.Tap("ChangePanel(6)");
  demo.Type({{"ResetUserName", p.name}, {"ResetEmail", p.email}});
  demo.Tap("SendResetKey");
  demo.Expect({{"LogText", "An email with your reset key has ben send to your email-address"},
               {"Panel7.active", true}});
  const std::string mail = demo.backend().MailTo(p.email).value_or("");
  // Takes what follows the last space, which works as long as the key ends the mail. Without a
  // mail, rfind gives npos, npos + 1 wraps to 0 and the key is empty, so the check below fails.
  const std::string key = mail.substr(mail.rfind(' ') + 1);
  // "LS-" is 3 characters and 8 more follow: 11.
  demo.Check(key.starts_with("LS-") && key.size() == 11, "the mail holds the reset key");
  // A key of the right form but the wrong value. The refusal keeps the panel open with both
  // passwords typed, so only the key is entered again.
  demo.Type({{"ResetKey", "LS-00000000"},
             {"ResetNewPassword", p.newPassword},
             {"ResetRePassword", p.newPassword}});
  demo.Tap("SetNewPassword");
  demo.Expect({{"LogText", "The reset key is not correct."}, {"Panel7.active", true}});
  demo.Say("the player types the key from the mail");
  demo.Type({{"ResetKey", key}}, {"ResetKey"});
  demo.Tap("SetNewPassword");
  demo.Expect({{"LogText", "your password has been reset successfully,you can sign in now."},
               {"Panel0.active", true}});
  // Signing in with the new password proves that the reset reached the server, beyond the message
  // on the screen.
  demo.Type({{"SignInUserName", p.name}, {"SignInPassword", p.newPassword}});
  demo.Tap("SignInAccount");
  demo.Expect({{"LoginSuccessText", "Welcome <b>" + p.nick + "_R</b>"}, {"Panel3.active", true}});
}

// The text message is the one place a code may show; the client's log masks every secret.
void LogHoldsNoSecrets(Demo& demo, const Player& p, const LoginPlayer& lp) {
  // Belongs at the end of the story, when the secrets have all been used and the log holds the
  // lines of all runs.
  demo.Heading("The client's log holds no secret");
  const std::pair<std::string, std::string> secrets[] = {
      {"the password", p.password},
      {"the wrong password", "not-" + p.password},
      {"the one-time code", demo.backend().CodeSentTo(p.phone).value_or("")},
      {"the API key", demo.backend().apiKey()},
      {"the login server's secret key", demo.backend().loginSecretKey()},
      {"the login-server password", lp.password},
      {"the new login-server password", lp.newPassword},
      {"the reset key",
       [&] {
         const std::string mail = demo.backend().MailTo(lp.email).value_or("");
         const std::size_t at = mail.find("LS-");
         // Runs to the end of the mail, as in ResetThePassword, because the key is its last word.
         return at == std::string::npos ? std::string() : mail.substr(at);
       }()},
  };
  for (auto& [what, value] : secrets) {
    // A secret that could not be obtained counts as shown: searching for nothing proves nothing,
    // so the check has to fail.
    bool shown = value.empty();
    for (auto& entry : demo.logged()) {
      shown = shown || entry.text.find(value) != std::string::npos;
    }
    demo.Check(!shown, "no log line shows " + what + " in the clear");
  }
}

// The nick name is set before the lobby loads, and again after a restart, since a new run starts
// without it. Coins are looked up under this name.
void OpenLobby(Demo& demo, const std::string& nick) {
  demo.Step({{"nickName", nick}}, "signed in to the networking service as " + nick);
  demo.Load("Lobby");
}

// 0 also when there is no store or the demo has stopped, so a count of 0 alone does not prove that
// a purchase was confirmed; the coins are checked beside it.
std::size_t Unconfirmed(Demo& demo) {
  purchasing::Store* store = demo.stopped() ? nullptr : purchasing::Store::Current();
  return store ? store->unconfirmed().size() : 0;
}

void CoinPack(Demo& demo, const std::string& nick) {
  demo.Heading("The lobby: a coin pack through the phone's store");
  OpenLobby(demo, nick);
  demo.Expect({{"coinsText", "0"}, {"coins", {{nick, 0}}}});
  demo.Tap("ShowShop");
  demo.Step({{"frames", 1}}, "");  // the shop's rows show the catalogue as of the last frame
  demo.Say("the store has started: the packs show its titles and prices");
  demo.Expect({{"coins_500/Name", "500 Coins"}, {"coins_500/Price", "$0.99"}});
  // Press and not Tap: waiting until nothing is pending would let the store answer and the pack be
  // credited, and the restart in the middle of a purchase could not be shown.
  demo.Press("coins_500/BuyCoinPack");
  demo.Expect({{"loadingOverlay.active", true}, {"coins", {{nick, 0}}}});
  demo.Check(Unconfirmed(demo) == 1,
             "the store has charged the purchase; the game has not confirmed it yet");
}

// Follows CoinPack, which leaves one purchase charged but unconfirmed. The coins are still 0 when
// the lobby opens and become 500 when the shop starts the store, which reports the purchase again.
void CreditedAfterRestart(Demo& demo, const std::string& nick) {
  demo.Heading("The game stops before the store answers; after the restart the pack is credited");
  demo.Restart();
  OpenLobby(demo, nick);
  demo.Expect({{"coinsText", "0"}});
  demo.Say("the store reports the unconfirmed purchase again once the shop starts it");
  demo.Tap("ShowShop");
  demo.Expect({{"coins", {{nick, 500}}},
               {"coinsText", "500"},
               {"loadingOverlay.active", false},
               {"notificationPanel.active", true},
               {"log", "Purchase has been processed for $500"}});
  demo.Check(Unconfirmed(demo) == 0, "the purchase is confirmed: the store forgets it");
  // Gives the notification time to close by itself before the next look.
  demo.Seconds(4);
  demo.Expect({{"notificationPanel.active", false}});
}

// Price and balance are both 500, the edge where a comparison that demanded more than the price
// would refuse. 500 - 500 leaves 0, and "notEnoughCoins" has to stay hidden.
void BuyAndEquip(Demo& demo, const std::string& nick) {
  demo.Heading("A weapon at exactly the balance, then equipped");
  demo.Tap("CloseWindows");
  demo.Tap("ShowArmory");
  demo.Say("a fresh install: the three starting weapons are equipped, the secondary slot shows");
  demo.Expect({{"secondaryPanel.active", true},
               {"weaponTitle", "Hornet"},
               {"equippedText.active", true},
               {"playerCash", "500"},
               {"loadout", {{"primary", 0}, {"secondary", 8}, {"perks", 6}}}});
  demo.Tap("WeaponTypeSelector(2)");
  demo.Tap("s_Medic Kit#10");
  demo.Expect({{"weaponPriceText", "500"}, {"buyBtn.active", true}});
  demo.Tap("Buy_OR_Select_Weapon(buy)");
  demo.Expect({{"coins", {{nick, 0}}},
               {"playerCash", "0"},
               {"notEnoughCoins.active", false},
               {"equipBtn.active", true}});
  demo.Tap("Buy_OR_Select_Weapon(equip)");
  // Only the perks slot changes, from 6 to 10, the number in the tapped button's name. The primary
  // 0 and secondary 8 checked above are left alone.
  demo.Expect({{"equippedText.active", true}, {"loadout", {{"perks", 10}}}});
}

// Tells owned, equipped and unowned items apart after a restart: number 10 is still equipped,
// number 6 from the first loadout can be equipped but not bought, and number 7 was never owned and
// shows a price.
void ArmoryAfterRestart(Demo& demo, const std::string& nick) {
  demo.Heading("After another restart the armory shows the same weapons");
  demo.Restart();
  OpenLobby(demo, nick);
  demo.Tap("ShowArmory");
  demo.Tap("WeaponTypeSelector(2)");
  demo.Expect({{"weaponTitle", "Medic Kit"},
               {"equippedText.active", true},
               {"loadout", {{"primary", 0}, {"secondary", 8}, {"perks", 10}}},
               {"coins", {{nick, 0}}}});
  demo.Tap("s_Frag Kit#6");
  demo.Expect({{"equipBtn.active", true}, {"buyBtn.active", false}});
  demo.Tap("s_Smoke Kit#7");
  demo.Expect({{"weaponPriceText", "250"}, {"buyBtn.active", true}});
  // Adds 1 for each log line that reports the credit. 0 would mean the pack was lost, 2 that the
  // restart credited it twice. The three runs are the first one and those started by
  // CreditedAfterRestart and by this chapter.
  int credited = 0;
  for (const engine::LogEntry& entry : demo.logged())
    credited += entry.text.find("Purchase has been processed for $500") != std::string::npos;
  demo.Check(credited == 1, "over the three runs the pack was credited exactly once");
}

}  // namespace

// Sets up in a fixed order: folder, printer, backend, settings, first engine, then the chapters. A
// problem up to the first engine returns 2; from then on the result depends on the failures
// counted by Demo.
int DemoCommand(const Args& args, CommonOptions options) {
  constexpr const char* kUsage =
      "usage: fpsclient demo [--config FILE]\n"
      "  plays the main menu against a local backend, then a short match, the lobby's coin shop "
      "and armory; it keeps nothing and has no JSON output\n";
  FlagReader flags = CommandFlags("demo", kUsage, options);
  const auto words = flags.Read(args);
  if (!words) return flags.exitCode();
  // The demo's output is its printed story, so --json is turned down as a usage error, like a
  // stray word.
  if (!words->empty() || options.json) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  auto deployment = LoadDeployment(options);
  if (!deployment) return 2;

  // Declared ahead of the backend and the engines that keep their files in it, so it is destroyed
  // after them.
  engine::TempFolder folder("fpsclient-demo-");
  auto printer = std::make_shared<DemoPrinter>(stdout);
  EmbeddedBackend backend(
      folder.path(), [&printer = *printer](const std::string& line) { printer.Backend(line); },
      *deployment);
  if (auto started = backend.Start(); !started) {
    std::fprintf(stderr, "fpsclient demo: the local backend did not start: %s\n",
                 started.error().message.c_str());
    return 2;
  }
  // The port is free-chosen, so it is known only once the backend has started. The settings are
  // changed in place, and `start` sees them because it captures by reference.
  backend.PointAt(*deployment);
  // A phone with nothing stored: the tutorial has not been played.
  CommonOptions engineOptions = options;
  // One folder for all runs: what a run stores is there for the next, which the restart chapters
  // depend on. It replaces no choice of the user's, as the demo's row refuses --data.
  engineOptions.dataDir = folder.path() + "/data";
  // Makes one run of the game, for the first start and for each restart. A run without an engine
  // means that MakeEngine failed: here that ends the command with 2, while in Restart it becomes a
  // failed check.
  auto start = [&] {
    GameRun run{MakeEngine(engineOptions, *deployment), {}};
    if (!run.engine) return run;
    run.engine->SetBuildList(GameScenes());
    run.printing = run.engine->log().AddSink(printer);
    return run;
  };
  GameRun first = start();
  if (!first.engine) return 2;

  const Player player{"9876543210", "Asha Rao", "asha@example.com", RandomPassword()};
  const Player rival{"9123456780", "Ravi Kumar", "ravi@example.com", RandomPassword()};
  const LoginPlayer loginPlayer{"asha", "Asha", "asha.rao@example.com", RandomPassword(),
                                RandomPassword()};
  Demo demo(std::move(first), start, *printer, backend);
  // The chapters build on each other's state and cannot be reordered freely. The wallet goes 400,
  // 10, 110, 90; the coins 0, 500, 0; the login account from registered to active, renamed and
  // given a new password.
  StartUp(demo);
  Register(demo, player);
  SeedAccount(demo, player, rival);
  WrongPassword(demo, player);
  SignInToProfile(demo, player, rival);
  Withdrawals(demo, player);
  TutorialFirst(demo);
  TooLittleMoney(demo, player);
  EnoughMoney(demo, player);
  Logout(demo);
  ShortMatch(demo);
  CoinPack(demo, "Asha");
  CreditedAfterRestart(demo, "Asha");
  BuyAndEquip(demo, "Asha");
  ArmoryAfterRestart(demo, "Asha");
  LoginScreenFadesIn(demo);
  RegisterOnTheLoginServer(demo, loginPlayer);
  SignInAndWriteATicket(demo, loginPlayer);
  StaffAnswers(demo);
  SignedInAgainAfterARestart(demo, loginPlayer);
  LobbyProfile(demo, loginPlayer);
  ResetThePassword(demo, loginPlayer);
  LogHoldsNoSecrets(demo, player, loginPlayer);

  if (demo.failures() == 0) {
    printer->Line("\n<color=green><b>demo passed</b></color>: every step showed what it should");
  } else {
    printer->Line("\n<color=red><b>demo failed</b></color>: " + std::to_string(demo.failures()) +
                  " check(s) did not hold" + (demo.stopped() ? "; the rest was skipped" : ""));
  }
  return demo.failures() == 0 ? 0 : 1;
}
