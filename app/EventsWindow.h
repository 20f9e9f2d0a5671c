#pragma once
// The events of the loaded run in a table of their own window, beside the
// chart: kind, times, kilometres, duration, highest speed, limit and
// detail. The table can be filtered by kind, sorted by any column, copied
// and saved as CSV; the limits file it was last given is remembered. Given
// a review, two further columns show each event's verdict and comment,
// edited in place or by keys on the table; the review's entries whose event
// is not among those found are counted as stale.
#include <QSize>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "analysis/Review.h"
#include "app/EventsTableModel.h"
#include "app/TOpenDialog.h"
#include "data/Run.h"

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace lenta {

class EventsSearch;

class EventsWindow final : public QWidget {
  Q_OBJECT

 public:
  // Reads the limits file that the settings remember, if any.
  explicit EventsWindow(QWidget* parent = nullptr);
  ~EventsWindow() override;

  // The settings key of the limits file last read.
  static constexpr const char* kLimitsSetting = "EventsWindow/LimitsFile";

  QComboBox* KindBox;  // "Все события", or one kind
  QLabel* CountLabel;  // "Событий: 12 из 40"
  // A busy bar beside the count while the events are being found.
  QProgressBar* SearchBar;
  // "Устаревших вердиктов: 2", its tooltip listing them; hidden without any.
  QLabel* StaleLabel;
  QTableView* Table;
  QPushButton* LimitsButton;
  QPushButton* ClearLimitsButton;
  QLabel* LimitsLabel;
  QPushButton* SaveButton;
  TOpenDialog LimitsDialog;
  // Replaces the save dialog: returns the chosen file, empty to cancel.
  std::function<QString(QWidget* parent)> SaveDialogRunner;

  // Lists the events of `run`, read from the file `recording`, whose
  // kilometres the grid counts by `km`. The window shares the run while it
  // shows it, and reads it again when the limits change. The file's name
  // belongs to the run: with the same run again it stays as it was.
  // The events of a run of InlineSearchSamples samples or more are found on
  // a thread of their own, the table empty and the count saying so until
  // they are listed; those of a shorter run at once.
  void ShowRun(std::shared_ptr<const Run> run, const KmCounting& km, const QString& recording = {});
  static constexpr int32_t kInlineSearchSamples = 200'000;
  int32_t InlineSearchSamples = kInlineSearchSamples;
  // Whether the events are being found.
  bool Searching() const;
  // Every event of the run, in the order found.
  const std::vector<Event>& Events() const;

  // The rows the table shows, in the order it shows them.
  int ShownCount() const;
  const Event& ShownEvent(int row) const;
  QString ShownText(int row, int column) const;

  // Shows only the events of one kind, or all of them.
  void ShowKind(std::optional<EventKind> kind);

  // The verdicts and comments of `review` in their columns, which are
  // shown from now on and follow each event through filter and sort. The
  // window keeps a copy, into which its edits go before VerdictEdited and
  // CommentEdited hand them on.
  void ShowReview(const Review& review);
  // Shows the review that its owner holds, from now on: the window's edits
  // are only handed on by VerdictEdited and CommentEdited, the owner
  // changing it and then calling ReviewEdited.
  void FollowReview(const Review& review);
  void ReviewEdited();
  // The review shown, or none.
  const Review* ShownReview() const { return review_; }
  // The thresholds of the events listed: the review's; the events are
  // found again when they change.
  void SetThresholds(const EventThresholds& thresholds);
  // Sets the verdict or the comment of an event; nothing without a review.
  void SetVerdict(const EventKey& key, Verdict verdict);
  void SetComment(const EventKey& key, const QString& comment);
  // The keys on the table: the verdict of the selected rows (or the
  // current one when none is selected).
  void SetSelectedVerdict(Verdict verdict);

  // Scrolls the chart to the event of a shown row, as a double click does.
  void ChooseRow(int row);

  // The selected rows, tab-separated under the header, as Ctrl+C copies
  // them, with the verdict and the comment when the recording has a review;
  // empty without a selection.
  QString SelectionText() const;
  void CopySelection();

  // "Сохранить CSV...": the shown rows, in the order shown, as
  // lenta-cli events --format csv writes them, and as with --review when
  // the recording has a review.
  void SaveTableClick();
  void SaveTable(const QString& fileName);
  std::string TableCsv() const;

  // Chooses a limits file with LimitsDialog and lists the events again.
  void ChooseLimits();
  // Reads a limits file, remembers it and lists the events again; a file
  // that cannot be read throws FileError and leaves the limits and the table
  // as they were.
  void LoadLimits(const QString& fileName);
  // The limits a review names, which the window does not remember as its
  // own; a file that cannot be read leaves no limits (never the window's
  // own in their place) and throws FileError.
  void TakeLimits(const QString& fileName);
  // "Сбросить ограничения": no limits, and none remembered.
  void ClearLimits();
  // The limits of the review as a step of it left them, none for an empty
  // name: what the window remembers stays.
  void ShowLimits(const QString& fileName);
  // The file of the limits the events are found with; empty without.
  const QString& LimitsFile() const { return limitsFile_; }
  // The window's part of a review: the limits the events are found with.
  void SaveTo(Review& review) const;
  // A review opened: the limits it names, when it names any (TakeLimits).
  void RestoreFrom(const Review& review);

  // Narrower or lower than this, beside or below the main window, the table
  // shows too little to be of use there.
  static constexpr QSize kSmallestPlacedSize{560, 240};
  // Moves the window beside `main` where its screen has room, narrowed or
  // lowered to the room there.
  void PlaceBeside(const QWidget& main);

 signals:
  // An event was chosen in the table (double click, Enter): the distances
  // of its first and last samples, metres.
  void EventChosen(float startMetres, float endMetres);
  // A verdict or a comment was set in the window.
  void VerdictEdited(const EventKey& key, Verdict verdict);
  void CommentEdited(const EventKey& key, const QString& comment);
  // The events found are listed.
  void Listed();
  // The events began or ended being found on their thread.
  void SearchingChanged(bool searching);
  // Limits were chosen or reset ("Ограничения...", "Сбросить ограничения"):
  // the file, empty for none.
  void LimitsChosen(const QString& fileName);

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Refresh();
  void ShowReviewColumns(bool first);
  void ListEvents(std::vector<Event> events);
  // Each column as wide as its title and its cells, the verdict's for every
  // verdict, the comment's up to a limit, as wanted_; then FitToWidth.
  void FitColumns();
  void FitColumn(int column);
  // The detail column takes what the others leave of the table's width,
  // down to its title's width; then the comment gives way, down to its own;
  // where even that is too wide, the columns least needed narrow further.
  void FitToWidth();
  // Without a current row, the first shown one becomes current.
  void MakeFirstRowCurrent();
  void ReadLimits(const QString& fileName);
  void ShowCount();
  void ShowStale();
  int SourceRow(int row) const;
  // A review was opened or saved, or holds a verdict or a comment: the
  // copy and the CSV carry its two columns.
  bool HasReview() const;

  EventsTableModel* model_;
  EventsSearch* search_;
  QSortFilterProxyModel* shown_;
  std::shared_ptr<const Run> run_;
  KmCounting km_;
  QString recording_;
  std::optional<SpeedLimits> limits_;
  QString limitsFile_;
  // The review shown: the window's own copy, or its owner's.
  std::optional<Review> own_;
  const Review* review_ = nullptr;
  EventThresholds thresholds_;
  // Each column's width as its cells or the user want it, before
  // FitToWidth; the column whose header has the sort arrow.
  std::array<int, EventsTableModel::ColumnCount> wanted_{};
  // The width of each column's cells alone, without its title.
  std::array<int, EventsTableModel::ColumnCount> cellsWidth_{};
  int sortedColumn_ = -1;
  // The columns are being fitted: their resizing is not the user's.
  bool fitting_ = false;
  // Whether SearchBar shows, as SearchingChanged last said.
  bool searchShown_ = false;
};

}  // namespace lenta
