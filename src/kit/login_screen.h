#pragma once
// What the kit's account forms and its ban check call on the game's login screen controller. The
// game's controller implements it; the kit finds it in the loaded scenes. Main thread only.

#include <string>

namespace fpsclient::kit {

class LoginScreen {
 public:
  virtual ~LoginScreen() = default;

  // The controller in the loaded scenes (inactive ones included); nullptr when there is none.
  static LoginScreen* Find();

  virtual void Login(const std::string& loginName, const std::string& password) = 0;
  virtual void SinUp(const std::string& loginName, const std::string& nickName,
                     const std::string& password, const std::string& email) = 0;
  virtual void RequestNewPassword(const std::string& loginName, const std::string& email) = 0;
  virtual void ResetPassword(const std::string& loginName, const std::string& newPassword) = 0;
  virtual void ChangePassword(const std::string& currentPassword,
                              const std::string& newPassword) = 0;
  // The last reset key made; empty before the first reset request.
  virtual std::string GetKey() const = 0;

  virtual void SetLogText(const std::string& text) = 0;
  virtual void ChangePanel(int panelIndex) = 0;

  // The loading window of the start sequence and the sign-in: whether it shows, and its text.
  virtual bool LoadingWindowShowing() const = 0;
  virtual void SetLoadingWindowText(const std::string& text) = 0;
  // The client passed the ban check at start: offer guest play and finish the start.
  virtual void ClientCleared() = 0;
};

}  // namespace fpsclient::kit
