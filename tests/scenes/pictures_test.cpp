// The pictures that come with the game: every sprite a scene or the game data names has one,
// installed with the resources, so no screen shows a picture by its name alone.

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "fpsclient/kit/game_data.h"
#include "fpsclient/platform/engine/engine.h"
#include "fpsclient/platform/engine/local_file.h"
#include "fpsclient/platform/engine/resources.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/scenes/scenes.h"
#include "support/engine_fixture.h"

namespace fpsclient {

namespace {

class PicturesTest : public testing_support::EngineTest {
 protected:
  // The sprites the scenes' images name as built, and the weapons' pictures the armory and the
  // kill camera show.
  std::set<std::string> NamedSprites() {
    std::set<std::string> sprites;
    engine().SetBuildList(GameScenes());
    for (const engine::SceneEntry& scene : GameScenes()) {
      EXPECT_TRUE(engine().LoadScene(scene.name)) << scene.name;
      engine().Frame();
      engine().ForEachObject([&](engine::GameObject& o) {
        if (auto* image = o.GetComponent<engine::Image>(); image && !image->sprite.empty()) {
          sprites.insert(image->sprite);
        }
        return false;
      });
    }
    const kit::GameData* data = kit::GameData::Instance();
    EXPECT_NE(data, nullptr);
    if (data) {
      for (const GunInfo& gun : data->weapons)
        sprites.insert(gun.picture);
    }
    return sprites;
  }
};

TEST_F(PicturesTest, EverySpriteTheGameNamesHasAnInstalledPicture) {
  const std::string folder = engine::InstalledDataFolder() + "/resources/pictures";
  const std::set<std::string> sprites = NamedSprites();
  for (const char* expected :
       {"coin_icon", "loading_icon", "team_delta", "team_reaper", "hornet_icon", "medickit_icon"}) {
    EXPECT_TRUE(sprites.count(expected)) << expected << " is named nowhere";
  }
  for (const std::string& sprite : sprites) {
    auto picture =
        engine::ReadLocalFile(folder + "/" + sprite + ".svg", engine::kResourceFileLimit);
    ASSERT_TRUE(picture) << sprite << ": " << picture.error().message;
    EXPECT_NE(picture->find("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox="),
              std::string::npos)
        << sprite << " is not an SVG picture";
    EXPECT_EQ(picture->find("<script"), std::string::npos) << sprite;
  }
}

}  // namespace

}  // namespace fpsclient
