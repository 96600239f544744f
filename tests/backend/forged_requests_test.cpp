// Requests that someone other than the account's owner could send: another sign-in's userId,
// payments nobody made or that were captured already, a page of another site reaching the
// loopback port, bodies built to hurt the parser. Each is refused and leaves the money as it was.

#include <string>
#include <vector>

#include "backend_fixture.h"

namespace fpsclient::backend_testing {
namespace {

class ForgedRequestsTest : public BackendTest {
 protected:
  // A request on a connection of its own, with headers a well-behaved client would not send.
  TextAnswer Raw(const std::string& path, const std::string& body, const httplib::Headers& headers,
                 const char* type) {
    httplib::Client client("127.0.0.1", backend_->Port());
    client.set_read_timeout(10, 0);
    auto res = client.Post(path.c_str(), headers, body, type);
    if (!res) return {};
    return {res->status, res->body};
  }

  json Withdrawal(int userId, int hundredths) {
    return {{"apiKey", kApiKey},      {"userId", userId},           {"beneficiaryName", "Mallory"},
            {"bankName", "Far Bank"}, {"bankAccountNumber", "666"}, {"ifscCode", "FARB0000666"},
            {"amount", hundredths}};
  }

  json Capture(int userId, const std::string& paymentId, int hundredths) {
    return {{"apiKey", kApiKey},
            {"paymentId", paymentId},
            {"amount", hundredths},
            {"amountGST", 0},
            {"userId", userId}};
  }

