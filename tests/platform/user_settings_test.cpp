// The user's settings file in a private configuration folder.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/display_profile.h"
#include "platform/user_settings.h"
#include "support/private_config_home.h"
#include "view/qt_app.h"

namespace vm {
namespace {

TEST(UserSettings, ColorManagementIsOnUntilTurnedOffAndStaysAsSet) {
  // PrivateConfigHome gives the test its own configuration folder, in which the settings file sits
  // at vuemark/vuemark.conf.
  const test::PrivateConfigHome home;
  EXPECT_EQ(userSettingsPath(), home.path() + "/vuemark/vuemark.conf");
  // With no file present, colour management counts as on.
  EXPECT_TRUE(colorManagementSetting());
  EXPECT_FALSE(QFile::exists(userSettingsPath()));  // reading writes nothing

  setColorManagementSetting(false);
  QFile file(userSettingsPath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  // Turning it off writes colorManagement=false into the [display] group.
  EXPECT_TRUE(text.contains("[display]")) << text.constData();
  EXPECT_TRUE(text.contains("colorManagement=false")) << text.constData();
  EXPECT_FALSE(colorManagementSetting());
  setColorManagementSetting(true);
  EXPECT_TRUE(colorManagementSetting());
}

TEST(UserSettings, OtherKeysOfTheFileAreKept) {
  const test::PrivateConfigHome home;
  // The first write creates the folder, so the file below can be opened for writing.
  setColorManagementSetting(true);  // makes the folder
  QFile file(userSettingsPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[display]\ncolorManagement=true\n[other]\nkept=42\n");
  file.close();
  // Rewriting the one key keeps the other groups and keys of the file.
  setColorManagementSetting(false);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("kept=42"));
}

TEST(DisplayProfile, PropertyNamesFollowTheScreenNumber) {
  const struct {
    int screen;
    const char* name;
  } cases[] = {{0, "_ICC_PROFILE"}, {1, "_ICC_PROFILE_1"}, {2, "_ICC_PROFILE_2"}, {12, "_ICC_PROFILE_12"}};
  for (const auto& c : cases) EXPECT_EQ(displayProfilePropertyName(c.screen), QByteArray(c.name));
}

// Without an X server there is no published profile: the display is taken as sRGB.
TEST(DisplayProfile, EmptyOffTheXServer) {
  test::qtApp();
  // The test application must run on the offscreen platform, where no X server publishes a
  // profile.
  ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
  EXPECT_TRUE(readDisplayProfile(QGuiApplication::primaryScreen()).empty());
}

}  // namespace
}  // namespace vm
