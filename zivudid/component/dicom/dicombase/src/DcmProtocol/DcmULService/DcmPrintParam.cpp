/*
 * Gives the print job records their identity and ownership. A new film box or session starts with
 * a generated UID, which the print run later replaces when the printer assigns another. Added
 * boxes move into owning lists and are deleted with them.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

DcmImageBoxParam::DcmImageBoxParam(const char* photometric) {
  img_info.photometric = photometric ? photometric : "";
}

DcmFilmBoxParam::DcmFilmBoxParam() {
  char uid[65] = {};
  DcmUID::GenerateUID(uid);
  SetFilmBoxUID(uid);
  m_imageBoxes = new DcmPrintList<DcmImageBoxParam>(true);
  DCM_ASSERT(m_imageBoxes != nullptr);
}

DcmFilmBoxParam::~DcmFilmBoxParam() {
  // Image boxes go with the list; their pixel buffers and image providers
  // belong to others.
  delete m_imageBoxes;
  m_vimg_instance_uid.Clear();
}

// A null box is refused before the list is touched; otherwise the same pointer comes back.
DcmImageBoxParam* DcmFilmBoxParam::AddImageBox(DcmImageBoxParam* box) {
  if (!box || !m_imageBoxes) return nullptr;
  return m_imageBoxes->Append(box);
}

void DcmFilmBoxParam::SetFilmBoxUID(const char* uid) { DcmCodeToolkit::CopyToField(m_filmBoxUID, sizeof(m_filmBoxUID), uid); }

DcmPrintSessionParam::DcmPrintSessionParam() {
  char uid[65] = {};
  DcmUID::GenerateUID(uid);
  SetFilmSessionUID(uid);
}

DcmPrintSessionParam::~DcmPrintSessionParam() { m_filmBoxes.Clear(); }

// m_filmBoxes is not named here, so the copy starts with an empty list and a count of 0.
DcmPrintSessionParam::DcmPrintSessionParam(const DcmPrintSessionParam& other)
    : DcmFrmDataStruct::DcmPrintServiceParam(other) {
  std::memcpy(m_filmSessionUID, other.m_filmSessionUID, sizeof(m_filmSessionUID));
  std::memcpy(m_text, other.m_text, sizeof(m_text));
}

// The target keeps the film boxes it already holds, together with their count.
DcmPrintSessionParam& DcmPrintSessionParam::operator=(const DcmPrintSessionParam& other) {
  if (this == &other) return *this;
  DcmFrmDataStruct::DcmPrintServiceParam::operator=(other);
  std::memcpy(m_filmSessionUID, other.m_filmSessionUID, sizeof(m_filmSessionUID));
  std::memcpy(m_text, other.m_text, sizeof(m_text));
  return *this;
}

// Null adds nothing, so m_filmBoxCount moves only with a real append.
DcmFilmBoxParam* DcmPrintSessionParam::AddFilmBox(DcmFilmBoxParam* box) {
  if (!box) return nullptr;
  m_filmBoxes.Append(box);
  ++m_filmBoxCount;
  return box;
}

void DcmPrintSessionParam::SetFilmSessionUID(const char* uid) {
  DcmCodeToolkit::CopyToField(m_filmSessionUID, sizeof(m_filmSessionUID), uid);
}
