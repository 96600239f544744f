/*
 * Checks how a text reply is cut into fields, tested for success and turned into an error
 * sentence, and then how ReadReply turns a finished web request into a LoginReply or an error. The
 * first tests need nothing but a string. The fixture test scripts a server answer, runs the Read
 * coroutine on the engine until it fills its optional, and compares the outcome and the log with
 * the row.
 */
#include "fpsclient/account/login_reply.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/kit/login_post.h"
#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using testing_support::ScriptedAnswer;
constexpr auto Normal = engine::LogLevel::Normal;
constexpr auto Error = engine::LogLevel::Error;
constexpr const char* kPath = "/game/database.php";

struct FieldsCase {
  const char* text;
  std::vector<std::string> fields;
};

TEST(LoginReplyTest, FieldsAreSplitAtEveryBarWithEmptyOnesKept) {
  const FieldsCase cases[] = {
      {"", {""}},
      {"success", {"success"}},
      {"10.0.0.7|1.0", {"10.0.0.7", "1.0"}},
      {"reply|hello||7", {"reply", "hello", "", "7"}},
      {"|", {"", ""}},
      {"a|b|", {"a", "b", ""}},
  };
  for (const FieldsCase& c : cases) {
    EXPECT_EQ(LoginReply(c.text).fields(), c.fields) << "text \"" << c.text << "\"";
  }
}

// The text splits into "reply", "hello", "", "7" and "x" at indexes 0 to 4, so index 5 is absent.
// An absent field gives Missing, while a field that is there but holds no number gives WrongType,
// the empty field 2 included.
TEST(LoginReplyTest, AFieldThatIsNotThereOrNotANumberSaysSo) {
  const LoginReply reply("reply|hello||7|x");
  EXPECT_EQ(*reply.Field(1), "hello");
  EXPECT_EQ(*reply.Number(3), 7);

  const engine::Result<std::string> missing = reply.Field(5);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, engine::ErrorCode::Missing);
  EXPECT_EQ(missing.error().message, "the reply has no field 5");
  // Number passes on the Missing of the absent field instead of calling it a WrongType.
  const engine::Result<int> noNumber = reply.Number(5);
  ASSERT_FALSE(noNumber);
  EXPECT_EQ(noNumber.error().code, engine::ErrorCode::Missing);

  for (std::size_t field : {0u, 2u, 4u}) {
    const engine::Result<int> number = reply.Number(field);
    ASSERT_FALSE(number) << "field " << field;
    EXPECT_EQ(number.error().code, engine::ErrorCode::WrongType) << "field " << field;
    EXPECT_NE(number.error().message.find("field " + std::to_string(field)), std::string::npos)
        << number.error().message;
  }
}

// The marker counts only at the start and in lower case. AfterSuccess cuts it off there, so
// "successpt" leaves "pt", and returns the whole text when the reply opens otherwise. Holds
// searches the whole text, also minding case.
TEST(LoginReplyTest, OnlyAnOpeningSuccessIsTheEnvelopesSuccess) {
  EXPECT_TRUE(LoginReply("success").BeginsWithSuccess());
  EXPECT_EQ(LoginReply("success").AfterSuccess(), "");
  EXPECT_EQ(LoginReply("successpt").AfterSuccess(), "pt");
  EXPECT_FALSE(LoginReply("Success").BeginsWithSuccess());
  EXPECT_FALSE(LoginReply("saved: success").BeginsWithSuccess());
  EXPECT_EQ(LoginReply("saved: success").AfterSuccess(), "saved: success");
  EXPECT_TRUE(LoginReply("saved: success").Holds("success"));
  EXPECT_FALSE(LoginReply("saved").Holds("Save"));
}

struct MessageCase {
  const char* reply;
  const char* message;
};

TEST(LoginReplyTest, ARefusalIsShownAsTheMessageOfItsErrorCode) {
  // "3a" and 99999999999 both miss the numbered sentences: the first has a letter behind the
  // digit, the second does not fit a 32-bit int.
  const MessageCase cases[] = {
      {"1", "User with this name not exist"},
      {"2", "Password is incorrect!"},
      {" 3 ", "User with this name already exist"},
      {"4", "Invalid email address please type a valid email."},
      {"5", "The email is already taken, please try new."},
      {"6", "Email can't be send."},
      {"7", "Your account is not active yet, verify your email to active."},
      {"8", "User not found, have you sign out?"},
      {"+9", "User or email is not found, or they are not of the same account."},
      {"10", "Error code not define: 10"},
      {"12", "Error code not define: 12"},
      {"0", "Error code not define: 0"},
      {"-1", "Error code not define: -1"},
      {" 12\n", "Error code not define:  12\n"},
      {"error", "Unknown error: error"},
      {"", "Unknown error: "},
      {"3a", "Unknown error: 3a"},
      {"99999999999", "Unknown error: 99999999999"},
  };
  for (const MessageCase& c : cases) {
    EXPECT_EQ(LoginReply(c.reply).ErrorMessage(), c.message) << "reply \"" << c.reply << "\"";
  }
}

TEST(LoginReplyTest, TheErrorCodeIsGivenSoTheScreenCanActOnCodeSeven) {
  EXPECT_EQ(*LoginReply(" 7 ").ErrorCode(), 7);
  EXPECT_EQ(*LoginReply("10").ErrorCode(), 10);
  const engine::Result<int> word = LoginReply("error").ErrorCode();
  ASSERT_FALSE(word);
  EXPECT_EQ(word.error().code, engine::ErrorCode::WrongType);
  EXPECT_EQ(word.error().message, "not a whole number: error");
}

