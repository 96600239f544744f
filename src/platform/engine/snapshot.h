#pragma once
// A snapshot of the screen: the objects a player can see, with their widgets' state, as one JSON
// document and as indented text. It is what the scenario runner prints and what a visual front
// would draw. An object is visible when it is active in the hierarchy and no canvas on it or above
// it is disabled (a disabled canvas hides everything it holds). Password fields show one "*" per
// character, as the phone's screen does.

#include <string>

#include <nlohmann/json.hpp>

namespace fpsclient::engine {

class Engine;
class GameObject;

bool IsVisible(const GameObject& object);

// What a password field shows for the text: one "*" per character.
std::string PasswordStars(const std::string& text);

// {"scenes": [{"name": ..., "screen": [width, height], "objects": [OBJECT, ...]}]}, where the
// screen is the one the scene's first shown canvas is made for (rect_layout.h) and an OBJECT is
// {"name": ...} with, for each widget it has: "canvas": true (with "sortingOrder": N when not 0
// and "blocksRaycasts": true for an overlay that takes the taps below it), "mask": true (it clips
// what it holds), "text": ... with "textStyle": {"color", "size", "align"}, "input": {"text",
// "interactable"} (and "password": true in a password field, "placeholder" when it has one),
// "button": {"interactable"}, "toggle": {"isOn", "interactable"}, "image": {"sprite", "color"},
// "slider": {"value", "min", "max"}, "group": {"alpha", "interactable"}; then "rect": [x, y,
// width, height], resolved in the screen's reference pixels, and the visible "children". Numbers
// read as they were written (2.1, not the float's 2.0999999046325684).
nlohmann::ordered_json Snapshot(const Engine& engine);

// One line per visible object, indented by depth: its name and its widgets' state. Texts are
// quoted JSON strings, so line breaks inside them show as \n; a text's size, alignment and colour
// are shown only where they are not a plain text's. Rectangles are left to the JSON.
std::string SnapshotText(const nlohmann::ordered_json& snapshot);

}  // namespace fpsclient::engine
