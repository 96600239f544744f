#pragma once
// What the phone would do outside the game: open an address in the browser or mail program, and
// quit. Headless, both are recorded and logged.

#include <string>
#include <vector>

namespace fpsclient::engine {

class Application {
 public:
  void OpenURL(const std::string& url);
  void Quit();

  const std::vector<std::string>& openedURLs() const { return openedURLs_; }
  bool quitRequested() const { return quitRequested_; }

 private:
  std::vector<std::string> openedURLs_;
  bool quitRequested_ = false;
};

}  // namespace fpsclient::engine
