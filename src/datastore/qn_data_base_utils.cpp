/*
 * Stateless helpers that turn durations and numbers to and from text, change scenes, make random
 * keys, and encrypt, hash and sign what the account code sends or keeps. Each call looks up the
 * running engine, the login cipher or the data store afresh, so nothing is cached between calls.
 * When one of these is absent the helper falls back to doing nothing, to an empty text or to a
 * default ID instead of failing.
 */
#include "fpsclient/datastore/qn_data_base_utils.h"

#include <cmath>
#include <cstdlib>

#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/number_text.h"

namespace fpsclient {

namespace {

constexpr std::string_view kKeyAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghijklmnopqrstuvwxyz";
// 26 capitals, 10 digits and 26 small letters; an edit that drops or adds a character stops the
// build.
static_assert(kKeyAlphabet.size() == 62);

// At least two digits, zero-padded; a negative number keeps its sign in front.
std::string TwoDigits(int value) {
  // The sign is taken off first so that the zero lands between it and the digit: -5 gives "-05".
  std::string digits = std::to_string(std::abs(value));
  if (digits.size() < 2) digits.insert(0, 1, '0');
  return value < 0 ? "-" + digits : digits;
}

}  // namespace

std::string qn_DataBaseUtils::TimeFormat(float seconds) {
  if (!std::isfinite(seconds)) seconds = 0;
  // Rounded half away from zero to the millisecond; parts truncate toward zero, as a duration's
  // hours and minutes do.
  double ms = std::round(static_cast<double>(seconds) * 1000.0);
  int hours = static_cast<int>(std::fmod(std::trunc(ms / 3'600'000.0), 24.0));
  int minutes = static_cast<int>(std::fmod(std::trunc(ms / 60'000.0), 60.0));
  return TwoDigits(hours) + "h:" + TwoDigits(minutes) + "m";
}

// A result of 0 can be a parsed zero or a failure; only the warning tells them apart.
int qn_DataBaseUtils::ToInt(std::string_view text) {
  if (std::optional<int> value = engine::ParseInt(text)) return *value;
  engine::Debug::LogWarning("Can't parse this string: " + std::string(text));
  return 0;
}

void qn_DataBaseUtils::LoadLevel(int sceneIndex) {
  if (engine::Engine* e = engine::Engine::Current()) e->LoadScene(sceneIndex);
}

void qn_DataBaseUtils::LoadLevel(const std::string& sceneName) {
  if (engine::Engine* e = engine::Engine::Current()) e->LoadScene(sceneName);
}

std::string qn_DataBaseUtils::GenerateKey(int length) {
  std::string key;
  for (int i = 0; i < length; ++i) {
    // The index is drawn below the alphabet's size, so it cannot run past the end.
    key.push_back(kKeyAlphabet[crypto::RandomIndex(kKeyAlphabet.size())]);
  }
  return key;
}

bool qn_DataBaseUtils::ContainsAny(std::string_view haystack,
                                   const std::vector<std::string>& needles) {
  for (const std::string& needle : needles) {
    // An empty needle is found in every haystack, so a list holding one gives true.
    if (haystack.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

// An empty result therefore means either empty input or no usable cipher, and only the second is
// logged.
std::string qn_DataBaseUtils::Encrypt(std::string_view text) {
  if (text.empty()) return {};
  std::optional<crypto::CredentialCipher> cipher = kit::LoginCipher();
  if (!cipher) {
    engine::Debug::LogError(
        "Can't encrypt: the encryption salt is not Base64 of 13 bytes, or there are no login "
        "settings.");
    return {};
  }
  return cipher->Encrypt(text);
}

std::string qn_DataBaseUtils::Decrypt(std::string_view text) {
  if (text.empty()) return {};
  std::optional<crypto::CredentialCipher> cipher = kit::LoginCipher();
  // A missing cipher is not logged here, unlike in Encrypt.
  return cipher ? cipher->Decrypt(text) : std::string();
}

std::string qn_DataBaseUtils::Md5Sum(std::string_view text) {
  // The leading :: is needed: without it the name would find this member and call itself forever.
  return ::fpsclient::Md5Sum(text);
}

engine::WebForm qn_DataBaseUtils::CreateForm(bool addBasicHash) {
  engine::WebForm form;
  if (!addBasicHash) return form;
  // Before any sign-in there is no account to name; the ID 1 stands in, as with no data store.
  int id = 1;
  // An empty record left by a sign-out still counts as a record, so its own ID is hashed, not 1.
  if (qn_DataBase* store = qn_DataBase::Instance(); store && store->LocalUser) {
    id = store->LocalUser->ID;
  }
  form.AddField("hash", RequestHash(std::to_string(id)));
  return form;
}

}  // namespace fpsclient
