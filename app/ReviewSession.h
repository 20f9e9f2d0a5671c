#pragma once
// The review of the open recording in the window: the verdicts and comments
// of its events (which the events window's columns set), the remarks at
// places of the run, painted over the chart like the markers with their
// text in a tooltip, saved and opened as a review file ("Сохранить разбор",
// Ctrl+Shift+S; "Открыть разбор") beside the recording or anywhere, and the
// report ("Отчёт..."). Closing the window with changes not saved asks.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "analysis/Review.h"
#include "chart/Canvas.h"
#include "chart/Colors.h"
#include "data/Arith.h"
#include "data/Run.h"

class QAction;
class QFileDialog;
class QListWidget;
class QPushButton;

class QWidget;

namespace lenta {

class RecordingDocument;
class RemarksDialog;
class ReviewHost;

inline constexpr RgbColor kRemarkColor = Rgb(255, 128, 0);  // orange, which the chart never uses

class ReviewSession final : public QObject {
  Q_OBJECT

 public:
  // Adds the "Разбор" button with its menu to the window's band, the
  // shortcuts, the chart's remark tooltips and context menu, and the
  // question on closing.
  ReviewSession(ReviewHost& host, RecordingDocument& document);

  // The review of the open recording, which the window's document holds.
  const lenta::Review& Current() const;
  const RecordingDocument& Document() const { return document_; }
  // Whether something changed since the review was last saved or opened,
  // and not undone since.
  bool Unsaved() const;

  // For the events window's columns: the verdict and the comment of an
  // event, each change followed by Changed.
  void SetVerdict(const EventKey& key, Verdict verdict);
  void SetComment(const EventKey& key, const QString& comment);
  // A remark at a recorded distance; returns its index among the remarks.
  size_t AddRemark(Extended metres, const QString& text);
  void RemoveRemark(size_t index);
  void SetRemarkText(size_t index, const QString& text);
  // Scrolls the chart so that the remark stands at its middle column.
  void ShowRemark(size_t index);
  // "Замечания...": the remarks listed, to go to, edit or remove.
  void RemarksClick();

  // The review of the open recording written to `path`: the window's view,
  // markers and remarks with the verdicts. Throws Error in the window's words.
  void SaveTo(const QString& path);
  // Reads a review, refused unless it is of the open recording, and puts
  // its view and markers into the window. Throws Error in the window's words.
  void OpenFrom(const QString& path);
  // The report of the open recording with this review as a PDF. Throws
  // Error in the window's words.
  void WriteReport(const QString& path) const;
  // Beside the recording: RUN.txt.lenta.json; and RUN.txt.pdf for a report.
  QString SuggestedReviewPath() const;
  QString SuggestedReportPath() const;

  // The commands, each with its dialog; errors are reported. Save writes
  // the review's file (the one opened or saved last) without asking, and
  // asks as "Сохранить разбор как..." does when there is none.
  void SaveClick();
  void SaveAsClick();
  void OpenClick();
  void ReportClick();
  // A remark at the crosshair (or the chart's middle), its text asked for.
  void RemarkAtCrosshair();
  // Asks, when changes are not saved, whether to save them first; false
  // when the closing, or the opening of another recording, is called off.
  bool MayClose();
  bool MayOpenAnother();

  // Paints the remarks over a finished chart drawn at `offset` and `scale`:
  // a flag in the top band with the remark's number.
  void PaintRemarks(Canvas& canvas, int32_t offset, int32_t scale) const;
  // The remark whose flag lies at column x of the chart, or none.
  std::optional<size_t> RemarkAtColumn(int32_t x) const;

  // Replace the dialogs in tests: the file chosen (empty to cancel), the
  // remark's text (none to cancel), and the answer to closing with unsaved
  // changes (1 save, 0 discard, -1 cancel).
  std::function<QString(QFileDialog& dialog)> DialogRunner;
  std::function<std::optional<QString>(const QString& place)> AskRemarkText;
  std::function<int()> AskToSave;
  // Shows a review just opened: the window's controls take its settings.
  std::function<void(const Review&)> ShowOpened;

  QPushButton* Button = nullptr;
  // The menu's undo and redo of the review's steps, with their names.
  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  // The remarks' list, made on first use, and its rows.
  RemarksDialog* RemarksList = nullptr;
  QListWidget* RemarksRows() const;
  // Edits the remark's text in the list, as its "Изменить..." does.
  void EditRemarkInList(size_t index);

  // Once the window has loaded a run: a new review of it; the one beside
  // it is opened when there is one.
  void StartForLoadedRun();

 signals:
  void Changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // MayClose and MayOpenAnother, asking `question`.
  bool MaySaveFirst(const QString& question);
  // The SHA-256 of the open recording's file as it now stands.
  std::string RecordingDigest() const;
  QString ChooseFile(const QString& caption, const QString& suggested, const QString& filter, bool save);
  template <class Command>
  void Report(Command&& command);
  void ContextMenuAt(int32_t x, const QPoint& global);
  // Asks for the text of a remark at column x of the chart and adds it.
  void AskAndAddRemark(int32_t x);

  ReviewHost& host_;
  QWidget& window_;
  const QObject* chart_;  // the window's chart, whose events the filter sees
  RecordingDocument& document_;
  // The file the review was opened from or saved to; empty for a new one.
  QString reviewFile_;
  // The run the review belongs to, as the window last loaded it.
  const Run* reviewedRun_ = nullptr;
};

}  // namespace lenta
