/*
 * Runs the armory screen: it shows weapons, sells them for coins and equips them. Start notes the
 * laid-out prices, takes the save record, settles a purchase left open and then reads the player's
 * balance. A touched tile goes through GetItemName, which sets the selection that Buy and Equip
 * act on. A weapon's key holds its category, display name and gun ID, as in "p_Pistol#8". Across
 * all of this buyingList and priceList must stay paired by index, and SaveRecord writes only while
 * saveAllowed_ is set.
 */
#include "fpsclient/store/qn_weapons_loadout.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/number_text.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/store/save_system.h"

namespace fpsclient {

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
  engine::SetActive(object, shown);
}
// Switches the whole game object of a widget, and skips a widget that is not set.
template <class Widget>
void Show(const engine::Ref<Widget>& widget, bool shown) {
  if (widget) widget->gameObject()->SetActive(shown);
}
void SetValue(const engine::Ref<engine::Slider>& slider, float value) {
  if (slider) slider->value = value;
}

// The n-th field of text split at separator, or nullopt when it has fewer fields.
std::optional<std::string_view> Field(std::string_view text, char separator, int n) {
  // Each round drops one field and its separator. For "p_Pistol#8", '_' and n = 1, one round drops
  // "p_" and the result is "Pistol#8". The result points into text, which must outlive it.
  for (; n > 0; --n) {
    const std::size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    text.remove_prefix(at + 1);
  }
  // The last field has no separator after it; find then gives npos and substr takes the rest.
  return text.substr(0, text.find(separator));
}

bool Contains(const std::vector<std::string>& list, const std::string& key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

bool Holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// A purchase whose coins are taken, as its stored record holds it.
struct PendingPurchase {
  int price = 0;
  std::string item;
  std::string player;
};

// Three lines: price, item, player. The player comes last because ReadPending takes all that
// follows the second line break as the name.
std::string PendingText(const PendingPurchase& p) {
  return std::to_string(p.price) + "\n" + p.item + "\n" + p.player;
}

// Undoes PendingText: "300\np_Pistol#8\nAna" gives 300 coins, the item "p_Pistol#8" and the player
// "Ana". Text with fewer than three lines, an empty item or a bad price gives nullopt; an empty
// player name is accepted.
std::optional<PendingPurchase> ReadPending(std::string_view text) {
  const std::optional<std::string_view> price = Field(text, '\n', 0);
  const std::optional<std::string_view> item = Field(text, '\n', 1);
  // With no line break at all the inner find gives npos, and npos + 1 wraps to 0. The outer find
  // then searches from the start and gives npos again, which the next line refuses.
  const std::size_t player = text.find('\n', text.find('\n') + 1);
  if (!price || !item || item->empty() || player == std::string_view::npos) return std::nullopt;
  const std::optional<int> coins = engine::ParseInt(*price);
  // A negative price would take coins from the player when the purchase is given back.
  if (!coins || *coins < 0) return std::nullopt;
  return PendingPurchase{*coins, std::string(*item), std::string(text.substr(player + 1))};
}

engine::StoredSettings& Settings() {
  return engine::Engine::Current()->settings();
}

}  // namespace

