/*
 * Drives coin packs from the shop through the test store to the purse, and checks that each charge
 * ends as one credit. A purchase is charged at once and answered in a later frame; the handler
 * then stores the coins under the transaction's ID, and the store hears the confirmation after
 * that. Tests cut this path at different points and call UseAssets and OpenLobby again as a
 * restart on the same data folder. Whatever is still unconfirmed is reported again once the shop
 * window starts the store.
 */
#include "fpsclient/store/qn_store_iap.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include "store/kill_loop.h"
#include "store/shop_fixture.h"

namespace fpsclient {

namespace {

using purchasing::PurchaseFailure;
using purchasing::StartFailure;
using Outcome = purchasing::Store::Outcome;
using shop_test::ShopTest;

class StoreIAPTest : public ShopTest {};

const char* kNotice500 =
    "<b><size=20>PURCHASE COMPLETE</size></b>\n500 COINS HAS BEEN ADDED TO YOUR ACCOUNT.";

TEST_F(StoreIAPTest, APackOf500IsCreditedConfirmedAndNoticedOnce) {
  OpenLobby();
  ASSERT_TRUE(qn_StoreIAP::Instance()->IsInitialized());
  // Showing the shop again neither starts the store again nor subscribes a second handler.
  shopWindow->SetActive(false);
  shopWindow->SetActive(true);
  shop->BuyCoinPack(0);
  // The overlay is checked before a frame has run, while the store has not answered yet.
  EXPECT_TRUE(OverlayShown());
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(lobby->coinsText->text, "500");
  EXPECT_FALSE(OverlayShown());
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(shop->notification->text->text, kNotice500);
  EXPECT_TRUE(store().unconfirmed().empty());
  EXPECT_EQ(store().confirmed().size(), 1u);
  // The exact count matters here: a second handler subscribed by reopening the window would write
  // this line twice.
  EXPECT_EQ(CountLogged("Purchase has been processed for $500"), 1);
  EXPECT_TRUE(Logged("Purchased 500 Coins has been completed!"));
  // The two runs bracket the time the notice stays up: still shown after 2.9 seconds, gone after
  // 3.1.
  engine::RunSeconds(engine(), 2.9);
  EXPECT_TRUE(NoticeShown());
  engine::RunSeconds(engine(), 0.2);
  EXPECT_FALSE(NoticeShown());

  // A restart: the purse keeps its 500 coins while the log begins empty, so the processed line
  // would show up below only if the confirmed purchase were handled again.
  UseAssets();
  OpenLobby();
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(Coins(), 500);
  EXPECT_FALSE(Logged("Purchase has been processed"));
}

TEST_F(StoreIAPTest, AGameStoppedBeforeTheStoreAnsweredIsCreditedExactlyOnceAfterTheRestart) {
  OpenLobby();
  shop->BuyCoinPack(0);
  EXPECT_EQ(store().unconfirmed().size(), 1u) << "charged at once, answered in a later frame";
  EXPECT_EQ(Coins(), 0);

  UseAssets();
  // With the shop window closed the store is not started, so the open purchase stays uncredited
  // until the window is shown below.
  OpenLobby(/*showShop=*/false);
  EXPECT_EQ(Coins(), 0);
  shopWindow->SetActive(true);
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(lobby->coinsText->text, "500");
  EXPECT_TRUE(store().unconfirmed().empty());

  UseAssets();
  OpenLobby();
  engine::RunFrames(engine(), 3);
  EXPECT_EQ(Coins(), 500);
}

TEST_F(StoreIAPTest, APurchaseWhosePackLeftTheCatalogueStaysPendingAndIsCreditedOnceItReturns) {
  OpenLobby();
  shop->BuyCoinPack(1);
  // This catalogue lacks coins_1200, so the handler cannot tell how many coins the purchase is
  // worth. It must leave the purchase unconfirmed, since a confirmed one would not be reported
  // again when the pack returns.
  UseAssets(R"({"CoinsPacks": [{"Name": "Handful", "ID": "coins_500", "Amount": 500}]})");
  OpenLobby();
  EXPECT_TRUE(Logged("Can't find product purchase 'coins_1200'"));
  EXPECT_EQ(Coins(), 0);
  EXPECT_EQ(store().unconfirmed().size(), 1u);

  UseAssets();
  OpenLobby();
  EXPECT_EQ(Coins(), 1200);
  EXPECT_TRUE(store().unconfirmed().empty());
  UseAssets();
  OpenLobby();
  EXPECT_EQ(Coins(), 1200);
}

TEST_F(StoreIAPTest, OfTwoPacksWithOneIDOnlyTheFirstTakesTheStoresTextsAndIsCredited) {
  UseAssets(R"({"CoinsPacks": [
      {"Name": "First", "ID": "coins_500", "Amount": 500, "Price": 1},
      {"Name": "Second", "ID": "coins_500", "Amount": 900, "Price": 2}]})");
  OpenLobby();
  const auto& packs = qn_ShopData::Instance()->CoinsPacks;
  EXPECT_EQ(packs[0].Name, "500 Coins");
  EXPECT_EQ(packs[0].PriceString(), "$0.99");
  EXPECT_EQ(packs[1].Name, "Second");
  EXPECT_EQ(packs[1].PriceString(), "2");
  // The store knows products by ID alone, so buying the second pack buys coins_500, and the
  // handler's lookup stops at the first pack with that ID: 500 coins, not 900.
  shop->BuyCoinPack(1);
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
}

