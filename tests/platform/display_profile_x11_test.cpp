// The display profile read from the root window of a real X server (Xvfb), where the test
// sets the property the way a colour daemon does.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#include <numeric>

#include "platform/display_profile.h"
#include "view/qt_app.h"

namespace vm {
namespace {

xcb_connection_t* connection() {
  test::qtApp();
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow() { return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root; }

xcb_atom_t atomNamed(const QByteArray& name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection(), xcb_intern_atom(connection(), false, uint16_t(name.size()), name.constData()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// Sets (or with no data, deletes) a property of the root window; format 8, 16 or 32 bits.
void setRootProperty(const QByteArray& name, const std::vector<uint8_t>& data, uint8_t format = 8) {
  const xcb_atom_t atom = atomNamed(name);
  if (data.empty())
    xcb_delete_property(connection(), rootWindow(), atom);
  else
    xcb_change_property(connection(), XCB_PROP_MODE_REPLACE, rootWindow(), atom, XCB_ATOM_CARDINAL, format,
                        uint32_t(data.size() * 8 / format), data.data());
  free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));  // a round trip
}

std::vector<uint8_t> bytesOfSize(size_t n) {
  std::vector<uint8_t> bytes(n);
  std::iota(bytes.begin(), bytes.end(), uint8_t(7));
  return bytes;
}

class DisplayProfileX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    test::qtApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_NE(connection(), nullptr);
  }
  void TearDown() override { setRootProperty("_ICC_PROFILE", {}); }
};

TEST_F(DisplayProfileX11, ReadsTheRootWindowsPropertyOfTheFirstScreen) {
  EXPECT_TRUE(readDisplayProfile(QGuiApplication::primaryScreen()).empty());  // none published
  for (const size_t size : {size_t(1), size_t(3145), kMaxDisplayProfileBytes}) {
    const std::vector<uint8_t> profile = bytesOfSize(size);
    setRootProperty("_ICC_PROFILE", profile);
    EXPECT_EQ(readDisplayProfile(QGuiApplication::primaryScreen()), profile) << size;
    EXPECT_EQ(readDisplayProfile(nullptr), profile) << size;
  }
  setRootProperty("_ICC_PROFILE", {});
  EXPECT_TRUE(readDisplayProfile(nullptr).empty());
}

// The property is refused whole, never cut to the limit: a cut profile would be wrong colours.
TEST_F(DisplayProfileX11, RefusesPropertiesThatAreTooLargeOrNotBytes) {
  setRootProperty("_ICC_PROFILE", bytesOfSize(kMaxDisplayProfileBytes + 4));
  EXPECT_TRUE(readDisplayProfile(nullptr).empty());
  setRootProperty("_ICC_PROFILE", bytesOfSize(400), 32);
  EXPECT_TRUE(readDisplayProfile(nullptr).empty());
}

}  // namespace
}  // namespace vm