void qn_WeaponsLoadout::Start() {
  if (currentSelectedItem == primaryWeapon || currentSelectedItem == secondaryWeapon ||
      currentSelectedItem == supportWeapon) {
    Show(equipBtn, false);
    Show(equippedText, true);
  }
  // Must run before a save record replaces buyingList, since the record has no prices. The loop
  // ends with the shorter list, and emplace keeps the first price of a key listed twice.
  for (std::size_t i = 0; i < buyingList.size() && i < priceList.size(); ++i)
    laidOutPrices_.emplace(buyingList[i], priceList[i]);
  PairPrices();

  engine::StoredSettings& settings = Settings();
  const bool firstTime = settings.GetInt("FirstTime", 0) == 0;
  if (!firstTime) {
    LoadFromWeaponPurchaseData();
  } else {
    // "FirstTime" goes with a damaged settings file while the save file may be intact: a file
    // that is there is read all the same, so the laid-out weapons never replace the player's.
    TakeRecord(SaveSystem::Load(SaveSystem::Path()));
  }
  // Without a usable record the laid-out weapons serve. Only a first run with no file is expected
  // to end here, so every other case is logged.
  if (!loaded_) {
    if (!firstTime || !saveMissing_) {
      engine::Debug::LogWarning(
          "The armory save file holds no armory record: the laid-out weapons are used");
    }
    // The first three laid-out purchases fill the slots in the order primary, secondary, support;
    // a shorter list leaves the remaining slots empty.
    auto starting = [&](std::size_t i) { return i < purchasedList.size() ? purchasedList[i] : ""; };
    secondaryWeapon = starting(1);
    primaryWeapon = starting(0);
    supportWeapon = starting(2);
    // After the first run the loadout is the player's choice, kept by the kit: a lost save file
    // does not undo it.
    if (pcl && firstTime && saveMissing_) {
      pcl->SetPerks(6);
      pcl->SetPrimary(0);
      pcl->SetSecondary(8);
    }
    SaveRecord();
    if (firstTime) {
      if (auto stored = settings.SetInt("FirstTime", 1); !stored)
        engine::Debug::LogError(stored.error().message);
    }
  }
  // Comes after the record is taken, because the owned weapons decide whether a purchase stands,
  // and before GetPlayerData, so the balance it loads includes coins given back.
  SettlePendingPurchase();
  WeaponTypeSelector(1);
  GetPlayerData();
  SetText(playerCash, std::to_string(playerCashAmount));
}

// Rebuilds both lists from laidOutPrices_, so afterwards they have equal length and one index
// serves both. Keys A, B and C with prices for A and C only become {A, C} with those two prices.
// The old priceList is not read, which allows a second run after a save record brings new keys.
void qn_WeaponsLoadout::PairPrices() {
  std::vector<std::string> keys;
  std::vector<int> prices;
  for (const std::string& key : buyingList) {
    auto price = laidOutPrices_.find(key);
    if (price == laidOutPrices_.end()) {
      engine::Debug::LogWarning("No price for the weapon " + key + ": it is not for sale");
      continue;
    }
    keys.push_back(key);
    prices.push_back(price->second);
  }
  buyingList = std::move(keys);
  priceList = std::move(prices);
}

// 0 opens the primary panel, 1 the secondary and 2 the support one. Any other number leaves panels
// and selection alone, hides the equip button and refreshes the details.
void qn_WeaponsLoadout::WeaponTypeSelector(int type) {
  if (type >= 0 && type <= 2) {
    const std::string& key = type == 0   ? primaryWeapon
                             : type == 1 ? secondaryWeapon
                                         : supportWeapon;
    DisableWeaponPanels();
    CheckForIsEquipped(key);
    if (static_cast<std::size_t>(type) < weaponTypePanel.size()) Show(weaponTypePanel[type], true);
    // CheckForIsEquipped selects the key only when it is owned; this line selects it in the other
    // case too, so the details always match the opened slot.
    currentSelectedItem = key;
  }
  Show(equipBtn, false);
  DetailingWeapon();
}

// Tests ownership, not the slots. WeaponTypeSelector passes the key a slot holds, so for that
// caller an owned key is also an equipped one.
void qn_WeaponsLoadout::CheckForIsEquipped(const std::string& name) {
  if (!Contains(purchasedList, name)) return;
  currentSelectedItem = name;
  EnableEquippedText();
}

// A weapon for sale gets its price and the buy button, and the method ends there. For any other,
// the category mark picks the slot to compare with, which decides between the equipped text and
// the equip button.
void qn_WeaponsLoadout::GetItemName(const std::string& strName) {
  currentSelectedItem = strName;
  Show(coinObject, false);
  SetText(weaponPriceText, "");
  DetailingWeapon();

  auto sale = std::find(buyingList.begin(), buyingList.end(), strName);
  if (sale != buyingList.end()) {
    // Buy takes the price from this index later, and checks first that the index still points at
    // the selected weapon.
    currentSelectedIndex = static_cast<int>(sale - buyingList.begin());
    const std::string price = std::to_string(priceList[currentSelectedIndex]);
    engine::Debug::Log("Price of current weapon: $" + price);
    Show(coinObject, true);
    SetText(weaponPriceText, price);
    Show(buyBtn, true);
    Show(equipBtn, false);
    Show(equippedText, false);
    return;
  }
  // The marks are searched anywhere in the key, so their order decides for a key that holds two of
  // them. "p_" means the secondary slot and "r_" the primary one.
  const std::string* equipped = Holds(strName, "p_")   ? &secondaryWeapon
                                : Holds(strName, "r_") ? &primaryWeapon
                                : Holds(strName, "s_") ? &supportWeapon
                                                       : nullptr;
  if (!equipped) return;
  if (*equipped == currentSelectedItem) {
    EnableEquippedText();
  } else {
    EnableEquippedBtn(*equipped);
  }
}

