#pragma once
// The tables in which the query/retrieve client keeps its query results
// (studies, series, images, and the key/value trees of each level), and the
// bindings of their columns to the records it reads rows into.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"
#include "zivudid/component/patient/database/HDBTableDef.h"
#include "zivudid/component/patient/database/HPersistObject.h"

class HDBSession;

extern const HDBTableDef QRTableName;
extern const HDBTableDef MultiQR;
extern const HDBTableDef Series_QRTableName;
extern const HDBTableDef Img_QRTableName;
extern const HDBTableDef Img_MultiQR;
extern const HDBTableDef Series_MultiQR;

// One node of a result's key/value tree (a row of a MultiQR table).
struct HQRTreeRecord {
  int32_t TAG_MultiQR_TreeID = 0;
  int32_t TAG_MultiQR_UID = 0;
  int32_t TAG_MultiQR_ParentUID = 0;
  int64_t TAG_MultiQR_Tag = 0;  // group x 65536 + element
  std::string TAG_MultiQR_Value;
};

// Column bindings, in table order; each list has its table's column count.
// The level tables bind straight to the records the store hands out.
const HColumnDescriptor* QRStudyColumns();
const HColumnDescriptor* QRSeriesColumns();
const HColumnDescriptor* QRImageColumns();
// The MultiQR tables share one column list; the binding names its table.
const HColumnDescriptor* QRTreeColumns(const HDBTableDef& table);

// A row of one of the MultiQR tables as the database reads and writes it.
class HQRPersistTree : public HPersistObject {
 public:
  HQRPersistTree(const HDBTableDef& tree, HQRTreeRecord* row)
      : HPersistObject(QRTreeColumns(tree), tree.columnCount, row) {}
};

// Creates the six tables with their indexes, in the order the archive
// needs them, stopping at the first failure. Existing tables are kept.
bool CreateQRTables(HDBSession& db);
