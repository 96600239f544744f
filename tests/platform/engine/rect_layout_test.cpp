/*
 * Checks how rectangles become screen positions, with the origin at the top left and y growing
 * downwards. Anchored resolves one RectTransform against a given parent; ResolvedRect does so for
 * an object in a tree, starting at its root's screen and letting a LayoutGroup on the parent place
 * its active children instead of their anchors. Snapshot reports the resolved rectangles as JSON.
 * No test steps a frame in between: positions follow from the current fields whenever they are
 * asked for.
 */
#include "fpsclient/platform/engine/rect_layout.h"

#include <gtest/gtest.h>

#include <ostream>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/widgets.h"
#include "support/engine_fixture.h"

namespace fpsclient::engine {

// Lets a failed comparison print the four numbers. It stands outside the unnamed namespace because
// argument-dependent lookup from gtest would not find it there.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "[" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "]";
}

namespace {

using Group = LayoutGroup::Axis;

// With anchors at opposite corners, the last pair is added to the parent's size. The inset comes
// off both sides, hence the doubling: 20 in a 1000 by 500 parent leaves 960 by 460.
RectTransform Stretch(float inset = 0) {
  return {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-2 * inset, -2 * inset}};
}

TEST(RectLayoutTest, AnchorsPivotAndSizeResolveAgainstTheParent) {
  // The parent starts away from the origin so that a result which forgets its offset fails. For
  // the bottom-right case the anchor is at (1100, 700), the move of -10 gives (1090, 690), and a
  // pivot at that corner takes off the whole size: (890, 640).
  const Rect parent{100, 200, 1000, 500};
  struct Case {
    const char* what;
    RectTransform rect;
    Rect expected;
  } cases[] = {
      {"a fresh rectangle: 100 square at the centre", {}, {550, 400, 100, 100}},
      {"stretched both ways fills the parent", Stretch(), parent},
      {"stretched with an inset of 20", Stretch(20), {120, 220, 960, 460}},
      {"top-left corner, pivot there, moved in",
       {{0, 0}, {0, 0}, {0, 0}, {30, 40}, {200, 50}},
       {130, 240, 200, 50}},
      {"bottom-right corner with its pivot there",
       {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 50}},
       {890, 640, 200, 50}},
      {"a pivot at the centre moves the rectangle by half its size",
       {{0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {200, 50}},
       {0, 175, 200, 50}},
      {"a bar across the top, 120 high",
       {{0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120}},
       {100, 200, 1000, 120}},
      {"right half by anchors",
       {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}},
       {600, 200, 500, 500}},
      {"stretched and slid right by its own width: off the parent",
       {{0, 0}, {1, 1}, {0.5f, 0.5f}, {1000, 0}, {0, 0}},
       {1100, 200, 1000, 500}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Anchored(c.rect, parent), c.expected) << c.what;
}

