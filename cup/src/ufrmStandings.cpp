/*
 * Shows a ranked list of contestants as a table, with a button for saving it. The constructor
 * fixes the columns and sizes the window to them; after that the owner passes in a complete
 * ranking whenever it changes, and the table is rebuilt from it. The window neither ranks nor
 * writes a file itself: the order of the rows is the caller's, and a click on the button is handed
 * on through a callback.
 */
#include "zolva/ufrmStandings.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "zolva/CupLook.h"
#include "zolva/CupText.h"
#include "zolva/ReportView.h"
#include "zolva/WindowFont.h"

namespace zolva {
namespace {

// The room a header caption needs beyond its text: the section's padding on both sides.
constexpr int HeaderMargin = 12;

QString Number(long long value) { return QString::number(value); }

// A contestant without a timed move (every game of it resumed from the logs) has no times,
// so no count of slow moves either.
QString Timed(const TStanding& row, long long value) {
  return row.TimedMoves > 0 ? Number(value) : QStringLiteral("-");
}

}  // namespace

TfrmStandings::TfrmStandings(QWidget* parent)
    : QWidget(parent, Qt::Window),
      lvStandings(new TReportView({{QStringLiteral("Rank"), 40},
                                   {QStringLiteral("Program"), 110},
                                   {QStringLiteral("Author"), 130},
                                   {QStringLiteral("Points"), 48},
                                   {QStringLiteral("Wins"), 42},
                                   {QStringLiteral("Draws"), 46},
                                   {QStringLiteral("Losses"), 50},
                                   {QStringLiteral("Avg ms"), 54},
                                   {QStringLiteral("Max ms"), 54},
                                   {QStringLiteral(">%1 ms").arg(SlowMoveMs), 66},
                                   {QStringLiteral("Rating"), 64},
                                   {QStringLiteral("95 % interval"), 110}},
                                  this)),
      btnSave(new QPushButton(QStringLiteral("&Save..."), this)) {
  setObjectName(QStringLiteral("frmStandings"));
  lvStandings->setObjectName(QStringLiteral("lvStandings"));
  setWindowTitle(QStringLiteral("Standings"));
  setWindowIcon(ResultsIcon());
  // Set before the header is measured below, because the list takes its font from this window and
  // the widths depend on it.
  setFont(WindowFont());
  // Every caption fits its column in whatever face the window font resolves to.
  const QFontMetrics metrics(lvStandings->horizontalHeader()->font());
  int width = 0;
  for (int col = 0; col < lvStandings->columnCount(); ++col) {
    const int needed =
        metrics.horizontalAdvance(lvStandings->horizontalHeaderItem(col)->text()) + HeaderMargin;
    // The listed width is a minimum: a 42 pixel column whose caption measures 35 needs 35 + 12 =
    // 47 and is widened to 47, while one that needs 40 stays at 42.
    lvStandings->setColumnWidth(col, std::max(lvStandings->columnWidth(col), needed));
    width += lvStandings->columnWidth(col);
  }
  // Room for all columns, the list's frame on both sides and 20 pixels to spare.
  resize(width + 2 * lvStandings->frameWidth() + 20, 322);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSave->setToolTip(QStringLiteral("Save the ranked standings as a CSV file"));
  // OnSave is looked up at the click, not here, so the owner can set it after construction; while
  // it is empty a click does nothing.
  connect(btnSave, &QPushButton::clicked, this, [this] {
    if (OnSave) OnSave();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvStandings);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(6, 0, 6, 6);
  buttons->addStretch();
  buttons->addWidget(btnSave);
  layout->addLayout(buttons);
}

// The cells have to follow the order of the constructor's columns. The file name is looked up by
// the contestant's Id, not by rank, so the roster must be the one the standings were made for.
void TfrmStandings::ShowStandings(const std::vector<TStanding>& standings, const TRoster& roster) {
  // Old rows go first, so an empty ranking leaves an empty table.
  lvStandings->setRowCount(0);
  for (const TStanding& row : standings)
    lvStandings->AddRow({Number(row.Rank), FromBytes(roster.FileName(row.Id)),
                         FromBytes(row.Author), Number(row.Points), Number(row.Wins),
                         Number(row.Draws), Number(row.Losses), Timed(row, row.AverageMs),
                         Timed(row, row.LongestMs), Timed(row, row.SlowMoves),
                         FromBytes(RatingText(row.Rating)),
                         FromBytes(RatingIntervalText(row.Rating))});
}

}  // namespace zolva
