// fpsclient view, run as a developer runs it, and its page's server spoken to over real HTTP on
// loopback: bad requests are refused with a message and change nothing, good ones reach the
// screens, the server listens on 127.0.0.1 alone, answers only the page it served, and holds up
// against floods of slow connections and waits.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "fpsclient/program.h"
#include "fpsclient/scenes/scenes.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Json = nlohmann::json;

// `fpsclient view --demo` on a free port, stopped with SIGTERM at the end.
class ViewProgram {
 public:
  ViewProgram()
      : program_({"view", "--demo", "--scene", "MainMenu"}), port_(program_.PrintedPort()) {}
  ~ViewProgram() {
    program_.Signal(SIGTERM);
    program_.Wait();
    if (!program_.exited()) ADD_FAILURE() << "the program did not stop on SIGTERM";
  }
  int port() const { return port_; }

 private:
  testing_support::RunningProgram program_;
  int port_;
};

// Connections that send a request a byte at a time, each byte well within any read time-out, so
// only a bound on the whole request ends them. Each is over once the server answers or closes it.
class SlowConnections {
 public:
  SlowConnections(int port, int count) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    for (int i = 0; i < count; ++i) {
      const int s = socket(AF_INET, SOCK_STREAM, 0);
      if (s < 0 || connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (s >= 0) close(s);
        continue;
      }
      sockets_.push_back(s);
    }
    thread_ = std::thread([this] { Run(); });
  }
  ~SlowConnections() {
    stop_ = true;
    thread_.join();
    for (int s : sockets_)
      close(s);
  }
  std::size_t connected() const { return sockets_.size(); }
  int over() const { return over_; }
  int turnedAway() const { return turnedAway_; }

 private:
  void Run() {
    const std::string request = "GET /state HTTP/1.1\r\nX-Slow: " + std::string(8000, 'x');
    std::vector<bool> done(sockets_.size());
    for (std::size_t at = 0; !stop_ && over_ < static_cast<int>(sockets_.size()); ++at) {
      for (std::size_t i = 0; i < sockets_.size(); ++i) {
        if (done[i]) continue;
        char answer[64];
        const ssize_t n = recv(sockets_[i], answer, sizeof answer - 1, MSG_DONTWAIT);
        const bool ended =
            n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
            send(sockets_[i], &request[at % request.size()], 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1;
        if (n > 0 && std::string(answer, static_cast<std::size_t>(n)).find(" 503 ") == 8)
          ++turnedAway_;
        if (ended) {
          done[i] = true;
          ++over_;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  std::vector<int> sockets_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> over_{0};
  std::atomic<int> turnedAway_{0};
};

class ViewCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(program_.port(), 0) << "the program printed no address";
    // A connection the server turns away may close before the request is written: the client's
    // write then fails instead of ending the tests.
    signal(SIGPIPE, SIG_IGN);
    client_.set_read_timeout(15);
    // The page holds the run's token, which every request of its script carries.
    auto page = client_.Get("/");
    ASSERT_TRUE(page && page->status == 200);
    std::smatch token;
    ASSERT_TRUE(std::regex_search(
        page->body, token, std::regex(R"re(name="fpsclient-token" content="([0-9a-f]{32})")re")))
        << page->body;
    token_ = token[1];
    client_.set_default_headers({{kTokenHeader, token_}});
    // The main menu settles once the version check has been answered.
    ASSERT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "loginPanel"); })) << Screen();
  }

  Json State() {
    auto answer = client_.Get("/state");
    return answer && answer->status == 200 ? Json::parse(answer->body) : Json();
  }
  std::string Screen() { return State().dump(); }
  // The screen holds a visible object of that name.
  static bool Holds(const Json& state, const std::string& name) {
    return state.dump().find("\"name\":\"" + name + "\"") != std::string::npos;
  }
  bool WaitFor(const std::function<bool(const Json&)>& condition) {
    for (int i = 0; i < 100; ++i) {
      if (condition(State())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The state once it has stopped changing for half a second.
  Json Settled() {
    Json last = State();
    for (int i = 0; i < 40; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      Json now = State();
      if (now["version"] == last["version"]) return now;
      last = now;
    }
    return last;
  }

  // A tap sent until the server takes it; its status, 0 when it never answered.
  int TapWhenTaken(const std::string& object) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (std::chrono::steady_clock::now() < giveUp) {
      auto answer = client_.Post("/tap", Json{{"object", object}}.dump(), "application/json");
      status = answer ? answer->status : 0;
      if (status != 0 && status != 503) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return status;
  }

  static constexpr const char* kTokenHeader = "X-Fpsclient-Token";
  ViewProgram program_;
  httplib::Client client_{"127.0.0.1", program_.port()};
  std::string token_;
};

TEST_F(ViewCommandTest, BadRequestsAreRefusedWithAMessageAndChangeNothing) {
  const Json before = Settled();
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    int status;
    const char* message;
  } cases[] = {
      {"GET", "/nothing-here", "", 404, "no such page"},
      {"GET", "/../CMakeLists.txt", "", 404, "no such page"},
      {"POST", "/tap", R"({"object": "noSuchButton"})", 404, "no object \"noSuchButton\""},
      {"POST", "/tap", R"({"object": "OnSignUpButtonClick"})", 409, "registerPanel\" is inactive"},
      {"POST", "/tap", R"({"object": "loginPanel"})", 409, "is not a button"},
      {"POST", "/tap", R"({"object": "ShowRegisterPanel")", 400, "not a JSON object"},
      {"POST", "/tap", R"(["ShowRegisterPanel"])", 400, "not a JSON object"},
      {"POST", "/tap", R"({"object": 7})", 400, "needs a text \"object\""},
      {"POST", "/tap", R"({"object": ""})", 400, "takes an object name"},
      {"POST", "/tap", R"({"object": "ShowRegisterPanel", "twice": "x"})", 400, "other than"},
      {"POST", "/type", R"({"object": "usernamePotrait"})", 400, "needs a text \"text\""},
      {"POST", "/type", R"({"object": "OTPText", "text": "1234"})", 409, "cannot type"},
      {"POST", "/type", R"({"object": "nobody", "text": "secret"})", 404, "no object"},
      {"POST", "/orientation", R"({"name": "Sideways"})", 400, "orientation"},
      {"GET", "/state?after=soon", "", 400, "takes a version"},
  };
  for (const Case& c : cases) {
    auto answer = std::string(c.method) == "GET" ? client_.Get(c.path)
                                                 : client_.Post(c.path, c.body, "application/json");
    ASSERT_TRUE(answer) << c.path << " " << c.body;
    EXPECT_EQ(answer->status, c.status) << c.path << " " << c.body << ": " << answer->body;
    const Json doc = Json::parse(answer->body, nullptr, false);
    ASSERT_TRUE(doc.is_object() && doc.contains("error")) << answer->body;
    EXPECT_NE(doc["error"].get<std::string>().find(c.message), std::string::npos)
        << c.path << " " << c.body << ": " << answer->body;
  }
  const Json after = State();
  EXPECT_EQ(after["version"], before["version"]) << "a refused request changed the screen";
  EXPECT_EQ(after["state"]["screen"], before["state"]["screen"]);
  EXPECT_EQ(after.dump().find("secret"), std::string::npos);
}

TEST_F(ViewCommandTest, ActionsReachTheScreensAndPasswordsShowAsStars) {
  auto post = [&](const char* path, const Json& body) {
    auto answer = client_.Post(path, body.dump(), "application/json");
    return answer ? answer->status : 0;
  };
  EXPECT_EQ(post("/tap", {{"object", "ShowRegisterPanel"}}), 200);
  EXPECT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "registerPanel"); })) << Screen();
  EXPECT_EQ(post("/type", {{"object", "passwordText"}, {"text", "pw-very-secret"}}), 200);
  EXPECT_TRUE(WaitFor([&](const Json& s) {
    return s.dump().find("\"**************\"") != std::string::npos;
  })) << Screen();
  EXPECT_EQ(Screen().find("pw-very-secret"), std::string::npos);
  // As a browser sends it from the page, under either of the machine's names.
  const std::string own = "localhost:" + std::to_string(program_.port());
  auto turned = client_.Post("/orientation", {{"Host", own}, {"Origin", "http://" + own}},
                             Json{{"name", "LandscapeLeft"}}.dump(), "application/json");
  ASSERT_TRUE(turned);
  EXPECT_EQ(turned->status, 200) << turned->body;
  EXPECT_TRUE(WaitFor([&](const Json& s) {
    return s["state"]["orientation"]["device"] == "LandscapeLeft";
  })) << Screen();
  EXPECT_EQ(post("/orientation", {{"name", "Portrait"}}), 200);
}

