/*
 * Turns the visible objects of the loaded scenes into a JSON document, and that document into
 * indented text. Snapshot walks the root objects and Describe recurses through their children,
 * passing each resolved rectangle down. SnapshotText works from the JSON alone, through Render, so
 * anything the text is to show must first be put there by Describe. The keys the two sides use
 * therefore have to change together.
 */
#include "fpsclient/platform/engine/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/rect_layout.h"
#include "fpsclient/platform/engine/widgets.h"

namespace fpsclient::engine {
namespace {

using Json = nlohmann::ordered_json;

// A float as the number it was written as: 2.1f reads 2.1, not 2.0999999046325684.
double Short(float v) {
  char out[32];
  // Six significant digits drop the float's noise, but also real digits beyond them: 1234567
  // becomes 1234570.
  std::snprintf(out, sizeof out, "%.6g", static_cast<double>(v));
  return std::strtod(out, nullptr);
}

std::string Hex(const Color& c) {
  auto byte = [](float v) {
    // Clamping keeps each channel to two hex digits: 0.5 gives 127.5, rounded to 128 and written
    // 80, while an unclamped 1.5 would give 383 and need three.
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  // Room for "#", eight hex digits and the closing zero.
  char out[10];
  std::snprintf(out, sizeof out, "#%02X%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return out;
}

Json Describe(const GameObject& object, const Rect& rect) {
  // The JSON type keeps insertion order, so the order of the statements below is the order of the
  // keys in the document.
  Json node;
  node["name"] = object.name;
  if (auto* canvas = object.GetComponent<Canvas>()) {
    node["canvas"] = true;
    if (canvas->sortingOrder != 0) node["sortingOrder"] = canvas->sortingOrder;
    if (canvas->blocksRaycasts) node["blocksRaycasts"] = true;
  }
  if (object.GetComponent<RectMask>()) node["mask"] = true;
  if (auto* t = object.GetComponent<Text>()) {
    node["text"] = t->text;
    node["textStyle"] = {
        {"color", Hex(t->color)}, {"size", t->fontSize}, {"align", TextAnchorName(t->alignment)}};
  }
  if (auto* f = object.GetComponent<InputField>()) {
    const bool secret = f->contentType == InputField::ContentType::Password;
    // The stars are put in here, so neither the JSON nor the text made from it holds the password
    // itself.
    node["input"] = {{"text", secret ? PasswordStars(f->text) : f->text},
                     {"interactable", f->interactable}};
    if (secret) node["input"]["password"] = true;
    if (!f->placeholder.empty()) node["input"]["placeholder"] = f->placeholder;
  }
  if (auto* b = object.GetComponent<Button>()) node["button"] = {{"interactable", b->interactable}};
  if (auto* t = object.GetComponent<Toggle>()) {
    node["toggle"] = {{"isOn", t->isOn}, {"interactable", t->interactable}};
  }
  if (auto* i = object.GetComponent<Image>()) {
    node["image"] = {{"sprite", i->sprite}, {"color", Hex(i->color)}};
  }
  if (auto* s = object.GetComponent<Slider>()) {
    node["slider"] = {
        {"value", Short(s->value)}, {"min", Short(s->minValue)}, {"max", Short(s->maxValue)}};
  }
  if (auto* g = object.GetComponent<CanvasGroup>()) {
    node["group"] = {{"alpha", Short(g->alpha)}, {"interactable", g->interactable}};
  }
  node["rect"] = {Short(rect.x), Short(rect.y), Short(rect.width), Short(rect.height)};
  Json children = Json::array();
  ForEachChildRect(object, rect, [&](const GameObject& child, const Rect& r) {
    // A hidden child is left out with everything below it, since the recursion never enters it.
    if (IsVisible(child)) children.push_back(Describe(child, r));
  });
  // A leaf gets no "children" key, so readers must look for it before using it.
  if (!children.empty()) node["children"] = std::move(children);
  return node;
}

std::string Number(double v) {
  char out[32];
  std::snprintf(out, sizeof out, "%g", v);
  return out;
}

// What of a text's look differs from a plain text's: its size, its place, its colour.
std::string Style(const Json& style) {
  std::string out;
  // The first part opens the bracket and later ones follow a comma, as in " (size 40, #FF0000FF)";
  // a text with no differences gives an empty string and no brackets.
  auto add = [&](const std::string& part) { out += (out.empty() ? " (" : ", ") + part; };
  // A style without a size counts as having the default one, so the fallback of 0 in the next line
  // is never shown.
  if (style.value("size", Text::kDefaultFontSize) != Text::kDefaultFontSize) {
    add("size " + std::to_string(style.value("size", 0)));
  }
  if (style.value("align", "") != TextAnchorName(Text::kDefaultAlignment)) {
    add(style.value("align", ""));
  }
  if (style.value("color", "") != Hex(Text::kDefaultColor)) add(style.value("color", ""));
  return out.empty() ? out : out + ")";
}

void Render(const Json& node, int depth, std::string& out) {
  // Two spaces per level; SnapshotText starts the root objects at depth 1, one step in from their
  // scene's line.
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  out += node.value("name", "");
  if (node.contains("canvas")) out += "  canvas";
  // Describe leaves out an order of 0, so only other values are printed.
  if (auto it = node.find("sortingOrder"); it != node.end()) out += " order " + it->dump();
  if (node.contains("blocksRaycasts")) out += " (takes the taps below it)";
  if (node.contains("text")) {
    out += "  text " + node["text"].dump();
    if (auto it = node.find("textStyle"); it != node.end()) out += Style(*it);
  }
  if (auto it = node.find("input"); it != node.end()) {
    out += "  input " + (*it)["text"].dump();
    // The interactable flags are read without a fallback, so a widget's entry must hold one
    // whenever it is present.
    if (!(*it)["interactable"].get<bool>()) out += " (not interactable)";
  }
  if (auto it = node.find("button"); it != node.end()) {
    out += (*it)["interactable"].get<bool>() ? "  button" : "  button (not interactable)";
  }
  if (auto it = node.find("toggle"); it != node.end()) {
    out += (*it)["isOn"].get<bool>() ? "  toggle on" : "  toggle off";
    if (!(*it)["interactable"].get<bool>()) out += " (not interactable)";
  }
  if (auto it = node.find("image"); it != node.end()) {
    out += "  image " + (*it)["sprite"].dump() + " " + (*it)["color"].get<std::string>();
  }
  if (auto it = node.find("slider"); it != node.end()) {
    out += "  slider " + Number((*it)["value"]) + " of " + Number((*it)["min"]) + ".." +
           Number((*it)["max"]);
  }
  if (auto it = node.find("group"); it != node.end()) {
    out += "  group alpha " + Number((*it)["alpha"]);
    if (!(*it)["interactable"].get<bool>()) out += " (not interactable)";
  }
  out += '\n';
  if (auto it = node.find("children"); it != node.end()) {
    // Children follow their parent's finished line, in the order the JSON lists them.
    for (auto& child : *it)
      Render(child, depth + 1, out);
  }
}

}  // namespace

std::string PasswordStars(const std::string& text) {
  std::string stars;
  for (unsigned char c : text) {
    // For example, "é" is the bytes C3 A9: C3 starts a character and is counted, A9 has the top
    // bits 10 of a continuation byte and is skipped.
    if ((c & 0xC0) != 0x80) stars += '*';  // one star per character, not per UTF-8 byte
  }
  return stars;
}

bool IsVisible(const GameObject& object) {
  if (!object.activeInHierarchy()) return false;
  // The walk starts at the object itself, so its own disabled canvas hides it as much as one on an
  // ancestor does.
  for (const GameObject* at = &object; at; at = at->parent()) {
    if (auto* canvas = at->GetComponent<Canvas>(); canvas && !canvas->enabled) return false;
  }
  return true;
}

Json Snapshot(const Engine& engine) {
  Json scenes = Json::array();
  for (Scene* scene : engine.loadedScenes()) {
    Json objects = Json::array();
    const GameObject* screenOf = nullptr;
    for (auto& root : scene->roots()) {
      if (!IsVisible(*root)) continue;
      // The first visible root with a canvas decides the scene's screen size; canvases deeper in
      // the tree are not considered, and with no such root the portrait size is used.
      if (!screenOf && root->GetComponent<Canvas>()) screenOf = root.get();
      objects.push_back(Describe(*root, RootRect(*root)));
    }
    const Rect screen =
        screenOf ? ScreenRect(*screenOf) : Rect{0, 0, kPortraitScreen.x, kPortraitScreen.y};
    scenes.push_back({{"name", scene->name()},
                      {"screen", {Short(screen.width), Short(screen.height)}},
                      {"objects", std::move(objects)}});
  }
  return {{"scenes", std::move(scenes)}};
}

std::string SnapshotText(const Json& snapshot) {
  std::string out;
  // A missing list reads as an empty one, so a document without scenes gives an empty text.
  for (auto& scene : snapshot.value("scenes", Json::array())) {
    out += "scene " + scene.value("name", "") + "\n";
    for (auto& object : scene.value("objects", Json::array()))
      Render(object, 1, out);
  }
  return out;
}

}  // namespace fpsclient::engine
