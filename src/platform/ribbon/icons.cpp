#include "platform/ribbon/icons.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

// The icons live in a static library: its resources are registered by hand, once, before the
// first look-up (the registration function is declared at global scope by the macro).
static void registerIconResources() { Q_INIT_RESOURCE(icons); }

namespace vm {

namespace {

// Pixmaps drawn from the SVG file, for a Qt without its SVG icon engine.
QIcon renderedIcon(const QString& path) {
  QSvgRenderer renderer(path);
  QIcon icon;
  if (!renderer.isValid()) return icon;
  for (const int side : {16, 20, 24, 32, 48}) {
    for (const qreal ratio : {1.0, 2.0}) {
      QPixmap pixmap(QSize(side, side) * ratio);
      pixmap.setDevicePixelRatio(ratio);
      pixmap.fill(Qt::transparent);
      QPainter painter(&pixmap);
      renderer.render(&painter, QRectF(0, 0, side, side));
      painter.end();
      icon.addPixmap(pixmap);
    }
  }
  return icon;
}

// Whether QIcon draws SVG files itself at any size (the SVG icon engine is installed).
bool svgIconEngineAvailable(const QString& probePath) {
  const QSize large(64, 64);
  return QIcon(probePath).pixmap(large).size() == large;
}

}  // namespace

QIcon programIcon(const QString& name) {
  static const bool useEngine = [] {
    registerIconResources();
    return svgIconEngineAvailable(":/icons/app.svg");
  }();
  const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
  if (!QFile::exists(path)) return {};
  return useEngine ? QIcon(path) : renderedIcon(path);
}

}  // namespace vm
