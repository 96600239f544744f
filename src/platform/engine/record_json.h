#pragma once
// The JSON serializer for plain records. A record lists its members once:
//
//   struct LoginRequest { std::string apiKey; std::string phoneNumber; std::string password; };
//   FPS_RECORD(LoginRequest, apiKey, phoneNumber, password)
//
// Writing keeps that order. Reading matches names exactly, ignores unknown members, and keeps the
// default of a member that is missing or null. A text that is not a JSON object, or a member of
// the wrong JSON type, reads as no record.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine::json {

using Json = nlohmann::ordered_json;

template <class T>
void ReadMember(const Json& j, const char* name, T& member) {
  if (auto it = j.find(name); it != j.end() && !it->is_null()) it->get_to(member);
}

template <class T>
std::string Write(const T& record, bool pretty = false) {
  Json j = record;
  return j.dump(pretty ? 4 : -1);
}

template <class T>
std::optional<T> Read(std::string_view text) {
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  try {
    return j.get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace engine::json

#define FPS_RECORD_WRITE_MEMBER(m) fps_json[#m] = fps_record.m;
#define FPS_RECORD_READ_MEMBER(m) ::engine::json::ReadMember(fps_json, #m, fps_record.m);

#define FPS_RECORD(Type, ...)                                                       \
  inline void to_json(::engine::json::Json& fps_json, const Type& fps_record) {     \
    fps_json = ::engine::json::Json::object();                                      \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(FPS_RECORD_WRITE_MEMBER, __VA_ARGS__)) \
  }                                                                                 \
  inline void from_json(const ::engine::json::Json& fps_json, Type& fps_record) {   \
    if (!fps_json.is_object())                                                      \
      throw ::nlohmann::json::type_error::create(302, "not an object", &fps_json);  \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(FPS_RECORD_READ_MEMBER, __VA_ARGS__))  \
  }
