/*
 * Records opened addresses and the quit request for later queries and logs both; neither call
 * opens or ends anything itself.
 */
#include "fpsclient/platform/engine/application.h"

#include "fpsclient/platform/engine/log.h"

namespace fpsclient::engine {

void Application::OpenURL(const std::string& url) {
  openedURLs_.push_back(url);
  Debug::Log("<color=cyan>[open]</color> " + url);
}

void Application::Quit() {
  quitRequested_ = true;
  Debug::Log("<color=cyan>[quit]</color> the application quits");
}

}  // namespace fpsclient::engine
