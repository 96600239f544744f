/*
 * Simulates the phone's store with one component that holds the purchases in memory and mirrors
 * them to a JSON file. Load fills the catalogue and restores the purchases, then Begin builds the
 * game's controller and reports what is still unconfirmed. A purchase runs from Charge through
 * Approve, which records it, to Deliver, which calls the listener, and ends in Forget once the
 * game completes or confirms it. Answers go through Later, so the listener is not called from
 * inside its own request.
 */
#include "fpsclient/platform/purchasing/store.h"

#include <algorithm>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/crypto/crypto.h"
#include "fpsclient/platform/crypto/utf16.h"
#include "fpsclient/platform/engine/atomic_file.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/json_text.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/log.h"
#include "fpsclient/platform/engine/task.h"

namespace fpsclient::purchasing {
namespace {

using Json = nlohmann::json;

constexpr const char* kPurchasesFile = "/storePurchases.json";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
// Bounds the length of the warning when a badly damaged file has many unusable entries.
constexpr std::size_t kNamedAtMost = 20;

// The function is taken by value so that it lives in the coroutine's frame; a reference could
// dangle once the coroutine suspends.
engine::Task AfterAFrame(std::function<void()> fn) {
  co_await engine::NextFrame();
  fn();
}

// A missing field, a value that is not a string, or a j that is not an object all read as empty
// text, so callers test for empty instead of catching exceptions.
std::string Text(const Json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A text of the file, short enough for a log line.
std::string Shown(const std::string& text) {
  return text.size() > 40 ? text.substr(0, 40) + "..." : text;
}

// The entries of the purchase file the store cannot use, for one warning that names them.
class Dropped {
 public:
  void Add(const std::string& entry) {
    if (named_.size() < kNamedAtMost) named_.push_back(entry);
    // Counts the unnamed entries too: with 25 entries, 20 are named and Text ends in "; and 5
    // more".
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  std::string Text() const {
    std::string text;
    for (const std::string& entry : named_)
      text += (text.empty() ? "" : "; ") + entry;
    if (count_ > named_.size()) text += "; and " + std::to_string(count_ - named_.size()) + " more";
    return text;
  }

 private:
  std::vector<std::string> named_;
  std::size_t count_ = 0;
};

}  // namespace

// Searches only the products of the last start; nullptr when the ID was not configured or is not
// in the catalogue.
Product* Controller::WithID(const std::string& id) const {
  for (Product* p : products_) {
    if (p->definition.id == id) return p;
  }
  return nullptr;
}

void Controller::InitiatePurchase(Product* product) {
  store_->Charge(product);
}

void Controller::ConfirmPendingPurchase(Product* product) {
  store_->Confirm(product);
}

Store* Store::Current() {
  engine::Engine* e = engine::Engine::Current();
  if (!e) return nullptr;
  // Inactive objects count too; otherwise a deactivated store would be overlooked and a second one
  // would load and write the same file.
  if (auto* store = e->FindObjectOfType<Store>(/*includeInactive=*/true)) return store;
  engine::GameObject* object = e->CreateObject("PhoneStore");
  e->DontDestroyOnLoad(object);
  Store* store = object->AddComponent<Store>();
  store->Load();
  return store;
}

void Store::Initialize(Listener* listener, const Configuration& configuration) {
  // Without a running engine the listener hears nothing, not even a failure.
  if (Store* store = Current()) store->Begin(listener, configuration);
}

void Store::SetOutcome(const std::string& productId, Outcome outcome) {
  // The outcome stays in force for the product's later purchases until it is set again.
  outcomes_[productId] = outcome;
  if (outcome.kind != Outcome::Kind::Approve) return;
  // Counted before the loop because each Approve takes one entry out of deferred_.
  const auto deferred = std::count(deferred_.begin(), deferred_.end(), productId);
  for (long i = 0; i < deferred; ++i) {
    const Store::Purchase purchase = Approve(productId, /*wasDeferred=*/true);
    // Without a listener yet, the start delivers it with the other unconfirmed purchases.
    if (listener_) Later([this, purchase] { Deliver(purchase); });
  }
}

void Store::FailNextStart(StartFailure reason) {
  failNextStart_ = reason;
}

// Called only by Current, which has checked that an engine runs, so the pointer is used without a
// test.
void Store::Load() {
  engine::Engine* e = engine::Engine::Current();
  path_ = e->persistentDataPath() + kPurchasesFile;
  if (auto asset = e->resources().Load("StoreProducts"); asset && asset->is_object()) {
    auto list = asset->find("products");
    if (list != asset->end() && list->is_array()) {
      for (const auto& entry : *list) {
        if (!entry.is_object()) continue;
        Product p;
        p.definition.id = Text(entry, "id");
        p.definition.storeSpecificId = Text(entry, "storeSpecificId");
        p.metadata.localizedTitle = Text(entry, "localizedTitle");
        p.metadata.localizedPriceString = Text(entry, "localizedPriceString");
        auto available = entry.find("available");
        // A product without the field is on sale; a value that is not a boolean takes it off sale.
        p.availableToPurchase =
            available == entry.end() || (available->is_boolean() && available->get<bool>());
        // Entries without an ID are skipped, and emplace keeps the first of several entries with
        // the same ID.
        if (!p.definition.id.empty()) catalogue_.emplace(p.definition.id, std::move(p));
      }
    }
  }
  LoadPurchases();
}

void Store::LoadPurchases() {
  engine::Result<std::string> text = engine::ReadLocalFile(path_, engine::kSettingsFileLimit);
  if (!text) {
    // A missing file is the normal first run and needs no warning. Any other failure moves the
    // file aside, because the next Save would replace it.
    if (text.error().code != engine::ErrorCode::Missing) {
      KeepAside("cannot be read (" + text.error().message + ")", "started empty");
    }
    return;
  }
  // A byte that is not UTF-8 would make the whole document unreadable; read as U+FFFD it costs
  // only the entry that holds it.
  const std::string clean = crypto::Utf16ToUtf8(crypto::Utf8ToUtf16(*text));
  // Conversion changes the text only where it held invalid bytes. Without this flag, a U+FFFD that
  // was properly stored in a valid file would count as damage.
  const bool notUtf8 = clean != *text;
  engine::Result<Json> doc = engine::json::Parse<Json>(clean);
  if (!doc || !doc->is_object()) {
    KeepAside(
        "is unreadable (" + (doc ? std::string("not a JSON object") : doc.error().message) + ")",
        "started empty");
    return;
  }
  Dropped dropped;
  auto broken = [&](const std::string& text) {
    return notUtf8 && text.find(kReplacement) != std::string::npos;
  };
  // Transaction IDs accepted so far. Only usable entries reach the insert, so a broken entry does
  // not claim an ID: of two good entries with the same ID the first is kept and the second
  // dropped.
  std::set<std::string> transactions;

  if (auto list = doc->find("unconfirmed"); list != doc->end() && !list->is_array()) {
    dropped.Add("the unconfirmed purchases (not a list)");
  } else if (list != doc->end()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& entry = (*list)[i];
      Store::Purchase p{Text(entry, "transactionID"), Text(entry, "productId"),
                        Text(entry, "receipt")};
      std::string name = "unconfirmed purchase " + std::to_string(i + 1);
      if (!p.transactionID.empty()) name += " (transaction " + Shown(p.transactionID) + ")";
      // notUtf8 is tested first to spare a valid file the dump of each entry. The dump covers the
      // whole entry, so a bad byte in any field drops it.
      if (notUtf8 && broken(entry.dump())) {
        dropped.Add(name + ": text that is not UTF-8");
      } else if (!entry.is_object() || p.transactionID.empty() || p.productId.empty()) {
        dropped.Add(name + ": not a purchase with a transaction ID and a product ID");
      } else if (!transactions.insert(p.transactionID).second) {
        dropped.Add(name + ": the transaction again");
      } else {
        unconfirmed_.push_back(std::move(p));
      }
    }
  }

  if (auto list = doc->find("deferred"); list != doc->end() && !list->is_array()) {
    dropped.Add("the deferred purchases (not a list)");
  } else if (list != doc->end()) {
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& entry = (*list)[i];
      const std::string name = "deferred purchase " + std::to_string(i + 1);
      if (notUtf8 && broken(entry.dump())) {
        dropped.Add(name + ": text that is not UTF-8");
      } else if (!entry.is_string() || entry.get<std::string>().empty()) {
        dropped.Add(name + ": not a product ID");
      } else {
        // Repeated product IDs are kept: each entry stands for one deferred purchase.
        deferred_.push_back(entry.get<std::string>());
      }
    }
  }

