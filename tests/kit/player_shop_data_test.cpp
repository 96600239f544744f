/*
 * Reads a player's shop purchases from the split fields of an account reply and checks what
 * IsPurchased then answers. The text is kept as received and is also parsed into a list; if it
 * does not parse, the list stays empty and a warning is logged.
 */
#include "fpsclient/kit/player_shop_data.h"

#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

// The purchases are the field at index 14; the others stay empty.
std::vector<std::string> ReplyWithPurchases(const std::string& purchases) {
  std::vector<std::string> fields(16);
  fields[14] = purchases;
  return fields;
}

class PlayerShopDataTest : public testing_support::EngineTest {};

TEST_F(PlayerShopDataTest, KeepsTheRawTextAndAnswersWhatWasBought) {
  PlayerShopData shop;
  // Each pair is a type and an ID closed by a dash: "0,3-" is weapon 3 and "2,1-" is player skin
  // 1.
  shop.ReadAccountFields(ReplyWithPurchases("0,3-2,1-"));
  EXPECT_EQ(shop.rawPurchases, "0,3-2,1-");
  EXPECT_TRUE(shop.IsPurchased(ShopItemType::Weapon, 3));
  EXPECT_TRUE(shop.IsPurchased(ShopItemType::PlayerSkin, 1));
  EXPECT_FALSE(shop.IsPurchased(ShopItemType::Weapon, 1));
  EXPECT_FALSE(shop.IsPurchased(ShopItemType::WeaponCamo, 3));
}

TEST_F(PlayerShopDataTest, APurchaseTextThatDoesNotReadCountsNothingAndWarns) {
  PlayerShopData shop;
  // "0,3-" alone would read, but "7-" has no ID, and one bad pair voids them all.
  shop.ReadAccountFields(ReplyWithPurchases("0,3-7-"));
  EXPECT_EQ(shop.rawPurchases, "0,3-7-");
  EXPECT_TRUE(shop.purchases.empty());
  EXPECT_FALSE(shop.IsPurchased(ShopItemType::Weapon, 3));
  EXPECT_TRUE(Logged("The account's shop purchases do not read, none are counted: 0,3-7-"));
}

TEST_F(PlayerShopDataTest, AShortReplyHasNoPurchases) {
  PlayerShopData shop;
  // Two fields do not reach index 14. That counts as no purchases and, unlike a text that does not
  // read, gives no warning.
  shop.ReadAccountFields({"success", "name"});
  EXPECT_EQ(shop.rawPurchases, "");
  EXPECT_TRUE(shop.purchases.empty());
  EXPECT_TRUE(logs().entries.empty());
}

}  // namespace

}  // namespace fpsclient
