// Value rows: how a value reads by its row's decimals, and the probe's
// frequency modes under their caption.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "zivudid/component/imaging/views/HParamViewItems.h"

namespace {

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
    row.SetValueFloat(c.value);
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

}  // namespace
