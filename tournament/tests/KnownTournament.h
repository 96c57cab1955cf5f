#pragma once
// A three-contestant tournament whose every game is known in advance: the fixtures play
// fixed columns, so its six games end in a win by each side, a draw on a full board, a
// missing answer, a time-out and an illegal move. Shared by the library, zolvaref and
// window tests, which must all produce these very bytes.

#include <string>

namespace zolva::testing {

struct KnownContestant {
  const char* FileName;
  const char* Author;
};

// Listed in byte order, so they get ids 1, 2, 3.
inline constexpr KnownContestant KnownContestants[] = {
    {"seq1201333n_41432.exe", "Ann"},
    {"seq121540044152230351_5442x2.exe", "Bob, Jr."},
    {"seq12405h_011335131215034115.exe", "Cy"},
};

inline const std::string KnownCompetitorsBefore =
    "1,Ann,seq1201333n_41432.exe\r\n"
    "2,Bob, Jr.,seq121540044152230351_5442x2.exe\r\n"
    "3,Cy,seq12405h_011335131215034115.exe\r\n";

inline const std::string KnownGamesLog =
    "\r\n"
    "Ann VS Bob, Jr. - Player 1 won.\r\n"
    "Ann VS Cy - Player 1 lost: The program didn't produce an output file.\r\n"
    "Bob, Jr. VS Ann - Player 2 won.\r\n"
    "Bob, Jr. VS Cy - Draw.\r\n"
    "Cy VS Ann - Player 1 lost: The program failed to produce a legal move - it timed out.\r\n"
    "Cy VS Bob, Jr. - Player 2 lost: The program produced output, not acceptable as a legal "
    "move.\r\n";

// Game 1, worked by hand: Ann drops 1, 2, 0, 1, 3 and Bob 5, 4, 4, 2 in turn, and Ann's
// fifth piece completes the bottom row's 0 to 3.
inline const std::string KnownMovesLog =
    "\r\n"
    "1. seq1201333n_41432.exe VS seq121540044152230351_5442x2.exe: 152404123\r\n"
    "2. seq1201333n_41432.exe VS seq12405h_011335131215034115.exe: 10210113333531\r\n"
    "3. seq121540044152230351_5442x2.exe VS seq1201333n_41432.exe: "
    "1421145342000040401151222233\r\n"
    "4. seq121540044152230351_5442x2.exe VS seq12405h_011335131215034115.exe: "
    "102111534305014341025025203324325445\r\n"
    "5. seq12405h_011335131215034115.exe VS seq1201333n_41432.exe: 1421440352\r\n"
    "6. seq12405h_011335131215034115.exe VS seq121540044152230351_5442x2.exe: 152444025\r\n";

inline const std::string KnownResults =
    ",1,2,3,Total\r\n"
    "1. Ann,X,6,3,9\r\n"
    "2. Bob, Jr.,0,X,1,1\r\n"
    "3. Cy,3,4,X,7\r\n";

inline const std::string KnownCompetitorsAfter =
    "1,Ann,seq1201333n_41432.exe,9\r\n"
    "2,Bob, Jr.,seq121540044152230351_5442x2.exe,1\r\n"
    "3,Cy,seq12405h_011335131215034115.exe,7\r\n";

}  // namespace zolva::testing
