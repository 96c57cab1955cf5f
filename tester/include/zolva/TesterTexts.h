#pragma once
// How the tester turns table texts, file names and author lines into label texts.

#include <QString>
#include <string>

namespace zolva {

// LangText(id) in the current language, as a QString.
QString Text(int id);

// Everything after the last "/" of a path; the whole path when it has none.
QString FileNamePart(const std::string& path);

// An author line as the label shows it: whole up to 25 characters, else its
// first 22 characters and "...". Characters, not bytes, are counted.
QString ShortenAuthor(const QString& author);

}  // namespace zolva
