// Where a user's settings live: XDG_CONFIG_HOME when absolute, else ~/.config, else nowhere.
#include <gtest/gtest.h>

#include "platform/linux/user_config_folder.h"
#include "platform/program_platform.h"

namespace zarvel {
namespace {

TEST(UserConfigFolder, FollowsXdgAndNeverARelativePath) {
  struct Case {
    const char* xdg_config_home;
    const char* home;
    std::optional<std::filesystem::path> folder;
  };
  const Case cases[] = {
      {nullptr, "/home/ann", "/home/ann/.config/zarvel"},
      {"/srv/conf", "/home/ann", "/srv/conf/zarvel"},
      {"", "/home/ann", "/home/ann/.config/zarvel"},          // set but empty: not set
      {"conf", "/home/ann", "/home/ann/.config/zarvel"},      // relative: invalid, ignored
      {"./conf", nullptr, std::nullopt},
      {"/srv/conf", nullptr, "/srv/conf/zarvel"},
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
      {nullptr, "home/ann", std::nullopt},  // a relative HOME would follow the working folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(user_config_folder(c.xdg_config_home, c.home, "zarvel"), c.folder)
        << (c.xdg_config_home ? c.xdg_config_home : "(unset)") << " "
        << (c.home ? c.home : "(unset)");
  }
}

// --help names the same two places, as a user finds them.
TEST(UserConfigFolder, TheHelpNamesItInXdgsTerms) {
  EXPECT_EQ(settings_file_for_help("zarvel", "window.conf"),
            "$XDG_CONFIG_HOME/zarvel/window.conf (~/.config/zarvel/window.conf)");
}

}  // namespace
}  // namespace zarvel
