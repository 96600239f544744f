#include "fpsclient/scenes/store_layout.h"

#include <memory>
#include <string>

#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/kit/class_loadout.h"
#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/shop_screen.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/store/qn_store_iap.h"
#include "fpsclient/store/qn_store_iap_shop_handler.h"
#include "fpsclient/store/qn_weapons_loadout.h"

namespace fpsclient {

namespace {

// A button that calls target's operation while target lives.
template <class T, class F>
void Bind(engine::GameObject* parent, const std::string& name, const std::string& label, T* target,
          F operation) {
  engine::Ref<T> ref = target;
  layout::Button(parent, name, label, [ref, operation] {
    if (T* t = ref.get()) operation(*t);
  });
}

// The armory's weapons: the slot's category, the gun ID in the kit's weapon list, the price (0 for
// the three free starting weapons) and the statistics shown.
struct Weapon {
  const char* category;
  int gunID;
  int price;
  float fireRate, reloadTime;
  int damage, range, accuracy;
};

// Two secondary weapons carry two-letter categories: "pr" (a machine pistol) and "rp" (a carbine
// pistol); both equip the secondary slot.
constexpr Weapon kWeapons[] = {
    {"r", 0, 0, 8.5f, 2.1f, 30, 60, 70},  {"r", 1, 600, 1.2f, 3.5f, 90, 100, 95},
    {"r", 2, 900, 11, 2.8f, 24, 40, 55},  {"r", 4, 1200, 1.5f, 4.2f, 85, 20, 35},
    {"p", 8, 0, 5, 1.5f, 22, 30, 60},     {"p", 9, 300, 12, 1.2f, 18, 25, 50},
    {"pr", 3, 450, 14, 1.8f, 16, 30, 45}, {"rp", 5, 700, 2, 2.2f, 55, 35, 65},
    {"s", 6, 0, 1, 4, 100, 20, 40},       {"s", 7, 250, 1, 4, 0, 25, 40},
    {"s", 10, 500, 1, 5, 0, 10, 90},
};

const char* const kSlotPanels[] = {"primaryPanel", "secondaryPanel", "supportPanel"};
const char* const kSlotNames[] = {"Primary", "Secondary", "Support"};

// The panel a weapon's tile sits on: the slot its category equips ("p" before "r").
int SlotOf(const Weapon& w) {
  const std::string category = w.category;
  return category.find('p') != std::string::npos   ? 1
         : category.find('r') != std::string::npos ? 0
                                                   : 2;
}

engine::Slider* Statistic(engine::GameObject* parent, const std::string& name, float max) {
  auto* slider = parent->AddChild(name)->AddComponent<engine::Slider>();
  slider->maxValue = max;
  return slider;
}

void LayOutArmory(engine::GameObject* window, kit::Lobby& lobby) {
  auto* armory = window->AddComponent<qn_WeaponsLoadout>();
  for (int type = 0; type < 3; ++type) {
    Bind(window, "WeaponTypeSelector(" + std::to_string(type) + ")", kSlotNames[type], armory,
         [type](qn_WeaponsLoadout& a) { a.WeaponTypeSelector(type); });
  }
  engine::GameObject* panels[3];
  for (int type = 0; type < 3; ++type) {
    panels[type] = layout::Panel(window, kSlotPanels[type], false);
    armory->weaponTypePanel.push_back(panels[type]);
  }

  const kit::GameData* data = kit::GameData::Instance();
  for (const Weapon& w : kWeapons) {
    const GunInfo* gun = data ? data->GetWeapon(w.gunID) : nullptr;
    if (!gun) continue;
    const std::string key =
        std::string(w.category) + "_" + gun->name + "#" + std::to_string(w.gunID);
    Bind(panels[SlotOf(w)], key, gun->name, armory,
         [key](qn_WeaponsLoadout& a) { a.GetItemName(key); });
    if (w.price == 0) {
      armory->purchasedList.push_back(key);
    } else {
      armory->buyingList.push_back(key);
      armory->priceList.push_back(w.price);
    }
    armory->gunDetails.emplace_back(gun->name, w.fireRate, w.reloadTime, w.damage, w.range,
                                    w.accuracy, gun->picture);
  }

  armory->weaponTitle = layout::Label(window, "weaponTitle", "");
  armory->weaponSprite = window->AddChild("weaponSprite")->AddComponent<engine::Image>();
  armory->fireRate = Statistic(window, "fireRate", 15);
  armory->reloadTime = Statistic(window, "reloadTime", 5);
  armory->damage = Statistic(window, "damage", 100);
  armory->range = Statistic(window, "range", 100);
  armory->accuracy = Statistic(window, "accuracy", 100);
  engine::GameObject* coin = window->AddChild("coinObject");
  armory->coinObject = coin;
  coin->AddComponent<engine::Image>()->sprite = "coin_icon";
  coin->SetActive(false);
  armory->weaponPriceText = layout::Label(window, "weaponPriceText", "");
  engine::GameObject* buy = window->AddChild("buyBtn");
  armory->buyBtn = buy;
  Bind(buy, "Buy_OR_Select_Weapon(buy)", "Buy", armory,
       [](qn_WeaponsLoadout& a) { a.Buy_OR_Select_Weapon("buy"); });
  buy->SetActive(false);
  engine::GameObject* equip = window->AddChild("equipBtn");
  armory->equipBtn = equip;
  Bind(equip, "Buy_OR_Select_Weapon(equip)", "Equip", armory,
       [](qn_WeaponsLoadout& a) { a.Buy_OR_Select_Weapon("equip"); });
  equip->SetActive(false);
  armory->equippedText = layout::Label(window, "equippedText", "Equipped");
  armory->equippedText->gameObject()->SetActive(false);
  armory->playerCash = layout::Label(window, "playerCash", "");
  engine::GameObject* notice = layout::Popup(window, "notEnoughCoins", layout::kMessage);
  armory->notEnoughCoins = notice;
  layout::Label(notice, "notEnoughCoinsText", "Not enough coins");
  engine::Ref<engine::GameObject> closed = notice;
  layout::Button(notice, "CloseNotEnoughCoins", "OK",
                 [closed] { engine::SetActive(closed, false); });
  armory->pcl = kit::ClassLoadout::Instance();
  Bind(window, "CloseWindows", "Close", &lobby, [](kit::Lobby& l) { l.CloseWindows(); });
}

void LayOutCoinShop(engine::GameObject* window, kit::Lobby& lobby) {
  auto* shop = window->AddComponent<kit::ShopScreen>();
  shop->initializePurchases = [] {
    if (qn_StoreIAP* manager = qn_StoreIAP::Instance()) manager->InitializeIfNeeded();
  };
  shop->buyProduct = [](const std::string& productID) {
    if (qn_StoreIAP* manager = qn_StoreIAP::Instance()) manager->BuyProductID(productID);
  };
  shop->makePurchaseHandler = [] {
    auto handler = std::make_shared<qn_StoreIAPShopHandler>();
    return [handler](std::string productID, std::string receipt) {
      handler->OnPurchaseResult(productID, receipt);
    };
  };

  engine::GameObject* list = layout::Panel(window, "packList", true);
  list->AddComponent<engine::LayoutGroup>();
  if (const qn_ShopData* catalogue = qn_ShopData::Instance()) {
    for (std::size_t i = 0; i < catalogue->CoinsPacks.size(); ++i) {
      engine::GameObject* row = layout::Panel(list, catalogue->CoinsPacks[i].ID, true);
      shop->packRows.push_back({layout::Label(row, "Name", ""), layout::Label(row, "Price", ""),
                                layout::Label(row, "Amount", "")});
      Bind(row, "BuyCoinPack", "Buy", shop,
           [i](kit::ShopScreen& s) { s.BuyCoinPack(static_cast<int>(i)); });
    }
  }
  engine::GameObject* overlay = layout::Popup(window, "loadingOverlay", layout::kLoading);
  shop->loadingOverlay = overlay;
  layout::Spinner(overlay, "loadingIcon");
  layout::Label(overlay, "loadingText", "Please wait...");
  engine::GameObject* notification = window->AddChild("notification");
  auto* widget = notification->AddComponent<kit::NotificationWidget>();
  shop->notification = widget;
  // The notice fades by itself and takes no taps.
  engine::GameObject* panel = layout::Panel(notification, "notificationPanel", false);
  widget->panel = panel;
  layout::Layer(panel, layout::kMessage, /*blocksRaycasts=*/false);
  widget->text = layout::Label(panel, "notificationText", "");
  Bind(window, "CloseWindows", "Close", &lobby, [](kit::Lobby& l) { l.CloseWindows(); });
}

}  // namespace

void LayOutLobbyStore(engine::GameObject* root, kit::Lobby& lobby) {
  engine::GameObject* bar = layout::Panel(root, "LobbyBar", true);
  lobby.coinsText = layout::Label(bar, "coinsText", "");
  Bind(bar, "ShowArmory", "Armory", &lobby, [](kit::Lobby& l) { l.ShowArmory(); });
  Bind(bar, "ShowShop", "Coin shop", &lobby, [](kit::Lobby& l) { l.ShowShop(); });
  engine::GameObject* armory = layout::Popup(root, "armoryWindow", layout::kWindow);
  lobby.armoryWindow = armory;
  LayOutArmory(armory, lobby);
  engine::GameObject* shop = layout::Popup(root, "shopWindow", layout::kWindow);
  lobby.shopWindow = shop;
  LayOutCoinShop(shop, lobby);
}

}  // namespace fpsclient
