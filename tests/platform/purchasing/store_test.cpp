/*
 * Drives the purchase store through start, purchase and restart, and checks what a listener hears
 * and what the store's books hold afterwards. A test starts the store with a Recorder, runs frames
 * so that the answers arrive, buys through the controller the recorder was handed, and compares
 * the recorded events as exact strings. The books live in a JSON file in the data folder, so some
 * tests write that file by hand and restart to see what the store makes of it. Frames must run
 * between a start and the first purchase, because the recorder has no controller before then.
 */
#include "fpsclient/platform/purchasing/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/runner.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using purchasing::ProcessingResult;
using purchasing::Store;

// Records what the store reports; answers purchases as told.
class Recorder : public purchasing::Listener {
 public:
  void OnInitialized(purchasing::Controller* c, purchasing::Extensions*) override {
    controller = c;
    events.push_back("started");
  }
  void OnInitializeFailed(purchasing::StartFailure error) override {
    events.push_back("start failed " + std::string(purchasing::ReasonName(error)));
  }
  ProcessingResult ProcessPurchase(const purchasing::PurchaseEvent& args) override {
    events.push_back("purchase " + args.purchasedProduct->definition.id);
    return answer;
  }
  void OnPurchaseFailed(purchasing::Product* p, purchasing::PurchaseFailure reason) override {
    // A null product leaves the ID empty, so the event reads "failed", two spaces and the reason
    // instead of crashing the test.
    events.push_back("failed " + (p ? p->definition.id : "") + " " +
                     std::string(purchasing::ReasonName(reason)));
  }
  // Null until a start succeeds, so a test that buys without running a frame first would
  // dereference null. After a restart the tests make a new Recorder instead of reusing this
  // pointer.
  purchasing::Controller* controller = nullptr;
  std::vector<std::string> events;
  // Complete settles the purchase as soon as it is reported, so unconfirmed() is empty afterwards.
  // Pending leaves it there until ConfirmPendingPurchase() is called, and a later start reports it
  // again.
  ProcessingResult answer = ProcessingResult::Complete;
};

class StoreTest : public testing_support::EngineTest {
 protected:
  // The store is given the listener's address and answers in a later frame, so the listener has to
  // stay alive while frames run. The two products added here are the only IDs the tests can look
  // up.
  void Start(Recorder& listener) {
    purchasing::Configuration configuration(purchasing::Module::Standard());
    configuration.AddProduct("coins_500", purchasing::ProductType::Consumable);
    configuration.AddProduct("coins_1200", purchasing::ProductType::Consumable);
    Store::Initialize(&listener, configuration);
  }
  std::string PurchasesFile() { return data_.path() + "/storePurchases.json"; }
  // The purchase files kept aside.
  std::vector<std::filesystem::path> KeptAside() const {
    std::vector<std::filesystem::path> kept;
    // The directory is listed in no particular order, so comparing two results of this is only
    // dependable while at most one file is kept, as in the tests below.
    for (auto& entry : std::filesystem::directory_iterator(data_.path())) {
      // With a start position of 0, rfind can only match at the beginning, which makes this a
      // "starts with" test. The live storePurchases.json does not match, because it lacks the
      // ".corrupt-" part.
      if (entry.path().filename().string().rfind("storePurchases.json.corrupt-", 0) == 0)
        kept.push_back(entry.path());
    }
    return kept;
  }
  static std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps the bytes as they are, which matters where a kept file holding invalid
    // UTF-8 is compared with the text written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(StoreTest, AnswersComeInALaterFrame) {
  Recorder listener;
  Start(listener);
  Start(listener);  // a second start while one is under way is not answered twice
  EXPECT_TRUE(listener.events.empty());
  // One frame is enough for a start to be answered; the second gives a wrongly repeated answer the
  // chance to show up as another "started".
  engine::RunFrames(engine(), 2);
  ASSERT_EQ(listener.events, (std::vector<std::string>{"started"}));
  EXPECT_EQ(listener.controller->all().size(), 2u);
  listener.controller->InitiatePurchase(listener.controller->WithID("coins_500"));
  // Still only "started": InitiatePurchase() returns before the listener hears of the purchase,
  // which takes one more frame.
  EXPECT_EQ(listener.events.size(), 1u);
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(listener.events.back(), "purchase coins_500");
  EXPECT_TRUE(Store::Current()->unconfirmed().empty());
}

