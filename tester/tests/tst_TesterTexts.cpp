// The label texts the tester derives from file names and author lines.

#include <QTest>

#include "zolva/TesterTexts.h"

using namespace zolva;

// QTest runs each _data function before the test of the same name and then calls the test once per
// row. The moc include at the end is needed because this Q_OBJECT class is defined in a .cpp file.
class TesterTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void shortenAuthor_data();
  void shortenAuthor();
  void fileNamePart_data();
  void fileNamePart();
};

void TesterTextsTest::shortenAuthor_data() {
  QTest::addColumn<QString>("author");
  QTest::addColumn<QString>("shown");
  const QString face = QString::fromUcs4(U"\U0001F600");  // outside the 16-bit range
  QTest::newRow("one character") << "A"
                                 << "A";
  QTest::newRow("25 characters whole") << QString(25, 'x') << QString(25, 'x');
  // The three dots count towards the limit: 22 kept characters plus 3 dots give 25 again, the
  // longest text shown whole.
  QTest::newRow("26 characters cut") << QString(26, 'x') << QString(22, 'x') + "...";
  QTest::newRow("far longer, cut the same") << QString(300, 'x') << QString(22, 'x') + "...";
  QTest::newRow("25 faces are 25 characters") << face.repeated(25) << face.repeated(25);
  // Each face takes two QString units, so 26 faces are 52 units and the expected 22 are 44.
  // Counting units instead of characters would fail here.
  QTest::newRow("a cut never splits a face") << face.repeated(26) << face.repeated(22) + "...";
}

void TesterTextsTest::shortenAuthor() {
  QFETCH(QString, author);
  QFETCH(QString, shown);
  QCOMPARE(ShortenAuthor(author), shown);
}

void TesterTextsTest::fileNamePart_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("name");
  QTest::newRow("full path") << "/home/me/bots/left.exe"
                             << "left.exe";
  QTest::newRow("no folder") << "left.exe"
                             << "left.exe";
  QTest::newRow("UTF-8 name") << "/tmp/Пётр & Co.exe"
                              << "Пётр & Co.exe";
  QTest::newRow("backslash is part of a POSIX name") << "/tmp/a\\b.exe"
                                                     << "a\\b.exe";
}

void TesterTextsTest::fileNamePart() {
  QFETCH(QString, path);
  QFETCH(QString, name);
  // toStdString encodes the path as UTF-8, so the Cyrillic row checks that the bytes are decoded
  // back.
  QCOMPARE(FileNamePart(path.toStdString()), name);
}

QTEST_MAIN(TesterTextsTest)
#include "tst_TesterTexts.moc"
