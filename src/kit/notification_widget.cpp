/*
 * Shows and hides a message panel, with at most one "Hide" timer pending.
 */
#include "fpsclient/kit/notification_widget.h"

namespace fpsclient::kit {

void NotificationWidget::Show(const std::string& message) {
  CancelInvoke("Hide");
  if (text) text->text = message;
  if (panel) panel->SetActive(true);
}

void NotificationWidget::Hide(float delay) {
  CancelInvoke("Hide");
  // The timer fires later, so it checks through a Ref that the widget still exists.
  engine::Ref<NotificationWidget> self = this;
  Invoke("Hide", delay, [self] {
    if (self && self->panel) self->panel->SetActive(false);
  });
}

}  // namespace fpsclient::kit
