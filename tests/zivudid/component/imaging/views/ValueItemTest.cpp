// Value rows: how a value reads by its row's decimals, the probe's
// frequency modes under their caption, and how caption, fill and value
// share the row with the unit's room.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "zivudid/component/imaging/views/HParamViewItems.h"
#include "zivudid/framework/simulator/HPainter.h"

namespace {

// Every character 7 pixels wide, a space 4; UTF-8 sequences are one
// character.
class EvenFont : public HPainterFont {
 public:
  HFontGlyphGrids GetGlyph(const char*) override { return {}; }
  int32_t GetCharWidth(const char* p) override { return *p == ' ' ? 4 : 7; }
  int32_t GetTextWidth(const char* text, int32_t length) override {
    int32_t w = 0;
    for (const char* p = text; *p && (length < 0 || p - text < length); p = Next(p)) w += GetCharWidth(p);
    return w;
  }
  int32_t GetLineHeight() override { return 16; }
  const char* Next(const char* p) override {
    ++p;
    while ((static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
    return p;
  }
  bool IsSpace(const char* p) override { return *p == ' '; }
  const char* WordEnd(const char* p) override { return p; }
};

TEST(ValueItem, RealValuesUseTheRowsDecimals) {
  struct Case {
    uint8_t decimals;
    float value;
    const char* text;
  };
  const Case cases[] = {
      {1, 3.14f, "3.1"}, {2, 3.14159f, "3.14"}, {0, 12.5f, "13"}, {0, 12.4f, "12"},
      {1, 4.26f, "4.3"}, {0, 4.26f, "4"}, {2, 4.26f, "4.26"},
      {0, -2.7f, "-2"},  // half up, then truncated toward zero
      {0, std::numeric_limits<float>::max(), "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HValueItemLayout layout;
    layout.decimals = c.decimals;
    HValueItem row(nullptr, -1, layout);
    row.SetFloatValue(c.value);
    EXPECT_EQ(row.GetValueText(), c.text);
  }
}

TEST(ValueItem, FrequencyModesReadAsModeNamesUnderTheirCaption) {
  struct Case {
    const char* text;
    const char* value;
    const char* caption;
  };
  const Case cases[] = {
      {"Gen", "Gen MD", "Freq"},   {"Res", "Res MD", "Freq"}, {"HPen", "HPen MD", "HFreq"},
      {"5.0M", "5.0M", "Gain"},  // any other text keeps the row's caption
      // A row takes 31 characters of a text, the rest is cut.
      {"0123456789012345678901234567890123", "0123456789012345678901234567890", "Gain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HValueItemLayout layout;
    layout.text = "Gain";
    layout.unitText = "dB";
    HValueItem row(nullptr, -1, layout);
    row.SetText(c.text);
    EXPECT_EQ(row.GetValueText(), c.value);
    EXPECT_EQ(row.GetLabel(), c.caption);
    EXPECT_EQ(row.GetUnit(), "dB");
  }
}

// The cases as tools/value_rows/value_row_model.py works them out.
TEST(ValueItem, TheValueEndsWhereTheUnitsRoomBeginsAndALongCaptionGivesWay) {
  struct Case {
    const char* label;
    const char* value;
    const char* unit;
    int32_t width;
    const char* line;
  };
  const Case cases[] = {
      {"Gain", "45", "", 100, "Gain              45"},
      {"Gain", "46", "", 100, "Gain              46"},
      {"C ", "60", "%", 60, "C       60"},
      {"Gain", "45", "", 42, "Gain45"},
      {"Gain", "45", "", 40, "Gain45"},
      {"FrameRate", "30", "", 70, "FrameRa 30"},
      {"Gain", "123456789", "", 40, "123456789"},
      {"D\xc3\xa9pth", "7.0", "cm", 57, "D\xc3\xa9 7.0"},
      {"", "12", "", 40, "      12"},
  };
  EvenFont font;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + "|" + c.value + "|" + std::to_string(c.width));
    HValueItemLayout layout;
    layout.Place(0, 0, c.width, 22);
    layout.text = c.label;
    layout.unitText = c.unit;
    HValueItem row(nullptr, -1, layout);
    row.SetStringValue("0");
    row.SetStringValue(c.value);
    EXPECT_EQ(row.ComposedText(&font), c.line);
    // The caption the row was given stays as it is; the unit is drawn flush
    // with the right end.
    EXPECT_EQ(row.GetLabel(), c.label);
    EXPECT_EQ(row.UnitColumn(&font), c.width - font.GetTextWidth(c.unit, -1));
  }
}

}  // namespace
