#pragma once
// The controls of a window disabled for a while: the child widgets that
// take input and are enabled when the pause begins, and the window's
// shortcuts; when it ends, those again and the focus where it was. What
// was disabled for reasons of its own stays so; labels and other windows
// are left alone.
#include <QPointer>
#include <QShortcut>
#include <QWidget>
#include <vector>

namespace lenta {

class ControlsPause {
 public:
  // `spared` stays enabled: what shows why the window pauses.
  ControlsPause(QWidget& window, const QWidget* spared);
  ~ControlsPause();
  ControlsPause(const ControlsPause&) = delete;
  ControlsPause& operator=(const ControlsPause&) = delete;

 private:
  std::vector<QPointer<QWidget>> widgets_;
  std::vector<QPointer<QShortcut>> shortcuts_;
  QPointer<QWidget> focus_;
};

}  // namespace lenta
