/*
 * Packs and unpacks the messages between a run and its workers. A request is a series of fields
 * each ended by a zero byte; a reply is a text line, followed for an end by as many raw bytes as
 * the line announces. The Take functions work on a buffer that may hold part of a message or
 * several: they remove one whole message, or leave the buffer as it is and return nothing.
 */
#include "zolva/WorkerProtocol.h"

#include <charconv>
#include <vector>

namespace zolva {
namespace {

// Five paths of at most a path's length each, and the two numbers.
constexpr std::size_t RequestLimit = (3 + AheadLimit) * 4096 + 16;
// "end 870 130 65536\n" with room to spare.
constexpr std::size_t HeaderLimit = 64;

// A whole number of at most `digits` digits without a leading zero, or -1.
int Number(std::string_view text, std::size_t digits) {
  if (text.empty() || text.size() > digits || (text.size() > 1 && text[0] == '0')) return -1;
  int value = 0;
  // from_chars accepts a minus sign, so "-5" comes back as -5; callers therefore test against a
  // lower bound, not for -1.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  // Going on while at equals the size gives even an empty line one empty word, so words[0] always
  // exists. Two spaces in a row also give an empty word.
  for (std::size_t at = 0; at <= line.size();) {
    const std::size_t space = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, space - at));
    at = space + 1;
  }
  return words;
}

}  // namespace

std::string RequestBytes(const TGameRequest& request) {
  std::string bytes = std::to_string(request.Number);
  for (const std::string* field : {&request.First, &request.Second, &request.Moves}) {
    bytes += '\0';
    bytes += *field;
  }
  bytes += '\0';
  bytes += std::to_string(request.Ahead.size());
  for (const std::string& path : request.Ahead) {
    bytes += '\0';
    bytes += path;
  }
  bytes += '\0';
  return bytes;
}

std::string BeginBytes(int number) { return "begin " + std::to_string(number) + "\n"; }

std::string EndBytes(int number, int code, const std::string& bytes) {
  return "end " + std::to_string(number) + " " + std::to_string(code) + " " +
         std::to_string(bytes.size()) + "\n" + bytes;
}

// Nothing returned with error unset means that more bytes are needed; with error set, the request
// is bad. The error is never cleared here, so it must be empty beforehand.
std::optional<TGameRequest> TakeRequest(std::string& buffer, std::string& error) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  int ahead = 0;
  // Five fields come first, and the fifth says how many paths follow: a count of 2 raises the goal
  // from 5 fields to 7. Parsing starts over at each call until all have arrived.
  while (fields.size() < 5 + static_cast<std::size_t>(ahead)) {
    const std::size_t end = buffer.find('\0', at);
    if (end == std::string::npos) break;
    fields.push_back(buffer.substr(at, end - at));
    at = end + 1;
    // Checked as soon as three fields are in, without waiting for the rest. The moves field may be
    // empty.
    if (fields.size() == 3 && (Number(fields[0], 4) < 1 || fields[1].empty() || fields[2].empty())) {
      error = "a game request without a game number and two programs";
      return std::nullopt;
    }
    if (fields.size() == 5) {
      ahead = Number(fields[4], 1);
      if (ahead < 0 || static_cast<std::size_t>(ahead) > AheadLimit) {
        error = "a game request with more programs to get ready than a game has";
        return std::nullopt;
      }
    }
  }
  if (fields.size() < 5 + static_cast<std::size_t>(ahead)) {
    // Bounds how much an unfinished request can pile up.
    if (buffer.size() > RequestLimit) error = "a game request longer than any path allows";
    return std::nullopt;
  }
  buffer.erase(0, at);
  return TGameRequest{Number(fields[0], 4), fields[1], fields[2], fields[3],
                      {fields.begin() + 5, fields.end()}};
}

std::optional<TWorkerReply> TakeReply(std::string& buffer, std::string& error) {
  const std::size_t newline = buffer.find('\n');
  if (newline == std::string::npos) {
    if (buffer.size() > HeaderLimit) error = "a reply that is not a game's begin or end";
    return std::nullopt;
  }
  const std::vector<std::string_view> words =
      Words(std::string_view(buffer).substr(0, newline));
  TWorkerReply reply;
  const int number = words.size() >= 2 ? Number(words[1], 4) : -1;
  if (words[0] == "begin" && words.size() == 2 && number >= 1) {
    reply.Number = number;
    buffer.erase(0, newline + 1);
    return reply;
  }
  const int code = words.size() == 4 ? Number(words[2], 3) : -1;
  const int length = words.size() == 4 ? Number(words[3], 6) : -1;
  if (words[0] != "end" || number < 1 || code < 0 || length < 0 ||
      static_cast<std::size_t>(length) > WorkerReplyLimit) {
    error = "a reply that is not a game's begin or end";
    return std::nullopt;
  }
  // The header stays in the buffer until its bytes have all come, and is read again at the next
  // call. For "end 12 0 5" five bytes must follow the line break.
  if (buffer.size() - newline - 1 < static_cast<std::size_t>(length)) return std::nullopt;
  reply.End = true;
  reply.Number = number;
  reply.Code = code;
  reply.Bytes = buffer.substr(newline + 1, static_cast<std::size_t>(length));
  buffer.erase(0, newline + 1 + static_cast<std::size_t>(length));
  return reply;
}

}  // namespace zolva
