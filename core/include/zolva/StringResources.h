#pragma once
// The program's string resources, compiled in from resources/texts.txt.

#include <string_view>
#include <vector>

namespace zolva {

struct StringResource {
  int Number;  // language * 100 + text id
  std::string_view Text;
};

const std::vector<StringResource>& EmbeddedStringResources();

}  // namespace zolva
