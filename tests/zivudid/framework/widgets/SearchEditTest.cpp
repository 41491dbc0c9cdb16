// The searchable edit: the prefix match of its default strategy, and the
// drop-down that typing opens, the keys walk and Enter or a click closes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HSearchableEditText.h"

namespace {

TEST(SearchStrategyTest, CandidatesThatBeginWithTheTextMatchWithoutRegardToCase) {
  const std::vector<std::string> candidates = {"Alpha", "alps", "Beta", "al"};
  const std::vector<std::pair<const char*, std::vector<std::string>>> cases = {
      {"al", {"Alpha", "alps", "al"}},
      {"ALP", {"Alpha", "alps"}},
      {"alpine", {}},
      {"beta", {"Beta"}},
  };
  HSearchStragety strategy;
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> results;
    strategy.Search(text, candidates, results);
    EXPECT_EQ(results, expected) << text;
  }
}

class SearchEditTest : public WidgetHarness {
 protected:
  SearchEditTest() {
    edit = new HSearchableEditText(Screen(), 0x7D00, 100, 100, 160, 24);
    for (const char* c : {"Alpha", "alps", "Beta", "Bravo", "Bright", "Brown", "Brick"}) edit->AddCandidate(c);
    edit->Show();
    edit->SetFocus();
    Settle();
  }
  ~SearchEditTest() override { delete edit; }
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    HPopupListview* list = edit->GetPopupList();
    for (int32_t i = 0; list && i < list->GetItemCount(); ++i) out.emplace_back(list->GetItemText(0, i));
    return out;
  }
  int32_t Selected() { return edit->GetPopupList() ? edit->GetPopupList()->GetFirstSelectedIndex() : -2; }

  HSearchableEditText* edit;
};

TEST_F(SearchEditTest, TypingOpensTheListAndTheKeysPickARow) {
  Type("al");
  Settle();
  ASSERT_TRUE(edit->IsPopupShown());
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Alpha", "alps"}));
  EXPECT_EQ(edit->GetPopup()->GetHeight(), 2 * 20 + 6);
  EXPECT_EQ(edit->GetPopup()->GetY(), edit->GetY() + edit->GetHeight());
  EXPECT_EQ(edit->GetPopup()->GetWidth(), edit->GetWidth());
  const std::vector<std::pair<int32_t, int32_t>> keys = {{0x91, 0}, {0x91, 1}, {0x91, 1}, {0x90, 0}, {0x90, 0}};
  for (const auto& [key, row] : keys) {
    Key(key);
    Settle();
    EXPECT_EQ(Selected(), row) << key;
  }
  Key(13);
  Settle();
  EXPECT_STREQ(edit->GetText(), "Alpha");
  EXPECT_FALSE(edit->IsPopupShown());
  EXPECT_EQ(edit->GetPopup(), nullptr);
}

TEST_F(SearchEditTest, ThePopupGrowsToItsLimitAndClosesWhenNothingMatches) {
  Type("b");
  Settle();
  EXPECT_EQ(Rows().size(), 5u);
  EXPECT_EQ(edit->GetPopup()->GetHeight(), 80);  // capped
  Type("r");
  Settle();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bravo", "Bright", "Brown", "Brick"}));
  Type("i");
  Settle();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bright", "Brick"}));
  EXPECT_EQ(edit->GetPopup()->GetHeight(), 46);

  // Enter without a chosen row changes nothing and keeps the focus here.
  Key(13);
  Settle();
  EXPECT_STREQ(edit->GetText(), "bri");
  EXPECT_TRUE(edit->IsPopupShown());
  EXPECT_TRUE(edit->IsFocused());

  Type("x");
  Settle();
  EXPECT_FALSE(edit->IsPopupShown());
  Key(8);  // back to a text with matches
  Settle();
  EXPECT_TRUE(edit->IsPopupShown());
  edit->RemoveCandidate("Brick");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bright"}));
  edit->ClearCandidates();
  EXPECT_FALSE(edit->IsPopupShown());
}

}  // namespace
