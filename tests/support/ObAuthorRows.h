#pragma once
// Fetal-weight formula rows for the OB author table, in place of those the
// shipped catalogue registers: the first switchable item (EFW) with the
// Hadlock1 author, and on request the second switchable item with Hadlock2.
// The records stay registered while the object lives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zivudid/component/measure/model/HMeasCatalogue.h"
#include "zivudid/component/measure/model/HObAuthors.h"

inline constexpr const char kObAuthorRows[] =
    "package\t7\tOB\n"
    "item\t7\t9100\tOB.AC\tAC\t-\t-\t3001\t0\t99\t-1\t-\n"
    "item\t7\t9101\tOB.FL\tFL\t-\t-\t3001\t0\t99\t-1\t-\n"
    "calcitem\t7\t100034\tOB.EFW\tEFW\t8001\t0\t9999\tM\t-\n"
    "calcitem\t7\t100012\tOB.EFW.Hadlock1\tHadlock1\t8000\t0\t10\tPOW(10,1.304+0.05281*AC+0.1938*FL-0.004*AC*FL)\t-"
    "\tAC=OB.AC,FL=OB.FL\n"
    "calcop\t7\t100035\tCOPID.OB.EFW\tEFW\tOB.EFW\t-\tOB.EFW:1\n"
    "calcop\t7\t100013\tCOPID.OB.EFW.Hadlock1\tHadlock1\tOB.EFW.Hadlock1\t-\tOB.EFW.Hadlock1:1\n";

inline constexpr const char kObSecondItemRows[] =
    "calcitem\t7\t112434\tOB.EFW2\tEFW2\t8001\t0\t9999\tM\t-\n"
    "calcitem\t7\t100014\tOB.EFW.Hadlock2\tHadlock2\t8000\t0\t10\tPOW(10,1.335-0.0034*AC*FL+0.0457*AC+0.1623*FL)\t-"
    "\tAC=OB.AC,FL=OB.FL\n"
    "calcop\t7\t112422\tCOPID.OB.EFW2\tEFW2\tOB.EFW2\t-\tOB.EFW2:1\n"
    "calcop\t7\t100015\tCOPID.OB.EFW.Hadlock2\tHadlock2\tOB.EFW.Hadlock2\t-\tOB.EFW.Hadlock2:1\n";

struct ObAuthorRows {
  explicit ObAuthorRows(bool secondItem = false) {
    const std::string text = std::string(kObAuthorRows) + (secondItem ? kObSecondItemRows : "");
    std::string error;
    ClearObTableRecords();
    EXPECT_TRUE(ParseMeasCatalogue(text.c_str(), text.size(), catalogue, error)) << error;
    for (const HMeasCatalogueCalcItem& r : catalogue.calcItems) RegisterObTableItemRecord(&r);
    for (const HMeasCatalogueCalcOp& r : catalogue.calcOps) RegisterObTableOpRecord(&r);
  }
  ~ObAuthorRows() { ClearObTableRecords(); }
  ObAuthorRows(const ObAuthorRows&) = delete;
  ObAuthorRows& operator=(const ObAuthorRows&) = delete;
  // The formula text of an author's own calculated item.
  const char* FormulaOf(int32_t itemId) const {
    for (const HMeasCatalogueCalcItem& r : catalogue.calcItems)
      if (r.id == itemId) return r.formula.c_str();
    return "";
  }
  HMeasCatalogue catalogue;
};
