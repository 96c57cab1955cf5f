# Turns prefix.txt into a C++ table of its lines, each a list of words, checking each line's
# form so that a mistake fails the build rather than a user's first Windows contestant.
file(STRINGS ${INPUT} lines ENCODING UTF-8)
set(body "")
set(width 1)
foreach(line IN LISTS lines)
  if(line MATCHES "^(#.*)?$")
    continue()
  endif()
  if(NOT line MATCHES "^(env [A-Z_]+ [^ ]+|(server|prepare|warmup|stop) [0-9]+ (wine|wineserver|wineboot)( [^ ]+)*|mark [^ /]+( [^ ]+)+)$")
    message(FATAL_ERROR "prefix.txt: cannot read line: ${line}")
  endif()
  string(REPLACE " " ";" words "${line}")
  list(LENGTH words count)
  if(count GREATER_EQUAL width)
    math(EXPR width "${count} + 1")
  endif()
  set(entry "")
  foreach(word IN LISTS words)
    string(APPEND entry "R\"zolva(${word})zolva\", ")
  endforeach()
  string(APPEND body "    {${entry}nullptr},\n")
endforeach()
file(WRITE ${OUTPUT} "// Generated from core/wine/prefix.txt; edit that file instead.\n"
  "#pragma once\n\n"
  "namespace zolva {\n"
  "// Each line's words, ended by nullptr. Constant data, so still there when the\n"
  "// kit's Wine host ends its server at exit.\n"
  "inline constexpr const char* WinePrefixLines[][${width}] = {\n${body}};\n"
  "}  // namespace zolva\n")
