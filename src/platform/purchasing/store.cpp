#include "platform/purchasing/store.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/crypto/crypto.h"
#include "platform/engine/atomic_file.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/task.h"

namespace purchasing {
namespace {

using Json = nlohmann::json;

constexpr const char* kPurchasesFile = "/storePurchases.json";

engine::Task AfterAFrame(std::function<void()> fn) {
  co_await engine::NextFrame();
  fn();
}

std::string Text(const Json& j, const char* name) {
  auto it = j.find(name);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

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
  if (auto* store = e->FindObjectOfType<Store>(/*includeInactive=*/true)) return store;
  engine::GameObject* object = e->CreateObject("PhoneStore");
  e->DontDestroyOnLoad(object);
  Store* store = object->AddComponent<Store>();
  store->Load();
  return store;
}

void Store::Initialize(Listener* listener, const Configuration& configuration) {
  if (Store* store = Current()) store->Begin(listener, configuration);
}

void Store::SetOutcome(const std::string& productId, Outcome outcome) {
  outcomes_[productId] = outcome;
  if (outcome.kind != Outcome::Kind::Approve) return;
  const auto waiting = std::count(waiting_.begin(), waiting_.end(), productId);
  std::erase(waiting_, productId);
  for (long i = 0; i < waiting; ++i) {
    if (Product* p = ProductFor(productId)) Charge(p);
  }
}

void Store::FailNextStart(StartFailure reason) {
  failNextStart_ = reason;
}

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
        p.availableToPurchase =
            available == entry.end() || (available->is_boolean() && available->get<bool>());
        if (!p.definition.id.empty()) catalogue_.emplace(p.definition.id, std::move(p));
      }
    }
  }
  std::ifstream in(path_);
  if (!in) return;
  std::stringstream text;
  text << in.rdbuf();
  const Json doc = Json::parse(text.str(), nullptr, false);
  auto list = doc.is_object() ? doc.find("unconfirmed") : doc.end();
  if (!doc.is_object() || list == doc.end() || !list->is_array()) {
    engine::Debug::LogWarning("The store's purchase file " + path_ + " is unreadable");
    return;
  }
  for (const auto& entry : *list) {
    if (!entry.is_object()) continue;
    Store::Purchase p{Text(entry, "transactionID"), Text(entry, "productId"),
                      Text(entry, "receipt")};
    if (!p.transactionID.empty() && !p.productId.empty()) unconfirmed_.push_back(std::move(p));
  }
}

void Store::Begin(Listener* listener, const Configuration& configuration) {
  if (starting_) return;
  starting_ = true;
  Later([this, listener, products = configuration.products()] {
    starting_ = false;
    if (failNextStart_) {
      const StartFailure reason = *failNextStart_;
      failNextStart_.reset();
      listener->OnInitializeFailed(reason);
      return;
    }
    auto controller = std::unique_ptr<Controller>(new Controller(this));
    for (const ProductDefinition& d : products) {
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
    listener_ = listener;
    listener->OnInitialized(controller_.get(), &extensions_);
    for (const Store::Purchase& p : std::vector<Store::Purchase>(unconfirmed_))
      Deliver(p);
  });
}

void Store::Charge(Product* product) {
  Listener* listener = listener_;
  if (!listener) return;
  if (!product || !product->availableToPurchase) {
    Later([listener, product] {
      listener->OnPurchaseFailed(product, PurchaseFailure::ProductUnavailable);
    });
    return;
  }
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
      const std::string id = "T" + crypto::ToHex(crypto::RandomBytes(8));
      const Json receipt = {
          {"Store", "HeadlessStore"}, {"TransactionID", id}, {"Payload", product->definition.id}};
      Store::Purchase purchase{id, product->definition.id, receipt.dump()};
      unconfirmed_.push_back(purchase);
      SaveUnconfirmed();
      purchasing_ = true;
      Later([this, purchase] {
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
      waiting_.push_back(product->definition.id);
      return;
  }
}

void Store::Deliver(const Store::Purchase& purchase) {
  const bool open = std::any_of(unconfirmed_.begin(), unconfirmed_.end(), [&](const auto& p) {
    return p.transactionID == purchase.transactionID;
  });
  if (!open || !listener_) return;
  Product* product = ProductFor(purchase.productId);
  product->receipt = purchase.receipt;
  product->transactionID = purchase.transactionID;
  if (listener_->ProcessPurchase({product}) == ProcessingResult::Complete) {
    if (Forget(purchase.transactionID)) confirmed_.push_back(purchase.transactionID);
  }
}

void Store::Confirm(Product* product) {
  if (product && Forget(product->transactionID)) confirmed_.push_back(product->transactionID);
}

bool Store::Forget(const std::string& transactionID) {
  const auto removed =
      std::erase_if(unconfirmed_, [&](const auto& p) { return p.transactionID == transactionID; });
  if (removed == 0) return false;
  SaveUnconfirmed();
  return true;
}

void Store::Later(std::function<void()> fn) {
  StartCoroutine(AfterAFrame(std::move(fn)));
}

Product* Store::ProductFor(const std::string& id) {
  auto& made = made_[id];
  if (!made) {
    auto it = catalogue_.find(id);
    made = std::make_unique<Product>(it != catalogue_.end() ? it->second : Product{});
    made->definition.id = id;
  }
  return made.get();
}

void Store::SaveUnconfirmed() const {
  Json list = Json::array();
  for (const Store::Purchase& p : unconfirmed_) {
    list.push_back(
        {{"transactionID", p.transactionID}, {"productId", p.productId}, {"receipt", p.receipt}});
  }
  if (!engine::WriteFileAtomically(path_, Json{{"unconfirmed", list}}.dump(2) + "\n")) {
    engine::Debug::LogError("The store cannot write its purchase file " + path_);
  }
}

}  // namespace purchasing