// A popup takes the taps meant for the screen below it: the page is told what covers the button.
TEST_F(ViewCommandTest, ATapUnderAPopupIsRefusedNamingThePopup) {
  auto tap = [&](const char* object) {
    auto answer = client_.Post("/tap", Json{{"object", object}}.dump(), "application/json");
    return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
  };
  EXPECT_EQ(tap("OnLoginButtonClick").first, 200) << "blank fields: the message popup shows";
  ASSERT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "loginErrorPopup"); })) << Screen();
  const auto [status, body] = tap("ShowRegisterPanel");
  EXPECT_EQ(status, 409) << body;
  const Json doc = Json::parse(body, nullptr, false);
  ASSERT_TRUE(doc.is_object() && doc.contains("error")) << body;
  EXPECT_EQ(doc["error"], R"(cannot tap "ShowRegisterPanel": covered by "loginErrorPopup")");
  EXPECT_FALSE(Holds(Settled(), "registerPanel")) << "the covered button did nothing";
  EXPECT_EQ(tap("CloseLoginErrorPopup").first, 200);
  EXPECT_EQ(tap("ShowRegisterPanel").first, 200);
  EXPECT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "registerPanel"); })) << Screen();
}

TEST_F(ViewCommandTest, ThePageIsServedFromItsFiles) {
  for (const char* path : {"/", "/view.js", "/view.css"}) {
    auto answer = client_.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 200) << path;
    EXPECT_FALSE(answer->body.empty()) << path;
    EXPECT_EQ(answer->body.find("{{token}}"), std::string::npos) << path;
  }
}

