#pragma once
// The game's scenes, laid out in code, and the build list that numbers them.
//
//   0 "Start"               InitializePlaymakerAds, Navigation (loads index 1 about 2 s after
//                           start)
//   1 "MainMenu"            the main-menu screen (below)
//   2 "TutorialMode"        TutorialSequence: after 3 s of game time stores
//                           "TutorialComplete" = 1 and loads "MainMenu"
//   3 "TrainSelectionPage"  loaded after an accepted game bet or a granted game session;
//                           LoadLogin leads to "Login"
//   4 "Login"               the login server's screen (below)
//   5 "Lobby"               the after-sign-in scene: the kit's lobby with the armory and the
//                           coin shop (store_layout.h), the profile window and the ranking window
//   6 "Match"               a small match (below)
//   7 "AdminPanel", 8 "ClanMenu"   stand-ins with a title text
//
// The main menu's objects are named after the UIManager members and operations that use them, so
// a screen is addressed by name ("usernamePotrait", "OnLoginButtonClick", "loginPromptText",
// "matchDetailsParent/#2/winIndicatorText"):
//
//   APIController        baseURL and apiKey from the deployment settings
//   APIManager           survives scene loads; a later main menu reuses it, so a signed-in
//                        player comes back to the profile canvas (match history re-requested)
//   UIManager, OrientationManager (follows the device)
//   loginCanvas          enabled
//     loginPanel         shown: usernamePotrait, passwordPotrait, OnLoginButtonClick,
//                        ShowRegisterPanel, ShowForgotPasswordPopup
//     registerPanel      hidden: phoneNumberText, passwordText, fullNameText, emailIdText,
//                        OnSignUpButtonClick, ShowLoginPanel
//     verifyOTPPanel     hidden: OTPText, VerifyOTPButton, CloseVerifyOTPPanel
//     forgotPasswordPopup  hidden: ForgotPasswordMailText, ForgotPassword, CloseForgotPasswordPopup
//   userProfileCanvas    disabled
//     profilePanel       profile_fullNameText, profile_balanceText, profile_levelText,
//                        profile_gamesPlayedText, LoadGame, OnLogoutButtonClick, OpenWebSite,
//                        SendMail
//     matchList/matchDetailsParent   one row per match ("MatchDetails": winIndicatorText,
//                        vsIndicatorText, winAmountText, entryFeeText, playedOnText), 210 high each
//     withdrawPanel      beneficiaryNameText, bankNameText, bankAccountNumberText, ifscCodeText,
//                        amountText, Withdraw
//     NativeAds          NativeAdsActivator with NativeAds1, NativeAds2, NativeAds3
//   popupCanvas          enabled, above both: the popups used on either canvas
//     loginErrorPopup    hidden: loginPromptText, CloseLoginErrorPopup
//     loadingPopup       hidden: loadingIcon (RotateIcon, the spinner's picture)
//     newVersionPopup    hidden: newVersionText, NewVersionOpen, QuitApp
//
// Every button object carries a Text with its label.
//
// Popups, windows and busy indicators are canvases of their own, drawn at the orders of layout.h;
// while shown, each takes the taps meant for what it covers (engine::CheckTap). The main menu:
// verifyOTPPanel and forgotPasswordPopup over the login canvas, loginErrorPopup over those,
// loadingPopup over every message, newVersionPopup over the loading popup. The login screen:
// TermsAndConditions over the panels, LoadingUI and the loading window's content over the screen
// and the support window, OutdatedUI and BanScreen over everything; the support window covers
// nothing, its LoginBlock and Loading cover the window alone; FadeAlpha takes no taps. The lobby:
// armoryWindow, shopWindow, ProfileWindow and RankingWindow/Window over LobbyBar; ProfileBar over
// the windows (it opens and closes the profile); ChangeNameWindow and SettingsWindow beside the
// profile window, covering none of it; SuccessWindow over everything; notEnoughCoins over the
// armory and loadingOverlay over the shop alone; the shop's notificationPanel takes no taps.
//
// The match, by object name:
//   MatchManager         the kit's match manager (actors by name) and match screen
//   ObjectPool           two parked Decals; Decals/Decal one on the wall (back to the pool 5 s
//                        after the scene starts)
//   Player               tagged "Player", health 100, team Team1; FPArms (its material takes the
//                        team's texture "arms_delta"); PlayerAnimator (its layer-1 state "Reload"
//                        carries the reload event, logged as "PlayerAnimator reload started")
//   Bots                 three bots named from the game's random names, and the practice bot
//                        "Bot" with health 63.8
//   JumpPad              a trigger at (0, 0, 12): force 14, sound "jump_pad"
//   MatchMusic           "match_theme", faded in from silence over 1 s
//   MatchCanvas          Team1Label, Team2Label (team names in team colours); KillCam (hidden):
//                        KillerNameText, KillerHealthText, GunNameText, GunImage,
//                        KillCamSpectatingText; Team1Emblem, Team2Emblem, PlayerHealthBar and
//                        PlayerHealthText, Actors (a text per actor: its name and health),
//                        KillFeed ("KILLER [GUN] you" per death), MusicVolume (a meter of the
//                        music's volume), LeaveMatch (back to "Lobby")
//
// The login screen ("Login"), named after the qn_LoginPro members and the operations of the
// controller and the kit's forms (a panel button is named after its call, "ChangePanel(6)"):
//
//   qn_LoginPro
//     Panels/Panel0      SignIn (SignInUserName, SignInPassword, RememberMe, SignInAccount),
//                        ChangePanel(1), ChangePanel(6), ChangePanel(5), GuestButton
//     Panels/Panel1      SignUpForm (SignUpUserName, SignUpNickName, SignUpPassword,
//                        SignUpRePassword, SignUpEmail, SignUpAccount), ShowTerms(true)
//     Panels/Panel2      not active yet; Panel3 LoginSuccessText, SignedInName, SignedInStats,
//                        Continue, AdminPanelButon, ClanButton, ChangePanel(5), SignOut
//     Panels/Panel4      registered; Panel5 ChangePasswordForm (ChangeCurrentPassword,
//                        ChangeNewPassword, ChangeRePassword, ChangeAccountPassword)
//     Panels/Panel6      ResetUserName, ResetEmail, SendResetKey; Panel7 ResetKey,
//                        ResetNewPassword, ResetRePassword, SetNewPassword (the ResetForm)
//     LoadingUI, TermsAndConditions, OutdatedUI, PanelAnim ("change" 0.5 s), LogText, FadeAlpha
//     qn_VessaLoadingWindow/content/middleText, BanCheck/BanScreen
//     qn_UserSupport     Show, WindowTransform (TitleInput, ContentInput, Send, ReplyWindow
//                        (MessageText, ReplyText, CloseTicket), Loading, LoginBlock)
//
// The lobby ("Lobby"): Lobby, qn_UserProfile (ProfileBar: NameText, BarCoinsText, OnProfile,
// OpenRanking, SignOut; ProfileWindow: ProfileNameText, ScoreText, KillsText, DeathsText,
// PlayTimeText, CoinsText, ClanPanel/ClanText, LogText, OnSettings, ChangeNameButton;
// ChangeNameWindow: CurrentPassNick, NewNickInput, ChangeName; SettingsWindow: CurrentPassInput,
// NewPassInput, RePassInput, ChangePass; SuccessWindow), RankingWindow/Window.
// Lobby/LoadMatch leads to "Match".
//
// Every busy indicator carries the spinner's picture, an image of the sprite "loading_icon".

#include <vector>

#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/scene.h"

namespace fpsclient {

std::vector<engine::SceneEntry> GameScenes();

void BuildStartScene(engine::Scene& scene);
void BuildMainMenuScene(engine::Scene& scene);
void BuildTutorialScene(engine::Scene& scene);
void BuildTrainSelectionScene(engine::Scene& scene);
void BuildLoginScene(engine::Scene& scene);
void BuildLobbyScene(engine::Scene& scene);
void BuildMatchScene(engine::Scene& scene);

// The match list's row template: builds one row under the parent.
engine::GameObject* BuildMatchRow(engine::GameObject* parent);

}  // namespace fpsclient
