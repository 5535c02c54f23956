/*
 * Checks where the plugin is looked for, and that openPlugin gives back nothing for a missing
 * file, a text file and a library without the entry points. The order of pluginCandidates matters:
 * beside the executable first, then the installed directory.
 */
#include "PluginLoader.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace zel::ui {
namespace {

TEST(PluginLoaderTest, LooksBesideTheExecutableThenInTheInstalledLibraryDirectory) {
  const auto candidates = pluginCandidates();
  ASSERT_GE(candidates.size(), 2u);
  const std::filesystem::path exeDir = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  EXPECT_EQ(candidates[0], exeDir / "libzelcommand-qt.so");
  EXPECT_EQ(candidates[1].filename(), "libzelcommand-qt.so");
  EXPECT_EQ(candidates[1].parent_path().filename(), "zelcommand");
  // The installed library directory, below the prefix: lib, or lib/<triplet> on Debian.
  const std::filesystem::path inPrefix = candidates[1].lexically_relative(exeDir.parent_path());
  // An empty result means no relative path exists. With the executable in /usr/bin,
  // /usr/lib/zelcommand/libzelcommand-qt.so gives lib/zelcommand/libzelcommand-qt.so, whose first
  // part is lib.
  ASSERT_FALSE(inPrefix.empty()) << candidates[1];
  EXPECT_EQ(*inPrefix.begin(), "lib") << candidates[1];
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      EXPECT_NE(candidates[i], candidates[j]) << "looked at twice";
    }
  }
#ifdef ZEL_UI_TEST_PLUGIN_PATH
  EXPECT_EQ(candidates.back(), std::filesystem::path(ZEL_UI_TEST_PLUGIN_PATH));
#endif
}

TEST(PluginLoaderTest, RefusesFilesThatAreNoPlugin) {
  EXPECT_FALSE(openPlugin("/nonexistent/libzelcommand-qt.so"));
  const std::filesystem::path junk =
      std::filesystem::temp_directory_path() / ("zel-ui-junk-" + std::to_string(::getpid()) + ".so");
  // The unnamed stream closes at the end of this statement, so the text is written out before
  // openPlugin reads it.
  std::ofstream(junk) << "not a shared object";
  EXPECT_FALSE(openPlugin(junk));
  std::filesystem::remove(junk);
  // A real shared object without the entry points.
  EXPECT_FALSE(openPlugin("libm.so.6"));
}

}  // namespace
}  // namespace zel::ui
