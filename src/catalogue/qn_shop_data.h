#pragma once
// The shop's catalogue: the coin packs sold through the phone's store, the shop's categories and
// display switches, the purchase events between the in-app purchase manager and the kit's shop
// screen, and the text form of a player's purchases. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fpsclient/catalogue/gun_info.h"
#include "fpsclient/catalogue/qn_shop_purchase.h"
#include "fpsclient/catalogue/shop_item_type.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

enum class ShopPaymentTypes { Paypal = 0, StoreIAP = 1, Steam = 2, Other = 3 };

// One coin pack.
class ShopVirtualCoins {
 public:
  std::string Name;  // the pack's title; the store's localized title once the store has started
  std::string ID;    // the store's product ID
  int Amount = 0;    // coins credited per purchase
  float Price = 0;   // shown while the store has given no price text

  // The store's price text when it has given one, else Price in the general number format with
  // "." as the decimal point (4.5 -> "4.5", 10 -> "10").
  std::string PriceString() const;
  void SetPriceString(std::string text) { priceString = std::move(text); }

 private:
  std::string priceString;
};

struct ShopCategoryInfo {
  std::string Name;
  ShopItemType itemType = ShopItemType::None;
};

// One item of the kit's shop.
struct qn_ShopItemData {
  std::string Name;
  int Price = 0;  // coins
  ShopItemType Type = ShopItemType::None;
  int ID = 0;                    // the item's number within its type
  ::fpsclient::GunInfo GunInfo;  // for weapons
};

class qn_ShopData {
 public:
  // The catalogue of the running engine, from the resources asset "ShopData" (its members named as
  // below; the enumerations by their names, e.g. "StoreIAP", "Weapon"). nullptr while the asset is
  // missing or does not read as a catalogue; every call then tries again.
  static qn_ShopData* Instance();

  // Each purchase as "TypeID,ID-", in list order; the empty list gives the empty text.
  static std::string CompilePurchases(const std::vector<qn_ShopPurchase>& purchases);
  // The reverse. Empty pieces between hyphens are skipped and fields after the second are
  // ignored. nullopt when a non-empty piece has no comma or one of its first two fields is not a
  // 32-bit decimal integer (surrounding white space and a leading "+" allowed).
  static std::optional<std::vector<qn_ShopPurchase>> DecompilePurchases(std::string_view line);

  // Raise the events for every subscriber, in subscription order; nothing without subscribers.
  void FireOnPurchaseComplete(const std::string& productID, const std::string& receipt) const;
  void FirePurchaseFailed() const;

  ShopPaymentTypes ShopPayment = ShopPaymentTypes::StoreIAP;
  std::vector<ShopVirtualCoins> CoinsPacks;  // display order; the shop buys a pack by position
  std::vector<ShopCategoryInfo> categorys;
  bool ShowFreeItems = true;
  bool randomizeItemsInShop = true;
  bool purchaseOverrideLevelLock = true;
  engine::Event<std::string, std::string> onPurchaseComplete;  // product ID, receipt
  engine::Event<> onPurchaseFailed;
};

}  // namespace fpsclient
