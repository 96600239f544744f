#pragma once
// The phone's store, headless, for consumable products. Its products (ID, store-specific ID,
// whether on sale, localized title and price text) come from the resources asset "StoreProducts":
//
//   {"products": [{"id": "coins_500", "storeSpecificId": "store.coins_500", "available": true,
//                  "localizedTitle": "500 Coins", "localizedPriceString": "$0.99"}]}
//
// The program decides how each purchase ends (SetOutcome; approved unless told otherwise) and
// whether the next start fails. An approved purchase is charged at once: it is kept in the data
// folder's "storePurchases.json" (replaced atomically) until the game confirms it, and a purchase
// still unconfirmed when the game stops is reported again after the next start, as a phone's store
// does. Every answer comes on the engine's thread in a later frame. One store per engine, on an
// object that survives scene loads.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/behaviour.h"
#include "platform/purchasing/products.h"

namespace purchasing {

class Store;

// The game's handle on the started store: its products and the purchases.
class Controller {
 public:
  // The configured products the store sells, in the configuration's order.
  const std::vector<Product*>& all() const { return products_; }
  Product* WithID(const std::string& id) const;
  void InitiatePurchase(Product* product);
  // Ends the purchase the product carries; the store forgets it.
  void ConfirmPendingPurchase(Product* product);

 private:
  friend class Store;
  explicit Controller(Store* store) : store_(store) {}
  Store* store_;
  std::vector<Product*> products_;
};

class Store : public engine::Behaviour {
 public:
  struct Outcome {
    enum class Kind { Approve, Fail, Cancel, Pending };
    Kind kind = Kind::Approve;
    PurchaseFailure reason = PurchaseFailure::Unknown;  // of Fail
  };
  struct Purchase {
    std::string transactionID;
    std::string productId;
    std::string receipt;
  };

  // The store of the running engine, made on first use; nullptr without one.
  static Store* Current();
  // Starts the store: the listener hears OnInitialized, then every unconfirmed purchase, or
  // OnInitializeFailed. A start asked for while one is under way is ignored.
  static void Initialize(Listener* listener, const Configuration& configuration);

  // How the product's next purchases end. Approve also completes the purchases of the product
  // left waiting by Pending.
  void SetOutcome(const std::string& productId, Outcome outcome);
  // The next start fails with the reason.
  void FailNextStart(StartFailure reason);

  // Charged and not yet confirmed, oldest first.
  const std::vector<Purchase>& unconfirmed() const { return unconfirmed_; }
  // The transactions confirmed in this run, in order.
  const std::vector<std::string>& confirmed() const { return confirmed_; }

 private:
  friend class Controller;

  void Load();
  void Begin(Listener* listener, const Configuration& configuration);
  void Charge(Product* product);
  void Confirm(Product* product);
  void Deliver(const Store::Purchase& purchase);
  void Later(std::function<void()> fn);
  Product* ProductFor(const std::string& id);
  void SaveUnconfirmed() const;
  bool Forget(const std::string& transactionID);

  std::string path_;
  std::map<std::string, Product> catalogue_;              // the store's products by ID
  std::map<std::string, std::unique_ptr<Product>> made_;  // products handed out, kept stable
  std::map<std::string, Outcome> outcomes_;
  std::optional<StartFailure> failNextStart_;
  Listener* listener_ = nullptr;
  bool starting_ = false;
  bool purchasing_ = false;
  std::unique_ptr<Controller> controller_;
  Extensions extensions_;
  std::vector<Store::Purchase> unconfirmed_;
  std::vector<std::string> waiting_;  // product IDs of purchases left pending
  std::vector<std::string> confirmed_;
};

}  // namespace purchasing
