#include "catalogue/qn_shop_data.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/engine/engine.h"
#include "platform/engine/number_text.h"
#include "platform/engine/per_run.h"

namespace {

using Json = nlohmann::ordered_json;

// The asset does not read as a catalogue.
struct NotACatalogue {};

constexpr std::array<std::pair<std::string_view, ShopPaymentTypes>, 4> kPaymentNames{
    {{"Paypal", ShopPaymentTypes::Paypal},
     {"StoreIAP", ShopPaymentTypes::StoreIAP},
     {"Steam", ShopPaymentTypes::Steam},
     {"Other", ShopPaymentTypes::Other}}};
constexpr std::array<std::pair<std::string_view, ShopItemType>, 5> kItemTypeNames{{
    {"Weapon", ShopItemType::Weapon},
    {"WeaponCamo", ShopItemType::WeaponCamo},
    {"PlayerSkin", ShopItemType::PlayerSkin},
    {"PlayerAccesory", ShopItemType::PlayerAccesory},
    {"None", ShopItemType::None},
}};

// Reads a member when present; a member of the wrong type throws (caught by Instance).
template <class T>
void Read(const Json& j, const char* name, T& member) {
  if (auto it = j.find(name); it != j.end() && !it->is_null()) it->get_to(member);
}

template <class Names, class E>
void ReadEnum(const Json& j, const char* name, const Names& names, E& member) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if (!it->is_string()) throw NotACatalogue{};
  for (const auto& [text, value] : names) {
    if (*it == text) {
      member = value;
      return;
    }
  }
  throw NotACatalogue{};
}

template <class T>
std::vector<T> ReadList(const Json& j, const char* name, void (*read)(const Json&, T&)) {
  std::vector<T> list;
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return list;
  if (!it->is_array()) throw NotACatalogue{};
  for (const Json& entry : *it) {
    if (!entry.is_object()) throw NotACatalogue{};
    read(entry, list.emplace_back());
  }
  return list;
}

void ReadPack(const Json& j, ShopVirtualCoins& pack) {
  Read(j, "Name", pack.Name);
  Read(j, "ID", pack.ID);
  Read(j, "Amount", pack.Amount);
  Read(j, "Price", pack.Price);
}

void ReadCategory(const Json& j, ShopCategoryInfo& category) {
  Read(j, "Name", category.Name);
  ReadEnum(j, "itemType", kItemTypeNames, category.itemType);
}

std::unique_ptr<qn_ShopData> LoadCatalogue() {
  engine::Engine* e = engine::Engine::Current();
  std::optional<Json> asset = e->resources().Load("ShopData");
  if (!asset || !asset->is_object()) return nullptr;
  auto shop = std::make_unique<qn_ShopData>();
  try {
    ReadEnum(*asset, "ShopPayment", kPaymentNames, shop->ShopPayment);
    shop->CoinsPacks = ReadList<ShopVirtualCoins>(*asset, "CoinsPacks", ReadPack);
    shop->categorys = ReadList<ShopCategoryInfo>(*asset, "categorys", ReadCategory);
    Read(*asset, "ShowFreeItems", shop->ShowFreeItems);
    Read(*asset, "randomizeItemsInShop", shop->randomizeItemsInShop);
    Read(*asset, "purchaseOverrideLevelLock", shop->purchaseOverrideLevelLock);
  } catch (const NotACatalogue&) {
    return nullptr;
  } catch (const nlohmann::json::exception&) {
    return nullptr;
  }
  return shop;
}

// The shortest digits that read back as the same float, in fixed notation for the exponents a
// price has and in scientific notation ("1E+09") beyond them. The fixed text is built from those
// digits, filled with zeros: 123456789 reads "123456790", where a fixed conversion would give the
// float's exact "123456792".
std::string GeneralFormat(float value) {
  char buffer[64];
  auto sci = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string text(buffer, sci.ptr);
  std::size_t e = text.find('e');
  if (e == std::string::npos) return text;  // nan, inf
  int exponent = std::atoi(text.c_str() + e + 1);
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
    fixed.assign("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  } else {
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
  return priceString.empty() ? GeneralFormat(Price) : priceString;
}

qn_ShopData* qn_ShopData::Instance() {
  static engine::PerRun<qn_ShopData> m_Data;
  return m_Data.Get(LoadCatalogue);
}

std::string qn_ShopData::CompilePurchases(const std::vector<qn_ShopPurchase>& purchases) {
  std::string line;
  for (const qn_ShopPurchase& p : purchases) {
    line += std::to_string(p.TypeID) + "," + std::to_string(p.ID) + "-";
  }
  return line;
}

std::optional<std::vector<qn_ShopPurchase>> qn_ShopData::DecompilePurchases(std::string_view line) {
  std::vector<qn_ShopPurchase> purchases;
  while (!line.empty()) {
    std::size_t hyphen = line.find('-');
    std::string_view piece = line.substr(0, hyphen);
    line = hyphen == std::string_view::npos ? std::string_view() : line.substr(hyphen + 1);
    if (piece.empty()) continue;
    std::size_t comma = piece.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view rest = piece.substr(comma + 1);
    std::optional<int> type = engine::ParseInt(piece.substr(0, comma));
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
  onPurchaseFailed.Invoke();
}