class RectTreeTest : public testing_support::EngineTest {
 protected:
  // A portrait canvas with a panel inset by 40.
  void SetUp() override {
    canvas = engine().CreateObject("canvas");
    canvas->AddComponent<Canvas>();
    panel = canvas->AddChild("panel");
    panel->rect = Stretch(40);
  }
  // Sets the size alone and leaves the default centre anchors, so a child found anywhere else was
  // put there by its parent's group.
  GameObject* Child(GameObject* parent, const char* name, Vector2 size) {
    GameObject* child = parent->AddChild(name);
    child->rect.sizeDelta = size;
    return child;
  }
  GameObject* canvas = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(RectTreeTest, ARootCanvasIsItsScreenAndNestedRectanglesFollowTheirParents) {
  GameObject* inner = panel->AddChild("inner");
  // Anchor and pivot are both the top-right corner: the panel's right edge at 1040 less the width
  // of 300 gives x 740.
  inner->rect = {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {300, 100}};
  GameObject* loose = engine().CreateObject("loose");  // a root without a canvas
  loose->rect.sizeDelta = {200, 200};
  GameObject* match = engine().CreateObject("match");
  match->AddComponent<Canvas>();
  match->AddComponent<CanvasScaler>()->referenceResolution = kLandscapeScreen;
  GameObject* bar = match->AddChild("bar");
  // Sits on the bottom edge: 1080 - 80 puts its top at 1000.
  bar->rect = {{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 80}};
  struct Case {
    GameObject* object;
    Rect expected;
  } cases[] = {
      {canvas, {0, 0, 1080, 1920}},  {panel, {40, 40, 1000, 1840}}, {inner, {740, 40, 300, 100}},
      {loose, {440, 860, 200, 200}}, {match, {0, 0, 1920, 1080}},   {bar, {0, 1000, 1920, 80}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolvedRect(*c.object), c.expected) << c.object->Path();
}

TEST_F(RectTreeTest, GroupsPlaceTheirActiveChildrenInOrder) {
  struct Placed {
    const char* name;
    Rect expected;
  };
  struct Case {
    const char* what;
    Group axis;
    TextAnchor alignment;
    bool expand;
    std::vector<Placed> children;  // "hidden" (inactive) and "overlay" (ignored) take no room
  } cases[] = {
      {"a column from the top, as wide as the inside",
       Group::Vertical,
       TextAnchor::UpperLeft,
       true,
       {{"a", {50, 60, 980, 100}}, {"b", {50, 170, 980, 200}}, {"c", {50, 380, 980, 100}}}},
      {"a column in the middle keeping widths, centred across",
       Group::Vertical,
       TextAnchor::MiddleCenter,
       false,
       {{"a", {390, 750, 300, 100}}, {"b", {340, 860, 400, 200}}, {"c", {390, 1070, 300, 100}}}},
      {"a row from the right, as high as the inside, wider than it: out on the left",
       Group::Horizontal,
       TextAnchor::UpperRight,
       true,
       {{"a", {10, 60, 300, 1800}}, {"b", {320, 60, 400, 1800}}, {"c", {730, 60, 300, 1800}}}},
      {"a row at the bottom keeping heights",
       Group::Horizontal,
       TextAnchor::LowerLeft,
       false,
       {{"a", {50, 1760, 300, 100}}, {"b", {360, 1660, 400, 200}}, {"c", {770, 1760, 300, 100}}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* list = panel->AddChild("list");
    list->rect = Stretch();
    auto* group = list->AddComponent<LayoutGroup>();
    group->axis = c.axis;
    // Left and right take 10, top and bottom 20, so the inside is 980 by 1800 at (50, 60). The
    // middle column needs 100 + 200 + 100 and two gaps, 420, and so starts at 60 + (1800 - 420) /
    // 2 = 750. The row from the right needs 1020 and ends at 1030, which puts its start at 10.
    group->padding = {10, 10, 20, 20};
    group->spacing = 10;
    group->childAlignment = c.alignment;
    group->expandChildren = c.expand;
    Child(list, "a", {300, 100});
    Child(list, "hidden", {500, 500})->SetActive(false);
    Child(list, "overlay", {500, 500})->AddComponent<LayoutElement>();
    Child(list, "b", {400, 200});
    Child(list, "c", {300, 100});
    for (const Placed& p : c.children) {
      EXPECT_EQ(ResolvedRect(*list->Find(p.name)), p.expected) << p.name;
    }
    // The hidden child and the one the group ignores keep their anchors: a 500 square at the
    // list's centre.
    EXPECT_EQ(ResolvedRect(*list->Find("hidden")), (Rect{290, 710, 500, 500}));
    EXPECT_EQ(ResolvedRect(*list->Find("overlay")), (Rect{290, 710, 500, 500}));
    list->SetActive(false);
    list->SetParent(canvas);  // out of the way of the next case
    list->name = "done";
  }
}

TEST_F(RectTreeTest, AGridFillsRowsOfCellsAndSkipsInactiveChildren) {
  auto* group = panel->AddComponent<LayoutGroup>();
  group->axis = Group::Grid;
  group->cellSize = {300, 200};
  group->spacing = 20;
  group->padding = {30, 30, 30, 30};
  GameObject* cells[5];
  for (int i = 0; i < 5; ++i)
    cells[i] = Child(panel, "cell", {1, 1});
  // Gives up its place, so cells[2] moves into the second column and cells[4] is the fourth to be
  // placed, first in the second row.
  cells[1]->SetActive(false);
  // Inside is 940 wide: three cells of 300 with 20 between fit.
  EXPECT_EQ(ResolvedRect(*cells[0]), (Rect{70, 70, 300, 200}));
  EXPECT_EQ(ResolvedRect(*cells[2]), (Rect{390, 70, 300, 200}));
  EXPECT_EQ(ResolvedRect(*cells[3]), (Rect{710, 70, 300, 200}));
  EXPECT_EQ(ResolvedRect(*cells[4]), (Rect{70, 290, 300, 200}));
  group->columns = 2;
  group->childAlignment = TextAnchor::UpperCenter;
  // Two columns: 620 wide, centred in the 940 inside.
  EXPECT_EQ(ResolvedRect(*cells[0]), (Rect{230, 70, 300, 200}));
  // Cells 0 and 2 fill the first row, 3 and 4 the second: x is 230 + 300 + 20.
  EXPECT_EQ(ResolvedRect(*cells[4]), (Rect{550, 290, 300, 200}));
}

TEST_F(RectTreeTest, TheSnapshotCarriesEveryVisibleRectangleResolvedOnce) {
  auto* group = panel->AddComponent<LayoutGroup>();
  // Axis, padding and expandChildren keep their defaults, which here give a column as wide as the
  // panel: rows of width 0 come out 1000 wide, with their tops 210 + 10 apart.
  group->spacing = 10;
  for (int i = 0; i < 3; ++i)
    Child(panel, "row", {0, 210});
  const auto snapshot = Snapshot(engine());
  EXPECT_EQ(snapshot["scenes"][0]["screen"], nlohmann::ordered_json::parse("[1080, 1920]"));
  const auto& rows = snapshot["scenes"][0]["objects"][0]["children"][0]["children"];
  ASSERT_EQ(rows.size(), 3u) << snapshot.dump(2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i]["rect"], nlohmann::ordered_json::parse(
                                   "[40, " + std::to_string(40 + 220 * i) + ", 1000, 210]"))
        << i;
  }
}

}  // namespace

}  // namespace fpsclient::engine