TEST_F(StoreIAPTest, WithoutTheStoresMetadataThePacksKeepTheirAuthoredTexts) {
  // Without the store's texts the price is the bare authored number, "0.99" with no currency sign.
  UseAssets(shop_test::kShopData, R"({"useStoreMetadata": false})");
  OpenLobby();
  ASSERT_TRUE(qn_StoreIAP::Instance()->IsInitialized());
  EXPECT_EQ(qn_ShopData::Instance()->CoinsPacks[0].Name, "Handful");
  EXPECT_EQ(qn_ShopData::Instance()->CoinsPacks[0].PriceString(), "0.99");
}

TEST_F(StoreIAPTest, WithLogRequestsOffOnlyTheStartFailureAndTheHandlersLinesAreWritten) {
  // Fragments of the lines that LogRequests switches. The steps in the loop provoke each of them,
  // so the run with the switch on proves that their absence in the other run means something.
  const char* managerLines[] = {"asked to start",  "store is ready",      "Purchasing product",
                                "ProcessPurchase", "has been completed!", "OnPurchaseFailed",
                                "BuyProductID"};
  for (bool logRequests : {false, true}) {
    UseAssets(shop_test::kShopData,
              std::string(R"({"LogRequests": )") + (logRequests ? "true" : "false") + "}");
    // The failure applies to one start only, so showing the window again below starts the store
    // properly and the purchases can go on.
    store().FailNextStart(StartFailure::PurchasingUnavailable);
    OpenLobby();
    EXPECT_TRUE(Logged("PurchasingUnavailable"));
    shopWindow->SetActive(false);
    shopWindow->SetActive(true);
    engine::RunFrames(engine(), 2);
    shop->BuyCoinPack(0);
    engine::RunFrames(engine(), 2);
    qn_StoreIAP::Instance()->BuyProductID("coins_none");
    store().SetOutcome("coins_1200", {Outcome::Kind::Cancel});
    shop->BuyCoinPack(1);
    engine::RunFrames(engine(), 2);
    // The handler is called directly with an ID no pack has, to get its own failure line without
    // going through the store.
    shop->makePurchaseHandler()("coins_none", "");
    EXPECT_TRUE(Logged("Purchase has been processed for $500"));
    EXPECT_TRUE(Logged("Can't find product purchase 'coins_none'"));
    for (const char* line : managerLines)
      EXPECT_EQ(Logged(line), logRequests) << line;
  }
}