// A picture is fetched by the page's <img>, which sends no token: by a name only, never a path,
// and one the folder does not hold is a clean 404, which the page never asks for (it is listed).
TEST_F(ViewCommandTest, PicturesAreListedAndServedByNameAlone) {
  auto list = client_.Get("/pictures");
  ASSERT_TRUE(list && list->status == 200);
  const Json names = Json::parse(list->body);
  for (const char* name : {"coin_icon", "loading_icon", "hornet_icon", "team_delta"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << list->body;
  }
  httplib::Client bare("127.0.0.1", program_.port());
  auto coin = bare.Get("/pictures/coin_icon.svg");
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->status, 200);
  EXPECT_EQ(coin->get_header_value("Content-Type"), "image/svg+xml");
  EXPECT_NE(coin->get_header_value("Content-Security-Policy").find("default-src 'none'"),
            std::string::npos);
  EXPECT_EQ(coin->body.rfind("<svg", 0), 0u);
  // What is not a picture's name is no file of the page's: it needs the token.
  const std::pair<const char*, int> cases[] = {{"/pictures/no_such_icon.svg", 404},
                                               {"/pictures/../view.js", 403},
                                               {"/pictures/Coin_Icon.svg", 403},
                                               {"/pictures/%2e%2e%2fview.svg", 403}};
  for (const auto& [path, status] : cases) {
    auto answer = bare.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, status) << path << ": " << answer->body;
  }
  EXPECT_EQ(bare.Get("/pictures")->status, 403) << "the list is the page's own";
}

