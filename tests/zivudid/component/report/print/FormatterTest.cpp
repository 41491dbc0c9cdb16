// Line breaking, line limits, page numbers, pictures and sheet breaks of the
// formatter, on a measuring device with fixed metrics.
#include <gtest/gtest.h>

#include <algorithm>

#include "PrintTestSupport.h"

namespace {

using namespace printtest;

// One sheet of width x height with no margins, the text formatted on it.
class TextLayout : public ::testing::Test {
 protected:
  TextLayout() : format(device = new FixedFormatDC, true) {
    device->record = true;
    HCharsetCodecRegistry::Instance().SelectForLanguage(13);
  }
  void Begin(int32_t width, int32_t height = 100000, int32_t language = 1) {
    format.Clear();
    format.SetPageSize(width, height);
    format.SetMargins(0, 0, 0, 0);
    format.lineSpacing = 0;
    format.BeginDocument(language, true);
    format.SetFont(Font("Arial", 10), Font("MSYH", 11), 0);
  }
  // The texts of each line of the first sheet.
  std::vector<std::string> Lines() {
    format.EndDocument(true);
    std::vector<std::string> out;
    for (const FormatedPageBase* c : format.pages.at(0)->children) {
      std::string text = SheetText(c);
      if (!text.empty()) out.push_back(text);
    }
    return out;
  }
  FixedFormatDC* device;
  GlyphFormatBase format;
};

TEST_F(TextLayout, WordsWrapWithTheirDelimiterLeftBehind) {
  Begin(700);
  format.FormatText("one two three", 1024);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"one two ", "three"}));
  const auto* first = static_cast<const FormatedLinePage*>(format.pages[0]->children[0]);
  // The space before the wrapped word stays above, without width.
  const auto* run = static_cast<const FormatedTextElement*>(first->elements.back());
  EXPECT_EQ(run->charWidths.back(), 0);
}

TEST_F(TextLayout, LineLimitsCutTheTextWithDots) {
  struct Case {
    const char* text;
    int32_t width, maxLines;
    std::vector<std::string> lines;
  } cases[] = {
      // One line allowed: what fits of the next word, cut at its end.
      {"AAA BBBB", 500, 1, {"AAA..."}},
      // The second line feed reaches the limit: that line loses its last byte.
      {"ab\ncd\nef", 5000, 2, {"ab", "c..."}},
      // A word wider than the line is cut character by character.
      {"ABCDEFGHIJ", 400, 2, {"ABCD", "E..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Begin(c.width);
    format.FormatText(c.text, c.maxLines);
    EXPECT_EQ(Lines(), c.lines);
  }
}

TEST_F(TextLayout, ATabIsFourSpacesAndNeverWrapsByItself) {
  Begin(600);
  format.FormatText("ab\tcd", 1024);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"ab    ", "cd"}));
}

TEST_F(TextLayout, DoubleByteTextBreaksWordsOnlyForChinese) {
  const std::string text = "AB\xD6\xD0\xCE\xC4";
  Begin(10000, 100000, FORMAT_LANGUAGE_CHINESE);
  format.FormatText(text, 1024);
  EXPECT_NE(std::find(device->measured.begin(), device->measured.end(), "S:AB"), device->measured.end());
  EXPECT_NE(std::find(device->measured.begin(), device->measured.end(), "D:\xD6\xD0\xCE\xC4"), device->measured.end());
  device->measured.clear();
  Begin(10000, 100000, 1);
  format.FormatText(text, 1024);
  EXPECT_NE(std::find(device->measured.begin(), device->measured.end(), "S:" + text), device->measured.end());
  EXPECT_EQ(std::count_if(device->measured.begin(), device->measured.end(),
                          [](const std::string& m) { return m[0] == 'D'; }),
            0);
  // A run of two-byte characters wraps between characters.
  Begin(400);
  format.FormatText("\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0", 1024);
  EXPECT_EQ(Lines(), (std::vector<std::string>{"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4", "\xD6\xD0"}));
}

