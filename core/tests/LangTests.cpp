/*
 * Checks the table of interface texts through two pieces of shared state: the table that
 * FillTextTable loads and the global CurrentLanguage that LangText looks texts up by. The fixture
 * refills the table before each test. Some tests read the built-in texts; others pass a reader of
 * their own to control what is missing or too long. Filling also sets the language back to 0, so a
 * test must choose its language after the fill, not before.
 */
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
  // The language is global and would outlive the test. The table is not put back here, so a test
  // outside this fixture has to fill it itself.
  void TearDown() override { CurrentLanguage = 0; }
};

struct TextCase {
  int Language;
  int Id;
  const char* Text;
};

TEST_F(TextTable, ReadsAsTheTableGivesIt) {
  // The comparison is exact: leading spaces, the & before a shortcut letter and the %1 placeholder
  // belong to the text.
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
    // Ids run from 1 to TextCount inclusive; 0 is no text.
    for (int id = 1; id <= TextCount; ++id)
      EXPECT_FALSE(LangText(id).empty()) << language << "/" << id;
  }
}

TEST_F(TextTable, MissingResourceIsEmptyInEveryLanguage) {
  FillTextTable([](int number) -> std::optional<std::string_view> {
    // The last two digits of a resource number are the text's id, so this one condition drops text
    // 7 from each language, while its neighbour 8 shows that the gap shifts nothing.
    if (number % 100 == 7) return std::nullopt;
    return "present";
  });
  for (int language = 0; language < LanguageCount; ++language) {
    CurrentLanguage = language;
    EXPECT_EQ(LangText(7), "");
    EXPECT_EQ(LangText(8), "present");
  }
}

std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Characters, not bytes: a Cyrillic letter is two bytes and counts as one.
TEST_F(TextTable, LongTextIsCutTo253Characters) {
  struct CutCase {
    std::string Text;
    std::string Kept;
  };
  // Static, so that the captureless lambda below can use it. For example, 254 letters ж are 508
  // bytes and keep 253 letters, which are 506 bytes.
  static const CutCase cases[] = {
      {std::string(253, 'a'), std::string(253, 'a')},
      {std::string(254, 'a'), std::string(253, 'a')},
      {std::string(300, 'a'), std::string(253, 'a')},
      {Repeated("ж", 127), Repeated("ж", 127)},  // 254 bytes
      {Repeated("ж", 253), Repeated("ж", 253)},
      {Repeated("ж", 254), Repeated("ж", 253)},
      {Repeated("ж", 300), Repeated("ж", 253)},
  };
  FillTextTable([](int number) -> std::optional<std::string_view> {
    const int id = number % 100;
    // Id 1 is cases[0]; ids past the last case are reported missing, which keeps the index in
    // range.
    if (id < 1 || id > static_cast<int>(std::size(cases))) return std::nullopt;
    return std::string_view(cases[id - 1].Text);
  });
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(LangText(static_cast<int>(i) + 1), cases[i].Kept) << "case " << i;
}

TEST_F(TextTable, FillingResetsTheLanguage) {
  // Starts from a language other than 0, or the reset would not show.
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
  // Keyed by id, so two names with the same number would collapse into one entry.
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
  // Fails when a text is added after TextLimit without a name for the new last id.
  EXPECT_EQ(TextLimit, TextCount);
}

}  // namespace
}  // namespace zolva