TEST_F(StoreTest, APendingAnswerKeepsThePurchaseUntilConfirmedAcrossRestarts) {
  Recorder first;
  first.answer = ProcessingResult::Pending;
  Start(first);
  engine::RunFrames(engine(), 1);
  first.controller->InitiatePurchase(first.controller->WithID("coins_1200"));
  engine::RunFrames(engine(), 1);
  ASSERT_EQ(Store::Current()->unconfirmed().size(), 1u);

  Restart();
  Recorder second;
  second.answer = ProcessingResult::Pending;
  Start(second);
  engine::RunFrames(engine(), 1);
  // This recorder bought nothing itself, so the purchase it hears is the one kept across the
  // restart.
  ASSERT_EQ(second.events, (std::vector<std::string>{"started", "purchase coins_1200"}));
  purchasing::Product* product = second.controller->WithID("coins_1200");
  EXPECT_FALSE(product->transactionID.empty());
  EXPECT_NE(product->receipt.find(product->transactionID), std::string::npos);
  second.controller->ConfirmPendingPurchase(product);
  // Confirming the same product again must change nothing: confirmed() holds one entry, not two.
  second.controller->ConfirmPendingPurchase(product);
  EXPECT_EQ(Store::Current()->confirmed().size(), 1u);

  Restart();
  Recorder third;
  Start(third);
  engine::RunFrames(engine(), 1);
  // The confirmation has to survive the restart as well; otherwise coins_1200 would be reported a
  // third time.
  EXPECT_EQ(third.events, (std::vector<std::string>{"started"}));
}

TEST_F(StoreTest, AnUnreadablePurchaseFileIsWarnedAboutAndStartsEmpty) {
  // The array of members is cut off before the closing brace. The temporary stream is destroyed at
  // the end of the statement, so the text is written out before the restart.
  std::ofstream(PurchasesFile()) << "{\"unconfirmed\": 3";
  Restart();
  Recorder listener;
  Start(listener);
  engine::RunFrames(engine(), 1);
  EXPECT_TRUE(Logged("is unreadable"));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"started"}));
}

TEST_F(StoreTest, ATaughtStartFailureAndPurchaseOutcomesAreReportedWithTheirReasons) {
  Recorder listener;
  // Applies to one start only: the first Start() below fails and the second, with the same
  // listener, succeeds.
  Store::Current()->FailNextStart(purchasing::StartFailure::PurchasingUnavailable);
  Start(listener);
  engine::RunFrames(engine(), 1);
  Start(listener);
  engine::RunFrames(engine(), 1);
  // Set before the purchase is initiated, since it decides how that purchase ends. A failed
  // purchase goes to OnPurchaseFailed with its reason and never enters unconfirmed().
  Store::Current()->SetOutcome(
      "coins_500", {Store::Outcome::Kind::Fail, purchasing::PurchaseFailure::SignatureInvalid});
  listener.controller->InitiatePurchase(listener.controller->WithID("coins_500"));
  engine::RunFrames(engine(), 1);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"start failed PurchasingUnavailable", "started",
                                      "failed coins_500 SignatureInvalid"}));
  EXPECT_TRUE(Store::Current()->unconfirmed().empty());
}

