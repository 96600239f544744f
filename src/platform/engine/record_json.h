#pragma once
// The JSON serializer for plain records. A record lists its members once:
//
//   struct LoginRequest { std::string apiKey; std::string phoneNumber; std::string password; };
//   FPS_RECORD(LoginRequest, apiKey, phoneNumber, password)
//
// Writing keeps that order. Reading matches names exactly, ignores unknown members, and keeps the
// default of a member that is missing or null. A text that is not a JSON object, one nested deeper
// than json::kNestingLimit (refused before anything is built from it), or a member of the wrong
// JSON type (a number too large for its member included) reads as no record, with the reason.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/result.h"

namespace fpsclient {

namespace engine::json {

using Json = nlohmann::ordered_json;

// Whether a JSON number fits a whole-number member once its fraction is dropped.
template <class T>
bool FitsIn(const Json& number) {
  if (number.is_number_unsigned()) return std::in_range<T>(number.get<std::uint64_t>());
  if (number.is_number_integer()) return std::in_range<T>(number.get<std::int64_t>());
  const double whole = std::trunc(number.get<double>());
  using Limits = std::numeric_limits<T>;
  return whole >= static_cast<double>(Limits::min()) &&
         whole < 2.0 * static_cast<double>(Limits::max() / 2 + 1);
}

template <class T>
void ReadMember(const Json& j, const char* name, T& member) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
    // A number too large for the member would wrap (or, from floating point, be undefined), so a
    // wallet of 3000000000 never reads as a negative one: the member has the wrong type.
    if (it->is_number() && !FitsIn<T>(*it)) {
      throw nlohmann::json::type_error::create(302, std::string(name) + " is out of range", &*it);
    }
  }
  it->get_to(member);
}

template <class T>
std::string Write(const T& record, bool pretty = false) {
  Json j = record;
  // Text that is not UTF-8 is written with U+FFFD in place of its broken bytes, as encoding a
  // text to UTF-8 does, rather than failing the whole request.
  return j.dump(pretty ? 4 : -1, ' ', false, Json::error_handler_t::replace);
}

// The record in `text`: TooLarge when it nests too deep, Malformed when it is not a JSON object,
// WrongType when a member has the wrong type.
template <class T>
Result<T> Read(std::string_view text) {
  Result<Json> j = Parse<Json>(text);
  if (!j) return j.error();
  if (!j->is_object()) return Error{ErrorCode::Malformed, "not a JSON object"};
  try {
    return j->get<T>();
  } catch (const nlohmann::json::exception& e) {
    return Error{ErrorCode::WrongType, e.what()};
  }
}

}  // namespace engine::json

#define FPS_RECORD_WRITE_MEMBER(m) fps_json[#m] = fps_record.m;
#define FPS_RECORD_READ_MEMBER(m) ::fpsclient::engine::json::ReadMember(fps_json, #m, fps_record.m);

// A record of one file's own (an anonymous namespace) may be only read or only written there.
#define FPS_RECORD(Type, ...)                                                             \
  [[maybe_unused]] inline void to_json(::fpsclient::engine::json::Json& fps_json,         \
                                       const Type& fps_record) {                          \
    fps_json = ::fpsclient::engine::json::Json::object();                                 \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(FPS_RECORD_WRITE_MEMBER, __VA_ARGS__))       \
  }                                                                                       \
  [[maybe_unused]] inline void from_json(const ::fpsclient::engine::json::Json& fps_json, \
                                         Type& fps_record) {                              \
    if (!fps_json.is_object())                                                            \
      throw ::nlohmann::json::type_error::create(302, "not an object", &fps_json);        \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(FPS_RECORD_READ_MEMBER, __VA_ARGS__))        \
  }

}  // namespace fpsclient
