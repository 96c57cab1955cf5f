// Qt's own words in the tester's boxes and its open-file dialog follow the language menu:
// Qt's translation where the system has one, the kit's own words where it has none. The
// window's own texts (the text table, the dialog's title) are not touched.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "TesterRig.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

struct Words {
  QString Yes, No, ShowDetails, LookIn, FileName, FilesOfType, Open, Cancel, Filter;
};

bool SystemHasRussian() {
  return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ru.qm");
}

Words Expected(int language) {
  switch (language) {
    case 1:
      return {"&Jah",          "&Ei",     "Näita üksikasju...", "Kaust:", "Faili &nimi:",
              "Failitüüp:",    "Ava",    "Loobu",              "Programmid (*.exe)"};
    case 2:
      return {"&Da",          "&Net",    "Pokazat podrobnosti...", "Papka:", "&Imya faila:",
              "Tip failov:",  "Otkryt", "Otmena",                 "Programmy (*.exe)"};
    case 3:
      // Qt's own file where the system has it (qt6-translations-l10n), else the kit's.
      if (SystemHasRussian())
        return {"&Да", "&Нет", "Показать подробности...", "Перейти к:", "&Имя файла:",
                "Типы файлов:", "Открыть", "Отмена", "Программы (*.exe)"};
      return {"&Да", "&Нет", "Показать подробности...", "Папка:", "&Имя файла:",
              "Тип файлов:", "Открыть", "Отмена", "Программы (*.exe)"};
    default:
      return {"&Yes",           "&No",   "Show Details...", "Look in:",           "File &name:",
              "Files of type:", "Open", "Cancel",          "Executables (*.exe)"};
  }
}

// The words of a real question box with details, as the window's seam builds it.
Words BoxWords(QWidget* owner) {
  const std::unique_ptr<QMessageBox> box =
      BuildMessageBox({owner, "text", "caption", QMessageBox::Question,
                       QMessageBox::Yes | QMessageBox::No},
                      "details");
  box->show();
  Words words;
  words.Yes = box->button(QMessageBox::Yes)->text();
  words.No = box->button(QMessageBox::No)->text();
  for (QAbstractButton* button : box->buttons())
    if (box->buttonRole(button) == QMessageBox::ActionRole) words.ShowDetails = button->text();
  return words;
}

// The words of the real open-file dialog the window's Choose program opens, read while it
// is up; it is then cancelled.
Words FileDialogWords(TfrmZolvadrop& window, QString& title) {
  Words words;
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    title = dialog->windowTitle();
    words.LookIn = dialog->findChild<QLabel*>("lookInLabel")->text();
    words.FileName = dialog->findChild<QLabel*>("fileNameLabel")->text();
    words.FilesOfType = dialog->findChild<QLabel*>("fileTypeLabel")->text();
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    words.Open = buttons->button(QDialogButtonBox::Open)->text();
    words.Cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    words.Filter = dialog->findChild<QComboBox*>("fileTypeCombo")->currentText();
    dialog->reject();
  });
  TQtUserDialogs real;
  OpenFileRequest request = window.OD;
  real.ChooseFile(request);
  if (!seen) qWarning("the open-file dialog was not seen");
  return words;
}

}  // namespace

class DialogWordsTest : public QObject {
  Q_OBJECT

 private slots:
  void followTheLanguageMenu_data() {
    QTest::addColumn<QList<int>>("languages");  // chosen in turn; the last one is checked
    QTest::newRow("English at start") << QList<int>{};
    QTest::newRow("Eesti") << QList<int>{1};
    QTest::newRow("Russkii (translit)") << QList<int>{2};
    QTest::newRow("Русский") << QList<int>{3};
    QTest::newRow("Русский, then English again") << QList<int>{3, 0};
    QTest::newRow("Eesti, then Русский") << QList<int>{1, 3};
    QTest::newRow("Русский, then Russkii (translit)") << QList<int>{3, 2};
  }
  void followTheLanguageMenu() {
    QFETCH(QList<int>, languages);
    TesterRig rig;
    const QList<QAction*> items{rig.Window.mnuEng, rig.Window.mnuEst, rig.Window.mnuRut,
                                rig.Window.mnuRus};
    for (int language : languages) items[language]->trigger();
    const int language = languages.isEmpty() ? 0 : languages.last();
    const Words expected = Expected(language);

    const Words box = BoxWords(&rig.Window);
    QCOMPARE(box.Yes, expected.Yes);
    QCOMPARE(box.No, expected.No);
    QCOMPARE(box.ShowDetails, expected.ShowDetails);

    QString title;
    const Words file = FileDialogWords(rig.Window, title);
    QCOMPARE(file.LookIn, expected.LookIn);
    QCOMPARE(file.FileName, expected.FileName);
    QCOMPARE(file.FilesOfType, expected.FilesOfType);
    // Qt gives the button its mnemonic or not, depending on when it last set the text.
    QCOMPARE(QString(file.Open).remove('&'), expected.Open);
    QCOMPARE(file.Cancel, expected.Cancel);
    QCOMPARE(file.Filter, expected.Filter);
    // The window's own words stay as the text table and the dialog's settings have them.
    QCOMPARE(title, QString("Choose program"));
    QCOMPARE(rig.Window.OD.Filter, QString("Executables (*.exe)"));
    QCOMPARE(rig.Window.btnNewGame->text(), QString::fromStdString(LangText(2)));
  }

  // Every word of the kit's list has all three languages, each a real translation.
  void kitWordsAreComplete() {
    QFile file(":/texts/dialog-words.tsv");
    QVERIFY(file.open(QIODevice::ReadOnly));
    int rows = 0;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
      if (line.isEmpty() || line.startsWith('#')) continue;
      const QStringList fields = line.split('\t');
      QVERIFY2(fields.size() == 5, qPrintable(line));
      for (const QString& field : fields) QVERIFY2(!field.trimmed().isEmpty(), qPrintable(line));
      ++rows;
    }
    QVERIFY(rows > 0);
  }

  // The system's Russian file is used where it is installed, as install-deps makes it.
  void systemFileServesRussian() {
    if (!SystemHasRussian()) QSKIP("qtbase_ru.qm is not installed (qt6-translations-l10n)");
    TDialogTranslations translations;
    translations.Use(3);
    QVERIFY(translations.UsesQtFile());
    translations.Use(1);  // Debian has no Estonian file: the kit's words alone
    QVERIFY(!translations.UsesQtFile());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Loobu"));
    translations.Use(0);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
  }
};

QTEST_MAIN(DialogWordsTest)
#include "tst_DialogWords.moc"
