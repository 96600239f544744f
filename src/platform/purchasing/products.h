#pragma once
// What the phone's store sells and how it answers: products, the reasons of failures, and the
// listener through which the store reports to the game. All calls come on the engine's thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fpsclient::purchasing {

enum class ProductType { Consumable };

enum class StartFailure { PurchasingUnavailable, NoProductsAvailable, AppNotKnown };

enum class PurchaseFailure {
  PurchasingUnavailable,
  ExistingPurchasePending,
  ProductUnavailable,
  SignatureInvalid,
  UserCancelled,
  PaymentDeclined,
  DuplicateTransaction,
  Unknown
};

// The answer to a purchase to process: Pending keeps it open in the store until it is confirmed.
enum class ProcessingResult { Complete, Pending };

std::string_view ReasonName(StartFailure reason);
std::string_view ReasonName(PurchaseFailure reason);
std::optional<StartFailure> StartFailureNamed(std::string_view name);
std::optional<PurchaseFailure> PurchaseFailureNamed(std::string_view name);

struct ProductDefinition {
  std::string id;               // the game's product ID
  std::string storeSpecificId;  // the store's own ID of the product
  ProductType type = ProductType::Consumable;
};

struct ProductMetadata {
  std::string localizedTitle;
  std::string localizedPriceString;
};

struct Product {
  ProductDefinition definition;
  ProductMetadata metadata;
  bool availableToPurchase = false;
  // Of the purchase being reported: empty otherwise.
  std::string receipt;
  std::string transactionID;
};

// The products a game registers with the store, built on the store's standard module.
class Module {
 public:
  static Module& Standard();
};

class Configuration {
 public:
  // The headless store has one module; the argument says which one a configuration is for.
  explicit Configuration(Module& /*module*/) {}
  void AddProduct(std::string id, ProductType type);
  const std::vector<ProductDefinition>& products() const { return products_; }

 private:
  std::vector<ProductDefinition> products_;
};

struct PurchaseEvent {
  Product* purchasedProduct = nullptr;
};

class Controller;
// The headless store has no store-specific extensions; the type stands for them.
class Extensions {};

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnInitialized(Controller* controller, Extensions* extensions) = 0;
  virtual void OnInitializeFailed(StartFailure error) = 0;
  virtual ProcessingResult ProcessPurchase(const PurchaseEvent& args) = 0;
  virtual void OnPurchaseFailed(Product* product, PurchaseFailure failureReason) = 0;
};

}  // namespace fpsclient::purchasing