TEST_F(ViewCommandTest, TheScenesAreListedAndTheMatchTakesThePagesActions) {
  auto list = client_.Get("/scenes");
  ASSERT_TRUE(list && list->status == 200);
  Json expected = Json::array();
  for (const engine::SceneEntry& scene : GameScenes())
    expected.push_back(scene.name);
  EXPECT_EQ(Json::parse(list->body), expected);

  auto post = [&](const char* path, const Json& body) {
    auto answer = client_.Post(path, body.dump(), "application/json");
    return answer ? std::make_pair(answer->status, answer->body) : std::make_pair(0, std::string());
  };
  EXPECT_EQ(post("/match", {{"action", "shot"}}).first, 409) << "no match yet";
  EXPECT_EQ(post("/load", {{"scene", "NoSuchScene"}}).first, 409);
  EXPECT_EQ(post("/load", {{"scene", "Match"}}).first, 200);
  ASSERT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "PlayerHealthBar"); })) << Screen();
  EXPECT_EQ(post("/match", {{"action", "dance"}}).first, 400);
  EXPECT_EQ(post("/match", {{"action", "jump"}}).first, 200);
  EXPECT_EQ(post("/match", {{"action", "reload"}}).first, 200);
  EXPECT_EQ(post("/match", {{"action", "reloaded"}}).first, 200);
  EXPECT_EQ(post("/match", {{"action", "shot"}}).first, 200);
  ASSERT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "KillCam"); })) << Screen();
  const std::string shown = Settled().dump();
  for (const char* text :
       {R"("sprite":"hornet_icon")", R"("text":"HORNET")", R"("text":"HEALTH 0")",
        R"("text":"Bot [Hornet] you")", "Player jumps from a platform with force 14",
        "PlayerAnimator reload started (Reload)", "PlayerAnimator reload ended (Reload)"}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
  }
}

TEST(ViewCommand, TheHelpListsTheScenes) {
  auto run = testing_support::RunFpsclient("", "view --help");
  for (const engine::SceneEntry& scene : GameScenes()) {
    EXPECT_NE((run.out + run.err).find(scene.name), std::string::npos) << scene.name;
  }
}

// Another name in the Host header is a page of another site reaching the port through a name
// it points at 127.0.0.1.
TEST_F(ViewCommandTest, AnotherHostNameIsRefused) {
  auto answer =
      client_.Get("/state", {{"Host", "attacker.example:" + std::to_string(program_.port())}});
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 403);
  EXPECT_NE(answer->body.find("only as 127.0.0.1"), std::string::npos) << answer->body;
}

// The listening socket's own address, as the kernel lists it, and a connection to another
// loopback address, which a socket bound to every address would take.
TEST_F(ViewCommandTest, ItListensOn127001Alone) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char port[8];
  std::snprintf(port, sizeof port, ":%04X", program_.port());
  std::vector<std::string> listening;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string slot, local, remote, state;
    words >> slot >> local >> remote >> state;
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == port)
      listening.push_back(local);
  }
  EXPECT_EQ(listening, std::vector<std::string>{std::string("0100007F") + port});

  const int s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_in other{};
  other.sin_family = AF_INET;
  other.sin_port = htons(static_cast<std::uint16_t>(program_.port()));
  inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
  EXPECT_NE(connect(s, reinterpret_cast<sockaddr*>(&other), sizeof other), 0);
  close(s);
}

