/*
 * Builds the lobby's store in code: a bar with the coins and two opening buttons, the armory
 * window and the coin shop window. LayOutLobbyStore makes each window, hands it to the lobby and
 * has it filled. The fillers create the widgets and store them in the fields of the window's
 * screen component, which does the later work. Taps travel back through Bind to that component or
 * to the lobby. The armory's tiles come from the weapon table joined with GameData and the shop's
 * rows from qn_ShopData; both are read once, during layout, so that data must exist by then or the
 * lists stay empty.
 */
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
  // The button keeps copies of the reference and of the operation, and is tapped long after the
  // layout function has returned. An operation must therefore capture by value; a reference to a
  // local would dangle.
  engine::Ref<T> ref = target;
  layout::Button(parent, name, label, [ref, operation] {
    if (T* t = ref.get()) operation(*t);
  });
}

// The armory's weapons: the slot's category, the gun ID in the kit's weapon list, the price (0 for
// the three free starting weapons) and the statistics shown.
struct Weapon {
  // Decides the slot through SlotOf and also begins the tile's key, so changing a category changes
  // the key that names the weapon in the armory's lists.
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

// The index is the slot type: 0 primary, 1 secondary, 2 support. kSlotNames, SlotOf's result and
// the argument of WeaponTypeSelector use the same numbering, so they must be changed together.
const char* const kSlotPanels[] = {"primaryPanel", "secondaryPanel", "supportPanel"};

// The windows open under the profile bar, which stays above them.
constexpr float kUnderBar = layout::kBarHeight + 20;
// Three of these and two gaps fill kWidth exactly, which lines the tabs up with the three tile
// columns beneath them.
constexpr float kThird = (layout::kWidth - 2 * layout::kGap) / 3;
const char* const kSlotNames[] = {"Primary", "Secondary", "Support"};

// The panel a weapon's tile sits on: the slot its category equips ("p" before "r").
int SlotOf(const Weapon& w) {
  const std::string category = w.category;
  // Looking for 'p' first is what puts "pr" and "rp", which contain both letters, in slot 1;
  // testing 'r' first would make them primary. "r" alone gives 0, and a category with neither
  // letter, such as "s", gives 2.
  return category.find('p') != std::string::npos   ? 1
         : category.find('r') != std::string::npos ? 0
                                                   : 2;
}

// The statistics stand in a column right of the weapon's picture.
engine::Slider* Statistic(engine::GameObject* parent, const std::string& name,
                          const std::string& label, float max, int row) {
  engine::GameObject* object = parent->AddChild(name);
  object->AddComponent<engine::Text>()->text = label;
  // Rows are 84 apart and 74 high: row 0 starts at 560 and row 4 at 896, ending at 970, just above
  // the price line at 1000. A sixth row would run into it.
  layout::Place(object, layout::Box(1, 0, -layout::kMargin, 560 + 84.0f * row, 520, 74));
  auto* slider = object->AddComponent<engine::Slider>();
  // Only the scale is set here; the value is left for the armory to fill in when a weapon is
  // selected.
  slider->maxValue = max;
  return slider;
}

// A button on an object of its own (the armory's buy and equip controls), filling it.
void Filled(engine::GameObject* holder) {
  // Touches just the children present at the time of the call, so it must come after Bind has
  // added the button.
  for (auto& child : holder->children())
    child->rect = layout::Fill();
}

void LayOutArmory(engine::GameObject* window, kit::Lobby& lobby) {
  auto* armory = window->AddComponent<qn_WeaponsLoadout>();
  // The slot tabs across the top, the slot's tiles under them, three to a row.
  for (int type = 0; type < 3; ++type) {
    // The name is used twice, to create the tab and to find it again for placing, so both must
    // come from this one string.
    const std::string tab = "WeaponTypeSelector(" + std::to_string(type) + ")";
    Bind(window, tab, kSlotNames[type], armory,
         [type](qn_WeaponsLoadout& a) { a.WeaponTypeSelector(type); });
    layout::Place(
        window->Find(tab),
        layout::Box(0, 0, layout::kMargin + type * (kThird + layout::kGap), 30, kThird, 110));
  }
  engine::GameObject* panels[3];
  for (int type = 0; type < 3; ++type) {
    // All three panels start hidden and lie on the same band, so only one should be shown at a
    // time.
    panels[type] = layout::Panel(window, kSlotPanels[type], false);
    layout::Place(panels[type], layout::Band(170, 250));
    // The band is 250 high: two rows of 110 fit, a third would not. The fullest slots have four
    // weapons, hence two rows; a seventh weapon in one slot needs a taller band and everything
    // below it moved.
    layout::Grid(panels[type], {kThird, 110}, 3)->childAlignment = engine::TextAnchor::UpperLeft;
    // Pushed in slot order, so the position in the list equals the slot type.
    armory->weaponTypePanel.push_back(panels[type]);
  }

  const kit::GameData* data = kit::GameData::Instance();
  for (const Weapon& w : kWeapons) {
    const GunInfo* gun = data ? data->GetWeapon(w.gunID) : nullptr;
    // A weapon the game data does not know is left out of every list as well as the panel, so no
    // entry is ever without a tile.
    if (!gun) continue;
    // For example, category "r", a gun named "Rifle" and ID 0 give "r_Rifle#0". The ID keeps two
    // guns of one name apart. The tile's callback and the owned or for-sale list hold this same
    // string, which is how a tap is matched to its entry.
    const std::string key =
        std::string(w.category) + "_" + gun->name + "#" + std::to_string(w.gunID);
    Bind(panels[SlotOf(w)], key, gun->name, armory,
         [key](qn_WeaponsLoadout& a) { a.GetItemName(key); });
    // A price of 0 means owned from the start: the key goes to the purchased list and no price is
    // stored.
    if (w.price == 0) {
      armory->purchasedList.push_back(key);
    } else {
      // These two lists run in parallel, so a key and its price must be pushed together: the first
      // weapons for sale in the table, guns 1 and 2, put 600 and 900 at the same positions as
      // their keys.
      armory->buyingList.push_back(key);
      armory->priceList.push_back(w.price);
    }
    // Free and priced weapons both land here, under the plain gun name instead of the key, so
    // positions in this list do not match those in the buying or price list.
    armory->gunDetails.emplace_back(gun->name, w.fireRate, w.reloadTime, w.damage, w.range,
                                    w.accuracy, gun->picture);
  }

  // The selected weapon: its name, its picture and its statistics beside it.
  armory->weaponTitle = layout::Label(window, "weaponTitle", "");
  layout::Place(armory->weaponTitle.get(), layout::Band(450, 90));
  layout::Style(armory->weaponTitle.get(), 56);
  armory->weaponSprite = layout::Picture(window, "weaponSprite", "");
  layout::Place(armory->weaponSprite.get(), layout::Box(0, 0, layout::kMargin, 560, 400, 400));
  // The scales cover the table's highest values, 14 for fire rate and 5 for reload time; a weapon
  // beyond them needs a larger maximum here.
  armory->fireRate = Statistic(window, "fireRate", "Fire rate", 15, 0);
  armory->reloadTime = Statistic(window, "reloadTime", "Reload time", 5, 1);
  armory->damage = Statistic(window, "damage", "Damage", 100, 2);
  armory->range = Statistic(window, "range", "Range", 100, 3);
  armory->accuracy = Statistic(window, "accuracy", "Accuracy", 100, 4);
  // The price with the coin, and the control that buys or equips, in one line under them.
  constexpr float kPriceY = 1000;
  engine::GameObject* coin = layout::Picture(window, "coinObject", "coin_icon")->gameObject();
  armory->coinObject = coin;
  layout::Place(coin, layout::Box(0, 0, layout::kMargin, kPriceY + 15, 100, 100));
  coin->SetActive(false);
  armory->weaponPriceText = layout::Label(window, "weaponPriceText", "");
  layout::Place(armory->weaponPriceText.get(), layout::Box(0, 0, 180, kPriceY, 340, 130));
  layout::Style(armory->weaponPriceText.get(), 52);
  // Buy, equip and the "Equipped" text share this one rectangle. All three start hidden, and they
  // would overlap completely if more than one were shown.
  const engine::RectTransform control = layout::Box(1, 0, -layout::kMargin, kPriceY, 440, 130);
  engine::GameObject* buy = window->AddChild("buyBtn");
  armory->buyBtn = buy;
  layout::Place(buy, control);
  Bind(buy, "Buy_OR_Select_Weapon(buy)", "Buy", armory,
       [](qn_WeaponsLoadout& a) { a.Buy_OR_Select_Weapon("buy"); });
  // Must follow Bind, which creates the child that is stretched here over the holder.
  Filled(buy);
  buy->SetActive(false);
  engine::GameObject* equip = window->AddChild("equipBtn");
  armory->equipBtn = equip;
  layout::Place(equip, control);
  Bind(equip, "Buy_OR_Select_Weapon(equip)", "Equip", armory,
       [](qn_WeaponsLoadout& a) { a.Buy_OR_Select_Weapon("equip"); });
  Filled(equip);
  equip->SetActive(false);
  armory->equippedText = layout::Label(window, "equippedText", "Equipped");
  layout::Place(armory->equippedText.get(), control);
  layout::Style(armory->equippedText.get(), 48, engine::TextAnchor::MiddleCenter);
  armory->equippedText->gameObject()->SetActive(false);
  layout::Place(layout::Label(window, "playerCashLabel", "Your coins"),
                layout::Box(0, 0, layout::kMargin, kPriceY + 170, 300, 90));
  armory->playerCash = layout::Label(window, "playerCash", "");
  layout::Place(armory->playerCash.get(), layout::Box(0, 0, 380, kPriceY + 170, 400, 90));
  layout::Style(armory->playerCash.get(), 52);
  engine::GameObject* notice = layout::Popup(window, "notEnoughCoins", layout::kMessage);
  armory->notEnoughCoins = notice;
  layout::Place(notice, layout::Box(0.5f, 0.5f, 0, 0, 800, 420));
  layout::Column(notice, 50);
  layout::Style(layout::Label(notice, "notEnoughCoinsText", "Not enough coins"), 48,
                engine::TextAnchor::MiddleCenter);
  engine::Ref<engine::GameObject> closed = notice;
  layout::Button(notice, "CloseNotEnoughCoins", "OK",
                 [closed] { engine::SetActive(closed, false); });
  // Taken once, while the window is being laid out; a loadout that comes into being later is not
  // picked up here.
  armory->pcl = kit::ClassLoadout::Instance();
  Bind(window, "CloseWindows", "Close", &lobby, [](kit::Lobby& l) { l.CloseWindows(); });
  layout::Place(window->Find("CloseWindows"), layout::Band(-40, layout::kButtonHeight));
}

// Joins the kit's shop screen to the store manager with three callbacks, then builds one row per
// coin pack, the loading overlay and the notice.
void LayOutCoinShop(engine::GameObject* window, kit::Lobby& lobby) {
  auto* shop = window->AddComponent<kit::ShopScreen>();
  // The manager is looked up when the callback runs, not now, so it may be created after the
  // layout. If there is none, the call does nothing.
  shop->initializePurchases = [] {
    if (qn_StoreIAP* manager = qn_StoreIAP::Instance()) manager->InitializeIfNeeded();
  };
  // With no manager the purchase is dropped here without a message; nothing is returned to tell
  // the screen so.
  shop->buyProduct = [](const std::string& productID) {
    if (qn_StoreIAP* manager = qn_StoreIAP::Instance()) manager->BuyProductID(productID);
  };
  // Every call makes a new handler. The returned function owns it through the shared pointer, so
  // it lives until the last copy of that function is gone, even if the result comes after this
  // call has ended.
  shop->makePurchaseHandler = [] {
    auto handler = std::make_shared<qn_StoreIAPShopHandler>();
    return [handler](std::string productID, std::string receipt) {
      handler->OnPurchaseResult(productID, receipt);
    };
  };

  // A column of packs: the name and the coins it gives on the left, the price and Buy on the
  // right.
  engine::GameObject* list = layout::Panel(window, "packList", true);
  layout::Place(list, layout::Inset(0, 40, 0, 220));
  layout::Column(list, layout::kMargin, 24);
  // Without a catalogue the list stays empty, while the overlay, the notice and the close button
  // are still built.
  if (const qn_ShopData* catalogue = qn_ShopData::Instance()) {
    for (std::size_t i = 0; i < catalogue->CoinsPacks.size(); ++i) {
      // The row is named after the pack's ID, so a pack can be addressed by its ID in the object
      // tree.
      engine::GameObject* row = layout::Panel(list, catalogue->CoinsPacks[i].ID, true);
      layout::Size(row, layout::kWidth, 180);
      engine::Text* name = layout::Label(row, "Name", "");
      layout::Place(name, layout::Box(0, 0, 30, 15, 560, 80));
      layout::Style(name, 48);
      engine::Text* price = layout::Label(row, "Price", "");
      layout::Place(price, layout::Box(1, 0.5f, -320, 0, 240, 90));
      layout::Style(price, engine::Text::kDefaultFontSize, engine::TextAnchor::MiddleRight);
      engine::Text* amount = layout::Label(row, "Amount", "");
      layout::Place(amount, layout::Box(0, 0, 30, 100, 560, 60));
      // Rows are added for every pack and in catalogue order, so row i, pack i and the index
      // passed to BuyCoinPack agree. Skipping a pack here would make Buy order the wrong one. The
      // labels are left empty for the screen to fill.
      shop->packRows.push_back({name, price, amount});
      Bind(row, "BuyCoinPack", "Buy", shop,
           [i](kit::ShopScreen& s) { s.BuyCoinPack(static_cast<int>(i)); });
      layout::Place(row->Find("BuyCoinPack"), layout::Box(1, 0.5f, -30, 0, 260, 120));
    }
  }
  engine::GameObject* overlay = layout::Popup(window, "loadingOverlay", layout::kLoading);
  shop->loadingOverlay = overlay;
  layout::Place(layout::Spinner(overlay, "loadingIcon"),
                layout::Box(0.5f, 0.5f, 0, -120, 180, 180));
  engine::Text* wait = layout::Label(overlay, "loadingText", "Please wait...");
  layout::Place(wait, layout::Box(0.5f, 0.5f, 0, 80, layout::kWidth, 120));
  layout::Style(wait, 48, engine::TextAnchor::MiddleCenter);
  engine::GameObject* notification = window->AddChild("notification");
  notification->rect = layout::Fill();
  // The widget sits on the outer object and not on the panel it shows and hides, so hiding the
  // panel does not switch the widget off too.
  auto* widget = notification->AddComponent<kit::NotificationWidget>();
  shop->notification = widget;
  // The notice fades by itself and takes no taps.
  engine::GameObject* panel = layout::Panel(notification, "notificationPanel", false);
  layout::Place(panel, layout::Box(0.5f, 1, 0, -200, 900, 140));
  widget->panel = panel;
  layout::Layer(panel, layout::kMessage, /*blocksRaycasts=*/false);
  widget->text = layout::Label(panel, "notificationText", "");
  layout::Place(widget->text.get(), layout::Fill(20));
  layout::Style(widget->text.get(), engine::Text::kDefaultFontSize,
                engine::TextAnchor::MiddleCenter);
  Bind(window, "CloseWindows", "Close", &lobby, [](kit::Lobby& l) { l.CloseWindows(); });
  layout::Place(window->Find("CloseWindows"), layout::Band(-40, layout::kButtonHeight));
}

}  // namespace