  if (auto counts = doc->find("charged"); counts != doc->end() && !counts->is_object()) {
    dropped.Add("the charged counts (not an object)");
  } else if (counts != doc->end()) {
    for (const auto& [productId, count] : counts->items()) {
      const std::string name = "the charged count of " + Shown(productId);
      // The parser stores non-negative integers as unsigned and negative ones as signed, so both
      // are checked for the range of long long. 3 passes; -1, 2.5 and 9223372036854775808 are
      // dropped.
      const bool whole = count.is_number_unsigned()
                             ? count.get<std::uint64_t>() <=
                                   static_cast<std::uint64_t>(std::numeric_limits<long long>::max())
                             : count.is_number_integer() && count.get<long long>() >= 0;
      if (broken(productId)) {
        dropped.Add(name + ": text that is not UTF-8");
      } else if (!whole) {
        dropped.Add(name + ": not a whole number of purchases");
      } else {
        charged_[productId] = count.get<long long>();
      }
    }
  }

  if (!dropped.empty()) {
    // The original must be moved aside before Save writes the reduced set to the same path. If the
    // move fails, keepFile_ makes that Save refuse.
    KeepAside("holds entries it cannot use, which are dropped: " + dropped.Text(),
              "went on with the rest");
    Save();
  }
}

// Moves the damaged file out of the way, so the purchases in it stay for the player or support
// and no later save writes over them.
void Store::KeepAside(const std::string& why, const std::string& then) {
  engine::Result<std::string> aside = engine::KeepFileAside(path_);
  if (!aside) {
    // Never reset, so every later Save of this store returns false.
    keepFile_ = true;
    engine::Debug::LogWarning("The store's purchase file " + path_ + " " + why +
                              ", and it could not be kept aside (" + aside.error().message +
                              "): nothing is saved over it in this run");
    return;
  }
  engine::Debug::LogWarning("The store's purchase file " + path_ + " " + why + "; kept it as " +
                            *aside + " and " + then);
}

void Store::Begin(Listener* listener, const Configuration& configuration) {
  // Holds until the callback below runs; after that the store may be started again, with another
  // listener or configuration.
  if (starting_) return;
  starting_ = true;
  // The products are copied because the caller's configuration may be gone by the next frame. The
  // listener is held as a plain pointer and must outlive the store's use of it.
  Later([this, listener, products = configuration.products()] {
    starting_ = false;
    // Read in the later frame, so a failure requested after Begin but before this point still
    // applies to this start. It is used up by one start.
    if (failNextStart_) {
      const StartFailure reason = *failNextStart_;
      failNextStart_.reset();
      listener->OnInitializeFailed(reason);
      return;
    }
    // The constructor is private and Store is a friend, so make_unique could not call it.
    auto controller = std::unique_ptr<Controller>(new Controller(this));
    for (const ProductDefinition& d : products) {
      // The catalogue is checked first because ProductFor would make a placeholder for an unknown
      // ID. The search below keeps a product configured twice from being listed twice.
      Product* p = catalogue_.count(d.id) ? ProductFor(d.id) : nullptr;
      if (p && std::find(controller->products_.begin(), controller->products_.end(), p) ==
                   controller->products_.end()) {
        controller->products_.push_back(p);
      }
    }
    if (controller->products_.empty()) {
      listener->OnInitializeFailed(StartFailure::NoProductsAvailable);
      return;
    }
    // A game that starts the store again keeps its earlier controller valid: it is replaced in
    // place.
    if (controller_) {
      controller_->products_ = std::move(controller->products_);
    } else {
      controller_ = std::move(controller);
    }
    // Set only on success: after a failed first start Charge still does nothing, and after a
    // failed restart the earlier listener stays.
    listener_ = listener;
    listener->OnInitialized(controller_.get(), &extensions_);
    // Iterates over a copy, since Deliver can remove entries from unconfirmed_. Deliver checks
    // each one again, so a purchase confirmed meanwhile is skipped.
    for (const Store::Purchase& p : std::vector<Store::Purchase>(unconfirmed_))
      Deliver(p);
  });
}

void Store::Charge(Product* product) {
  Listener* listener = listener_;
  // Before a successful start there is nobody to answer, so the request is dropped.
  if (!listener) return;
  // A null product is passed on to OnPurchaseFailed as null, so listeners must accept that.
  if (!product || !product->availableToPurchase) {
    Later([listener, product] {
      listener->OnPurchaseFailed(product, PurchaseFailure::ProductUnavailable);
    });
    return;
  }
  // One flag for the whole store: while an approved purchase waits for delivery, a purchase of any
  // other product is refused as well.
  if (purchasing_) {
    Later([listener, product] {
      listener->OnPurchaseFailed(product, PurchaseFailure::ExistingPurchasePending);
    });
    return;
  }
  const auto it = outcomes_.find(product->definition.id);
  const Outcome outcome = it == outcomes_.end() ? Outcome{} : it->second;
  switch (outcome.kind) {
    case Outcome::Kind::Approve: {
      // Recorded before the delivery is scheduled, so a purchase saved here is reported at the
      // next start if the game stops in between.
      const Store::Purchase purchase = Approve(product->definition.id, /*wasDeferred=*/false);
      purchasing_ = true;
      Later([this, purchase] {
        // Cleared before Deliver, so the listener can start another purchase from within
        // ProcessPurchase.
        purchasing_ = false;
        Deliver(purchase);
      });
      return;
    }
    case Outcome::Kind::Fail:
    case Outcome::Kind::Cancel: {
      const PurchaseFailure reason =
          outcome.kind == Outcome::Kind::Cancel ? PurchaseFailure::UserCancelled : outcome.reason;
      Later([listener, product, reason] { listener->OnPurchaseFailed(product, reason); });
      return;
    }
    case Outcome::Kind::Pending:
      // The listener gets no answer now; it hears of the purchase once SetOutcome approves the
      // product. purchasing_ stays false, so the product can be deferred again, adding a second
      // entry.
      deferred_.push_back(product->definition.id);
      Save();
      return;
  }
}

Store::Purchase Store::Approve(const std::string& productId, bool wasDeferred) {
  // Random rather than counted, so IDs do not depend on earlier runs. Deliver and Forget identify
  // a purchase by this ID alone, and loading drops a repeated one.
  const std::string id = "T" + crypto::ToHex(crypto::RandomBytes(8));
  const Json receipt = {{"Store", "HeadlessStore"}, {"TransactionID", id}, {"Payload", productId}};
  Store::Purchase purchase{id, productId, receipt.dump()};
  unconfirmed_.push_back(purchase);
  if (wasDeferred) {
    // Removes only the first match, the oldest: a product deferred twice needs two calls.
    if (auto at = std::find(deferred_.begin(), deferred_.end(), productId); at != deferred_.end())
      deferred_.erase(at);
  }
  ++charged_[productId];
  // One save for all three, so a kill leaves the purchase deferred or charged, never both.
  Save();
  return purchase;
}

// Callers pass a copy, not an element of unconfirmed_: Forget erases that element while purchase
// is still read afterwards.
void Store::Deliver(const Store::Purchase& purchase) {
  // The game may have confirmed the purchase in the frame between scheduling and delivery; then it
  // must not be reported again.
  const bool open = std::any_of(unconfirmed_.begin(), unconfirmed_.end(), [&](const auto& p) {
    return p.transactionID == purchase.transactionID;
  });
  if (!open || !listener_) return;
  Product* product = ProductFor(purchase.productId);
  product->receipt = purchase.receipt;
  // Confirm later reads this ID from the product to know which purchase to end.
  product->transactionID = purchase.transactionID;
  if (listener_->ProcessPurchase({product}) == ProcessingResult::Complete) {
    // If the listener already confirmed it inside ProcessPurchase, Forget returns false and the
    // transaction is not listed twice.
    if (Forget(purchase.transactionID)) confirmed_.push_back(purchase.transactionID);
  }
}

void Store::Confirm(Product* product) {
  // A null product, or one whose purchase is no longer open, changes nothing.
  if (product && Forget(product->transactionID)) confirmed_.push_back(product->transactionID);
}

bool Store::Forget(const std::string& transactionID) {
  // The copy restores both contents and order when the save fails.
  std::vector<Store::Purchase> before = unconfirmed_;
  const auto removed =
      std::erase_if(unconfirmed_, [&](const auto& p) { return p.transactionID == transactionID; });
  // Nothing was open under this ID, so the file needs no rewrite.
  if (removed == 0) return false;
  // Still open on the disk, so still open here: it is reported again at the next start.
  if (!Save()) {
    unconfirmed_ = std::move(before);
    return false;
  }
  return true;
}

void Store::Later(std::function<void()> fn) {
  StartCoroutine(AfterAFrame(std::move(fn)));
}

// Returns the same object for an ID every time. Controllers and listeners hold these pointers, and
// the unique_ptr keeps the address fixed while made_ grows.
Product* Store::ProductFor(const std::string& id) {
  auto& made = made_[id];
  if (!made) {
    auto it = catalogue_.find(id);
    // A saved purchase can name a product that has left the catalogue. It gets a bare product that
    // is not on sale, so the purchase can still be delivered.
    made = std::make_unique<Product>(it != catalogue_.end() ? it->second : Product{});
    made->definition.id = id;
  }
  return made.get();
}

// Writes the complete state each time, not a change to it. False means the disk does not hold the
// current state; Forget relies on this to roll back.
bool Store::Save() const {
  if (keepFile_) {
    engine::Debug::LogError("The store keeps its damaged purchase file " + path_ +
                            " as it is: purchases of this run are not saved");
    return false;
  }
  Json unconfirmed = Json::array();
  for (const Store::Purchase& p : unconfirmed_) {
    unconfirmed.push_back(
        {{"transactionID", p.transactionID}, {"productId", p.productId}, {"receipt", p.receipt}});
  }
  Json charged = Json::object();
  for (const auto& [productId, count] : charged_)
    charged[productId] = count;
  Json doc = Json::object();
  doc["unconfirmed"] = std::move(unconfirmed);
  doc["deferred"] = deferred_;
  doc["charged"] = std::move(charged);
  // With the replace handler, text that is not valid UTF-8 is written as U+FFFD; the strict
  // default would throw and nothing would be saved.
  const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
  if (engine::Result<void> saved = engine::WriteFileAtomically(path_, text); !saved) {
    engine::Debug::LogError("The store cannot write its purchase file: " + saved.error().message);
    return false;
  }
  return true;
}

}  // namespace fpsclient::purchasing
