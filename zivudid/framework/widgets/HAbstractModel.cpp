/*
 * Supplies the model interface's shared defaults: a child test built on the row and column counts,
 * and change notices published as mails.
 */
#include "zivudid/framework/widgets/HAbstractModel.h"

#include "zivudid/framework/widgets/HItemSelectionModel.h"

HAbstractModel::~HAbstractModel() { PublishMail(MODEL_DESTROYED, 0, reinterpret_cast<intptr_t>(this)); }

// A parent with 5 rows but 0 columns has no children, since both counts must reach 1.
bool HAbstractModel::HasChildren(const HModelIndex& parent) { return RowCount(parent) >= 1 && ColumnCount(parent) >= 1; }

void HAbstractModel::NotifyIndexesChanged(const std::vector<HModelIndex>& indexes) {
  HModelListRecord record{indexes, this};
  PublishMail(MODEL_INDEXES_CHANGED, 0, reinterpret_cast<intptr_t>(&record));
}

void HAbstractModel::NotifyRangeRemoving(const HModelIndex& topLeft, const HModelIndex& bottomRight) {
  HItemSelectionRange range(topLeft, bottomRight);
  PublishMail(MODEL_RANGE_REMOVING, 0, reinterpret_cast<intptr_t>(&range));
}
