/*
 * Shows the review's remarks as rows and passes what the user does with one on to the
 * ReviewSession. The dialog keeps no copy of the remarks: a row's index is the remark's index in
 * the review. The session's Changed signal, sent after an edit, a removal or an undo, has Fill
 * rebuild the list, so the rows follow the review and are not edited themselves.
 */
#include "app/RemarksDialog.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "analysis/Readout.h"
#include "app/RecordingDocument.h"
#include "app/ReviewSession.h"
#include "data/Error.h"
#include "data/FixedText.h"

namespace lenta {

RemarksDialog::RemarksDialog(ReviewSession& session, QWidget* parent) : QDialog(parent), session_(session) {
  setWindowTitle(QStringLiteral("Замечания"));
  List = new QListWidget(this);
  auto* go = new QPushButton(QStringLiteral("Перейти"), this);
  auto* edit = new QPushButton(QStringLiteral("Изменить..."), this);
  auto* remove = new QPushButton(QStringLiteral("Удалить"), this);
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {go, edit, remove}) {
    // Push buttons in a dialog are auto-default otherwise, and Enter could press one of these,
    // removal included.
    button->setAutoDefault(false);
    buttons->addWidget(button);
  }
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(List);
  layout->addLayout(buttons);
  resize(420, 300);
  const auto goTo = [this] {
    if (const auto row = Row()) session_.ShowRemark(*row);
  };
  connect(go, &QPushButton::clicked, this, goTo);
  connect(List, &QListWidget::itemActivated, this, goTo);
  connect(edit, &QPushButton::clicked, this, [this] {
    if (const auto row = Row()) EditRow(*row);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (const auto row = Row()) session_.RemoveRemark(*row);
  });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(&session_, &ReviewSession::Changed, this, [this] { Fill(); });
  Fill();
}

// Needs a row within the remarks, which its callers check. A cancelled or blank answer leaves the
// remark as it is.
void RemarksDialog::EditRow(size_t row) {
  const QString text = QString::fromStdString(session_.Current().Remarks[row].Text);
  std::optional<QString> typed;
  if (session_.AskRemarkText) {
    typed = session_.AskRemarkText(text);
  } else {
    bool ok = false;
    const QString answer = QInputDialog::getText(this, QStringLiteral("Замечание"), QStringLiteral("Текст замечания:"),
                                                 QLineEdit::Normal, text, &ok);
    if (ok) typed = answer;
  }
  if (typed && !typed->trimmed().isEmpty()) session_.SetRemarkText(row, *typed);
}

std::optional<size_t> RemarksDialog::Row() const {
  // The list gives -1 when no row is current.
  const int row = List->currentRow();
  if (row < 0 || static_cast<size_t>(row) >= session_.Current().Remarks.size()) return std::nullopt;
  return static_cast<size_t>(row);
}

void RemarksDialog::Fill() {
  // Read before clear(), which drops the current row.
  const int row = List->currentRow();
  List->clear();
  const std::vector<Remark>& remarks = session_.Current().Remarks;
  // A start kilometre that cannot be read labels nothing: the remark's
  // distance travelled then stands in its place.
  std::optional<KmCounting> km;
  try {
    km = session_.Document().Reading.Km();
  } catch (const Error&) {
  }
  for (size_t i = 0; i < remarks.size(); ++i) {
    const auto metres = static_cast<float>(remarks[i].Metres);
    // Kilometres become whole metres for KmText: 12.3456 km is rounded to 12346.
    const QString place = km ? QStringLiteral("км ") + QString::fromStdString(KmText(std::llround(km->KmOf(metres) * 1000)))
                             : QString::fromStdString(FixedText(static_cast<double>(metres), 0)) + QStringLiteral(" м");
    // Place and text go in by one call, so a "%1" typed in a remark is shown as it is.
    List->addItem(QStringLiteral("%1. %2 — %3").arg(i + 1).arg(place, QString::fromStdString(remarks[i].Text)));
  }
  // Keeps the choice near where it was: with row 4 of five removed, 4 is clamped to 3, and the -1
  // of the first filling becomes 0.
  if (List->count() > 0) List->setCurrentRow(std::clamp(row, 0, List->count() - 1));
}

}  // namespace lenta
