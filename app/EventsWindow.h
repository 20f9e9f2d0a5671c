#pragma once
// The events of the loaded run in a table of their own window, beside the
// chart: kind, times, kilometres, duration, highest speed, limit and
// detail, with a button that chooses the limits file.
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Limits.h"
#include "app/TOpenDialog.h"
#include "data/Run.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace lenta {

class EventsWindow final : public QWidget {
  Q_OBJECT

 public:
  explicit EventsWindow(QWidget* parent = nullptr);
  ~EventsWindow() override;

  QTableWidget* Table;
  QPushButton* LimitsButton;
  QLabel* LimitsLabel;
  TOpenDialog LimitsDialog;

  // Lists the events of `run`, whose kilometres the grid counts by `km`.
  // The window shares the run while it shows it, and reads it again when the
  // limits change.
  void ShowRun(std::shared_ptr<const Run> run, const KmCounting& km);
  const std::vector<Event>& Events() const { return events_; }

  // Chooses a limits file with LimitsDialog and lists the events again.
  void ChooseLimits();
  // Reads a limits file and lists the events again; a file that cannot be
  // read throws FileError and leaves the limits and the table as they were.
  void LoadLimits(const QString& fileName);

  // The kind of an event as the table names it.
  static QString KindText(EventKind kind);

 signals:
  // An event was chosen in the table (double click): the distances of its
  // first and last samples, metres.
  void EventChosen(float startMetres, float endMetres);

 private:
  void Refresh();

  std::shared_ptr<const Run> run_;
  KmCounting km_;
  std::optional<SpeedLimits> limits_;
  std::vector<Event> events_;
};

}  // namespace lenta
