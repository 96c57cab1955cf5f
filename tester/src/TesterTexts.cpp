#include "zolva/TesterTexts.h"

#include <QFile>

#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

constexpr qsizetype AuthorWholeUpTo = 25;
constexpr qsizetype AuthorKeptWhenCut = 22;

}  // namespace

QString Text(int id) { return QString::fromStdString(LangText(id)); }

QString FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return QFile::decodeName(QByteArray::fromStdString(name));
}

QString ShortenAuthor(const QString& author) {
  // Counted in code points, so a cut never splits a character in two.
  const QList<uint> characters = author.toUcs4();
  if (characters.size() <= AuthorWholeUpTo) return author;
  return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()),
                           AuthorKeptWhenCut) +
         QStringLiteral("...");
}

QFont TesterFont() {
  QFont font;
  // Then the sans fonts closest to it in width, so the fixed layout still fits.
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                    QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                    QStringLiteral("Nimbus Sans"), QStringLiteral("Helvetica")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(11);
  return font;
}

}  // namespace zolva
