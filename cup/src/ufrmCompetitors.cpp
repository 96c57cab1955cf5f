#include "zolva/ufrmCompetitors.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include "zolva/CupLook.h"
#include "zolva/CupText.h"
#include "zolva/EventWait.h"
#include "zolva/ReportView.h"
#include "zolva/WindowFont.h"

namespace zolva {

TfrmCompetitors::TfrmCompetitors(QWidget* parent)
    : QWidget(parent, Qt::Window),
      lvCompetitors(new TReportView({{QStringLiteral("ID"), 25},
                                     {QStringLiteral("Program"), 100},
                                     {QStringLiteral("Author"), 150}},
                                    this)) {
  setObjectName(QStringLiteral("frmCompetitors"));
  lvCompetitors->setObjectName(QStringLiteral("lvCompetitors"));
  setWindowTitle(QStringLiteral("Competitors"));
  setWindowIcon(ProgramIcon());
  setFont(WindowFont());
  resize(308, 322);
  lvCompetitors->SetHotTrack(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lvCompetitors);

  // The runners wait for their contestants inside the event loop, so the windows stay
  // live throughout; the pump is for anything that waits in slices.
  roster_.ProcessMessages = [] { QCoreApplication::processEvents(); };
  roster_.WaitServingEvents = WaitServingEvents;
  roster_.Events.RowAdded = [this](int id, const std::string& fileName) {
    lvCompetitors->AddRow({QString::number(id), FromBytes(fileName), QString()});
  };
  roster_.Events.AuthorSet = [this](int id, const std::string& author) {
    lvCompetitors->SetText(id - 1, 2, FromBytes(author));
  };
  roster_.Events.RowRemoved = [this](int id) { lvCompetitors->removeRow(id - 1); };
  roster_.Events.Cleared = [this] { lvCompetitors->setRowCount(0); };
}

// The list view goes before the roster, so the roster's events must not reach it then.
TfrmCompetitors::~TfrmCompetitors() { roster_.Events = {}; }

void TfrmCompetitors::ClearItems() { roster_.ClearItems(); }

bool TfrmCompetitors::AddItem(const std::string& fileName) { return roster_.AddItem(fileName); }

void TfrmCompetitors::SaveCompetitors(const std::string& fileName, bool withTotals) const {
  roster_.SaveCompetitors(fileName, withTotals);
}

}  // namespace zolva
