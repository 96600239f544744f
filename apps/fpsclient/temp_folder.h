#pragma once
// A fresh folder under the system's temporary folder, removed with its contents when dropped:
// for commands that must not touch the player's data (scenarios, the demo).

#include <string>

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};
