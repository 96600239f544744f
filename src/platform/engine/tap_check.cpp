/*
 * Decides whether a tap would reach an object and words the reason when it would not. CheckTap
 * returns the first obstacle it meets: inactive objects and disabled canvases from the object up
 * to its root, then the object's own widgets, then the canvas groups up the same chain, and last a
 * covering overlay. CoverOf finds that overlay by comparing drawing ranks, after the helpers have
 * ruled out overlays that do not apply.
 */
#include "fpsclient/platform/engine/tap_check.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::engine {
namespace {

std::string Quoted(const std::string& name) {
  return nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An object counts as within itself, so an overlay never covers itself in CoverOf.
bool Within(const GameObject& object, const GameObject& ancestor) {
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (at == &ancestor) return true;
  }
  return false;
}

// The nearest canvas at or above the object decides; without one the order is 0.
int SortingOrder(const GameObject& object) {
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (auto* canvas = at->GetComponent<Canvas>()) return canvas->sortingOrder;
  }
  return 0;
}

// The object whose rectangle an overlay covers; nullptr for the whole screen.
const GameObject* AreaOf(const GameObject& overlay) {
  // The walk stops short of the root, so a root canvas never limits the area. For root canvas >
  // window canvas > overlay the result is the window; for root canvas > overlay it is nullptr.
  for (const GameObject* at = overlay.parent(); at && at->parent(); at = at->parent()) {
    if (at->GetComponent<Canvas>()) return at;
  }
  return nullptr;
}

// The overlay's raycast filters let a tap at the point through it.
bool LetsThrough(const GameObject& overlay, Vector2 point) {
  for (auto& component : overlay.components()) {
    auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component.get());
    if (filter && !filter->IsRaycastLocationValid(point, nullptr)) return true;
  }
  return false;
}

// The name stays empty when the object stops its own tap, which Why words differently.
TapCheck Stopped(TapCheck::Stop stop, const GameObject& by, const GameObject& object) {
  return {stop, &by == &object ? std::string() : by.name};
}

// A widget the object does not have is no obstacle.
bool WidgetInteractable(const GameObject& object) {
  if (auto* b = object.GetComponent<Button>(); b && !b->interactable) return false;
  if (auto* t = object.GetComponent<Toggle>(); t && !t->interactable) return false;
  if (auto* f = object.GetComponent<InputField>(); f && !f->interactable) return false;
  return true;
}

// The topmost shown overlay drawn above the object whose area holds it.
const GameObject* CoverOf(const GameObject& object) {
  const Engine* engine = object.engine();
  if (!engine) return nullptr;
  // Drawing rank: sort order, then place in the hierarchy.
  using Rank = std::pair<int, long>;
  long place = 0;
  Rank objectRank{SortingOrder(object), -1};
  std::vector<std::pair<const GameObject*, long>> overlays;
  // Overlays are only collected here, since the object's own place may come up after theirs.
  engine->ForEachObject([&](GameObject& o) {
    const long at = place++;
    if (&o == &object) objectRank.second = at;
    auto* canvas = o.GetComponent<Canvas>();
    if (canvas && canvas->blocksRaycasts) overlays.emplace_back(&o, at);
    return false;
  });
  const GameObject* top = nullptr;
  Rank topRank;
  for (auto& [overlay, at] : overlays) {
    if (Within(object, *overlay) || !IsVisible(*overlay)) continue;
    const GameObject* area = AreaOf(*overlay);
    if (area && !Within(object, *area)) continue;
    const Rank rank{SortingOrder(*overlay), at};
    // Pairs compare by sort order first: an overlay at (1, 2) is above an object at (0, 9), one at
    // (0, 2) is not.
    if (rank < objectRank || (top && rank < topRank)) continue;
    // Checked before top is set, so an overlay that lets the tap through cannot hide a lower one
    // that blocks it.
    if (LetsThrough(*overlay, object.rect.anchoredPosition)) continue;
    top = overlay;
    topRank = rank;
  }
  return top;
}

}  // namespace

std::string TapCheck::Why() const {
  const bool self = by.empty();
  switch (stop) {
    case Stop::None:
      return "";
    case Stop::Inactive:
      return self ? "inactive" : Quoted(by) + " is inactive";
    case Stop::DisabledCanvas:
      return self ? "its canvas is disabled" : Quoted(by) + " is disabled";
    case Stop::NotInteractable:
      return self ? "not interactable" : Quoted(by) + " is not interactable";
    case Stop::Covered:
      return "covered by " + Quoted(by);
  }
  return "";
}

TapCheck CheckTap(const GameObject& object) {
  using Stop = TapCheck::Stop;
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (!at->activeSelf()) return Stopped(Stop::Inactive, *at, object);
    if (auto* c = at->GetComponent<Canvas>(); c && !c->enabled) {
      return Stopped(Stop::DisabledCanvas, *at, object);
    }
  }
  if (!WidgetInteractable(object)) return Stopped(Stop::NotInteractable, object, object);
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (auto* g = at->GetComponent<CanvasGroup>(); g && !g->interactable) {
      return Stopped(Stop::NotInteractable, *at, object);
    }
  }
  if (const GameObject* cover = CoverOf(object)) return {Stop::Covered, cover->name};
  return {};
}

}  // namespace fpsclient::engine
