#include "zolva/TesterTexts.h"

#include <QFile>

#include "zolva/ZolvaApp.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

constexpr qsizetype AuthorWholeUpTo = 25;
constexpr qsizetype AuthorKeptWhenCut = 22;

}  // namespace

QString Text(int id) { return QString::fromStdString(LangText(id)); }

QString FileNamePart(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(SplitProgramPath(path).Name));
}

QString ShortenAuthor(const QString& author) {
  // Counted in code points, so a cut never splits a character in two.
  const QList<uint> characters = author.toUcs4();
  if (characters.size() <= AuthorWholeUpTo) return author;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                           AuthorKeptWhenCut) +
         QStringLiteral("...");
}

}  // namespace zolva
