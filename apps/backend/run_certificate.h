#pragma once
// A key and a self-signed certificate made for one run of the backend, for 127.0.0.1 and
// localhost, held in memory; a client trusts it through the PEM text, written where it reads it.

#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "backend/result.h"

namespace fpsclient::backend {

struct RunCertificate {
  struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct FreeCertificate {
    void operator()(X509* certificate) const { X509_free(certificate); }
  };

  // A fresh P-256 key and its certificate, valid from an hour ago for 30 days. Failed when
  // OpenSSL refuses a step.
  static Result<RunCertificate> Make();

  std::unique_ptr<EVP_PKEY, FreeKey> key;
  std::unique_ptr<X509, FreeCertificate> certificate;
  std::string pem;  // the certificate alone
};

// Writes the PEM text beside the path and moves it over, so a reader never sees half of it.
Result<void> WriteCertificate(const std::string& path, const std::string& pem);

}  // namespace fpsclient::backend
