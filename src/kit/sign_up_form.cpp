/*
 * Checks a registration on the client and passes it to the login screen. Problem reads the fields
 * and returns the first message that applies, and SignUpAccount either shows that message or calls
 * SinUp. An empty result means that no check failed.
 */
#include "fpsclient/kit/sign_up_form.h"

#include <algorithm>
#include <cctype>

#include "fpsclient/kit/form_fields.h"
#include "fpsclient/kit/login_screen.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/crypto/utf16.h"

namespace fpsclient::kit {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 127.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The first problem with what was typed, or the empty text.
std::string Problem(const SignUpForm& form, const LoginSettings& settings) {
  const std::string name = TextOf(form.SignUpUserName);
  const std::string nick = TextOf(form.SignUpNickName);
  const std::string password = TextOf(form.SignUpPassword);
  const bool needsEmail = settings.requireEmailVerification;
  if (name.empty() || nick.empty() || password.empty() || TextOf(form.SignUpRePassword).empty() ||
      (needsEmail && TextOf(form.SignUpEmail).empty())) {
    return "Please fill in every field.";
  }
  const int minimum = settings.minPasswordLength;
  // A negative minimum becomes 0 before the cast, which would otherwise make it a huge unsigned
  // value and refuse every password.
  if (crypto::Utf16Length(password) < static_cast<std::size_t>(std::max(0, minimum))) {
    return "The password needs at least " + std::to_string(minimum) + " characters.";
  }
  if (password != TextOf(form.SignUpRePassword)) return "The passwords don't match.";
  if (!AllowedName(name) || !AllowedName(nick)) {
    return "Names may hold only letters, digits, '_', '-' and '.'.";
  }
  const std::string lowerNick = Lower(nick);
  for (const std::string& word : form.FilteredWords) {
    // An empty word is skipped because find reports it at position 0 of any text, which would
    // refuse every nick name. A word counts anywhere in the name, so "xAdmin1" is refused for
    // "admin".
    if (!word.empty() && lowerNick.find(Lower(word)) != std::string::npos) {
      return "This nick name is not allowed.";
    }
  }
  if (nick == name) return "The nick name must differ from the user name.";
  return {};
}

}  // namespace

bool SignUpForm::SignUpAccount() {
  LoginScreen* screen = LoginScreen::Find();
  const LoginSettings* settings = LoginSettings::Instance();
  if (!screen || !settings) return false;
  if (std::string problem = Problem(*this, *settings); !problem.empty()) {
    screen->SetLogText(problem);
    return false;
  }
  screen->SinUp(TextOf(SignUpUserName), TextOf(SignUpNickName), TextOf(SignUpPassword),
                TextOf(SignUpEmail));
  return true;
}

}  // namespace fpsclient::kit
