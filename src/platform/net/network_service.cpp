/*
 * Keeps the nick name in a PerRun object, so a new engine starts with an empty name, and a name
 * set while no engine runs is dropped.
 */
#include "fpsclient/platform/net/network_service.h"

#include <memory>

#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient::net {
namespace {

struct State {
  std::string nickName;
};

State* Current() {
  static engine::PerRun<State> state;
  return state.Get([] { return std::make_unique<State>(); });
}

}  // namespace

std::string NetworkService::LocalNickName() {
  State* s = Current();
  return s ? s->nickName : std::string();
}

void NetworkService::SetLocalNickName(std::string name) {
  if (State* s = Current()) s->nickName = std::move(name);
}

}  // namespace fpsclient::net
