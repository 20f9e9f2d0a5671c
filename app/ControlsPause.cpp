/*
 * Disables a window's direct child controls and shortcuts on construction and, on destruction,
 * enables exactly those it remembered.
 */
#include "app/ControlsPause.h"

#include <QLabel>

namespace lenta {

// The focus is read before the loop, because disabling the focused widget takes its focus away.
ControlsPause::ControlsPause(QWidget& window, const QWidget* spared) : focus_(window.focusWidget()) {
  for (QObject* child : window.children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) {
      if (widget == spared || widget->isWindow() || qobject_cast<QLabel*>(widget) || !widget->isEnabled()) continue;
      widget->setEnabled(false);
      widgets_.emplace_back(widget);
    } else if (auto* shortcut = qobject_cast<QShortcut*>(child); shortcut != nullptr && shortcut->isEnabled()) {
      shortcut->setEnabled(false);
      shortcuts_.emplace_back(shortcut);
    }
  }
}

ControlsPause::~ControlsPause() {
  // A control deleted during the pause has left a null QPointer and is skipped.
  for (const QPointer<QWidget>& widget : widgets_) {
    if (widget) widget->setEnabled(true);
  }
  for (const QPointer<QShortcut>& shortcut : shortcuts_) {
    if (shortcut) shortcut->setEnabled(true);
  }
  if (focus_ && focus_->isEnabled()) focus_->setFocus();
}

}  // namespace lenta
