#include "kit/login_post.h"
#include "platform/engine/runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/kit_fixture.h"

namespace {

using kit::Failures;
using kit::Reply;
using kit::ReplyRule;
using kit_test::KitTest;
using testing_support::ScriptedAnswer;
constexpr auto Normal = engine::LogLevel::Normal;
constexpr auto Error = engine::LogLevel::Error;
constexpr const char* kPath = "/game/database.php";

engine::Task KeepAnswer(std::string url, engine::WebForm form,
                        std::shared_ptr<engine::WebRequest>& finished) {
  finished = co_await kit::LoginPost(std::move(url), form);
}

engine::Task Read(std::string url, ReplyRule rule, std::optional<Reply>& reply,
                  std::weak_ptr<engine::WebRequest>& request) {
  auto finished = co_await kit::LoginPost(std::move(url), {});
  request = finished;
  reply = kit::ReadReply(*finished, rule);
}

class LoginPostTest : public KitTest {
 protected:
  std::string url = server.Url(kPath);
};

TEST_F(LoginPostTest, PostsTheFieldsInOrderAndResumesWithTheFinishedRequest) {
  server.Answer(kPath, 200, "successpt");
  engine::WebForm form;
  form.AddField("playTime", 60);
  form.AddField("name", "ann & co");
  form.AddField("typ", "3");
  std::shared_ptr<engine::WebRequest> finished;
  host->StartCoroutine(KeepAnswer(url, form, finished));
  EXPECT_EQ(server.Count(kPath), 0u);  // nothing leaves before the frame pump
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return finished != nullptr; }));
  EXPECT_TRUE(finished->isDone());
  EXPECT_EQ(finished->text(), "successpt");
  const auto received = server.RequestsTo(kPath).at(0);
  EXPECT_EQ(received.method, "POST");
  EXPECT_EQ(received.body, "playTime=60&name=ann+%26+co&typ=3");
}

struct ReplyCase {
  const char* what;
  ScriptedAnswer answer;
  ReplyRule rule;
  Reply reply;
  std::optional<engine::LogLevel> level;  // the one line logged, if any
  const char* logged;                     // held by that line
};

TEST_F(LoginPostTest, EachAnswerIsReadAsOneOutcomeWithAtMostOneLogLine) {
  const ScriptedAnswer dropped{200, "", "text/plain", {}, /*drop=*/true};
  const ReplyCase cases[] = {
      {"marker alone", {200, "save"}, {.marker = "save"}, Reply::Marked, {}, ""},
      {"marker inside", {200, "not saved"}, {.marker = "save"}, Reply::Marked, {}, ""},
      {"capital letter",
       {200, "Success"},
       {.marker = "success"},
       Reply::Unmarked,
       Normal,
       "Success"},
      {"marker cut short",
       {200, "success"},
       {.marker = "successpt"},
       Reply::Unmarked,
       Normal,
       "success"},
      {"quiet", {200, "no"}, {.marker = "yes", .logUnmarked = false}, Reply::Unmarked, {}, ""},
      {"error status", {500, "save"}, {.marker = "save"}, Reply::Failed, Error, "500"},
      {"error status read",
       {500, "save"},
       {.marker = "save", .failures = Failures::ConnectionOnly},
       Reply::Marked,
       {},
       ""},
      {"error status body",
       {500, "oops"},
       {.marker = "save", .failures = Failures::ConnectionOnly},
       Reply::Unmarked,
       Normal,
       "oops"},
      {"dropped",
       dropped,
       {.marker = "save", .failures = Failures::ConnectionOnly},
       Reply::Failed,
       Error,
       ""},
      {"prefixed",
       {404, "success"},
       {.marker = "success", .errorPrefix = "Error: "},
       Reply::Failed,
       Error,
       "Error: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    server.Answer(kPath, c.answer);
    logs().entries.clear();
    std::optional<Reply> reply;
    std::weak_ptr<engine::WebRequest> request;
    host->StartCoroutine(Read(url, c.rule, reply, request));
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return reply.has_value(); }));
    EXPECT_EQ(*reply, c.reply);
    EXPECT_TRUE(request.expired());
    if (!c.level) {
      EXPECT_TRUE(logs().entries.empty());
      continue;
    }
    ASSERT_EQ(logs().entries.size(), 1u);
    EXPECT_EQ(logs().entries[0].level, *c.level);
    EXPECT_NE(logs().entries[0].text.find(c.logged), std::string::npos) << logs().entries[0].text;
    if (c.reply == Reply::Failed && c.rule.errorPrefix.empty()) {
      EXPECT_FALSE(logs().entries[0].text.empty()) << "the error text";
    }
  }
}

TEST_F(LoginPostTest, ATaskDroppedWhileWaitingNeverResumes) {
  server.Answer(kPath, ScriptedAnswer{200, "save", "text/plain", std::chrono::milliseconds(50)});
  std::optional<Reply> reply;
  std::weak_ptr<engine::WebRequest> request;
  host->StartCoroutine(Read(url, {.marker = "save"}, reply, request));
  engine().Destroy(host->gameObject());
  EXPECT_TRUE(engine::RunUntilIdle(engine()));
  EXPECT_FALSE(reply.has_value());
  EXPECT_TRUE(logs().entries.empty());
}

}  // namespace
