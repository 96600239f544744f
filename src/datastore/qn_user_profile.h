#pragma once
// qn_UserProfile: the player's profile window in the lobby. It shows the signed-in player's nick
// name, score, kills, deaths, coins and time played from the data store's account record, refills
// itself at every update event of the data store while it is active, and offers the nick-name and
// password changes (confirmed with the password typed at sign-in), sign-out, the ranking window
// and a settings panel.
//
// Main thread only. The change requests are tasks of this object. Passwords are never logged.

#include <string>

#include "fpsclient/account/login_user_info.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/subscription.h"
#include "fpsclient/platform/engine/task.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_UserProfile : public engine::Behaviour {
 public:
  static constexpr double kLogSeconds = 5;
  static constexpr int kMinNickLength = 3;

  engine::Ref<engine::Text> NameText;         // optional
  engine::Ref<engine::Text> ProfileNameText;  // optional
  engine::Ref<engine::Text> ScoreText;
  engine::Ref<engine::Text> KillsText;
  engine::Ref<engine::Text> DeathsText;
  engine::Ref<engine::Text> PlayTimeText;
  engine::Ref<engine::Text> CoinsText;
  engine::Ref<engine::Text> BarCoinsText;  // optional
  engine::Ref<engine::Text> ClanText;      // its panel is always hidden
  engine::Ref<engine::Text> LogText;       // optional
  engine::Ref<engine::GameObject> ProfileWindow;
  engine::Ref<engine::GameObject> SettingsWindow;
  engine::Ref<engine::GameObject> ChangeNameWindow;
  engine::Ref<engine::GameObject> SuccessWindow;
  engine::Ref<engine::GameObject> ChangeNameButton;
  engine::Ref<engine::InputField> CurrentPassNick;
  engine::Ref<engine::InputField> NewNickInput;
  engine::Ref<engine::InputField> CurrentPassInput;
  engine::Ref<engine::InputField> NewPassInput;
  engine::Ref<engine::InputField> RePassInput;
  bool isSettingOpen = false;
  bool isOpen = false;

  // The stored window, or the first in the loaded scenes; never created. May be none.
  static qn_UserProfile* Instance();

  void OnUpdateData(const LoginUserInfo& user);
  // Fills the window from the data store's account record.
  void OnLogin();
  void OnProfile();
  void OnSettings();
  void ChangeName();
  void ChangePass();
  // Empties the data store's record (its flags stay), leaves the lobby and loads scene 0.
  void SignOut();
  void OpenRanking();
  void SetLog(const std::string& text);
  void CleanLog();

  engine::Task ChangeNameRequest(std::string newNick);
  engine::Task ChangePassRequest(std::string currentPassword, std::string newPassword);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Subscription subscription_;
  static inline engine::PerGame<engine::Ref<qn_UserProfile>> instance_;  // each game's own
};

}  // namespace fpsclient
