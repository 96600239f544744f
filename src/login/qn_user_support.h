#pragma once
// qn_UserSupport: the sliding support window of the login screen. A signed-in player writes one
// ticket (title and message) to the staff, sees the staff's reply to the open ticket and closes it
// once answered. The ticket's owner is the player's nick name. Confirmations go to the login
// screen's message line.
//
// Main thread only. The three ticket requests are tasks of this object; `sending` keeps a second
// submission from starting while any ticket request is in flight.

#include <cstddef>

#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/task.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_UserSupport : public engine::Behaviour {
 public:
  static constexpr int kMinTitleLength = 3;
  static constexpr int kMinMessageLength = 14;
  // A ticket and its reply are paragraphs: this many characters of each are shown.
  static constexpr std::size_t kShownTicketCharacters = 2000;

  float WindowSize = 141;  // the window's x when slid away
  float ShowSpeed = 100;   // the slide moves ShowSpeed x 10 units a second
  engine::Ref<engine::GameObject> LoginBlock;
  engine::Ref<engine::GameObject> ReplyWindow;
  engine::Ref<engine::InputField> TitleInput;
  engine::Ref<engine::InputField> ContentInput;
  engine::Ref<engine::Button> SummitButton;
  engine::Ref<engine::Button> CloseButton;
  engine::Ref<engine::Text> MessageText;
  engine::Ref<engine::Text> ReplyText;
  engine::Ref<engine::GameObject> Loading;
  engine::Ref<engine::GameObject> WindowTransform;
  engine::Ref<qn_LoginPro> LoginPro;
  engine::Ref<qn_DataBase> DataBase;
  bool sending = false;
  int PendingReplyID = 0;
  bool ShowWindow = false;

  // A player signed in: hides the sign-in cover and asks the server for an open ticket.
  void OnLogin();
  void OnLogOut();
  // The submit button is usable exactly when the title has 3 and the message 14 UTF-16 units.
  void CheckTexts();
  void Send();
  void CloseTicket();
  // Slides the window in, or away when it is in (or on its way in).
  void Show();

  engine::Task SummitTicket();
  engine::Task CheckTicket();
  engine::Task CloseTicketRequest();
  engine::Task Slide(bool show);

 protected:
  void Awake() override;

 private:
  void BeginRequest();
  void EndRequest();
  std::string NickName() const;
  engine::TaskHandle slide_;
};

}  // namespace fpsclient
