#pragma once
// An HTML form: named text fields in the order added, sent as application/x-www-form-urlencoded.

#include <string>
#include <utility>
#include <vector>

namespace fpsclient::engine {

class WebForm {
 public:
  void AddField(std::string name, std::string value);
  void AddField(std::string name, int value) { AddField(std::move(name), std::to_string(value)); }

  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }

  // name=value pairs joined by "&": UTF-8 bytes, letters, digits and "*-._" kept, space as "+",
  // every other byte as %XX.
  std::string Encode() const;
  static std::string EncodeComponent(const std::string& text);

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace fpsclient::engine
