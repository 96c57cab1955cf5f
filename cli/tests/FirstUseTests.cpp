// What a first user meets: each row runs one command as an organiser or a student would
// and names the exit code and the words its message must hold (standard output and
// standard error together).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CommandRun.h"
#include "FileRights.h"
#include "TempFolder.h"
#include "ZolvarefRun.h"

namespace {

using zolva::testing::CommandResult;
using zolva::testing::RunCommand;
using zolva::testing::TempFolder;
using zolva::testing::Zolvaref;

const std::string Empty = "000000\n000000\n000000\n000000\n000000\n000000\n";

// One command to run in a folder of its own. RunCases calls Fill, turns Args into real paths,
// feeds Input to standard input and then checks Exit, Words and Absent.
struct FirstUseCase {
  const char* Name;
  // May be null, in which case the folder is left as TempFolder made it.
  std::function<void(TempFolder&)> Fill;
  // "zolvaref", "zolvacup" and "zolvadrop" stand for the built programs; "@" at the start
  // of a word for the test's folder.
  std::vector<std::string> Args;
  std::string Input;
  int Exit;
  // Each of these must occur somewhere in the output, in any order; a line feed inside a word pins
  // where a line ends.
  std::vector<std::string> Words;
  // The default lets rows stop after Words; only the table on unwritable folders fills it.
  std::vector<std::string> Absent = {};  // words the message must not hold
};

// Writes a file with exactly the given permission bits. They are set by chmod after writing, so
// the umask does not trim them. The default makes the file executable; rows pass 0644 to get a
// program that exists but cannot be started.
void Script(TempFolder& folder, const std::string& name, const std::string& text,
            mode_t mode = 0755) {
  folder.Write(name, text);
  ::chmod(folder.File(name).c_str(), mode);
}

std::string WindowProgram(const std::string& name) {
#ifdef ZOLVACUP_PATH
  if (name == "zolvacup") return ZOLVACUP_PATH;
  if (name == "zolvadrop") return ZOLVADROP_PATH;
#endif
  return name == "zolvaref" ? Zolvaref : "";
}

// Carries out the rows one after another, each in a new folder, so no row sees files left by
// another. A failed expectation does not stop the loop, and its message includes all that the
// command printed.
void RunCases(const std::vector<FirstUseCase>& cases) {
  for (const FirstUseCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TempFolder folder;
    if (c.Fill) c.Fill(folder);
    std::vector<std::string> argv;
    for (const std::string& arg : c.Args) {
      // The program names are replaced only as whole words but at any position, since the window
      // rows start with env and name the program later. "@" counts only as the first character:
      // "@bob.exe" becomes the folder's path followed by "bob.exe", with no separator added.
      if (arg == "zolvaref" || arg == "zolvacup" || arg == "zolvadrop")
        argv.push_back(WindowProgram(arg));
      else if (!arg.empty() && arg[0] == '@')
        argv.push_back(folder.Path() + arg.substr(1));
      else
        argv.push_back(arg);
    }
    // Searches all words and not just the first, because behind env the missing program sits in
    // the middle. It follows that a row must not pass an empty argument of its own: it would be
    // skipped without a failure.
    const auto program = std::find_if(argv.begin(), argv.end(), [](const std::string& word) {
      return word.empty();
    });
    if (program != argv.end()) continue;  // a window program that is not built here
    const CommandResult result = RunCommand(argv, c.Input);
    // Standard output comes first and standard error after it, whatever order they were written
    // in. A row therefore cannot tell which stream a message used, nor check the order of messages
    // across the two.
    const std::string said = result.Out + result.Err;
    EXPECT_EQ(result.ExitCode, c.Exit) << said;
    for (const std::string& word : c.Words)
      EXPECT_NE(said.find(word), std::string::npos) << word << "\n" << said;
    for (const std::string& word : c.Absent)
      EXPECT_EQ(said.find(word), std::string::npos) << word << "\n" << said;
  }
}

// For rows where the folder is to stay empty, or where the command never looks into it.
const auto noFolder = [](TempFolder&) {};

TEST(FirstUse, Table) {
  // Player 1 has four in the bottom row, so the game is over although most cells are free.
  const std::string won = "000000\n000000\n000000\n000000\n000000\n111100\n";
  // No cell is free and nobody has four in a row, so move must refuse it as a draw and not as a
  // win.
  const std::string full = "112211\n221122\n112211\n221122\n112211\n221122\n";
  // The full board with one cell freed, the third of the top row. Player 2 can only play there,
  // which restores "112211" as the top line; this shows that move refuses a board only when no
  // cell is left.
  const std::string lastCell = "110211\n221122\n112211\n221122\n112211\n221122\n";
  // The smallest field that can play. Each ordered pair meets once, so two programs make 2 games,
  // which is why a row waits for "Game 2/2".
  const auto two = [](TempFolder& f) {
    f.AddContestant("left-a.exe", "Ann");
    f.AddContestant("left-b.exe", "Bob");
  };
  // Builds a folder of answering programs plus one that cannot run, to probe the limit of 30. With
  // 30 enrolled the schedule has 30 * 29 = 870 games, with 29 it has 29 * 28 = 812. A bad name met
  // before the thirtieth is noted and left out, whereas one that remains after 30 are enrolled
  // stops the command, even though it would not have answered.
  const auto thirty = [](int answering, bool badFirst) {
    // Captures by value, because the returned function runs from RunCases, long after the two
    // parameters are gone.
    return [=](TempFolder& f) {
      // "a-bad.exe" sorts before the "left-" names and "z-bad.exe" after them, so the flag decides
      // whether the bad program is met first or last.
      if (badFirst) Script(f, "a-bad.exe", "text\n", 0644);
      // The letter counts the tens and the digit the ones, so names sort in the order of i: 0
      // gives left-A0.exe, 12 gives left-B2.exe and 29 gives left-C9.exe.
      for (int i = 0; i < answering; ++i)
        f.AddContestant("left-" + std::string(1, static_cast<char>('A' + i / 10)) +
                            std::to_string(i % 10) + ".exe",
                        "P" + std::to_string(i));
      if (!badFirst) Script(f, "z-bad.exe", "text\n", 0644);
    };
  };
  // Exit 2 means the request itself was refused: a bad option, a path that is no program, a board
  // with no move to make. Exit 1 means the command got to work but a contestant, the folder or the
  // records let it down. The window rows unset the display variables or choose Qt's offscreen
  // platform, so they run on a machine without a screen.
  const std::vector<FirstUseCase> cases = {
      // Why a program did not run, beside the failure text.
      {"NotExecutable", [](TempFolder& f) { Script(f, "bob.exe", "#!/bin/sh\n", 0644); },
       {"zolvaref", "info", "@bob.exe"}, "", 1,
       {"zolvaref: The program could not be executed.\n",
        "zolvaref: bob.exe: not executable: chmod +x bob.exe\n"}},
      {"ScriptWithoutShebang", [](TempFolder& f) { Script(f, "bob.exe", "echo hi\n"); },
       {"zolvaref", "info", "@bob.exe"}, "", 1,
       {"could not be executed", "a script needs a first line such as #!/usr/bin/env python3"}},
      {"ShebangEndsInCr",
       [](TempFolder& f) { Script(f, "bob.exe", "#!/usr/bin/env sh\r\nexit 0\r\n"); },
       {"zolvaref", "move", "@bob.exe", "1"}, Empty, 1,
       {"The program didn't produce an output file.\n", "its #! line ends in CR"}},
      {"ShebangEndsInCrDirect",
       [](TempFolder& f) { Script(f, "bob.exe", "#!/bin/sh\r\nexit 0\r\n"); },
       {"zolvaref", "info", "@bob.exe"}, "", 1, {"its #! line ends in CR"}},
      {"BadInterpreter",
       [](TempFolder& f) { Script(f, "bob.exe", "#!/nonexistent/python3\nprint(1)\n"); },
       {"zolvaref", "move", "@bob.exe", "2"}, Empty, 1,
       {"The program could not be executed.\n",
        "bad interpreter: /nonexistent/python3 does not exist"}},
      {"ExitStatus", [](TempFolder& f) { Script(f, "bob.exe", "#!/bin/sh\nexit 3\n"); },
       {"zolvaref", "move", "@bob.exe", "1"}, Empty, 1,
       {"The program didn't produce an output file.\n",
        "zolvaref: bob.exe: exited with status 3, nothing written\n"}},
      {"KilledBySignal",
       [](TempFolder& f) { Script(f, "bob.exe", "#!/bin/sh\nkill -SEGV $$\n"); },
       {"zolvaref", "move", "@bob.exe", "1"}, Empty, 1,
       {"The program didn't produce an output file.\n", "killed by SIGSEGV, nothing written"}},
      {"CheckSaysWhyOnTheFailingLine",
       [](TempFolder& f) { Script(f, "bob.exe", "#!/bin/sh\n", 0644); },
       {"zolvaref", "check", "@bob.exe"}, "", 1,
       {"FAIL info query: no answer in 3 tries, so the tournament leaves it out: The program "
        "could not be executed. (not executable: chmod +x bob.exe)"}},
      {"GameNamesTheLosersReason",
       [](TempFolder& f) {
         // Named first on the command line and so player 1, which makes bob.exe the player 2 of
         // the expected message.
         f.AddContestant("left.exe", "Ann");
         // Starts properly but writes no move. Losing that way is a valid result of a game, so the
         // command still exits with 0, unlike move with such a program.
         Script(f, "bob.exe", "#!/bin/sh\nexit 1\n");
       },
       {"zolvaref", "game", "@left.exe", "@bob.exe"}, "", 0,
       {"Player 2 lost: The program didn't produce an output file.",
        "zolvaref: bob.exe: exited with status 1, nothing written"}},
      {"TournamentNoteForARefusedProgram",
       [](TempFolder& f) {
         // Two answering programs remain once bob.exe is refused, so the tournament can be played
         // and exits with 0.
         f.AddContestant("left-a.exe", "Ann");
         f.AddContestant("left-b.exe", "Bob");
         Script(f, "bob.exe", "#!/bin/sh\n", 0644);
       },
       {"zolvaref", "tournament", "@"}, "", 0,
       {"Note: Program bob.exe didn't provide author's name and will not be qualified for the "
        "tournament\nzolvaref: not executable: chmod +x bob.exe\n"}},
      // Only names ending in .exe take part.
      {"NothingButAScript",
       [](TempFolder& f) { Script(f, "a.py", "#!/bin/sh\n"); },
       {"zolvaref", "tournament", "@"}, "", 1,
       {"No programs to compete found!",
        "zolvaref: Only files whose names end in .exe take part; rename a.py to end in .exe "
        "to enter it.\n",
        "zolvaref: nothing to play"}},
      {"AFewNamedExecutableFirst",
       [](TempFolder& f) {
         // Has no execute permission, unlike the files after it, so it is no candidate for
         // renaming.
         Script(f, "notes.txt", "x", 0644);
         // Together with b.sh, c and d this makes four executables without the .exe ending, one
         // more than the message names: d must be left out of the list.
         Script(f, "a.py", "#!/bin/sh\n");
         Script(f, "b.sh", "#!/bin/sh\n");
         Script(f, "c", "#!/bin/sh\n");
         Script(f, "d", "#!/bin/sh\n");
         // Executable too, through the default mode, yet not to be offered for renaming. In byte
         // order its name comes before a.py, so it would show up in the expected list if it were
         // counted.
         Script(f, "ZOLVA.SIS", "0\r\n");
       },
       {"zolvaref", "tournament", "@"}, "", 1,
       {"rename a.py, b.sh and c to end in .exe to enter them.\n"}},
      {"EmptyFolder", noFolder, {"zolvaref", "tournament", "@"}, "", 1,
       {"Only files whose names end in .exe take part; there are none here."}},
      {"CheckWarnsOfANameNotTaken",
       [](TempFolder& f) { f.AddContestant("left.py", "Ann"); },
       {"zolvaref", "check", "@left.py"}, "", 0,
       {"WARN file name: \"left.py\" does not end in .exe: a tournament passes it over"}},
      {"CheckSaysNothingOfAnExeName", [](TempFolder& f) { f.AddContestant("left.EXE", "Ann"); },
       {"zolvaref", "check", "@left.EXE"}, "", 0, {"0 failed"}},
      // The limit of 30: enrolled programs, then one more name.
      {"ThirtyAndOneNameThatWouldNotAnswer", thirty(30, false),
       {"zolvaref", "schedule", "@"}, "", 1,
       {"Error: Cannot have more than 30 participants in tournament!",
        "30 programs were enrolled and a further name ending in .exe was left",
        "the folder has 31 such names"}},
      {"ThirtyOneNamesOneRefusedBeforeTheThirtieth", thirty(30, true),
       {"zolvaref", "schedule", "@"}, "", 0, {"Note: Program a-bad.exe", "870\t"}},
      {"TwentyNineAndOneRefused", thirty(29, false), {"zolvaref", "schedule", "@"}, "", 0,
       {"Note: Program z-bad.exe", "812\t"}},
      // Author lines that spoil the results: said once per program, files unchanged.
      {"AuthorLinesThatSpoilTheResults",
       [](TempFolder& f) {
         // The comma is the point here: the CSV files separate their columns with it, so this name
         // would take up two of them.
         f.AddContestant("left-a.exe", "Ann, Bob");
         // Shares its author line with left-c.exe, and the warning is expected once for each of
         // the two, naming the other.
         f.AddContestant("left-b.exe", "Cy");
         f.AddContestant("left-c.exe", "Cy");
         // An author line consisting of nothing but its line end. AddContestant is then called
         // without an author, and the warning must call the line empty.
         f.Write("left-d.exe.author", "\r\n");
         f.AddContestant("left-d.exe");
       },
       {"zolvaref", "tournament", "@"}, "", 0,
       {"zolvaref: warning: left-a.exe: its author line \"Ann, Bob\" has a comma, which shifts "
        "the columns of its rows in COMPETITORS.CSV and RESULTS.CSV\n",
        "zolvaref: warning: left-b.exe: its author line \"Cy\" is also that of left-c.exe, so "
        "the results cannot tell them apart\n",
        "zolvaref: warning: left-c.exe: its author line \"Cy\" is also that of left-b.exe",
        "zolvaref: warning: left-d.exe: its author line is empty, so the results name nobody\n"}},
      // One check and one message for a program argument, exit 2 everywhere.
      {"InfoMissing", noFolder, {"zolvaref", "info", "@gone.exe"}, "", 2,
       {"gone.exe: no such program file"}},
      {"MoveMissing", noFolder, {"zolvaref", "move", "@gone.exe", "1"}, Empty, 2,
       {"gone.exe: no such program file"}},
      {"GameMissing", two, {"zolvaref", "game", "@left-a.exe", "@gone.exe"}, "", 2,
       {"gone.exe: no such program file"}},
      {"CheckMissing", noFolder, {"zolvaref", "check", "@gone.exe"}, "", 2,
       {"gone.exe: no such program file"}},
      {"InfoFolder", noFolder, {"zolvaref", "info", "@"}, "", 2,
       {" is a folder, not a program\n"}},
      {"MoveFolder", noFolder, {"zolvaref", "move", "@", "1"}, Empty, 2,
       {" is a folder, not a program\n"}},
      {"GameFolder", two, {"zolvaref", "game", "@", "@left-a.exe"}, "", 2,
       {" is a folder, not a program\n"}},
      {"CheckFolder", noFolder, {"zolvaref", "check", "@"}, "", 2,
       {" is a folder, not a program\n"}},
      // move asks only where there is a move to make.
      {"MoveOnAWonBoard", two, {"zolvaref", "move", "@left-a.exe", "2"}, won, 2,
       {"zolvaref: the board is already won by player 1: there is no move to ask for"}},
      {"MoveOnAFullBoard", two, {"zolvaref", "move", "@left-a.exe", "1"}, full, 2,
       {"zolvaref: the board is full (a draw): there is no move to ask for"}},
      {"MoveOnTheLastFreeCell", two, {"zolvaref", "move", "@left-a.exe", "2"}, lastCell, 0,
       {"112211\n221122\n"}},
      // Options: --option=value, and each command's own help.
      {"JobsWithEquals", two, {"zolvaref", "tournament", "--jobs=2", "@"}, "", 0,
       {"Game 2/2"}},
      {"EqualsWithAnEmptyValue", two, {"zolvaref", "tournament", "--jobs=", "@"}, "", 2,
       {"--jobs must be a number"}},
      {"UnknownOptionWithEquals", two, {"zolvaref", "tournament", "--bogus=1", "@"}, "", 2,
       {"unknown option '--bogus'"}},
      {"CommandHelp", noFolder, {"zolvaref", "tournament", "--help"}, "", 0,
       {"Usage: zolvaref tournament [--resume] [--jobs N [--affinity]] [--standings FILE] "
        "[--report FILE] FOLDER\n",
        "3 points for a win, 1 for a draw"}},
      {"CommandHelpIsThatCommandsOnly", noFolder, {"zolvaref", "move", "-h"}, "", 0,
       {"Usage: zolvaref move PROGRAM PLAYER\n"}},
      // A finished run's COMPETITORS.CSV is collected again: the same records give the
      // same files, so here it is the records that are missing.
      {"CollectOnAFinishedRun",
       [](TempFolder& f) {
         f.AddContestant("left-a.exe", "Ann");
         f.AddContestant("left-b.exe", "Bob");
         // Lists two competitors, from which collect works out that 2 games are due.
         f.Write("COMPETITORS.CSV", "1,Ann,left-a.exe,3\r\n2,Bob,left-b.exe,3\r\n");
         // An empty record holds no game, so both numbers must be reported as missing.
         f.Write("rec", "");
       },
       {"zolvaref", "collect", "@", "@rec"}, "", 1,
       {"zolvaref: cannot collect: games 1 and 2 are missing (of 2)\n"}},
      {"ResumeOnAFinishedRun",
       [](TempFolder& f) {
         f.AddContestant("left-a.exe", "Ann");
         f.AddContestant("left-b.exe", "Bob");
         // This table alone marks the run as finished: there is no record or log beside it, and
         // resume must still refuse and point to a fresh run.
         f.Write("COMPETITORS.CSV", "1,Ann,left-a.exe,3\r\n2,Bob,left-b.exe,3\r\n");
       },
       {"zolvaref", "tournament", "--resume", "@"}, "", 1,
       {"zolvaref: cannot resume: the run in this folder is finished",
        "run 'zolvaref tournament FOLDER' (without --resume)"}},
      // The windows' own options, answered before any display is needed.
      {"CupHelp", noFolder,
       {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "zolvacup", "--help"}, "", 0,
       {"Usage: zolvacup [--help] [--version]", "zolvaref tournament FOLDER"}},
      {"CupShortHelp", noFolder, {"env", "-u", "DISPLAY", "zolvacup", "-h"}, "", 0,
       {"Usage: zolvacup"}},
      {"CupVersion", noFolder, {"env", "-u", "DISPLAY", "zolvacup", "--version"}, "", 0,
       {"zolvacup (Zolvadrop referee kit) "}},
      {"CupUnknownOption", noFolder, {"env", "-u", "DISPLAY", "zolvacup", "--bogus"}, "", 2,
       {"zolvacup: unknown option '--bogus'"}},
      {"CupFolder", noFolder, {"env", "QT_QPA_PLATFORM=offscreen", "zolvacup", "@"}, "", 2,
       {"zolvacup: takes no arguments"}},
      {"DropHelp", noFolder, {"env", "-u", "DISPLAY", "zolvadrop", "--help"}, "", 0,
       {"Usage: zolvadrop [--help] [--version]", "zolvaref check PROGRAM"}},
      {"DropVersion", noFolder, {"env", "-u", "DISPLAY", "zolvadrop", "--version"}, "", 0,
       {"zolvadrop (Zolvadrop referee kit) "}},
      {"DropUnknownOption", noFolder, {"env", "-u", "DISPLAY", "zolvadrop", "--bogus=1"}, "", 2,
       {"zolvadrop: unknown option '--bogus=1'"}},
      {"DropProgram", two,
       {"env", "QT_QPA_PLATFORM=offscreen", "zolvadrop", "@left-a.exe"}, "", 2,
       {"zolvadrop: takes no arguments"}},
  };
  RunCases(cases);
}

// A folder that cannot take ZOLVA.SIS is the organiser's problem: every command stops
// with the file error that names the file, and no game is scored.
TEST(FirstUse, UnwritableFolderIsAFileErrorInEveryCommand) {
  // Has to come before the rows. A user such as root may write into a folder whatever its mode,
  // and then the expected error would never appear.
  if (!zolva::testing::DropFileOverrideRights())
    GTEST_SKIP() << "file modes cannot be made to bind";
  // The programs are added before the mode changes, since no file can be created in the folder
  // afterwards. Mode 0555 keeps reading and searching allowed, so the contestants are still found
  // and only writing fails.
  const auto readOnly = [](TempFolder& f) {
    f.AddContestant("left-a.exe", "Ann");
    f.AddContestant("left-b.exe", "Bob");
    ::chmod(f.Path().c_str(), 0555);
  };
  // The whole line is expected, from the program's name to the system's text for the failure, so
  // the message must name the file and not just the folder.
  const std::string error = "zolvaref: file error: ZOLVA.SIS: Permission denied\n";
  // Neither a game lost nor a check failed: the program did nothing wrong.
  const std::vector<std::string> blame = {"lost", "FAIL", "didn't produce"};
  // All five commands must end with 1. For game this differs from a lost game, which exits with 0,
  // and so keeps a folder problem apart from a result. The blame words fill Absent and are looked
  // for in both streams.
  RunCases({
      {"Info", readOnly, {"zolvaref", "info", "@left-a.exe"}, "", 1, {error}, blame},
      {"Move", readOnly, {"zolvaref", "move", "@left-a.exe", "1"}, Empty, 1, {error}, blame},
      {"Game", readOnly, {"zolvaref", "game", "@left-a.exe", "@left-b.exe"}, "", 1, {error},
       blame},
      {"Check", readOnly, {"zolvaref", "check", "@left-a.exe"}, "", 1, {error}, blame},
      {"Tournament", readOnly, {"zolvaref", "tournament", "@"}, "", 1, {error}, blame},
  });
}

}  // namespace
