/*
 * Reads the scroll bars' thickness from the application's current Qt style.
 */
#include "platform/platform_metrics.h"

#include <QApplication>
#include <QStyle>

namespace vm {

int scrollBarExtent() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

}  // namespace vm
