/*
 * A coroutine begun in Start waits out the delay, then stores the flag before it loads the scene;
 * a failed store is logged and the scene still loads.
 */
#include "fpsclient/menu/tutorial_sequence.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

void TutorialSequence::Start() {
  StartCoroutine(Run());
}

engine::Task TutorialSequence::Run() {
  co_await engine::WaitSeconds(duration);
  engine::Engine& engine = *engine::Engine::Current();
  if (auto stored = engine.settings().SetInt(kSettingKey, 1); !stored)
    engine::Debug::LogError(stored.error().message);
  engine::Debug::Log("Tutorial complete");
  engine.LoadScene(nextScene);
}

}  // namespace fpsclient
