// The results window: the grid's layout and texts after BuildTable, its sizes, and
// the two CSV files written from the windows' state.

#include <QFontMetrics>
#include <QtTest>

#include "CupWindows.h"
#include "TempFolder.h"
#include "zolva/ReportView.h"
#include "zolva/StringGrid.h"
#include "zolva/ZolvaLang.h"

using zolva::testing::CupWindows;
using zolva::testing::TempFolder;

namespace {

// The grid row by row, cells joined by "|", as the window shows it.
QStringList GridRows(const zolva::TStringGrid& grid) {
  QStringList rows;
  for (int row = 0; row < grid.RowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid.ColCount(); ++col) cells << grid.Cell(col, row);
    rows << cells.join('|');
  }
  return rows;
}

// Writes the authors as left-0.exe, left-1.exe and so on, then loads the folder. The tests count
// on ids in list order: authors[0] is contestant 1, in grid row 1 and column 1. A plain sort by
// name would put left-10.exe before left-2.exe, so keep the lists to ten.
void LoadAuthors(CupWindows& cup, TempFolder& folder, const QStringList& authors) {
  // An author file holding only a line end gives the empty author line.
  for (int i = 0; i < authors.size(); ++i)
    folder.AddContestant("left-" + std::to_string(i) + ".exe",
                         authors[i].isEmpty() ? "\r\n" : authors[i].toStdString());
  cup.Load(folder.Path());
}

}  // namespace

class CupResultsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { zolva::FillTextTable(); }

  // No roster is loaded here, so this is the grid as the window is built; buildTableLaysTheGridOut
  // checks what a load makes of it.
  void startsWithTheDesignGrid() {
    CupWindows cup;
    const auto& grid = *cup.Results.tblResults;
    QCOMPARE(grid.RowCount(), 32);
    QCOMPARE(grid.ColCount(), 32);
    for (int i = 0; i < 32; ++i) {
      QCOMPARE(grid.RowHeight(i), 15);
      QCOMPARE(grid.ColWidth(i), 64);
    }
    // 32 empty cells joined by bars give 31 bars and nothing else.
    for (const QString& row : GridRows(grid)) QCOMPARE(row, QString(31, '|'));
  }

  // A grid of n contestants has n + 1 rows and n + 2 columns: headings on top, names at the left,
  // totals last. "3. |||X|0" reads as the name cell "3. " of an empty author, two empty cells, the
  // X where contestant 3 would meet itself, and a total of 0.
  void buildTableLaysTheGridOut_data() {
    QTest::addColumn<QStringList>("authors");
    QTest::addColumn<QStringList>("grid");
    QTest::newRow("one contestant") << QStringList{"Ann"} << QStringList{"|1|Total", "1. Ann|X|0"};
    QTest::newRow("two contestants")
        << QStringList{"Ann", "Bob"} << QStringList{"|1|2|Total", "1. Ann|X||0", "2. Bob||X|0"};
    QTest::newRow("three contestants, one author with a comma")
        << QStringList{"Ann", "Smith, Bob", ""}
        << QStringList{"|1|2|3|Total", "1. Ann|X|||0", "2. Smith, Bob||X||0", "3. |||X|0"};
  }
  void buildTableLaysTheGridOut() {
    QFETCH(QStringList, authors);
    QFETCH(QStringList, grid);
    TempFolder folder;
    CupWindows cup;
    LoadAuthors(cup, folder, authors);
    const auto& table = *cup.Results.tblResults;
    QCOMPARE(GridRows(table), grid);

    // Measured with the table's own font, so the expected sizes hold whatever font the platform
    // picks.
    const QFontMetrics metrics(table.font());
    const int n = static_cast<int>(authors.size());
    for (int row = 0; row <= n; ++row) QCOMPARE(table.RowHeight(row), metrics.height() + 3);
    QCOMPARE(table.ColWidth(0), metrics.horizontalAdvance("55. Varnakel Ostrupgrein  ") + 2);
    for (int col = 1; col <= n; ++col)
      QCOMPARE(table.ColWidth(col), metrics.horizontalAdvance("55"));
    // The totals' column keeps the design width of 64 and is not fitted to its text.
    QCOMPARE(table.ColWidth(n + 1), 64);
    for (int id = 1; id <= n; ++id) QCOMPARE(cup.Competitors.Totals()[id], 0);
  }

  void aSmallerRosterShrinksTheGrid() {
    TempFolder large;
    TempFolder small;
    CupWindows cup;
    LoadAuthors(cup, large, {"Ann", "Bob", "Cid", "Dan"});
    // Leaves a score behind for the next load to clear. With four contestants the totals are in
    // column 5.
    cup.Results.Points()[1][2] = 3;
    cup.Results.UpdateTotals();
    QCOMPARE(cup.Results.tblResults->Cell(5, 1), QString("3"));
    LoadAuthors(cup, small, {"Eve", "Fay"});
    QCOMPARE(GridRows(*cup.Results.tblResults),
             (QStringList{"|1|2|Total", "1. Eve|X||0", "2. Fay||X|0"}));
    QCOMPARE(cup.Results.Points()[1][2], 0);
    // The column that held contestant 3 now holds the totals, at the totals' width.
    QCOMPARE(cup.Results.tblResults->ColWidth(3), 64);
    QCOMPARE(cup.Results.tblResults->RowCount(), 3);
    QCOMPARE(cup.Results.tblResults->ColCount(), 4);
  }

  void updateTotalsSumsEachRow() {
    TempFolder folder;
    CupWindows cup;
    LoadAuthors(cup, folder, {"Ann", "Bob", "Cid"});
    // Only the points are set, not the cells, so the totals are shown to come from Points(): 3 + 4
    // = 7 for contestant 1, 6 for contestant 2 and 1 for contestant 3.
    auto& points = cup.Results.Points();
    points[1][2] = 3;
    points[1][3] = 4;
    points[3][1] = 1;
    points[2][3] = 6;
    cup.Results.UpdateTotals();
    QCOMPARE(cup.Competitors.Totals()[1], 7);
    QCOMPARE(cup.Competitors.Totals()[2], 6);
    QCOMPARE(cup.Competitors.Totals()[3], 1);
    for (int row = 1; row <= 3; ++row)
      QCOMPARE(cup.Results.tblResults->Cell(4, row),
               QString::number(cup.Competitors.Totals()[row]));
  }

  void filesAreWrittenByteForByte() {
    TempFolder folder;
    CupWindows cup;
    LoadAuthors(cup, folder, {"Ann", "Smith, Bob"});
    // Cells are addressed by column and then row, points by row and then opponent: SetCell(2, 1)
    // and Points()[1][2] belong to the same meeting.
    cup.Results.Table().SetCell(2, 1, "6");
    cup.Results.Table().SetCell(1, 2, "0");
    cup.Results.Points()[1][2] = 6;
    cup.Results.UpdateTotals();
    // Bare names land in the loaded folder. The game cells are written as the grid's texts, and a
    // comma in an author is not quoted.
    cup.Results.SaveResults("RESULTS.CSV");
    cup.Competitors.SaveCompetitors("COMPETITORS.CSV", true);
    COMPARE_FILE(folder, "RESULTS.CSV",
                 std::string(",1,2,Total\r\n1. Ann,X,6,6\r\n2. Smith, Bob,0,X,0\r\n"));
    COMPARE_FILE(folder, "COMPETITORS.CSV",
                 std::string("1,Ann,left-0.exe,6\r\n2,Smith, Bob,left-1.exe,0\r\n"));
    // Without the flag the totals are left out; the shorter text must replace the file whole, with
    // nothing of the longer one left at its end.
    cup.Competitors.SaveCompetitors("COMPETITORS.CSV", false);
    COMPARE_FILE(folder, "COMPETITORS.CSV",
                 std::string("1,Ann,left-0.exe\r\n2,Smith, Bob,left-1.exe\r\n"));
    QCOMPARE(cup.Results.tblResults->Cell(2, 1), QString("6"));
  }

  void rosterListShowsItsColumns() {
    TempFolder folder;
    CupWindows cup;
    LoadAuthors(cup, folder, {"Ann"});
    auto* list = cup.Competitors.lvCompetitors;
    QCOMPARE(list->columnCount(), 3);
    const QList<std::pair<QString, int>> columns{{"ID", 25}, {"Program", 100}, {"Author", 150}};
    for (int col = 0; col < 3; ++col) {
      QCOMPARE(list->horizontalHeaderItem(col)->text(), columns[col].first);
      QCOMPARE(list->columnWidth(col), columns[col].second);
    }
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
  }
};

QTEST_MAIN(CupResultsTest)
#include "tst_cupresults.moc"
