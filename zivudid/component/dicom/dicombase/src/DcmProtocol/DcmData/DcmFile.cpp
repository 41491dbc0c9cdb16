#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

// ---------------------------------------------------------------- meta information

DcmMetaInfo::DcmMetaInfo() : DcmItem(DcmTag(0xFFFE, 0xE000, EVR_na), DCM_UNDEFINED_LENGTH) { ResetPreamble(); }

DcmMetaInfo::DcmMetaInfo(const DcmMetaInfo& o) : DcmItem(o), m_xfer(o.m_xfer) {
  std::memcpy(m_preamble, o.m_preamble, sizeof(m_preamble));
  std::memcpy(m_marker, o.m_marker, sizeof(m_marker));
}

void DcmMetaInfo::ResetPreamble() {
  std::memset(m_preamble, 0, sizeof(m_preamble));
  std::memcpy(m_marker, "DICM", 4);
}

void DcmMetaInfo::TransferInit() {
  DcmItem::TransferInit();
  m_preambleState = PRE_NOT_STARTED;
  m_preambleRead = 0;
}

void DcmMetaInfo::TransferEnd() {
  DcmItem::TransferEnd();
  m_preambleState = PRE_NOT_INIT;
}

uint64_t DcmMetaInfo::CalcElementLength(int32_t, int32_t encType) {
  return DcmItem::GetLength(EXS_LittleEndianExplicit, encType) + 132;
}

const DcmStatus& DcmMetaInfo::Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength) {
  if (m_transferState == ERW_notInitialized || m_preambleState == PRE_NOT_INIT)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  m_xfer = xfer;
  if (stream.GetStatus() == DCM_NORMAL && stream.IsEnd() && m_transferState != ERW_inWork)
    return SetStatus(DCM_WARN_END_OF_STREAM);
  if (*m_status != DCM_NORMAL) return *m_status;
  if (m_transferState == ERW_ready) return *m_status;
  if (m_transferState == ERW_init) {
    if (m_preambleState == PRE_NOT_STARTED) m_preambleState = PRE_IN_PROGRESS;
    if (m_preambleState == PRE_IN_PROGRESS) {
      uint8_t buf[132];
      uint64_t got = stream.Read(buf, 132);
      if (got < 132) {
        if (stream.IsEnd()) {
          ResetPreamble();
          m_preambleState = PRE_DONE;
        } else {
          return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
        }
      } else {
        std::memcpy(m_preamble, buf, 128);
        std::memcpy(m_marker, buf + 128, 4);
        if (std::memcmp(m_marker, "DICM", 4) != 0) ResetPreamble();
        m_preambleState = PRE_DONE;
      }
    }
    m_xfer = DetectTransferSyntax(stream);
    m_transferState = ERW_inWork;
    m_startPosition = stream.Tell();
    m_length = 0;  // group end not known yet
    uint64_t avail = 0;
    stream.GetAvailable(avail);
    if (avail < 12) {
      m_transferState = ERW_ready;
      return SetStatus(DCM_NORMAL);
    }
    uint8_t g[2];
    stream.Read(g, 2);
    stream.Seek(2, DcmIOBuffer::BACKWARD, true);
    if (!((g[0] == 0x02 && g[1] == 0x00) || (g[0] == 0x00 && g[1] == 0x02)))
      return SetStatus(DCM_ERR_CORRUPTED_DATA);
    DcmTag tag;
    uint32_t headerBytes = 0;
    const DcmStatus& hs = ReadTagAndLength(stream, m_xfer, tag, headerBytes);
    if (hs.IsError()) return SetStatus(hs);
    if (!(tag.GetGroup() == 0x0002 && tag.GetElement() == 0x0000) || tag.GetLength() == 0 ||
        tag.GetLength() == DCM_UNDEFINED_LENGTH)
      return SetStatus(DCM_ERR_INVALID_VALUE);
    DcmElement* elem = nullptr;
    NewDicomElement(tag, elem);
    if (!elem) return SetStatus(DCM_ERR_INVALID_VALUE);
    elem->TransferInit();
    uint32_t groupLength = 0;
    DcmUnsignedLong* ul = dynamic_cast<DcmUnsignedLong*>(elem);
    if (elem->Read(stream, m_xfer) != DCM_NORMAL || !ul || ul->GetUint32(groupLength).IsError()) {
      delete elem;
      return SetStatus(DCM_ERR_INVALID_VALUE);
    }
    Insert(elem, true);
    uint64_t end = static_cast<uint64_t>(groupLength) + headerBytes + tag.GetLength();
    m_length = end > 0xFFFFFFFEull ? 0xFFFFFFFEu : static_cast<uint32_t>(end);
    m_transferred = stream.Tell() - m_startPosition;
    m_lastElementComplete = true;
  }
  // The group's elements, up to the end its group length gives.
  const DcmStatus& s = ReadElements(stream, m_xfer, glenc, maxReadLength);
  if (s == DCM_WARN_ITEM_END) SetStatus(DCM_NORMAL);
  if (*m_status == DCM_NORMAL) m_transferState = ERW_ready;
  return *m_status;
}