// What a page of another site can send (a form or a fetch without preflight: text/plain, no
// custom header), what a name of another site pointed at 127.0.0.1 brings, and requests too
// large for the page: each refused with a short message, and none of them taps, types or turns.
TEST_F(ViewCommandTest, HostileRequestsAreRefusedAndReachNothing) {
  const Json before = Settled();
  const std::string port = std::to_string(program_.port());
  const auto from = [](const std::string& origin) { return httplib::Headers{{"Origin", origin}}; };
  const auto as = [](const std::string& host) { return httplib::Headers{{"Host", host}}; };
  const httplib::Headers wrongToken = {{kTokenHeader, std::string(32, '0')}};
  const std::string tap = R"({"object": "ShowRegisterPanel"})";
  const std::string type = R"({"object": "usernamePotrait", "text": "secret"})";
  const std::string turn = R"({"name": "LandscapeLeft"})";
  const std::string huge = R"({"object": ")" + std::string(1 << 20, 'x') + "\"}";
  const std::string longName = R"({"object": ")" + std::string(60000, 'n') + "\"}";
  const std::string longText =
      Json{{"object", "usernamePotrait"}, {"text", std::string(5000, 't')}}.dump();
  const std::string deep =
      R"({"object": )" + std::string(100, '[') + std::string(100, ']') + R"(, "x": 1})";
  const std::string longPath = "GET /" + std::string(7000, 'p');
  // Bodies go as text/plain, which a page elsewhere sends without asking first. The token is
  // added unless `what` says "without token" or the case sends one of its own.
  struct Case {
    const char* what;
    std::string request;
    httplib::Headers headers;
    std::string body;
    int status;
    const char* message;
  } cases[] = {
      {"another site's page", "POST /tap", from("http://attacker.example"), tap, 403,
       "another site"},
      {"another site's page without token", "POST /tap", from("http://attacker.example"), tap, 403,
       "another site"},
      {"a sandboxed page", "POST /tap", from("null"), tap, 403, "another site"},
      {"a page on another port", "POST /tap", from("http://127.0.0.1:1"), tap, 403, "another site"},
      {"the page's host over https", "POST /tap", from("https://127.0.0.1:" + port), tap, 403,
       "another site"},
      {"a tap without token", "POST /tap", {}, tap, 403, "token"},
      {"the page's origin without token", "POST /tap", from("http://127.0.0.1:" + port), tap, 403,
       "token"},
      {"a wrong token", "POST /tap", wrongToken, tap, 403, "token"},
      {"typing without token", "POST /type", {}, type, 403, "token"},
      {"turning without token", "POST /orientation", {}, turn, 403, "token"},
      {"the state without token", "GET /state", {}, "", 403, "token"},
      {"another host name", "POST /tap", as("attacker.example:" + port), tap, 403, "only as"},
      {"another port in Host", "POST /tap", as("127.0.0.1:1"), tap, 403, "only as"},
      {"a body of a megabyte", "POST /tap", {}, huge, 413, "larger than 65536 bytes"},
      {"a name of 60,000 bytes", "POST /tap", {}, longName, 404, "no object \"nnnn"},
      {"a path of 7,000 bytes", longPath, {}, "", 404, "no such page"},
      {"a deep body", "POST /tap", {}, deep, 400, "nests deeper than 64"},
      {"a text longer than a field takes", "POST /type", {}, longText, 413, "longer than 4096"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    httplib::Client client("127.0.0.1", program_.port());
    client.set_read_timeout(15);
    httplib::Headers headers = c.headers;
    if (std::string(c.what).find("without token") == std::string::npos &&
        !headers.count(kTokenHeader)) {
      headers.emplace(kTokenHeader, token_);
    }
    const std::size_t space = c.request.find(' ');
    const std::string path = c.request.substr(space + 1);
    auto answer = c.request.rfind("GET ", 0) == 0
                      ? client.Get(path, headers)
                      : client.Post(path, headers, c.body, "text/plain");
    if (!answer) {
      ADD_FAILURE() << "no answer: " << httplib::to_string(answer.error());
      continue;
    }
    EXPECT_EQ(answer->status, c.status) << answer->body.substr(0, 300);
    const Json doc = Json::parse(answer->body, nullptr, false);
    if (!doc.is_object() || !doc.contains("error") || !doc["error"].is_string()) {
      ADD_FAILURE() << "not refused: " << answer->body.substr(0, 300);
      continue;
    }
    const std::string error = doc["error"];
    EXPECT_NE(error.find(c.message), std::string::npos) << error.substr(0, 300);
    // An answer quotes at most about a hundred bytes of what it was sent.
    EXPECT_LT(error.size(), 200u) << error.substr(0, 300);
  }
  // A body sent in chunks has no length to check before it is read.
  httplib::Client client("127.0.0.1", program_.port());
  client.set_default_headers({{kTokenHeader, token_}});
  auto chunked = client.Post(
      "/tap",
      [&](std::size_t, httplib::DataSink& sink) {
        sink.write(tap.data(), tap.size());
        sink.done();
        return true;
      },
      "application/json");
  ASSERT_TRUE(chunked);
  EXPECT_EQ(chunked->status, 411) << chunked->body;

  const Json after = State();
  EXPECT_EQ(after["version"], before["version"]) << "a refused request changed the screen";
  EXPECT_EQ(after["state"]["screen"], before["state"]["screen"]);
  EXPECT_EQ(after["state"]["orientation"], before["state"]["orientation"]);
  const std::string shown = after.dump();
  EXPECT_FALSE(Holds(after, "registerPanel"));
  EXPECT_EQ(shown.find("secret"), std::string::npos);
  EXPECT_EQ(shown.find("tttttttttt"), std::string::npos);
}

