#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmVR.h"

#include <cstring>

namespace {

struct VRRow {
  const char* name;
  uint32_t width;
  uint32_t flags;
  uint32_t minLength;
  uint32_t maxLength;
};

constexpr uint32_t NS = DcmVR::NON_STANDARD, IN = DcmVR::INTERNAL, EX = DcmVR::EXTENDED_LENGTH,
                   ST = DcmVR::STRING;

const VRRow kRows[EVR_COUNT] = {
    {"AE", 1, ST, 0, 16},
    {"AS", 1, ST, 4, 4},
    {"AT", 2, 0, 4, 4},
    {"CS", 1, ST, 0, 16},
    {"DA", 1, ST, 8, 10},
    {"DS", 1, ST, 0, 16},
    {"DT", 1, ST, 0, 26},
    {"FL", 4, 0, 4, 4},
    {"FD", 8, 0, 8, 8},
    {"IS", 1, ST, 0, 12},
    {"LO", 1, ST, 0, 64},
    {"LT", 1, ST, 0, 10240},
    {"OB", 1, EX, 0, 0xFFFFFFFFu},
    {"OW", 2, EX, 0, 0xFFFFFFFFu},
    {"PN", 1, ST, 0, 64},
    {"SH", 1, ST, 0, 16},
    {"SL", 4, 0, 4, 4},
    {"SQ", 0, EX, 0, 0xFFFFFFFFu},
    {"SS", 2, 0, 2, 2},
    {"ST", 1, ST, 0, 1024},
    {"TM", 1, ST, 0, 16},
    {"UI", 1, ST, 0, 64},
    {"UL", 4, 0, 4, 4},
    {"US", 2, 0, 2, 2},
    {"ox", 1, NS | EX, 0, 0xFFFFFFFFu},
    {"xs", 2, NS, 2, 2},
    {"na", 0, NS, 0, 0},
    {"up", 4, NS, 4, 4},
    {"it_EVR_item", 0, NS | IN, 0, 0},
    {"mi_EVR_metainfo", 0, NS | IN, 0, 0},
    {"ds_EVR_dataset", 0, NS | IN, 0, 0},
    {"ff_EVR_file", 0, NS | IN, 0, 0},
    {"dd_EVR_dicomDir", 0, NS | IN, 0, 0},
    {"dr_EVR_dirRecord", 0, NS | IN, 0, 0},
    {"ps_EVR_pixelSQ", 1, NS | IN, 0, 0xFFFFFFFFu},
    {"pi", 1, NS, 0, 0xFFFFFFFFu},
    {"??", 1, NS | IN | EX, 0, 0xFFFFFFFFu},
    {"UN", 1, EX, 0, 0xFFFFFFFFu},
    {"PixelData", 0, IN, 0, 0xFFFFFFFFu},
    {"OverlayData", 0, IN, 0, 0xFFFFFFFFu},
    {"UT", 1, ST | EX, 0, 0xFFFFFFFFu},
    {"??", 1, 0, 0, 0},
    {"??", 1, NS | IN, 0, 0xFFFFFFFFu},
    // The standard's OF: 32-bit floats with the extended length.
    {"OF", 4, EX, 0, 0xFFFFFFFFu},
};

}  // namespace

DcmVR::DcmVR(const char* name) {
  m_code = EVR_UNKNOWN;
  if (!name) return;
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    // Class codes of the object model are not value representations a
    // stream can name.
    if (kRows[i].flags & IN) continue;
    if (kRows[i].name[0] == name[0] && kRows[i].name[1] == name[1]) {
      m_code = i;
      return;
    }
  }
}

const char* DcmVR::GetName() const { return kRows[m_code].name; }

int32_t DcmVR::GetValidCode() const {
  if (!(kRows[m_code].flags & NS)) return m_code;
  switch (m_code) {
    case EVR_ox:
    case EVR_pixelSQ:
      return EVR_OB;
    case EVR_xs:
      return EVR_US;
    case EVR_up:
      return EVR_UL;
    default:
      return EVR_UN;
  }
}

const char* DcmVR::GetValidName() const { return kRows[GetValidCode()].name; }
uint32_t DcmVR::GetValueWidth() const { return kRows[m_code].width; }
uint32_t DcmVR::GetMinLength() const { return kRows[m_code].minLength; }
uint32_t DcmVR::GetMaxLength() const { return kRows[m_code].maxLength; }
bool DcmVR::IsStandard() const { return !(kRows[m_code].flags & NS); }
bool DcmVR::IsForInternalUse() const { return (kRows[m_code].flags & IN) != 0; }
bool DcmVR::UsesExtendedLength() const { return (kRows[m_code].flags & EX) != 0; }
bool DcmVR::IsString() const { return (kRows[m_code].flags & ST) != 0; }

bool DcmVR::IsEquivalent(const DcmVR& other) const {
  int32_t a = m_code, b = other.m_code;
  if (a == b) return true;
  auto pair = [&](int32_t x, int32_t y) { return (a == x && b == y) || (a == y && b == x); };
  return pair(EVR_OB, EVR_ox) || pair(EVR_OW, EVR_ox) || pair(EVR_SS, EVR_xs) ||
         pair(EVR_US, EVR_xs) || pair(EVR_UL, EVR_up);
}

bool DcmVR::NamesStandardVR(const char* b) {
  for (int32_t i = 0; i < EVR_COUNT; ++i) {
    if (kRows[i].flags & NS) continue;
    if (std::strlen(kRows[i].name) != 2) continue;
    if (kRows[i].name[0] == b[0] && kRows[i].name[1] == b[1]) return true;
  }
  return false;
}
