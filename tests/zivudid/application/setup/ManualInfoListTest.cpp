// The manual's contents from its folder: chapters of the two numbered
// series, each before its pages (sub-folders' chapters first, pages in byte
// order), pages numbered through the manual, and the movement the browser
// makes through them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/TempRoot.h"
#include "zivudid/application/setup/HManualInfoList.h"

namespace {

constexpr const char* kManual = "C:\\Corbanite\\app\\exe\\MANUAL_EN";

// An entry as "caption" for a chapter, "number name" for a page (the name
// after the manual's folder).
std::vector<std::string> Shown(const HManualInfoList& list) {
  std::vector<std::string> out;
  const std::string prefix = std::string(kManual) + "\\";
  for (const MANUAL_INFO_& e : list.Entries())
    out.push_back(e.page ? std::to_string(e.pageNumber) + " " + e.name.substr(prefix.size()) : "[" + e.caption + "]");
  return out;
}

TEST(ManualInfoList, ChaptersOfBothSeriesComeEachBeforeItsPagesNumberedThroughTheManual) {
  TempRoot root;
  const std::string m = std::string(kManual) + "\\";
  for (const char* file : {"0_01_Introduction\\2.bmp", "0_01_Introduction\\10.bmp", "0_01_Introduction\\a.bmp",
                           "0_01_Introduction\\B.bmp", "0_01_Introduction\\bad;name.bmp",
                           "0_01_Introduction\\Details\\x.bmp", "0_01_Introduction\\.hidden\\h.bmp",
                           "0_02 System setup\\p.bmp", "0_04_Never\\n.bmp", "01_Basics\\b.bmp", "02", "03_Late\\l.bmp",
                           "0_01_Introduction\\Empty\\.keep"})
    root.WriteFile(m + file, "x");
  std::filesystem::remove(root.Host(m + "0_01_Introduction\\Empty\\.keep"));
  const HManualInfoList list(kManual);
  // "02" is a file: the second series ends there, and "0_03" is missing.
  // A name of letters alone gives an empty caption.
  const std::vector<std::string> expected = {"[]",
                                             "1 0_01_Introduction\\Details\\x.bmp",
                                             "[Introduction]",
                                             "2 0_01_Introduction\\10.bmp",
                                             "3 0_01_Introduction\\2.bmp",
                                             "4 0_01_Introduction\\B.bmp",
                                             "5 0_01_Introduction\\a.bmp",
                                             "[System setup]",
                                             "6 0_02 System setup\\p.bmp",
                                             "[01_Basics]",
                                             "7 01_Basics\\b.bmp"};
  EXPECT_EQ(Shown(list), expected);
  EXPECT_TRUE(HManualInfoList(std::string(kManual) + "_CH").Entries().empty());
}

TEST(ManualInfoList, ChapterCaptionsFollowTheFolderNames) {
  const struct {
    const char* folder;
    const char* caption;
  } cases[] = {{"0_01_Introduction", "Introduction"}, {"0_02 System setup", "System setup"},
               {"01_Basics", "01_Basics"},            {"Chapter1", "1"},
               {"Index", ""},                          {"0_01", ""}};
  for (const auto& c : cases) EXPECT_EQ(HManualInfoList::ChapterCaption(c.folder), c.caption) << c.folder;
}

TEST(ManualInfoList, TurningStopsAtTheEndsAndBackFromAChaptersFirstPageReachesThePreviousChaptersLast) {
  TempRoot root;
  const std::string m = std::string(kManual) + "\\";
  for (const char* file : {"0_01_A\\1.bmp", "0_01_A\\2.bmp", "0_02_B\\1.bmp"}) root.WriteFile(m + file, "x");
  HManualInfoList list(kManual);
  ASSERT_TRUE(list.GoToFirstPage());
  EXPECT_EQ(list.GetCurrent().pageNumber, 1);
  EXPECT_TRUE(list.IsAtFirstPage());
  list.StepToPage(false);
  EXPECT_EQ(list.GetCurrent().pageNumber, 1) << "nothing before page 1";
  list.StepToPage(true);
  list.StepToPage(true);
  EXPECT_EQ(list.GetCurrent().pageNumber, 3) << "over chapter B's entry";
  EXPECT_TRUE(list.IsAtLast());
  list.StepToPage(true);
  EXPECT_EQ(list.GetCurrent().pageNumber, 3);
  list.StepToPage(false);
  EXPECT_EQ(list.GetCurrent().pageNumber, 2);
  EXPECT_FALSE(HManualInfoList().GoToFirstPage());
}

}  // namespace