const DcmStatus& DcmMetaInfo::Write(DcmIOBuffer& stream, int32_t, int32_t encType) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.GetStatus() != DCM_NORMAL || m_transferState == ERW_ready) return *m_status;
  if (m_transferState == ERW_init) {
    if (m_elements.empty()) return *m_status;
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (m_preambleRead < 128) {
      uint64_t n = std::min<uint64_t>(room, 128 - m_preambleRead);
      m_preambleRead += stream.Write(m_preamble + m_preambleRead, n);
      if (stream.GetStatus().IsError()) return SetStatus(stream.GetStatus());
      if (m_preambleRead < 128) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
      stream.GetAvailable(room);
    }
    if (room < 4) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    if (stream.Write(m_marker, 4) != 4) return SetStatus(DCM_ERR_WRITE_FAILED);
    InitElements();
    m_transferState = ERW_inWork;
  }
  if (WriteElements(stream, EXS_LittleEndianExplicit, encType, false) != DCM_NORMAL) return *m_status;
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}

// ---------------------------------------------------------------- file

DcmFile::DcmFile() : DcmObject(DcmTag(0xFFFE, 0xFFFE, EVR_fileFormat), 0) {
  m_metaInfo = new DcmMetaInfo();
  m_dataset = new DcmDataset();
  m_sopClassSource = DcmUID::GetDefaultMarker();
}

DcmFile::DcmFile(const char* sopClassSource) : DcmFile() {
  if (sopClassSource && m_sopClassSource != sopClassSource) {
    m_sopClassSource = sopClassSource;
    m_defaultSource = false;
  }
}

DcmFile::~DcmFile() {
  delete m_metaInfo;
  if (m_ownsDataset) delete m_dataset;
}

void DcmFile::TransferInit() {
  DcmObject::TransferInit();
  if (m_metaInfo) m_metaInfo->TransferInit();
  if (m_dataset) m_dataset->TransferInit();
}

void DcmFile::TransferEnd() {
  DcmObject::TransferEnd();
  if (m_metaInfo) m_metaInfo->TransferEnd();
  if (m_dataset) m_dataset->TransferEnd();
}

uint64_t DcmFile::CalcElementLength(int32_t xfer, int32_t encType) {
  if (!m_metaInfo || !m_dataset) return 0;
  return m_dataset->CalcElementLength(xfer, encType) + m_metaInfo->CalcElementLength(xfer, encType);
}

void DcmFile::Clear() {
  if (m_metaInfo) m_metaInfo->Clear();
  if (m_dataset) m_dataset->Clear();
}

const DcmStatus& DcmFile::Verify(bool autocorrect) {
  if (!m_metaInfo || !m_dataset) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  const DcmStatus& s = m_metaInfo->Verify(autocorrect);
  if (!s.IsGood()) return SetStatus(s);
  return SetStatus(m_dataset->Verify(autocorrect));
}

bool DcmFile::CanWriteXfer(int32_t newXfer, int32_t oldXfer) {
  return m_dataset ? m_dataset->CanWriteXfer(newXfer, oldXfer) : false;
}

void DcmFile::SetDataset(DcmDataset* dataset, bool owns) {
  if (m_ownsDataset && m_dataset != dataset) delete m_dataset;
  m_dataset = dataset;
  m_ownsDataset = owns ? 1 : 0;
}

DcmDataset* DcmFile::TakeDataset() {
  DcmDataset* d = m_dataset;
  m_dataset = nullptr;
  m_ownsDataset = 1;
  return d;
}

bool DcmFile::HasValidMetaInfo() const {
  if (!m_metaInfo) return false;
  auto has = [&](uint16_t e, int32_t vr) {
    DcmElement* el = m_metaInfo->FindElement(0x0002, e);
    return el && el->GetVRCode() == vr && el->GetLengthField() != 0;
  };
  return has(0x0000, EVR_UL) && has(0x0001, EVR_OB) && has(0x0002, EVR_UI) && has(0x0003, EVR_UI) &&
         has(0x0010, EVR_UI) && has(0x0012, EVR_UI);
}