void qn_WeaponsLoadout::EnableEquippedText() {
  Show(buyBtn, false);
  Show(equipBtn, false);
  Show(equippedText, true);
}

// strType is the key in the matching slot, not a category. A weapon that is not owned leaves the
// buttons as they are.
void qn_WeaponsLoadout::EnableEquippedBtn(const std::string& strType) {
  if (currentSelectedItem == strType || !Contains(purchasedList, currentSelectedItem)) return;
  Show(buyBtn, false);
  Show(equippedText, false);
  Show(equipBtn, true);
}

// Cuts the display name out of the key: "p_Pistol#8" gives "Pistol#8" and then "Pistol". When
// gunDetails has no such name, the widgets keep what they showed before.
void qn_WeaponsLoadout::DetailingWeapon() {
  const std::string_view name = Field(currentSelectedItem, '_', 1).value_or("");
  const std::string_view display = name.substr(0, name.find('#'));
  for (const GunsDetail& gun : gunDetails) {
    if (gun.name != display) continue;
    SetText(weaponTitle, gun.name);
    SetValue(range, static_cast<float>(gun.rng));
    SetValue(fireRate, gun.fR);
    SetValue(damage, static_cast<float>(gun.dmg));
    SetValue(accuracy, static_cast<float>(gun.acc));
    SetValue(reloadTime, gun.rT);
    if (weaponSprite) weaponSprite->sprite = gun.gIcon;
  }
}

void qn_WeaponsLoadout::Buy_OR_Select_Weapon(const std::string& name) {
  if (name == "buy") {
    Buy();
  } else {
    Equip();
  }
}