  std::string Coins(const std::string& name) { return SignIn(name, "pw").at(10); }
};

// Arrays nested `depth` deep.
std::string Deep(int depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// A form body of fields whose values need no escaping.
std::string FormBody(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string body;
  for (const auto& [name, value] : fields)
    body += (body.empty() ? "" : "&") + name + "=" + value;
  return body;
}

TEST_F(ForgedRequestsTest, EachForgedRequestIsRefusedAndNoWalletChanges) {
  constexpr const char* kJson = "application/json";
  constexpr const char* kForm = "application/x-www-form-urlencoded";
  const int victimAccount = RegisterRest("9010", "pw-v");
  const int victim = SignInRest("9010", "pw-v");
  ASSERT_TRUE(backend_->CreditWallet("9010", 10000));
  const auto victimsPayment = backend_->AuthorizePayment("9010", 50000, 0);
  ASSERT_TRUE(victimsPayment) << victimsPayment.error().message;
  RegisterRest("9020", "pw-m");
  const int mallory = SignInRest("9020", "pw-m");
  const auto mallorysPayment = backend_->AuthorizePayment("9020", 10000, 0);
  ASSERT_TRUE(mallorysPayment) << mallorysPayment.error().message;
  ASSERT_EQ(Status("capturePayment", Capture(mallory, *mallorysPayment, 10000)), 1);
  const auto victimPlayer = backend_->AddPlayer("victim", "VictimNick", "pw", 100);
  ASSERT_TRUE(victimPlayer) << victimPlayer.error().message;
  const std::string victimLogin = SignIn("victim", "pw").at(8);

  const std::string port = std::to_string(backend_->Port());
  const httplib::Headers otherName = {{"Host", "evil.example:" + port}};
  const httplib::Headers otherSite = {{"Origin", "http://evil.example"}};
  const std::string deepBody =
      R"({"a":)" + Deep(100000) + "," + Withdrawal(victim, 100).dump().substr(1);
  json oversized = Withdrawal(victim, 100);
  oversized["pad"] = std::string(2 << 20, 'x');
  const std::string coinSave = FormBody(
      {{"typ", "6"}, {"name", victimLogin}, {"coins", "999999"}, {"hash", H(victimLogin)}});
  const std::string deepPurchase = FormBody(
      {{"typ", "7"},
       {"name", victimLogin},
       {"hash", H(victimLogin)},
       {"data",
        "%7B%22x%22%3A" + Deep(3000) +
            "%2C%22productID%22%3A%22p%22%2C%22coins%22%3A500%2C%22receipt%22%3A%22r%22%7D"}});

  struct Row {
    const char* what;
    std::string path;
    std::string body;
    int http;
    std::string answer;  // the REST refusal, or a text the login server's refusal holds
    httplib::Headers headers = {};
  };
  const std::string refused = R"({"status":0})";
  const Row rows[] = {
      {"a withdrawal naming the victim's account by its number", "/api/withdrawPayment",
       Withdrawal(victimAccount, 1000000).dump(), 200, refused},
      {"a withdrawal naming a guessed userId", "/api/withdrawPayment",
       Withdrawal(mallory ^ 1, 1000000).dump(), 200, refused},
      {"a capture of a made-up paymentId", "/api/capturePayment",
       Capture(mallory, "pay_00000000000001", 1000000).dump(), 200, refused},
      {"a second capture of a real payment", "/api/capturePayment",
       Capture(mallory, *mallorysPayment, 10000).dump(), 200, refused},
      {"a capture of the victim's payment into another wallet", "/api/capturePayment",
       Capture(mallory, *victimsPayment, 50000).dump(), 200, refused},
      {"the victim's own withdrawal under another site's name", "/api/withdrawPayment",
       Withdrawal(victim, 1000000).dump(), 421, refused, otherName},
      {"the victim's own withdrawal posted by a page of another site", "/api/withdrawPayment",
       Withdrawal(victim, 1000000).dump(), 403, refused, otherSite},
      {"a login-server coin save under another site's name", "/game/database.php", coinSave, 421,
       "evil.example", otherName},
      {"the victim's own withdrawal with a member nested 100,000 deep", "/api/withdrawPayment",
       deepBody, 400, refused},
      {"a coin purchase whose data nests 3,000 deep (a form takes 8 KiB)", "/game/database.php",
       deepPurchase, 200, "Invalid purchase"},
      {"the victim's own withdrawal in a body above 1 MiB", "/api/withdrawPayment",
       oversized.dump(), 413, ""},
  };
  for (const Row& row : rows) {
    const bool form = row.path.rfind("/game/", 0) == 0;
    const TextAnswer answer = Raw(row.path, row.body, row.headers, form ? kForm : kJson);
    EXPECT_EQ(answer.http, row.http) << row.what;
    if (row.answer == refused) {
      EXPECT_EQ(answer.body, refused) << row.what;
    } else {
      EXPECT_NE(answer.body.find(row.answer), std::string::npos) << row.what << ": " << answer.body;
    }
    EXPECT_EQ(Balance("9010"), 10000) << row.what;
    EXPECT_EQ(Balance("9020"), 100) << row.what;
    EXPECT_EQ(Coins("victim"), "100") << row.what;
  }

  // The victim's own requests still work: what was refused was the forgery.
  EXPECT_EQ(Status("capturePayment", Capture(victim, *victimsPayment, 50000)), 1);
  EXPECT_EQ(Status("withdrawPayment", Withdrawal(victim, 50000)), 1);
  EXPECT_EQ(Balance("9010"), 10000);
}

TEST_F(ForgedRequestsTest, TheBackendAnswersToItsOwnNamesOnly) {
  auto options = Defaults();
  options.hostNames = {"Game.Test", "tunnel.test:8443"};
  Begin(options);
  const std::string port = std::to_string(backend_->Port());
  struct Case {
    std::string host;
    std::string origin;  // empty: none sent
    int http;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "", 200},
      {"LOCALHOST:" + port, "", 200},
      {"game.test:" + port, "", 200},
      {"game.test", "", 200},
      {"tunnel.test:8443", "", 200},
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},  // the reset page's own form
      {"127.0.0.1", "", 421},
      {"127.0.0.1:1", "", 421},
      {"127.0.0.1:" + port + ".evil.example", "", 421},
      {"tunnel.test:" + port + "0", "", 421},
      {"", "", 400},
      {"127.0.0.1:" + port, "null", 403},
      {"127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
      {"127.0.0.1:" + port, "http://localhost:" + port + ".evil.example", 403},
  };
  const std::string check = json{{"apiKey", kApiKey}, {"version", "5"}, {"gameId", 3}}.dump();
  for (const Case& c : cases) {
    httplib::Headers headers = {{"Host", c.host}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    EXPECT_EQ(Raw("/api/gameVersionCheck", check, headers, "application/json").http, c.http)
        << "Host " << c.host << ", Origin " << c.origin;
    EXPECT_EQ(
        Raw("/game/banlist.php", "name=nobody", headers, "application/x-www-form-urlencoded").http,
        c.http)
        << "Host " << c.host << ", Origin " << c.origin;
  }
  EXPECT_NE(captured_->Log().find("refused POST /api/gameVersionCheck: not a host of this backend"),
            std::string::npos);
}

}  // namespace
}  // namespace fpsclient::backend_testing
