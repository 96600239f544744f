/*
 * Builds the shop catalogue from a JSON asset, words coin prices, and turns purchase lists into
 * text and back. Instance passes LoadCatalogue to a per-run holder; the loader fills a fresh
 * object through small readers that report failure by returning false, and one failure discards
 * the whole object. Members the asset leaves out keep the defaults of their class. The purchase
 * conversions are static and need no catalogue.
 */
#include "fpsclient/catalogue/qn_shop_data.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <utility>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/number_text.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::array<std::pair<std::string_view, ShopPaymentTypes>, 4> kPaymentNames{
    {{"Paypal", ShopPaymentTypes::Paypal},
     {"StoreIAP", ShopPaymentTypes::StoreIAP},
     {"Steam", ShopPaymentTypes::Steam},
     {"Other", ShopPaymentTypes::Other}}};
// Matched letter for letter, so the asset must spell "PlayerAccesory" as here. An enumerator
// without a row cannot be read, and an asset that names it is refused whole.
constexpr std::array<std::pair<std::string_view, ShopItemType>, 5> kItemTypeNames{{
    {"Weapon", ShopItemType::Weapon},
    {"WeaponCamo", ShopItemType::WeaponCamo},
    {"PlayerSkin", ShopItemType::PlayerSkin},
    {"PlayerAccesory", ShopItemType::PlayerAccesory},
    {"None", ShopItemType::None},
}};

// The readers below return false when the asset does not read as a catalogue.

// The JSON types a member of type T reads from, as the JSON library converts them.
template <class T>
bool Fits(const Json& value) {
  // Checked before get_to, which throws on a mismatched type; this way a wrong type becomes a
  // plain false.
  if constexpr (std::is_same_v<T, std::string>) {
    return value.is_string();
  } else if constexpr (std::is_same_v<T, bool>) {
    return value.is_boolean();
  } else {
    // Loose on purpose of the conversion that follows: for an int member, true reads as 1 and 4.5
    // is cut to 4.
    return value.is_number() || value.is_boolean();
  }
}

// Reads a member when present.
template <class T>
bool Read(const Json& j, const char* name, T& member) {
  auto it = j.find(name);
  // Absent and null both count as success and leave the member untouched, so its default stands.
  if (it == j.end() || it->is_null()) return true;
  if (!Fits<T>(*it)) return false;
  it->get_to(member);
  return true;
}

template <class Names, class E>
bool ReadEnum(const Json& j, const char* name, const Names& names, E& member) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  for (const auto& [text, value] : names) {
    if (*it == text) {
      member = value;
      return true;
    }
  }
  // An unknown name is a failure, not a fallback to the default: "steam" matches no row because of
  // its small s.
  return false;
}

template <class T>
bool ReadList(const Json& j, const char* name, bool (*read)(const Json&, T&),
              std::vector<T>& list) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const Json& entry : *it) {
    // The entry is appended before it is read, so a failed read leaves a half-filled one in the
    // list. That does no harm only because LoadCatalogue then drops the whole object.
    if (!entry.is_object() || !read(entry, list.emplace_back())) return false;
  }
  return true;
}

bool ReadPack(const Json& j, ShopVirtualCoins& pack) {
  return Read(j, "Name", pack.Name) && Read(j, "ID", pack.ID) && Read(j, "Amount", pack.Amount) &&
         Read(j, "Price", pack.Price);
}

bool ReadCategory(const Json& j, ShopCategoryInfo& category) {
  return Read(j, "Name", category.Name) &&
         ReadEnum(j, "itemType", kItemTypeNames, category.itemType);
}

std::unique_ptr<qn_ShopData> LoadCatalogue() {
  engine::Engine* e = engine::Engine::Current();
  std::optional<Json> asset = e->resources().Load("ShopData");
  if (!asset || !asset->is_object()) return nullptr;
  auto shop = std::make_unique<qn_ShopData>();
  // The chain stops at the first reader that fails, so later members are not read.
  const bool read =
      ReadEnum(*asset, "ShopPayment", kPaymentNames, shop->ShopPayment) &&
      ReadList<ShopVirtualCoins>(*asset, "CoinsPacks", ReadPack, shop->CoinsPacks) &&
      ReadList<ShopCategoryInfo>(*asset, "categorys", ReadCategory, shop->categorys) &&
      Read(*asset, "ShowFreeItems", shop->ShowFreeItems) &&
      Read(*asset, "randomizeItemsInShop", shop->randomizeItemsInShop) &&
      Read(*asset, "purchaseOverrideLevelLock", shop->purchaseOverrideLevelLock);
  return read ? std::move(shop) : nullptr;
}

