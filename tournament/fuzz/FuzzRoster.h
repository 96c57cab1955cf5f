#pragma once
// The roster the tournament fuzz targets read logs and records against: the contestants of
// the seed runs (a comma in a file name and in an author, a CR LF in a file name), enrolled
// through info queries answered without running a program.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "zolva/Roster.h"
#include "zolva/Schedule.h"

namespace zolva::fuzz {

// File name and author, in the byte order the folder lists them.
inline const std::vector<std::pair<std::string, std::string>> SeedContestants = {
    {"left-a,smart.exe", "Ann, Bob"},
    {"seq1201333n_4143x-\r\n2,Cy,smart.exe", "Cy"},
    {"smart.exe", "Dee"},
};

// Input files for one run of a target, cut from one input at each byte 0x1E (the record
// separator, in no text of the kit); missing when there are fewer.
inline std::vector<std::string> SplitParts(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0x1E)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(data[i]);
  }
  return parts;
}

struct RosterFixture {
  std::shared_ptr<AnswerLauncher> Launcher = std::make_shared<AnswerLauncher>();
  TRoster Roster{Launcher};
  TSchedule Schedule;
  RosterFixture() {
    FillTextTable();
    Roster.Folder = ScratchFolder();
    Launcher->Answer = [](const std::string& path) {
      for (const auto& [name, author] : SeedContestants)
        if (path == ScratchFolder() + name) return author + "\r\n";
      return std::string();
    };
    for (const auto& contestant : SeedContestants) {
      ProgramFile(contestant.first);
      Require(Roster.AddItem(contestant.first), "the fuzz roster is enrolled");
    }
    Schedule.Build(Roster);
  }
};

// The game as a run writes it into GAMES.LOG and MOVES.LOG, each line with its CR LF.
inline std::string LoggedGame(const TRoster& roster, const TSchedule& schedule, int k,
                              const std::string& text, const std::string& columns) {
  const TPairing& game = schedule.Game(k);
  return roster.Author(game.First) + " VS " + roster.Author(game.Second) + " - " + text + "\r\n" +
         std::to_string(k + 1) + ". " + roster.FileName(game.First) + " VS " +
         roster.FileName(game.Second) + ":" + (columns.empty() ? "" : " " + columns) + "\r\n";
}

}  // namespace zolva::fuzz
