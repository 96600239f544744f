#pragma once
// The certificates TLS connections are verified against, built once per process for each bundle
// and shared by every connection of every game. Building a store from the system's bundle costs
// about 30 ms of processor time and 800 KiB; libcurl would build one for each new connection (it
// keeps none while it also looks in a certificate folder), and a store per game would cost a
// swarm of players that much memory each. A store is only read once built, which OpenSSL allows
// from many threads at once; it lives until the process ends.

#include <string>

#include "fpsclient/platform/engine/result.h"

struct x509_store_st;

namespace fpsclient::engine::detail {

struct TrustSource {
  std::string file;    // a PEM bundle; empty: none
  std::string folder;  // a folder of certificates named by their hashes; empty: none
};

// The store for the source, built on first use. A bundle that cannot be read, or holds no
// certificate, is an Io error naming it; it is tried again on the next call.
Result<x509_store_st*> TrustStoreFor(const TrustSource& source);

}  // namespace fpsclient::engine::detail
