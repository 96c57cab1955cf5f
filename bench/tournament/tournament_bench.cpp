// A tournament of 30 instant contestants (870 games) through `zolvaref tournament`,
// against a bare referee that plays the same games with nothing but the same file work
// and a posix_spawn + waitpid per query. The two alternate round by round so that both
// see the same machine; the ratio of their costs per move is what the referee adds.
//
// Then the cost of resuming: the same tournament interrupted before its last game, timed
// from reading its files to the moment the last game would begin, against one game's time.
//
// usage: tournament_bench CONTESTANT ZOLVAREF [ROUNDS]

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BareSpawn.h"
#include "zolva/Board.h"
#include "zolva/ContestantFolder.h"
#include "zolva/ExchangeFiles.h"
#include "zolva/GameRecord.h"
#include "zolva/TextFile.h"
#include "zolva/Tournament.h"
#include "zolva/ZolvaLang.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Contestants = 30;
constexpr int Games = Contestants * (Contestants - 1);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

struct Contestant {
  std::string Name;
  std::string Author;
};

// Instant native contestants whose first move differs, so the games vary in length and winner.
std::vector<Contestant> MakeFolder(const std::string& folder, const std::string& fixture) {
  std::filesystem::create_directories(folder);
  std::vector<Contestant> contestants;
  for (int i = 1; i <= Contestants; ++i) {
    const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
    Contestant c{"seq" + std::to_string(i % 6) + std::to_string(i / 6 % 6) + "-" + number + ".exe",
                 "Bench " + number};
    std::filesystem::copy_file(fixture, folder + c.Name,
                               std::filesystem::copy_options::overwrite_existing);
    std::ofstream(folder + c.Name + ".author", std::ios::binary) << c.Author;
    contestants.push_back(c);
  }
  std::sort(contestants.begin(), contestants.end(),
            [](const Contestant& a, const Contestant& b) { return a.Name < b.Name; });
  return contestants;
}

struct BareResult {
  bool Ok = true;
  long Moves = 0;
};

// The least any referee of this tournament does: the same questions, launches and
// answers, the same log and tables written, and no checks beyond a game's end.
BareResult BareTournament(const std::vector<Contestant>& contestants, const std::string& folder) {
  BareResult result;
  const std::string question = folder + "ZOLVA.SIS", answer = folder + "ZOLVA.VAL";
  const auto ask = [&](const std::string& bytes, const Contestant& c) {
    zolva::WriteFileBytes(question, bytes, zolva::WriteMode::Replace);
    ::unlink(answer.c_str());
    if (zolva::bench::SpawnAndWait({folder + c.Name}, folder) != 0) result.Ok = false;
  };
  std::vector<std::string> authors;
  for (const Contestant& c : contestants) {
    ask(zolva::InfoQuestion(), c);
    std::string author;
    zolva::ReadAuthorFile(answer, author);
    authors.push_back(author);
  }
  std::string competitors;
  for (std::size_t i = 0; i < contestants.size(); ++i)
    competitors += std::to_string(i + 1) + "," + authors[i] + "," + contestants[i].Name + "\r\n";
  zolva::WriteFileBytes(folder + "COMPETITORS.CSV", competitors, zolva::WriteMode::Replace);
  zolva::WriteFileBytes(folder + "GAMES.LOG", "\r\n", zolva::WriteMode::Replace);
  for (std::size_t a = 0; a < contestants.size(); ++a) {
    for (std::size_t b = 0; b < contestants.size(); ++b) {
      if (a == b) continue;
      zolva::TBoard board;
      std::uint8_t side = 1;
      zolva::TOutcome outcome = zolva::OutcomeNone;
      while (outcome == zolva::OutcomeNone && result.Ok) {
        ask(zolva::MoveQuestion(side, board), contestants[side == 1 ? a : b]);
        zolva::ReadMoveFile(answer, board);
        ++result.Moves;
        outcome = zolva::EvaluateBoard(board).Outcome;
        side = zolva::Opponent(side);
      }
      const std::string text =
          outcome == zolva::OutcomeDraw ? "Draw." : "Player " + std::to_string(outcome) + " won.";
      zolva::WriteFileBytes(folder + "GAMES.LOG",
                            authors[a] + " VS " + authors[b] + " - " + text + "\r\n",
                            zolva::WriteMode::AppendExisting);
    }
  }
  zolva::WriteFileBytes(folder + "RESULTS.CSV", competitors, zolva::WriteMode::Replace);
  zolva::WriteFileBytes(folder + "COMPETITORS.CSV", competitors, zolva::WriteMode::Replace);
  return result;
}

// Cuts the last line off a log, as a kill between two games leaves it.
void DropLastLine(const std::string& path) {
  std::string log = Slurp(path);
  const std::size_t end = log.rfind("\r\n", log.size() - 3);
  zolva::WriteFileBytes(path, log.substr(0, end + 2), zolva::WriteMode::Replace);
}

