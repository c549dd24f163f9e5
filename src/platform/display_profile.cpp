/*
 * Reads the ICC profile a colour daemon stores on the X root window. readDisplayProfile turns the
 * screen into its index, displayProfilePropertyName turns that index into the property's name, and
 * readRootProperty fetches the bytes over the application's xcb connection. Without xcb support or
 * an X11 connection, the result is empty.
 */
#include "platform/display_profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <memory>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace vm {
namespace {

#if QT_CONFIG(xcb)
// xcb replies are malloc'ed and released with free().
template <class Reply>
using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

std::vector<uint8_t> readRootProperty(xcb_connection_t* connection, const QByteArray& name) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_iterator_t roots = xcb_setup_roots_iterator(setup);
  // A setup without any root screen has no window to read.
  if (roots.rem < 1) return {};
  // The only-if-exists flag keeps an unset property from creating an atom. XCB_ATOM_NONE then
  // means there is no profile.
  const XcbReply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, true, uint16_t(name.size()), name.constData()), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return {};
  // The length is asked in 32-bit units; one unit more than the limit tells a larger property.
  const uint32_t units = uint32_t(kMaxDisplayProfileBytes / 4);
  const XcbReply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, false, roots.data->root, atom->atom, XCB_GET_PROPERTY_TYPE_ANY, 0, units),
                             nullptr),
      &std::free);
  // A property longer than the requested units leaves bytes_after nonzero and is rejected rather
  // than truncated. Only 8-bit data is taken, since the profile is raw bytes.
  if (!property || property->format != 8 || property->bytes_after != 0) return {};
  const int length = xcb_get_property_value_length(property.get());
  if (length <= 0 || size_t(length) > kMaxDisplayProfileBytes) return {};
  const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(property.get()));
  return std::vector<uint8_t>(bytes, bytes + length);
}
#endif

}  // namespace

QByteArray displayProfilePropertyName(int screenIndex) {
  QByteArray name("_ICC_PROFILE");
  // Index 0 gives "_ICC_PROFILE" and index 2 gives "_ICC_PROFILE_2".
  if (screenIndex > 0) name += '_' + QByteArray::number(screenIndex);
  return name;
}

std::vector<uint8_t> readDisplayProfile(const QScreen* screen) {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return {};
  // A screen missing from the list gives -1, which std::max turns into the first screen.
  const int index = screen ? int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) : 0;
  return readRootProperty(x11->connection(), displayProfilePropertyName(std::max(index, 0)));
#else
  return {};
#endif
}

}  // namespace vm