void DcmFile::FillMetaInfo(int32_t xfer) {
  DcmMetaInfo* mi = m_metaInfo;
  // The element with the tag, created (with the VR) when missing; null when
  // one of another VR stands there.
  auto element = [&](uint16_t e, int32_t vr) -> DcmElement* {
    DcmElement* el = mi->FindElement(0x0002, e);
    if (!el) {
      DcmTag tag(0x0002, e, vr);
      DcmItem::NewDicomElement(tag, el);
      if (!el) return nullptr;
      mi->Insert(el, true);
    }
    return el->GetVRCode() == vr ? el : nullptr;
  };
  auto empty = [](DcmElement* el) { return el && el->GetLength(EXS_LittleEndianExplicit, 0) == 0; };

  element(0x0000, EVR_UL);
  if (DcmElement* v = element(0x0001, EVR_OB); empty(v)) {
    const uint8_t version[2] = {0x00, 0x01};
    static_cast<DcmOtherByteOtherWord*>(v)->PutUint8Array(version, 2);
  }
  if (DcmElement* v = element(0x0002, EVR_UI); empty(v)) {
    std::string sopClass = m_sopClassSource;
    if (m_defaultSource && m_dataset) m_dataset->FindString(0x0008, 0x0016, sopClass);
    v->PutString(sopClass.c_str());
  }
  if (DcmElement* v = element(0x0003, EVR_UI); empty(v)) {
    std::string instance;
    if (!(m_dataset && m_dataset->FindString(0x0008, 0x0018, instance) && !instance.empty())) {
      char uid[65];
      instance = DcmUID::GenerateUID(uid);
    }
    v->PutString(instance.c_str());
  }
  // The syntax being written, also when the file was read in another one.
  if (DcmElement* v = element(0x0010, EVR_UI)) v->PutString(DcmTransferSyntax(xfer).GetUID());
  if (DcmElement* v = element(0x0012, EVR_UI); empty(v)) {
    char uid[65];
    v->PutString(DcmUID::GetImplementationClassUID(uid));
  }
  if (DcmElement* v = element(0x0013, EVR_SH)) v->PutString(DcmUID::kImplementationVersionName);
  mi->ComputeGroupLengthAndPadding(EGL_withGL, EPD_noChange, EXS_LittleEndianExplicit, EET_UndefinedLength);
}

const DcmStatus& DcmFile::WriteFile(DcmIOBuffer& stream, int32_t xfer, int32_t encType, int32_t glenc,
                                    int32_t padenc, uint32_t padlen, uint32_t subPadlen, uint32_t instanceLength) {
  if (m_transferState == ERW_notInitialized || !m_metaInfo || !m_dataset) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (xfer == EXS_Unknown) xfer = m_dataset->GetSourceXfer();
  if (xfer == EXS_Unknown || !DcmTransferSyntax(xfer).IsKnown()) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.GetStatus() != DCM_NORMAL) return *m_status;
  if (m_transferState == ERW_ready) return *m_status;
  if (m_transferState == ERW_init) {
    if (m_updateMetaInfo) FillMetaInfo(xfer);
    m_metaInfo->TransferInit();
    m_dataset->TransferInit();
    m_transferState = ERW_inWork;
  }
  const DcmStatus& ms = m_metaInfo->Write(stream, EXS_LittleEndianExplicit, encType);
  if (ms != DCM_NORMAL) return SetStatus(ms);
  (void)glenc;
  (void)padenc;
  (void)padlen;
  (void)subPadlen;
  (void)instanceLength;
  const DcmStatus& ds = m_dataset->Write(stream, xfer, encType);
  if (ds != DCM_NORMAL) return SetStatus(ds);
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmFile::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  return WriteFile(stream, xfer, encType, EGL_recalcGL, EPD_noChange, 0, 0, 0);
}

const DcmStatus& DcmFile::Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.GetStatus() == DCM_NORMAL && stream.IsEnd() && m_transferState == ERW_init)
    return SetStatus(DCM_WARN_END_OF_STREAM);
  if (!m_metaInfo) m_metaInfo = new DcmMetaInfo();
  const DcmStatus& ms = m_metaInfo->Read(stream, xfer, glenc, maxReadLength);
  if (m_transferState == ERW_init) m_transferState = ERW_inWork;
  if (ms != DCM_NORMAL) return SetStatus(ms);
  int32_t dataXfer = EXS_Unknown;
  std::string uid;
  if (m_metaInfo->FindString(0x0002, 0x0010, uid)) dataXfer = DcmTransferSyntax(uid.c_str()).GetBit();
  if (!m_dataset) {
    m_dataset = new DcmDataset();
    m_ownsDataset = 1;
  }
  // The data set remembers its syntax itself; the meta group stays in the
  // meta information and never enters the data set.
  const DcmStatus& ds = m_dataset->Read(stream, dataXfer, glenc, maxReadLength);
  if (ds == DCM_WARN_END_OF_STREAM && m_dataset->Card() == 0) {
    // A file with meta information only.
    m_dataset->SetSourceXfer(dataXfer != EXS_Unknown ? dataXfer : EXS_LittleEndianExplicit);
    m_transferState = ERW_ready;
    return SetStatus(DCM_NORMAL);
  }
  if (ds == DCM_NORMAL) m_transferState = ERW_ready;
  return SetStatus(ds);
}
