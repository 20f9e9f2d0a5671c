#pragma once
#include <QFont>

namespace lenta {

// The face of every caption: DejaVu Sans, which Debian installs with Qt, at
// 10 pixels. It is wider than the layout's original face, and 10 pixels is
// the size at which every caption fits whole into its laid-out place.
QFont WindowFont();

}  // namespace lenta
