#pragma once
// Turns a committed application tree into the images its jobs share. A tree
// whose root's first child is a patient level naming DICOM files and
// folders in (0041,9002) becomes images made from those files; any other
// tree becomes the images of its own image nodes.
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmShareDataBuilder {
 public:
  static constexpr uint32_t kFilePathSequence = 0x00419002u;
  static constexpr uint32_t kFilePath = 0x00419001u;
  static DcmShareDataBuilder& GetInstance();
  virtual ~DcmShareDataBuilder() = default;
  // New share data with no reference taken: the files the tree names, or
  // else the images of its own image nodes; null without a tree.
  DcmShareData* CreateShareData(DcmAppTree* tree);
  // New share data without images (the flag is unused).
  DcmShareData* CreateFileShareData(bool flag);
};
