#pragma once
// What the handlers of both servers share: the settings, the database, the secrets in flight and
// the log. Handlers run on many threads at once; everything here is safe for that.

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "backend/code_book.h"
#include "backend/database.h"
#include "backend/local_backend.h"

namespace fpsclient::backend {

struct Context {
  explicit Context(Options settings) : options(std::move(settings)), codes(options.clock) {}

  Options options;  // script names completed with the defaults
  std::unique_ptr<Database> db;
  std::mutex openMutex;  // the tools open db on first use, from any thread
  CodeBook codes;
  int port = 0;
  std::string origin;  // "http://HOST:PORT", for links in mails

  void Log(const std::string& line);
  void Mail(const std::string& to, const std::string& text);
  void OneTimeCode(const std::string& phone, const std::string& code);

 private:
  std::mutex logMutex_;
};

}  // namespace fpsclient::backend
