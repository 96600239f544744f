#include "demo_printer.h"

#include <algorithm>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kMessagePopup = "loginErrorPopup";
constexpr const char* kMessageText = "loginPromptText";
constexpr const char* kLoadingPopup = "loadingPopup";

std::string Indented(const std::string& text, const std::string& indent) {
  std::string out = indent;
  for (char c : text) {
    out += c;
    if (c == '\n') out += indent;
  }
  return out;
}

// A node that is only a text: no button, no field, no children.
bool IsPlainText(const Json& node) {
  return node.contains("text") && !node.contains("button") && !node.contains("children");
}

struct Seen {
  std::vector<std::string> texts;
  std::vector<std::string> buttons;
  std::string message;
  bool loading = false;
};

void Collect(const Json& node, Seen& screen) {
  const std::string name = node.value("name", "");
  if (name == kLoadingPopup) screen.loading = true;
  if (name == kMessagePopup) {
    for (auto& child : node.value("children", Json::array())) {
      if (child.value("name", "") == kMessageText) screen.message = child.value("text", "");
    }
    return;
  }
  if (node.contains("button")) {
    screen.buttons.push_back(name);
    return;
  }
  const Json children = node.value("children", Json::array());
  // A row of texts (a match of the list) reads best on one line.
  const bool row = children.size() > 1 && !node.contains("text") &&
                   std::all_of(children.begin(), children.end(), IsPlainText);
  if (row) {
    std::string line = name + "  ";
    for (std::size_t i = 0; i < children.size(); ++i) {
      line += (i ? " | " : "") + children[i].value("text", "");
    }
    screen.texts.push_back(line);
    return;
  }
  if (node.contains("text") && !node["text"].get<std::string>().empty()) {
    screen.texts.push_back(name + "  " + node["text"].dump());
  }
  for (auto& child : children)
    Collect(child, screen);
}

}  // namespace

DemoPrinter::DemoPrinter(std::FILE* out) : terminal_(out) {}

void DemoPrinter::Put(engine::LogLevel level, const std::string& text) {
  std::lock_guard lock(mutex_);
  terminal_.Write({level, text});
}

void DemoPrinter::Write(const engine::LogEntry& entry) {
  std::string level;
  if (entry.level == engine::LogLevel::Warning) level = "<color=yellow>warning:</color> ";
  if (entry.level == engine::LogLevel::Error) level = "<color=red>error:</color> ";
  Put(engine::LogLevel::Normal, Indented(level + entry.text, "    "));
}

void DemoPrinter::Heading(const std::string& title) {
  Put(engine::LogLevel::Normal, "\n<color=cyan><b>== " + title + " ==</b></color>");
}

void DemoPrinter::Line(const std::string& richText) {
  Put(engine::LogLevel::Normal, richText);
}

void DemoPrinter::Backend(const std::string& line) {
  Put(engine::LogLevel::Normal, "<color=grey>    backend | " + line + "</color>");
}

void DemoPrinter::Screen(const Json& snapshot) {
  Seen screen;
  const Json scenes = snapshot.value("scenes", Json::array());
  for (auto& scene : scenes) {
    for (auto& object : scene.value("objects", Json::array()))
      Collect(object, screen);
  }
  // The first scene is the one on the screen; the others hold objects kept across scenes.
  std::string out = "  <b>screen</b> " + (scenes.empty() ? "" : scenes[0].value("name", ""));
  for (auto& t : screen.texts)
    out += "\n    " + t;
  if (!screen.buttons.empty()) {
    out += "\n    buttons:";
    for (auto& b : screen.buttons)
      out += " " + b;
  }
  if (!screen.message.empty()) {
    out += "\n  <b>message</b> <color=yellow>" + Json(screen.message).dump() + "</color>";
  }
  if (screen.loading) out += "\n  <i>(the loading popup is up)</i>";
  Put(engine::LogLevel::Normal, out);
}
