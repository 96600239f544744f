#include "fpsclient/platform/engine/trust_store.h"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <map>
#include <mutex>
#include <utility>

namespace fpsclient::engine::detail {

Result<x509_store_st*> TrustStoreFor(const TrustSource& source) {
  static std::mutex lock;
  // Never freed: connections of any game may hold a store until the process ends.
  static std::map<std::pair<std::string, std::string>, X509_STORE*> stores;
  const std::lock_guard<std::mutex> held(lock);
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
