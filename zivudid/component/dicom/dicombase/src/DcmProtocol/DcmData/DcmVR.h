#pragma once
// Value representations and their property table.
#include <cstdint>

enum DcmEVR : int32_t {
  EVR_AE = 0, EVR_AS, EVR_AT, EVR_CS, EVR_DA, EVR_DS, EVR_DT, EVR_FL, EVR_FD, EVR_IS,
  EVR_LO, EVR_LT, EVR_OB, EVR_OW, EVR_PN, EVR_SH, EVR_SL, EVR_SQ, EVR_SS, EVR_ST,
  EVR_TM, EVR_UI, EVR_UL, EVR_US,
  EVR_ox = 24,         // OB or OW
  EVR_xs = 25,         // US or SS
  EVR_na = 26,         // item and delimitation tags
  EVR_up = 27,         // UL holding a file offset
  EVR_item = 28,
  EVR_metainfo = 29,
  EVR_dataset = 30,
  EVR_fileFormat = 31,
  EVR_dicomDir = 32,
  EVR_dirRecord = 33,
  EVR_pixelSQ = 34,
  EVR_pixelItem = 35,
  EVR_UNKNOWN = 36,    // "??": a name that names no row
  EVR_UN = 37,
  EVR_PixelData = 38,
  EVR_OverlayData = 39,
  EVR_UT = 40,
  EVR_UNKNOWN2B = 41,  // text without a class of its own
  EVR_42 = 42,
  EVR_OF = 43,
  EVR_COUNT = 44,
};

enum DcmByteOrder : int32_t { EBO_unknown = 0, EBO_LittleEndian = 1, EBO_BigEndian = 2 };
constexpr DcmByteOrder gLocalByteOrder = EBO_LittleEndian;

class DcmVR {
 public:
  enum Flags : uint32_t { NON_STANDARD = 1, INTERNAL = 2, EXTENDED_LENGTH = 4, STRING = 8 };

  DcmVR() = default;
  explicit DcmVR(int32_t code) { SetCode(code); }
  // From a two-character name; no row gives EVR_UNKNOWN.
  explicit DcmVR(const char* name);
  virtual ~DcmVR() = default;
  DcmVR(const DcmVR&) = default;
  DcmVR& operator=(const DcmVR&) = default;

  void SetCode(int32_t code) { m_code = (code >= 0 && code < EVR_COUNT) ? code : EVR_UNKNOWN; }
  int32_t GetCode() const { return m_code; }
  const char* GetName() const;
  int32_t GetValidCode() const;
  const char* GetValidName() const;
  uint32_t GetValueWidth() const;
  uint32_t GetMinLength() const;
  uint32_t GetMaxLength() const;
  bool IsStandard() const;
  bool IsForInternalUse() const;
  bool UsesExtendedLength() const;
  bool IsString() const;
  bool IsEquivalent(const DcmVR& other) const;

  // True when the two bytes name a standard VR (used by transfer syntax detection).
  static bool NamesStandardVR(const char* twoBytes);

 private:
  int32_t m_code = EVR_UNKNOWN;
};
