#pragma once
// The events of a run as the rows of a table: the texts each column shows,
// and a sort key for each cell, so that numbers sort as numbers and times
// as times.
#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "analysis/Events.h"

namespace lenta {

class EventsTableModel final : public QAbstractTableModel {
 public:
  enum Column { Kind, Start, End, Duration, StartKm, EndKm, MaxSpeed, Limit, Detail, ColumnCount };
  // The role whose values the table sorts by.
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  void SetEvents(std::vector<Event> events);
  const std::vector<Event>& Events() const { return events_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

  // The kind of an event as the table names it.
  static QString KindText(EventKind kind);
  static QString HeaderText(int column);
  static QString CellText(const Event& event, int column);

 private:
  std::vector<Event> events_;
};

}  // namespace lenta
