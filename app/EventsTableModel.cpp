/*
 * Presents a list of events as a flat table, one row for each event, with two further columns for
 * the verdict and comment of a review. Event cells are formatted from the event itself; the review
 * cells are looked up by the event's key in a review that the model only points to. Edits are not
 * stored here: setData checks them and passes them to the VerdictEdited and CommentEdited
 * callbacks. After the review has changed, ReviewChanged makes the views read those two columns
 * again.
 */
#include "app/EventsTableModel.h"

#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "data/FixedText.h"
#include "export/TableFields.h"

namespace lenta {
namespace {

QString ColourText(IndicationColour colour) {
  switch (colour) {
    case IndicationColour::White:
      return QStringLiteral("белый");
    case IndicationColour::Red:
      return QStringLiteral("красный");
    case IndicationColour::Yellow:
      return QStringLiteral("жёлтый");
    case IndicationColour::Green:
      return QStringLiteral("зелёный");
    default:
      return {};
  }
}

// Takes each byte as one character, which suits the formatted numbers and times passed here; text
// that may hold Russian letters goes through a UTF-8 conversion instead.
QString Latin(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

QString TimeOf(uint16_t minutes, uint16_t seconds) {
  std::string text;
  AppendTime(text, minutes, seconds);
  return Latin(text);
}

QString KmText(double km) {
  std::string text;
  AppendKm(text, km);
  return Latin(text);
}

template <class Number>
QString ShortestText(Number value) {
  std::string text;
  AppendShortest(text, value);
  return Latin(text);
}

// A change of indication is worded here with the Russian colour names, so red to yellow reads
// "красный > жёлтый". Other kinds take the text that EventDetail gives.
QString DetailText(const Event& e) {
  if (e.Kind == EventKind::Indication) return ColourText(e.FromColour) + QStringLiteral(" > ") + ColourText(e.ToColour);
  return QString::fromStdString(EventDetail(e));
}

bool IsNumber(int column) {
  switch (column) {
    case EventsTableModel::Duration:
    case EventsTableModel::StartKm:
    case EventsTableModel::EndKm:
    case EventsTableModel::MaxSpeed:
    case EventsTableModel::Limit:
      return true;
    default:
      return false;
  }
}

// Times of day sort by their seconds; an event without a limit sorts before
// every limit.
QVariant SortKey(const Event& e, int column) {
  switch (column) {
    case EventsTableModel::Start:
      // Minutes are widened before multiplying, and 754 minutes 30 seconds gives the key 754 * 60
      // + 30 = 45270.
      return qint64{e.StartMinutes} * 60 + e.StartSeconds;
    case EventsTableModel::End:
      return qint64{e.EndMinutes} * 60 + e.EndSeconds;
    case EventsTableModel::Duration:
      return qint64{e.DurationSeconds};
    case EventsTableModel::StartKm:
      return e.StartKm;
    case EventsTableModel::EndKm:
      return e.EndKm;
    case EventsTableModel::MaxSpeed:
      return static_cast<double>(e.MaxSpeed);
    case EventsTableModel::Limit:
      // lowest() is the most negative double; min() would be the smallest positive one and would
      // not sort before a limit of zero.
      return e.Limit.value_or(std::numeric_limits<double>::lowest());
    default:
      // The remaining event columns, kind and detail, sort by the text they show.
      return EventsTableModel::CellText(e, column);
  }
}

bool IsReviewColumn(int column) { return column == EventsTableModel::Verdict || column == EventsTableModel::Comment; }

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The reset tells attached views to drop their indexes and read everything again, so the list may
// be replaced only between the two calls.
void EventsTableModel::SetEvents(std::vector<Event> events) {
  beginResetModel();
  events_ = std::move(events);
  endResetModel();
}

// Keeps the pointer without copying, so the review must live until another one or null is set
// here. With null, both review columns are blank and cannot be edited.
void EventsTableModel::SetReview(const lenta::Review* review) {
  review_ = review;
  ReviewChanged();
}

void EventsTableModel::ReviewChanged() {
  // With no rows the last row would be -1, and the signal would carry invalid indexes.
  if (events_.empty()) return;
  // Announces only the rectangle from Verdict to Comment over all rows, so no reset is needed.
  // This relies on Verdict standing before Comment in the column order.
  emit dataChanged(index(0, Verdict), index(rowCount() - 1, Comment));
}

int EventsTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent is a cell, and cells of a flat table have no children.
  return parent.isValid() ? 0 : static_cast<int>(events_.size());
}

int EventsTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant EventsTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
  const Event& e = events_[static_cast<size_t>(index.row())];
  if (IsReviewColumn(index.column())) {
    if (review_ == nullptr) return {};
    // The lookup goes by the event's key and not by its row, so a review entry stays with its
    // event when the list is replaced. An event without an entry reads as verdict None with an
    // empty comment.
    const EventReview* entry = review_->Find(KeyOf(e));
    const lenta::Verdict verdict = entry ? entry->Verdict : lenta::Verdict::None;
    const QString comment = entry ? Utf8(entry->Comment) : QString();
    const bool isVerdict = index.column() == Verdict;
    switch (role) {
      case Qt::DisplayRole:
        return isVerdict ? VerdictText(verdict) : comment;
      // Editing and sorting share these values: the verdict goes out as its number, the form
      // setData takes back, so verdicts sort in the order of the enumeration and not by their
      // Russian wording.
      case Qt::EditRole:
      case SortRole:
        if (isVerdict) return static_cast<int>(verdict);
        return comment;
      case Qt::ToolTipRole:
        if (!isVerdict && !comment.isEmpty()) return comment;
        return {};
      default:
        return {};
    }
  }
  switch (role) {
    case Qt::DisplayRole:
      return CellText(e, index.column());
    case SortRole:
      return SortKey(e, index.column());
    case Qt::TextAlignmentRole:
      if (IsNumber(index.column())) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::ToolTipRole:
      // The detail column takes what the others leave, which may cut it.
      if (index.column() == Detail) {
        const QString detail = CellText(e, Detail);
        if (!detail.isEmpty()) return detail;
      }
      return {};
    default:
      return {};
  }
}

QVariant EventsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) return HeaderTitle(section);
  if (role != Qt::ToolTipRole) return {};
  if (section == Verdict) {
    return QStringLiteral("+ подтвердить, − отклонить, Delete снять вердикт выбранных событий; "
                          "F2 или двойной щелчок — выбрать из списка");
  }
  if (section == Comment) return QStringLiteral("F2 или двойной щелчок — изменить комментарий");
  return {};
}

