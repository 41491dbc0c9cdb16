#pragma once
// Conversion between the framework's own data sets and the protocol
// layer's: on the way out each value becomes an element of its tag's
// dictionary kind (a value that does not fit is left out); on the way in
// each element becomes a value of its kind, and Pixel Data becomes a value
// naming where its bytes lie in the source stream. Texts pass byte for byte.
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

class DcmDataset;
class DcmElement;
class DcmItem;
class DcmSequenceOfItems;

class DcmAppDataTransfer {
 public:
  // New objects owned by the caller. An in-memory pixel block moves from
  // the source value into the new element.
  DcmDataset* ToDcmDataset(DcmFrmDataStruct::Dataset* src_data);
  DatasetImpl* FromDcmDataset(DcmItem* source);
  DcmFrmDataStruct::Data* FromDcmElement(DcmElement* element);
  DcmElement* ToDcmElement(DcmFrmDataStruct::Data* pData);
  ComplexDataImpl* FromDcmSequence(DcmSequenceOfItems* sequence, uint32_t tag);
  DcmSequenceOfItems* ToDcmSequence(DcmFrmDataStruct::Data* data, uint32_t tag);
  // Each value of the part whose tag the target lacks, converted and
  // inserted; a tag the target holds keeps the target's element.
  void AddMissing(DcmItem& target, DcmFrmDataStruct::Dataset* part);
  // An element of the dictionary's kind for the tag (UN when unknown).
  DcmElement* NewElement(uint32_t tag, uint32_t length);
};
