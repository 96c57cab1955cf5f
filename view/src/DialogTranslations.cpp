/*
 * Loads the kit's word table for one language and installs it in the application beside Qt's own
 * translation file. Use() first removes what an earlier call installed, so languages can be
 * switched while the program runs.
 */
#include "zolva/DialogTranslations.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

namespace zolva {
namespace {

// Keeps the two parts apart: without it "ab" + "c" and "a" + "bc" would be the same key.
constexpr QChar KeySeparator(0x1f);

QString Key(const QString& context, const QString& source) {
  return context + KeySeparator + source;
}

// A table row is one line, so a line break inside a text is written there as a backslash and an n.
QString Unescaped(QString text) { return text.replace(QStringLiteral("\\n"), QStringLiteral("\n")); }

}  // namespace

// A row is context, source and three translations, so language 1 reads field 2 and language 3
// field 4. With another language or no readable table, the words stay empty.
TKitDialogWords::TKitDialogWords(int language) {
  QFile file(QStringLiteral(":/texts/dialog-words.tsv"));
  if (language < 1 || language > 3 || !file.open(QIODevice::ReadOnly)) return;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  for (const QString& line : lines) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList fields = line.split(QLatin1Char('\t'));
    if (fields.size() != 5) continue;
    words_.insert(Key(fields[0], Unescaped(fields[1])), Unescaped(fields[1 + language]));
  }
}

QString TKitDialogWords::translate(const char* context, const char* sourceText, const char*,
                                   int) const {
  // An unknown key gives a null string, which makes Qt ask the next translator.
  return words_.value(Key(QString::fromUtf8(context), QString::fromUtf8(sourceText)));
}

QString QtTranslationLocale(int language) {
  return language == 1 ? QStringLiteral("et") : language == 3 ? QStringLiteral("ru") : QString();
}

TDialogTranslations::TDialogTranslations(QString qtFolder)
    : qtFolder_(qtFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath)
                                   : std::move(qtFolder)) {}

TDialogTranslations::~TDialogTranslations() { RemoveAll(); }

void TDialogTranslations::RemoveAll() {
  // The application holds only pointers to the translators, so each is taken out before reset()
  // frees the kit's.
  if (qtLoaded_) QCoreApplication::removeTranslator(&qt_);
  if (kit_) QCoreApplication::removeTranslator(kit_.get());
  kit_.reset();
  qtLoaded_ = false;
}

void TDialogTranslations::Use(int language) {
  RemoveAll();
  if (language < 1 || language > 3) return;
  // The translator installed last is asked first: Qt's file, then the kit's words for
  // whatever the file lacks or where there is no file.
  kit_ = std::make_unique<TKitDialogWords>(language);
  QCoreApplication::installTranslator(kit_.get());
  const QString locale = QtTranslationLocale(language);
  if (!locale.isEmpty() && qt_.load(QStringLiteral("qtbase_") + locale, qtFolder_))
    qtLoaded_ = QCoreApplication::installTranslator(&qt_);
}

}  // namespace zolva
