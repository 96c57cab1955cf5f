#include "zolva/ufrmTable.h"

#include <QFontMetrics>
#include <QVBoxLayout>

#include "zolva/CupLook.h"
#include "zolva/WindowFont.h"
#include "zolva/CupText.h"
#include "zolva/StringGrid.h"
#include "zolva/ufrmCompetitors.h"

namespace zolva {
namespace {

// A two-digit number, a full stop, a space, a 20-character name and two spaces.
const char* const HeaderColumnSample = "55. Varnakel Ostrupgrein  ";
const char* const PointsColumnSample = "55";

}  // namespace

TfrmResults::TfrmResults(TfrmCompetitors& competitors, QWidget* parent)
    : QWidget(parent, Qt::Window),
      tblResults(new TStringGrid(InitialGridSize, InitialGridSize, this)),
      competitors_(competitors) {
  setObjectName(QStringLiteral("frmResults"));
  tblResults->setObjectName(QStringLiteral("tblResults"));
  setWindowTitle(QStringLiteral("Tournament Table"));
  setWindowIcon(ResultsIcon());
  setFont(WindowFont());
  resize(414, 305);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tblResults);

  table_.Events.LayoutChanged = [this] { ShowLayout(); };
  table_.Events.CellChanged = [this](int col, int row, const std::string& text) {
    tblResults->SetCell(col, row, FromBytes(text));
  };
}

TfrmResults::~TfrmResults() { table_.Events = {}; }

void TfrmResults::BuildTable() { table_.BuildTable(competitors_.Roster()); }

void TfrmResults::UpdateTotals() { table_.UpdateTotals(competitors_.Roster()); }

void TfrmResults::SaveResults(const std::string& fileName) const {
  // Into the folder the roster holds, whatever now stands at its path.
  table_.SaveResults(fileName, competitors_.Roster().HeldPath());
}

// Lays the grid out for the table's size and copies every cell. Sizes follow the
// grid's font: rows one text line plus 3 pixels, the header column wide enough for a
// number and a 20-character name, the point columns for two digits.
void TfrmResults::ShowLayout() {
  const int rows = table_.RowCount();
  const int cols = table_.ColCount();
  tblResults->SetSize(cols, rows);
  const QFontMetrics metrics(tblResults->font());
  const int rowHeight = metrics.height() + 3;
  for (int row = 0; row < rows; ++row) tblResults->SetRowHeight(row, rowHeight);
  tblResults->SetColWidth(0,
                          metrics.horizontalAdvance(QString::fromLatin1(HeaderColumnSample)) + 2);
  const int pointsWidth = metrics.horizontalAdvance(QString::fromLatin1(PointsColumnSample));
  for (int col = 1; col < cols - 1; ++col) tblResults->SetColWidth(col, pointsWidth);
  // A column that once held points and now holds the totals gets the default width back,
  // so "Total" is not cut to two digits after a smaller roster.
  if (cols > 1) tblResults->SetColWidth(cols - 1, TStringGrid::DefaultColWidth);
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col)
      tblResults->SetCell(col, row, FromBytes(table_.Cell(col, row)));
}

}  // namespace zolva
