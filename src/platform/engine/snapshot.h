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

// {"scenes": [{"name": ..., "objects": [OBJECT, ...]}]}, where an OBJECT is {"name": ...} with,
// for each widget it has: "canvas": true (with "sortingOrder": N when not 0 and "blocksRaycasts":
// true for an overlay that takes the taps below it), "text": ..., "input": {"text",
// "interactable"}, (and "password": true in a password field), "button": {"interactable"},
// "toggle": {"isOn", "interactable"}, "image": {"sprite", "color"}, "slider": {"value", "min",
// "max"}, "group":
// {"alpha", "interactable"}; then "size": [width, height] and the visible "children".
nlohmann::ordered_json Snapshot(const Engine& engine);

// One line per visible object, indented by depth: its name and its widgets' state. Texts are
// quoted JSON strings, so line breaks inside them show as \n. The size is shown only when it is
// not the default 100x100.
std::string SnapshotText(const nlohmann::ordered_json& snapshot);

}  // namespace fpsclient::engine
