/*
 * Reads and writes three gun IDs straight through the current engine's stored settings. The object
 * holds no copy, so a getter sees the last stored value.
 */
#include "fpsclient/kit/class_loadout.h"

#include <memory>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient::kit {
namespace {

// Choices already stored are found by these keys; renaming one makes its slot read kNone again.
constexpr const char* kPrimary = "kit.loadout.primary";
constexpr const char* kSecondary = "kit.loadout.secondary";
constexpr const char* kPerks = "kit.loadout.perks";

// Current() is dereferenced unchecked, so an engine must be current on this thread.
int Get(const char* key) {
  return engine::Engine::Current()->settings().GetInt(key, ClassLoadout::kNone);
}
void Set(const char* key, int gunID) {
  // A failed save is only logged; the setters return nothing to the caller.
  if (auto stored = engine::Engine::Current()->settings().SetInt(key, gunID); !stored)
    engine::Debug::LogError(stored.error().message);
}

}  // namespace

ClassLoadout* ClassLoadout::Instance() {
  static engine::PerRun<ClassLoadout> loadout;
  return loadout.Get([] { return std::make_unique<ClassLoadout>(); });
}

int ClassLoadout::primary() const {
  return Get(kPrimary);
}
int ClassLoadout::secondary() const {
  return Get(kSecondary);
}
int ClassLoadout::perks() const {
  return Get(kPerks);
}
void ClassLoadout::SetPrimary(int gunID) {
  Set(kPrimary, gunID);
}
void ClassLoadout::SetSecondary(int gunID) {
  Set(kSecondary, gunID);
}
void ClassLoadout::SetPerks(int gunID) {
  Set(kPerks, gunID);
}

}  // namespace fpsclient::kit
