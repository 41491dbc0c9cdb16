#pragma once
// Byte and word blocks: OB, OW and every VR without a class of its own.
#include <list>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmObject.h"

class DcmOtherByteOtherWord : public DcmElement {
 public:
  DcmOtherByteOtherWord(const DcmTag& tag, uint32_t length) : DcmElement(tag, length) {}
  DcmOtherByteOtherWord(const DcmOtherByteOtherWord& other) = default;

  int32_t Ident() const override { return GetVRCode(); }
  uint32_t GetVM() override { return 1; }
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  const DcmStatus& Verify(bool autocorrect) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  DcmElement* Clone() const override { return new DcmOtherByteOtherWord(*this); }

  virtual void SetVR(int32_t code) { m_tag.GetVR().SetCode(code); }
  virtual const DcmStatus& PutUint8Array(const uint8_t* bytes, uint32_t count);
  virtual const DcmStatus& PutUint16Array(const uint16_t* words, uint32_t count);
  virtual const DcmStatus& GetUint8Array(uint8_t*& bytes);
  virtual const DcmStatus& GetUint16Array(uint16_t*& words);
};

// One fragment item of an encapsulated pixel sequence.
class DcmPixelItem : public DcmOtherByteOtherWord {
 public:
  DcmPixelItem(const DcmTag& tag, uint32_t length) : DcmOtherByteOtherWord(tag, length) {}
  DcmPixelItem(const DcmPixelItem& other) = default;

  int32_t Ident() const override { return EIDENT_pixelItem; }
  const DcmStatus& WriteTag(DcmIOBuffer& stream, int32_t xfer, uint32_t& written) override;
  DcmElement* Clone() const override { return new DcmPixelItem(*this); }
  // A Basic Offset Table from frame sizes: 0, then the running sums.
  virtual const DcmStatus& BuildOffsetTable(const std::list<uint32_t>& offsets);
};
