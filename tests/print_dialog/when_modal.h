// Acts on the next modal window of a type once it is shown (a modal dialog's exec() blocks
// the test until it closes).
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace vm::test {

template <class Window>
void whenModal(std::function<void(Window*)> act) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(window);
    }
  });
  timer->start();
}

}  // namespace vm::test
