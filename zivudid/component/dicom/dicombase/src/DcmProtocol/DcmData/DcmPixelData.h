#pragma once
// Pixel Data (7FE0,0010). Reading keeps only the position of the value in the
// stream; LoadPixelData brings it in later. Large native values are handed
// over by pointer rather than copied.
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"

class DcmPixelSequence;
class IDcmMemoryHandle;

// A frame handed to SetImageFrame by the print service.
struct DcmImageFrame {
  uint32_t words[4] = {0, 0, 0, 0};  // words[2]: byte length, words[3]: pixel information
  uint32_t extra = 0;
  uint8_t* data = nullptr;
};

class DcmPixelData : public DcmOtherByteOtherWord {
 public:
  DcmPixelData(const DcmTag& tag, uint32_t length);
  DcmPixelData(const DcmPixelData& other);
  ~DcmPixelData() override;

  int32_t Ident() const override { return EIDENT_pixelData; }
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  uint64_t GetLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  bool CanWriteXfer(int32_t newXfer, int32_t oldXfer) override;
  void TransferInit() override;
  DcmElement* Clone() const override { return new DcmPixelData(*this); }
  const DcmStatus& PutUint8Array(const uint8_t* bytes, uint32_t count) override;
  const DcmStatus& PutUint16Array(const uint16_t* words, uint32_t count) override;

  // Takes ownership of a buffer allocated through the platform memory handle.
  const DcmStatus& SetPixelData(uint8_t* buffer, uint32_t length, bool release);
  const DcmStatus& SetImageFrame(const DcmImageFrame& frame, bool release);
  // Reads the value now from the stream it was read from (which must still be open).
  const DcmStatus& LoadPixelData(DcmIOBuffer& stream, int32_t xfer, int32_t encType,
                                 uint32_t maxLength = 0);

  bool HasNativeValue() const { return m_nativePresent || m_value != nullptr; }
  uint64_t GetValuePosition() const { return m_valuePosition; }
  DcmPixelSequence* GetPixelSequence() const { return m_pixelSequence; }
  // Takes ownership of a pixel sequence (replacing any earlier one).
  void SetPixelSequence(DcmPixelSequence* seq);

 protected:
  const DcmStatus& CreateValueField(uint32_t length) override;
  void FreeValue() override;

 private:
  const DcmStatus& SkipFragments(DcmIOBuffer& stream, int32_t xfer);

  DcmPixelSequence* m_pixelSequence = nullptr;
  bool m_nativePresent = false;
  DcmImageFrame m_frame;
  bool m_release = true;
  uint32_t m_frameListOffset = 0;
  IDcmMemoryHandle* m_memory = nullptr;
  uint64_t m_valuePosition = 0;
  uint32_t m_copied[2] = {0, 0};
};
