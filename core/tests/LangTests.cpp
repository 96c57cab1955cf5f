#include <gtest/gtest.h>

#include <map>
#include <string>

#include "zolva/TextIds.h"
#include "zolva/ZolvaLang.h"

namespace zolva {
namespace {

class TextTable : public ::testing::Test {
 protected:
  void SetUp() override { FillTextTable(); }
  void TearDown() override { CurrentLanguage = 0; }
};

struct TextCase {
  int Language;
  int Id;
  const char* Text;
};

TEST_F(TextTable, ReadsAsTheTableGivesIt) {
  const TextCase cases[] = {
      {0, 10, "Click 'New Game' to begin..."},
      {0, 25, "Are you sure that file "},
      {0, 26, " contains your Zolvadrop algorithm?"},
      {0, 36, "The program failed to produce a legal move - it timed out."},
      {1, 1, "&Menüü"},
      {1, 15, "n/a"},
      {1, 16, "n/a"},
      {2, 26, " prednaznachen dlya Zolvadropa (ved my ego seichas zapuskat budem)?"},
      {3, 33, "Ничья!"},
      {3, 39, "Програма совершила неправильный ход."},
      {3, 40, "Кто первый?"},
      {3, 43, "&Программа"},
      {0, 57, "%1 ms"},
      {1, 45, "&Käigud"},
      {2, 49, "Stolbec"},
      {3, 53, "Затрачено времени: %1 мс"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Language) + "/" + std::to_string(c.Id));
    CurrentLanguage = c.Language;
    EXPECT_EQ(LangText(c.Id), c.Text);
  }
}

TEST_F(TextTable, StartsInEnglishAndFollowsTheLanguage) {
  EXPECT_EQ(CurrentLanguage, 0);
  EXPECT_EQ(LangText(33), "It's a draw!");
  CurrentLanguage = 3;
  EXPECT_EQ(LangText(33), "Ничья!");
  CurrentLanguage = 0;
  EXPECT_EQ(LangText(33), "It's a draw!");
}

TEST_F(TextTable, EveryTextIsPresent) {
  for (int language = 0; language < LanguageCount; ++language) {
    CurrentLanguage = language;
    for (int id = 1; id <= TextCount; ++id)
      EXPECT_FALSE(LangText(id).empty()) << language << "/" << id;
  }
}

TEST_F(TextTable, MissingResourceIsEmptyInEveryLanguage) {
  FillTextTable([](int number) -> std::optional<std::string_view> {
    if (number % 100 == 7) return std::nullopt;
    return "present";
  });
  for (int language = 0; language < LanguageCount; ++language) {
    CurrentLanguage = language;
    EXPECT_EQ(LangText(7), "");
    EXPECT_EQ(LangText(8), "present");
  }
}

TEST_F(TextTable, LongTextIsCutTo253Characters) {
  static const std::string ascii(300, 'a');
  static std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "ж";
  FillTextTable([](int number) -> std::optional<std::string_view> {
    return number == 1 ? std::string_view(ascii) : std::string_view(cyrillic);
  });
  EXPECT_EQ(LangText(1), std::string(253, 'a'));
  // Characters, not bytes: a Cyrillic text keeps 253 whole letters.
  EXPECT_EQ(LangText(2).size(), 253u * 2);
}

TEST_F(TextTable, FillingResetsTheLanguage) {
  CurrentLanguage = 2;
  FillTextTable();
  EXPECT_EQ(CurrentLanguage, 0);
}

TEST_F(TextTable, OutsideTheTableIsEmpty) {
  EXPECT_EQ(LangText(0), "");
  EXPECT_EQ(LangText(TextCount + 1), "");
  CurrentLanguage = 4;
  EXPECT_EQ(LangText(1), "");
}

// The names stand for the texts they say, at the ends of each group of the table.
TEST_F(TextTable, NamedIdsAreTheirTexts) {
  FillTextTable();
  const std::map<int, std::string> named = {
      {TextMenu, "&Menu"},
      {TextAuthorLabel, "Author:"},
      {TextNoProgram, "not specified"},
      {TextGameOverCaption, "Game Over"},
      {TextNotExecuted, "The program could not be executed."},
      {TextIllegalMove, "The program produced output, not acceptable as a legal move."},
      {TextChoiceCaption, "Who begins?"},
      {TextChoiceProgram, "The &program"},
      {TextMoveListCaption, "Move list"},
      {TextMoveListProgram, "Program"},
      {TextTimeTaken, "Time taken: %1 ms"},
      {TextMilliseconds, "%1 ms"},
      {TextSandbox, "Run in a &sandbox"},
      {TextLimit, "Limit: %1"},
  };
  for (const auto& [id, text] : named) EXPECT_EQ(LangText(id), text) << id;
  EXPECT_EQ(TextLimit, TextCount);
}

}  // namespace
}  // namespace zolva
