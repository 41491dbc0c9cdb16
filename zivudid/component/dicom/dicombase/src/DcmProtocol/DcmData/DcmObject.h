#pragma once
// The data set tree: DcmObject is the common base, DcmElement the leaf base
// that owns a value. Reads and writes are resumable: a writer puts what the
// stream can hold and answers DCM_WARN_STREAM_INCOMPLETE, and the next call
// continues where it stopped.
#include <cstdint>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTag.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"

class DcmStatus;
class DcmIOBuffer;

enum DcmEncodingType : int32_t { EET_ExplicitLength = 0, EET_UndefinedLength = 1 };
enum DcmGroupLengthEncoding : int32_t {
  EGL_noChange = 0, EGL_withoutGL = 1, EGL_withGL = 2, EGL_recalcGL = 3,
};
enum DcmPaddingEncoding : int32_t { EPD_noChange = 0, EPD_withoutPadding = 1, EPD_withPadding = 2 };
enum DcmTransferState : int32_t {
  ERW_init = 0, ERW_ready = 1, ERW_inWork = 2, ERW_notInitialized = 3,
};

constexpr uint32_t DCM_UNDEFINED_LENGTH = 0xFFFFFFFFu;
// Idents of the classes that are not elements.
enum DcmIdent : int32_t {
  EIDENT_item = 28, EIDENT_metainfo = 29, EIDENT_dataset = 30, EIDENT_file = 31,
  EIDENT_sequence = 17, EIDENT_pixelSequence = 34, EIDENT_pixelItem = 35, EIDENT_pixelData = 38,
};

class DcmObject {
 public:
  DcmObject(const DcmTag& tag, uint32_t length);
  DcmObject(const DcmObject& other);
  DcmObject& operator=(const DcmObject&) = delete;
  virtual ~DcmObject();

  virtual void TransferInit();
  virtual void TransferEnd();
  virtual int32_t Ident() const = 0;
  virtual uint32_t GetVM() = 0;
  // Header plus value length as encoded; 64-bit so that sums cannot wrap.
  virtual uint64_t CalcElementLength(int32_t xfer, int32_t encType) = 0;
  virtual uint64_t GetLength(int32_t xfer, int32_t encType) = 0;
  virtual const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                                uint32_t maxReadLength = 4096) = 0;
  virtual const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) = 0;
  virtual void Clear() = 0;
  virtual const DcmStatus& Verify(bool autocorrect) = 0;
  virtual bool CanWriteXfer(int32_t newXfer, int32_t oldXfer);
  virtual bool IsLeaf() const = 0;

  const DcmTag& GetTag() const { return m_tag; }
  uint16_t GetGTag() const { return m_tag.GetGroup(); }
  uint16_t GetETag() const { return m_tag.GetElement(); }
  const DcmVR& GetVR() const { return m_tag.GetVR(); }
  int32_t GetVRCode() const { return m_tag.GetVR().GetCode(); }
  uint32_t GetLengthField() const { return m_length; }
  int32_t GetTransferState() const { return m_transferState; }
  const DcmStatus& GetStatus() const { return *m_status; }

 protected:
  const DcmStatus& SetStatus(const DcmStatus& s) {
    m_status = &s;
    return s;
  }
  // Tag, VR (explicit VR, not for item tags) and length in the transfer
  // syntax's byte order. A short (16-bit) length field cannot hold more than
  // 65535 and a 32-bit one no more than 0xFFFFFFFE unless undefined: such a
  // write is refused rather than truncated.
  const DcmStatus& WriteHeader(DcmIOBuffer& stream, int32_t xfer, uint64_t length, uint32_t& written);

  DcmTag m_tag;
  uint32_t m_length;
  int32_t m_transferState = ERW_init;
  uint64_t m_transferred = 0;
  const DcmStatus* m_status;
};

class DcmElement : public DcmObject {
 public:
  DcmElement(const DcmTag& tag, uint32_t length);
  DcmElement(const DcmElement& other);
  ~DcmElement() override;

  uint32_t GetVM() override { return 1; }
  uint64_t CalcElementLength(int32_t xfer, int32_t encType) override;
  uint64_t GetLength(int32_t xfer, int32_t encType) override;
  const DcmStatus& Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc = EGL_noChange,
                        uint32_t maxReadLength = 4096) override;
  const DcmStatus& Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) override;
  void Clear() override;
  const DcmStatus& Verify(bool autocorrect) override;
  bool IsLeaf() const override { return true; }

  virtual const DcmStatus& WriteTag(DcmIOBuffer& stream, int32_t xfer, uint32_t& written);
  virtual DcmElement* Clone() const = 0;
  // Text access; string and number classes give them meaning.
  virtual const DcmStatus& GetString(char*& text);
  virtual const DcmStatus& PutString(const char* text);

  // Replaces the value by a copy (an odd length is padded to even).
  const DcmStatus& PutValue(const void* bytes, uint32_t length);
  // Writes count bytes at byte position pos; pos == length appends.
  const DcmStatus& ChangeValue(const void* bytes, uint32_t pos, uint32_t count);
  // The value converted to the byte order; null when empty.
  uint8_t* GetValue(int32_t byteOrder = gLocalByteOrder);
  // Bytes of the value as held (no conversion); for callers that only copy.
  const uint8_t* GetRawValue() const { return m_value; }
  int32_t GetValueByteOrder() const { return m_byteOrder; }

 protected:
  // Allocates an empty value of length bytes (odd lengths become even, one
  // spare zero byte ends the value).
  virtual const DcmStatus& CreateValueField(uint32_t length);
  virtual void FreeValue();
  // The width used to swap the value's bytes (the VR's value width).
  virtual uint32_t SwapWidth() const { return GetVR().GetValueWidth(); }
  // Value bytes the stream holds for this element (the length as announced).
  uint32_t m_readLength = 0;
  uint8_t* m_value = nullptr;
  int32_t m_byteOrder = gLocalByteOrder;
};

// Nesting limit of sequences while reading, so that hostile input cannot
// exhaust the stack.
constexpr int kDcmMaxSequenceDepth = 64;
