#pragma once
// The frame coder interface through which DICOM pixel data are compressed and
// decompressed one frame at a time, the block pool that collects the produced
// bytes, and the in-place photometric conversions every coder applies.
#include <cstdint>
#include <memory>
#include <vector>

// Photometric interpretations as the coders name them.
enum HPhotometricCode : int32_t {
  CT_UNKNOWN = 0,
  CT_MONOCHROME2 = 1,
  CT_MONOCHROME1 = 2,
  CT_RGB = 3,
  CT_YBR_FULL = 4,
  CT_YBR_FULL_422 = 5,
  CT_YBR_ICT = 6,
  CT_YBR_RCT = 7,
};

// The DICOM text of a code and back (exact, case-sensitive).
int32_t PhotometricFromText(const char* text);
const char* PhotometricToText(int32_t code);

struct HCoderOption {
  int32_t nCompressLevel = 0;  // 1..4
  int32_t cSourceType = CT_UNKNOWN;
  bool bSourceByPlane = false;
  int32_t cCompressedType = CT_UNKNOWN;
  bool bCompressedByPlane = false;
  struct {
    struct {
      int32_t nColumns = 0;
      int32_t nRows = 0;
      int32_t nBitAllocated = 0;
      int32_t nBitStored = 0;
    } image;
  } uCoderType;
};

struct HDecodedInfo {
  int32_t nRows = 0;
  int32_t nColumns = 0;
  int32_t nBitsPerPixel = 0;
  int32_t cPhotometric = CT_UNKNOWN;
  bool bByPlane = false;
};

// Abstract block pool.
class HCoderMemMng {
 public:
  virtual ~HCoderMemMng() = default;
  virtual void Append(const uint8_t* data, int64_t length) = 0;
  virtual void CopyTo(uint8_t* destination) = 0;
  virtual void Rewind() = 0;
  virtual void Clear() = 0;
};

// Blocks of a fixed size, allocated as the data grow and kept over Rewind.
class HUltraCoderMemMng : public HCoderMemMng {
 public:
  static constexpr int64_t kBlockSize = 0x4000;

  HUltraCoderMemMng() = default;
  ~HUltraCoderMemMng() override { Clear(); }
  void Append(const uint8_t* data, int64_t length) override;
  void CopyTo(uint8_t* destination) override;
  void Rewind() override;
  void Clear() override;

  int64_t GetDataSize() const { return m_nDataSize; }
  int64_t GetBlockCount() const { return static_cast<int64_t>(m_BlockList.size()); }

 private:
  int64_t m_nCurBlock = 0;
  uint8_t* m_cCurBuffer = nullptr;
  int64_t m_nBlockSize = kBlockSize;
  int64_t m_nDataSize = 0;
  int64_t m_nFreeSize = 0;
  int64_t m_nBlockRemSize = 0;
  std::vector<std::unique_ptr<uint8_t[]>> m_BlockList;
};

class HCoder {
 public:
  HCoder() = default;
  virtual ~HCoder();
  HCoder(const HCoder&) = delete;
  HCoder& operator=(const HCoder&) = delete;

  virtual int Encode() = 0;
  virtual int Decode() = 0;
  // 0 for no destination; else the result's bytes (m_nOutputLength of them).
  virtual int CopyResult(uint8_t* destination);
  // The result in a new[] buffer of at least one byte that the caller frees:
  // the codec's own buffer when the coder holds one (no copy), else a copy
  // of the pool. Null when no memory is left.
  uint8_t* ReleaseResult();

  void SetInput(const uint8_t* data, int64_t length) {
    m_pInput = data;
    m_nInputLength = length;
  }
  void SetOption(const HCoderOption& option) { m_CoderOption = option; }
  int64_t GetOutputLength() const { return m_nOutputLength; }
  const HDecodedInfo& GetDecodedInfo() const { return m_DecodedInfo; }

 protected:
  HCoderOption m_CoderOption;
  HDecodedInfo m_DecodedInfo;
  const uint8_t* m_pInput = nullptr;
  int64_t m_nInputLength = 0;
  HCoderMemMng* m_pMemMng = nullptr;
  int64_t m_nOutputLength = 0;
  // A codec's whole output, handed over as it came (the pool is then
  // unused): a frame is not copied into blocks and out again.
  std::unique_ptr<uint8_t[]> m_result;
};

// In-place conversion of a frame between photometric codes and planar
// configurations; group is the bytes of one pixel (3 for colour, the bytes
// per sample for monochrome).
bool ConvertPhotometric(uint8_t* data, int64_t length, int32_t sourceCode, bool sourcePlanar, int32_t group,
                        int32_t bitsStored, int32_t targetCode, bool targetPlanar);
// The plane reorderings alone; reversed puts byte j of a group in plane n-1-j.
bool InterleavedToPlanar(uint8_t* data, int64_t length, int32_t group, bool reversed);
bool PlanarToInterleaved(uint8_t* data, int64_t length, int32_t group, bool reversed);

// Coder kinds the DICOM pixel coder asks for: 0 lossless, 1 baseline, 2 RLE,
// 3 JPEG 2000; none for any other.
std::unique_ptr<HCoder> CreateCoder(int32_t kind);

// One frame through a new coder of the kind, the result in a new buffer
// (caller frees with delete[]). False for an unknown kind or a failed coder.
bool EncodeFrame(int32_t kind, const HCoderOption& option, const uint8_t* pixels, uint8_t*& out, int64_t& outLength);
bool DecodeFrame(int32_t kind, const HCoderOption& option, const uint8_t* data, int64_t length, uint8_t*& out,
                 int64_t& outLength, HDecodedInfo& info);
