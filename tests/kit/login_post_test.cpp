/*
 * Awaits kit::LoginPost in coroutines started on the fixture's host. The waiting task resumes with
 * a shared pointer to the finished request, whose text is compared along with what the server
 * received. Starting the coroutine sends nothing: the frame pump carries the exchange and resumes
 * the task, unless its object was destroyed meanwhile.
 */
#include "fpsclient/kit/login_post.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using kit_test::KitTest;
using testing_support::ScriptedAnswer;
constexpr const char* kPath = "/game/database.php";

// The url and form are taken by value, so they live in the coroutine's frame across the wait. The
// result is written through a reference, so the caller's variable must outlive the task.
engine::Task KeepAnswer(std::string url, engine::WebForm form,
                        std::shared_ptr<engine::WebRequest>& finished) {
  finished = co_await kit::LoginPost(std::move(url), form);
}

engine::Task Read(std::string url, std::optional<std::string>& text) {
  text = (co_await kit::LoginPost(std::move(url), {}))->text();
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
  // In "ann & co" the spaces become + and the & becomes %26; left raw, it would start a new field.
  EXPECT_EQ(received.body, "playTime=60&name=ann+%26+co&typ=3");
}

TEST_F(LoginPostTest, ATaskDroppedWhileWaitingNeverResumes) {
  server.Answer(kPath, ScriptedAnswer{200, "save", "text/plain", std::chrono::milliseconds(50)});
  std::optional<std::string> text;
  host->StartCoroutine(Read(url, text));
  // Destroyed while the answer is still 50 ms away. Had the task resumed, it would have set the
  // text.
  engine().Destroy(host->gameObject());
  EXPECT_TRUE(engine::RunUntilIdle(engine()));
  EXPECT_FALSE(text.has_value());
  EXPECT_TRUE(logs().entries.empty());
}

}  // namespace

}  // namespace fpsclient
