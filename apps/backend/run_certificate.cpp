/*
 * Makes a self-signed P-256 certificate for the loopback address and puts its PEM text on disk.
 * Make builds key and certificate in memory, with the signature last because it covers every other
 * field, and returns both along with the PEM. WriteCertificate then publishes that text under its
 * final name in one step. OpenSSL failures come back as an Error with the library's reason.
 */
#include "backend/run_certificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fpsclient::backend {

namespace {

Error Failed(const std::string& step) {
  char reason[256] = "";
  // This takes the oldest queued error; the rest are cleared so that a later failure does not
  // report a stale reason.
  ERR_error_string_n(ERR_get_error(), reason, sizeof reason);
  ERR_clear_error();
  return {ErrorKind::Failed, "the run's certificate: " + step + ": " + reason};
}

bool AddExtension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // Issuer and subject are the same certificate, as it signs itself. The key identifier's "hash"
  // is computed from the subject's public key, so the key must be set before extensions are added.
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) return false;
  // The certificate takes a copy, so the extension is freed here whether or not adding it worked.
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  X509_EXTENSION_free(extension);
  return added;
}

}  // namespace

Result<RunCertificate> RunCertificate::Make() {
  RunCertificate made;
  made.key.reset(EVP_EC_gen("P-256"));
  if (!made.key) return Failed("no key");
  made.certificate.reset(X509_new());
  X509* c = made.certificate.get();
  if (c == nullptr) return Failed("no certificate");
  // A random serial, so a client that saw an earlier run's certificate does not confuse the two.
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return Failed("no serial");
  // Clearing the top bit keeps the serial within 16 bytes: a first byte of 0xff becomes 0x7f,
  // where DER would otherwise need a leading zero byte to keep it positive.
  serial[0] &= 0x7f;
  BIGNUM* number = BN_bin2bn(serial, sizeof serial, nullptr);
  const bool numbered = number != nullptr && BN_to_ASN1_INTEGER(number, X509_get_serialNumber(c));
  BN_free(number);
  if (!numbered) return Failed("no serial");
  X509_NAME* name = X509_get_subject_name(c);
  // Version 2 encodes X.509 v3, which extensions require. The issuer is copied from the subject,
  // so the name must be filled in first. Validity starts an hour back to allow for clocks that run
  // behind, and ends 30 days from now.
  if (X509_set_version(c, 2) != 1 ||
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>("fpsclient local backend"),
                                 -1, -1, 0) != 1 ||
      X509_set_issuer_name(c, name) != 1 ||
      X509_gmtime_adj(X509_getm_notBefore(c), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(c), 30L * 24 * 3600) == nullptr ||
      X509_set_pubkey(c, made.key.get()) != 1) {
    return Failed("cannot fill in the certificate");
  }
  if (!AddExtension(c, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(c, NID_subject_key_identifier, "hash") ||
      !AddExtension(c, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost")) {
    return Failed("cannot add its extensions");
  }
  if (X509_sign(c, made.key.get(), EVP_sha256()) == 0) return Failed("cannot sign it");
  BIO* out = BIO_new(BIO_s_mem());
  if (out == nullptr || PEM_write_bio_X509(out, c) != 1) {
    BIO_free(out);
    return Failed("cannot write it");
  }
  char* text = nullptr;
  // The pointer leads into the BIO's own buffer, so the text is copied before the BIO is freed.
  const long length = BIO_get_mem_data(out, &text);
  made.pem.assign(text, static_cast<std::size_t>(length));
  BIO_free(out);
  return made;
}

Result<void> WriteCertificate(const std::string& path, const std::string& pem) {
  // The text goes to a neighbouring file first and is renamed into place, so a reader of the final
  // path does not meet a half-written certificate.
  const std::string partial = path + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << pem;
    // Flushing brings a write error, such as a full disk, into the stream's state before it is
    // tested.
    file.flush();
    if (!file) return Error{ErrorKind::Failed, "cannot write the certificate to " + partial};
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) {
    return Error{ErrorKind::Failed,
                 "cannot put the certificate at " + path + ": " + error.message()};
  }
  return {};
}

}  // namespace fpsclient::backend
