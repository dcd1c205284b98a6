// Tests of the font search order: the working directory's qw-font.ttf, then
// the game's own file, else the installed and build-tree fonts recorded at
// configure time; the first file that exists wins.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FontSearch.h"
#include "TestSupport.h"

namespace {

using Order = std::vector<std::string>;

TEST(FontSearchTest, OrderPutsTheWorkingDirectoryFirst) {
  const struct {
    const char* name;
    std::string game, installed, build_tree;
    Order order;
  } cases[] = {
      {"engine's fonts",
       "",
       "/p/share/qw/qw-font.ttf",
       "/b/qw-font.ttf",
       {"qw-font.ttf", "/p/share/qw/qw-font.ttf", "/b/qw-font.ttf"}},
      {"game's font replaces the engine's",
       "fonts/mine.ttf",
       "/p/share/qw/qw-font.ttf",
       "/b/qw-font.ttf",
       {"qw-font.ttf", "fonts/mine.ttf"}},
      {"no build tree font",
       "",
       "/p/share/qw/qw-font.ttf",
       "",
       {"qw-font.ttf", "/p/share/qw/qw-font.ttf"}},
      {"nothing recorded", "", "", "", {"qw-font.ttf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(qw::fontSearchOrder(c.game, c.installed, c.build_tree), c.order);
  }
}

// What configuring this build recorded: the install prefix's data folder,
// then the font this build tree holds (the one the tests use).
TEST(FontSearchTest, RecordedOrderEndsWithTheInstalledAndTheBuildTreeFont) {
  const Order order = qw::fontSearchOrder("");
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], "qw-font.ttf");
  EXPECT_EQ(order[1].front(), '/');
  const std::string installed_end = "/share/qw/qw-font.ttf";
  EXPECT_EQ(order[1].substr(order[1].size() - installed_end.size()), installed_end);
  EXPECT_EQ(order[2], qwtest::fontPath());
}

TEST(FontSearchTest, FirstExistingFileSkipsWhatIsNotAFile) {
  qwtest::ScopedWorkDir dir(false);
  dir.writeFile("a.ttf", "a");
  std::filesystem::create_directory("folder.ttf");
  std::filesystem::create_symlink("a.ttf", "link.ttf");
  std::filesystem::create_symlink("gone.ttf", "dangling.ttf");
  const struct {
    Order files;
    std::string first;
  } cases[] = {
      {{"missing.ttf", "a.ttf"}, "a.ttf"},
      {{"folder.ttf", "dangling.ttf", "link.ttf", "a.ttf"}, "link.ttf"},
      {{"missing.ttf", "folder.ttf", "dangling.ttf"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(qw::firstExistingFile(c.files), c.first);
}

}  // namespace
