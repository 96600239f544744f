#pragma once
// The scenario steps on the servers (scenario.h's OnTheServers), done on the run's local backend:
// what `fpsclient run --local-backend` and the demo register on their runner.

#include <string>
#include <utility>
#include <vector>

#include "fpsclient/scenario/scenario.h"

namespace fpsclient {

class EmbeddedBackend;

class BackendSteps : public ScenarioServers {
 public:
  // The backend outlives this.
  explicit BackendSteps(EmbeddedBackend& backend);

  StepResult Run(const ScenarioStep& step, ScenarioRunner& runner) override;
  // The backend's API key and the login server's secret key.
  std::vector<std::pair<std::string, std::string>> Secrets() const override;

 private:
  StepResult Do(const steps::TypeTextedCode& step, ScenarioRunner& runner);
  StepResult Do(const steps::TypeMailedKey& step, ScenarioRunner& runner);
  StepResult Do(const steps::ApiRegister& step, ScenarioRunner& runner);
  StepResult Do(const steps::ApiMatches& step, ScenarioRunner& runner);
  StepResult Do(const steps::CreditWallet& step, ScenarioRunner& runner);
  StepResult Do(const steps::Activate& step, ScenarioRunner& runner);
  StepResult Do(const steps::Ban& step, ScenarioRunner& runner);
  StepResult Do(const steps::Unban& step, ScenarioRunner& runner);
  StepResult Do(const steps::ReplyTicket& step, ScenarioRunner& runner);
  StepResult Do(const steps::Wallets& step, ScenarioRunner& runner);
  StepResult Do(const steps::Mailed& step, ScenarioRunner& runner);

  EmbeddedBackend& backend_;
};

}  // namespace fpsclient
