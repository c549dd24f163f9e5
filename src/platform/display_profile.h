// The colour profile the desktop publishes for a screen. Colour daemons put its ICC bytes into
// a property of the X root window: _ICC_PROFILE for the first screen, _ICC_PROFILE_<n> for
// screen n. Empty (taken as sRGB) on other platforms, when the property is not set, is not
// 8-bit data, or is larger than kMaxDisplayProfileBytes.
#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

class QScreen;

namespace vm {

constexpr size_t kMaxDisplayProfileBytes = size_t(4) << 20;

// The property's name for screen n (0 for the first).
QByteArray displayProfilePropertyName(int screenIndex);

// The profile of the application's screen (its index in QGuiApplication::screens(); the first
// screen when null).
std::vector<uint8_t> readDisplayProfile(const QScreen* screen);

}  // namespace vm
