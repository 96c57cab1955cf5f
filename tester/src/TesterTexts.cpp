#include "zolva/TesterTexts.h"

#include <QFile>

#include "zolva/ExchangeFiles.h"
#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {

QString Text(int id) { return QString::fromStdString(LangText(id)); }

QString FileNamePart(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(SplitProgramPath(path).Name));
}

QString ShortenAuthor(const QString& author) {
  // Counted in code points, so a cut never splits a character in two.
  const QList<uint> characters = author.toUcs4();
  if (characters.size() <= static_cast<qsizetype>(AuthorShownWhole)) return author;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                           static_cast<qsizetype>(AuthorKeptWhenCut)) +
         QStringLiteral("...");
}

}  // namespace zolva
