/*
 * Resolves anchors and layout groups into rectangles in one shared coordinate space. A walk goes
 * through detail::ForEachChildRect, which looks at the parent's LayoutGroup, chooses plain
 * anchors, a line or a grid, and hands each child with its rectangle to the visitor. Groups work
 * in two passes: the first measures the block of children, the second places them from the block's
 * start. ResolvedRect climbs to the root by recursion and runs that walk once per level on the way
 * back down.
 */
#include "fpsclient/platform/engine/rect_layout.h"

#include <algorithm>
#include <cmath>

#include "fpsclient/platform/engine/game_object.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::engine {
namespace {

// Both passes of a group ask this, so the block is measured for exactly the children that are then
// put in it.
bool Placed(const GameObject& child) {
  if (!child.activeSelf() || child.pendingDestroy()) return false;
  const auto* element = child.GetComponent<LayoutElement>();
  return !element || !element->ignoreLayout;
}

// 0, 0.5 or 1: where along each axis the anchor puts a block.
float Across(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
      return 0;
    case TextAnchor::UpperCenter:
    case TextAnchor::MiddleCenter:
    case TextAnchor::LowerCenter:
      return 0.5f;
    default:
      return 1;
  }
}
float Down(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::UpperCenter:
    case TextAnchor::UpperRight:
      return 0;
    case TextAnchor::MiddleLeft:
    case TextAnchor::MiddleCenter:
    case TextAnchor::MiddleRight:
      return 0.5f;
    default:
      return 1;
  }
}

Rect Inside(const Rect& r, const LayoutGroup::Padding& p) {
  // Padding larger than the rectangle gives size 0, never a negative one: width 100 with left 80
  // and right 40 leaves width 0, still moved right by 80.
  return {r.x + p.left, r.y + p.top, std::max(0.0f, r.width - p.left - p.right),
          std::max(0.0f, r.height - p.top - p.bottom)};
}

void PlaceLine(const LayoutGroup& group, const GameObject& parent, const Rect& parentRect,
               detail::ChildVisit visit, void* context) {
  const bool column = group.axis == LayoutGroup::Axis::Vertical;
  const Rect in = Inside(parentRect, group.padding);
  float length = 0;
  int count = 0;
  for (auto& child : parent.children()) {
    if (!Placed(*child)) continue;
    length += column ? child->rect.sizeDelta.y : child->rect.sizeDelta.x;
    ++count;
  }
  // Spacing lies only between children: three of length 100 with spacing 10 take 320. Without the
  // check an empty group would get a length of minus one spacing.
  if (count > 1) length += group.spacing * static_cast<float>(count - 1);
  const float room = column ? in.height : in.width;
  const float along = (column ? Down(group.childAlignment) : Across(group.childAlignment));
  // With room 500, length 320 and a centred anchor the line starts 90 in. Children longer than the
  // room make the difference negative, so a centred line sticks out equally at both ends.
  float at = (column ? in.y : in.x) + (room - length) * along;
  for (auto& child : parent.children()) {
    const GameObject& c = *child;
    if (!Placed(c)) {
      // A skipped child is still visited, in its usual turn, but against the whole parent rather
      // than the padded inside, and it leaves no gap in the line.
      visit(context, c, Anchored(c.rect, parentRect));
      continue;
    }
    Rect r;
    if (column) {
      r.height = c.rect.sizeDelta.y;
      r.width = group.expandChildren ? in.width : c.rect.sizeDelta.x;
      // An expanded child fills the width, so the difference is 0 and the alignment moves nothing.
      r.x = in.x + (in.width - r.width) * Across(group.childAlignment);
      r.y = at;
      at += r.height + group.spacing;
    } else {
      r.width = c.rect.sizeDelta.x;
      r.height = group.expandChildren ? in.height : c.rect.sizeDelta.y;
      r.y = in.y + (in.height - r.height) * Down(group.childAlignment);
      r.x = at;
      at += r.width + group.spacing;
    }
    visit(context, c, r);
  }
}

