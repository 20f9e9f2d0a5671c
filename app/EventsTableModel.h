#pragma once
// The events of a run as the rows of a table: the texts each column shows,
// and a sort key for each cell, so that numbers sort as numbers and times
// as times. With a review, the last two columns show each event's verdict
// and comment, found by the event's key, and edits of them are handed on.
#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

#include "analysis/Events.h"
#include "analysis/Review.h"

namespace lenta {

class EventsTableModel final : public QAbstractTableModel {
 public:
  enum Column { Kind, Start, End, Duration, StartKm, EndKm, MaxSpeed, Limit, Detail, Verdict, Comment, ColumnCount };
  // The role whose values the table sorts by.
  static constexpr int SortRole = Qt::UserRole;

  using QAbstractTableModel::QAbstractTableModel;

  void SetEvents(std::vector<Event> events);
  const std::vector<Event>& Events() const { return events_; }
  // The review whose verdicts and comments the last two columns show, kept
  // by the caller while shown; none leaves them empty and not editable.
  void SetReview(const lenta::Review* review);
  // The shown review's verdicts or comments changed: the two columns are
  // read again, the rows keeping their selection.
  void ReviewChanged();
  // Edits of the two columns are handed on here, the review left as it is;
  // the verdict's edit role holds its Verdict as an int.
  std::function<void(const EventKey& key, lenta::Verdict verdict)> VerdictEdited;
  std::function<void(const EventKey& key, const QString& comment)> CommentEdited;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // The kind of an event as the table names it.
  static QString KindText(EventKind kind);
  // The column's name, as copies of the table carry it, and as its header
  // shows it: the unit on a second line.
  static QString HeaderText(int column);
  static QString HeaderTitle(int column);
  // The text of a column before Verdict.
  static QString CellText(const Event& event, int column);
  // "подтверждено", "отклонено", or empty.
  static QString VerdictText(lenta::Verdict verdict);

 private:
  std::vector<Event> events_;
  const lenta::Review* review_ = nullptr;
};

}  // namespace lenta
