/*
 * Checks the shop catalogue: the text form of purchase lists, the price shown for a coin pack, how
 * the catalogue asset is read, and the purchase events. The list and price tests need no engine.
 * The others run on an engine fixture, where a test can write its own ShopData.json and restart
 * the engine so that the next Instance call reads it. Instance returns one shared object during a
 * run, so changes made to it are seen by later calls and are gone after a restart.
 */
#include "fpsclient/catalogue/qn_shop_data.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

using Purchases = std::vector<qn_ShopPurchase>;

// Turns either outcome into text, so that a failed decode ("failure") differs from an empty list
// ("[]") and a mismatch prints readably. The line "0,3-2,1-" shows as "[(0,3)(2,1)]".
std::string Show(const std::optional<Purchases>& list) {
  if (!list) return "failure";
  std::string text = "[";
  for (const auto& p : *list)
    text += "(" + std::to_string(p.TypeID) + "," + std::to_string(p.ID) + ")";
  return text + "]";
}

// No value in purchases means the whole line must fail to decode; an empty list is a success.
struct DecodeCase {
  const char* line;
  std::optional<Purchases> purchases;
};

// Hyphens separate the entries and empty pieces are skipped, so "0,3--2,1" gives two entries even
// without a closing hyphen. Within a piece the first two numbers count and a third is ignored;
// spaces and a plus sign are accepted. One bad piece fails the line: "0,3-1-" loses its good entry
// too, and 2147483648 is one more than a 32-bit int holds.
TEST(DecompilePurchasesTest, DecodesEntriesAndFailsOnPiecesThatDoNotRead) {
  const DecodeCase cases[] = {
      {"", Purchases{}},
      {"-", Purchases{}},
      {"--", Purchases{}},
      {"0,3-2,1-", Purchases{{0, 3}, {2, 1}}},
      {"0,3--2,1", Purchases{{0, 3}, {2, 1}}},
      {"-0,3-", Purchases{{0, 3}}},
      {"0,3,9-", Purchases{{0, 3}}},
      {" 1 , +12 -", Purchases{{1, 12}}},
      {"99,2147483647-", Purchases{{99, 2147483647}}},
      {"0-", std::nullopt},
      {"0,-", std::nullopt},
      {",3-", std::nullopt},
      {"a,3-", std::nullopt},
      {"0,3x-", std::nullopt},
      {"0,2147483648-", std::nullopt},
      {"0,3-1-", std::nullopt},
      {"0;3-", std::nullopt},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(Show(qn_ShopData::DecompilePurchases(c.line)), Show(c.purchases))
        << "line \"" << c.line << "\"";
  }
}

// The hyphen ends each entry, the last included, and an empty list gives empty text. What is
// written here decodes to the same list.
TEST(CompilePurchasesTest, WritesEachPurchaseFollowedByAHyphen) {
  EXPECT_EQ(qn_ShopData::CompilePurchases({}), "");
  EXPECT_EQ(qn_ShopData::CompilePurchases({{1, 12}}), "1,12-");
  const Purchases two{{0, 3}, {2, 1}};
  EXPECT_EQ(qn_ShopData::CompilePurchases(two), "0,3-2,1-");
  EXPECT_EQ(qn_ShopData::DecompilePurchases(qn_ShopData::CompilePurchases(two)), two);
}

// The cases sit on both sides of the switch to exponents: 0.0001 is still written out while
// 0.00001 becomes 1E-05, and 123456789 keeps its digits while 1e9 becomes 1E+09.
TEST(PriceStringTest, ShowsThePriceInTheGeneralFormatUntilTheStoreGivesItsText) {
  // Nine integer digits keep the shortest digits and fill with zeros (123456790), not the float's
  // exact value (123456792).
  const std::pair<float, const char*> cases[] = {
      {4.5f, "4.5"},         {10.f, "10"},
      {0.99f, "0.99"},       {0.f, "0"},
      {1234.5f, "1234.5"},   {100000.f, "100000"},
      {1e9f, "1E+09"},       {0.00001f, "1E-05"},
      {-0.0001f, "-0.0001"}, {123456789.f, "123456790"},
  };
  for (const auto& [price, text] : cases) {
    ShopVirtualCoins pack;
    pack.Price = price;
    EXPECT_EQ(pack.PriceString(), text) << "price " << price;
  }
  ShopVirtualCoins pack;
  pack.Price = 4.5f;
  pack.SetPriceString("4,50 €");
  EXPECT_EQ(pack.PriceString(), "4,50 €");
  // An empty store text counts as none, so the number's own format returns.
  pack.SetPriceString("");
  EXPECT_EQ(pack.PriceString(), "4.5");
}