TEST_F(StoreTest, AFileThatCannotBeReadIsKeptAsideAndTheStoreStartsEmpty) {
  struct Case {
    std::string what;
    std::function<void(const std::string&)> make;
    std::string why;
  };
  auto text = [](std::string contents) {
    // The contents are captured by value because the returned function runs long after the
    // parameter of text() is gone.
    return [contents](const std::string& path) { std::ofstream(path) << contents; };
  };
  // A purchase that would be valid in a proper file. Three cases carry it, so if the store wrongly
  // read one of those files, "purchase coins_500" would follow "started" in the events.
  const std::string purchase =
      R"({"transactionID": "T1", "productId": "coins_500", "receipt": "r"})";
  // Each case breaks a different condition for reading the file. The nesting case is well-formed
  // JSON whose 100 nested arrays pass the limit of 64, and the FIFO case has no contents at all.
  const Case cases[] = {
      {"cut short", text("{\"unconfirmed\": 3"), "is unreadable (not valid JSON)"},
      {"not an object", text("[" + purchase + "]"), "is unreadable (not a JSON object)"},
      {"nested too deep",
       text(R"({"unconfirmed": [)" + purchase + "], \"x\": " + std::string(100, '[') +
            std::string(100, ']') + "}"),
       "nests deeper than 64"},
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); },
       "not a regular file"},
      {"larger than a settings file",
       [&](const std::string& path) {
         std::ofstream(path) << R"({"unconfirmed": [)" << purchase << "]}";
         // Growing the file pads it with zero bytes to exactly one byte over the limit. The stream
         // above is already closed, so nothing is written after the resize.
         std::filesystem::resize_file(path, engine::kSettingsFileLimit + 1);
       },
       "larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty folder; a file kept by the case before would break the check
    // for exactly one kept file.
    std::filesystem::remove_all(data_.path());
    std::filesystem::create_directories(data_.path());
    c.make(PurchasesFile());
    // Looks at the type without opening the file, since opening a FIFO for reading would block
    // until something writes to it. The size is asked only of a regular file, as file_size() does
    // not give a usable answer for a FIFO.
    const auto kind = std::filesystem::symlink_status(PurchasesFile()).type();
    const auto size = std::filesystem::is_regular_file(PurchasesFile())
                          ? std::filesystem::file_size(PurchasesFile())
                          : 0;
    Restart();
    Recorder listener;
    Start(listener);
    engine::RunFrames(engine(), 1);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"started"}));
    EXPECT_TRUE(Logged(c.why));
    EXPECT_TRUE(Logged("kept it as " + PurchasesFile() + ".corrupt-"));
    EXPECT_TRUE(Logged("and started empty"));
    const auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    // The kept entry must be of the same type as the original: a FIFO is still a FIFO under its
    // new name, and a regular file keeps its full size.
    EXPECT_EQ(std::filesystem::symlink_status(kept[0]).type(), kind);
    if (kind == std::filesystem::file_type::regular) {
      EXPECT_EQ(std::filesystem::file_size(kept[0]), size);
    }

    // The next purchase writes a fresh file and leaves the kept one alone.
    listener.controller->InitiatePurchase(listener.controller->WithID("coins_1200"));
    engine::RunFrames(engine(), 1);
    EXPECT_EQ(listener.events.back(), "purchase coins_1200");
    EXPECT_EQ(KeptAside(), kept);
    EXPECT_NE(ReadAll(PurchasesFile()).find("\"charged\""), std::string::npos);
  }
}

