// The data store's ban checks during play, the user lookup and the self-ban.

#include "fpsclient/account/login_reply.h"
#include "fpsclient/account/md5_sum.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/datastore/qn_data_base_utils.h"
#include "fpsclient/kit/login_post.h"
#include "fpsclient/platform/engine/log.h"

namespace fpsclient {

void qn_DataBase::BanComprobation() {
  StartCoroutine(CheckBan());
}

engine::Task qn_DataBase::CheckBan() {
  return AskBanned(URLType::BanList, "1", "You're banned");
}

void qn_DataBase::GetUserInfo(const std::string& userName) {
  StartCoroutine(GetUserNameRequest(userName));
}

// The lookup always names the signed-in player: its answer is read as that player's ban state.
engine::Task qn_DataBase::GetUserNameRequest(std::string /*userName*/) {
  return AskBanned(URLType::RequestUser, "2", "You banned");
}

// A failed check stops the repeating check until the next sign-in.
engine::Task qn_DataBase::AskBanned(URLType type, std::string typ, std::string bannedLine) {
  engine::WebForm form;
  form.AddField("typ", typ);
  form.AddField("name", LoginName());
  const engine::Result<LoginReply> reply =
      ReadReply(*co_await kit::LoginPost(URL(type), form), {.marker = "yes", .logUnmarked = false});
  if (reply) {
    engine::Debug::Log(bannedLine);
    qn_DataBaseUtils::LoadLevel(0);
  } else if (reply.error().code == LoginReply::kNoAnswer) {
    CancelInvoke(kBanTimer);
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
  // The request is released once read; the scene changes whatever the answer.
  if (ReadReply(*co_await kit::LoginPost(URL(URLType::Ban), form), {.marker = "success"})) {
    engine::Debug::Log("Banned");
    FireUpdateData();
  }
  qn_DataBaseUtils::LoadLevel(0);
}

}  // namespace fpsclient
