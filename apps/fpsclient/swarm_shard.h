#pragma once
// Which slice of a swarm this process plays. `--shard I/N` says it; else a job runner that starts
// one copy of the program per shard names the index alone, as a Kubernetes Indexed Job does in
// JOB_COMPLETION_INDEX, and the count comes from the deployment setting swarmShards (or
// FPSCLIENT_SWARMSHARDS). Neither: the whole swarm, shard 0 of 1.

#include <cstdint>
#include <string>

#include "fpsclient/platform/engine/result.h"
#include "fpsclient/swarm/swarm.h"

namespace fpsclient {

// The shard, or (Malformed) why not, naming what is wrong first: "--shard: ...",
// "JOB_COMPLETION_INDEX: ...", "swarmShards: ...". `flag` is --shard's value (empty: not given),
// `jobIndex` the variable's (null: not set), `settingShards` the deployment's swarmShards.
engine::Result<swarm::Shard> ChooseShard(const std::string& flag, const char* jobIndex,
                                         double settingShards);

// A whole number from `low` to `high` written in decimal digits alone, or nothing.
bool ReadWholeNumber(const std::string& text, std::uint64_t low, std::uint64_t high,
                     std::uint64_t* out);

}  // namespace fpsclient
