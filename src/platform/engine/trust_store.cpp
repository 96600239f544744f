#include "fpsclient/platform/engine/trust_store.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <map>
#include <mutex>
#include <utility>

namespace fpsclient::engine::detail {

namespace {

// The stores built so far, by source. Each connection holds a reference of its own to its store,
// so one outliving the process's last connection is freed at exit.
struct Stores {
  ~Stores() {
    for (auto& [source, store] : built)
      X509_STORE_free(store);
  }
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, X509_STORE*> built;
};

}  // namespace

Result<x509_store_st*> TrustStoreFor(const TrustSource& source) {
  static Stores all;
  const std::lock_guard<std::mutex> held(all.lock);
  auto& stores = all.built;
  const auto key = std::make_pair(source.file, source.folder);
  if (const auto it = stores.find(key); it != stores.end()) return it->second;
  X509_STORE* store = X509_STORE_new();
  if (!store) return Error{ErrorCode::Io, "no memory for the trusted certificates"};
  ERR_clear_error();
  if (!source.file.empty() && X509_STORE_load_file(store, source.file.c_str()) != 1) {
    X509_STORE_free(store);
    ERR_clear_error();
    return Error{ErrorCode::Io, "error setting certificate file: " + source.file};
  }
  // The folder's certificates are looked up as verifications need them, as libcurl would.
  if (!source.folder.empty()) X509_STORE_load_path(store, source.folder.c_str());
  ERR_clear_error();
  stores.emplace(key, store);
  return store;
}

}  // namespace fpsclient::engine::detail
