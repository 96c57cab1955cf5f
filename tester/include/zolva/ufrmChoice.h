#pragma once
// TfrmChoice, the who-begins dialog: created once, so its radio buttons keep
// the last choice; shown modally for every new game.

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace zolva {

class TfrmChoice : public QDialog {
 public:
  // The modal results: Cancel is QDialog's rejected value, so every other way of
  // closing the dialog counts as Cancel too.
  static constexpr int ResultCancel = QDialog::Rejected;
  static constexpr int ResultYes = 6;
  static constexpr int ResultNo = 7;

  static constexpr int ClientWidth = 168;
  static constexpr int ClientHeight = 96;
  static constexpr int QuestionWidth = 144;

  explicit TfrmChoice(QWidget* owner);

  // Shows the dialog modally, centred on its owner, and returns the modal result.
  virtual int ShowModal();

  void SetLanguage();
  void btnOKClick();

  QLabel* lblQ;
  QRadioButton* chkYou;
  QRadioButton* chkProg;
  QPushButton* btnOK;
  QPushButton* btnCancel;

 private:
  void FormCreate();
  void CentreOnOwner();
};

}  // namespace zolva
