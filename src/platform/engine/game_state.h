#pragma once
// The state of one game. What the game's classes keep class-wide (a manager's Instance, a class's
// events, the kit's settings and game data, the texts table, the screen's orientation) is shared
// by everything of one game, never by the process: each engine is one phone, and many engines live
// in one process. GameState holds those values for its engine, each under a key (the address of
// the static object that stands for it: a PerRun, a PerGame, a Singleton's), made on first use
// and destroyed with the engine, newest first.
//
// PerGame<T>: a class-wide value of the game that reaches it: `->` and `*` give the current
// engine's, made with T's default constructor on first use (a class whose constructor is private
// befriends GameState). On a thread with no engine the value
// is the thread's own, dropped when the thread ends (nothing of a game can see it).

#include <memory>
#include <utility>
#include <vector>

namespace fpsclient::engine {

class GameState {
 public:
  GameState() = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;
  ~GameState() { Clear(); }

  // The value under key, or null.
  template <class T>
  T* Find(const void* key) const {
    for (const Entry& e : entries_) {
      if (e.key == key) return static_cast<T*>(e.value.get());
    }
    return nullptr;
  }

  // Keeps value under key (which has none) and returns it.
  template <class T>
  T* Keep(const void* key, std::unique_ptr<T> value) {
    T* kept = value.get();
    entries_.push_back({key, Owned(value.release(), [](void* p) { delete static_cast<T*>(p); })});
    return kept;
  }

  // The value under key, default-constructed on first use.
  template <class T>
  T& Get(const void* key) {
    if (T* found = Find<T>(key)) return *found;
    return *Keep(key, std::unique_ptr<T>(new T()));  // a friend T's private constructor too
  }

  // Destroys every value, newest first. A value's destructor may reach the state again; what it
  // makes goes too.
  void Clear() {
    while (!entries_.empty()) {
      Entry last = std::move(entries_.back());
      entries_.pop_back();
    }
  }

  // The running engine's state, or the thread's own without one.
  static GameState& OfCurrent();

 private:
  using Owned = std::unique_ptr<void, void (*)(void*)>;
  struct Entry {
    const void* key;
    Owned value;
  };
  // A handful of entries per game: a scan is quicker than a hash.
  std::vector<Entry> entries_;
};

template <class T>
class PerGame {
 public:
  constexpr PerGame() = default;
  PerGame(const PerGame&) = delete;
  PerGame& operator=(const PerGame&) = delete;

  T& get() const { return GameState::OfCurrent().Get<T>(this); }
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  // Its key is its address: every object has one of its own, even an empty one.
};

}  // namespace fpsclient::engine