Qt::ItemFlags EventsTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  // Without a review there is nothing to edit, so the flag is added only while one is set; setData
  // repeats the same conditions for callers that skip the flags.
  if (review_ != nullptr && index.isValid() && IsReviewColumn(index.column())) flags |= Qt::ItemIsEditable;
  return flags;
}

bool EventsTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || review_ == nullptr || !index.isValid() || index.row() >= rowCount() ||
      !IsReviewColumn(index.column())) {
    return false;
  }
  const EventKey key = KeyOf(events_[static_cast<size_t>(index.row())]);
  if (index.column() == Verdict) {
    const int verdict = value.toInt();
    // The number is checked before the cast, so that no value outside the enumeration reaches the
    // callback. The test relies on None being the lowest verdict and Dismissed the highest.
    if (verdict < static_cast<int>(lenta::Verdict::None) || verdict > static_cast<int>(lenta::Verdict::Dismissed)) {
      return false;
    }
    if (VerdictEdited) VerdictEdited(key, static_cast<lenta::Verdict>(verdict));
  } else if (CommentEdited) {
    CommentEdited(key, value.toString());
  }
  return true;
}

QString EventsTableModel::KindText(EventKind kind) {
  switch (kind) {
    case EventKind::Stop:
      return QStringLiteral("Стоянка");
    case EventKind::Red:
      return QStringLiteral("Движение на красный");
    case EventKind::Indication:
      return QStringLiteral("Смена показания");
    case EventKind::AuxFall:
      return QStringLiteral("Падение доп. значения");
    case EventKind::Overspeed:
      return QStringLiteral("Превышение скорости");
    case EventKind::Gap:
      return QStringLiteral("Разрыв записи");
  }
  // The switch has no default, which lets a compiler warn when a kind is added without a text; a
  // value outside the enumeration ends here with an empty string.
  return {};
}

QString EventsTableModel::HeaderText(int column) {
  switch (column) {
    case Kind:
      return QStringLiteral("Событие");
    case Start:
      return QStringLiteral("Начало");
    case End:
      return QStringLiteral("Конец");
    case Duration:
      return QStringLiteral("Длительность, с");
    case StartKm:
      return QStringLiteral("Начало, км");
    case EndKm:
      return QStringLiteral("Конец, км");
    case MaxSpeed:
      return QStringLiteral("Макс. скорость, км/ч");
    case Limit:
      return QStringLiteral("Ограничение, км/ч");
    case Detail:
      return QStringLiteral("Подробности");
    case Verdict:
      return QStringLiteral("Вердикт");
    case Comment:
      return QStringLiteral("Комментарий");
    default:
      return {};
  }
}

QString EventsTableModel::HeaderTitle(int column) {
  // The unit on a line of its own keeps a column of short numbers narrow.
  QString title = HeaderText(column);
  const qsizetype unit = title.lastIndexOf(QStringLiteral(", "));
  // Overwrites the space after the last comma, leaving the length unchanged: "Начало, км" becomes
  // "Начало," with "км" below it. A title without a comma stays on one line.
  if (unit >= 0) title[unit + 1] = QLatin1Char('\n');
  return title;
}

QString EventsTableModel::CellText(const Event& e, int column) {
  switch (column) {
    case Kind:
      return KindText(e.Kind);
    case Start:
      return TimeOf(e.StartMinutes, e.StartSeconds);
    case End:
      return TimeOf(e.EndMinutes, e.EndSeconds);
    case Duration:
      return ShortestText(e.DurationSeconds);
    case StartKm:
      return KmText(e.StartKm);
    case EndKm:
      return KmText(e.EndKm);
    case MaxSpeed:
      return Latin(FixedText(static_cast<double>(e.MaxSpeed), 1));
    case Limit:
      // An event without a limit shows an empty cell, although SortKey still gives it a number to
      // sort by.
      return e.Limit ? ShortestText(*e.Limit) : QString();
    case Detail:
      return DetailText(e);
    // The review columns have no text here, since an event does not carry its verdict or comment;
    // data answers them before it would call this.
    default:
      return {};
  }
}

// None gives an empty string, so an event not yet judged shows a blank cell.
QString EventsTableModel::VerdictText(lenta::Verdict verdict) {
  switch (verdict) {
    case lenta::Verdict::Confirmed:
      return QStringLiteral("подтверждено");
    case lenta::Verdict::Dismissed:
      return QStringLiteral("отклонено");
    case lenta::Verdict::None:
      break;
  }
  return {};
}

}  // namespace lenta