// The order protects the coins. The deduction and the purchase record go into one save, then the
// weapon is saved, and only then is the record removed. If the game stops in between,
// SettlePendingPurchase finds the record at the next start and either lets the purchase stand or
// gives the coins back.
void qn_WeaponsLoadout::Buy() {
  // The index is that of the last tile touched for sale; a second press after the purchase would
  // pair the next weapon's price with a weapon no longer for sale.
  const auto index = static_cast<std::size_t>(currentSelectedIndex);
  if (currentSelectedIndex < 0 || index >= buyingList.size() ||
      buyingList[index] != currentSelectedItem) {
    engine::Debug::LogWarning("The selected weapon " + currentSelectedItem + " is not for sale");
    return;
  }
  const std::string item = currentSelectedItem;
  // A weapon that cannot be saved would be gone at the next start: no coins are taken for it.
  if (!saveAllowed_) {
    engine::Debug::LogWarning("The armory save file could not be read: the weapon " + item +
                              " is not bought");
    return;
  }
  // One record of a purchase at a time, so none is written over before it is settled.
  if (!SettlePendingPurchase()) {
    engine::Debug::LogWarning("An earlier purchase is not settled yet: the weapon " + item +
                              " is not bought");
    return;
  }
  const int price = priceList[index];
  engine::Debug::Log("Player cash: " + std::to_string(playerCashAmount) +
                     ", current weapon price: " + std::to_string(price));
  // Computed in long long so that the subtraction cannot overflow int.
  const long long rest = static_cast<long long>(playerCashAmount) - price;
  engine::Debug::Log("Temp deduction: " + std::to_string(rest));
  kit::CoinPurse* purse = kit::CoinPurse::Instance();
  // A missing purse is shown to the player as too few coins, because nothing could be deducted.
  if (rest < 0 || price > playerCashAmount || !purse) {
    Show(notEnoughCoins, true);
    return;
  }
  // PendingText separates its parts with line breaks, so one inside the key or the name would make
  // ReadPending split the record in the wrong place.
  if (item.find('\n') != std::string::npos || userName.find('\n') != std::string::npos) {
    engine::Debug::LogError("The weapon " + item + " or the player " + userName +
                            " holds a line break, which a purchase record cannot: not bought");
    return;
  }
  // The purse refuses a deduction its stored balance cannot pay, whatever this screen believes.
  engine::Result<void> taken = purse->DeductCoins(
      userName, price, {{kPendingPurchase, PendingText({price, item, userName})}});
  if (!taken) {
    if (taken.error().code == engine::ErrorCode::TooLarge) Show(notEnoughCoins, true);
    engine::Debug::LogWarning("The weapon " + item + " is not bought: " + taken.error().message);
    return;
  }
  // The screen's balance and lists change only after the purse has taken the coins, so none of the
  // refusals above has anything to undo.
  playerCashAmount -= price;
  priceList.erase(priceList.begin() + currentSelectedIndex);
  const auto sold = std::find(buyingList.begin(), buyingList.end(), item) - buyingList.begin();
  buyingList.erase(buyingList.begin() + sold);
  purchasedList.push_back(item);
  if (!SaveRecord()) {
    // A save that failed after its rename holds the weapon all the same.
    engine::Result<PurchaseWeaponData> saved = SaveSystem::ReadRecord(SaveSystem::Path());
    if (!saved || !Contains(saved->purchasedItem, item)) {
      // The weapon must leave purchasedList before SettlePendingPurchase runs below; were it still
      // listed, the purchase would count as saved and the coins would not come back.
      purchasedList.pop_back();
      buyingList.insert(buyingList.begin() + sold, item);
      priceList.insert(priceList.begin() + currentSelectedIndex, price);
      engine::Debug::LogWarning("The armory save file could not be written: the weapon " + item +
                                " is not bought");
      if (!SettlePendingPurchase()) {
        // The coins stay taken until a later settling gives them back, and the screen says so.
        playerCashAmount = purse->GetCoins();
        SetText(playerCash, std::to_string(playerCashAmount));
      }
      return;
    }
  }
  SetText(playerCash, std::to_string(purse->GetCoins()));
  Show(buyBtn, false);
  Show(equipBtn, true);
  // If the removal fails, the next settling finds the weapon owned and only drops the record, so
  // no coins are given back for it.
  if (auto done = Settings().DeleteKey(kPendingPurchase); !done) {
    engine::Debug::LogWarning("The record of the purchase of " + item +
                              " stays until it can be removed: " + done.error().message);
  }
}

// Returns true when no purchase is open any more and false when one must wait; Buy refuses a new
// purchase on false. The owned list decides: a listed weapon means the purchase stands, a missing
// one means its coins go back.
bool qn_WeaponsLoadout::SettlePendingPurchase() {
  const std::string text = Settings().GetString(kPendingPurchase);
  // Giving coins back stores an empty text under this key instead of deleting it, so empty must
  // count as no record.
  if (text.empty()) return true;
  const std::optional<PendingPurchase> pending = ReadPending(text);
  if (!pending) {
    // Not a record this screen writes: nothing in it can be given back.
    engine::Debug::LogError("The armory's purchase record cannot be read and is dropped: " + text);
    return static_cast<bool>(Settings().DeleteKey(kPendingPurchase));
  }
  const std::string what = "The purchase of " + pending->item + " for " +
                           std::to_string(pending->price) + " coins of " + pending->player;
  // With an unreadable save file, purchasedList may lack a weapon the file holds, and giving the
  // coins back could leave the player with both.
  if (!saveAllowed_) {
    engine::Debug::LogWarning(what + " stays open: the armory save file could not be read");
    return false;
  }
  if (Contains(purchasedList, pending->item)) {
    if (auto done = Settings().DeleteKey(kPendingPurchase); !done) {
      engine::Debug::LogWarning(what + " is saved; its record stays: " + done.error().message);
      return false;
    }
    engine::Debug::Log(what + " was saved; it stands");
    return true;
  }
  kit::CoinPurse* purse = kit::CoinPurse::Instance();
  if (!purse) return false;
  // The coins come back in the same save as the record goes, so they come back once.
  if (auto back =
          purse->AddCoins(pending->player, pending->price, {}, {{kPendingPurchase, std::string()}});
      !back) {
    engine::Debug::LogWarning(
        what + " was not saved; the coins are given back later: " + back.error().message);
    return false;
  }
  engine::Debug::Log(what + " was not saved; the coins are given back");
  // The coins go to the player who paid, who may not be the one on screen; only for the same name
  // does the shown balance change.
  if (pending->player == userName) {
    playerCashAmount = purse->GetCoins();
    SetText(playerCash, std::to_string(playerCashAmount));
  }
  return true;
}

