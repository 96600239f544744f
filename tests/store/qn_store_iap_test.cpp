#include "store/qn_store_iap.h"

#include <gtest/gtest.h>

#include "store/shop_fixture.h"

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
  EXPECT_TRUE(OverlayShown());
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
  EXPECT_EQ(lobby->coinsText->text, "500");
  EXPECT_FALSE(OverlayShown());
  EXPECT_TRUE(NoticeShown());
  EXPECT_EQ(shop->notification->text->text, kNotice500);
  EXPECT_TRUE(store().unconfirmed().empty());
  EXPECT_EQ(store().confirmed().size(), 1u);
  EXPECT_EQ(CountLogged("Purchase has been processed for $500"), 1);
  EXPECT_TRUE(Logged("Purchased 500 Coins has been completed!"));
  engine::RunSeconds(engine(), 2.9);
  EXPECT_TRUE(NoticeShown());
  engine::RunSeconds(engine(), 0.2);
  EXPECT_FALSE(NoticeShown());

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
  shop->BuyCoinPack(1);
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
}

TEST_F(StoreIAPTest, WithoutTheStoresMetadataThePacksKeepTheirAuthoredTexts) {
  UseAssets(shop_test::kShopData, R"({"useStoreMetadata": false})");
  OpenLobby();
  ASSERT_TRUE(qn_StoreIAP::Instance()->IsInitialized());
  EXPECT_EQ(qn_ShopData::Instance()->CoinsPacks[0].Name, "Handful");
  EXPECT_EQ(qn_ShopData::Instance()->CoinsPacks[0].PriceString(), "0.99");
}

TEST_F(StoreIAPTest, WithLogRequestsOffOnlyTheStartFailureAndTheHandlersLinesAreWritten) {
  const char* managerLines[] = {"asked to start",  "store is ready",      "Purchasing product",
                                "ProcessPurchase", "has been completed!", "OnPurchaseFailed",
                                "BuyProductID"};
  for (bool logRequests : {false, true}) {
    UseAssets(shop_test::kShopData,
              std::string(R"({"LogRequests": )") + (logRequests ? "true" : "false") + "}");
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
  store().SetOutcome("coins_500", {Outcome::Kind::Approve});
  engine::RunFrames(engine(), 2);
  EXPECT_EQ(Coins(), 500);
  EXPECT_FALSE(OverlayShown());
}

}  // namespace
