/*
 * Lets a signed-in player send, look up and close a support ticket. Each of the three requests
 * builds on SupportForm, posts to the one support URL and is told apart by its "type" field: "1"
 * submits, "2" checks, "5" closes. BeginRequest and EndRequest bracket each of them and keep
 * `sending` and the loading sign in step. CheckTicket, started at sign-in, stores the ticket ID
 * that CloseTicketRequest later posts. The window's slide is a separate task that touches none of
 * this state.
 */
#include "fpsclient/login/qn_user_support.h"

#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/url_type.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/crypto/utf16.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/http_client.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/text_cut.h"

namespace fpsclient {

namespace {

constexpr const char* kAwaitingReply = "AWAITING FOR REPLY...";

}  // namespace

void qn_UserSupport::Awake() {
  LoginPro = qn_LoginPro::Instance();
  DataBase = qn_DataBase::Instance();
  SetActive(LoginBlock, true);
  SetActive(ReplyWindow, false);
  SetActive(Loading, false);
  // Both buttons start disabled: CheckTexts enables the submit button, and CheckTicket the close
  // button once it finds an answered ticket.
  if (SummitButton) SummitButton->interactable = false;
  if (CloseButton) CloseButton->interactable = false;
}

void qn_UserSupport::OnLogin() {
  // Fetched again because the reference taken in Awake may be missing or out of date by now, and
  // CheckTicket takes the nick name from it.
  DataBase = qn_DataBase::Instance();
  SetActive(LoginBlock, false);
  StartCoroutine(CheckTicket());
}

void qn_UserSupport::OnLogOut() {
  SetActive(LoginBlock, true);
}

void qn_UserSupport::CheckTexts() {
  if (!SummitButton) return;
  // Lengths are in UTF-16 units, not bytes: an emoji that takes two units plus one letter makes 3
  // and passes as a title.
  SummitButton->interactable = crypto::Utf16Length(TextOf(TitleInput)) >= kMinTitleLength &&
                               crypto::Utf16Length(TextOf(ContentInput)) >= kMinMessageLength;
}

void qn_UserSupport::Send() {
  qn_DataBase* store = DataBase.get();
  // BeginRequest disables the submit button, but typing can enable it again through CheckTexts, so
  // `sending` is what holds back a second post.
  if (sending || !store || !store->isLogged) return;
  if (TextOf(TitleInput).empty() || TextOf(ContentInput).empty()) return;
  StartCoroutine(SummitTicket());
}

void qn_UserSupport::CloseTicket() {
  // Disabled before the request starts, so a second click cannot post the closing twice.
  if (CloseButton) CloseButton->interactable = false;
  StartCoroutine(CloseTicketRequest());
}

void qn_UserSupport::Show() {
  ShowWindow = !ShowWindow;
  // A slide still under way is stopped first, or two tasks would push the window in opposite
  // directions. The new one carries on from the position reached.
  StopCoroutine(slide_);
  slide_ = StartCoroutine(Slide(ShowWindow));
}

std::string qn_UserSupport::NickName() const {
  const qn_DataBase* store = DataBase.get();
  return store && store->LocalUser ? store->LocalUser->NickName : std::string();
}

void qn_UserSupport::BeginRequest() {
  SetActive(Loading, true);
  if (SummitButton) SummitButton->interactable = false;
  sending = true;
}

// The submit button stays disabled here; it comes back when CheckTexts next finds both texts long
// enough.
void qn_UserSupport::EndRequest() {
  sending = false;
  SetActive(Loading, false);
}

namespace {

// A submission or a closing changes the tickets, so it goes AtMostOnce: sent twice, one ticket
// would be written twice. The check only reads.
kit::LoginPost SupportRequest(const engine::WebForm& form, engine::Delivery delivery) {
  const kit::LoginSettings* settings = kit::LoginSettings::Instance();
  return kit::LoginPost(settings ? settings->URL(URLType::Support) : "", form, delivery);
}

// Whether the server took a ticket post; a refusal's body is written as a warning.
bool TicketTaken(const engine::WebRequest& www) {
  const engine::Result<LoginReply> reply =
      ReadReply(www, {.marker = "success", .logUnmarked = false});
  if (!reply && reply.error().code == LoginReply::kUnmarked) {
    engine::Debug::LogWarning(reply.error().message);
  }
  return static_cast<bool>(reply);
}

engine::WebForm SupportForm(const std::string& nick) {
  engine::WebForm form;
  form.AddField("hash", RequestHash(nick));
  form.AddField("name", nick);
  return form;
}

}  // namespace

engine::Task qn_UserSupport::SummitTicket() {
  BeginRequest();
  engine::WebForm form = SupportForm(NickName());
  form.AddField("title", TextOf(TitleInput));
  form.AddField("content", TextOf(ContentInput));
  form.AddField("type", "1");
  auto www = co_await SupportRequest(form, engine::Delivery::AtMostOnce);

  if (TicketTaken(*www)) {
    if (qn_LoginPro* login = LoginPro.get()) login->SetLogText("Summited!");
    SetText(MessageText, TextOf(ContentInput));
    SetText(ReplyText, kAwaitingReply);
    // A ticket just sent has no reply yet, and only an answered one may be closed.
    if (CloseButton) CloseButton->interactable = false;
    SetActive(ReplyWindow, true);
  }
  www.reset();
  EndRequest();
}

engine::Task qn_UserSupport::CheckTicket() {
  BeginRequest();
  engine::WebForm form = SupportForm(NickName());
  form.AddField("type", "2");
  auto www = co_await SupportRequest(form, engine::Delivery::Repeatable);

  // An open ticket is "reply", its message, the staff's reply (empty while there is none), its ID.
  if (const engine::Result<LoginReply> reply =
          ReadReply(*www, {.marker = "reply", .inFirstField = true, .logUnmarked = false})) {
    const std::vector<std::string>& fields = reply->fields();
    // The ID is the last of the four fields, so reading it first also shows that fields 1 and 2
    // exist. Fields "reply", "Help me", "" and "12" give ID 12 and a ticket still awaiting its
    // answer.
    const engine::Result<int> id = reply->Number(3);
    if (!id) {
      // A ticket without its ID could never be closed: show nothing rather than half of it.
      engine::Debug::LogWarning("Ticket check reply not understood: " + reply->text());
    } else {
      SetText(MessageText, engine::ForScreen(fields[1], kShownTicketCharacters));
      if (fields[2].empty()) {
        SetText(ReplyText, kAwaitingReply);
      } else {
        if (CloseButton) CloseButton->interactable = true;
        SetText(ReplyText, engine::ForScreen(fields[2], kShownTicketCharacters));
      }
      PendingReplyID = *id;
      SetActive(ReplyWindow, true);
    }
  }
  www.reset();
  EndRequest();
}

engine::Task qn_UserSupport::CloseTicketRequest() {
  BeginRequest();
  engine::WebForm form = SupportForm(NickName());
  form.AddField("id", PendingReplyID);
  form.AddField("type", "5");
  auto www = co_await SupportRequest(form, engine::Delivery::AtMostOnce);

  if (TicketTaken(*www)) {
    if (qn_LoginPro* login = LoginPro.get()) login->SetLogText("Close ticket!");
    // Hidden only once the server has confirmed; after a refusal the ticket stays in view.
    SetActive(ReplyWindow, false);
  }
  www.reset();
  EndRequest();
}

engine::Task qn_UserSupport::Slide(bool show) {
  if (!WindowTransform) co_return;
  engine::Vector2& position = WindowTransform->rect.anchoredPosition;
  const float target = show ? 0.0f : WindowSize;
  while (show ? position.x > 0 : position.x < WindowSize) {
    // With ShowSpeed 100 the window moves 1000 units a second, so a 0.02 s frame moves it 20.
    // Sliding in from 141 reaches 1 after seven steps; the eighth would give -19, which ends the
    // loop.
    const float step = ShowSpeed * 10 * static_cast<float>(engine::Engine::Current()->deltaTime());
    position.x = show ? position.x - step : position.x + step;
    if (show ? position.x <= 0 : position.x >= WindowSize) break;
    co_await engine::NextFrame();
  }
  // Removes the overshoot of the last step, so the window rests exactly at 0 or WindowSize.
  position.x = target;
}

}  // namespace fpsclient
