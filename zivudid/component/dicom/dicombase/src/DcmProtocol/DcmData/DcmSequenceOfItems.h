#pragma once
// A sequence element holding items, and the encapsulated pixel sequence.
#include <cstddef>
#include <list>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"

class DcmItem;
class DcmPixelItem;

class DcmSequenceOfItems : public DcmElement {
 public:
  DcmSequenceOfItems(const DcmTag& tag, uint32_t length);
  DcmSequenceOfItems(const DcmSequenceOfItems& other);
  ~DcmSequenceOfItems() override;

  int32_t Ident() const override { return EIDENT_sequence; }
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
  DcmElement* Clone() const override { return new DcmSequenceOfItems(*this); }

  // A new item for an item tag; warnings for delimitation tags.
  virtual const DcmStatus& CreateItem(const DcmTag& tagRecord, DcmObject*& item);

  const DcmStatus& Append(DcmItem* item);
  // Any item object (a pixel sequence holds fragment items).
  const DcmStatus& AppendObject(DcmObject* item);
  uint32_t Card() const { return static_cast<uint32_t>(m_items.size()); }
  DcmItem* GetItem(uint32_t index) const;
  DcmObject* GetObject(uint32_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }
  // Hands the item back to the caller, who then owns it.
  DcmObject* RemoveItem(uint32_t index);
  DcmElement* FindInItems(const DcmTag& tag);
  const DcmStatus& ComputeGroupLengthAndPadding(int32_t glenc, int32_t padenc, int32_t xfer,
                                                int32_t encType, uint32_t padlen,
                                                uint32_t subPadlen, uint32_t instanceLength);

 protected:
  std::vector<DcmObject*> m_items;
  size_t m_current = 0;
  bool m_lastItemComplete = true;
  uint64_t m_startPosition = 0;
  bool m_delimiterPending = false;
};

class DcmPixelSequence : public DcmSequenceOfItems {
 public:
  DcmPixelSequence(const DcmTag& tag, uint32_t length);
  ~DcmPixelSequence() override;

  int32_t Ident() const override { return EIDENT_pixelSequence; }
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  DcmElement* Clone() const override;
  const DcmStatus& CreateItem(const DcmTag& tagRecord, DcmObject*& item) override;

  // Makes an offset table item from the offset list and puts it first.
  const DcmStatus& AddOffsetTable();
  std::list<uint32_t>& GetOffsetList() { return m_offsets; }
  int32_t GetXfer() const { return m_xfer; }
  // The syntax the fragments were read in; they can be written back only in it.
  void SetXfer(int32_t xfer) { m_xfer = xfer; }
  uint32_t FragmentCount() const;
  DcmPixelItem* GetFragment(uint32_t index) const;

 private:
  int32_t m_xfer = -1;
  std::list<uint32_t> m_offsets;
};
