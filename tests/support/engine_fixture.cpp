/*
 * Ends and rebuilds the engine over one data folder. The old engine goes first, so two never share
 * the folder, and each restart begins with an empty log.
 */
#include "support/engine_fixture.h"

#include <cstdlib>

namespace fpsclient::testing_support {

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
  logging_ = engine_->log().AddSink(logs_);
}

}  // namespace fpsclient::testing_support
