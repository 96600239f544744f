// A game project that embeds the client: load the start-up scene and run one frame.
#include <cstdio>
#include <filesystem>

#include "platform/engine/engine.h"
#include "scenes/scenes.h"

int main() {
  engine::Engine engine(
      {.persistentDataPath = (std::filesystem::temp_directory_path() / "embed").string(),
       .resourcesPath = RESOURCES_DIR});
  engine.SetBuildList(GameScenes());
  engine.LoadScene(0);
  engine.Frame();
  std::printf("scene %s after frame %ld\n", engine.activeScene()->name().c_str(),
              engine.frameCount());
}
