#pragma once
// Items and data sets: ordered lists of elements, kept in ascending tag order
// with each tag at most once.
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"

class DcmDataset;
class DcmElement;

class DcmItem : public DcmObject {
 public:
  DcmItem();
  DcmItem(const DcmTag& tag, uint32_t length);
  DcmItem(const DcmItem& other);
  ~DcmItem() override;

  int32_t Ident() const override { return EIDENT_item; }
  uint32_t GetVM() override { return 1; }
  void TransferInit() override;
  void TransferEnd() override;
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  uint64_t GetLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  void Clear() override;
  const DcmStatus& Verify(bool autocorrect) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  bool IsLeaf() const override { return false; }

  // Empties the list without deleting the elements.
  virtual void DetachAll();
  virtual DcmElement* GetElement(uint32_t index) const;
  virtual DcmItem* Clone() const { return new DcmItem(*this); }

  uint32_t Card() const { return static_cast<uint32_t>(m_elements.size()); }
  DcmElement* FindElement(const DcmTag& tag) const;
  DcmElement* FindElement(uint16_t group, uint16_t element) const;
  const DcmStatus& Insert(DcmElement* element, bool replace = false);
  DcmElement* Remove(const DcmTag& tag);
  DcmDataset* CloneAsDataset() const;
  DcmDataset* SplitAbove(const DcmTag& tag);
  const DcmStatus& ComputeGroupLengthAndPadding(int32_t glenc, int32_t padenc, int32_t xfer,
                                                int32_t encType, uint32_t padlen = 0,
                                                uint32_t subPadlen = 0, uint32_t instanceLength = 0);
  // The element factory: the value class for the tag record's VR and length.
  static const DcmStatus& NewDicomElement(const DcmTag& tagRecord, DcmElement*& element);

  // Conveniences over FindElement / Insert used throughout the library.
  bool FindString(uint16_t group, uint16_t element, std::string& text) const;
  bool FindUint16(uint16_t group, uint16_t element, uint16_t& value) const;
  bool FindUint32(uint16_t group, uint16_t element, uint32_t& value) const;
  // Creates an element of the dictionary's VR and puts the text (replacing).
  const DcmStatus& PutString(uint16_t group, uint16_t element, const char* text);
  const DcmStatus& PutUint16(uint16_t group, uint16_t element, uint16_t value);
  const DcmStatus& PutUint32(uint16_t group, uint16_t element, uint32_t value);

 protected:
  const DcmStatus& ReadTagAndLength(DcmIOBuffer& stream, int32_t xfer, DcmTag& tag, uint32_t& headerBytes);
  const DcmStatus& ReadElements(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength);
  // Writes the elements from the current one on; NORMAL when all are written.
  const DcmStatus& WriteElements(DcmIOBuffer& stream, int32_t xfer, int32_t encType, bool skipMetaGroup);
  void InitElements();

  std::vector<DcmElement*> m_elements;
  size_t m_current = 0;
  bool m_lastElementComplete = true;
  uint64_t m_startPosition = 0;
  bool m_delimiterPending = false;
};

class DcmDataset : public DcmItem {
 public:
  DcmDataset();
  DcmDataset(const DcmDataset& other);

  int32_t Ident() const override { return EIDENT_dataset; }
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  // Writes the elements (never the file meta group 0002, which belongs to
  // the file's meta information).
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  DcmItem* Clone() const override { return new DcmDataset(*this); }

  int32_t GetSourceXfer() const { return m_sourceXfer; }
  void SetSourceXfer(int32_t xfer) { m_sourceXfer = xfer; }

 private:
  int32_t m_sourceXfer = -1;
};
