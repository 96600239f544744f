#pragma once
// The lobby's store windows: the purse's coin text, the armory and the coin shop, with the buttons
// of the lobby that open them.
//
//   LobbyBar           coinsText, ShowArmory, ShowShop
//   armoryWindow       hidden; qn_WeaponsLoadout: WeaponTypeSelector(0|1|2) tabs; primaryPanel,
//                      secondaryPanel, supportPanel with one tile per weapon named after its item
//                      key ("r_Viper#0"); weaponTitle, weaponSprite, the five statistics sliders,
//                      coinObject, weaponPriceText, buyBtn, equipBtn, equippedText, playerCash,
//                      notEnoughCoins (hidden, with CloseNotEnoughCoins), CloseWindows
//   shopWindow         hidden; kit::ShopScreen: packList with a row per coin pack named after its
//                      product ID (Name, Price, Amount, BuyCoinPack), loadingOverlay (hidden),
//                      notification/notificationPanel/notificationText, CloseWindows

#include "fpsclient/kit/lobby.h"
#include "fpsclient/platform/engine/game_object.h"

namespace fpsclient {

void LayOutLobbyStore(engine::GameObject* root, kit::Lobby& lobby);

}  // namespace fpsclient
