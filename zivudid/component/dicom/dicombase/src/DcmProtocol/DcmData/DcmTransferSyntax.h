#pragma once
// The transfer syntaxes the library reads and writes, identified inside the
// library by one bit each.
#include <cstdint>

class DcmIOBuffer;

enum DcmXfer : int32_t {
  EXS_Unknown = -1,
  EXS_LittleEndianImplicit = 1,
  EXS_LittleEndianExplicit = 2,
  EXS_BigEndianExplicit = 4,
  EXS_JPEGBaseline = 8,
  EXS_JPEGLossless = 16,
  EXS_RLELossless = 32,
  EXS_JPEG2000LosslessOnly = 64,
  EXS_JPEG2000 = 128,
  // JPEG lossless with any predictor; the first-order syntax above is the
  // special case of predictor 1, so the same coder reads both.
  EXS_JPEGLosslessAnyPredictor = 256,
};

enum DcmEncapsulation : int32_t {
  EEC_Native = 0, EEC_JPEG = 1, EEC_RLE = 3, EEC_JPEG2000LosslessOnly = 4, EEC_JPEG2000 = 5,
};

class DcmTransferSyntax {
 public:
  explicit DcmTransferSyntax(const char* uid);
  explicit DcmTransferSyntax(int32_t bit);
  virtual ~DcmTransferSyntax() = default;

  const char* GetUID() const { return m_uid; }
  int32_t GetBit() const { return m_bit; }
  int32_t GetByteOrder() const { return m_byteOrder; }
  bool IsExplicitVR() const { return m_explicitVR != 0; }
  int32_t GetEncapsulation() const { return m_encapsulation; }
  bool IsEncapsulated() const { return m_encapsulation != EEC_Native; }
  bool IsKnown() const { return m_bit != EXS_Unknown; }
  // 12 for explicit VR with an extended-length VR, else 8.
  uint32_t GetHeaderLength(int32_t vrCode) const;

 private:
  void CopyRow(int index);
  const char* m_uid;
  int32_t m_bit;
  int32_t m_byteOrder;
  int32_t m_explicitVR;
  int32_t m_encapsulation;
};

// Guesses the transfer syntax from the next bytes of the stream, which is left
// where it was.
int32_t DetectTransferSyntax(DcmIOBuffer& stream);
