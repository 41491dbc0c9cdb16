#pragma once
// What the control panel's objects share: the counts of sliders and
// encoders, the table from the panel's scan codes to the program's logical
// key ids, the key-to-function table, the function pairs and the lists the
// panel object keeps. The scan codes come from the layout file; the key
// table is one of three variants, chosen by the panel's maker.
#include <cstdint>
#include <span>
#include <vector>

#include "zivudid/framework/arch/HLogicalPanel.h"

struct HScanRow {
  int32_t keyId;
  int32_t scanCode;
};

struct HScanName {
  const char* name;  // the layout key is "ScanCode_" + name
  int32_t keyId;
};

enum HPanelBrand : int32_t { PANEL_BRAND_DEFAULT, PANEL_BRAND_QUELLMAR, PANEL_BRAND_BRINDALE };

// Logical key ids the panel object takes for itself.
constexpr int32_t PANEL_KEY_FN = 124;
constexpr int32_t PANEL_KEY_FN_UP = 132;
constexpr int32_t PANEL_KEY_FIRST_ENCODER = 150;
constexpr int32_t PANEL_NO_FUNCTION = -10;

struct HPanelConfig {
  int32_t sliderCount = 8;
  int32_t encoderCount = 14;
  std::vector<HKeyPair> keyTable;
  std::vector<HKeyPair> secondTable;
  std::vector<HRemapPair> pairTable;
  std::vector<HScanRow> scanTable;
  std::vector<int32_t> functions;
  int32_t functionCapacity = 98;
  std::vector<int32_t> repeatKeys;
  int32_t filterMode = 2;

  // Scan codes by the layout file (0 for a missing key), the brand's key
  // table and the fixed lists.
  static HPanelConfig Build(HPanelBrand brand);
  // The scan code of a logical key; -1 when the key has no row.
  int32_t ScanOf(int32_t keyId) const;
  // The logical key of a scan code; -1 when no row has it.
  int32_t KeyOf(int32_t scanCode) const;
};

std::span<const HScanName> PanelScanNames();
std::vector<HKeyPair> PanelKeyFunctionTable(HPanelBrand brand);
// The first 8 characters of the maker's name choose; case counts.
HPanelBrand PanelBrandOf(const char* manufacturer);
