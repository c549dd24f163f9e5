// Event types shared by the engine's classes. An event is a callback that may be empty;
// Sender identifies the object that raised it.
#pragma once

#include <functional>

namespace vm {

using TNotifyEvent = std::function<void(void* Sender)>;
using TIEProgressEvent = std::function<void(void* Sender, int per)>;

}  // namespace vm
