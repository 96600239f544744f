#pragma once
// The armory screen: the player buys weapons with coins from the kit's purse and equips one owned
// weapon per slot (primary, secondary, support). A weapon is an item key, "category_name#gunID":
// the category names the slot, the name finds the weapon's statistics in gunDetails, the gun ID
// goes into the kit's class loadout when the weapon is equipped. The lists and the equipped keys
// are kept in the armory save file after every change. A save file that is there is read even when
// the stored "FirstTime" was lost; while something at its path cannot be read (see save_system.h)
// nothing is saved over it and nothing can be bought. Main thread only; the screen's controls call
// the public operations.
//
// A purchase happens once across a kill at any moment and a save that fails: the purse takes the
// coins in the same save of the stored settings as a record of the purchase (kPendingPurchase),
// the save file is written, then the record is dropped. A record that is still there (a kill, or a
// save that failed and coins that could not be given back at once) is settled at the next start,
// or before the next purchase, by what the save file holds: a weapon it holds stays bought, any
// other gets its coins back, the record going in the same save as the coins. A purchase whose
// save failed is not shown as bought.

#include <map>
#include <string>
#include <vector>

#include "fpsclient/kit/class_loadout.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/result.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/store/guns_detail.h"
#include "fpsclient/store/purchase_weapon_data.h"

namespace fpsclient {

class qn_WeaponsLoadout : public engine::Behaviour {
 public:
  // 0 primary, 1 secondary, 2 support
  std::vector<engine::Ref<engine::GameObject>> weaponTypePanel;
  engine::Ref<engine::GameObject> buyBtn;
  engine::Ref<engine::GameObject> equipBtn;
  std::vector<std::string> buyingList;     // for sale
  std::vector<std::string> purchasedList;  // owned; as laid out, the three starting weapons
  std::vector<int> priceList;              // priceList[i] is the price of buyingList[i]
  std::string primaryWeapon, secondaryWeapon, supportWeapon;
  std::string userName;  // the key of the coin purse

  // The stored record of a purchase whose coins are taken while the save file may not hold its
  // weapon yet: "<price>\n<item key>\n<player name>". Empty or absent: none.
  static constexpr const char* kPendingPurchase = "armory.purchase.pending";

 private:
  int playerCashAmount = 0;
  int currentSelectedIndex = 0;

 public:
  engine::Ref<engine::Text> playerCash;
  engine::Ref<engine::Text> equippedText;
  engine::Ref<engine::Text> weaponPriceText;
  kit::ClassLoadout* pcl = nullptr;

 private:
  std::string currentSelectedItem;

 public:
  engine::Ref<engine::Image> weaponSprite;
  engine::Ref<engine::Text> weaponTitle;
  engine::Ref<engine::Slider> fireRate;
  engine::Ref<engine::Slider> reloadTime;
  engine::Ref<engine::Slider> damage;
  engine::Ref<engine::Slider> range;
  engine::Ref<engine::Slider> accuracy;
  std::vector<GunsDetail> gunDetails;
  engine::Ref<engine::GameObject> notEnoughCoins;
  engine::Ref<engine::GameObject> coinObject;

  // "buy" buys the selected item; any other text equips it.
  void Buy_OR_Select_Weapon(const std::string& name);
  // A weapon tile was touched.
  void GetItemName(const std::string& strName);
  // Shows a slot's panel: 0 primary, 1 secondary, 2 support.
  void WeaponTypeSelector(int type);
  void SaveToPurchaseWeaponData();
  void LoadFromWeaponPurchaseData();
  void GetPlayerData();
  void DetailingWeapon();
  void EnableEquippedText();
  void EnableEquippedBtn(const std::string& strType);
  void DisableWeaponPanels();
  void CheckForIsEquipped(const std::string& name);

 protected:
  void Start() override;

 private:
  void Buy();
  void Equip();
  // Writes the save file; false when it could not be replaced.
  bool SaveRecord();
  // Keeps or undoes the purchase a record left, by the lists the save file gave; true when no
  // purchase is left pending.
  bool SettlePendingPurchase();
  // Rebuilds priceList from buyingList by key; a key laid out without a price is not for sale.
  void PairPrices();
  // Takes over the lists and keys of a loaded record, or notes why there is none.
  void TakeRecord(engine::Result<PurchaseWeaponData> record);

  // The price of each key as laid out: a saved buying list gets its prices back by key.
  std::map<std::string, int> laidOutPrices_;
  // What the start-up's load found: a record; nothing at the path; something that could not be
  // read, over which nothing may be saved.
  bool loaded_ = false;
  bool saveMissing_ = false;
  bool saveAllowed_ = true;
};

}  // namespace fpsclient
