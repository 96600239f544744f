#pragma once
// An armory screen laid out in code on a fresh engine: three slot panels, the Buy and Equip
// buttons, the labels and sliders, the kit's purse of a signed-in player and the class loadout.

#include <filesystem>
#include <functional>
#include <string>

#include "fpsclient/kit/class_loadout.h"
#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/runner.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/store/qn_weapons_loadout.h"
#include "support/engine_fixture.h"

namespace fpsclient::armory_test {

inline constexpr const char* kPlayer = "Asha";

class ArmoryTest : public testing_support::EngineTest {
 protected:
  // Lays out the screen (adjust changes the laid-out values) and runs its start-up step.
  qn_WeaponsLoadout& Open(const std::function<void(qn_WeaponsLoadout&)>& adjust = {}) {
    net::NetworkService::SetLocalNickName(kPlayer);
    engine::GameObject* root = engine().CreateObject("armory");
    auto* s = root->AddComponent<qn_WeaponsLoadout>();
    for (const char* name : {"primaryPanel", "secondaryPanel", "supportPanel"})
      s->weaponTypePanel.push_back(root->AddChild(name));
    s->buyBtn = root->AddChild("buyBtn");
    s->equipBtn = root->AddChild("equipBtn");
    s->playerCash = root->AddChild("playerCash")->AddComponent<engine::Text>();
    s->equippedText = root->AddChild("equippedText")->AddComponent<engine::Text>();
    s->weaponPriceText = root->AddChild("weaponPriceText")->AddComponent<engine::Text>();
    s->weaponSprite = root->AddChild("weaponSprite")->AddComponent<engine::Image>();
    s->weaponTitle = root->AddChild("weaponTitle")->AddComponent<engine::Text>();
    s->fireRate = root->AddChild("fireRate")->AddComponent<engine::Slider>();
    s->reloadTime = root->AddChild("reloadTime")->AddComponent<engine::Slider>();
    s->damage = root->AddChild("damage")->AddComponent<engine::Slider>();
    s->range = root->AddChild("range")->AddComponent<engine::Slider>();
    s->accuracy = root->AddChild("accuracy")->AddComponent<engine::Slider>();
    s->notEnoughCoins = root->AddChild("notEnoughCoins");
    s->notEnoughCoins->SetActive(false);
    s->coinObject = root->AddChild("coinObject");
    s->pcl = kit::ClassLoadout::Instance();
    s->purchasedList = {"r_Viper#0", "p_Hornet#8", "s_Frag Kit#6"};
    s->buyingList = {"r_Longbow#1", "r_Thresher#2", "p_Wasp#9", "s_Smoke Kit#7"};
    s->priceList = {300, 450, 200, 150};
    s->gunDetails = {{"Viper", 8.5f, 2.1f, 30, 60, 70, "viper_icon"},
                     {"Longbow", 1.2f, 3.5f, 90, 100, 95, "longbow_icon"},
                     {"Thresher", 10, 2.8f, 24, 40, 55, "thresher_icon"},
                     {"Hornet", 5, 1.5f, 22, 30, 60, "hornet_icon"},
                     {"Wasp", 12, 1.2f, 18, 25, 50, "wasp_icon"},
                     {"Frag Kit", 1, 4, 100, 20, 40, "fragkit_icon"},
                     {"Smoke Kit", 1, 4, 0, 20, 40, "smokekit_icon"}};
    if (adjust) adjust(*s);
    screen = s;
    engine::RunFrames(engine(), 1);
    return *s;
  }
  // A new run of the game on the same data folder, with the screen opened again.
  qn_WeaponsLoadout& Reopen(const std::function<void(qn_WeaponsLoadout&)>& adjust = {}) {
    Restart();
    return Open(adjust);
  }

  // A new run on an emptied data folder: a fresh install.
  void FreshInstall() {
    engine_.reset();
    for (const auto& entry : std::filesystem::directory_iterator(data_.path()))
      std::filesystem::remove_all(entry.path());
    Restart();
  }

  void SetCoins(int coins) {
    ASSERT_TRUE(engine().settings().SetInt(kit::CoinPurse::KeyFor(kPlayer), coins));
  }
  int StoredCoins() { return engine().settings().GetInt(kit::CoinPurse::KeyFor(kPlayer), -1); }

  static bool Shown(const engine::Ref<engine::GameObject>& o) { return o->activeSelf(); }
  template <class Widget>
  static bool Shown(const engine::Ref<Widget>& c) {
    return c->gameObject()->activeSelf();
  }

  // What the controls show: Buy, Equip, the equipped label.
  std::string Controls() const {
    return std::string(Shown(screen->buyBtn) ? "B" : "-") + (Shown(screen->equipBtn) ? "E" : "-") +
           (Shown(screen->equippedText) ? "L" : "-");
  }

  qn_WeaponsLoadout* screen = nullptr;
};

}  // namespace fpsclient::armory_test
