#pragma once
// Author lines that spoil the results for people, though the files take them as they
// are: a comma shifts the CSV columns, two programs with one author line cannot be told
// apart, an empty one names nobody. Said once per program when a tournament starts.

#include <string>
#include <vector>

namespace zolva {

class TRoster;

// One line per enrolled program whose author line has such a problem, in id order:
// "bob.exe: its author line \"Bob, Ann\" has a comma, ...". Author lines are given as
// they are; callers escape them for where they show them.
std::vector<std::string> AuthorWarnings(const TRoster& roster);

}  // namespace zolva