class ShopDataTest : public testing_support::EngineTest {
 protected:
  // The stream is a temporary that closes within its statement, so the text is on disk before the
  // restart. Each call replaces the previous asset.
  void UseAsset(const std::string& text) {
    std::ofstream(resources_.path() + "/ShopData.json") << text;
    engine::EngineOptions options;
    options.resourcesPath = resources_.path();
    Restart(options);
  }
  engine::TempFolder resources_;
};

TEST_F(ShopDataTest, TheGamesCatalogueSellsCoinPacksThroughTheStore) {
  qn_ShopData* shop = qn_ShopData::Instance();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->ShopPayment, ShopPaymentTypes::StoreIAP);
  ASSERT_FALSE(shop->CoinsPacks.empty());
  for (const ShopVirtualCoins& pack : shop->CoinsPacks) {
    EXPECT_FALSE(pack.ID.empty());
    EXPECT_GT(pack.Amount, 0) << pack.ID;
    EXPECT_GT(pack.Price, 0) << pack.ID;
  }
  EXPECT_FALSE(shop->categorys.empty());
  EXPECT_EQ(qn_ShopData::Instance(), shop);
}

TEST_F(ShopDataTest, AnAuthoredCatalogueIsReadMemberByMember) {
  UseAsset(R"({"ShopPayment": "Paypal", "ShowFreeItems": false,
      "CoinsPacks": [{"Name": "Few", "ID": "p1", "Amount": 50, "Price": 0.5}],
      "categorys": [{"Name": "Camos", "itemType": "WeaponCamo"}]})");
  qn_ShopData* shop = qn_ShopData::Instance();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->ShopPayment, ShopPaymentTypes::Paypal);
  EXPECT_FALSE(shop->ShowFreeItems);
  // The asset does not mention this member, so it keeps its default of true.
  EXPECT_TRUE(shop->randomizeItemsInShop);
  ASSERT_EQ(shop->CoinsPacks.size(), 1u);
  EXPECT_EQ(shop->CoinsPacks[0].Name, "Few");
  EXPECT_EQ(shop->CoinsPacks[0].Amount, 50);
  EXPECT_EQ(shop->CoinsPacks[0].PriceString(), "0.5");
  ASSERT_EQ(shop->categorys.size(), 1u);
  EXPECT_EQ(shop->categorys[0].itemType, ShopItemType::WeaponCamo);
}

// Each text is valid JSON with a wrong type or an unknown name somewhere. A single such member,
// even deep in a list, refuses the whole catalogue rather than being skipped.
TEST_F(ShopDataTest, AnAssetThatIsNoCatalogueCountsAsMissing) {
  for (const char* asset :
       {R"("text")", R"({"ShopPayment": "Cash"})", R"({"CoinsPacks": [{"Amount": "many"}]})",
        R"({"categorys": {"Name": "x"}})", R"({"ShowFreeItems": "yes"})",
        R"({"CoinsPacks": [{"ID": 7}]})", R"({"categorys": [3]})",
        R"({"categorys": [{"itemType": 2}]})"}) {
    UseAsset(asset);
    EXPECT_EQ(qn_ShopData::Instance(), nullptr) << asset;
  }
  // Written without a restart: a refused asset is not remembered, and the next Instance call reads
  // the file again. An empty object is enough, since every member may be absent.
  std::ofstream(resources_.path() + "/ShopData.json") << "{}";
  EXPECT_NE(qn_ShopData::Instance(), nullptr);
}

TEST_F(ShopDataTest, StoreTextsLastForTheRunOnly) {
  qn_ShopData::Instance()->CoinsPacks.at(0).SetPriceString("$0.99");
  EXPECT_EQ(qn_ShopData::Instance()->CoinsPacks.at(0).PriceString(), "$0.99");
  Restart();
  EXPECT_NE(qn_ShopData::Instance()->CoinsPacks.at(0).PriceString(), "$0.99");
}

TEST_F(ShopDataTest, TheEventsReachEverySubscriberInOrder) {
  qn_ShopData* shop = qn_ShopData::Instance();
  shop->FireOnPurchaseComplete("p", "r");  // nobody listens: nothing happens
  shop->FirePurchaseFailed();
  // Declared before the subscriptions, so it outlives them; the listeners write to it by
  // reference.
  std::vector<std::string> heard;
  const engine::Subscription first = shop->onPurchaseComplete.AddListener(
      [&](std::string id, std::string receipt) { heard.push_back("1:" + id + "/" + receipt); });
  const engine::Subscription second = shop->onPurchaseComplete.AddListener(
      [&](std::string id, std::string) { heard.push_back("2:" + id); });
  const engine::Subscription failed =
      shop->onPurchaseFailed.AddListener([&] { heard.push_back("failed"); });
  shop->FireOnPurchaseComplete("coins_500", "receipt-1");
  shop->FirePurchaseFailed();
  EXPECT_EQ(heard, (std::vector<std::string>{"1:coins_500/receipt-1", "2:coins_500", "failed"}));
}

}  // namespace

}  // namespace fpsclient