TEST_F(StoreIAPTest, AProductTheStoreCannotSellShowsTheOverlayAndLogsTheFailureLine) {
  OpenLobby();
  for (const char* id : {"coins_unknown", "coins_8000"}) {
    // The overlay and the log are reset for each ID, so that the second one cannot pass on what
    // the first left behind.
    shop->loadingOverlay->SetActive(false);
    logs().entries.clear();
    qn_StoreIAP::Instance()->BuyProductID(id);
    engine::RunFrames(engine(), 2);
    EXPECT_TRUE(OverlayShown()) << id;
    EXPECT_TRUE(
        Logged("BuyProductID: FAIL. Not purchasing product, either is not found or is not "
               "available for purchase"))
        << id;
    EXPECT_TRUE(store().unconfirmed().empty());
  }
}

TEST_F(StoreIAPTest, BeforeTheStoreHasStartedBuyingAndRestoringOnlyLog) {
  OpenLobby(/*showShop=*/false);
  qn_StoreIAP* manager = qn_StoreIAP::Instance();
  manager->BuyProductID("coins_500");
  manager->RestorePurchases();
  EXPECT_TRUE(Logged("BuyProductID FAIL. Not initialized."));
  EXPECT_TRUE(Logged("RestorePurchases FAIL. Not initialized."));
  EXPECT_FALSE(OverlayShown());
  EXPECT_TRUE(store().unconfirmed().empty());
}

TEST_F(StoreIAPTest, AFailedStartLeavesTheManagerUninitialisedUntilALaterStartSucceeds) {
  store().FailNextStart(StartFailure::AppNotKnown);
  OpenLobby();
  EXPECT_FALSE(qn_StoreIAP::Instance()->IsInitialized());
  EXPECT_TRUE(Logged("AppNotKnown"));
  // Showing the window again is what retries the start; it does so only while the manager is not
  // initialised.
  shopWindow->SetActive(false);
  shopWindow->SetActive(true);
  engine::RunFrames(engine(), 2);
  EXPECT_TRUE(qn_StoreIAP::Instance()->IsInitialized());
}

TEST_F(StoreIAPTest, AFailedOrCancelledPurchaseHidesTheOverlayAndRaisesTheFailedEvent) {
  const std::pair<Outcome, std::string> cases[] = {
      {{Outcome::Kind::Fail, PurchaseFailure::PaymentDeclined}, "PaymentDeclined"},
      {{Outcome::Kind::Cancel}, "UserCancelled"},
  };
  for (const auto& [outcome, reason] : cases) {
    UseAssets();
    OpenLobby();
    int failed = 0;
    // The listener is added after the restart of this case, to the shop data now in use, and its
    // counter starts at 0 each time.
    auto counting = qn_ShopData::Instance()->onPurchaseFailed.AddListener([&] { ++failed; });
    store().SetOutcome("coins_500", outcome);
    shop->BuyCoinPack(0);
    EXPECT_TRUE(OverlayShown());
    engine::RunFrames(engine(), 2);
    EXPECT_TRUE(
        Logged("OnPurchaseFailed: FAIL. Product: 'store.coins_500', "
               "PurchaseFailureReason: " +
               reason));
    EXPECT_FALSE(OverlayShown()) << reason;
    EXPECT_EQ(failed, 1) << reason;
    EXPECT_EQ(Coins(), 0);
    EXPECT_TRUE(store().unconfirmed().empty());
  }
}

TEST_F(StoreIAPTest, APurchaseLeftPendingIsCreditedWhenTheStoreApprovesIt) {
  OpenLobby();
  store().SetOutcome("coins_500", {Outcome::Kind::Pending});
  shop->BuyCoinPack(0);
  engine::RunSeconds(engine(), 5);
  EXPECT_EQ(Coins(), 0);
  EXPECT_TRUE(OverlayShown());
  // Changing the outcome also settles the purchase already waiting, with no second press of the
  // buy button.
  store().SetOutcome("coins_500", {Outcome::Kind::Approve});
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
  EXPECT_FALSE(OverlayShown());
}

