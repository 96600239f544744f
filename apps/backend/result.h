#pragma once
// Result<T>: a value, or why there is none (a kind to branch on and a message for people). The
// stand-in servers keep their own, of the client's shape, since they may not include the client's
// folders; the program turns one into the client's where it hands it on. Result<void> is a step
// with no value to give.
//
//   Result<void> added = backend.AddPlayer("meera", "Meera", "pw", 100);
//   if (!added) return Report(added.error().message);

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace fpsclient::backend {

enum class ErrorKind {
  Invalid,   // the arguments or the options are not usable as given
  NotFound,  // there is no such account, ticket or payment
  Conflict,  // the data forbids it: a name taken, a ticket open already, a full wallet
  Failed,    // the database or the network failed under it
};

struct Error {
  ErrorKind kind;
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

}  // namespace fpsclient::backend
