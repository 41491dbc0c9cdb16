#pragma once
// The built-in measurement catalogue: for every package its measured items,
// operations, calculated items and calculations, then the built-in studies
// and report studies. It is compiled into the program from the readable
// table data/measure/catalogue.tsv and parsed once; the built-in definitions
// keep pointers to its rows, which never move.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using HMeasPropPairs = std::vector<std::pair<uint8_t, uint8_t>>;

// One result item an operation fills: the item, which of the method's results
// fills it (255: calculated), enabled, and the second flag.
struct HMeasResultEntry {
  int32_t itemId = -1;
  int32_t code = 0;
  uint8_t enabled = 0;
  uint8_t second = 0;
};

struct HMeasCatalogueItem {
  int32_t id = 0;
  int32_t package = 0;
  std::string key, name, label, group;
  int32_t unit = 13000;
  float min = 0, max = 0;
  int32_t selector = -2;
  HMeasPropPairs props;
};

struct HMeasCatalogueOp {
  int32_t id = 0;
  int32_t package = 0;
  std::string key, name;
  int32_t method = 0;
  int32_t secondMethod = -1;
  uint8_t opFlag = 1;
  std::vector<HMeasResultEntry> results;
  HMeasPropPairs props;
};

// A variable of a built-in formula: the name the text uses and the item
// whose value it takes, stored in that item's unit.
struct HMeasCatalogueFormulaVar {
  std::string name;
  int32_t itemId = -1;
  int32_t unit = 0;
};

struct HMeasCatalogueCalcItem {
  int32_t id = 0;
  int32_t package = 0;
  std::string key, name;
  int32_t unit = 13000;
  float min = 0, max = 0;
  std::string formula;
  HMeasPropPairs props;
  // Empty for a formula evaluated over the values its own steps measure.
  std::vector<HMeasCatalogueFormulaVar> vars;
  int32_t calcFlag = 0;  // 0 or 1
};

struct HMeasCatalogueCalcOp {
  int32_t id = 0;
  int32_t package = 0;
  std::string key, name;
  int32_t itemId = -1;
  std::vector<int32_t> subOps;
  std::vector<std::pair<int32_t, uint8_t>> items;
};

struct HMeasCatalogueStudySubOp {
  int32_t opId = -1;
  std::vector<HMeasResultEntry> results;
};

struct HMeasCatalogueStudy {
  int32_t id = 0;
  int32_t parent = -1;
  int32_t package = 0;
  int32_t modeKind = 6;
  std::string key, name;
  std::vector<HMeasCatalogueStudySubOp> subOps;
  int8_t prop5 = 0, prop7 = 0, prop6 = 0, prop16 = 0;
  HMeasPropPairs props;
};

struct HMeasCatalogueRptStudy {
  int32_t id = 0;
  int32_t rootStudy = 0;
  int32_t package = 0;
  std::string key, name;
  std::vector<int32_t> itemIds;
};

struct HMeasCataloguePackage {
  int32_t id = 0;
  std::string name;
  // Indexes into the catalogue's lists, in record order.
  std::vector<size_t> items, ops, calcItems, calcOps;
};

struct HMeasCatalogue {
  std::vector<HMeasCataloguePackage> packages;
  std::vector<HMeasCatalogueItem> items;
  std::vector<HMeasCatalogueOp> ops;
  std::vector<HMeasCatalogueCalcItem> calcItems;
  std::vector<HMeasCatalogueCalcOp> calcOps;
  std::vector<HMeasCatalogueStudy> studies;
  std::vector<HMeasCatalogueRptStudy> rptStudies;
};

// Parses the table text; false with a message naming the line on the first
// record it cannot read (a key that names nothing, a number that is none, a
// formula variable named twice, a formula that reads its own value).
bool ParseMeasCatalogue(const char* text, size_t size, HMeasCatalogue& out, std::string& error);
// The compiled-in catalogue (parsed on first use; empty if it would not parse).
const HMeasCatalogue& GetMeasCatalogue();
// The text compiled into the program.
const char* MeasCatalogueText();
size_t MeasCatalogueTextSize();