// The bar and both windows take the same area below the profile bar; the windows are popups on a
// layer of their own, so an open one covers the bar's buttons.
void LayOutLobbyStore(engine::GameObject* root, kit::Lobby& lobby) {
  // Under the profile bar: the purse's coins with their picture and name, then the buttons
  // that open the windows.
  engine::GameObject* bar = layout::Panel(root, "LobbyBar", true);
  layout::Place(bar, layout::Inset(0, kUnderBar, 0, 0));
  lobby.coinsText = layout::Label(bar, "coinsText", "");
  layout::Place(lobby.coinsText.get(), layout::Box(0, 0, 390, 20, 400, 110));
  layout::Style(lobby.coinsText.get(), 60);
  layout::Place(layout::Picture(bar, "coinIcon", "coin_icon"),
                layout::Box(0, 0, layout::kMargin, 25, 100, 100));
  layout::Place(layout::Style(layout::Label(bar, "coinsLabel", "Coins"), 48),
                layout::Box(0, 0, 180, 20, 200, 110));
  Bind(bar, "ShowArmory", "Armory", &lobby, [](kit::Lobby& l) { l.ShowArmory(); });
  // The button is found again by the name just given to Bind. It ends at 360, and the next starts
  // at 390.
  layout::Place(bar->Find("ShowArmory"), layout::Band(200, 160));
  Bind(bar, "ShowShop", "Coin shop", &lobby, [](kit::Lobby& l) { l.ShowShop(); });
  layout::Place(bar->Find("ShowShop"), layout::Band(390, 160));
  const engine::RectTransform window = layout::Inset(0, kUnderBar, 0, 0);
  engine::GameObject* armory = layout::Popup(root, "armoryWindow", layout::kWindow);
  layout::Place(armory, window);
  // The lobby needs this reference to open and close the window; the armory's own close button
  // goes through the lobby as well.
  lobby.armoryWindow = armory;
  LayOutArmory(armory, lobby);
  engine::GameObject* shop = layout::Popup(root, "shopWindow", layout::kWindow);
  layout::Place(shop, window);
  lobby.shopWindow = shop;
  LayOutCoinShop(shop, lobby);
}

}  // namespace fpsclient
