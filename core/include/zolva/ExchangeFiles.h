#pragma once
// The byte formats of ZOLVA.SIS and ZOLVA.VAL, and the legality check of a move answer.

#include <cstdint>
#include <string>
#include <string_view>

#include "zolva/Board.h"

namespace zolva {

constexpr char EndOfFileByte = 26;  // Ctrl-Z ends a text file for reading
// The kit keeps an author line to this many characters, as it keeps its own texts.
constexpr std::size_t MaxAuthorLength = 253;
// The tester shows an author line whole up to AuthorShownWhole characters, a longer one as
// its first AuthorKeptWhenCut and "...".
constexpr std::size_t AuthorShownWhole = 25;
constexpr std::size_t AuthorKeptWhenCut = 22;

// "0" CR LF: 3 bytes.
std::string InfoQuestion();
// The player's digit, then rows 0 to 5 as six digits each, every line ended by CR LF: 51 bytes.
std::string MoveQuestion(std::uint8_t player, const TBoard& board);

// Six bytes per row (byte - '0', modulo 256), then everything up to and including the
// next LF is skipped. Past the end, and from a Ctrl-Z on, every byte reads as 26.
TBoard ReadMoveAnswer(std::string_view answer);
// The first line, without its line end, cut after MaxAuthorLength characters; a CR not
// followed by LF is dropped.
std::string ReadAuthorLine(std::string_view answer);

// Exactly one cell differs; it was empty, now holds `player`, and lies on row 5
// or on a piece of `before`.
bool IsLegalMove(const TBoard& before, const TBoard& after, std::uint8_t player);

// Text form of a board for people and scripts: six lines of six digits.
std::string BoardRowsText(const TBoard& board);

}  // namespace zolva
