#include "zolva/ZolvaLang.h"

#include <array>

#include "zolva/StringResources.h"

namespace zolva {

std::int32_t CurrentLanguage = 0;

namespace {

std::array<std::array<std::string, TextCount + 1>, LanguageCount>& Table() {
  static std::array<std::array<std::string, TextCount + 1>, LanguageCount> table;
  return table;
}

// Each embedded text in its place, in one pass over them; the first of a number counts.
void FillFromEmbedded() {
  std::array<std::array<bool, TextCount + 1>, LanguageCount> filled{};
  for (auto& texts : Table()) texts.fill(std::string());
  for (const StringResource& resource : EmbeddedStringResources()) {
    const int language = resource.Number / 100, id = resource.Number % 100;
    if (resource.Number < 0 || language >= LanguageCount || id < 1 || id > TextCount ||
        filled[language][id])
      continue;
    filled[language][id] = true;
    Table()[language][id] = CutToCharacters(resource.Text, MaxTextLength);
  }
}

}  // namespace

// Cuts after `limit` characters, counting a UTF-8 sequence as one character.
std::string CutToCharacters(std::string_view text, std::size_t limit) {
  // No more bytes than the limit: no more characters either.
  if (text.size() <= limit) return std::string(text);
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool startsCharacter = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (startsCharacter && characters++ == limit) return std::string(text.substr(0, i));
  }
  return std::string(text);
}

void FillTextTable(const StringResourceLoader& loader) {
  CurrentLanguage = 0;
  if (!loader) return FillFromEmbedded();
  for (int language = 0; language < LanguageCount; ++language) {
    for (int id = 1; id <= TextCount; ++id) {
      const std::optional<std::string_view> text = loader(language * 100 + id);
      Table()[language][id] = text ? CutToCharacters(*text, MaxTextLength) : std::string();
    }
  }
}

const std::string& LangText(int id) {
  static const std::string empty;
  if (id < 1 || id > TextCount || CurrentLanguage < 0 || CurrentLanguage >= LanguageCount)
    return empty;
  return Table()[CurrentLanguage][id];
}

}  // namespace zolva
