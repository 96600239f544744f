#pragma once
// qn_DataBase: the data store. One object for the whole run (marked to survive scene loads when it
// is created) that holds the signed-in player's account record and saves statistics, coins, play
// time and free key/value data on the login server, and checks bans during play.
//
// Main thread only. Every request is a task run on this object: the call returns at once and the
// answer is handled in a later frame; a task is dropped without its handler when the object goes.
// Saves do nothing unless a player is signed in (isLogged, LocalUser present, not a guest), except
// where noted. After every save the server confirms, OnUpdateData is raised with LocalUser.

#include <functional>
#include <optional>
#include <string>

#include "fpsclient/account/login_user_info.h"
#include "fpsclient/account/url_type.h"
#include "fpsclient/datastore/coin_purchase_data.h"
#include "fpsclient/kit/form_poster.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/engine/game_state.h"
#include "fpsclient/platform/engine/task.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

class qn_DataBase : public engine::Behaviour {
 public:
  using OnUpdateDataEvent = engine::Event<const LoginUserInfo&>;

  // Raised after every confirmed save; windows add and remove their own listeners.
  static inline engine::PerGame<OnUpdateDataEvent> OnUpdateData;  // each game's own

  // The live data store, found in the loaded scenes and cached; never created. nullptr when none.
  static qn_DataBase* Instance();

  // Sign-in hook: stores the record, marks the player signed in (not a guest), starts the
  // repeating ban check when the login settings ask for it, and adds a staff entry for an Admin or
  // Moderator whose nick name the kit's staff list does not hold yet.
  void OnLogin(LoginUserInfo info);
  // Leaves an empty record, clears isLogged, isGuest and CacheAccessToken. Sends nothing and stops
  // no timer.
  void SignOut();

  // Statistics and play-time saves in flight.
  bool IsRunningTask() const { return TasksRunning > 0; }
  // The login settings' URL of the data scripts.
  std::string DataBaseURL() const;

  // Stores key = value for the signed-in player. The callback (may be none) runs when the answer
  // has been handled, whether or not the value was saved; never if the object goes first.
  void SaveValue(const std::string& key, const std::string& value,
                 std::function<void()> callback = {});
  // Saves the text form of LocalUser's free-form data under the key "meta" through SaveValue.
  void SaveUserMetaData(std::function<void()> callback = {});

  // Saves the running statistics. One save at a time: a save asked for while one is in flight is
  // dropped, not queued.
  void SaveData();
  // Adds the amounts gained to the record, then saves; none (and nothing changed) unless signed in.
  std::optional<engine::TaskHandle> SaveData(int score, int kills, int deaths);
  engine::Task IESaveData();

  // Raises OnUpdateData with LocalUser when a listener is attached.
  void FireUpdateData();

  // Lower-case MD5 of the secret key alone, and H(login name).
  std::string GetUserToken() const;
  std::string GetUserTokenComplete() const;

  // Coins. The server is the authority: the local balance changes only when a save is confirmed.
  // Amounts of 0 or less are ignored; a balance that would leave the 32-bit range is refused.
  void SaveNewCoins(int newCoins);
  // A spend: false (nothing sent) unless signed in, for a negative amount, and when less than one
  // coin would remain; otherwise starts the save of the remaining balance and returns true.
  bool SubtractCoins(int coins);
  // Saves an absolute balance.
  void SavenAllCoins(int Coins);
  // The coin save task; checks nothing itself.
  engine::Task SetGameCoins(int coins);
  // Records a store purchase; the server answers with the new balance. The callback (may be none)
  // gets true only when the server confirmed with a balance that reads as a whole number. Expects
  // a signed-in player.
  void SetCoinPurchase(const CoinPurchaseData& data, std::function<void(bool)> callback = {});

  // Play time. RecordTime starts a timed stretch at the current engine time; every StopAndSaveTime
  // after it saves the whole seconds since that same start (it is not reset).
  void RecordTime();
  void StopAndSaveTime();
  // The play-time save task; checks nothing itself.
  engine::Task SetPlayTime(int plusSeconds);

  // Bans. The repeating check (timer "BanComprobation") runs CheckBan; a check that fails to reach
  // the server stops it until the next sign-in. A banned answer loads scene 0 every time.
  void BanComprobation();
  engine::Task CheckBan();
  // The second ban query, through the user-request script; it always names the signed-in player.
  void GetUserInfo(const std::string& userName);
  engine::Task GetUserNameRequest(std::string userName);
  // Bans the signed-in account with a reason, then loads scene 0 whatever the answer.
  void BanLocalUser(const std::string& reason);
  engine::Task BanUser(std::string reason);

  static constexpr const char* kBanTimer = "BanComprobation";

  std::optional<LoginUserInfo> LocalUser;  // none until the first sign-in
  float StartPlayTime = 0;                 // engine seconds; 0 = no stretch started
  bool isLogged = false;
  bool isSavingData = false;
  std::string CacheAccessToken;        // the password typed at sign-in; memory only, never sent
  kit::LoginSettings* Data = nullptr;  // taken when the object is created
  bool isGuest = false;
  int TasksRunning = 0;

 protected:
  void Awake() override;

 private:
  bool SignedIn() const { return isLogged && LocalUser && !isGuest; }
  // Data, or the login settings of the run when there were none when this object was created.
  const kit::LoginSettings* Settings() const;
  std::string URL(URLType type) const;
  std::string LoginName() const;
  std::string IdText() const;
  kit::FormPoster& Poster();
  // The ban query of CheckBan and GetUserNameRequest, to the script of type with that "typ".
  engine::Task AskBanned(URLType type, std::string typ, std::string bannedLine);

  std::optional<kit::FormPoster> poster_;
  static inline engine::PerGame<engine::Ref<qn_DataBase>> instance_;  // each game's own
};

}  // namespace fpsclient
