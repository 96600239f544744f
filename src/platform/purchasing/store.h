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
// does. A purchase the store defers (Pending) is kept there too until it is approved, in this run
// or a later one, and so is the count of purchases charged per product (the device's order
// history). Every answer comes on the engine's thread in a later frame. One store per engine, on
// an object that survives scene loads.
//
// A purchase file the store cannot read (not a regular file, too large, not JSON) is kept aside as
// "storePurchases.json.corrupt-<UTC time>" with a warning and the store starts empty; entries it
// cannot use (of another shape, text that is not UTF-8) are each named in a warning, the file is
// kept aside and the rest is used.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/behaviour.h"
#include "fpsclient/platform/purchasing/products.h"

namespace fpsclient::purchasing {

class Store;

// The game's handle on the started store: its products and the purchases.
class Controller {
 public:
  // The configured products the store sells, in the configuration's order.
  const std::vector<Product*>& all() const { return products_; }
  Product* WithID(const std::string& id) const;
  void InitiatePurchase(Product* product);
  // Ends the purchase the product carries; the store forgets it. When the store cannot save that,
  // the purchase stays open and is reported again after the next start.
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

  // How the product's next purchases end. Approve also charges the purchases of the product
  // deferred by Pending, in this run or an earlier one.
  void SetOutcome(const std::string& productId, Outcome outcome);
  // The next start fails with the reason.
  void FailNextStart(StartFailure reason);

  // Charged and not yet confirmed, oldest first.
  const std::vector<Purchase>& unconfirmed() const { return unconfirmed_; }
  // Product IDs of the purchases deferred and not yet approved, oldest first.
  const std::vector<std::string>& deferred() const { return deferred_; }
  // How many purchases of each product have been charged on this device, across runs.
  const std::map<std::string, long long>& charged() const { return charged_; }
  // The transactions confirmed in this run, in order.
  const std::vector<std::string>& confirmed() const { return confirmed_; }

 private:
  friend class Controller;

  void Load();
  void LoadPurchases();
  void KeepAside(const std::string& why, const std::string& then);
  void Begin(Listener* listener, const Configuration& configuration);
  void Charge(Product* product);
  // Charges a purchase of the product, and delivers it in a later frame once the game listens.
  Store::Purchase Approve(const std::string& productId, bool wasDeferred);
  void Confirm(Product* product);
  void Deliver(const Store::Purchase& purchase);
  void Later(std::function<void()> fn);
  Product* ProductFor(const std::string& id);
  bool Save() const;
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
  std::vector<std::string> deferred_;
  std::map<std::string, long long> charged_;
  std::vector<std::string> confirmed_;
  bool keepFile_ = false;  // a damaged file that could not be moved aside is never written over
};

}  // namespace fpsclient::purchasing
