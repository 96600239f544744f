#pragma once
// The record of the armory save file: the keys for sale, the keys owned and the three equipped
// keys, as the armory screen holds them. No prices, coins or gun IDs beyond those in the keys.

#include <string>
#include <string_view>
#include <vector>

namespace fpsclient {

class qn_WeaponsLoadout;

class PurchaseWeaponData {
 public:
  static constexpr std::string_view kBinaryTypeName = "PurchaseWeaponData";

  PurchaseWeaponData() = default;
  explicit PurchaseWeaponData(const qn_WeaponsLoadout& wpLoadout);

  std::vector<std::string> buyItem;
  std::vector<std::string> purchasedItem;
  std::string primaryItem;
  std::string secondaryItem;
  std::string supportItem;

  bool operator==(const PurchaseWeaponData&) const = default;

  template <class Archive>
  void Visit(Archive& archive) {
    archive.Field("buyItem", buyItem);
    archive.Field("purchasedItem", purchasedItem);
    archive.Field("primaryItem", primaryItem);
    archive.Field("secondaryItem", secondaryItem);
    archive.Field("supportItem", supportItem);
  }
};

}  // namespace fpsclient
