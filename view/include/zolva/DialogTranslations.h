#pragma once
// Qt's own words in the windows (the buttons of the message boxes, "Show Details...", the
// open-file dialog) in the window's language: Qt's translations where the system has them,
// the kit's own words (resources/dialog-words.tsv) where it has none.

#include <QHash>
#include <QString>
#include <QTranslator>
#include <memory>

namespace zolva {

// The kit's own words for one language of the text table (1..3).
class TKitDialogWords final : public QTranslator {
 public:
  explicit TKitDialogWords(int language);
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return words_.isEmpty(); }

 private:
  QHash<QString, QString> words_;  // "context\x1fsource" -> words
};

// Installs, for the language of the text table in force, the translators of Qt's
// dialogs; English needs none. One per program, for as long as its windows live.
class TDialogTranslations {
 public:
  // `qtFolder`: where Qt's translations are (the system's folder unless a test says).
  explicit TDialogTranslations(QString qtFolder = QString());
  ~TDialogTranslations();
  TDialogTranslations(const TDialogTranslations&) = delete;
  TDialogTranslations& operator=(const TDialogTranslations&) = delete;

  void Use(int language);
  // Whether Qt's own translation file serves the language in force.
  bool UsesQtFile() const { return qtLoaded_; }

 private:
  void RemoveAll();

  QString qtFolder_;
  QTranslator qt_;
  std::unique_ptr<TKitDialogWords> kit_;
  bool qtLoaded_ = false;
};

// The locale name of Qt's translation file for a language of the text table; empty where
// Qt has no such language (Russian in Latin letters) or needs none (English).
QString QtTranslationLocale(int language);

}  // namespace zolva