// The shortest digits that read back as the same float, in fixed notation for the exponents a
// price has and in scientific notation ("1E+09") beyond them. The fixed text is built from those
// digits, filled with zeros: 123456789 reads "123456790", where a fixed conversion would give the
// float's exact "123456792".
std::string GeneralFormat(float value) {
  // Ample for any float in this form: the shortest digits number at most nine, plus sign, point
  // and exponent. The result's error code is therefore not looked at.
  char buffer[64];
  auto sci = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, sci.ptr);
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // nan, inf
  int exponent = std::atoi(text.c_str() + e + 1);
  // 0.0001 has exponent -4 and stays fixed; 0.00001 becomes "1E-05".
  if (exponent <= -5 || exponent >= 9) {
    text[e] = 'E';
    return text;
  }
  const bool negative = text.front() == '-';
  std::string digits;
  for (char c : text.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
    if (c != '.') digits.push_back(c);
  }
  std::string fixed;
  if (exponent < 0) {
    // 0.05 arrives as "5e-02": exponent -2 gives one zero after the point, then the digit 5.
    fixed.assign("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else {
    // Digits before the point. 4.5 has exponent 0, so "45" splits after one digit into "4.5"; 10
    // has exponent 1 and the lone digit "1", padded to "10".
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() < whole) digits.append(whole - digits.size(), '0');
    fixed = digits.substr(0, whole);
    if (digits.size() > whole) fixed.append(".").append(digits, whole);
  }
  if (negative) fixed.insert(fixed.begin(), '-');
  return fixed;
}

}  // namespace

std::string ShopVirtualCoins::PriceString() const {
  // An empty priceString stands for no store price, so setting an empty text brings Price back.
  return priceString.empty() ? GeneralFormat(Price) : priceString;
}

qn_ShopData* qn_ShopData::Instance() {
  static engine::PerRun<qn_ShopData> m_Data;
  return m_Data.Get(LoadCatalogue);
}

std::string qn_ShopData::CompilePurchases(const std::vector<qn_ShopPurchase>& purchases) {
  std::string line;
  for (const qn_ShopPurchase& p : purchases) {
    // The hyphen closes every piece, the last included: {0,3} and {2,7} give "0,3-2,7-". Both
    // numbers must be non-negative, since a minus sign would read as a separator.
    line += std::to_string(p.TypeID) + "," + std::to_string(p.ID) + "-";
  }
  return line;
}

std::optional<std::vector<qn_ShopPurchase>> qn_ShopData::DecompilePurchases(std::string_view line) {
  std::vector<qn_ShopPurchase> purchases;
  while (!line.empty()) {
    std::size_t hyphen = line.find('-');
    std::string_view piece = line.substr(0, hyphen);
    // Without a further hyphen the rest becomes empty, which ends the loop after this piece; a
    // missing final hyphen is thus accepted.
    line = hyphen == std::string_view::npos ? std::string_view() : line.substr(hyphen + 1);
    if (piece.empty()) continue;
    std::size_t comma = piece.find(',');
    // One bad piece rejects the whole line, including purchases already read.
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view rest = piece.substr(comma + 1);
    std::optional<int> type = engine::ParseInt(piece.substr(0, comma));
    // Stops at a second comma, so "0,3,9" gives ID 3.
    std::optional<int> id = engine::ParseInt(rest.substr(0, rest.find(',')));
    if (!type || !id) return std::nullopt;
    purchases.push_back({*type, *id});
  }
  return purchases;
}

void qn_ShopData::FireOnPurchaseComplete(const std::string& productID,
                                         const std::string& receipt) const {
  onPurchaseComplete.Invoke(productID, receipt);
}

void qn_ShopData::FirePurchaseFailed() const {
  // Carries no product ID or reason, so a subscriber cannot tell from the event which purchase
  // failed.
  onPurchaseFailed.Invoke();
}

}  // namespace fpsclient