// "p_Pistol#8" gives the category "p", slot 1 and gun ID 8. The ID goes to the kit and the whole
// key to the armory's own slot, which is then saved.
void qn_WeaponsLoadout::Equip() {
  const std::string_view category =
      std::string_view(currentSelectedItem).substr(0, currentSelectedItem.find('_'));
  const int slot = Holds(category, "p")   ? 1
                   : Holds(category, "r") ? 0
                   : Holds(category, "s") ? 2
                                          : -1;
  if (slot >= 0) {
    const std::optional<int> gunID =
        engine::ParseInt(Field(currentSelectedItem, '#', 1).value_or(""));
    // Without a number after '#' the kit could not be told which gun to use, so the slot keeps its
    // old weapon and nothing is saved.
    if (!gunID) {
      engine::Debug::LogError("The weapon " + currentSelectedItem + " has no gun ID");
    } else {
      // Without the kit's loadout the choice is still kept in the armory's slot and its save file.
      if (pcl) {
        if (slot == 1) pcl->SetSecondary(*gunID);
        if (slot == 0) pcl->SetPrimary(*gunID);
        if (slot == 2) pcl->SetPerks(*gunID);
      }
      (slot == 1   ? secondaryWeapon
       : slot == 0 ? primaryWeapon
                   : supportWeapon) = currentSelectedItem;
      SaveToPurchaseWeaponData();
    }
  }
  Show(equipBtn, false);
  Show(equippedText, true);
}

void qn_WeaponsLoadout::DisableWeaponPanels() {
  for (const engine::Ref<engine::GameObject>& panel : weaponTypePanel)
    Show(panel, false);
}

// The purse must load this player's coins before GetCoins is asked for them. The name kept here is
// also the one Buy deducts from.
void qn_WeaponsLoadout::GetPlayerData() {
  userName = net::NetworkService::LocalNickName();
  kit::CoinPurse* purse = kit::CoinPurse::Instance();
  if (!purse) return;
  purse->LoadCoins(userName);
  playerCashAmount = purse->GetCoins();
}

void qn_WeaponsLoadout::SaveToPurchaseWeaponData() {
  SaveRecord();
}

// Refusing to write keeps a file that could not be read from being replaced by the laid-out
// weapons. False tells Buy to check the file and, if need be, undo the purchase.
bool qn_WeaponsLoadout::SaveRecord() {
  if (!saveAllowed_) {
    engine::Debug::LogWarning("The armory save file could not be read: this change is not saved");
    return false;
  }
  return SaveSystem::SaveUpdateWeaponPurchasing(*this);
}

void qn_WeaponsLoadout::LoadFromWeaponPurchaseData() {
  TakeRecord(SaveSystem::LoadWeaponData());
}

// Sets three flags from one result. A missing file sets saveMissing_ and may be written; a read
// error of kind Io bars writing; any other error allows a new record to replace the file. On
// failure the lists and slots keep their laid-out values.
void qn_WeaponsLoadout::TakeRecord(engine::Result<PurchaseWeaponData> record) {
  loaded_ = static_cast<bool>(record);
  saveMissing_ = !record && record.error().code == engine::ErrorCode::Missing;
  // The record is tested first because only a failed result has an error to look at.
  saveAllowed_ = record || record.error().code != engine::ErrorCode::Io;
  if (!record) return;
  buyingList = std::move(record->buyItem);
  purchasedList = std::move(record->purchasedItem);
  primaryWeapon = std::move(record->primaryItem);
  secondaryWeapon = std::move(record->secondaryItem);
  supportWeapon = std::move(record->supportItem);
  // The file holds no prices: each key gets back the price it was laid out with.
  PairPrices();
}

}  // namespace fpsclient
