/*
 * Maps failure reasons to names and back through two tables that serve both directions, so a
 * listed reason survives the round trip. It also holds the shared module and collects the products
 * a game registers.
 */
#include "fpsclient/platform/purchasing/products.h"

#include <array>
#include <utility>

namespace fpsclient::purchasing {
namespace {

// A new enumerator needs a row here and a larger count. A count above the number of rows would add
// value-initialised pairs, whose empty name would match an empty text.
constexpr std::array<std::pair<StartFailure, std::string_view>, 3> kStartNames{{
    {StartFailure::PurchasingUnavailable, "PurchasingUnavailable"},
    {StartFailure::NoProductsAvailable, "NoProductsAvailable"},
    {StartFailure::AppNotKnown, "AppNotKnown"},
}};

constexpr std::array<std::pair<PurchaseFailure, std::string_view>, 8> kPurchaseNames{{
    {PurchaseFailure::PurchasingUnavailable, "PurchasingUnavailable"},
    {PurchaseFailure::ExistingPurchasePending, "ExistingPurchasePending"},
    {PurchaseFailure::ProductUnavailable, "ProductUnavailable"},
    {PurchaseFailure::SignatureInvalid, "SignatureInvalid"},
    {PurchaseFailure::UserCancelled, "UserCancelled"},
    {PurchaseFailure::PaymentDeclined, "PaymentDeclined"},
    {PurchaseFailure::DuplicateTransaction, "DuplicateTransaction"},
    {PurchaseFailure::Unknown, "Unknown"},
}};

template <class Names, class E>
std::string_view NameOf(const Names& names, E value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  // For a value without a row. "Unknown" is also a row of kPurchaseNames, so it reads back as a
  // PurchaseFailure, but not as a StartFailure.
  return "Unknown";
}

// E appears only in the return type and cannot be deduced; it comes first so callers name it
// alone. The match is exact, including case.
template <class E, class Names>
std::optional<E> Named(const Names& names, std::string_view text) {
  for (const auto& [v, name] : names) {
    if (name == text) return v;
  }
  return std::nullopt;
}

}  // namespace

std::string_view ReasonName(StartFailure reason) {
  return NameOf(kStartNames, reason);
}
std::string_view ReasonName(PurchaseFailure reason) {
  return NameOf(kPurchaseNames, reason);
}
std::optional<StartFailure> StartFailureNamed(std::string_view name) {
  return Named<StartFailure>(kStartNames, name);
}
std::optional<PurchaseFailure> PurchaseFailureNamed(std::string_view name) {
  return Named<PurchaseFailure>(kPurchaseNames, name);
}

Module& Module::Standard() {
  // Shared by every game: it holds nothing.
  static Module module;
  return module;
}

void Configuration::AddProduct(std::string id, ProductType type) {
  // The store-specific ID stays empty: the store looks products up by id and uses its own
  // catalogue's definition. Repeated IDs are kept here and skipped when the store starts.
  products_.push_back({std::move(id), {}, type});
}

}  // namespace fpsclient::purchasing
