#include "support/engine_fixture.h"

#include <cstdlib>
#include <random>

namespace testing_support {

TempFolder::TempFolder() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  do {
    path_ = (base / ("fpsclient-test-" + std::to_string(rd()))).string();
  } while (std::filesystem::exists(path_));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

EngineTest::EngineTest() {
  Restart();
}

EngineTest::~EngineTest() {
  engine_.reset();
}

void EngineTest::TearDown() {
  engine_.reset();
}

void EngineTest::Restart(engine::EngineOptions options) {
  engine_.reset();
  options.persistentDataPath = data_.path();
  logs_ = std::make_shared<engine::MemorySink>();
  engine_ = std::make_unique<engine::Engine>(options);
  engine_->log().AddSink(logs_);
}

}  // namespace testing_support
