/*
 * Picks one of two kinds of share data for an application tree: a file path sequence on the first
 * record under the root takes precedence, and otherwise the tree itself is handed on.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"

#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"

using namespace DcmFrmDataStruct;

DcmShareDataBuilder& DcmShareDataBuilder::GetInstance() {
  static DcmShareDataBuilder instance;
  return instance;
}

DcmShareData* DcmShareDataBuilder::CreateShareData(DcmAppTree* tree) {
  DcmAppTreeNode* root = tree ? tree->Root() : nullptr;
  if (!root) return nullptr;
  DcmAppTreeNode* first = root->FirstChild();
  auto* list = first && first->record && first->record->GetNodeType() == 1
                   ? dynamic_cast<ComplexData*>(first->record->FindData(kFilePathSequence))
                   : nullptr;
  if (!list) return new DcmFileShareData(tree);
  // Items without a path text are skipped, so the list can end up shorter than the sequence, or
  // empty; even then the tree's own image nodes are not used.
  std::vector<std::string> paths;
  for (Item* item : list->GetItems()) {
    auto* path = item ? dynamic_cast<CharPtrData*>(item->FindData(kFilePath, nullptr)) : nullptr;
    if (path && path->GetText()) paths.emplace_back(path->GetText());
  }
  return new DcmFileParameterShareData(paths);
}

DcmShareData* DcmShareDataBuilder::CreateFileShareData(bool flag) { return new DcmFileShareData(flag); }
