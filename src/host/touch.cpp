/*
 * Turns a path into an object of the loaded scenes, then acts on the widget it carries. TapOn and
 * TypeInto take the same route: FindOnScreen picks the object, the widget's type is checked, then
 * engine::CheckTap decides whether a finger gets there. Nothing is changed before all three pass,
 * so a refused touch leaves the widget as it was. Event handlers run inside the call, under an
 * Engine::Scope for the engine passed in.
 */
#include "fpsclient/host/touch.h"

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/snapshot.h"
#include "fpsclient/platform/engine/tap_check.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient {

namespace {

engine::Error Refused(engine::ErrorCode code, std::string why) {
  return engine::Error{code, std::move(why)};
}

}  // namespace

std::string QuotedPath(std::string_view path) {
  // The default error handler throws on bytes that are not UTF-8; replace lets a refusal quote any
  // path.
  return nlohmann::json(std::string(path))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

engine::GameObject* FindOnScreen(const engine::Engine& engine, std::string_view path) {
  // "loginPanel/usernamePotrait" splits into "loginPanel" and "usernamePotrait"; without a slash
  // the whole path is the first name and rest is empty.
  const std::size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  const std::string rest(slash == std::string_view::npos ? "" : path.substr(slash + 1));
  engine::GameObject* firstMatch = nullptr;
  engine::GameObject* visible = nullptr;
  engine.ForEachObject([&](engine::GameObject& o) {
    if (o.name != first || o.pendingDestroy()) return false;
    engine::GameObject* target = rest.empty() ? &o : o.Find(rest);
    if (!target || target->pendingDestroy()) return false;
    if (!firstMatch) firstMatch = target;
    if (engine::IsVisible(*target)) visible = target;
    return visible != nullptr;
  });
  // Falling back to a hidden match lets the caller's CheckTap say why it cannot be reached,
  // instead of reporting that no such object exists.
  return visible ? visible : firstMatch;
}

engine::Result<void> TapOn(const engine::Engine& engine, std::string_view path) {
  engine::GameObject* o = FindOnScreen(engine, path);
  if (!o) return Refused(engine::ErrorCode::Missing, "no object " + QuotedPath(path));
  auto* button = o->GetComponent<engine::Button>();
  auto* toggle = o->GetComponent<engine::Toggle>();
  if (!button && !toggle) {
    return Refused(engine::ErrorCode::WrongType, QuotedPath(path) + " is not a button or toggle");
  }
  if (const engine::TapCheck tap = engine::CheckTap(*o); !tap.reaches()) {
    return Refused(engine::ErrorCode::Missing, "cannot tap " + QuotedPath(path) + ": " + tap.Why());
  }
  // An object with both widgets acts as a button; its toggle is left alone.
  if (button) {
    // What the press sets off reaches this game, whichever engine the thread made last.
    engine::Engine::Scope current(engine);
    button->onClick.Invoke();
  } else {
    toggle->isOn = !toggle->isOn;
  }
  return {};
}

engine::Result<void> TypeInto(const engine::Engine& engine, std::string_view path,
                              const std::string& text) {
  engine::GameObject* o = FindOnScreen(engine, path);
  if (!o) return Refused(engine::ErrorCode::Missing, "no object " + QuotedPath(path));
  auto* field = o->GetComponent<engine::InputField>();
  if (!field)
    return Refused(engine::ErrorCode::WrongType, QuotedPath(path) + " is not an input field");
  // A field is typed into after a tap on it.
  if (const engine::TapCheck tap = engine::CheckTap(*o); !tap.reaches()) {
    return Refused(engine::ErrorCode::Missing,
                   "cannot type into " + QuotedPath(path) + ": " + tap.Why());
  }
  // Set before the event, so a handler that reads the field already sees the new text.
  field->text = text;
  engine::Engine::Scope current(engine);
  field->onValueChanged.Invoke(field->text);
  return {};
}

}  // namespace fpsclient
