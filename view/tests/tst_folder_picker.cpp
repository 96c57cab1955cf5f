// The real folder picker behind the dialog seam: the folder it hands back is the one the
// person chose, whether typed (with the completion list up) or picked from the list.

#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileSystemModel>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QListView>
#include <QAbstractItemView>
#include <QTest>
#include <QTimer>
#include <functional>

#include "TempFolder.h"
#include "zolva/UserDialogs.h"

using zolva::TQtUserDialogs;
using zolva::testing::TempFolder;

namespace {

// Runs `act` on the picker once it is up, then returns what the picker gave.
std::optional<QString> Pick(const QString& start, std::function<void(QFileDialog&)> act) {
  bool seen = false;
  std::function<void()> whenUp;
  whenUp = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) {
      QTimer::singleShot(10, whenUp);
      return;
    }
    seen = true;
    act(*dialog);
    // Whatever the action left, the picker ends: cancelled if it is still up.
    if (dialog->isVisible()) dialog->reject();
  };
  QTimer::singleShot(0, whenUp);
  TQtUserDialogs dialogs;
  std::optional<QString> chosen = dialogs.ChooseFolder(nullptr, start);
  if (!seen) qWarning("the picker was not seen");
  return chosen;
}

QLineEdit* NameEdit(QFileDialog& dialog) { return dialog.findChild<QLineEdit*>("fileNameEdit"); }

// Types `text` into the name line in one key event, as a paste does (key by key, the list
// of completions would take the later keys here, where it cannot hold the keyboard), and
// tells whether the completion list showed.
bool TypeWithCompletion(QFileDialog& dialog, const QString& text) {
  QLineEdit* edit = NameEdit(dialog);
  edit->setFocus();
  QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text, Qt::NoModifier);
  QCompleter* completer = edit->completer();
  return completer && QTest::qWaitFor([&] { return completer->popup()->isVisible(); }, 3000);
}

// Leaves the row of `folder` the one selected in the picker's folder list, without taking
// the focus: on a desktop the completion list holds the keyboard, so the picker does not
// clear what a click there selected before.
void SelectInList(QFileDialog& dialog, const QString& folder) {
  auto* list = dialog.findChild<QListView*>("listView");
  auto* model = qobject_cast<QFileSystemModel*>(list->model());
  QTest::qWaitFor([&] { return model->index(folder).isValid(); }, 3000);
  list->selectionModel()->select(model->index(folder),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

}  // namespace

class FolderPickerTest : public QObject {
  Q_OBJECT

 private slots:
  void chosenFolderIsTheOneGiven_data() {
    QTest::addColumn<QString>("typed");     // @ is the start folder
    QTest::addColumn<QString>("selected");  // the list's row selected then, if any
    QTest::addColumn<bool>("listUp");       // the completion list shows for what is typed
    QTest::addColumn<QString>("chosen");
    QTest::newRow("typed with the list up, another row selected") << "cup" << "cups" << true
                                                                  << "cup";
    QTest::newRow("typed with the list up, nothing selected") << "cup" << "" << true << "cup";
    QTest::newRow("typed path, another row selected")
        << "@/cup/ab" << "cups" << false << "cup/ab";
    QTest::newRow("a row clicked, nothing typed") << "" << "cups" << false << "cups";
  }
  void chosenFolderIsTheOneGiven() {
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(bool, listUp);
    QFETCH(QString, chosen);
    TempFolder root;
    for (const char* folder : {"cup", "cup2", "cups", "cup/ab", "cup/abc"})
      QVERIFY(QDir().mkpath(QString::fromStdString(root.Path()) + folder));
    const QString start = QDir::cleanPath(QString::fromStdString(root.Path()));
    typed.replace("@", start);
    bool listShown = false;
    QString refusal;
    const std::optional<QString> picked = Pick(start, [&](QFileDialog& dialog) {
      if (!typed.isEmpty()) listShown = TypeWithCompletion(dialog, typed);
      if (!selected.isEmpty()) SelectInList(dialog, start + "/" + selected);
      // A box of the picker's own would mean it refused what was typed.
      QTimer::singleShot(0, [&refusal] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          refusal = box->text();
          box->close();
        }
      });
      QTest::keyClick(NameEdit(dialog), Qt::Key_Return);
      // With the list up, the first Return closes it; the second accepts the picker.
      if (dialog.isVisible()) QTest::keyClick(NameEdit(dialog), Qt::Key_Return);
      if (dialog.isVisible()) QMetaObject::invokeMethod(&dialog, "accept");
    });
    if (listUp) QVERIFY2(listShown, "the completion list never showed");
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QVERIFY(picked.has_value());
    QCOMPARE(QDir::cleanPath(*picked), start + "/" + chosen);
  }

  // A name typed that is no folder is refused by the picker itself, not swapped for a row.
  void typedNameOfNoFolderIsNotSwapped() {
    TempFolder root;
    QVERIFY(QDir().mkpath(QString::fromStdString(root.Path()) + "cups"));
    const QString start = QDir::cleanPath(QString::fromStdString(root.Path()));
    bool refused = false;
    const std::optional<QString> picked = Pick(start, [&](QFileDialog& dialog) {
      SelectInList(dialog, start + "/cups");
      QTest::keyClicks(NameEdit(dialog), "nothing-here");
      // Qt's picker says the folder is not there in a box of its own.
      QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          refused = true;
          box->close();
        }
      });
      QMetaObject::invokeMethod(&dialog, "accept");
      QTest::qWait(0);
    });
    QVERIFY(refused);
    QVERIFY(!picked.has_value());
  }

  void cancelGivesNothing() {
    TempFolder root;
    const std::optional<QString> picked =
        Pick(QString::fromStdString(root.Path()), [](QFileDialog& dialog) { dialog.reject(); });
    QVERIFY(!picked.has_value());
  }
};

QTEST_MAIN(FolderPickerTest)
#include "tst_folder_picker.moc"
