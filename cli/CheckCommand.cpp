/*
 * Runs the checks on one program and prints the result as text or as a JSON document. The handler
 * in the table row accepts its arguments in any order, resolves the program through
 * ProgramArgument and hands it to RunCheck, which returns the whole report before anything is
 * printed. The JSON is written by hand, so each text value passes through Json while the counts go
 * out as bare numbers.
 */
#include <iostream>

#include "BoardInput.h"
#include "Command.h"
#include "zolva/AnswerExcerpt.h"
#include "zolva/Compliance.h"

namespace zolva::cli {
namespace {

bool HasLegalAnswer(const TCheckReport& report) {
  for (const TCheckLine& line : report.Lines)
    if (!line.Legal.empty()) return true;
  return false;
}

// The texts are already free of control bytes; JSON still needs its own quoting.
std::string Json(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char code[7];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      quoted += code;
      continue;
    }
    quoted += c;
  }
  return quoted + "\"";
}

void PrintJson(std::ostream& out, const TCheckReport& report) {
  out << "{\n  \"program\": " << Json(EscapeControlBytes(report.Program)) << ",\n  \"checks\": [";
  // Written before each entry and changed to a comma after the first, so no comma trails the last
  // one and an empty report still gives a valid empty array.
  const char* separator = "\n";
  for (const TCheckLine& line : report.Lines) {
    out << separator << "    {\"verdict\": " << Json(VerdictWord(line.Verdict))
        << ", \"check\": " << Json(line.Check) << ", \"detail\": " << Json(line.Detail);
    if (!line.Wrote.empty()) {
      out << ", \"wrote\": [";
      for (std::size_t i = 0; i < line.Wrote.size(); ++i)
        out << (i ? ", " : "") << Json(line.Wrote[i]);
      out << "]";
    }
    if (!line.Legal.empty()) {
      out << ", \"legal\": [";
      for (std::size_t i = 0; i < line.Legal.size(); ++i)
        out << (i ? ", " : "") << Json(line.Legal[i]);
      out << "]";
    }
    out << "}";
    separator = ",\n";
  }
  out << "\n  ],";
  // The key is left out when no check lists legal answers, so readers must treat it as optional,
  // like wrote and legal.
  if (HasLegalAnswer(report)) out << "\n  \"guide\": " << Json(ContestantGuideNote) << ",";
  out << "\n  \"passed\": " << report.Count(TVerdict::Pass)
      << ",\n  \"warnings\": " << report.Count(TVerdict::Warn)
      << ",\n  \"failed\": " << report.Count(TVerdict::Fail)
      << ",\n  \"summary\": " << Json(CheckSummary(report)) << "\n}\n";
}

}  // namespace

Command CheckCommand() {
  return {"check",
          "PROGRAM [--json]",
          "Runs PROGRAM through the checks a tournament makes: the info query (three tries),\n"
          "move queries on a fixed set of positions, the time of every query against the\n" +
              std::to_string(ContestantTimeLimitMs) +
              " ms limit, and the files and processes it leaves behind. Prints one line a\n"
          "check, PASS, WARN or FAIL, then the counts; --json prints the same as one JSON\n"
          "document. Exits 0 when no check failed, 1 when one did or a file error of the\n"
          "referee's own (an unwritable folder) stopped the check.",
          1,
          2,
          [](const std::vector<std::string>& args, Streams& io) {
            bool json = false;
            std::string program;
            for (const std::string& arg : args) {
              if (arg == "--json") {
                json = true;
              } else if (arg.rfind("--", 0) == 0) {
                throw UsageError{"unknown option '" + EscapeControlBytes(arg) + "'"};
              } else if (program.empty()) {
                program = arg;
              } else {
                throw UsageError{"one PROGRAM only"};
              }
            }
            // The argument count alone does not catch this: "check --json" has one argument, which
            // meets the minimum.
            if (program.empty()) throw UsageError{"no PROGRAM given"};
            const TCheckReport report = RunCheck(ProgramArgument(program));
            if (json)
              PrintJson(io.Out, report);
            else
              io.Out << CheckReportText(report);
            // Warnings do not count here: a report with three warnings and no failure still exits
            // 0.
            return report.Count(TVerdict::Fail) ? ExitFailed : ExitOk;
          }};
}

}  // namespace zolva::cli
