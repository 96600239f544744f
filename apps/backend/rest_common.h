#pragma once
// Shared pieces of the REST handlers: reading members of a request body, and the answers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/database.h"

namespace fpsclient::backend {

using Json = nlohmann::json;
// Answers keep their members in the order of the response records.
using OrderedJson = nlohmann::ordered_json;

struct Endpoint {
  bool keyed = true;  // the request record carries apiKey
  std::function<OrderedJson(const Json& body)> handle;
};
using Endpoints = std::map<std::string, Endpoint>;

// One endpoint of a handler object: its name, whether its record carries apiKey, its handler.
template <class Owner>
struct Route {
  const char* endpoint;
  bool keyed;
  OrderedJson (Owner::*handler)(const Json& body);
};
template <class Owner>
void AddRoutes(Endpoints& endpoints, Owner& owner, std::initializer_list<Route<Owner>> routes) {
  for (const Route<Owner>& route : routes)
    endpoints[route.endpoint] = {route.keyed, Bind(&owner, route.handler)};
}

// A member of the wrong JSON type reads as missing.
std::optional<std::string> TextMember(const Json& body, const char* name);
std::optional<std::int64_t> IntMember(const Json& body, const char* name);
std::optional<double> NumberMember(const Json& body, const char* name);

inline OrderedJson Status(int status) {
  return OrderedJson{{"status", status}};
}

// The REST wire tells callers apart by nothing but the userId a login answered (the API key is
// every client's), so each login answers a fresh random number that stands for that sign-in
// alone; requests name their account through it. The account signed in under `userId` until its
// logout, or nothing for any other number (an account's own number included). Caller holds the
// lock.
std::optional<std::int64_t> SessionAccount(Database& db, std::int64_t userId);

}  // namespace fpsclient::backend
