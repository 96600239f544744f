#pragma once
// Whether a finger could touch an object, and if not, what stops it. Every path that taps or
// types for a player (the scenario runner, the page, the demo) asks here first.
//
// A tap reaches an object when it is visible (active in the hierarchy, no disabled canvas at or
// above it), interactable (its button, toggle or input field, and every canvas group at or above
// it) and not covered. Drawing order: by the sort order of each object's canvas (widgets.h), then,
// within one order, in hierarchy order, a later object over an earlier one. A shown canvas that
// blocks raycasts covers what is drawn below it within its area, unless one of its raycast filters
// (screen.h) lets the tap through. The area is the whole screen, or, for an overlay inside a
// canvas that is not a root object, that canvas's own rectangle (a busy indicator over one
// window). What lies on an overlay is never under it.

#include <string>

namespace fpsclient::engine {

class GameObject;

struct TapCheck {
  enum class Stop { None, Inactive, DisabledCanvas, NotInteractable, Covered };
  Stop stop = Stop::None;
  // The object that stops the tap: the inactive one, the disabled canvas's, the canvas group's
  // that is not interactable, or the covering overlay (the topmost one); empty when it is the
  // tapped object itself.
  std::string by;

  bool reaches() const { return stop == Stop::None; }
  // For a message after "cannot tap X: ": "inactive", "\"registerPanel\" is inactive",
  // "not interactable", "covered by \"loadingPopup\"", ...; empty when the tap reaches.
  std::string Why() const;
};

TapCheck CheckTap(const GameObject& object);

}  // namespace fpsclient::engine
