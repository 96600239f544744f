/*
 * Checks that two folders made with the same prefix get different paths, and that both are removed
 * from disk, nested contents included, when their objects leave scope.
 */
#include "fpsclient/platform/engine/temp_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace fpsclient {

namespace {

TEST(TempFolder, EachIsFreshAndGoesWithEverythingInIt) {
  std::string kept, other;
  {
    engine::TempFolder folder("temp-folder-test-");
    engine::TempFolder second("temp-folder-test-");
    // The paths are copied out because they are checked after both folder objects are gone.
    kept = folder.path();
    other = second.path();
    EXPECT_NE(kept, other);
    EXPECT_TRUE(std::filesystem::is_directory(kept));
    EXPECT_TRUE(std::filesystem::is_empty(kept));
    std::filesystem::create_directories(kept + "/nested/deeper");
    std::ofstream(kept + "/nested/deeper/file") << "data";
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
  EXPECT_FALSE(std::filesystem::exists(other));
}

}  // namespace

}  // namespace fpsclient
