#pragma once
// The deployment's settings: server addresses and secrets. Read from one JSON file (--config FILE)
// and overridden key by key by environment variables FPSCLIENT_<NAME> (nested keys joined by "_",
// all upper case: FPSCLIENT_APIKEY, FPSCLIENT_LOGINSERVER_SECRETKEY). Secrets never live in the
// source tree, so every secret here defaults to the empty text.

#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "fpsclient/platform/engine/result.h"

namespace fpsclient::engine {

struct LoginServerSettings {
  std::string hostPath;
  std::string secretKey;
  std::map<std::string, std::string> scripts;  // URL type name -> script name
};

struct DeploymentSettings {
  std::string apiBaseURL;
  std::string apiKey;
  std::string webSiteURL;
  std::string supportEmail;
  LoginServerSettings loginServer;
  std::string encryptionSalt;  // Base64 of 13 bytes
  double httpTimeoutSeconds = 30;
  double maxResponseBytes = 32 << 20;  // a whole number from 1 to 1 GiB
  std::string caFile;
  bool allowCleartext = false;
  nlohmann::json loginSettings = nlohmann::json::object();  // overrides of the login switches
  // How many shards a swarm is played in when a job runner starts one copy per shard and names
  // only its index (fpsclient swarm): a whole number from 1 to kMaxSwarmShards.
  double swarmShards = 1;
  static constexpr double kMaxSwarmShards = 100000;

  // The whole merged document (file, then environment), for settings read by name elsewhere.
  nlohmann::json raw = nlohmann::json::object();

  // Reads the file (when given) and applies the environment. The error names the file and the
  // problem: Missing, Io (cannot be read, or not a regular file), TooLarge (more than
  // kDeploymentFileLimit bytes, or nested deeper than json::kNestingLimit), Malformed (not a JSON
  // object), WrongType (a setting's type).
  static Result<DeploymentSettings> Load(const std::string& file);
  // Builds settings from a JSON document with the environment applied on top. The document is
  // walked recursively: one read from outside goes through Load, which checks its nesting first.
  static Result<DeploymentSettings> FromJson(nlohmann::json doc);
};

}  // namespace fpsclient::engine