void PlaceGrid(const LayoutGroup& group, const GameObject& parent, const Rect& parentRect,
               detail::ChildVisit visit, void* context) {
  const Rect in = Inside(parentRect, group.padding);
  const Vector2 cell = group.cellSize;
  int count = 0;
  for (auto& child : parent.children())
    count += Placed(*child);
  int columns = group.columns;
  if (columns <= 0) {
    const float step = cell.x + group.spacing;
    // n cells need n - 1 gaps, so one spacing is added to the width before dividing: width 320,
    // cell 100 and spacing 10 give 330 / 110 = 3 columns, where 320 / 110 would give 2.
    columns = step > 0 ? static_cast<int>(std::floor((in.width + group.spacing) / step)) : 1;
  }
  // A group narrower than one cell comes out as 0 columns, and the count is a divisor below.
  columns = std::max(1, columns);
  // The block is only as wide as its filled columns, so two children in a grid of five are aligned
  // as a pair.
  const int used = std::min(count, columns);
  // Rounds up: 7 children in 3 columns make (7 + 2) / 3 = 3 rows.
  const int rows = (count + columns - 1) / columns;
  const float blockW = used * cell.x + std::max(0, used - 1) * group.spacing;
  const float blockH = rows * cell.y + std::max(0, rows - 1) * group.spacing;
  const float left = in.x + (in.width - blockW) * Across(group.childAlignment);
  const float top = in.y + (in.height - blockH) * Down(group.childAlignment);
  int i = 0;
  for (auto& child : parent.children()) {
    const GameObject& c = *child;
    if (!Placed(c)) {
      visit(context, c, Anchored(c.rect, parentRect));
      continue;
    }
    // i counts placed children only; the fifth (i = 4) of a 3-column grid lands in column 1, row
    // 1.
    const int col = i % columns, row = i / columns;
    visit(context, c,
          {left + col * (cell.x + group.spacing), top + row * (cell.y + group.spacing), cell.x,
           cell.y});
    ++i;
  }
}

}  // namespace

const char* TextAnchorName(TextAnchor anchor) {
  // The order must match TextAnchor, whose value is the index.
  static const char* const names[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                      "MiddleLeft", "MiddleCenter", "MiddleRight",
                                      "LowerLeft",  "LowerCenter",  "LowerRight"};
  const auto i = static_cast<std::size_t>(anchor);
  return i < std::size(names) ? names[i] : "UpperLeft";
}

Rect Anchored(const RectTransform& rt, const Rect& parent) {
  const float minX = parent.x + rt.anchorMin.x * parent.width;
  const float maxX = parent.x + rt.anchorMax.x * parent.width;
  const float minY = parent.y + rt.anchorMin.y * parent.height;
  const float maxY = parent.y + rt.anchorMax.y * parent.height;
  Rect r;
  r.width = maxX - minX + rt.sizeDelta.x;
  r.height = maxY - minY + rt.sizeDelta.y;
  // Anchors 0 and 1 in a parent 1080 wide, with sizeDelta.x -40 and pivot 0.5, give width 1040 and
  // x = 540 - 520 = 20: a margin of 20 on each side.
  r.x = minX + (maxX - minX) * rt.pivot.x + rt.anchoredPosition.x - rt.pivot.x * r.width;
  r.y = minY + (maxY - minY) * rt.pivot.y + rt.anchoredPosition.y - rt.pivot.y * r.height;
  return r;
}

Rect ScreenRect(const GameObject& object) {
  const GameObject* root = &object;
  while (root->parent())
    root = root->parent();
  const auto* scaler = root->GetComponent<CanvasScaler>();
  const Vector2 size = scaler ? scaler->referenceResolution : kPortraitScreen;
  return {0, 0, size.x, size.y};
}

Rect RootRect(const GameObject& root) {
  const Rect screen = ScreenRect(root);
  return root.GetComponent<Canvas>() ? screen : Anchored(root.rect, screen);
}

namespace detail {

void ForEachChildRect(const GameObject& parent, const Rect& parentRect, ChildVisit visit,
                      void* context) {
  if (const auto* group = parent.GetComponent<LayoutGroup>()) {
    if (group->axis == LayoutGroup::Axis::Grid) {
      PlaceGrid(*group, parent, parentRect, visit, context);
    } else {
      PlaceLine(*group, parent, parentRect, visit, context);
    }
    // The group has already visited the skipped children too, so going on would visit them all
    // twice.
    return;
  }
  for (auto& child : parent.children())
    visit(context, *child, Anchored(child->rect, parentRect));
}

}  // namespace detail

Rect ResolvedRect(const GameObject& object) {
  const GameObject* parent = object.parent();
  if (!parent) return RootRect(object);
  Rect found;
  // The whole sibling list is walked even for one object, because in a group its place depends on
  // the others.
  ForEachChildRect(*parent, ResolvedRect(*parent), [&](const GameObject& child, const Rect& r) {
    if (&child == &object) found = r;
  });
  return found;
}

}  // namespace fpsclient::engine
