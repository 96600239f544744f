#include "kit/ranking_window.h"

#include "platform/engine/engine.h"

namespace kit {

RankingWindow* RankingWindow::Find() {
  engine::Engine* e = engine::Engine::Current();
  return e ? e->FindObjectOfType<RankingWindow>(/*includeInactive=*/true) : nullptr;
}

void RankingWindow::Open() {
  if (Window) Window->SetActive(true);
}

void RankingWindow::Close() {
  if (Window) Window->SetActive(false);
}

}  // namespace kit
