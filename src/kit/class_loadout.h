#pragma once
// The kit's class loadout: the gun IDs the player spawns with in the primary, secondary and perks
// slots. The kit keeps them in stored settings, so a choice lasts until the player makes another;
// a slot never chosen reads kNone. Main thread only.

namespace fpsclient::kit {

class ClassLoadout {
 public:
  static constexpr int kNone = -1;

  // The loadout of the running engine; nullptr without one.
  static ClassLoadout* Instance();

  int primary() const;
  int secondary() const;
  int perks() const;
  void SetPrimary(int gunID);
  void SetSecondary(int gunID);
  void SetPerks(int gunID);
};

}  // namespace fpsclient::kit
