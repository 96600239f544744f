/*
 * Turns the resources asset "GameData" into one GameData object for the running engine. Reading is
 * all or nothing: a reader returns false at the first malformed value, and LoadGameData then drops
 * the half-filled object and gives nullptr, so callers get complete data or none. Top-level
 * members absent from the asset keep their defaults. GetWeapon serves callers and also the loader,
 * which uses it to refuse duplicate gun IDs.
 */
#include "fpsclient/kit/game_data.h"

#include <memory>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/per_run.h"

namespace fpsclient::kit {
namespace {

using Json = nlohmann::ordered_json;

// Accepts an array of exactly four numbers, whole or fractional. All are checked before color is
// written, so a refused value leaves it as it was. Nothing clamps the range.
bool ReadColor(const Json& j, engine::Color& color) {
  if (!j.is_array() || j.size() != 4) return false;
  for (const Json& c : j) {
    if (!c.is_number()) return false;
  }
  color = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
  return true;
}

bool ReadStaffEntry(const Json& j, StaffEntry& entry) {
  if (!j.is_object()) return false;
  auto name = j.find("userName");
  auto role = j.find("role");
  if (name == j.end() || !name->is_string() || role == j.end()) return false;
  entry.userName = name->get<std::string>();
  // A role that is not a string equals neither name, so it ends in the refusal below, as does a
  // name in other case. By then userName is already written; the loader discards the whole result,
  // so that does no harm.
  if (*role == "Admin") {
    entry.role = StaffRole::Admin;
  } else if (*role == "Moderator") {
    entry.role = StaffRole::Moderator;
  } else {
    return false;
  }
  auto color = j.find("color");
  return color == j.end() || ReadColor(*color, entry.color);
}

bool ReadWeapon(const Json& j, GunInfo& gun) {
  if (!j.is_object()) return false;
  auto id = j.find("gunID");
  auto name = j.find("name");
  auto picture = j.find("picture");
  if (id == j.end() || !id->is_number_integer() || name == j.end() || !name->is_string()) {
    return false;
  }
  if (picture != j.end() && !picture->is_string()) return false;
  gun.gunID = id->get<int>();
  gun.name = name->get<std::string>();
  gun.picture = picture == j.end() ? std::string() : picture->get<std::string>();
  return true;
}

std::unique_ptr<GameData> LoadGameData() {
  std::optional<Json> asset = engine::Engine::Current()->resources().Load("GameData");
  if (!asset || !asset->is_object()) return nullptr;
  auto data = std::make_unique<GameData>();
  const Json& j = *asset;
  if (auto it = j.find("gameVersion"); it != j.end()) {
    if (!it->is_string()) return nullptr;
    data->gameVersion = it->get<std::string>();
  }
  if (auto it = j.find("startingCoins"); it != j.end()) {
    if (!it->is_number_integer()) return nullptr;
    data->startingCoins = it->get<int>();
  }
  if (auto it = j.find("staff"); it != j.end()) {
    if (!it->is_array()) return nullptr;
    for (const Json& entry : *it) {
      // The entry is appended first and filled in place; a failed read drops the whole list with
      // data.
      if (!ReadStaffEntry(entry, data->staff.emplace_back())) return nullptr;
    }
  }
  if (auto it = j.find("weapons"); it != j.end()) {
    if (!it->is_array()) return nullptr;
    for (const Json& entry : *it) {
      GunInfo gun;
      // The lookup sees only the weapons read so far, so a second entry with gunID 0 fails the
      // whole load.
      if (!ReadWeapon(entry, gun) || data->GetWeapon(gun.gunID)) return nullptr;
      data->weapons.push_back(std::move(gun));
    }
  }
  return data;
}

}  // namespace

const GunInfo* GameData::GetWeapon(int gunID) const {
  for (const GunInfo& gun : weapons) {
    // Points into the vector, so the result holds only until weapons is changed.
    if (gun.gunID == gunID) return &gun;
  }
  return nullptr;
}

GameData* GameData::Instance() {
  static engine::PerRun<GameData> instance;
  return instance.Get(LoadGameData);
}

}  // namespace fpsclient::kit
