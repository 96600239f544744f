/*
 * Finds the ranking window and toggles its object; Open and Close do nothing when Window is not
 * set.
 */
#include "fpsclient/kit/ranking_window.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient::kit {

RankingWindow* RankingWindow::Find() {
  engine::Engine* e = engine::Engine::Current();
  // Inactive objects are searched too, so a hidden window can still be found and opened.
  return e ? e->FindObjectOfType<RankingWindow>(/*includeInactive=*/true) : nullptr;
}

void RankingWindow::Open() {
  if (Window) Window->SetActive(true);
}

void RankingWindow::Close() {
  if (Window) Window->SetActive(false);
}

}  // namespace fpsclient::kit
