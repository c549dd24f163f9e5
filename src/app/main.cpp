// vuemark: the viewer. Until the main window exists it opens a plain window holding the image
// view on the given file (the bundled sample by default), fitted over the chessboard, with the
// wheel zooming and a drag scrolling. With VUEMARK_SCREENSHOT set it saves a picture of the
// window to that path once it is shown, and quits.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <cstdlib>

#include "platform/app_style.h"
#include "platform/cursors.h"
#include "view/image_view.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  vm::applyAppStyle(app);
  const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]).trimmed() : QString();

  QWidget window;
  window.setWindowTitle(file.isEmpty() ? QStringLiteral("图像查看器") : QStringLiteral("图像查看器---") + file);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new vm::TImageView(&window);
  layout->addWidget(view);
  view->SetBackground(vm::clBtnFace);
  view->SetBackgroundStyle(vm::iebsChessboard);
  view->SetMouseInteractGeneral({vm::miScroll});
  window.resize(987, 560);
  window.show();
  if (!file.isEmpty()) {
    view->IO().LoadFromFileAuto(file.toStdString());
    view->Fit(false);
    view->SetCursor(vm::crHand);
  }

  if (const char* shot = std::getenv("VUEMARK_SCREENSHOT")) {
    const QString path = QString::fromLocal8Bit(shot);
    QTimer::singleShot(800, &app, [&window, path] {
      QScreen* screen = window.screen();
      const QPixmap picture = screen ? screen->grabWindow(window.winId()) : window.grab();
      QApplication::exit(picture.save(path) ? 0 : 1);
    });
  }
  return app.exec();
}
