/*
 * Builds the lobby's object tree: the profile bar, the windows opened from it and the ranking
 * window, with the store part left to LayOutLobbyStore. BuildLobbyScene adds the components, then
 * fills their fields with the widgets it makes, so a component reaches its texts and inputs
 * through those fields. Control runs the other way through Bind, whose buttons call an operation
 * of the component while it lives. The windows built here start hidden and sit below the object
 * carrying their component, so hiding one leaves the component's own object active.
 */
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

// Under the profile bar, which stays above the windows.
constexpr float kUnderBar = layout::kBarHeight + 20;

// Expects o to be the profile component's object, stretched over the screen, because the insets
// below are measured from its edges. On a 1920 high screen the profile window runs from 320 to
// 1200 and the two panels under it from 1240 to 1880, so a change to one inset has to be matched
// in the other.
void LayOutProfileWindow(engine::GameObject* o, qn_UserProfile* profile) {
  engine::GameObject* window = layout::Popup(o, "ProfileWindow", layout::kWindow);
  profile->ProfileWindow = window;
  layout::Place(window, layout::Inset(40, kUnderBar, 40, 720));
  layout::Column(window, 40, 12);
  profile->ProfileNameText = layout::Label(window, "ProfileNameText", "");
  profile->ScoreText = layout::Label(window, "ScoreText", "");
  profile->KillsText = layout::Label(window, "KillsText", "");
  profile->DeathsText = layout::Label(window, "DeathsText", "");
  profile->PlayTimeText = layout::Label(window, "PlayTimeText", "");
  profile->CoinsText = layout::Label(window, "CoinsText", "");
  engine::GameObject* clan = layout::Panel(window, "ClanPanel", true);
  // A panel is stretched over its parent by default; as a child of the column it needs a size of
  // its own, here that of one line of text, which ClanText then fills.
  layout::Size(clan, layout::kWidth, layout::kLabelHeight);
  profile->ClanText = layout::Label(clan, "ClanText", "");
  layout::Place(profile->ClanText.get(), layout::Fill());
  profile->LogText = layout::Label(window, "LogText", "");
  layout::Bind(window, "OnSettings", "Settings", profile,
               [](qn_UserProfile& p) { p.OnSettings(); });
  // The field takes the button's object, not the Button that Bind returns. ChangeNameWindow is
  // filled further down, so the operation reads it at the tap instead of capturing it here.
  profile->ChangeNameButton =
      layout::Bind(window, "ChangeNameButton", "Change nick name", profile, [](qn_UserProfile& p) {
        if (p.ChangeNameWindow) {
          p.ChangeNameWindow->SetActive(true);
        }
      })->gameObject();

  // The nick-name and settings panels open beside the profile window, over it, and close with it
  // (OnProfile); they cover none of it.
  // Both under the profile window.
  const engine::RectTransform beside = layout::Inset(40, 1240, 40, 40);
  engine::GameObject* name = layout::Panel(o, "ChangeNameWindow", false);
  profile->ChangeNameWindow = name;
  // Order 11: over the profile window at 10, still under the profile bar at 15.
  layout::Layer(name, layout::kWindow + 1, /*blocksRaycasts=*/false);
  layout::Place(name, beside);
  layout::Column(name, 40, 20);
  profile->CurrentPassNick = layout::Field(name, "CurrentPassNick", "Password", Type::Password);
  profile->NewNickInput = layout::Field(name, "NewNickInput", "New nick name");
  layout::Bind(name, "ChangeName", "Save", profile, [](qn_UserProfile& p) { p.ChangeName(); });

  engine::GameObject* settings = layout::Panel(o, "SettingsWindow", false);
  profile->SettingsWindow = settings;
  layout::Layer(settings, layout::kWindow + 1, /*blocksRaycasts=*/false);
  layout::Place(settings, beside);
  layout::Column(settings, 40, 20);
  profile->CurrentPassInput =
      layout::Field(settings, "CurrentPassInput", "Current password", Type::Password);
  profile->NewPassInput = layout::Field(settings, "NewPassInput", "New password", Type::Password);
  profile->RePassInput =
      layout::Field(settings, "RePassInput", "New password again", Type::Password);
  layout::Bind(settings, "ChangePass", "Change password", profile,
               [](qn_UserProfile& p) { p.ChangePass(); });

  engine::GameObject* success = layout::Popup(o, "SuccessWindow", layout::kMessage);
  profile->SuccessWindow = success;
  // The height holds the column: 50 of padding, a 70 line, a gap of 28, a 130 button and 50 again
  // make 328 of the 400.
  layout::Place(success, layout::Box(0.5f, 0.5f, 0, 0, 800, 400));
  layout::Column(success, 50);
  layout::Style(layout::Label(success, "SuccessText", "Saved."), 48,
                engine::TextAnchor::MiddleCenter);
  layout::Bind(success, "SuccessWindow.SetActive(false)", "OK", profile,
               [](qn_UserProfile& p) { p.SuccessWindow->SetActive(false); });
}

}  // namespace

