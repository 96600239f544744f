/*
 * Turns the purchases field of a sign-in reply into a searchable list. ServeAccountRecords
 * registers a reader that builds a new record per reply, fills it through ReadAccountFields and
 * hands it out as const; IsPurchased then searches the result.
 */
#include "fpsclient/kit/player_shop_data.h"

#include <algorithm>
#include <memory>

#include "fpsclient/account/login_user_info.h"

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

namespace {

// Counted from zero, so a reply needs at least 15 fields to carry purchases.
constexpr std::size_t kPurchasesField = 14;

}  // namespace

void PlayerShopData::ServeAccountRecords() {
  LoginUserInfo::ReadShopRecordsWith([](const std::vector<std::string>& fields) {
    auto shop = std::make_shared<PlayerShopData>();
    shop->ReadAccountFields(fields);
    return std::shared_ptr<const PlayerShopData>(std::move(shop));
  });
}

void PlayerShopData::ReadAccountFields(const std::vector<std::string>& fields) {
  rawPurchases = fields.size() > kPurchasesField ? fields[kPurchasesField] : std::string();
  auto decoded = qn_ShopData::DecompilePurchases(rawPurchases);
  // The old list is replaced in either case, so a failed decode leaves no earlier purchases
  // behind; rawPurchases still keeps the text.
  purchases = decoded ? std::move(*decoded) : std::vector<qn_ShopPurchase>();
  if (!decoded) {
    engine::Debug::LogWarning("The account's shop purchases do not read, none are counted: " +
                              rawPurchases);
  }
}

bool PlayerShopData::IsPurchased(ShopItemType type, int id) const {
  // Type and number are compared together, as the same number can occur under different types.
  qn_ShopPurchase wanted{static_cast<int>(type), id};
  return std::find(purchases.begin(), purchases.end(), wanted) != purchases.end();
}

}  // namespace fpsclient
