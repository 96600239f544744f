#pragma once
// Animator: plays one state per layer. Behaviours can be attached to a state; entering the state
// on a layer (Play) calls their OnStateEnter, leaving it (playing another state on that layer, or
// Exit) their OnStateExit, each with the animator, the state's information and the layer index.
// Main thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/component.h"

namespace fpsclient::engine {

class Animator;

struct AnimatorStateInfo {
  std::string name;
  float length = 0;  // seconds, from the animator's stateLengths
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                            int /*layerIndex*/) {}
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/,
                           int /*layerIndex*/) {}
};

class Animator : public Component {
 public:
  // Leaves the layer's current state, if any, and enters the given one.
  void Play(const std::string& state, int layer = 0);
  // Leaves the layer's current state; the layer then plays none.
  void Exit(int layer = 0);

  std::string CurrentState(int layer = 0) const;
  float CurrentStateLength(int layer = 0) const;
  AnimatorStateInfo StateInfo(const std::string& state) const;

  // Attaches a behaviour to a state (on whichever layer plays it).
  template <class T, class... A>
  T* AddStateBehaviour(const std::string& state, A&&... args) {
    auto b = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = b.get();
    stateBehaviours[state].push_back(std::move(b));
    return raw;
  }

  std::map<int, std::string> currentStates;
  std::map<std::string, float> stateLengths;
  std::map<std::string, std::vector<std::unique_ptr<StateMachineBehaviour>>> stateBehaviours;

 private:
  void Notify(const std::string& state, int layer, bool entered);
};

}  // namespace fpsclient::engine
