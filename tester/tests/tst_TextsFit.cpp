// Every caption, label, menu and box text of the tester's windows, in all four
// languages, measured with the fonts the windows really use against the widgets
// that show them. CTest runs it once on this machine's fonts and once with only
// the DejaVu faces, as a fresh machine has them.

#include <QFontInfo>
#include <QTest>

#include "TesterRig.h"
#include "TextFit.h"
#include "zolva/TesterTexts.h"
#include "zolva/WindowFont.h"
#include "zolva/ZolvaLang.h"

using namespace zolva;
using namespace zolva::testing;

namespace {

const char* const LanguageNames[LanguageCount] = {"English", "Estonian", "Russian (Latin)",
                                                  "Russian"};

// What the information lines can show besides the table's texts: authors of the
// longest length the label keeps whole, and a plain file name.
struct LineState {
  const char* Name;
  int Status;          // text id of the status line, 0 for empty
  const char* Author;  // nullptr: none known
  bool Reading;        // the author line reads text 28
};

const LineState States[] = {
    {"at start", 10, nullptr, false},
    {"your turn", 11, "Jonathan Alexander Smythe", false},
    {"program runs", 12, "Kärt-Liisa Mägi-Õunapuu.", false},
    {"getting info", 29, nullptr, true},
    {"Cyrillic author", 11, "Ковалёв Аркадий Петрович.", false},
};

QString Named(const QStringList& misfits, const QWidget* window) {
  return misfits.join(QLatin1Char('\n')) + QStringLiteral("\n(window font: ") + FontOf(window) +
         QLatin1Char(')');
}

QStringList BoxMisfits(const MessageRequest& request, const QString& details) {
  QStringList misfits;
  const std::unique_ptr<QMessageBox> box = BuildMessageBox(request, details);
  box->show();
  QApplication::processEvents();
  const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (label) {
    const QRect room = label->contentsRect();
    const QRect needs = QFontMetrics(label->font())
                            .boundingRect(QRect(0, 0, room.width(), 100000),
                                          Qt::TextWordWrap | Qt::TextExpandTabs, request.Text);
    if (needs.width() > room.width() || needs.height() > room.height())
      misfits << QStringLiteral("box text \"%1\": needs %2 x %3 px, has %4 x %5 px")
                     .arg(request.Text)
                     .arg(needs.width())
                     .arg(needs.height())
                     .arg(room.width())
                     .arg(room.height());
  }
  const int caption =
      QFontMetrics(box->font()).horizontalAdvance(request.Caption) + BoxFrameButtonsWidth;
  if (caption > box->width())
    misfits << Misfit(QStringLiteral("box caption"), request.Caption, caption, box->width());
  misfits << TextsThatDoNotFit(box.get());
  return misfits;
}

}  // namespace

class TextsFitTest : public QObject {
  Q_OBJECT

 private slots:
  void windows_data();
  void windows();
  void boxes_data();
  void boxes();
};

void TextsFitTest::windows_data() {
  QTest::addColumn<int>("language");
  QTest::addColumn<int>("state");
  for (int language = 0; language < LanguageCount; ++language)
    for (int state = 0; state < int(std::size(States)); ++state)
      QTest::addRow("%s, %s", LanguageNames[language], States[state].Name) << language << state;
}

void TextsFitTest::windows() {
  QFETCH(int, language);
  QFETCH(int, state);
  const LineState& line = States[state];
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  const QList<QAction*> items = {w.mnuEng, w.mnuEst, w.mnuRut, w.mnuRus};
  items[language]->trigger();
  if (line.Author || line.Reading) w.SetProg("/contestants/contestant.exe");
  w.SetAuthor(line.Reading ? Text(28) : QString::fromUtf8(line.Author ? line.Author : ""));
  w.SetStatus(line.Status ? Text(line.Status) : QString());
  rig.Choice->show();
  w.frmMoveList->SetMoves({{1, false, 4, {}}, {2, true, 0, 2999}, {1, false, 5, {}}});
  w.mnuMoveList->trigger();
  // The embedded face, whatever this machine has installed.
  QCOMPARE(QFontInfo(w.lblStatus->font()).family(), QStringLiteral("Liberation Sans"));
  QCOMPARE(QFontInfo(w.Menu1->font()).family(), QStringLiteral("Liberation Sans"));

  QStringList misfits;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || qobject_cast<QMenu*>(window)) continue;
    const QStringList cut = TextsThatDoNotFit(window);
    if (!cut.isEmpty()) misfits << Named(cut, window);
  }
  QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
}

void TextsFitTest::boxes_data() {
  QTest::addColumn<int>("language");
  for (int language = 0; language < LanguageCount; ++language)
    QTest::newRow(LanguageNames[language]) << language;
}

void TextsFitTest::boxes() {
  QFETCH(int, language);
  TesterRig rig;
  TfrmZolvadrop& w = rig.Window;
  const QList<QAction*> items = {w.mnuEng, w.mnuEst, w.mnuRut, w.mnuRus};
  items[language]->trigger();
  // The boxes the window puts up itself, with whatever text it gives them...
  w.mnuHelpClick();
  w.mnuAboutClick();
  std::vector<MessageRequest> boxes = rig.Dialogs.Messages;
  std::vector<QString> details = rig.Dialogs.Details;
  // ...and those of games and choices, from the table: [text ids], caption id.
  const QList<QPair<QList<int>, int>> table = {
      {{21}, 22}, {{23}, 24}, {{25, 0, 26}, 27}, {{30}, 31}, {{35}, 32}, {{36}, 32},
      {{37}, 32}, {{38}, 32}, {{39}, 32},        {{13}, 34}, {{14}, 34}, {{33}, 34}};
  for (const auto& [ids, caption] : table) {
    QString text;
    for (int id : ids) text += id ? Text(id) : QStringLiteral("contestant.exe");
    boxes.push_back(MessageRequest{&w, text, Text(caption), QMessageBox::Information});
    // A refused move's box has details, and with them a button of its own.
    details.push_back(caption == 32 ? text + QStringLiteral("\n") + Text(53).arg(2999) : QString());
  }
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const MessageRequest& request = boxes[i];
    const QStringList misfits = BoxMisfits(request, details[i]);
    QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(QLatin1Char('\n'))));
  }
}

QTEST_MAIN(TextsFitTest)
#include "tst_TextsFit.moc"
