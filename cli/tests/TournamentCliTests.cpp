/*
 * Runs the zolvaref command on temporary folders of small contestant programs and checks what a
 * user would see: exit status, both output streams and the exact bytes of the files written. Most
 * tests fill a folder, run the command to its end and then read the files back. The interruption
 * tests start it in the background instead and watch GAMES.LOG, COMPETITORS.CSV or the captured
 * output to learn how far it has come before they send a signal. Contestants must be in place
 * before the start, and files are compared after the process has ended. The three known
 * contestants, with their known logs and tables, serve as the common reference for whole, resumed
 * and ranked runs.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BackgroundZolvaref.h"
#include "CommandRun.h"
#include "FileRights.h"
#include "KnownTournament.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"
#include "zolva/Sandbox.h"

namespace {

using zolva::testing::BackgroundZolvaref;
using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolva;
using zolva::testing::Zolvaref;

// Polls until `ready` holds; the test fails on its own if it never does.
void WaitUntil(const std::function<bool()>& ready) {
  // The 60 s limit only keeps a stuck run from hanging the suite. Running out of time is not
  // reported here: the function simply returns, and the caller's later checks have to notice. The
  // steady clock keeps the limit unaffected by changes to the system time.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!ready() && std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

int LineCount(const std::string& text) {
  // Counts line ends, not lines of text, so an unfinished last line does not count. GAMES.LOG
  // opens with an empty line, so a count of 2 means one game is logged and 4 means three are.
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// The report with the move-time and rating columns of the standings cut off (the times
// vary from run to run); `times` gets each standings row's times.
std::string WithoutMoveTimes(const std::string& out, std::vector<std::string>& times) {
  // The two leading spaces belong to the gap before the column, so cutting at this text also
  // removes the padding and leaves the Losses column as the end of the line.
  const std::string header = "  Avg ms";
  std::string kept;
  std::size_t cut = std::string::npos;
  std::size_t ratings = std::string::npos;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    std::string line = out.substr(start, end - start);
    // The header row fixes both positions for the rows below it: `cut` is where the times begin
    // and `ratings` where they end. This relies on the standings being padded to the same columns
    // as their header.
    if (line.rfind("Rank  ID", 0) == 0) {
      cut = line.find(header);
      ratings = line.find("    Rating");
    }
    // The empty line after the standings ends the cutting. Without it the rows of the cross table
    // that are long enough would lose their ends too.
    if (line.empty()) cut = std::string::npos;
    if (cut != std::string::npos && line.size() >= cut) {
      // The header is shortened like the rows but its text is not collected, so `times` holds one
      // entry for each contestant, in rank order.
      if (line.rfind("Rank  ID", 0) != 0) times.push_back(line.substr(cut, ratings - cut));
      line.resize(cut);
    }
    kept += line + "\n";
    // A last line without a line end stops the loop by moving `start` to the end of the text;
    // adding 1 to npos would wrap to 0 and start over.
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return kept;
}

// The same bytes with the sandbox and without it: an honest contestant sees no difference.
class KnownTournament : public ::testing::TestWithParam<const char*> {};

TEST_P(KnownTournament, WritesTheKnownFilesAndReport) {
  const std::string sandbox = GetParam();
  // Without this skip, a machine that cannot make a sandbox would add its own notice to standard
  // error, and the exact comparison of that stream below would fail for a reason that has nothing
  // to do with the tournament.
  if (sandbox == "on" && !zolva::SandboxUnavailableReason().empty())
    GTEST_SKIP() << "no sandbox here: " << zolva::SandboxUnavailableReason();
  TempFolder folder;
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
  // A relative folder without its separator, as a script would give it.
  const CommandResult result =
      RunCommand({"sh", "-c",
                  "cd '" + folder.Path() + "..' && ZOLVA_SANDBOX=" + sandbox + " '" + Zolvaref +
                      "' tournament " +
                      std::filesystem::path(folder.Path()).parent_path().filename().string()});
  EXPECT_EQ(result.ExitCode, 0) << result.Err;
  // Said once, before the games; the files hold the line as it is.
  EXPECT_EQ(result.Err,
            "zolvaref: warning: seq121540044152230351_5442x2.exe: its author line \"Bob, Jr.\" "
            "has a comma, which shifts the columns of its rows in COMPETITORS.CSV and "
            "RESULTS.CSV\n");
  EXPECT_EQ(folder.Read("GAMES.LOG"), zolva::testing::KnownGamesLog);
  EXPECT_EQ(folder.Read("RESULTS.CSV"), zolva::testing::KnownResults);
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsAfter);
  EXPECT_EQ(folder.Read("MOVES.LOG"), zolva::testing::KnownMovesLog);
  std::vector<std::string> times;
  // The tables can be checked against the six game lines at 3 points a win and 1 a draw. Cy wins
  // games 2 and 6, draws game 4 and loses game 5, which gives 2 * 3 + 1 = 7 points and the cross
  // table's 3 against Ann plus 4 against Bob.
  EXPECT_EQ(WithoutMoveTimes(result.Out, times),
            "Game 1/6: Ann VS Bob, Jr. - Player 1 won.\n"
            "Game 2/6: Ann VS Cy - Player 1 lost: The program didn't produce an output file.\n"
            "Game 3/6: Bob, Jr. VS Ann - Player 2 won.\n"
            "Game 4/6: Bob, Jr. VS Cy - Draw.\n"
            "Game 5/6: Cy VS Ann - Player 1 lost: The program failed to produce a legal move - it "
            "timed out.\n"
            "Game 6/6: Cy VS Bob, Jr. - Player 2 lost: The program produced output, not acceptable "
            "as a legal "
            "move.\n"
            "\n"
            "Standings\n"
            "Rank  ID  Author    Points  Wins  Draws  Losses\n"
            "   1   1  Ann            9     3      0       1\n"
            "   2   3  Cy             7     2      1       1\n"
            "   3   2  Bob, Jr.       1     0      1       3\n"
            "\n"
            "Cross table\n"
            "             1  2  3  Total\n"
            "1. Ann       X  6  3      9\n"
            "2. Bob, Jr.  0  X  1      1\n"
            "3. Cy        3  4  X      7\n");
  // Must hold before the rows are indexed below, so it is an ASSERT and ends the test.
  ASSERT_EQ(times.size(), 3u);
  // The ratings of the known results, after the move times.
  EXPECT_NE(result.Out.find("    Rating  95 % interval\n"), std::string::npos) << result.Out;
  for (const char* rating : {"      +150  -141 to +440\n", "       +77  -195 to +350\n",
                             "      -227  -572 to +118\n"})
    EXPECT_NE(result.Out.find(rating), std::string::npos) << rating << result.Out;
  // Cy's one time-out ran past 2000 ms and at least its 3000; nobody else came close.
  long average = 0, longest = 0, slow = -1;
  // Row 1 is Cy, second in rank; rows 0 and 2 are Ann and Bob. Each row reads as average, longest
  // and number of moves over 2000 ms. `slow` starts at -1 so that a row that ends too early cannot
  // pass for a count.
  std::istringstream(times[1]) >> average >> longest >> slow;
  EXPECT_GE(longest, 3000) << times[1];
  EXPECT_EQ(slow, 1) << times[1];
  for (std::size_t row : {0u, 2u}) {
    std::istringstream(times[row]) >> average >> longest >> slow;
    EXPECT_LT(longest, 2000) << times[row];
    EXPECT_EQ(slow, 0) << times[row];
  }
  // In the sandbox the exchange files stay in the contestants' layers.
  EXPECT_EQ(folder.Exists("ZOLVA.SIS"), sandbox == "off");
}

// Each value serves twice: as the setting given in ZOLVA_SANDBOX and as the suffix of the test's
// name, so it has to be made of characters gtest accepts in names.
INSTANTIATE_TEST_SUITE_P(Sandbox, KnownTournament, ::testing::Values("off", "on"),
                         [](const auto& info) { return std::string(info.param); });

// One run of the command on a freshly filled folder. ErrPart need only occur somewhere in standard
// error, and an empty one matches whatever is there; Files are compared byte for byte, and the
// names in Absent must not exist.
struct TournamentCase {
  const char* Name;
  std::function<void(TempFolder&)> Fill;
  std::vector<std::string> Args;  // "@" is the folder
  int Exit;
  std::string ErrPart;
  std::vector<std::pair<const char*, std::string>>
      Files;  // "" content: must be absent... see Absent
  std::vector<const char*> Absent;
};

// Pads to two digits, so 1 gives left-01.exe and 31 gives left-31.exe, and the names sort in
// number order. `i` must stay within 0 to 99: with three digits the unsigned subtraction would
// wrap to a huge length.
std::string Numbered(int i) {
  std::string digits = std::to_string(i);
  return "left-" + std::string(2 - digits.size(), '0') + digits + ".exe";
}

// The file cases also pin the order of writing. When GAMES.LOG fails, the roster is already there
// without totals; when RESULTS.CSV fails, GAMES.LOG is there and the roster still has no totals,
// so the totals come last.
TEST(ZolvarefTournament, LoadsRunsAndFailsAsTheWindowDoes) {
  const auto none = [](TempFolder&) {};
  const TournamentCase cases[] = {
      {"EmptyFolder",
       none,
       {"tournament", "@"},
       1,
       "Noone to compete!: No programs to compete found!\n",
       {{"COMPETITORS.CSV", ""}},
       {"GAMES.LOG", "RESULTS.CSV"}},
      {"OneContestant",
       [](TempFolder& f) { f.AddContestant("left.exe", "Ann"); },
       {"tournament", "@"},
       0,
       "",
       {{"GAMES.LOG", "\r\n"},
        {"RESULTS.CSV", ",1,Total\r\n1. Ann,X,0\r\n"},
        {"COMPETITORS.CSV", "1,Ann,left.exe,0\r\n"}},
       {}},
      {"RefusedEntriesAreNotedAndSkipped",
       [](TempFolder& f) {
         f.AddContestant("left-a.exe", "Smith, J.");
         f.AddContestant("noinfo.exe");
         // A directory whose name ends in .exe is listed like a program and turned away with a
         // note. The refused entries take no number: Bob is contestant 2 in the files, not 3.
         std::filesystem::create_directory(f.File("x.exe"));
         f.AddContestant("left-b.exe", "Bob");
       },
       {"tournament", "@/"},
       0,
       "Note: Program noinfo.exe didn't provide author's name and will not be qualified for the "
       "tournament\n"
       "zolvaref: exited with status 0, nothing written\n"
       "Note: Program x.exe didn't provide author's name and will not be qualified for the "
       "tournament\n",
       {{"GAMES.LOG",
         "\r\nSmith, J. VS Bob - Player 1 won.\r\nBob VS Smith, J. - Player 1 won.\r\n"},
        {"RESULTS.CSV", ",1,2,Total\r\n1. Smith, J.,X,3,3\r\n2. Bob,3,X,3\r\n"},
        {"COMPETITORS.CSV", "1,Smith, J.,left-a.exe,3\r\n2,Bob,left-b.exe,3\r\n"}},
       {}},
      {"ThirtyOneIsTooMany",
       [](TempFolder& f) {
         // 31 is the first number over the limit of 30. The refusal comes before anything is
         // written, which is why COMPETITORS.CSV is expected to be absent.
         for (int i = 1; i <= 31; ++i) f.AddContestant(Numbered(i), "A");
       },
       {"tournament", "@"},
       1,
       "Error: Cannot have more than 30 participants in tournament!\n",
       {},
       {"COMPETITORS.CSV", "GAMES.LOG"}},
      {"GamesLogCannotBeCreated",
       [](TempFolder& f) {
         f.AddContestant("left.exe", "Ann");
         // A directory standing in the file's place makes opening it for writing fail for every
         // user, root included, so this case needs no change of file modes.
         std::filesystem::create_directory(f.File("GAMES.LOG"));
       },
       {"tournament", "@"},
       1,
       "zolvaref: file error: GAMES.LOG: Is a directory",
       {{"COMPETITORS.CSV", "1,Ann,left.exe\r\n"}},
       {"RESULTS.CSV"}},
      {"ResultsCannotBeWritten",
       [](TempFolder& f) {
         f.AddContestant("left.exe", "Ann");
         std::filesystem::create_directory(f.File("RESULTS.CSV"));
       },
       {"tournament", "@"},
       1,
       "zolvaref: file error: RESULTS.CSV: Is a directory",
       {{"GAMES.LOG", "\r\n"}, {"COMPETITORS.CSV", "1,Ann,left.exe\r\n"}},
       {}},
      {"FolderIsAFile",
       [](TempFolder& f) { f.Write("plain", ""); },
       {"tournament", "@plain"},
       2,
       "is not a folder",
       {},
       {"COMPETITORS.CSV"}},
      {"MissingFolder", none, {"tournament", "@missing"}, 2, "is not a folder", {}, {}},
      {"NoFolder", none, {"tournament"}, 2, "wrong number of arguments", {}, {}},
      {"TwoFolders",
       none,
       {"tournament", "@", "@"},
       2,
       "wrong number of arguments",
       {},
       {"COMPETITORS.CSV"}},
  };
  for (const TournamentCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    c.Fill(folder);
    std::vector<std::string> args = c.Args;
    // Path() ends in a slash, so "@plain" becomes a name inside the folder and "@/" gives the
    // folder with a doubled slash. Arguments without a leading '@' pass through unchanged.
    for (std::string& arg : args)
      if (arg[0] == '@') arg = folder.Path() + arg.substr(1);
    const CommandResult result = Zolva(args);
    EXPECT_EQ(result.ExitCode, c.Exit) << result.Err;
    EXPECT_NE(result.Err.find(c.ErrPart), std::string::npos) << result.Err;
    for (const auto& [name, bytes] : c.Files) EXPECT_EQ(folder.Read(name), bytes) << name;
    for (const char* name : c.Absent) EXPECT_FALSE(folder.Exists(name)) << name;
  }
}

// Each control character becomes one question mark, however many bytes it has: ESC, tab, the two
// bytes C2 9B and the lone 9B each give one, so the second author reads B?C?1m?. The literals are
// split after \x9b because the digit 1 would otherwise be taken as part of the hex escape.
TEST(ZolvarefTournament, ControlBytesOfAuthorsAreShownAsQuestionMarks) {
  TempFolder folder;
  folder.AddContestant("left-a.exe", "A\x1b[2Jx");
  // U+009B, and a lone 9B: the one-byte CSI of terminals that take 8-bit controls.
  folder.AddContestant("left-b.exe",
                       "B\tC\xc2\x9b"
                       "1m\x9b");
  const CommandResult result = Zolva({"tournament", folder.Path()});
  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_NE(result.Out.find("Game 1/2: A?[2Jx VS B?C?1m? - Player 1 won.\n"), std::string::npos)
      << result.Out;
  EXPECT_NE(result.Out.find("1. A?[2Jx"), std::string::npos) << result.Out;
  EXPECT_NE(result.Out.find("B?C?1m?"), std::string::npos) << result.Out;
  // Searches the whole output, so the bytes may not slip through in the standings or the cross
  // table either.
  for (const char byte : {'\x1b', '\x9b', '\t'})
    EXPECT_EQ(result.Out.find(byte), std::string::npos);
  EXPECT_EQ(folder.Read("GAMES.LOG"),
            "\r\nA\x1b[2Jx VS B\tC\xc2\x9b"
            "1m\x9b - Player 1 won.\r\nB\tC\xc2\x9b"
            "1m\x9b VS A\x1b[2Jx - Player 1 won.\r\n")
      << "the files keep the bytes as they are";
}

TEST(ZolvarefTournament, ReadOnlyFolderIsAFileError) {
  // Root passes over file modes, and the folder would then stay writable whatever chmod says. The
  // test means something only once that right is given up.
  if (!zolva::testing::DropFileOverrideRights())
    GTEST_SKIP() << "file modes cannot be made to bind";
  TempFolder folder;
  // Has to come before the chmod, since adding a program needs write permission on the folder.
  folder.AddContestant("left.exe", "Ann");
  ::chmod(folder.Path().c_str(), 0555);
  const CommandResult result = Zolva({"tournament", folder.Path()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Err.find("zolvaref: file error: ZOLVA.SIS: Permission denied"),
            std::string::npos)
      << result.Err;
  EXPECT_FALSE(folder.Exists("COMPETITORS.CSV"));
}

// Contestants are pairs of file name and author. Log is the whole of GAMES.LOG after the stop, so
// a second line for the abandoned game would fail the case.
struct StopCase {
  const char* Name;
  std::vector<std::pair<std::string, std::string>> Contestants;
  int Signals;  // how many Ctrl-C, once the first game is logged and the second under way
  std::string Log;
};

TEST(ZolvarefTournament, CtrlCStopsLikeQuittingTheWindow) {
  const StopCase cases[] = {
      // The move being waited for is accepted, and its game abandoned.
      {"Once",
       {{"slow100-a.exe", "Ann"}, {"slow100-b.exe", "Bob"}},
       1,
       "\r\nAnn VS Bob - Player 1 won.\r\n"},
      // The second request cuts the never-ending wait short; nobody is blamed for it.
      {"TwiceDuringAWaitThatWouldTimeOut",
       {{"hangmove-b.exe", "Hal"}, {"left-a.exe", "Ann"}},
       2,
       "\r\nHal VS Ann - Player 1 lost: The program failed to produce a legal move - it timed "
       "out.\r\n"},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, io;
    for (const auto& [name, author] : c.Contestants) folder.AddContestant(name, author);
    // Stands for the results of an earlier tournament. Finding the same text after the stop shows
    // that an interrupted run does not touch the file.
    folder.Write("RESULTS.CSV", "of an earlier run\r\n");
    BackgroundZolvaref zolvaref({"tournament", folder.Path()}, io);
    // Two line ends are the empty opening line and the first game. The pause after it lets the
    // second game get under way, so that the signal lands during a move and not between games.
    WaitUntil([&] { return LineCount(folder.Read("GAMES.LOG")) >= 2; });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = 0; i < c.Signals; ++i) {
      zolvaref.Signal(SIGINT);
      // Two SIGINTs sent back to back could merge into one, because a signal already pending is
      // not queued again. The pause lets the first be taken before the second arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // 130 is 128 plus 2, the number of SIGINT, as shells report a program ended by Ctrl-C.
    EXPECT_EQ(zolvaref.Wait(), 130);
    EXPECT_EQ(folder.Read("GAMES.LOG"), c.Log);
    EXPECT_EQ(folder.Read("RESULTS.CSV"), "of an earlier run\r\n");
    // The winner of the logged game has 3 points, so a roster with totals would hold a line ending
    // in ",3".
    EXPECT_EQ(folder.Read("COMPETITORS.CSV").find(",3\r\n"), std::string::npos)
        << "no totals written";
    EXPECT_NE(io.Read("err").find("stopped"), std::string::npos) << io.Read("err");
  }
}

// Lines counts the empty opening line too, so 4 means after three games. With 0 the kill comes as
// soon as COMPETITORS.CSV exists. An empty Renamed keeps the known file name.
struct KillCase {
  const char* Name;
  int Lines;            // GAMES.LOG lines when zolvaref is killed
  std::string Renamed;  // the file name of contestant 2 instead of the known one, if any
};

// `text` with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // An empty `to` means that nothing is renamed, not that `from` is deleted; the cases without a
  // new name rely on this to compare with the known files unchanged.
  if (to.empty()) return text;
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again without end. `from` must not be empty, or it would match at every position for ever.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// kill -9 leaves whatever the moment leaves; --resume goes on to the uninterrupted files.
TEST(ZolvarefTournament, ResumesAfterKill9) {
  const KillCase cases[] = {
      {"DuringTheLoadOrBeforeAnyGame", 0, ""},
      {"AfterTheFirstGame", 2, ""},
      {"AfterThreeGames", 4, ""},
      // The file name goes into MOVES.LOG as it is, CR LF and all.
      {"AfterThreeGamesOfAFileNameWithACrLf", 4, "seq121540044152230351_5442x2-\r\nb.exe"},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder, io;
    const std::string second = zolva::testing::KnownContestants[1].FileName;
    for (const auto& k : zolva::testing::KnownContestants)
      folder.AddContestant(k.FileName == second ? Replaced(second, second, c.Renamed) : k.FileName,
                           k.Author);
    BackgroundZolvaref zolvaref({"tournament", folder.Path()}, io);
    if (c.Lines > 0) {
      // At least, not exactly: further games may be logged between two polls. The outcome does not
      // depend on the moment, since the resumed files must be the same wherever the kill falls.
      WaitUntil([&] { return LineCount(folder.Read("GAMES.LOG")) >= c.Lines; });
    } else {
      WaitUntil([&] { return folder.Exists("COMPETITORS.CSV"); });
    }
    // SIGKILL cannot be caught, so zolvaref gets no chance to finish a line or tidy up. Waiting
    // for its end afterwards makes sure that the resumed run does not share the folder with the
    // killed one.
    zolvaref.Signal(SIGKILL);
    zolvaref.Wait();
    // The contestant being waited for, if any, answers within milliseconds and ends.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const CommandResult resumed = Zolva({"tournament", "--resume", folder.Path()});
    EXPECT_EQ(resumed.ExitCode, 0) << resumed.Err;
    EXPECT_EQ(folder.Read("GAMES.LOG"), zolva::testing::KnownGamesLog);
    EXPECT_EQ(folder.Read("MOVES.LOG"), Replaced(zolva::testing::KnownMovesLog, second, c.Renamed));
    EXPECT_EQ(folder.Read("RESULTS.CSV"), zolva::testing::KnownResults);
    EXPECT_EQ(folder.Read("COMPETITORS.CSV"),
              Replaced(zolva::testing::KnownCompetitorsAfter, second, c.Renamed));
    // The resumed run carries the numbering through to the last game instead of counting only the
    // games it had left.
    EXPECT_NE(resumed.Out.find("Game 6/6: Cy VS Bob, Jr."), std::string::npos) << resumed.Out;
  }
}

// Times are known only for games played in this run: Ann, out of the last game, has none.
TEST(ZolvarefTournament, ResumedGamesHaveNoMoveTimes) {
  // Returns the text up to and including the given number of CR LF ends. The log must have at
  // least that many: a failed search would wrap around and the cut would land in the wrong place.
  const auto firstLines = [](const std::string& log, int lines) {
    std::size_t end = 0;
    for (int k = 0; k < lines; ++k) end = log.find("\r\n", end) + 2;
    return log.substr(0, end);
  };
  TempFolder folder;
  for (const auto& k : zolva::testing::KnownContestants) folder.AddContestant(k.FileName, k.Author);
  // Builds by hand what a run stopped after five games leaves: a roster without totals and six
  // lines of each log, the empty one and five games. Only game 6, Cy against Bob, remains to be
  // played.
  folder.Write("COMPETITORS.CSV", zolva::testing::KnownCompetitorsBefore);
  folder.Write("GAMES.LOG", firstLines(zolva::testing::KnownGamesLog, 6));
  folder.Write("MOVES.LOG", firstLines(zolva::testing::KnownMovesLog, 6));
  const CommandResult resumed = Zolva({"tournament", "--resume", folder.Path()});
  ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err;
  EXPECT_EQ(folder.Read("RESULTS.CSV"), zolva::testing::KnownResults);
  std::vector<std::string> times;  // in rank order: Ann, Cy, Bob
  // Called only for the times it collects; the shortened report it returns is not needed here.
  WithoutMoveTimes(resumed.Out, times);
  ASSERT_EQ(times.size(), 3u) << resumed.Out;
  const auto cells = [](std::string row) {
    row.erase(std::remove(row.begin(), row.end(), ' '), row.end());
    return row;
  };
  // Ann's three time columns hold a dash each, which become "---" once the padding is removed. Cy
  // and Bob played the last game in this run, so their columns hold figures and no dash.
  EXPECT_EQ(cells(times[0]), "---") << resumed.Out;
  for (int k : {1, 2}) EXPECT_EQ(cells(times[k]).find('-'), std::string::npos) << resumed.Out;
}

struct ResumeRefusalCase {
  const char* Name;
  std::function<void(TempFolder&)> Change;
  std::string Why;
};

TEST(ZolvarefTournament, ResumeRefusesAnotherRunAndWritesNothing) {
  const ResumeRefusalCase cases[] = {
      {"AnotherAuthor",
       [](TempFolder& f) {
         // Puts the roster back to its form before the totals, so that the run no longer counts as
         // finished and the changed author is what stops the resume. The contestant's author then
         // differs from the recorded one.
         f.Write("COMPETITORS.CSV", "1,Ann,left-a.exe\r\n2,Bob,left-b.exe\r\n");
         f.Write("left-b.exe.author", "Rob");
       },
       "zolvaref: cannot resume: the roster differs from the run's: contestant 2 (left-b.exe) now "
       "gives the author \"Rob\", the run's was \"Bob\"\n"},
      {"AFinishedRun", [](TempFolder&) {}, "is finished"},
  };
  for (const ResumeRefusalCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    folder.AddContestant("left-a.exe", "Ann");
    folder.AddContestant("left-b.exe", "Bob");
    ASSERT_EQ(Zolva({"tournament", folder.Path()}).ExitCode, 0);
    // The change is made before the files are first read, so that the comparison covers only what
    // the refused resume does.
    c.Change(folder);
    std::vector<std::string> before;
    for (const char* name : {"COMPETITORS.CSV", "GAMES.LOG", "MOVES.LOG", "RESULTS.CSV"})
      before.push_back(folder.Read(name));
    const CommandResult result = Zolva({"tournament", "--resume", folder.Path()});
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find(c.Why), std::string::npos) << result.Err;
    std::vector<std::string> after;
    for (const char* name : {"COMPETITORS.CSV", "GAMES.LOG", "MOVES.LOG", "RESULTS.CSV"})
      after.push_back(folder.Read(name));
    EXPECT_EQ(after, before);
  }
  // A misspelled option ends with status 2, like other bad command lines, and not with the 1 of a
  // refused resume.
  EXPECT_EQ(Zolva({"tournament", "--resmue", "x"}).ExitCode, 2);
}

// Moves counts the moves that are printed. An illegal or absent answer prints no board, so
// same.exe's refused reply leaves the count at 1.
struct GameCase {
  const char* Name;
  const char* First;
  const char* Second;
  int Moves;
  std::string Result;
};

TEST(ZolvarefGame, PrintsEveryBoardThenTheResult) {
  const GameCase cases[] = {
      {"FirstWins", "left-a.exe", "left-b.exe", 19, "Player 1 won."},
      {"SecondWins", "seq5050-a.exe", "seq1111-b.exe", 8, "Player 2 won."},
      {"DrawOnAFullBoard", "seq121540044152230351.exe", "seq011335131215034115.exe", 36, "Draw."},
      {"SecondMovesIllegally", "left.exe", "same.exe", 1,
       "Player 2 lost: The program produced output, not acceptable as a legal move."},
      {"FirstWritesNoAnswer", "nofile.exe", "left.exe", 0,
       "Player 1 lost: The program didn't produce an output file."},
  };
  for (const GameCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    const CommandResult result =
        Zolva({"game", folder.AddContestant(c.First), folder.AddContestant(c.Second)});
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    // Each move prints 8 lines: its heading, six board rows and an empty line. The result adds one
    // more, so the 19-move game has 19 * 8 + 1 = 153 lines.
    EXPECT_EQ(LineCount(result.Out), c.Moves * 8 + 1);
    // With no moves played the result is the entire output and no line end comes before it, hence
    // the second alternative.
    EXPECT_TRUE(result.Out.ends_with("\n" + c.Result + "\n") || result.Out == c.Result + "\n")
        << result.Out;
  }
}

TEST(ZolvarefGame, ShortGameInFull) {
  TempFolder folder;
  const CommandResult result =
      Zolva({"game", folder.AddContestant("seq0000-a.exe"), folder.AddContestant("seq1111-b.exe")});
  // Boards are printed from the top row down, so the first pieces appear in the last line. Player
  // 1 stacks column 0 and has four in a column at move 7, before player 2 can place a fourth in
  // column 1.
  const char* boards[] = {"000000\n000000\n000000\n000000\n000000\n100000\n",
                          "000000\n000000\n000000\n000000\n000000\n120000\n",
                          "000000\n000000\n000000\n000000\n100000\n120000\n",
                          "000000\n000000\n000000\n000000\n120000\n120000\n",
                          "000000\n000000\n000000\n100000\n120000\n120000\n",
                          "000000\n000000\n000000\n120000\n120000\n120000\n",
                          "000000\n000000\n100000\n120000\n120000\n120000\n"};
  std::string expected;
  for (int move = 1; move <= 7; ++move)
    expected += "Move " + std::to_string(move) + ": player " +
                (move % 2 ? "1, column 0" : "2, column 1") + "\n" + boards[move - 1] + "\n";
  EXPECT_EQ(result.Out, expected + "Player 1 won.\n");
}

TEST(ZolvarefGame, BadArguments) {
  TempFolder folder;
  const std::string left = folder.AddContestant("left.exe");
  EXPECT_EQ(Zolva({"game", left}).ExitCode, 2);
  EXPECT_EQ(Zolva({"game", left, left, left}).ExitCode, 2);
  // A missing program counts as a bad command line, status 2, and not as a game lost by the player
  // who has no program.
  const CommandResult missing = Zolva({"game", left, folder.File("gone.exe")});
  EXPECT_EQ(missing.ExitCode, 2);
  EXPECT_NE(missing.Err.find("gone.exe: no such program file"), std::string::npos) << missing.Err;
}

TEST(ZolvarefGame, CtrlCAbandonsTheGame) {
  TempFolder folder, io;
  BackgroundZolvaref zolvaref(
      {"game", folder.AddContestant("slow100-a.exe"), folder.AddContestant("slow100-b.exe")}, io);
  // At about 100 ms a move the game still has most of its moves ahead when the second is printed,
  // so the signal arrives well before there could be a winner.
  WaitUntil([&] { return io.Read("out").find("Move 2") != std::string::npos; });
  zolvaref.Signal(SIGINT);
  EXPECT_EQ(zolvaref.Wait(), 130);
  EXPECT_EQ(io.Read("out").find("won"), std::string::npos);
  EXPECT_NE(io.Read("err").find("abandoned"), std::string::npos);
}

}  // namespace

namespace {

TEST(ZolvarefTournament, StandingsFileIsTheRankedTableAsCsv) {
  // Two folders, so that the test can tell where a relative name leads: the table must appear in
  // the folder zolvaref was started from, not among the tournament's files.
  TempFolder folder, out;
  for (const auto& c : zolva::testing::KnownContestants) folder.AddContestant(c.FileName, c.Author);
  // A name relative to where zolvaref was started, given with '='.
  const CommandResult result =
      RunCommand({"sh", "-c",
                  "cd '" + out.Path() + "' && '" + Zolvaref +
                      "' tournament --standings=ranked.csv '" + folder.Path() + "'"});
  ASSERT_EQ(result.ExitCode, 0) << result.Err;
  const std::string csv = out.Read("ranked.csv");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < csv.size();) {
    const std::size_t end = csv.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends in CR LF";
    lines.push_back(csv.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 4u) << csv;
  EXPECT_EQ(lines[0], "Rank,ID,Program,Author,Points,Wins,Draws,Losses,Avg ms,Max ms,>2000 ms");
  // In rank order, as the standings print them; the comma in "Bob, Jr." is quoted here.
  const std::string ranked[] = {"1,1,seq1201333n_41432.exe,Ann,9,3,0,1,",
                                "2,3,seq12405h_011335131215034115.exe,Cy,7,2,1,1,",
                                "3,2,seq121540044152230351_5442x2.exe,\"Bob, Jr.\",1,0,1,3,"};
  for (int i = 0; i < 3; ++i) {
    // The search is limited to position 0, so this asks whether the line begins with the known
    // columns. The times behind them vary from run to run and are checked only for their form.
    EXPECT_EQ(lines[i + 1].rfind(ranked[i], 0), 0u) << lines[i + 1];
    const std::string times = lines[i + 1].substr(ranked[i].size());
    // Two commas separate three time columns. Only digits may stand between them, because every
    // contestant played in this run and so has times to show.
    EXPECT_EQ(std::count(times.begin(), times.end(), ','), 2) << times;
    EXPECT_EQ(times.find_first_not_of("0123456789,"), std::string::npos) << times;
  }
  // The run's own files keep their layout.
  EXPECT_EQ(folder.Read("COMPETITORS.CSV"), zolva::testing::KnownCompetitorsAfter);
}

TEST(ZolvarefTournament, StandingsFileThatCannotBeWrittenIsAFileError) {
  TempFolder folder;
  folder.AddContestant("left-a.exe", "Ann");
  folder.AddContestant("left-b.exe", "Bob");
  // The folder in this path does not exist, so the file cannot be created whatever the user's
  // rights are.
  const std::string target = folder.File("no-such-folder/ranked.csv");
  const CommandResult result = Zolva({"tournament", "--standings", target, folder.Path()});
  EXPECT_EQ(result.ExitCode, 1);
  EXPECT_NE(result.Err.find("zolvaref: file error: " + target + ": No such file or directory"),
            std::string::npos)
      << result.Err;
  // The tournament's own results are still written: the failure of the extra table changes the
  // exit status but does not cost the games played.
  EXPECT_TRUE(folder.Exists("RESULTS.CSV"));
  // As the last argument the option has no value to take, which is a usage error with status 2
  // rather than a file error with 1.
  const CommandResult bare = Zolva({"tournament", folder.Path(), "--standings"});
  EXPECT_EQ(bare.ExitCode, 2);
  EXPECT_NE(bare.Err.find("--standings needs a FILE"), std::string::npos) << bare.Err;
}

}  // namespace