void BuildLobbyScene(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateObject("Lobby");
  layout::Screen(root);
  auto* lobby = root->AddComponent<kit::Lobby>();
  LayOutLobbyStore(root, *lobby);

  auto* profile = root->AddChild("qn_UserProfile")->AddComponent<qn_UserProfile>();
  engine::GameObject* o = profile->gameObject();
  o->rect = layout::Fill();
  // The bar opens and closes the profile window, so it stays above the windows, at the top of
  // the screen: the name and the account's coins, and three buttons under them.
  engine::GameObject* bar = layout::Panel(o, "ProfileBar", true);
  layout::Layer(bar, layout::kBar, /*blocksRaycasts=*/false);
  layout::Place(bar, layout::Band(0, layout::kBarHeight, 0));
  profile->NameText = layout::Label(bar, "NameText", "");
  // The top line of the bar is shared out by hand: the name from 60 to 580, the coins' caption
  // from 580 to 830, the number from 850 to 1020. Widening one of them makes it run into its
  // neighbour.
  layout::Place(profile->NameText.get(), layout::Box(0, 0, layout::kMargin, 30, 520, 90));
  layout::Style(profile->NameText.get(), 56);
  // The account's coins on the login server, named apart from the purse's under the bar.
  layout::Place(layout::Style(layout::Label(bar, "BarCoinsLabel", "Account coins"),
                              layout::kSmallFontSize, engine::TextAnchor::MiddleRight),
                layout::Box(1, 0, -250, 30, 250, 90));
  profile->BarCoinsText = layout::Label(bar, "BarCoinsText", "");
  layout::Place(profile->BarCoinsText.get(), layout::Box(1, 0, -layout::kMargin, 30, 170, 90));
  layout::Style(profile->BarCoinsText.get(), 48, engine::TextAnchor::MiddleRight);
  layout::Bind(bar, "OnProfile", "Profile", profile, [](qn_UserProfile& p) { p.OnProfile(); });
  layout::Bind(bar, "OpenRanking", "Ranking", profile, [](qn_UserProfile& p) { p.OpenRanking(); });
  layout::Bind(bar, "SignOut", "Sign out", profile, [](qn_UserProfile& p) { p.SignOut(); });
  // Three buttons and two gaps fill the width inside the margins: (960 - 56) / 3 is about 301, so
  // they start at about 60, 389 and 719, and the last ends at 1020.
  const float third = (layout::kWidth - 2 * layout::kGap) / 3;
  int i = 0;
  for (const char* button : {"OnProfile", "OpenRanking", "SignOut"}) {
    // The buttons are found again by object name, so the names in this list must match those given
    // to Bind above. They end at 140 + 120 = 260, inside the bar's 300.
    layout::Place(
        bar->Find(button),
        layout::Box(0, 0, layout::kMargin + i++ * (third + layout::kGap), 140, third, 120));
  }
  LayOutProfileWindow(o, profile);

  // Into a match from the lobby, under its windows.
  layout::Button(root, "LoadMatch", "Play match",
                 [] { engine::Engine::Current()->LoadSceneAsync(std::string("Match")); });

  auto* ranking = root->AddChild("RankingWindow")->AddComponent<kit::RankingWindow>();
  ranking->gameObject()->rect = layout::Fill();
  engine::GameObject* window = layout::Popup(ranking->gameObject(), "Window", layout::kWindow);
  ranking->Window = window;
  // Starts at 320, just below the bar, so the bar's buttons stay in reach while the ranking is
  // open.
  layout::Place(window, layout::Inset(40, kUnderBar, 40, 40));
  layout::Column(window, 40);
  layout::Title(window, "RankingTitle", "Ranking");
  layout::Bind(window, "Close", "Close", ranking, [](kit::RankingWindow& r) { r.Close(); });
}

}  // namespace fpsclient