TEST_F(StoreTest, EntriesItCannotUseAreNamedAndDroppedAndTheRestIsReportedAgain) {
  // Of the six unconfirmed entries only the first T1 and T4 are usable. The others are a bare
  // number, a purchase with no product, a receipt that is not UTF-8 and a repeat of T1. The
  // literal is split around the two bad bytes because a raw string would not turn \xff\xfe into
  // bytes.
  const std::string text = R"({"unconfirmed": [
      {"transactionID": "T1", "productId": "coins_500", "receipt": "r1"},
      3,
      {"transactionID": "T2"},
      {"transactionID": "T3", "productId": "coins_1200", "receipt": ")"
                           "\xff\xfe"
                           R"("},
      {"transactionID": "T1", "productId": "coins_500", "receipt": "again"},
      {"transactionID": "T4", "productId": "coins_1200", "receipt": "r4"}],
    "deferred": ["coins_500", 7, ""],
    "charged": {"coins_500": 2, "coins_1200": -1}})";
  std::ofstream(PurchasesFile()) << text;
  Restart();
  // Positions count from 1, and the transaction is named when the entry has one: entry 2 is just
  // the number 3, so its message gives the position alone.
  const char* named[] = {
      "unconfirmed purchase 2: not a purchase with a transaction ID and a product ID",
      ("unconfirmed purchase 3 (transaction T2): not a purchase with a transaction ID and a "
       "product ID"),
      "unconfirmed purchase 4 (transaction T3): text that is not UTF-8",
      "unconfirmed purchase 5 (transaction T1): the transaction again",
      "deferred purchase 2: not a product ID",
      "deferred purchase 3: not a product ID",
      "the charged count of coins_1200: not a whole number of purchases",
  };
  Recorder listener;
  // Pending keeps both surviving purchases in the books, so the second restart below has something
  // to report again.
  listener.answer = ProcessingResult::Pending;
  Start(listener);
  engine::RunFrames(engine(), 1);
  for (const char* entry : named)
    EXPECT_TRUE(Logged(entry)) << entry;
  EXPECT_TRUE(Logged("kept it as " + PurchasesFile() + ".corrupt-"));
  EXPECT_TRUE(Logged("and went on with the rest"));
  ASSERT_EQ(KeptAside().size(), 1u);
  // The kept copy is the file exactly as it was found, dropped entries and bad bytes included.
  EXPECT_EQ(ReadAll(KeptAside()[0]), text);
  EXPECT_EQ(listener.events,
            (std::vector<std::string>{"started", "purchase coins_500", "purchase coins_1200"}));
  EXPECT_EQ(Store::Current()->deferred(), std::vector<std::string>{"coins_500"});
  // The count of -1 is dropped rather than stored as zero, so coins_1200 is absent from the map.
  EXPECT_EQ(Store::Current()->charged(), (std::map<std::string, long long>{{"coins_500", 2}}));

  // What was kept is what the file now holds: no warning, the same purchases.
  Restart();
  Recorder again;
  again.answer = ProcessingResult::Pending;
  Start(again);
  engine::RunFrames(engine(), 1);
  EXPECT_FALSE(Logged("cannot use"));
  EXPECT_EQ(again.events, listener.events);
  EXPECT_EQ(Store::Current()->unconfirmed().size(), 2u);
  // Still the one file from the first start; a second would mean that the store had written back
  // entries it cannot use.
  EXPECT_EQ(KeptAside().size(), 1u);
}

TEST_F(StoreTest, APurchaseTheStoreDeferredSurvivesARestartAndIsChargedOnceApproved) {
  Recorder first;
  Start(first);
  engine::RunFrames(engine(), 1);
  // This Pending is the store's own delay, before any charge. It differs from
  // ProcessingResult::Pending, where the purchase is already charged and waits for the game to
  // confirm it.
  Store::Current()->SetOutcome("coins_500", {Store::Outcome::Kind::Pending});
  first.controller->InitiatePurchase(first.controller->WithID("coins_500"));
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(first.events, (std::vector<std::string>{"started"}));
  EXPECT_TRUE(Store::Current()->unconfirmed().empty());

  Restart();
  EXPECT_EQ(Store::Current()->deferred(), std::vector<std::string>{"coins_500"});
  EXPECT_TRUE(Store::Current()->charged().empty());
  // Approved while the game is not listening yet: charged now, reported once it starts.
  Store::Current()->SetOutcome("coins_500", {Store::Outcome::Kind::Approve});
  // No frame has run since the approval: SetOutcome() itself moves the purchase from deferred() to
  // unconfirmed(), and only the report waits for a listener.
  EXPECT_TRUE(Store::Current()->deferred().empty());
  EXPECT_EQ(Store::Current()->unconfirmed().size(), 1u);
  Recorder second;
  Start(second);
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(second.events, (std::vector<std::string>{"started", "purchase coins_500"}));
  EXPECT_EQ(Store::Current()->charged(), (std::map<std::string, long long>{{"coins_500", 1}}));

  Restart();
  Recorder third;
  Start(third);
  engine::RunFrames(engine(), 2);
  // The second recorder answered Complete, so nothing is left to report after this restart.
  EXPECT_EQ(third.events, (std::vector<std::string>{"started"}));
  EXPECT_TRUE(Store::Current()->deferred().empty());
}

}  // namespace

}  // namespace fpsclient
