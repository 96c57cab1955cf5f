#include "zolva/ufrmChoice.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "zolva/TesterTexts.h"
#include "zolva/TextIds.h"
#include "zolva/WindowFont.h"

namespace zolva {
namespace {

constexpr int TextCaption = TextChoiceCaption;
constexpr int TextQuestion = TextChoiceQuestion;
constexpr int TextYou = TextChoiceYou;
constexpr int TextProgram = TextChoiceProgram;

}  // namespace

TfrmChoice::TfrmChoice(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setFont(WindowFont());
  setFixedSize(ClientWidth, ClientHeight);

  // Created in their tab order: OK, Cancel, then the two choices.
  btnOK = new QPushButton(QStringLiteral("OK"), this);  // neither button text is translated
  btnOK->setGeometry(16, 64, 65, 25);
  // OK is the default; a button that has the focus takes Enter while it has it.
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
  btnCancel->setGeometry(88, 64, 65, 25);
  chkYou = new QRadioButton(this);
  chkYou->setGeometry(32, 24, 89, 17);
  chkYou->setChecked(true);
  chkProg = new QRadioButton(this);
  chkProg->setGeometry(32, 40, 113, 17);
  lblQ = new QLabel(this);
  // Wider than the English text needed in the first layout: the question is the
  // longest caption of the dialog in every language.
  lblQ->setGeometry(16, 8, QuestionWidth, 13);

  connect(btnOK, &QPushButton::clicked, this, &TfrmChoice::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  FormCreate();
}

void TfrmChoice::FormCreate() { SetLanguage(); }

int TfrmChoice::ShowModal() {
  CentreOnOwner();
  btnOK->setFocus();
  return exec();
}

void TfrmChoice::SetLanguage() {
  setWindowTitle(Text(TextCaption));
  lblQ->setText(Text(TextQuestion));
  chkYou->setText(Text(TextYou));
  chkProg->setText(Text(TextProgram));
}

void TfrmChoice::btnOKClick() { done(chkYou->isChecked() ? ResultYes : ResultNo); }

void TfrmChoice::CentreOnOwner() {
  const QWidget* owner = parentWidget();
  if (!owner) return;
  QRect frame = frameGeometry();
  frame.moveCenter(owner->frameGeometry().center());
  move(frame.topLeft());
}

}  // namespace zolva
