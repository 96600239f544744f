#pragma once
// Where each object of a screen is: its rectangle resolved against its parent's, in the reference
// pixels of the screen its root canvas is made for (x right, y down, from the top-left corner).
// A root that carries a canvas is the whole screen; any other root is placed on the screen by its
// own anchors. A layout group places the active children of its object itself, in their order,
// ignoring their anchors and positions; the children it skips (inactive, destroyed at the end of
// this frame, or marked to be ignored) keep their anchors. Nothing here is stored: a walk down the
// tree resolves each child from its parent once, without allocating, so a snapshot of ten thousand
// objects costs a pass over them. Main thread only, like the objects.

#include <memory>
#include <type_traits>

#include "fpsclient/platform/engine/component.h"
#include "fpsclient/platform/engine/math.h"

namespace fpsclient::engine {

class GameObject;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// The two screens a game is laid out for, in reference pixels.
inline constexpr Vector2 kPortraitScreen{1080, 1920};
inline constexpr Vector2 kLandscapeScreen{1920, 1080};

// On a root canvas: the screen it is made for. A root without one is made for kPortraitScreen.
class CanvasScaler : public Component {
 public:
  Vector2 referenceResolution = kPortraitScreen;
};

// Where a text sits in its rectangle, and where a layout group puts its block of children.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
// "UpperLeft", "MiddleCenter", ...
const char* TextAnchorName(TextAnchor anchor);

// Places the object's active children: in a column (Vertical, each as high as its sizeDelta.y),
// a row (Horizontal, each as wide as its sizeDelta.x) or a grid of cellSize cells filled row by
// row (columns 0: as many as fit the width). Inside the padding, spacing apart; the block of
// children sits in the group as childAlignment says. In a column or a row, expandChildren makes
// each child as wide (as high) as the group's inside; otherwise it keeps its sizeDelta and is
// aligned across too.
class LayoutGroup : public Component {
 public:
  enum class Axis { Vertical, Horizontal, Grid };
  struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
  };
  Axis axis = Axis::Vertical;
  Padding padding;
  float spacing = 0;
  Vector2 cellSize{100, 100};
  int columns = 0;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool expandChildren = true;
};

// On a child of a layout group that keeps its own anchors: a popup over the group, say.
class LayoutElement : public Component {
 public:
  bool ignoreLayout = true;
};

// The rectangle of a transform inside a parent's rectangle, by its anchors.
Rect Anchored(const RectTransform& rect, const Rect& parent);
// The screen the object's root canvas is made for, as a rectangle at (0, 0).
Rect ScreenRect(const GameObject& object);
// The rectangle of a root object (a canvas: the screen; otherwise its anchors on the screen).
Rect RootRect(const GameObject& root);

// Calls visit(child, rectangle) for each child of parent, in order, given the parent's resolved
// rectangle. The one walk that resolves a whole tree.
template <class F>
void ForEachChildRect(const GameObject& parent, const Rect& parentRect, F&& visit);

// The object's rectangle, resolved from its root down: for one object on demand (a scenario's
// expectation). A walk over many objects uses ForEachChildRect instead.
Rect ResolvedRect(const GameObject& object);

namespace detail {
using ChildVisit = void (*)(void* context, const GameObject& child, const Rect& rect);
void ForEachChildRect(const GameObject& parent, const Rect& parentRect, ChildVisit visit,
                      void* context);
}  // namespace detail

template <class F>
void ForEachChildRect(const GameObject& parent, const Rect& parentRect, F&& visit) {
  detail::ForEachChildRect(
      parent, parentRect,
      [](void* context, const GameObject& child, const Rect& rect) {
        (*static_cast<std::remove_reference_t<F>*>(context))(child, rect);
      },
      const_cast<void*>(static_cast<const void*>(std::addressof(visit))));
}

}  // namespace fpsclient::engine
