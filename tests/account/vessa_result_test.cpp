/*
 * Checks the envelope FormPoster hands to its callback: the status, the text left after the
 * success marker, and the search, print and JSON helpers. The fixture tests script an answer, post
 * to it through Exchange and examine the envelope inside the callback. The last test builds an
 * envelope around no request at all.
 */
#include "fpsclient/account/vessa_result.h"
#include "fpsclient/platform/engine/runner.h"

#include <gtest/gtest.h>

#include <optional>

#include "fpsclient/kit/form_poster.h"
#include "support/kit_fixture.h"

namespace fpsclient {

namespace {

using Status = VessaResult::Status;
using testing_support::ScriptedAnswer;

struct Record {
  int coins = 0;
  std::string name;
};
// The keys of the JSON test below are the member names listed here.
FPS_RECORD(Record, coins, name)

class VessaResultTest : public kit_test::KitTest {
 protected:
  // Answers the next request as given and hands the envelope to check while it is valid.
  void Exchange(ScriptedAnswer answer, const std::function<void(VessaResult&)>& check) {
    server.Answer("/game/x.php", std::move(answer));
    bool done = false;
    kit::FormPoster(*host).POST(server.Url("/game/x.php"), {}, [&](VessaResult& r) {
      check(r);
      // Set after check has run, so once RunUntil sees it the envelope has been examined.
      done = true;
    });
    ASSERT_TRUE(engine::RunUntil(engine(), [&] { return done; }));
  }
};

struct StatusCase {
  const char* what;
  ScriptedAnswer answer;
  Status status;
  const char* text;
};

// The marker "success" is seven characters long and must open the reply in lower case. A failed
// transport outranks it: a 500 with "success" is an Error, though its text is still cut to "".
// Without the marker the text stays whole, as with the 404 and its "nope".
TEST_F(VessaResultTest, TheStatusFollowsTheFirstSevenCharactersAndTheTransport) {
  const StatusCase cases[] = {
      {"exactly success", {200, "success"}, Status::Success, ""},
      {"successpt", {200, "successpt"}, Status::Success, "pt"},
      {"a balance after success", {200, "success 250"}, Status::Success, " 250"},
      {"capital S", {200, "Success"}, Status::Unknown, "Success"},
      {"shorter than seven", {200, "succes"}, Status::Unknown, "succes"},
      {"success after the seventh character",
       {200, "saved: success"},
       Status::Unknown,
       "saved: success"},
      {"an error code", {200, "3"}, Status::Unknown, "3"},
      {"empty", {200, ""}, Status::Unknown, ""},
      {"HTTP error with success", {500, "success"}, Status::Error, ""},
      {"not found", {404, "nope"}, Status::Error, "nope"},
      {"failed connection", {200, "success", "text/plain", {}, true}, Status::Error, ""},
  };
  for (const StatusCase& c : cases) {
    Exchange(c.answer, [&](VessaResult& r) {
      EXPECT_EQ(r.resultState, c.status) << c.what;
      EXPECT_EQ(r.isError(), c.status == Status::Error) << c.what;
      EXPECT_EQ(r.Text(), c.text) << c.what;
    });
  }
}

// Despite its name, isEqual asks whether the text contains the argument, minding case. An empty
// argument matches, and "success" no longer does once the marker is cut off.
TEST_F(VessaResultTest, IsEqualLooksForTheTextAfterTheSuccessMarker) {
  Exchange({200, "successcn"}, [](VessaResult& r) {
    EXPECT_TRUE(r.isEqual("cn"));
    EXPECT_FALSE(r.isEqual("success"));
    EXPECT_TRUE(r.isEqual(""));
  });
  Exchange({200, "data save ok"}, [](VessaResult& r) {
    EXPECT_TRUE(r.isEqual("save"));
    EXPECT_FALSE(r.isEqual("Save"));
  });
}

TEST_F(VessaResultTest, PrintLogsTheTextOrTheErrorAndPrintErrorTheErrorAsAnError) {
  Exchange({200, "successhello"}, [](VessaResult& r) { r.Print(); });
  ASSERT_FALSE(logs().entries.empty());
  EXPECT_EQ(logs().entries.back().text, "hello");
  EXPECT_EQ(logs().entries.back().level, engine::LogLevel::Normal);

  std::string error;
  Exchange({503, "down"}, [&](VessaResult& r) {
    // Copied out as a string because the envelope cannot be used after the callback.
    error = r.WWW->error();
    r.Print();
    r.PrintError();
  });
  ASSERT_FALSE(error.empty());
  ASSERT_GE(logs().entries.size(), 2u);
  // Print and PrintError wrote the last two lines, so counting from the end skips whatever was
  // logged before them. Both give the same error text, but Print logs it at Normal level.
  const auto& printed = logs().entries[logs().entries.size() - 2];
  EXPECT_EQ(printed.text, error);
  EXPECT_EQ(printed.level, engine::LogLevel::Normal);
  EXPECT_EQ(logs().entries.back().text, error);
  EXPECT_EQ(logs().entries.back().level, engine::LogLevel::Error);
}

TEST_F(VessaResultTest, FromJsonReadsTheTextAsARecord) {
  Exchange({200, R"(success{"coins": 40, "name": "x"})"}, [](VessaResult& r) {
    std::optional<Record> record = r.FromJson<Record>();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->coins, 40);
    EXPECT_EQ(record->name, "x");
  });
  // What remains is 40, which is valid JSON but not an object, so no record comes back.
  Exchange({200, "success40"}, [](VessaResult& r) { EXPECT_FALSE(r.FromJson<Record>()); });
}

// A null request must be accepted and read as an error with empty text.
TEST(VessaResultWithoutRequestTest, CountsAsAFailure) {
  VessaResult r(nullptr);
  EXPECT_TRUE(r.isError());
  EXPECT_EQ(r.Text(), "");
  EXPECT_FALSE(r.isEqual("x"));
}

}  // namespace

}  // namespace fpsclient
