#pragma once
// "Замечания...": the remarks of the review, one a row with its number,
// place and text; a remark chosen is gone to on the chart, its text edited
// or it is removed, each through the review and undoable there.
#include <QDialog>
#include <cstddef>
#include <optional>

class QListWidget;

namespace lenta {

class ReviewSession;

class RemarksDialog final : public QDialog {
 public:
  RemarksDialog(ReviewSession& session, QWidget* parent);

  QListWidget* List;

  // Asks for the remark's new text, its text now offered.
  void EditRow(size_t row);
  // Lists the review's remarks, each at its kilometre as the document's
  // reading labels it.
  void Fill();

 private:
  std::optional<size_t> Row() const;

  ReviewSession& session_;
};

}  // namespace lenta
