#pragma once
// A finger on the screen: the object a person means by a name, a tap on it and typing into it,
// refused as a real touch is when a finger could not reach it (engine::CheckTap). The host's
// Game::Tap and Game::Type, the scenario runner and the page all touch the screen through here,
// so each refuses the same taps with the same words. On the engine's thread, between frames or in
// a callback; what a press sets off runs at once, as the button's own click.

#include <string>
#include <string_view>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/result.h"

namespace fpsclient {

// The object at the path ("loginPanel/usernamePotrait"; "#N" is the N-th child, from 0) in the
// loaded scenes, its first name matched anywhere; of several that match, the first visible one,
// as a person touches what they see, else the first. Null when none matches.
engine::GameObject* FindOnScreen(const engine::Engine& engine, std::string_view path);

// Presses the button at the path, or flips the toggle. Refused, naming the path: Missing when no
// object matches or a finger could not reach it (the words of engine::TapCheck::Why), WrongType
// when it is neither a button nor a toggle.
engine::Result<void> TapOn(const engine::Engine& engine, std::string_view path);

// Types the text into the input field at the path, as after a tap on it: the field's text, then
// its edit event. Refused as a tap is, and WrongType when it is not an input field.
engine::Result<void> TypeInto(const engine::Engine& engine, std::string_view path,
                              const std::string& text);

// The path as the messages quote it: a JSON string, bytes that are not UTF-8 as U+FFFD.
std::string QuotedPath(std::string_view path);

}  // namespace fpsclient