// url and rule are taken by value, so the coroutine holds its own copies across the wait. reply
// and request refer to the caller's variables, which must live until reply is set.
engine::Task Read(std::string url, ReplyRule rule, std::optional<engine::Result<LoginReply>>& reply,
                  std::weak_ptr<engine::WebRequest>& request) {
  auto finished = co_await kit::LoginPost(std::move(url), {});
  // Only a weak reference leaves the coroutine, so the test can tell whether something still holds
  // the request afterwards.
  request = finished;
  // Filling reply is the signal the test's RunUntil waits for, so request is set before it.
  reply = ReadReply(*finished, rule);
}

struct RuleCase {
  const char* what;
  ScriptedAnswer answer;
  ReplyRule rule;
  std::optional<engine::ErrorCode> failure;  // none: the reply is read as marked
  std::optional<engine::LogLevel> level;     // the one line logged, if any
  const char* logged;                        // held by that line
};

class ReadReplyTest : public kit_test::KitTest {
 protected:
  // Initialised after the base class, whose server supplies the address.
  std::string url = server.Url(kPath);
};

TEST_F(ReadReplyTest, EachAnswerIsReadAsOneOutcomeWithAtMostOneLogLine) {
  constexpr auto NoAnswer = LoginReply::kNoAnswer;
  constexpr auto Unmarked = LoginReply::kUnmarked;
  const ScriptedAnswer dropped{200, "", "text/plain", {}, /*drop=*/true};
  // Under the default rule a 500 is NoAnswer even when its body holds the marker. With
  // ConnectionOnly the body of a 500 is read like any other: "save" passes and "oops" is Unmarked,
  // while a dropped connection stays NoAnswer. With inFirstField the search stops at the first
  // bar, so "xsuccessx|ann" passes and "3|success" does not.
  const RuleCase cases[] = {
      {"marker alone", {200, "save"}, {.marker = "save"}, {}, {}, ""},
      {"marker inside", {200, "not saved"}, {.marker = "save"}, {}, {}, ""},
      {"capital letter", {200, "Success"}, {.marker = "success"}, Unmarked, Normal, "Success"},
      {"marker cut short", {200, "success"}, {.marker = "successpt"}, Unmarked, Normal, "success"},
      {"quiet", {200, "no"}, {.marker = "yes", .logUnmarked = false}, Unmarked, {}, ""},
      {"no marker", {200, "10.0.0.7|1.0"}, {}, {}, {}, ""},
      {"first field",
       {200, "xsuccessx|ann"},
       {.marker = "success", .inFirstField = true},
       {},
       {},
       ""},
      {"marker past the first field",
       {200, "3|success"},
       {.marker = "success", .inFirstField = true, .logUnmarked = false},
       Unmarked,
       {},
       ""},
      {"error status", {500, "save"}, {.marker = "save"}, NoAnswer, Error, "500"},
      {"error status read",
       {500, "save"},
       {.marker = "save", .failures = Failures::ConnectionOnly},
       {},
       {},
       ""},
      {"error status body",
       {500, "oops"},
       {.marker = "save", .failures = Failures::ConnectionOnly},
       Unmarked,
       Normal,
       "oops"},
      {"dropped",
       dropped,
       {.marker = "save", .failures = Failures::ConnectionOnly},
       NoAnswer,
       Error,
       ""},
      {"prefixed",
       {404, "success"},
       {.marker = "success", .errorPrefix = "Error: "},
       NoAnswer,
       Error,
       "Error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.Answer(kPath, c.answer);
    // Cleared for each row, so the count of lines below belongs to this exchange alone.
    logs().entries.clear();
    std::optional<engine::Result<LoginReply>> reply;
    std::weak_ptr<engine::WebRequest> request;
    host->StartCoroutine(Read(url, c.rule, reply, request));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return reply.has_value(); }));
    // The coroutine has ended and let go of its request, so the text compared below cannot lean on
    // it.
    EXPECT_TRUE(request.expired());
    if (!c.failure) {
      ASSERT_TRUE(*reply) << reply->error().message;
      EXPECT_EQ((*reply)->text(), c.answer.body) << "a copy that outlives the request";
    } else {
      ASSERT_FALSE(*reply);
      EXPECT_EQ(reply->error().code, *c.failure);
      // An unmarked reply hands the server's own text on as the error message, whereas a failed
      // exchange carries a description of the failure.
      if (c.failure == Unmarked) {
        EXPECT_EQ(reply->error().message, c.answer.body) << "the whole text";
      } else {
        EXPECT_FALSE(reply->error().message.empty()) << "the error text";
        EXPECT_EQ(reply->error().message.find("Error: "), std::string::npos) << "no prefix";
      }
    }
    // Rows without a level demand silence: readings that succeed, and unmarked ones whose rule
    // sets logUnmarked to false.
    if (!c.level) {
      EXPECT_TRUE(logs().entries.empty());
      continue;
    }
    ASSERT_EQ(logs().entries.size(), 1u);
    EXPECT_EQ(logs().entries[0].level, *c.level);
    EXPECT_NE(logs().entries[0].text.find(c.logged), std::string::npos) << logs().entries[0].text;
    // The prefix goes to the log line and stays out of the returned error, so the line must equal
    // the prefix joined to the message. In the "prefixed" row that is "Error: " and then the text.
    if (c.failure == NoAnswer) {
      EXPECT_EQ(logs().entries[0].text, std::string(c.rule.errorPrefix) + reply->error().message);
    }
  }
}

}  // namespace

}  // namespace fpsclient
