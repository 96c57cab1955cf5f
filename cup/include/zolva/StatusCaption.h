#pragma once
// The status bar's caption: a label that keeps its whole text but asks for no width of
// its own, and draws the text cut with "..." where the bar has no room for all of it, so
// a long caption never widens the window.

#include <QLabel>

namespace zolva {

class TStatusCaption : public QLabel {
  Q_OBJECT

 public:
  explicit TStatusCaption(QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // The text as drawn in the room the label has now.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zolva
