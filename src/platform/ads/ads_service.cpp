/*
 * Counts starts and keeps the latest answer to each consent question, logging each call that
 * changes them. The static methods share no object but g_state, which leads to the current game's
 * own record, so games in one process stay apart.
 */
#include "fpsclient/platform/ads/ads_service.h"

#include <string>

#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient::ads {

namespace {

struct State {
  int initializeCount = 0;
  // Empty until an answer is given, which keeps an unanswered question distinct from a refusal,
  // stored as false.
  std::optional<bool> dataProtection;
  std::optional<bool> ccpa;
};

// Each game is a phone with an ads library of its own.
constinit const engine::PerGame<State> g_state{};

const char* Word(bool value) {
  return value ? "true" : "false";
}

}  // namespace

void AdsService::Initialize() {
  ++g_state->initializeCount;
  engine::Debug::Log("Ads service initialized");
}

void AdsService::SetDataProtectionConsent(bool consent) {
  g_state->dataProtection = consent;
  engine::Debug::Log(std::string("Ads data-protection consent: ") + Word(consent));
}

void AdsService::SetCcpaConsent(bool consent) {
  g_state->ccpa = consent;
  engine::Debug::Log(std::string("Ads CCPA consent: ") + Word(consent));
}

int AdsService::initializeCount() {
  return g_state->initializeCount;
}
std::optional<bool> AdsService::dataProtectionConsent() {
  return g_state->dataProtection;
}
std::optional<bool> AdsService::ccpaConsent() {
  return g_state->ccpa;
}

// Clears the current game's record only: the count returns to 0 and both consents to unanswered.
void AdsService::Reset() {
  *g_state = {};
}

}  // namespace fpsclient::ads
