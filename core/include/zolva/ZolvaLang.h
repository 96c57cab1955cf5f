#pragma once
// The text table: 59 texts in four languages, looked up in the current language.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zolva {

constexpr int LanguageCount = 4;
constexpr int TextCount = 59;
constexpr std::size_t MaxTextLength = 253;  // what the string-resource loader copies

// 0 English, 1 Estonian, 2 Russian in Latin letters, 3 Russian.
extern std::int32_t CurrentLanguage;

// Finds string resource `number`; nullopt when there is none.
using StringResourceLoader = std::function<std::optional<std::string_view>(int number)>;

// Sets CurrentLanguage to 0 and fills the table from the embedded resources,
// or from `loader` when one is given. A missing resource gives the empty text;
// a longer text is cut to its first 253 characters.
void FillTextTable(const StringResourceLoader& loader = {});

// `text` cut after `limit` characters, a UTF-8 sequence counting as one character.
std::string CutToCharacters(std::string_view text, std::size_t limit);

// The text with id 1..59 in CurrentLanguage; the empty text for anything outside the table.
const std::string& LangText(int id);

}  // namespace zolva
