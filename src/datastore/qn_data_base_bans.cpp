// The data store's ban checks during play, the user lookup and the self-ban.

#include "account/md5_sum.h"
#include "datastore/qn_data_base.h"
#include "datastore/qn_data_base_utils.h"
#include "platform/engine/http_client.h"
#include "platform/engine/log.h"

void qn_DataBase::BanComprobation() {
  StartCoroutine(CheckBan());
}

engine::Task qn_DataBase::CheckBan() {
  engine::WebForm form;
  form.AddField("typ", "1");
  form.AddField("name", LoginName());
  auto www = engine::WebRequest::PostForm(URL(URLType::BanList), form);
  co_await www->Send();

  if (www->isNetworkError() || www->isHttpError()) {
    engine::Debug::LogError(www->error());
    CancelInvoke(kBanTimer);
  } else if (www->text().find("yes") != std::string::npos) {
    engine::Debug::Log("You're banned");
    qn_DataBaseUtils::LoadLevel(0);
  }
}

void qn_DataBase::GetUserInfo(const std::string& userName) {
  StartCoroutine(GetUserNameRequest(userName));
}

// The lookup always names the signed-in player: its answer is read as that player's ban state.
engine::Task qn_DataBase::GetUserNameRequest(std::string /*userName*/) {
  engine::WebForm form;
  form.AddField("typ", "2");
  form.AddField("name", LoginName());
  auto www = engine::WebRequest::PostForm(URL(URLType::RequestUser), form);
  co_await www->Send();

  if (www->isNetworkError() || www->isHttpError()) {
    engine::Debug::LogError(www->error());
    CancelInvoke(kBanTimer);
  } else if (www->text().find("yes") != std::string::npos) {
    engine::Debug::Log("You banned");
    qn_DataBaseUtils::LoadLevel(0);
  }
}

void qn_DataBase::BanLocalUser(const std::string& reason) {
  StartCoroutine(BanUser(reason));
}

engine::Task qn_DataBase::BanUser(std::string reason) {
  engine::WebForm form;
  form.AddField("name", LoginName());
  form.AddField("reason", reason);
  form.AddField("myIP", LocalUser ? LocalUser->IP : "");
  form.AddField("mBy", "Admin");
  form.AddField("type", "1");
  form.AddField("hash", RequestHash(LoginName()));
  auto www = engine::WebRequest::PostForm(URL(URLType::Ban), form);
  co_await www->Send();

  if (www->isNetworkError() || www->isHttpError()) {
    engine::Debug::LogError(www->error());
  } else if (www->text().find("success") != std::string::npos) {
    engine::Debug::Log("Banned");
    FireUpdateData();
  } else {
    engine::Debug::Log(www->text());
  }
  www.reset();
  qn_DataBaseUtils::LoadLevel(0);
}
