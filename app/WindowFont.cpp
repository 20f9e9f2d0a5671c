/*
 * Builds the caption font afresh on each call, hinting sans-serif for font matching.
 */
#include "app/WindowFont.h"

namespace lenta {

namespace {
constexpr int kWindowFontPixelSize = 10;
}

QFont WindowFont() {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kWindowFontPixelSize);
  return font;
}

}  // namespace lenta
