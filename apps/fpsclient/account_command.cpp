// fpsclient account: the login server from the command line through the client's own code.
//   init                           the start-up GET: the address the server sees, its game version
//   signin NAME PASSWORD [OP ...]  signs in through the login screen's own controller, which hands
//                                  the record to the data store, and runs each OP on that store,
//                                  running frames until idle after each; then prints the log and
//                                  the account record.

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_setup.h"
#include "commands.h"
#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/login_user_info.h"
#include "fpsclient/account/url_type.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/kit/player_shop_data.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/number_text.h"
#include "fpsclient/platform/engine/runner.h"

namespace fpsclient {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "usage: fpsclient account init [--config FILE] [--data DIR] [--resources DIR] [--json]\n"
    "       fpsclient account signin NAME PASSWORD [OP ...] [--config FILE] [--data DIR]\n"
    "                                [--resources DIR] [--json]\n"
    "  exit 1 when the server refuses the sign-in or an OP fails\n"
    "ops, run in order on the data store:\n"
    "  stats SCORE KILLS DEATHS        save statistics gained\n"
    "  coins-add N | coins-spend N | coins-set N\n"
    "  coin-purchase PRODUCT COINS RECEIPT\n"
    "  record-time | stop-time         start a timed stretch of play, save the time since\n"
    "  save KEY VALUE | meta           a key/value save, the free-form data under \"meta\"\n"
    "  check-ban | lookup | ban REASON\n"
    "  wait S                          S seconds of game time (at most 3600), timers included\n"
    "  signout\n";

// How far ahead "idle" looks between operations: less than the shortest ban-check interval (1 s),
// so the repeating check never keeps a run from settling.
constexpr double kIdleHorizon = 0.5;

// An operation with its arguments read, ready to call the data store.
using Op = std::function<void(engine::Engine&, qn_DataBase&)>;

struct OpSpec {
  int arguments;
  std::function<std::optional<Op>(const std::vector<std::string>&)> make;
};

std::optional<int> Int(const std::string& text) {
  return engine::ParseInt(text);
}

// Up to an hour of game time: more is a typing slip, not a wish to wait.
std::optional<double> Seconds(const std::string& text) {
  try {
    std::size_t used = 0;
    const double s = std::stod(text, &used);
    if (used != text.size() || !(s >= 0 && s <= 3600)) return std::nullopt;
    return s;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// An operation without arguments.
OpSpec Plain(std::function<void(qn_DataBase&)> call) {
  return {0, [call](const std::vector<std::string>&) -> std::optional<Op> {
            return Op{[call](engine::Engine&, qn_DataBase& store) { call(store); }};
          }};
}

// An operation with one whole number.
OpSpec Number(std::function<void(qn_DataBase&, int)> call) {
  return {1, [call](const std::vector<std::string>& a) -> std::optional<Op> {
            auto n = Int(a[0]);
            if (!n) return std::nullopt;
            return Op{[call, n = *n](engine::Engine&, qn_DataBase& store) { call(store, n); }};
          }};
}

const std::map<std::string, OpSpec>& OpSpecs() {
  static const std::map<std::string, OpSpec> table = {
      {"stats",
       {3,
        [](const std::vector<std::string>& a) -> std::optional<Op> {
          auto score = Int(a[0]), kills = Int(a[1]), deaths = Int(a[2]);
          if (!score || !kills || !deaths) return std::nullopt;
          return Op{[=](engine::Engine&, qn_DataBase& store) {
            store.SaveData(*score, *kills, *deaths);
          }};
        }}},
      {"coins-add", Number([](qn_DataBase& s, int n) { s.SaveNewCoins(n); })},
      {"coins-spend", Number([](qn_DataBase& s, int n) { s.SubtractCoins(n); })},
      {"coins-set", Number([](qn_DataBase& s, int n) { s.SavenAllCoins(n); })},
      {"coin-purchase",
       {3,
        [](const std::vector<std::string>& a) -> std::optional<Op> {
          auto coins = Int(a[1]);
          if (!coins) return std::nullopt;
          CoinPurchaseData data{a[0], *coins, a[2]};
          return Op{[data](engine::Engine&, qn_DataBase& store) { store.SetCoinPurchase(data); }};
        }}},
      {"record-time", Plain([](qn_DataBase& s) { s.RecordTime(); })},
      {"stop-time", Plain([](qn_DataBase& s) { s.StopAndSaveTime(); })},
      {"save",
       {2,
        [](const std::vector<std::string>& a) -> std::optional<Op> {
          return Op{[key = a[0], value = a[1]](engine::Engine&, qn_DataBase& store) {
            store.SaveValue(key, value);
          }};
        }}},
      {"meta", Plain([](qn_DataBase& s) { s.SaveUserMetaData(); })},
      {"check-ban", Plain([](qn_DataBase& s) { s.BanComprobation(); })},
      {"lookup", Plain([](qn_DataBase& s) {
         s.GetUserInfo(s.LocalUser ? s.LocalUser->LoginName : std::string());
       })},
      {"ban",
       {1,
        [](const std::vector<std::string>& a) -> std::optional<Op> {
          return Op{
              [reason = a[0]](engine::Engine&, qn_DataBase& store) { store.BanLocalUser(reason); }};
        }}},
      {"wait",
       {1,
        [](const std::vector<std::string>& a) -> std::optional<Op> {
          auto s = Seconds(a[0]);
          if (!s) return std::nullopt;
          return Op{[s = *s](engine::Engine& e, qn_DataBase&) { engine::RunSeconds(e, s); }};
        }}},
      {"signout", Plain([](qn_DataBase& s) { s.SignOut(); })},
  };
  return table;
}

// The operations after NAME PASSWORD, or nullopt after telling what is wrong.
std::optional<std::vector<Op>> ReadOps(const Args& args, std::size_t from, Output& out) {
  std::vector<Op> ops;
  for (std::size_t i = from; i < args.size();) {
    auto spec = OpSpecs().find(args[i]);
    if (spec == OpSpecs().end()) {
      out.Usage("unknown operation \"" + args[i] + "\"");
      return std::nullopt;
    }
    const std::size_t count = static_cast<std::size_t>(spec->second.arguments);
    if (i + count >= args.size()) {
      out.Usage(args[i] + " needs " + std::to_string(count) + " argument(s)");
      return std::nullopt;
    }
    std::vector<std::string> values(args.begin() + static_cast<long>(i + 1),
                                    args.begin() + static_cast<long>(i + 1 + count));
    auto op = spec->second.make(values);
    if (!op) {
      out.Usage(args[i] + ": \"" + values.back() + "\" is not " +
                (args[i] == "wait" ? "a number of seconds from 0 to 3600" : "a whole number"));
      return std::nullopt;
    }
    ops.push_back(std::move(*op));
    i += 1 + count;
  }
  return ops;
}

// Runs frames until one exchange has finished.
class Exchanger : public engine::Behaviour {
 public:
  bool Send(engine::Engine& e, const std::shared_ptr<engine::WebRequest>& request, double bound) {
    // Shared with the task, which outlives this call when the bound runs out first.
    auto done = std::make_shared<bool>(false);
    StartCoroutine(Wait(request, done));
    return engine::RunUntil(
               e, [&] { return *done; }, bound) &&
           *done;
  }

 private:
  static engine::Task Wait(std::shared_ptr<engine::WebRequest> request,
                           std::shared_ptr<bool> done) {
    co_await request->Send();
    *done = true;
  }
};

Json UserJson(const LoginUserInfo& user) {
  Json purchases = Json::array();
  if (user.ShopData) {
    for (const auto& p : user.ShopData->purchases) {
      purchases.push_back({p.TypeID, p.ID});
    }
  }
  return {{"LoginName", user.LoginName},
          {"NickName", user.NickName},
          {"ID", user.ID},
          {"Kills", user.Kills},
          {"Deaths", user.Deaths},
          {"Score", user.Score},
          {"Coins", user.Coins},
          {"PlayTime", user.PlayTime},
          {"IP", user.IP},
          {"SavedIP", user.SavedIP},
          {"metaData", user.metaData ? Json::parse(user.metaData->ToString()) : Json()},
          {"FriendList", user.FriendList},
          {"UserStatus", static_cast<int>(user.UserStatus)},
          {"purchases", purchases}};
}

Json SceneJson(const engine::Engine& e) {
  auto scene = e.lastSceneRequest();
  if (!scene) return nullptr;
  return std::visit([](const auto& v) { return Json(v); }, *scene);
}

// The program's engine, log and data store, set up the way the game sets them up.
struct Session {
  std::unique_ptr<engine::Engine> engine;
  std::optional<CommandLog> log;
  double bound = 0;  // wall seconds to wait for one exchange
  Exchanger* exchanger = nullptr;

  const kit::LoginSettings* Settings() const { return kit::LoginSettings::Instance(); }
  std::string URL(URLType type) const { return Settings()->URL(type); }
};

std::optional<Session> Open(const CommonOptions& options) {
  auto deployment = LoadDeployment(options);
  if (!deployment) return std::nullopt;
  if (deployment->loginServer.hostPath.empty()) {
    Out(options).Usage(
        "no loginServer.hostPath in the settings (--config FILE or "
        "FPSCLIENT_LOGINSERVER_HOSTPATH)");
    return std::nullopt;
  }
  auto resources = ResourcesFolder(options);
  if (!resources) return std::nullopt;
  Session s;
  engine::EngineOptions engineOptions;
  // A frame time exact in binary, so that game seconds add up to whole seconds and a stretch of
  // play between "record-time" and "stop-time" counts exactly what "wait" ran.
  engineOptions.frameTime = 1.0 / 64;
  engineOptions.persistentDataPath = options.dataDir;
  engineOptions.resourcesPath = *resources;
  engineOptions.http.timeoutSeconds = deployment->httpTimeoutSeconds;
  engineOptions.http.maxResponseBytes = static_cast<std::size_t>(deployment->maxResponseBytes);
  engineOptions.http.caFile = deployment->caFile;
  engineOptions.http.allowCleartext = deployment->allowCleartext;
  s.engine = std::make_unique<engine::Engine>(engineOptions);
  if (!DataFolderWritable(options, *s.engine)) return std::nullopt;
  // The command reports the server's version (init) instead of stopping at it: on the screen the
  // check adds its warning and the outdated panel, and a sign-in goes ahead all the same. It has
  // none of the game's scenes to go on to, so the screen stays after a sign-in.
  deployment->loginSettings["checkGameVersion"] = false;
  deployment->loginSettings["autoLoadScene"] = false;
  s.engine->SetDeployment(*deployment);
  s.bound = deployment->httpTimeoutSeconds + 10;
  s.log.emplace(*s.engine, options);
  // Scene 0 is where a ban sends the player; an empty one records the load.
  s.engine->SetBuildList({{"Start", [](engine::Scene&) {}}});
  if (!s.Settings()) {
    Out(options).Usage("the resources hold no LoginSettings asset");
    return std::nullopt;
  }
  s.exchanger = s.engine->CreateObject("AccountCommand")->AddComponent<Exchanger>();
  return s;
}

// The start-up GET: the address the server sees and its game version, or nothing after logging
// why. (The sign-in leaves the start to the login screen, which does not keep the version.)
int InitCommand(const CommonOptions& options) {
  auto s = Open(options);
  if (!s) return 2;
  auto www = engine::WebRequest::Get(s->URL(URLType::Init));
  const engine::Result<LoginReply> reply =
      s->exchanger->Send(*s->engine, www, s->bound)
          ? LoginReply::Of(*www)
          : engine::Error{LoginReply::kNoAnswer, "The init request did not finish"};
  std::string address, version;
  if (!reply) {
    engine::Debug::LogError(reply.error().message);
  } else {
    if (s->Settings()->fullLogs) engine::Debug::Log("IP Result: " + reply->text());
    address = reply->fields()[0];
    if (engine::Result<std::string> field = reply->Field(1)) {
      version = *field;
    } else {
      engine::Debug::LogError("The init reply holds no game version: " + address);
    }
  }
  const bool ok = reply && reply->Field(1);
  Output& out = Out(options);
  s->log->Keep(out);
  out.result = {{"address", ok ? Json(address) : Json()},
                {"gameVersion", ok ? Json(version) : Json()}};
  if (ok) out.Print("address: " + address + "\ngame version: " + version + "\n");
  if (!reply) {
    if (!www->isDone()) return out.Fail("transport", reply.error().message);
    auto [kind, why] = TransportFailure(www->errorKind(), www->error());
    return out.Fail(kind, "init: " + why);
  }
  if (!ok) return out.Fail("failed", "the init reply holds no game version: " + address);
  return 0;
}

// Counts the error lines of the log and keeps the last.
struct Errors : engine::LogSink {
  void Write(const engine::LogEntry& entry) override {
    if (entry.level != engine::LogLevel::Error) return;
    ++count;
    last = entry.text;
  }
  int count = 0;
  std::string last;
};

// The login screen as far as a sign-in reaches it: its controller with the panels it changes and
// its message line, over the data store it finds. No ban check and no sign-in form: the command
// neither checks the account against the ban list nor remembers the sign-in.
qn_LoginPro* OpenLoginScreen(engine::Engine& e) {
  e.CreateObject("qn_DataBase")->AddComponent<qn_DataBase>();
  engine::GameObject* root = e.CreateObject("qn_LoginPro");
  qn_LoginPro* login = root->AddComponent<qn_LoginPro>();
  for (int i = 0; i < 8; ++i)
    login->Panels.push_back(root->AddChild("Panel" + std::to_string(i)));
  login->LogText = root->AddChild("LogText")->AddComponent<engine::Text>();
  return login;
}

// Signs in as the player does on the screen, once its start (the address) has run: true when the
// screen signed the account in, else false with the screen's message, or the error it logged when
// the request failed (the message line stays empty then).
struct SignInOutcome {
  bool accepted = false;
  bool answered = true;  // false: no answer came, and the message is the transport's words
  std::string message;
};

SignInOutcome SignIn(Session& s, const engine::Ref<qn_LoginPro>& login, const std::string& name,
                     const std::string& password) {
  engine::RunUntilIdle(*s.engine, 1.0, s.bound);
  auto errors = std::make_shared<Errors>();
  const engine::Subscription counting = s.engine->log().AddSink(errors);
  if (login) login->Login(name, password);
  // The screen goes only with a scene load, and it loads one only after signing in.
  if (!engine::RunUntil(
          *s.engine, [&] { return !login || !login->isRequesting; }, s.bound)) {
    const std::string message = "Error: the request did not finish";
    engine::Debug::LogError(message);
    return {false, false, message};
  }
  if (!login || login->isLogin) return {true, true, {}};
  if (login->LogText && !login->LogText->text.empty()) return {false, true, login->LogText->text};
  return {false, false, errors->last};
}

int SignInCommand(const Args& args, const CommonOptions& options) {
  Output& out = Out(options);
  if (args.size() < 3) return out.Usage("signin needs NAME and PASSWORD");
  auto ops = ReadOps(args, 3, out);
  if (!ops) return 2;
  auto s = Open(options);
  if (!s) return 2;

  // The screen asks for the client's address when it starts; a failure leaves it empty.
  const engine::Ref<qn_LoginPro> login = OpenLoginScreen(*s->engine);
  qn_DataBase* store = qn_DataBase::Instance();
  const SignInOutcome signIn = SignIn(*s, login, args[1], args[2]);
  const bool accepted = signIn.accepted;
  const std::string& message = signIn.message;
  std::string opsError;
  if (accepted) {
    engine::RunUntilIdle(*s->engine, kIdleHorizon);
    // Every request of the data store that fails logs an error; a run in which one did has failed.
    auto errors = std::make_shared<Errors>();
    const engine::Subscription counting = s->engine->log().AddSink(errors);
    for (const Op& op : *ops) {
      op(*s->engine, *store);
      engine::RunUntilIdle(*s->engine, kIdleHorizon);
    }
    if (errors->count > 0) opsError = errors->last.empty() ? "an error was logged" : errors->last;
  }

  const bool signedIn = store->isLogged;
  const Json user = store->LocalUser ? UserJson(*store->LocalUser) : Json();
  s->log->Keep(out);
  out.result = {{"signedIn", signedIn},
                {"message", accepted ? Json() : Json(message)},
                {"user", user},
                {"scene", SceneJson(*s->engine)}};
  if (!accepted) {
    out.Print(message + "\n");
    return out.Fail(signIn.answered ? "refused" : "transport", message);
  }
  out.Print(std::string("signed in: ") + (signedIn ? "yes" : "no") +
            "\nscene: " + SceneJson(*s->engine).dump() + "\nuser: " +
            user.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
  if (!opsError.empty()) return out.Fail("failed", "an operation failed: " + opsError);
  return 0;
}

}  // namespace

std::string AccountUsage() {
  return kUsage;
}

int AccountCommand(const Args& all, CommonOptions options) {
  FlagReader flags = CommandFlags("account", kUsage, options);
  const auto words = flags.Read(all);
  if (!words) return flags.exitCode();
  const Args& args = *words;
  Output& out = Out(options);
  if (args.empty()) return out.Usage("no subcommand given (init or signin)");
  if (args[0] == "init") {
    if (args.size() > 1) return out.Usage("init takes no words, not \"" + args[1] + "\"");
    return InitCommand(options);
  }
  if (args[0] == "signin") return SignInCommand(args, options);
  return out.Usage("unknown subcommand \"" + args[0] + "\"");
}

}  // namespace fpsclient
