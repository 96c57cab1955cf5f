# Turns texts.txt (lines: NUMBER "TEXT") into a C++ table of string resources.
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(body "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([0-9]+) \"(.*)\"$")
    set(number ${CMAKE_MATCH_1})
    set(text "${CMAKE_MATCH_2}")
    string(APPEND body "    {${number}, R\"zolva(${text})zolva\"},\n")
  elseif(NOT line MATCHES "^(#.*)?$")
    message(FATAL_ERROR "texts.txt: cannot read line: ${line}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "// Generated from resources/texts.txt; edit that file instead.\n"
  "#include \"zolva/StringResources.h\"\n\n"
  "namespace zolva {\n"
  "const std::vector<StringResource>& EmbeddedStringResources() {\n"
  "  static const std::vector<StringResource> table = {\n${body}  };\n"
  "  return table;\n}\n}  // namespace zolva\n")