// A purchase whose credit was stored when the game died, before the store heard it confirmed:
// the store reports it again at the next start, and it is only confirmed.
TEST_F(StoreIAPTest, APurchaseReportedAgainAfterItsCreditIsOnlyConfirmed) {
  OpenLobby();
  shop->BuyCoinPack(0);
  ASSERT_EQ(store().unconfirmed().size(), 1u);
  const std::string transaction = store().unconfirmed()[0].transactionID;
  // No frame has run since the purchase, so the handler has not seen it. Adding the coins under
  // its transaction ID leaves the state of a game that died between credit and confirmation.
  ASSERT_TRUE(kit::CoinPurse::Instance()->AddCoins(shop_test::kPlayer, 500, transaction));

  UseAssets();
  OpenLobby();
  EXPECT_EQ(Coins(), 500);
  EXPECT_TRUE(store().unconfirmed().empty());
  EXPECT_EQ(store().confirmed(), std::vector<std::string>{transaction});
  EXPECT_TRUE(
      Logged("(transaction " + transaction + ") was credited before; it is only confirmed"));
  EXPECT_FALSE(Logged("Purchase has been processed"));
  EXPECT_FALSE(NoticeShown());
}

// Whatever keeps the coins from being stored, the purchase is neither confirmed nor announced,
// the log says why, and the next start credits it once the obstacle is gone.
TEST_F(StoreIAPTest, ACreditThatDidNotHappenLeavesThePurchaseUnconfirmedAndShowsNoNotice) {
  const std::string settingsFile = data_.path() + "/settings.json";
  const std::string balanceKey = kit::CoinPurse::KeyFor(shop_test::kPlayer);
  rlimit unlimited{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
  struct Case {
    std::string what;
    std::function<void()> block, unblock;
    std::string why;
  };
  // Each case puts one obstacle in the way of storing the coins, takes it away again, and names
  // the text the log must give as the reason. With INT_MAX - 100 in the purse there is room for
  // 100 more coins, so a pack of 500 does not fit.
  std::vector<Case> cases = {
      {"a balance the pack would take past the largest",
       [&] { ASSERT_TRUE(engine().settings().SetInt(balanceKey, INT_MAX - 100)); },
       [&] { ASSERT_TRUE(engine().settings().SetInt(balanceKey, 0)); }, "past the largest balance"},
      {"a full disk",
       [&] {
         ::signal(SIGXFSZ, SIG_IGN);
         // Only the soft limit is lowered, so the process may raise it again afterwards. With
         // SIGXFSZ ignored, a write past 16 bytes fails with an error instead of ending the test.
         rlimit full = unlimited;
         full.rlim_cur = 16;
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
       },
       [&] {
         ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &unlimited), 0);
         ::signal(SIGXFSZ, SIG_DFL);
       },
       "File too large"},
      {"a settings file that cannot be replaced",
       [&] {
         // A file cannot be renamed over a folder, so the save fails at its last step.
         std::filesystem::remove(settingsFile);
         std::filesystem::create_directories(settingsFile + "/inside");
       },
       [&] { std::filesystem::remove_all(settingsFile); }, "Cannot replace " + settingsFile},
  };
  // Permissions do not stop the superuser, so the read-only folder is tried only without it.
  if (::geteuid() != 0) {
    // Without write permission on the folder no file can be created or replaced in it, though
    // those inside can still be read.
    cases.push_back({"a read-only data folder", [&] { ::chmod(data_.path().c_str(), 0555); },
                     [&] { ::chmod(data_.path().c_str(), 0755); }, "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Wiping the folder drops the balance, the credited transactions and the store's purchases of
    // the case before, so the counts below start from nothing.
    std::filesystem::remove_all(data_.path());
    UseAssets();
    OpenLobby();
    shop->BuyCoinPack(0);
    ASSERT_EQ(store().unconfirmed().size(), 1u);
    const std::string transaction = store().unconfirmed()[0].transactionID;
    // The obstacle must come after the charge, which has to succeed, and before the frames in
    // which the store answers. The balance is read after it because the first case changes the
    // balance itself.
    c.block();
    const int before = Coins();
    logs().entries.clear();
    engine::RunFrames(engine(), 2);
    EXPECT_EQ(Coins(), before);
    EXPECT_FALSE(kit::CoinPurse::Instance()->Credited(transaction));
    EXPECT_FALSE(NoticeShown());
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(store().unconfirmed().size(), 1u);
    EXPECT_TRUE(store().confirmed().empty());
    EXPECT_TRUE(Logged("Purchase 'coins_500' (transaction " + transaction +
                       ") was not credited and stays unconfirmed"));
    EXPECT_TRUE(Logged(c.why));
    EXPECT_FALSE(Logged("Purchase has been processed"));
    EXPECT_FALSE(Logged("has been completed!"));
    c.unblock();

    UseAssets();
    OpenLobby();
    // Unblocking leaves a balance of 0 in each case, so exactly 500 shows that the failed attempt
    // added nothing.
    EXPECT_EQ(Coins(), 500);
    EXPECT_TRUE(store().unconfirmed().empty());
    EXPECT_EQ(store().confirmed(), std::vector<std::string>{transaction});
  }
}

// Coin packs bought through the shop, frame after frame, while the game is killed at random
// moments; each run starts on the same data folder, as the game does after the phone killed it.
// The store counts what it charged; in the end each of those packs is credited exactly once.
TEST_F(StoreIAPTest, PacksBoughtWhileTheGameIsKilledAtAnyMomentAreEachCreditedExactlyOnce) {
  kill_loop::Game game;
  game.start = [&] {
    UseAssets();
    OpenLobby();
  };
  // Packs of 500 and 1200 take turns, and the two frames let the store answer, so a kill can fall
  // before, during or after the credit. It never reports being finished; a child not killed
  // earlier ends after its number of actions.
  game.act = [&](int i) {
    shop->BuyCoinPack(i % 2);
    engine::RunFrames(engine(), 2);
    return true;
  };
  // Of the 80 rounds, 20 are killed without waiting for a first action, so at most 60 are counted
  // here.
  const int roundsThatBought = kill_loop::KillAtRandomMoments(80, game);

  // The children's memory died with them, so this process starts the game once more on their
  // folder. That start also settles the purchase the last kill left open.
  UseAssets();
  OpenLobby();
  std::map<std::string, long long> charged = store().charged();
  long long packs = 0;
  for (const auto& [id, count] : charged)
    packs += count;
  // A counted round finished at least one purchase, so fewer charges than rounds would mean that
  // the store's own record was lost.
  EXPECT_GE(packs, roundsThatBought);
  // With three packs of 500 and two of 1200 charged, for example, the purse must hold 1500 + 2400
  // = 3900.
  EXPECT_EQ(Coins(), 500 * charged["coins_500"] + 1200 * charged["coins_1200"])
      << charged["coins_500"] << " packs of 500 and " << charged["coins_1200"] << " of 1200";
  EXPECT_TRUE(store().unconfirmed().empty());
  // The setting holds one transaction ID on each line; an insert that finds its ID already there
  // is a double credit.
  std::istringstream lines(engine().settings().GetString(kit::CoinPurse::kCreditedKey));
  std::set<std::string> credited;
  for (std::string id; std::getline(lines, id);)
    EXPECT_TRUE(credited.insert(id).second) << id << " credited twice";
  // The purse keeps at most kCreditedKept IDs, so the list matches the number of packs only up to
  // that limit.
  EXPECT_EQ(credited.size(),
            std::min<std::size_t>(kit::CoinPurse::kCreditedKept, static_cast<std::size_t>(packs)));
  EXPECT_EQ(kill_loop::LeftBehind(data_.path()), std::vector<std::string>{});
}

}  // namespace

}  // namespace fpsclient
