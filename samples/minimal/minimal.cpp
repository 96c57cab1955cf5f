// A minimal contestant: it names its author, and plays the leftmost column with room.
#include <fstream>
#include <string>

int main() {
  std::ifstream question("ZOLVA.SIS", std::ios::binary);
  std::string lines[7];
  for (auto& line : lines) {
    std::getline(question, line);  // a missing line stays empty
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  std::ofstream answer;
  if (lines[0] == "0") {
    answer.open("ZOLVA.VAL", std::ios::binary);
    answer << "Minimal contestant in C++\r\n";
    return answer.flush() ? 0 : 4;
  }
  if (lines[0] != "1" && lines[0] != "2") return 3;
  for (int row = 1; row <= 6; ++row)
    if (lines[row].size() != 6 || lines[row].find_first_not_of("012") != std::string::npos)
      return 3;
  for (int col = 0; col < 6; ++col) {
    if (lines[1][col] != '0') continue;  // the column is full
    int row = 6;
    while (lines[row][col] != '0') --row;  // the piece comes to rest in the lowest empty cell
    lines[row][col] = lines[0][0];
    answer.open("ZOLVA.VAL", std::ios::binary);
    for (int r = 1; r <= 6; ++r) answer << lines[r] << "\r\n";
    return answer.flush() ? 0 : 4;
  }
  return 3;  // the board is full: there is no move to make
}
