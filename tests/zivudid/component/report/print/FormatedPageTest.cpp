// Formatted sheets: what line and logical pages accept and how deep copies
// register the texts that show page numbers.
#include <gtest/gtest.h>

#include "PrintTestSupport.h"

namespace {

using namespace printtest;

// Checks what lines and sheets accept, how they add up the space used, and what a deep copy
// registers. This helper makes a line with a width limit, and the tests fill it through AddText,
// AddPicture and AddRule. Sheets take children through AddChild, which can refuse them, or Attach,
// and copies are made by a constructor given the lists to fill.
std::unique_ptr<FormatedLinePage> Line(int32_t width) {
  auto line = std::make_unique<FormatedLinePage>(nullptr);
  line->width = width;
  return line;
}

TEST(FormatedLine, TextsThatAddNothingStillSucceed) {
  struct Case {
    const char* bytes;
    // In turn: no length, a negative width, and a text that starts with its terminator although
    // its length says 3.
    int32_t length, width;
  } cases[] = {{"abc", 0, 10}, {"abc", 3, -1}, {"\0bc", 3, 10}};
  for (const Case& c : cases) {
    auto line = Line(1000);
    EXPECT_TRUE(line->AddText(c.bytes, c.length, c.width, 20, {1, 2, 3}));
    EXPECT_TRUE(line->elements.empty());
    EXPECT_EQ(line->usedWidth, 0);
  }
  // One unit too wide is a refusal, unlike the cases above, which succeed without adding anything.
  EXPECT_FALSE(Line(100)->AddText("abc", 3, 101, 20, {}));
}

TEST(FormatedLine, TextRunsJoinUntilAnotherElementComesBetween) {
  auto holder = Line(10000);
  FormatedLinePage& line = *holder;
  HDIB dib;
  HPictureGlyph picture(nullptr, &dib, 0, 0, 0);
  ASSERT_TRUE(line.AddText("ab", 2, 200, 30, {100, 100}));
  ASSERT_TRUE(line.AddText("c", 1, 100, 40, {100}));
  ASSERT_EQ(line.elements.size(), 1u);
  auto* run = static_cast<FormatedTextElement*>(line.elements[0]);
  EXPECT_EQ(run->text, "abc");
  EXPECT_EQ(run->charWidths, (std::vector<int32_t>{100, 100, 100}));
  EXPECT_EQ(run->width, 300);
  // A joined run adds its widths, 200 + 100, but keeps the larger height of 30 and 40.
  EXPECT_EQ(run->height, 40);
  ASSERT_TRUE(line.AddPicture(50, 60, 5, 5, 1, 2, &picture));
  ASSERT_TRUE(line.AddText("d", 1, 100, 30, {100}));
  EXPECT_EQ(line.elements.size(), 3u);
  // The picture counts with its margins: 50 + 5 + 5 = 60 wide and 60 + 1 + 2 = 63 tall, which
  // makes it the tallest element.
  EXPECT_EQ(line.usedWidth, 300 + 60 + 100);
  EXPECT_EQ(line.usedHeight, 63);
  EXPECT_TRUE(line.AddPicture(10, 10, 0, 0, 0, 0, nullptr));  // nothing to place
  // With 460 of 10000 already used, a rule of 10000 cannot fit, and the refusal leaves the
  // elements as they were.
  EXPECT_FALSE(line.AddRule(10000, 5, 1, 1));
  EXPECT_EQ(line.elements.size(), 3u);
}

TEST(FormatedSheet, HeightIsCheckedOnlyOnceThePageHoldsSomething) {
  FormatedLogicalPage sheet(nullptr);
  sheet.width = 1000;
  sheet.height = 1000;
  sheet.marginBottom = 100;
  auto* tall = new FormatedLinePage(&sheet);
  tall->height = 5000;
  EXPECT_TRUE(sheet.AddChild(tall, true, false));
  auto* next = new FormatedLinePage(&sheet);
  next->y = 850;
  next->height = 100;
  // The line ends at 850 + 100 = 950, past the 900 left above the bottom margin. A refused child
  // is not destroyed, so it can be offered again below.
  EXPECT_FALSE(sheet.AddChild(next, true, false));
  next->width = 1001;
  // The flags switch the height and width checks separately: here only 1001 against 1000 counts,
  // and with both off the same line is accepted.
  EXPECT_FALSE(sheet.AddChild(next, false, true));
  EXPECT_TRUE(sheet.AddChild(next, false, false));

  FormatedLogicalPage row(nullptr);
  row.marginTop = 10;
  auto* span = new FormatedLogicalPage(&row);
  span->width = 300;
  span->height = 900;
  span->outOfFlow = 1;
  row.Attach(span);
  // A child out of the flow widens its parent but adds no height, yet the parent no longer counts
  // as empty.
  EXPECT_EQ(row.usedWidth, 300);
  EXPECT_EQ(row.usedHeight, 0);
  EXPECT_FALSE(row.empty);
}

TEST(FormatedSheet, CopiesRegisterPageNumberTextsWithTheirLists) {
  FormatedLogicalPage footer(nullptr);
  auto* line = new FormatedLinePage(&footer);
  line->width = 10000;
  FormatedFont font;
  line->StartText(font);
  line->AddText("footer", 6, 600, 20, std::vector<int32_t>(6, 100));
  auto* numbered = new FormatedLinePage(&footer);
  numbered->width = 10000;
  numbered->StartText(font);
  numbered->AddText("@PageNum2@", 10, 1000, 20, std::vector<int32_t>(10, 100));
  numbered->AddRule(10, 1, 0, 0);
  footer.Attach(line);
  footer.Attach(numbered);
  PageNumberLists lists;
  FormatedLogicalPage first(nullptr, footer, &lists);
  FormatedLogicalPage second(nullptr, footer, &lists);
  // Each copy adds one entry to either list, and the entries point into the copies, not into the
  // original footer.
  ASSERT_EQ(lists.footerElements.size(), 2u);
  ASSERT_EQ(lists.lines.size(), 2u);
  EXPECT_EQ(lists.lines[0]->parent, &first);
  EXPECT_EQ(lists.lines[1]->parent, &second);
  EXPECT_EQ(lists.footerElements[1]->text, "footer");
  auto* copiedLine = static_cast<FormatedLinePage*>(second.children[1]);
  ASSERT_EQ(copiedLine->elements.size(), 2u);
  EXPECT_EQ(copiedLine->elements[1]->type, FORMATED_RULE);
  EXPECT_EQ(copiedLine->currentText, nullptr);
  FormatedLogicalPage unregistered(nullptr, footer, nullptr);
  // Copying without lists registers nothing, so the count stays at two.
  EXPECT_EQ(lists.lines.size(), 2u);
}

}  // namespace