// Seconds from reading the run's files to the start of the one game left to play.
double ResumeSeconds(const std::string& folder) {
  zolva::FillTextTable();
  zolva::TRoster roster;
  zolva::TResultsTable table;
  zolva::TTournament tournament(roster, table);
  if (zolva::LoadContestants(roster, table, folder, {}, false) != zolva::TLoadResult::Loaded)
    return -1;
  Clock::time_point asked{};
  tournament.Hooks.PlayMatch = [&](int) -> std::optional<zolva::TGameResult> {
    asked = Clock::now();
    return std::nullopt;
  };
  tournament.Hooks.Terminated = [&] { return asked != Clock::time_point{}; };
  const auto start = Clock::now();
  zolva::TSchedule schedule;
  schedule.Build(roster);
  const zolva::TResumePlan plan = zolva::PlanResume(roster, schedule, zolva::ReadRunFiles(folder));
  tournament.Resume(plan);
  if (plan.Done.size() != static_cast<std::size_t>(Games - 1)) return -1;
  return Seconds(asked - start);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONTESTANT ZOLVAREF [ROUNDS]\n", argv[0]);
    return 2;
  }
  // Absolute: the programs are started in other folders.
  const std::string fixture = std::filesystem::absolute(argv[1]).string();
  const std::string zolvaref = std::filesystem::absolute(argv[2]).string();
  const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const std::filesystem::path work = std::filesystem::temp_directory_path() /
                                     ("zolva-tournament-bench-" + std::to_string(::getpid()));
  const std::string refereed = work.string() + "/refereed/", bare = work.string() + "/bare/";
  const std::vector<Contestant> contestants = MakeFolder(refereed, fixture);
  MakeFolder(bare, fixture);

  std::vector<double> refereedSeconds, bareSeconds, ratios;
  long moves = 0;
  for (int round = 0; round < rounds; ++round) {
    const auto t0 = Clock::now();
    const int exit = zolva::bench::SpawnAndWait({zolvaref, "tournament", refereed}, "/");
    const auto t1 = Clock::now();
    const BareResult baseline = BareTournament(contestants, bare);
    const auto t2 = Clock::now();
    if (exit != 0 || !baseline.Ok) {
      std::fprintf(stderr, "round %d failed: zolvaref exit %d, bare %s\n", round, exit,
                   baseline.Ok ? "ok" : "failed");
      return 1;
    }
    // Both must have played the very same games, or the comparison means nothing.
    if (Slurp(refereed + "GAMES.LOG") != Slurp(bare + "GAMES.LOG")) {
      std::fprintf(stderr, "round %d: the two logs differ\n", round);
      return 1;
    }
    moves = baseline.Moves;
    refereedSeconds.push_back(Seconds(t1 - t0));
    bareSeconds.push_back(Seconds(t2 - t1));
    ratios.push_back(refereedSeconds.back() / bareSeconds.back());
    std::printf("round %d: %.2f s refereed, %.2f s bare, ratio %.3f\n", round + 1,
                refereedSeconds.back(), bareSeconds.back(),
                refereedSeconds.back() / bareSeconds.back());
    std::fflush(stdout);
  }
  // The refereed folder holds a finished run; make it one interrupted before its last game.
  DropLastLine(refereed + "GAMES.LOG");
  DropLastLine(refereed + zolva::MovesLogFileName);
  std::string competitors;
  for (std::size_t i = 0; i < contestants.size(); ++i)
    competitors +=
        std::to_string(i + 1) + "," + contestants[i].Author + "," + contestants[i].Name + "\r\n";
  zolva::WriteFileBytes(refereed + "COMPETITORS.CSV", competitors, zolva::WriteMode::Replace);
  const double resume = ResumeSeconds(refereed);
  std::filesystem::remove_all(work);
  if (resume < 0) {
    std::fprintf(stderr, "the resume did not find %d games done\n", Games - 1);
    return 1;
  }

  const double referee = Median(refereedSeconds), baseline = Median(bareSeconds);
  const double perMove = referee * 1e3 / static_cast<double>(moves);
  const double barePerMove = baseline * 1e3 / static_cast<double>(moves);
  std::printf("contestants:            %d\n", Contestants);
  std::printf("games:                  %d\n", Games);
  std::printf("moves:                  %ld\n", moves);
  std::printf("rounds:                 %d (medians below)\n", rounds);
  std::printf("zolvaref tournament:    %.2f s, %.1f games/s\n", referee, Games / referee);
  std::printf("bare spawn+wait:        %.2f s, %.1f games/s\n", baseline, Games / baseline);
  std::printf("cost per move:          %.3f ms refereed, %.3f ms bare\n", perMove, barePerMove);
  // Each round's two halves ran back to back, so a round's own ratio is the least
  // disturbed by the machine's load changing between rounds.
  std::printf("ratio:                  %.3f, median of the rounds' ratios (target <= 1.25)\n",
              Median(ratios));
  std::printf("resume after %d games:  %.1f ms before play, one game %.1f ms (target: less)\n",
              Games - 1, resume * 1e3, referee * 1e3 / Games);
  return 0;
}
