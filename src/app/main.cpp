// vuemark: start-up. The first argument names the file to open (blanks and control
// characters around it removed, the path kept as given: file systems here tell case apart).
// Options:
//   --first-frame-time  print the milliseconds from process start to the first painted frame
//                       of the image, then exit (for benchmarks)
//   --browse-time N     step N times to the next image at reading pace, printing the time
//                       from each key press to the painted frame, then exit (for benchmarks)
// With VUEMARK_SCREENSHOT set the window is saved to that path once shown, and the program
// quits.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <cstdlib>
#include <future>

#include "app/command_line.h"
#include "app/form18.h"
#include "app/startup_decode.h"
#include "app/status_texts.h"
#include "app/timing_probe.h"
#include "io/codecs/metafile/metafile_import.h"
#include "platform/app_style.h"
#include "vect/image_vect.h"

namespace {

// A user reading each picture for a while before the next.
constexpr int kReadingPaceMs = 1000;

void saveScreenshotAndQuit(QWidget& window, const QString& path) {
  QTimer::singleShot(1000, &window, [&window, path] {
    QScreen* screen = window.screen();
    const QPixmap picture = screen ? screen->grabWindow(window.winId()) : window.grab();
    QApplication::exit(picture.save(path) ? 0 : 1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const vm::CommandLine line = vm::parseCommandLine(arguments);
  std::future<vm::DecodeResult> decoding = vm::startDecoding(line.file);

  QApplication app(argc, argv);
  vm::applyAppStyle(app);
  vm::installMetafileImport();
  vm::installObjectFileImport();

  vm::TForm18 window(line.file, std::move(decoding));
  if (line.browseSteps > 0) {
    vm::timeBrowsing(window, line.browseSteps, kReadingPaceMs);
  } else if (line.firstFrameTime) {
    vm::timeFirstFrame(window, !line.file.isEmpty());
  }
  window.show();
  if (const char* shot = std::getenv("VUEMARK_SCREENSHOT")) saveScreenshotAndQuit(window, QString::fromLocal8Bit(shot));
  return app.exec();
}
