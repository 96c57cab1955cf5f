/*
 * Shows the moves of a game as a four-column table in a window of its own. The window keeps a copy
 * of the records it was last given; a new list and a change of language both rebuild the rows from
 * that copy, and each rebuild ends by fitting the window's width to the columns. The constructor
 * takes the same path with no moves, so headers and width are settled before the first show.
 */
#include "zolva/ufrmMoveList.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "zolva/TesterTexts.h"
#include "zolva/TextIds.h"
#include "zolva/WindowFont.h"

namespace zolva {
namespace {

constexpr int TextCaption = TextMoveListCaption, TextMove = TextMoveListMove,
              TextPlayer = TextMoveListPlayer, TextColumn = TextMoveListColumn,
              TextTime = TextMoveListTime, TextYou = TextMoveListYou,
              TextProgram = TextMoveListProgram;
constexpr int InitialHeight = 240;

}  // namespace

TfrmMoveList::TfrmMoveList(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      lvMoves(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("frmMoveList"));
  setFont(WindowFont());
  lvMoves->setObjectName(QStringLiteral("lvMoves"));
  lvMoves->setColumnCount(4);
  lvMoves->setRootIsDecorated(false);
  lvMoves->setSelectionMode(QAbstractItemView::NoSelection);
  lvMoves->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Columns as wide as their texts in the current language, so none is cut.
  lvMoves->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  lvMoves->header()->setStretchLastSection(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvMoves);
  SetLanguage();
  // SetLanguage has already fitted the width through Fill, so only the height changes here.
  resize(width(), InitialHeight);
}

// Also serves a window that is already open: raise and activateWindow then bring it to the front.
void TfrmMoveList::ShowList() {
  show();
  raise();
  activateWindow();
}

void TfrmMoveList::SetMoves(const std::vector<TMoveRecord>& moves) {
  moves_ = moves;
  Fill();
}

void TfrmMoveList::SetLanguage() {
  setWindowTitle(Text(TextCaption));
  lvMoves->setHeaderLabels({Text(TextMove), Text(TextPlayer), Text(TextColumn), Text(TextTime)});
  Fill();
}

void TfrmMoveList::Fill() {
  lvMoves->clear();
  int number = 0;
  for (const TMoveRecord& move : moves_) {
    auto* row = new QTreeWidgetItem(lvMoves);
    row->setText(0, QString::number(++number));
    row->setText(1, QStringLiteral("%1 (%2)")
                        .arg(Text(move.ByProgram ? TextProgram : TextYou))
                        .arg(move.Player));
    row->setText(2, QString::number(move.Column));
    // RecordMove stores no time for the person's moves, so their cell stays empty.
    if (move.TimeMs) row->setText(3, Text(TextMilliseconds).arg(*move.TimeMs));
    for (int col : {0, 2, 3}) row->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
  }
  // Keeps the newest move in view; without rows there is no last item to scroll to.
  if (!moves_.empty())
    lvMoves->scrollToItem(lvMoves->topLevelItem(lvMoves->topLevelItemCount() - 1));
  FitWidth();
}

void TfrmMoveList::FitWidth() {
  // Never narrower than its columns: the window grows with a language's longer headers.
  lvMoves->header()->resizeSections(QHeaderView::ResizeToContents);
  // Columns, the frame on both sides and room for a vertical scroll bar: 200 of columns, a frame
  // of 1 and a bar of 16 need 218.
  const int needed = lvMoves->header()->length() + 2 * lvMoves->frameWidth() +
                     lvMoves->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  setMinimumWidth(needed);
  if (width() < needed) resize(needed, height());
}

}  // namespace zolva
