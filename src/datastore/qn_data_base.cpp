/*
 * Keeps the signed-in player's record and sends saves of it to the login server. OnLogin fills
 * LocalUser and the flags that SaveData tests; IESaveData then posts the statistics and, once the
 * server confirms, raises OnUpdateData. Key/value saves take another path, through the form poster
 * and a callback that runs when the answer arrives. The URLs come from the login settings, taken
 * in Awake or looked up again when there were none.
 */
#include "fpsclient/datastore/qn_data_base.h"

#include <algorithm>
#include <cctype>

#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/in_flight.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

qn_DataBase* qn_DataBase::Instance() {
  engine::Ref<qn_DataBase>& cached = *instance_;
  // A destroyed store no longer counts as live, so the search runs again. While no store is found,
  // every call repeats it.
  if (qn_DataBase* live = cached.get()) return live;
  engine::Engine* e = engine::Engine::Current();
  cached = e ? e->FindObjectOfType<qn_DataBase>() : nullptr;
  return cached.get();
}

void qn_DataBase::Awake() {
  if (engine::Engine* e = engine::Engine::Current()) e->DontDestroyOnLoad(gameObject());
  Data = kit::LoginSettings::Instance();
}

void qn_DataBase::OnLogin(LoginUserInfo info) {
  isLogged = true;
  // The record is moved, so the code below must read LocalUser and no longer info.
  LocalUser = std::move(info);
  isGuest = false;

  if (Data && Data->checkBanInGame) {
    // An interval below one second would be a request every frame.
    const double interval = std::max(1, Data->banCheckInterval);
    InvokeRepeating(kBanTimer, interval, interval, [this] { BanComprobation(); });
  }

  const LoginUserInfo::Status status = LocalUser->UserStatus;
  // Other players leave here, which is why the ban timer is started above.
  if (status != LoginUserInfo::Status::Admin && status != LoginUserInfo::Status::Moderator) return;
  kit::GameData* game = kit::GameData::Instance();
  if (!game) return;
  const std::string& nick = LocalUser->NickName;
  // Matching by nick name keeps a repeated sign-in from adding a second entry. localPlayerStaff is
  // left as it was in that case.
  if (std::any_of(game->staff.begin(), game->staff.end(),
                  [&](const kit::StaffEntry& e) { return e.userName == nick; })) {
    return;
  }
  kit::StaffEntry entry;
  entry.userName = nick;
  if (status == LoginUserInfo::Status::Admin) {
    entry.role = kit::StaffRole::Admin;
    entry.color = engine::Color{1, 0, 0, 1};
  } else {
    entry.role = kit::StaffRole::Moderator;
    entry.color = engine::Color{0, 0, 1, 1};
  }
  game->staff.push_back(entry);
  game->localPlayerStaff = game->staff.back();
}

void qn_DataBase::SignOut() {
  // An empty record, not none: LocalUser still tests true afterwards, and it is isLogged that
  // makes SignedIn false.
  LocalUser = LoginUserInfo{};
  isLogged = false;
  isGuest = false;
  CacheAccessToken.clear();
}

std::string qn_DataBase::DataBaseURL() const {
  return URL(URLType::DataBase);
}

void qn_DataBase::SaveValue(const std::string& key, const std::string& value,
                            std::function<void()> callback) {
  engine::WebForm form = qn_DataBaseUtils::CreateForm(true);
  form.AddField("typ", "8");
  // This field holds the numeric ID here, while IESaveData puts the login name in the field of the
  // same name.
  form.AddField("name", IdText());
  form.AddField("key", key);
  form.AddField("data", value);
  Poster().POST(DataBaseURL(), std::move(form),
                [key, callback = std::move(callback)](VessaResult& result) {
                  if (result.isError()) {
                    result.PrintError();
                  } else if (result.isEqual("save")) {
                    engine::Debug::Log(key + " value saved!");
                  } else {
                    result.Print();
                  }
                  if (callback) callback();
                });
}

void qn_DataBase::SaveUserMetaData(std::function<void()> callback) {
  const qn_UserMetaData meta =
      LocalUser && LocalUser->metaData ? *LocalUser->metaData : qn_UserMetaData{};
  // The wrapper is never empty, so SaveValue will always call it; the caller's own callback may be
  // empty, and calling it then would throw.
  SaveValue("meta", meta.ToString(), [callback = std::move(callback)] {
    if (callback) callback();
  });
}

void qn_DataBase::SaveData() {
  if (SignedIn()) StartCoroutine(IESaveData());
}

std::optional<engine::TaskHandle> qn_DataBase::SaveData(int score, int kills, int deaths) {
  if (!SignedIn()) return std::nullopt;
  // The gains enter the record before the task starts, so they stay there even when the task ends
  // at once because another save is in flight.
  LocalUser->SetNewData(score, kills, deaths);
  return StartCoroutine(IESaveData());
}

engine::Task qn_DataBase::IESaveData() {
  const engine::InFlight running(this, &qn_DataBase::TasksRunning);
  if (isSavingData || !LocalUser) co_return;
  // Must come after the test above, or the save would find its own flag set and quit.
  const engine::InFlight saving(this, &qn_DataBase::isSavingData);
  engine::WebForm form;
  LocalUser->AddData(form);
  form.AddField("name", LoginName());
  form.AddField("typ", "1");
  form.AddField("hash", RequestHash(LoginName()));
  if (!ReadReply(
          *co_await kit::LoginPost(URL(URLType::DataBase), form, engine::Delivery::AtMostOnce),
          {.marker = "success"})) {
    co_return;
  }
  engine::Debug::Log("<color=green>User data save!</color>");
  // Listeners get LocalUser as it stands now, which may differ from what was sent, since the task
  // was suspended during the request.
  FireUpdateData();
}

void qn_DataBase::FireUpdateData() {
  if (OnUpdateData->count() > 0 && LocalUser) OnUpdateData->Invoke(*LocalUser);
}

std::string qn_DataBase::GetUserToken() const {
  const kit::LoginSettings* settings = Settings();
  std::string digest = Md5Sum(settings ? settings->secretKey : std::string());
  std::transform(digest.begin(), digest.end(), digest.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return digest;
}

std::string qn_DataBase::GetUserTokenComplete() const {
  // The same value that IESaveData sends as "hash".
  return RequestHash(LoginName());
}

const kit::LoginSettings* qn_DataBase::Settings() const {
  return Data ? Data : kit::LoginSettings::Instance();
}

std::string qn_DataBase::URL(URLType type) const {
  const kit::LoginSettings* settings = Settings();
  return settings ? settings->URL(type) : std::string();
}

std::string qn_DataBase::LoginName() const {
  return LocalUser ? LocalUser->LoginName : "";
}

std::string qn_DataBase::IdText() const {
  // Gives "0" when there is no record.
  return std::to_string(LocalUser ? LocalUser->ID : 0);
}

kit::FormPoster& qn_DataBase::Poster() {
  // Built on first use, bound to this object, and reused by later calls.
  if (!poster_) poster_.emplace(*this);
  return *poster_;
}

}  // namespace fpsclient
