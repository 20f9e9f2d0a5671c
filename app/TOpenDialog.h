#pragma once
// The file-open dialog of the window: a filter of "text|patterns" pairs, a
// 1-based filter index and the chosen file name, shown by Execute.
#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

namespace lenta {

// The file types the window's dialogs offer, as "text|patterns" pairs, in
// the one spelling of the Open dialog's "TXT Файлы": a type is named by its
// extension, and every file is "Все файлы (*.*)".
inline constexpr const char* kRecordingFilter = "Все файлы (*.*)|*.*|TXT Файлы|*.TXT";
inline constexpr int kRecordingFilterIndex = 2;
inline constexpr const char* kCsvFilter = "CSV Файлы|*.CSV|Все файлы (*.*)|*.*";
inline constexpr const char* kReviewFilter = "Файлы разбора|*.lenta.json|Все файлы (*.*)|*.*";
inline constexpr const char* kPdfFilter = "PDF Файлы|*.PDF";
inline constexpr const char* kViewFilter = "PNG Файлы|*.PNG|PDF Файлы|*.PDF|SVG Файлы|*.SVG";

class TOpenDialog {
 public:
  // The dialog's title; empty for the toolkit's own.
  QString Title;
  // Pairs of display text and ";"-separated patterns, joined with "|".
  QString Filter;
  // The entry selected when the dialog opens, counted from 1.
  int FilterIndex = 1;
  // The chosen file; also the file preselected when the dialog opens.
  QString FileName;

  // Shows the dialog modally over parent. True when the user chose a file
  // (then FileName holds it), false when the dialog was cancelled.
  bool Execute(QWidget* parent);

  // Replaces the dialog, so that tests answer it without a window; empty
  // means the toolkit's file dialog.
  std::function<bool(TOpenDialog& dialog, QWidget* parent)> Runner;
};

// The name filters of the toolkit's dialog for a "text|patterns" filter. The
// dialog shows only each entry's text; the patterns match as the original
// platform does: "*.*" matches every name, a name without an extension
// too, and letters match in either case.
QStringList QtNameFilters(const QString& filter);

// Sets up the toolkit's dialog as Execute shows it for these settings.
void SetUpFileDialog(QFileDialog& dialog, const TOpenDialog& settings);

// A file dialog of the window: the toolkit's own, titled `title` (none
// keeps the toolkit's), offering the types of a "text|patterns" filter by
// their text, and wide and tall enough for the columns of its detailed list
// (within the screen).
void SetUpWindowFileDialog(QFileDialog& dialog, const QString& title, const QString& filter);

}  // namespace lenta
