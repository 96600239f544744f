/*
 * Builds the login scene on one root object that carries qn_LoginPro: eight numbered panels, the
 * forms inside them, the popups and notices over them, and the support window. The builders create
 * components and widgets and store the widgets in the components' fields; taps come back through
 * Bind as calls on the form, the login or the support component. Panels are switched by number, so
 * the order in which LayOutPanels pushes them is shared by the PanelButton calls. The support
 * window also listens to the login's OnLogin and OnLogOut events, which is why LayOutSupport is
 * handed the login component.
 */
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/kit/ban_check.h"
#include "fpsclient/kit/change_password_form.h"
#include "fpsclient/kit/reset_form.h"
#include "fpsclient/kit/sign_in_form.h"
#include "fpsclient/kit/sign_up_form.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/login/qn_user_support.h"
#include "fpsclient/login/qn_vessa_loading_window.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/scenes/layout.h"
#include "fpsclient/scenes/scenes.h"

namespace fpsclient {

namespace {

using Type = engine::InputField::ContentType;
// Length given to the animator's "change" state in LayOutScreen.
constexpr float kPanelChangeSeconds = 0.5f;

// A button that shows another panel of the login screen, named after the call it makes.
void PanelButton(engine::GameObject* parent, qn_LoginPro* login, int panel,
                 const std::string& label) {
  // The number is captured by value, so each button keeps its own. It is the panel's position in
  // login->Panels, and it also becomes part of the object's name, as in "ChangePanel(1)".
  layout::Bind(parent, "ChangePanel(" + std::to_string(panel) + ")", label, login,
               [panel](qn_LoginPro& l) { l.ChangePanel(panel); });
}

// A form inside a panel's column: its own widgets in a column as high as they need.
engine::GameObject* Form(engine::GameObject* form, float height) {
  // The outer column places the form but does not work out its height, so the caller adds it up:
  // the widgets' heights plus one kGap fewer than there are widgets. The inner column has no
  // padding, so nothing else counts. A widget added to a form needs its height and a gap added to
  // the caller's sum.
  layout::Size(form, layout::kWidth, height);
  layout::Column(form, 0);
  return form;
}

// A panel of the screen: its title, then its widgets in a column down the middle.
void Screenful(engine::GameObject* panel, const std::string& title) {
  // The padding is left, right, top, bottom; the column keeps its default gap. The title is made
  // first and so heads the column, and its name comes from the panel's, as in "Panel0Title".
  layout::Column(panel, 0)->padding = {layout::kMargin, layout::kMargin, 160, 60};
  layout::Title(panel, panel->name + "Title", title);
}

// The form sits on the sign-in panel, but two of its texts belong to the signed-in panel. They
// join that panel's column here, before LayOutSignedIn adds its own widgets, and so stand right
// under the title; swapping the two calls in LayOutPanels would move them to the bottom.
void LayOutSignIn(engine::GameObject* panel, qn_LoginPro* login, engine::GameObject* signedIn) {
  auto* form = panel->AddChild("SignIn")->AddComponent<kit::SignInForm>();
  // Two fields, 90 for the toggle, the button and three gaps: 240 + 90 + 130 + 84 = 544. The
  // buttons below go on the panel itself and do not count.
  engine::GameObject* o = Form(
      form->gameObject(), 2 * layout::kFieldHeight + 90 + layout::kButtonHeight + 3 * layout::kGap);
  form->SignInUserName = layout::Field(o, "SignInUserName", "User name");
  form->SignInPassword = layout::Field(o, "SignInPassword", "Password", Type::Password);
  form->RememberMe = layout::Toggle(o, "RememberMe", "Remember me");
  layout::Bind(o, "SignInAccount", "Sign in", form, [](kit::SignInForm& f) { f.SignInAccount(); });
  form->SignedInName = layout::Label(signedIn, "SignedInName", "");
  form->SignedInStats = layout::Label(signedIn, "SignedInStats", "");
  PanelButton(panel, login, 1, "Create an account");
  PanelButton(panel, login, 6, "Forgot your password?");
  PanelButton(panel, login, 5, "Change password");
  login->GuestButton = layout::Bind(panel, "GuestButton", "Play as guest", login,
                                    [](qn_LoginPro& l) { l.PlayAsGuest(); });
}

void LayOutSignUp(engine::GameObject* panel, qn_LoginPro* login) {
  auto* form = panel->AddChild("SignUpForm")->AddComponent<kit::SignUpForm>();
  // Five fields, one button and five gaps: 600 + 130 + 140 = 870.
  engine::GameObject* o =
      Form(form->gameObject(), 5 * layout::kFieldHeight + layout::kButtonHeight + 5 * layout::kGap);
  form->SignUpUserName = layout::Field(o, "SignUpUserName", "User name");
  form->SignUpNickName = layout::Field(o, "SignUpNickName", "Nick name");
  form->SignUpPassword = layout::Field(o, "SignUpPassword", "Password", Type::Password);
  form->SignUpRePassword = layout::Field(o, "SignUpRePassword", "Password again", Type::Password);
  form->SignUpEmail = layout::Field(o, "SignUpEmail", "E-mail address", Type::EmailAddress);
  layout::Bind(o, "SignUpAccount", "Sign up", form, [](kit::SignUpForm& f) { f.SignUpAccount(); });
  layout::Bind(panel, "ShowTerms(true)", "Terms and conditions", login,
               [](qn_LoginPro& l) { l.ShowTerms(true); });
  PanelButton(panel, login, 0, "Back to sign in");
}

void LayOutSignedIn(engine::GameObject* panel, qn_LoginPro* login) {
  login->LoginSuccessText = layout::Label(panel, "LoginSuccessText", "");
  layout::Bind(panel, "Continue", "Continue", login, [](qn_LoginPro& l) { l.Continue(); });
  // AdminPanelButon and ClanButton take the button's object, while GuestButton on the sign-in
  // panel takes the Button itself.
  login->AdminPanelButon =
      layout::Bind(panel, "AdminPanelButon", "Administration", login, [](qn_LoginPro& l) {
        l.LoadAdminPanel();
      })->gameObject();
  login->ClanButton = layout::Bind(panel, "ClanButton", "Clans", login, [](qn_LoginPro& l) {
                        l.LoadClanMenu();
                      })->gameObject();
  PanelButton(panel, login, 5, "Change password");
  layout::Bind(panel, "SignOut", "Sign out", login, [](qn_LoginPro& l) { l.SignOut(); });
}

void LayOutChangePassword(engine::GameObject* panel, qn_LoginPro* login) {
  auto* form = panel->AddChild("ChangePasswordForm")->AddComponent<kit::ChangePasswordForm>();
  // Three fields, one button and three gaps: 360 + 130 + 84 = 574.
  engine::GameObject* o =
      Form(form->gameObject(), 3 * layout::kFieldHeight + layout::kButtonHeight + 3 * layout::kGap);
  form->ChangeCurrentPassword =
      layout::Field(o, "ChangeCurrentPassword", "Current password", Type::Password);
  form->ChangeNewPassword = layout::Field(o, "ChangeNewPassword", "New password", Type::Password);
  form->ChangeRePassword =
      layout::Field(o, "ChangeRePassword", "New password again", Type::Password);
  layout::Bind(o, "ChangeAccountPassword", "Change password", form,
               [](kit::ChangePasswordForm& f) { f.ChangeAccountPassword(); });
  PanelButton(panel, login, 3, "Back");
}

// One form serves two panels: the first asks for a key, the second uses it. Its component
// therefore sits on an object under the root and not on either panel, so it stays active whichever
// of the two is shown, and the user name typed on the first panel is still within its reach on the
// second.
void LayOutReset(engine::GameObject* root, engine::GameObject* askPanel,
                 engine::GameObject* keyPanel, qn_LoginPro* login) {
  auto* form = root->AddChild("ResetForm")->AddComponent<kit::ResetForm>();
  form->ResetUserName = layout::Field(askPanel, "ResetUserName", "User name");
  form->ResetEmail = layout::Field(askPanel, "ResetEmail", "E-mail address", Type::EmailAddress);
  layout::Bind(askPanel, "SendResetKey", "Send me a reset key", form,
               [](kit::ResetForm& f) { f.SendResetKey(); });
  PanelButton(askPanel, login, 0, "Back to sign in");
  form->ResetKey = layout::Field(keyPanel, "ResetKey", "Reset key from the e-mail");
  form->ResetNewPassword =
      layout::Field(keyPanel, "ResetNewPassword", "New password", Type::Password);
  form->ResetRePassword =
      layout::Field(keyPanel, "ResetRePassword", "New password again", Type::Password);
  layout::Bind(keyPanel, "SetNewPassword", "Set the new password", form,
               [](kit::ResetForm& f) { f.SetNewPassword(); });
  PanelButton(keyPanel, login, 6, "Ask for a new key");
}

// Creates the panels before filling them, because some builders need two at once: sign-in writes
// on panel 3, and the reset form spans 6 and 7. The reset form's object goes under root, outside
// the panels.
void LayOutPanels(engine::GameObject* root, qn_LoginPro* login) {
  engine::GameObject* panels = root->AddChild("Panels");
  panels->rect = layout::Fill();
  const char* const titles[] = {
      "Sign in",    "Create an account", "Activate your account", "Signed in",
      "Registered", "Change password",   "Forgot your password?", "Set a new password"};
  engine::GameObject* p[8];
  // The loop, the array and the titles must agree on eight entries. Panel 0 alone starts shown. A
  // new panel belongs at the end: inserting one earlier shifts the numbers that the PanelButton
  // calls and the p[...] lines below use.
  for (int i = 0; i < 8; ++i) {
    p[i] = layout::Panel(panels, "Panel" + std::to_string(i), i == 0);
    Screenful(p[i], titles[i]);
    login->Panels.push_back(p[i]);
  }
  LayOutSignIn(p[0], login, p[3]);
  LayOutSignUp(p[1], login);
  // Twice the usual label height, to give the sentence room for a second line.
  layout::Label(p[2], "NotActiveText", "Open the link in the e-mail we sent to activate it.")
      ->gameObject()
      ->rect.sizeDelta.y = 140;
  PanelButton(p[2], login, 0, "Back to sign in");
  LayOutSignedIn(p[3], login);
  layout::Label(p[4], "RegisteredText", "Your account is ready.");
  PanelButton(p[4], login, 0, "Sign in");
  LayOutChangePassword(p[5], login);
  LayOutReset(root, p[6], p[7], login);
}

// A text in the middle of a screen that ends the player's input.
void Notice(engine::GameObject* screen, const std::string& name, const std::string& text) {
  // The popup passed in has no layout group, so the rectangle set here is what places the text.
  engine::Text* notice = layout::Label(screen, name, text);
  layout::Place(notice, layout::Box(0.5f, 0.5f, 0, 0, layout::kWidth, 300));
  layout::Style(notice, 48, engine::TextAnchor::MiddleCenter);
}

// Adds what lies outside the panels. The popups start hidden, and their order decides what covers
// what: the terms at 10, the busy indicators at 30, the outdated and ban screens at 50, the fade
// at 60.
void LayOutScreen(engine::GameObject* root, qn_LoginPro* login) {
  login->LoadingUI = layout::Popup(root, "LoadingUI", layout::kLoading);
  layout::Spinner(login->LoadingUI.get(), "LoadingIcon");
  engine::GameObject* terms = layout::Popup(root, "TermsAndConditions", layout::kWindow);
  login->TermsAndConditions = terms;
  // The column needs 50 + 200 + 28 + 130 + 50 = 458 of the 520.
  layout::Place(terms, layout::Box(0.5f, 0.5f, 0, 0, layout::kWidth, 520));
  layout::Column(terms, 50);
  layout::Label(terms, "TermsText", "Play fair. Be kind. Have fun.")
      ->gameObject()
      ->rect.sizeDelta.y = 200;
  layout::Bind(terms, "ShowTerms(false)", "Close", login,
               [](qn_LoginPro& l) { l.ShowTerms(false); });
  engine::GameObject* outdated = layout::Popup(root, "OutdatedUI", layout::kFinal);
  login->OutdatedUI = outdated;
  Notice(outdated, "OutdatedText", "Please update the game to play online.");
  login->PanelAnim = root->AddChild("PanelAnim")->AddComponent<engine::Animator>();
  login->PanelAnim->stateLengths["change"] = kPanelChangeSeconds;
  login->LogText = layout::Label(root, "LogText", "");
  // A negative y counts from the bottom: the log line ends 200 above the screen's lower edge, from
  // 1610 to 1720 on a 1920 high screen.
  layout::Place(login->LogText.get(), layout::Band(-200, 110));
  layout::Style(login->LogText.get(), engine::Text::kDefaultFontSize,
                engine::TextAnchor::MiddleCenter);
  engine::GameObject* fade = root->AddChild("FadeAlpha");
  layout::Layer(fade, layout::kFade, /*blocksRaycasts=*/false);
  login->FadeAlpha = fade->AddComponent<engine::CanvasGroup>();
  // Starts fully transparent; being the topmost layer, it would otherwise hide the whole screen
  // from the start.
  login->FadeAlpha->alpha = 0;

  auto* window = root->AddChild("qn_VessaLoadingWindow")->AddComponent<qn_VessaLoadingWindow>();
  window->gameObject()->rect = layout::Fill();
  // The component's object stays active and its child "content" is what gets shown or hidden.
  // BanCheck below is built the same way with BanScreen.
  engine::GameObject* content = layout::Popup(window->gameObject(), "content", layout::kLoading);
  window->content = content;
  layout::Spinner(content, "LoadingIcon");
  window->middleText = layout::Label(content, "middleText", "Loading...");
  // 200 below the middle, so that the text does not lie on the centre of the screen.
  layout::Place(window->middleText.get(), layout::Box(0.5f, 0.5f, 0, 200, layout::kWidth, 100));
  layout::Style(window->middleText.get(), 48, engine::TextAnchor::MiddleCenter);

  auto* ban = root->AddChild("BanCheck")->AddComponent<kit::BanCheck>();
  ban->gameObject()->rect = layout::Fill();
  engine::GameObject* banScreen = layout::Popup(ban->gameObject(), "BanScreen", layout::kFinal);
  ban->BanScreen = banScreen;
  Notice(banScreen, "BanText", "This account or device is banned.");
}

void LayOutSupport(engine::GameObject* root, qn_LoginPro* login) {
  auto* support = root->AddChild("qn_UserSupport")->AddComponent<qn_UserSupport>();
  engine::GameObject* o = support->gameObject();
  o->rect = layout::Fill();
  layout::Bind(o, "Show", "Support", support, [](qn_UserSupport& s) { s.Show(); });
  layout::Place(o->Find("Show"), layout::Box(1, 0, -30, 30, 260, 100));
  // The window slides in from beside the screen and covers nothing of it; what covers its form
  // (the sign-in notice, the busy indicator) covers the window alone. Slid away it is one screen
  // width to the right, out of the frame, and it slides that far in about a fifth of a second.
  engine::GameObject* w = o->AddChild("WindowTransform");
  support->WindowTransform = w;
  layout::Layer(w, layout::kWindow, /*blocksRaycasts=*/false);
  support->WindowSize = engine::kPortraitScreen.x;
  support->ShowSpeed = 600;
  // The whole rectangle is assigned first and shifted after; the other way round the assignment
  // would wipe out the shift. The top inset of 160 keeps the window clear of the Show button,
  // which ends at 130.
  w->rect = layout::Inset(0, 160, 0, 0);
  w->rect.anchoredPosition.x = support->WindowSize;
  layout::Column(w, layout::kMargin);
  layout::Title(w, "SupportTitle", "Write to the staff");
  support->TitleInput = layout::Field(w, "TitleInput", "Title (3 characters or more)");
  support->ContentInput = layout::Field(w, "ContentInput", "Your message (14 characters or more)");
  support->ContentInput->gameObject()->rect.sizeDelta.y = 300;
  for (auto* field : {support->TitleInput.get(), support->ContentInput.get()}) {
    // Both fields run the same check on a change of either text. The listener holds a Ref instead
    // of the bare pointer, so a change reported after the component is gone does nothing.
    engine::Ref<qn_UserSupport> ref = support;
    field->onValueChanged.AddPersistentListener([ref](const std::string&) {
      if (qn_UserSupport* s = ref.get()) s->CheckTexts();
    });
  }
  support->SummitButton =
      layout::Bind(w, "Send", "Send", support, [](qn_UserSupport& s) { s.Send(); });
  engine::GameObject* reply = layout::Panel(w, "ReplyWindow", true);
  support->ReplyWindow = reply;
  // Two texts of 120, the button and two gaps: 240 + 130 + 56 = 426. The texts get their 120 in
  // the loop below, so the two numbers have to change together.
  layout::Size(reply, layout::kWidth, 2 * 120 + layout::kButtonHeight + 2 * layout::kGap);
  layout::Column(reply, 0);
  support->MessageText = layout::Label(reply, "MessageText", "");
  support->ReplyText = layout::Label(reply, "ReplyText", "");
  for (engine::Text* text : {support->MessageText.get(), support->ReplyText.get()})
    text->gameObject()->rect.sizeDelta.y = 120;
  support->CloseButton = layout::Bind(reply, "CloseTicket", "Close ticket", support,
                                      [](qn_UserSupport& s) { s.CloseTicket(); });
  support->Loading = layout::Popup(w, "Loading", layout::kLoading);
  layout::Spinner(support->Loading.get(), "LoadingIcon");
  // Shown from the start, since nobody has signed in when the scene is built. At 11 it covers the
  // form at 10 but stays under the window's busy indicator at 30.
  engine::GameObject* block = layout::Popup(w, "LoginBlock", layout::kWindow + 1, /*shown=*/true);
  support->LoginBlock = block;
  Notice(block, "LoginBlockText", "Sign in to write to the staff.");

  engine::Ref<qn_UserSupport> ref = support;
  // Login and support are separate components, and these events are their link here. The Ref lets
  // the login outlive the support object: the listener then finds nothing to call.
  login->OnLogin.AddPersistentListener([ref] {
    if (qn_UserSupport* s = ref.get()) s->OnLogin();
  });
  login->OnLogOut.AddPersistentListener([ref] {
    if (qn_UserSupport* s = ref.get()) s->OnLogOut();
  });
}

}  // namespace

void BuildLoginScene(engine::Scene& scene) {
  engine::GameObject* root = scene.CreateObject("qn_LoginPro");
  layout::Screen(root);
  auto* login = root->AddComponent<qn_LoginPro>();
  // Stores a function that makes the store object, and does not run it here. It captures nothing
  // and asks for the current engine when called, so it does not depend on this scene's objects;
  // each call creates a new object.
  login->DataBaseTemplate = [] {
    engine::GameObject* store = engine::Engine::Current()->CreateObject("qn_DataBase");
    store->AddComponent<qn_DataBase>();
    return store;
  };
  LayOutPanels(root, login);
  LayOutScreen(root, login);
  LayOutSupport(root, login);
}

}  // namespace fpsclient
