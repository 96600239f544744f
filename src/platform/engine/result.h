#pragma once
// Result<T>: a value, or why there is none (a code to branch on and a message for people). It
// takes the place of a flag plus an error text through a pointer; Result<void> is a step with no
// value to give.
//
//   Result<Settings> s = Settings::Load(file);
//   if (!s) return Report(s.error().message);
//   Use(*s);

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace fpsclient::engine {

enum class ErrorCode {
  Io,         // a file or device could not be read or written
  Malformed,  // the input is not in the expected form
  WrongType,  // a value of the input has the wrong type or range
  Missing,    // there is no such file or entry
  TooLarge,   // the input is larger or nested deeper than the limit for its kind
};

struct Error {
  ErrorCode code;
  std::string message;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT: implicit
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT: implicit

  explicit operator bool() const { return state_.index() == 0; }
  T& operator*() { return std::get<0>(state_); }
  const T& operator*() const { return std::get<0>(state_); }
  T* operator->() { return &std::get<0>(state_); }
  const T* operator->() const { return &std::get<0>(state_); }
  // Only when there is no value.
  const Error& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)) {}  // NOLINT: implicit

  explicit operator bool() const { return !error_; }
  // Only on failure.
  const Error& error() const { return *error_; }

 private:
  std::optional<Error> error_;
};

}  // namespace fpsclient::engine
