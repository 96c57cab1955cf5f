#pragma once
// Whether the texts of a window fit the widgets that show them, measured with the
// fonts those widgets really use. Walks the whole widget tree and every menu, so
// widgets and menu items added later are measured without being named here.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStringList>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTreeView>

namespace zolva::testing {

// A text as a widget draws it: "&x" marks a mnemonic unless the widget shows plain text.
inline QString ShownText(QString text, bool mnemonics) {
  if (!mnemonics) return text;
  text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

inline QString Where(const QWidget* widget) {
  const QString name = widget->objectName();
  return QString::fromLatin1(widget->metaObject()->className()) +
         (name.isEmpty() ? QString() : QStringLiteral(" ") + name);
}

inline QString Misfit(const QString& where, const QString& text, int needs, int has) {
  return QStringLiteral("%1 \"%2\": needs %3 px, has %4 px").arg(where, text).arg(needs).arg(has);
}

// The part of `widget` that its ancestors up to `window` leave visible, in window coordinates.
inline QRect VisiblePart(const QWidget* widget, const QWidget* window) {
  QRect visible(widget->mapTo(window, QPoint(0, 0)), widget->size());
  for (const QWidget* up = widget->parentWidget(); up && up != window->parentWidget();
       up = up->parentWidget()) {
    if (up->isWindow() && up != window) break;
    visible &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
  }
  return visible;
}

inline void CheckLabel(const QLabel* label, const QWidget* window, QStringList& misfits) {
  if (label->text().isEmpty() || label->wordWrap()) return;
  const QString text =
      ShownText(label->text(), label->textFormat() != Qt::PlainText && label->buddy() != nullptr);
  const QFontMetrics metrics(label->font());
  const QSize size = metrics.size(Qt::TextExpandTabs, text);
  const int frame = 2 * label->margin() + 2 * label->frameWidth();
  const QRect drawn(label->mapTo(window, label->contentsRect().topLeft()), size);
  const QRect visible = VisiblePart(label, window) & drawn;
  if (size.width() + frame > label->width() || visible.width() < drawn.width())
    misfits << Misfit(Where(label), label->text(), size.width() + frame,
                      std::min(label->width() - frame, visible.width()));
  else if (size.height() + frame > label->height() || visible.height() < drawn.height())
    misfits << Misfit(Where(label) + QStringLiteral(" (height)"), label->text(),
                      size.height() + frame, std::min(label->height(), visible.height()));
  // A label's text must not run under a neighbour drawn over it.
  for (const QWidget* sibling :
       label->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (sibling == label || !sibling->isVisibleTo(window)) continue;
    const QRect other(sibling->mapTo(window, QPoint(0, 0)), sibling->size());
    if (other.intersects(drawn) && !sibling->isAncestorOf(label))
      misfits << QStringLiteral("%1 \"%2\" runs under %3")
                     .arg(Where(label), label->text(), Where(sibling));
  }
}

inline void CheckButton(const QAbstractButton* button, QStringList& misfits) {
  if (button->text().isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  const bool push = qobject_cast<const QPushButton*>(button) != nullptr;
  const QStyle::SubElement contents = push ? QStyle::SE_PushButtonContents
                                      : qobject_cast<const QRadioButton*>(button)
                                          ? QStyle::SE_RadioButtonContents
                                          : QStyle::SE_CheckBoxContents;
  const QRect room = button->style()->subElementRect(contents, &option, button);
  const QFontMetrics metrics(button->font());
  int needs = metrics.horizontalAdvance(ShownText(button->text(), true));
  if (push && !button->icon().isNull()) needs += button->iconSize().width() + 4;
  if (needs > room.width()) misfits << Misfit(Where(button), button->text(), needs, room.width());
}

inline void CheckHeader(const QHeaderView* header, QStringList& misfits) {
  if (header->isHidden() || !header->model()) return;
  const QFontMetrics metrics(header->font());
  for (int section = 0; section < header->count(); ++section) {
    const QString text = header->model()->headerData(section, header->orientation()).toString();
    if (text.isEmpty()) continue;
    // The style draws a section's text inside a margin on either side.
    const int needs = metrics.horizontalAdvance(text) +
                      2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int has =
        header->orientation() == Qt::Horizontal ? header->sectionSize(section) : header->width();
    if (needs > has) misfits << Misfit(Where(header), text, needs, has);
  }
}

inline void CheckMenuBar(const QMenuBar* bar, QStringList& misfits) {
  for (QAction* item : bar->actions()) {
    if (!item->isVisible() || item->isSeparator()) continue;
    const QRect geometry = bar->actionGeometry(item);
    // An item that does not fit the bar moves into its extension and gets no place.
    if (geometry.isEmpty() || !bar->rect().contains(geometry))
      misfits << Misfit(Where(bar), item->text(),
                        QFontMetrics(bar->font()).horizontalAdvance(ShownText(item->text(), true)),
                        0);
  }
}

inline void CheckMenu(QMenu* menu, QStringList& misfits) {
  menu->ensurePolished();
  menu->adjustSize();
  const QFontMetrics metrics(menu->font());
  for (QAction* item : menu->actions()) {
    if (!item->isVisible() || item->isSeparator()) continue;
    const QString shortcut = item->shortcut().toString(QKeySequence::NativeText);
    const int needs = metrics.horizontalAdvance(ShownText(item->text(), true)) +
                      (shortcut.isEmpty() ? 0 : metrics.horizontalAdvance(shortcut));
    const int has = menu->actionGeometry(item).width();
    if (needs > has) misfits << Misfit(Where(menu), item->text(), needs, has);
  }
}

// Every text of `window` (a shown window) that its widget cuts, one line each.
// Widgets under `dataViews` show data that may be cut by design and are skipped.
inline QStringList TextsThatDoNotFit(QWidget* window, QList<const QWidget*> dataViews = {}) {
  QStringList misfits;
  QApplication::processEvents();
  const auto isData = [&](const QWidget* widget) {
    for (const QWidget* view : dataViews)
      if (view == widget || view->isAncestorOf(widget)) return true;
    return false;
  };
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (widget->window() != window || !widget->isVisibleTo(window) || isData(widget)) continue;
    if (auto* label = qobject_cast<QLabel*>(widget))
      CheckLabel(label, window, misfits);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
      CheckButton(button, misfits);
    else if (auto* header = qobject_cast<QHeaderView*>(widget))
      CheckHeader(header, misfits);
    else if (auto* bar = qobject_cast<QMenuBar*>(widget))
      CheckMenuBar(bar, misfits);
  }
  for (QMenu* menu : window->findChildren<QMenu*>()) CheckMenu(menu, misfits);
  return misfits;
}

// The font a widget of `window` shows its texts in, for the record of a failure.
inline QString FontOf(const QWidget* widget) {
  const QFontInfo info(widget->font());
  return QStringLiteral("%1 %2px").arg(info.family()).arg(info.pixelSize());
}

}  // namespace zolva::testing
