#pragma once
// The OB formula store's object and mails, which the OB study definitions
// ask as well as the preset accessor.
#include <cstdint>

constexpr int32_t OB_FORMULA_STORE_ID = 2144;
// No formula chosen.
constexpr int16_t kNoObFormula = 10374;
constexpr int32_t kObFormulaSlots = 100;

enum HObFormulaMail : int32_t {
  OB_FORMULA_MAIL_FG_ENABLED = 26407,
  OB_FORMULA_MAIL_SET_FG_ENABLED = 26408,
  OB_FORMULA_MAIL_SET_FW_UNIT = 26456,
  OB_FORMULA_MAIL_GET_FW_UNIT = 26457,
  OB_FORMULA_MAIL_GA_UNIT_CYCLE = 26496,
  OB_FORMULA_MAIL_SAVE = 26579,
  OB_FORMULA_MAIL_FW_ENABLED = 26587,
  OB_FORMULA_MAIL_GA_FORMULA = 26588,
  OB_FORMULA_MAIL_FG_FORMULA = 26589,
  OB_FORMULA_MAIL_FW_FORMULA = 26590,
  OB_FORMULA_MAIL_GET_GA = 26599,
  OB_FORMULA_MAIL_SET_GA = 26600,
  OB_FORMULA_MAIL_GET_FG = 26601,
  OB_FORMULA_MAIL_SET_FG = 26602,
  OB_FORMULA_MAIL_GET_FW = 26603,
  OB_FORMULA_MAIL_SET_FW = 26604,
  // To the gestational-age calculator, after its own table lists (26447,
  // 26452): the further formulas an item allows, in the same request.
  OB_FORMULA_MAIL_GA_ALLOWED_MORE = 26387,
  OB_FORMULA_MAIL_FG_ALLOWED_MORE = 26453,
  // The growth-curve dialog's last choice (an ObGrowthCurveChoice at the
  // data word): copied out (answer: its row count), or taken over.
  OB_FORMULA_MAIL_GET_GROWTH_CHOICE = 26610,
  OB_FORMULA_MAIL_SET_GROWTH_CHOICE = 26611,
};

// One chart of the growth-curve choice: its item, its growth table and
// whether it prints.
struct ObGrowthCurveRow {
  int32_t item = 0;
  int32_t author = kNoObFormula;
  uint8_t shown = 1;
};
struct ObGrowthCurveChoice {
  // 0 one chart a page, 1 two, 2 four.
  int32_t layout = 1;
  int32_t count = 0;
  ObGrowthCurveRow rows[kObFormulaSlots];
};
