#include "fpsclient/datastore/qn_user_profile.h"
#include "fpsclient/kit/lobby.h"
#include "fpsclient/kit/ranking_window.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"
#include "fpsclient/scenes/store_layout.h"

namespace fpsclient {

namespace {

using Type = engine::InputField::ContentType;

void LayOutProfileWindow(engine::GameObject* o, qn_UserProfile* profile) {
  engine::GameObject* window = layout::Popup(o, "ProfileWindow", layout::kWindow);
  profile->ProfileWindow = window;
  profile->ProfileNameText = layout::Label(window, "ProfileNameText", "");
  profile->ScoreText = layout::Label(window, "ScoreText", "");
  profile->KillsText = layout::Label(window, "KillsText", "");
  profile->DeathsText = layout::Label(window, "DeathsText", "");
  profile->PlayTimeText = layout::Label(window, "PlayTimeText", "");
  profile->CoinsText = layout::Label(window, "CoinsText", "");
  profile->ClanText = layout::Label(layout::Panel(window, "ClanPanel", true), "ClanText", "");
  profile->LogText = layout::Label(window, "LogText", "");
  layout::Bind(window, "OnSettings", "Settings", profile,
               [](qn_UserProfile& p) { p.OnSettings(); });
  profile->ChangeNameButton =
      layout::Bind(window, "ChangeNameButton", "Change nick name", profile, [](qn_UserProfile& p) {
        if (p.ChangeNameWindow) {
          p.ChangeNameWindow->SetActive(true);
        }
      })->gameObject();

  // The nick-name and settings panels open beside the profile window, over it, and close with it
  // (OnProfile); they cover none of it.
  engine::GameObject* name = layout::Panel(o, "ChangeNameWindow", false);
  profile->ChangeNameWindow = name;
  layout::Layer(name, layout::kWindow + 1, /*blocksRaycasts=*/false);
  profile->CurrentPassNick = layout::Field(name, "CurrentPassNick", Type::Password);
  profile->NewNickInput = layout::Field(name, "NewNickInput");
  layout::Bind(name, "ChangeName", "Save", profile, [](qn_UserProfile& p) { p.ChangeName(); });

  engine::GameObject* settings = layout::Panel(o, "SettingsWindow", false);
  profile->SettingsWindow = settings;
  layout::Layer(settings, layout::kWindow + 1, /*blocksRaycasts=*/false);
  profile->CurrentPassInput = layout::Field(settings, "CurrentPassInput", Type::Password);
  profile->NewPassInput = layout::Field(settings, "NewPassInput", Type::Password);
  profile->RePassInput = layout::Field(settings, "RePassInput", Type::Password);
  layout::Bind(settings, "ChangePass", "Change password", profile,
               [](qn_UserProfile& p) { p.ChangePass(); });

  engine::GameObject* success = layout::Popup(o, "SuccessWindow", layout::kMessage);
  profile->SuccessWindow = success;
  layout::Label(success, "SuccessText", "Saved.");
  layout::Bind(success, "SuccessWindow.SetActive(false)", "OK", profile,
               [](qn_UserProfile& p) { p.SuccessWindow->SetActive(false); });
}

}  // namespace

void BuildLobbyScene(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateObject("Lobby");
  auto* lobby = root->AddComponent<kit::Lobby>();
  LayOutLobbyStore(root, *lobby);

  auto* profile = root->AddChild("qn_UserProfile")->AddComponent<qn_UserProfile>();
  engine::GameObject* o = profile->gameObject();
  // The bar opens and closes the profile window, so it stays above the windows.
  engine::GameObject* bar = layout::Panel(o, "ProfileBar", true);
  layout::Layer(bar, layout::kBar, /*blocksRaycasts=*/false);
  profile->NameText = layout::Label(bar, "NameText", "");
  profile->BarCoinsText = layout::Label(bar, "BarCoinsText", "");
  layout::Bind(bar, "OnProfile", "Profile", profile, [](qn_UserProfile& p) { p.OnProfile(); });
  layout::Bind(bar, "OpenRanking", "Ranking", profile, [](qn_UserProfile& p) { p.OpenRanking(); });
  layout::Bind(bar, "SignOut", "Sign out", profile, [](qn_UserProfile& p) { p.SignOut(); });
  LayOutProfileWindow(o, profile);

  // Into a match from the lobby, under its windows.
  layout::Button(root, "LoadMatch", "Play match",
                 [] { engine::Engine::Current()->LoadSceneAsync(std::string("Match")); });

  auto* ranking = root->AddChild("RankingWindow")->AddComponent<kit::RankingWindow>();
  engine::GameObject* window = layout::Popup(ranking->gameObject(), "Window", layout::kWindow);
  ranking->Window = window;
  layout::Label(window, "RankingTitle", "Ranking");
  layout::Bind(window, "Close", "Close", ranking, [](kit::RankingWindow& r) { r.Close(); });
}

}  // namespace fpsclient
