#pragma once
// A test fixture with a fresh engine on the simulated clock, a memory log sink and a temporary
// persistent data folder that is removed afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/temp_folder.h"

namespace fpsclient::testing_support {

using engine::TempFolder;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest();
  ~EngineTest() override;
  // Ends the engine before the test's servers go, so no kept-alive connection holds them up.
  void TearDown() override;

  engine::Engine& engine() { return *engine_; }
  engine::MemorySink& logs() { return *logs_; }
  bool Logged(const std::string& text) const { return logs_->Contains(text); }
  // Recreates the engine with other options (the data folder stays the same).
  void Restart(engine::EngineOptions options = {});

  TempFolder data_;
  std::shared_ptr<engine::MemorySink> logs_;
  std::unique_ptr<engine::Engine> engine_;
  engine::Subscription logging_;
};

}  // namespace fpsclient::testing_support