// Lines are cut between characters, also where a two-byte character stands
// in a long Latin word or stray high bytes stand alone; every character keeps
// one width.
TEST_F(TextLayout, CutsNeverSplitATwoByteCharacter) {
  struct Case {
    const char* text;
    int32_t width, language;
    std::vector<std::string> lines;
  } cases[] = {
      {"ABC\xD6\xD0" "DEF", 400, 1, {"ABC", "\xD6\xD0" "DE", "F"}},
      // A trail byte that is a delimiter byte ('_') ends no English word.
      {"A\xD6_", 10000, 1, {"A\xD6_"}},
      {"AB\xD6_CD", 300, 1, {"AB", "\xD6_C", "D"}},
      // 0xFF is no trail byte: the 0xD0 before it and both 0xFF are
      // characters of their own, and the 0xFC after them leads a character
      // whose trail is below 0x80.
      {"\xD0\xCE\xD0\xFF\xFF\xFC\x7C" "AB", 10000, FORMAT_LANGUAGE_CHINESE,
       {"\xD0\xCE\xD0\xFF\xFF\xFC\x7C" "AB"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Begin(c.width, 100000, c.language);
    format.FormatText(c.text, 1024);
    EXPECT_EQ(Lines(), c.lines);
    const HCharsetCodec& codec = *HCharsetCodecRegistry::Instance().GetCodec();
    for (const FormatedPageBase* line : format.pages.at(0)->children)
      for (const FormatedElementBase* e : static_cast<const FormatedLinePage*>(line)->elements)
        if (e->type == FORMATED_TEXT) {
          const auto* t = static_cast<const FormatedTextElement*>(e);
          EXPECT_EQ(t->charWidths.size(),
                    static_cast<size_t>(codec.CountChars(t->text.c_str(), static_cast<int32_t>(t->text.size()))))
              << t->text;
        }
  }
  HCharsetCodecRegistry::Instance().SelectForLanguage(13);
}

TEST_F(TextLayout, PicturesWiderThanTheLineShrinkToItKeepingTheirShape) {
  Begin(2400);
  HDIB dib(150, 300, 24, nullptr);
  HPictureGlyph picture(nullptr, &dib, 0, 0, 0);
  format.FormatPicture(3600, 1800, 0, 0, 0, 0, &picture);
  format.EndDocument(true);
  const auto* line = static_cast<const FormatedLinePage*>(format.pages[0]->children.at(0));
  const FormatedElementBase* placed = line->elements.back();
  EXPECT_EQ(placed->type, FORMATED_PICTURE);
  EXPECT_EQ(placed->width, 2400);
  EXPECT_EQ(placed->height, 1200);
}

TEST_F(TextLayout, LinesMoveToANewSheetUnlessTheSheetIsEmpty) {
  Begin(5000, 200);
  format.FormatText("tall\nnext", 1024);
  format.EndDocument(true);
  ASSERT_EQ(format.pages.size(), 2u);
  EXPECT_EQ(SheetText(format.pages[0]), "tall");
  EXPECT_EQ(SheetText(format.pages[1]), "next");
}

TEST_F(TextLayout, RulesStandOnALineOfTheirOwnWithTheirAlignment) {
  Begin(1000);
  format.FormatText("a", 1024);
  format.FormatRule(400, 12, 30, 40, GLYPH_ALIGN_RIGHT);
  format.FormatText("b", 1024);
  format.EndDocument(true);
  std::vector<const FormatedLinePage*> lines;
  for (const FormatedPageBase* c : format.pages[0]->children)
    if (SheetText(c) != "" || static_cast<const FormatedLinePage*>(c)->elements.size() > 1)
      lines.push_back(static_cast<const FormatedLinePage*>(c));
  ASSERT_EQ(lines.size(), 3u);
  const FormatedLinePage* rule = lines[1];
  EXPECT_EQ(rule->elements.back()->type, FORMATED_RULE);
  EXPECT_EQ(rule->height, 82);
  EXPECT_EQ(rule->shift, 600);
  EXPECT_EQ(lines[2]->shift, 0);
}

TEST(FormatErrors, MessagesAreShownOnceAndCleared) {
  BoxRecorder boxes;
  struct Case {
    bool ready, fontsOk;
    int32_t error;
    const char* message;
  } cases[] = {
      {false, true, FORMAT_ERR_PRINTER, "Printer is not ready, please check and try again."},
      {true, false, FORMAT_ERR_FONT, "Font error happened when formatting! Please check and try again."},
  };
  for (const Case& c : cases) {
    auto* device = new FixedFormatDC;
    device->ready = c.ready;
    device->fontsOk = c.fontsOk;
    GlyphFormatBase f(device, true);
    f.SetPageSize(1000, 1000);
    f.BeginDocument(1, true);
    f.SetFont(Font("Arial", 10), Font("MSYH", 11), 0);
    EXPECT_EQ(f.error, c.error);
    f.ShowError();
    EXPECT_EQ(f.error, FORMAT_ERR_NONE);
    f.ShowError();
    ASSERT_FALSE(boxes.texts.empty());
    EXPECT_EQ(boxes.texts.back(), c.message);
  }
  EXPECT_EQ(boxes.texts.size(), 2u);
}

// --- page numbers, through the walk ---

HGlyphDocument* NumberedReport(int pages) {
  auto* doc = new HGlyphDocument;
  doc->header = new HParagraphGlyph(nullptr, 2, 0, 0, 0, 0, 0);
  auto* head = new HTextGlyph(doc->header, Font("Arial", 10));
  head->text = "Report @PageNum2@";
  AddText(doc, "@PageNum1@", GLYPH_ALIGN_CENTRE);
  for (int i = 1; i < pages; ++i) {
    HTextGlyph* t = AddText(doc, "page " + std::to_string(i + 1));
    static_cast<HParagraphGlyph*>(t->parent)->pageBreakBefore = true;
  }
  return doc;
}

TEST(PageNumbers, NumberEveryPageOfTheCountAndNoneOfASinglePage) {
  std::unique_ptr<HGlyphDocument> one(NumberedReport(1));
  std::unique_ptr<HGlyphDocument> three(NumberedReport(3));
  FixedWalk walk(one.get());
  walk.FormatDocument(1);
  GlyphFormatBase& f = *walk.format;
  ASSERT_EQ(f.pages.size(), 1u);
  EXPECT_EQ(SheetText(f.pages[0]).find("PageNum"), std::string::npos);
  EXPECT_EQ(SheetText(f.pages[0]).find(" / "), std::string::npos);
  // The same walk with a longer report numbers it as a fresh walk would.
  walk.document = three.get();
  walk.FormatDocument(1);
  ASSERT_EQ(f.pages.size(), 3u);
  EXPECT_EQ(SheetText(f.pages[0]), " - 1 / 3 Page");
  // A run that holds the mark becomes the label as a whole.
  EXPECT_EQ(SheetText(f.pages[1]), " - 2 / 3 Page|page 2");
  EXPECT_EQ(SheetText(f.pages[2]), " - 3 / 3 Page|page 3");
  // A relabelled centred line stays centred: the shift takes half the change.
  const FormatedLinePage* label = nullptr;
  for (const FormatedPageBase* c : f.pages[0]->children)
    if (SheetText(c) == " - 1 / 3 Page") label = static_cast<const FormatedLinePage*>(c);
  ASSERT_NE(label, nullptr);
  const int32_t inner = label->width;
  EXPECT_EQ(label->shift, (inner - 1000) / 2 + (1000 - 1300) / 2);
}

TEST(PageNumbers, FooterTextsCountTheFooterCopies) {
  auto doc = std::make_unique<HGlyphDocument>();
  doc->footer = new HParagraphGlyph(nullptr, 0, 0, 0, 0, 0, 0);
  (new HTextGlyph(doc->footer, Font("Arial", 10)))->text = "footer";
  AddText(doc.get(), "one");
  static_cast<HParagraphGlyph*>(AddText(doc.get(), "two")->parent)->pageBreakBefore = true;
  FixedWalk walk(doc.get());
  walk.FormatDocument(1);
  GlyphFormatBase& f = *walk.format;
  ASSERT_EQ(f.pages.size(), 2u);
  EXPECT_EQ(SheetText(f.pages[0]), "one|1 / 2Page");
  EXPECT_EQ(SheetText(f.pages[1]), "two|2 / 2Page");
}

}  // namespace
