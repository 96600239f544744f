/*
 * Sends web forms through kit::FormPoster to a scripted server and checks both ends: what the
 * server received, and the VessaResult given to the callback. POST returns before the answer is
 * there, so the tests pump the engine with RunUntil or RunUntilIdle before they look at what the
 * callback set. The poster is built on the fixture's host, and destroying that host's game object
 * ends its callbacks.
 */
#include "fpsclient/kit/form_poster.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using kit_test::KitTest;
using testing_support::ScriptedAnswer;

class FormPosterTest : public KitTest {
 protected:
  std::string url = server.Url("/game/database.php");
};

TEST_F(FormPosterTest, PostsTheFieldsInOrderAndHandsTheAnswerToTheCallback) {
  server.Answer("/game/database.php", 200, "success12");
  kit::FormPoster poster(*host);
  engine::WebForm form;
  form.AddField("hash", "abc");
  form.AddField("typ", 8);
  form.AddField("data", "x");
  // An optional tells a callback that has not run yet from one that ran with an empty text.
  std::optional<std::string> text;
  poster.POST(url, form, [&](VessaResult& r) { text = r.Text(); });
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return text.has_value(); }));
  // The server sent "success12"; Text() gives only what follows the status word.
  EXPECT_EQ(*text, "12");
  EXPECT_EQ(server.RequestsTo("/game/database.php").at(0).body, "hash=abc&typ=8&data=x");
}

TEST_F(FormPosterTest, ReservedAndNonAsciiCharactersArriveAsTyped) {
  server.Answer("/game/database.php", 200, "save");
  // Sent raw, several of these would change the form's meaning: & and = split fields, + reads as a
  // space and % starts an escape. The check uses the form as the server decoded it, so it does not
  // depend on how each character was escaped. The empty value must still arrive as a field, and a
  // field name with a space must survive as well.
  const std::pair<const char*, const char*> fields[] = {
      {"reserved", "a&b=c+d e%f/g?h#i;j"},
      {"accents", "Jürgen Größe"},
      {"kana", "東京:パスワード"},
      {"emoji", "🎮"},
      {"empty", ""},
      {"na me", "a\nb"},
  };
  engine::WebForm form;
  for (const auto& [name, value] : fields)
    form.AddField(name, value);
  kit::FormPoster poster(*host);
  bool done = false;
  poster.POST(url, form, [&](VessaResult&) { done = true; });
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done; }));
  const auto received = server.RequestsTo("/game/database.php").at(0);
  EXPECT_EQ(received.Header("Content-Type"), "application/x-www-form-urlencoded");
  for (const auto& [name, value] : fields) {
    // Asserted before at(), which throws for a name that is not there.
    ASSERT_EQ(received.form.count(name), 1u) << name;
    EXPECT_EQ(received.form.at(name), value) << name;
  }
}

TEST_F(FormPosterTest, TheRequestIsReleasedOnceTheCallbackReturns) {
  server.Answer("/game/database.php", 200, "success");
  kit::FormPoster poster(*host);
  // A weak pointer watches the request without keeping it alive; a shared one would itself prevent
  // the release checked at the end.
  std::weak_ptr<engine::WebRequest> request;
  bool called = false;
  poster.POST(url, {}, [&](VessaResult& r) {
    request = r.WWW;
    called = true;
    EXPECT_FALSE(request.expired());
  });
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return called; }));
  EXPECT_TRUE(request.expired());
}

TEST_F(FormPosterTest, FailuresReachTheCallbackToo) {
  // The scripted status is 200, so the Error seen by the callback must come from the dropped
  // connection.
  server.Answer("/game/database.php", ScriptedAnswer{200, "", "text/plain", {}, /*drop=*/true});
  kit::FormPoster poster(*host);
  std::optional<VessaResult::Status> status;
  poster.POST(url, {}, [&](VessaResult& r) { status = r.resultState; });
  ASSERT_TRUE(engine::RunUntil(engine(), [&] { return status.has_value(); }));
  EXPECT_EQ(*status, VessaResult::Status::Error);
}

TEST_F(FormPosterTest, AnAnswerWithoutACallbackIsSimplyDropped) {
  server.Answer("/game/database.php", 200, "success");
  kit::FormPoster poster(*host);
  poster.POST(url, {});
  EXPECT_TRUE(engine::RunUntilIdle(engine()));
  EXPECT_EQ(server.Count("/game/database.php"), 1u);
}

TEST_F(FormPosterTest, NoCallbackRunsOnceItsObjectIsDestroyed) {
  // The answer is held back for 50 ms, so it cannot arrive before the object is destroyed.
  server.Answer("/game/database.php",
                ScriptedAnswer{200, "success", "text/plain", std::chrono::milliseconds(50)});
  kit::FormPoster poster(*host);
  bool called = false;
  poster.POST(url, {}, [&](VessaResult&) { called = true; });
  engine().Destroy(host->gameObject());
  EXPECT_TRUE(engine::RunUntilIdle(engine()));
  EXPECT_FALSE(called);
  poster.POST(url, {}, [&](VessaResult&) { called = true; });  // the owner is gone: nothing sent
  EXPECT_TRUE(engine::RunUntilIdle(engine()));
  EXPECT_FALSE(called);
  // At most one, not exactly one: the object is destroyed before the engine is pumped, so the
  // first post may or may not have reached the server.
  EXPECT_LE(server.Count("/game/database.php"), 1u);
}

}  // namespace

}  // namespace fpsclient
