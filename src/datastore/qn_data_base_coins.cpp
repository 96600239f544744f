// The data store's coin balance and play time on the login server.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/in_flight.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/record_json.h"

namespace fpsclient {

namespace {

// Held as 64-bit values so that sums of two ints can be compared with them before being narrowed,
// and so that std::clamp gets three arguments of one type.
constexpr std::int64_t kMaxInt = std::numeric_limits<int>::max();
constexpr std::int64_t kMinInt = std::numeric_limits<int>::min();

}  // namespace

// Adds earned coins to the local balance and sends the new total, not the increment. Zero,
// negative amounts and a missing sign-in are dropped without a log line.
void qn_DataBase::SaveNewCoins(int newCoins) {
  if (newCoins <= 0 || !SignedIn()) return;
  // Widened before adding, because int overflow would be undefined: 2147483600 + 100 gives
  // 2147483700, which is above 2147483647 and so is refused instead of wrapping.
  const std::int64_t balance = std::int64_t{LocalUser->Coins} + newCoins;
  if (balance > kMaxInt) {
    engine::Debug::LogWarning("The coin balance would overflow, coins will not be saved!");
    return;
  }
  StartCoroutine(SetGameCoins(static_cast<int>(balance)));
}

// True means that the save request was started, not that the server has accepted it; the local
// balance changes only once SetGameCoins reads a confirming reply.
bool qn_DataBase::SubtractCoins(int coins) {
  if (!SignedIn()) return false;
  // A negative spend would raise the balance.
  if (coins < 0) {
    engine::Debug::LogWarning("Coins to spend can't be negative, coins will not be saved!");
    return false;
  }
  const std::int64_t remaining = std::int64_t{LocalUser->Coins} - coins;
  if (remaining < 1) {
    engine::Debug::LogWarning("User wallet can't be negative, coins will not be saved!.");
    return false;
  }
  StartCoroutine(SetGameCoins(static_cast<int>(remaining)));
  return true;
}

// Replaces the whole balance with the given number, where SaveNewCoins and SubtractCoins first
// work out a total from the current one.
void qn_DataBase::SavenAllCoins(int Coins) {
  if (SignedIn()) StartCoroutine(SetGameCoins(Coins));
}

// The shared last step of the three coin methods: it posts an absolute balance and touches the
// local record only after the reply carries the "save" marker, so a failed request leaves the old
// number showing.
engine::Task qn_DataBase::SetGameCoins(int coins) {
  engine::WebForm form;
  form.AddField("coins", coins);
  form.AddField("name", IdText());
  form.AddField("typ", "6");
  form.AddField("hash", RequestHash(IdText()));
  // Only a failed connection counts: the server's "save" stands even with an error status.
  if (!ReadReply(
          *co_await kit::LoginPost(URL(URLType::DataBase), form, engine::Delivery::AtMostOnce),
          {.marker = "save", .failures = Failures::ConnectionOnly})) {
    co_return;
  }
  // Tested again because the coroutine was suspended during the request and the record may have
  // gone meanwhile.
  if (LocalUser) LocalUser->Coins = coins;
  engine::Debug::Log("Player coins store successfully!");
  FireUpdateData();
}

// The callback may be empty. Otherwise it gets true only when the request succeeded and its reply
// also held a readable balance; a success without one is logged and reported as false, with the
// local coins untouched.
void qn_DataBase::SetCoinPurchase(const CoinPurchaseData& data,
                                  std::function<void(bool)> callback) {
  engine::WebForm form = qn_DataBaseUtils::CreateForm(true);
  form.AddField("typ", "7");
  form.AddField("name", IdText());
  form.AddField("data", engine::json::Write(data));
  Poster().POST(
      DataBaseURL(), std::move(form),
      [this, callback = std::move(callback)](VessaResult& result) {
        result.Print();
        bool confirmed = result.resultState == VessaResult::Status::Success;
        if (confirmed) {
          // The balance is taken only from a reply that states it.
          if (const engine::Result<int> balance = ReadReplyNumber(result.Text())) {
            if (LocalUser) LocalUser->Coins = *balance;
          } else {
            engine::Debug::LogWarning("The coin purchase reply holds no coin balance: " +
                                      result.Text());
            confirmed = false;
          }
        }
        if (callback) callback(confirmed);
      },
      engine::Delivery::AtMostOnce);
}

void qn_DataBase::RecordTime() {
  if (engine::Engine* e = engine::Engine::Current()) StartPlayTime = static_cast<float>(e->time());
}

void qn_DataBase::StopAndSaveTime() {
  engine::Engine* e = engine::Engine::Current();
  // A start time of zero or less means RecordTime has stored none, so there is no span to measure.
  if (!e || !LocalUser || isGuest || StartPlayTime <= 0) return;
  // Whole seconds only: 125.9 becomes 125. The cap comes before the cast, since converting a
  // double beyond the int range is undefined.
  const double elapsed = std::floor(e->time() - StartPlayTime);
  StartCoroutine(SetPlayTime(static_cast<int>(std::min<double>(elapsed, kMaxInt))));
}

engine::Task qn_DataBase::SetPlayTime(int plusSeconds) {
  // A local of the coroutine, so it lasts across the wait and ends on either exit, the early
  // co_return included.
  const engine::InFlight running(this, &qn_DataBase::TasksRunning);
  engine::WebForm form;
  form.AddField("playTime", plusSeconds);
  form.AddField("name", LoginName());
  form.AddField("typ", "3");
  form.AddField("hash", RequestHash(LoginName()));
  if (!ReadReply(
          *co_await kit::LoginPost(URL(URLType::DataBase), form, engine::Delivery::AtMostOnce),
          {.marker = "successpt"})) {
    co_return;
  }
  if (LocalUser) {
    // The form carries just the added seconds, so the record adds the same amount: 3600 + 125
    // gives 3725, logged as "01h:02m". The 64-bit sum is clamped to the int range before it is
    // stored.
    const std::int64_t total = std::int64_t{LocalUser->PlayTime} + plusSeconds;
    LocalUser->PlayTime = static_cast<int>(std::clamp(total, kMinInt, kMaxInt));
    engine::Debug::Log("Save Time: " + std::to_string(plusSeconds) + " Total Play Time: " +
                       qn_DataBaseUtils::TimeFormat(static_cast<float>(LocalUser->PlayTime)));
  }
  FireUpdateData();
}

}  // namespace fpsclient
