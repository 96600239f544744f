#pragma once
// Shared pieces of the REST handlers: reading members of a request body, and the answers.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/database.h"

namespace backend {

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

// The user exists and has logged in since the last logout. Caller holds the lock.
bool SignedIn(Database& db, std::int64_t userId);

}  // namespace backend