// A slow connection is cut when its request has not come whole within a few seconds; the ones
// past the bound are turned away at once. Neither keeps a tap out for long.
TEST_F(ViewCommandTest, SlowConnectionsAreCutAndDoNotKeepATapOut) {
  SlowConnections slow(program_.port(), 100);
  ASSERT_EQ(slow.connected(), 100u);
  // Past this the server is stuck: every later request would wait too.
  ASSERT_EQ(TapWhenTaken("ShowRegisterPanel"), 200);
  EXPECT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "registerPanel"); })) << Screen();
  for (int i = 0; i < 300 && slow.over() < 100; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(slow.over(), 100) << "slow connections the server left open";
  EXPECT_GT(slow.turnedAway(), 0) << "no connection past the bound was turned away";
}

// A request for news waits a few seconds at most, and only a few wait at once: past that bound
// they are refused at once, and a tap still goes through.
TEST_F(ViewCommandTest, WaitsForNewsPastTheBoundAreRefusedWhileATapGoesThrough) {
  constexpr int kWaits = 20;
  std::vector<int> statuses(kWaits);
  std::atomic<int> refused{0};
  std::vector<std::thread> waits;
  for (int i = 0; i < kWaits; ++i) {
    waits.emplace_back([&, i] {
      httplib::Client client("127.0.0.1", program_.port());
      client.set_read_timeout(20);
      client.set_default_headers({{kTokenHeader, token_}});
      // A version that never comes: it waits as long as the server lets it.
      auto answer = client.Get("/state?after=999999999");
      statuses[i] = answer ? answer->status : 0;
      if (statuses[i] == 429) {
        EXPECT_NE(answer->body.find("wait for news"), std::string::npos) << answer->body;
        ++refused;
      }
    });
  }
  for (int i = 0; i < 200 && refused == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(refused, 0) << "every request for news was let wait";
  EXPECT_EQ(TapWhenTaken("ShowRegisterPanel"), 200);
  for (auto& w : waits)
    w.join();
  const auto served = std::count(statuses.begin(), statuses.end(), 200);
  EXPECT_GT(served, 0) << "no wait ended by itself";
  EXPECT_EQ(served + refused, kWaits) << testing::PrintToString(statuses);
  EXPECT_TRUE(WaitFor([&](const Json& s) { return Holds(s, "registerPanel"); })) << Screen();
}

// As `run`, `account` and `api` do: a data folder that cannot be written stops the program at
// once with one message naming it, before any page is served.
TEST(ViewCommand, AnUnusableDataFolderStopsItWithAMessage) {
  testing_support::TempFolder folder;
  const std::string file = folder.path() + "/a-file";
  std::ofstream(file) << "not a folder";
  const std::string env =
      "FPSCLIENT_APIBASEURL=http://127.0.0.1:9/api/ "
      "FPSCLIENT_LOGINSERVER_HOSTPATH=http://127.0.0.1:9/game timeout 60";
  for (const std::string& data : {file, file + "/under"}) {
    for (const char* demo : {"", "--demo "}) {
      SCOPED_TRACE(std::string(demo) + data);
      auto run = testing_support::RunFpsclient(env, std::string("view ") + demo + "--data " + data);
      EXPECT_EQ(run.status, 2) << run.out << run.err;
      EXPECT_NE(run.err.find("the data folder is unusable"), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(data), std::string::npos) << run.err;
      EXPECT_EQ(run.out.find("open http://"), std::string::npos) << run.out;
    }
  }
}

}  // namespace

}  // namespace fpsclient
