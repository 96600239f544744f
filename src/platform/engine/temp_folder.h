#pragma once
// A fresh folder under the system's temporary folder, removed with its contents when dropped:
// for the program's runs that must not touch the player's data (scenarios, the demo), for tests
// and for fuzz targets. Two folders never share a path, in one process or across processes.

#include <string>

namespace fpsclient::engine {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "fpsclient-");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fpsclient::engine
