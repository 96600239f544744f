/*
 * Finds the loading window, remembers it for the current game, and passes visibility and text on
 * to its widgets, doing nothing where a widget is not set.
 */
#include "fpsclient/login/qn_vessa_loading_window.h"

#include "fpsclient/platform/engine/engine.h"

namespace fpsclient {

qn_VessaLoadingWindow* qn_VessaLoadingWindow::Instance() {
  engine::Ref<qn_VessaLoadingWindow>& cached = *instance_;
  // A stored window that no longer exists gives null here, which leads to a new search.
  if (qn_VessaLoadingWindow* live = cached.get()) return live;
  engine::Engine* e = engine::Engine::Current();
  cached = e ? e->FindObjectOfType<qn_VessaLoadingWindow>(/*includeInactive=*/true) : nullptr;
  return cached.get();
}

void qn_VessaLoadingWindow::SetActive(bool active) {
  if (content) content->SetActive(active);
}

void qn_VessaLoadingWindow::SetText(const std::string& text) {
  if (middleText) middleText->text = text;
}

bool qn_VessaLoadingWindow::isShowing() const {
  return content && content->activeInHierarchy();
}

}  // namespace fpsclient
