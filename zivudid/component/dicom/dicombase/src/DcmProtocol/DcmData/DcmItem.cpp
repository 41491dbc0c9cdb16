#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteString.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

DcmItem::DcmItem() : DcmObject(DcmTag(0xFFFE, 0xE000, EVR_na), DCM_UNDEFINED_LENGTH) {}

DcmItem::DcmItem(const DcmTag& tag, uint32_t length) : DcmObject(tag, length) {}

DcmItem::DcmItem(const DcmItem& o) : DcmObject(o) {
  m_elements.reserve(o.m_elements.size());
  for (DcmElement* e : o.m_elements) m_elements.push_back(e->Clone());
}

DcmItem::~DcmItem() {
  for (DcmElement* e : m_elements) delete e;
}

void DcmItem::TransferInit() {
  DcmObject::TransferInit();
  m_startPosition = 0;
  m_lastElementComplete = true;
  m_current = 0;
  m_delimiterPending = false;
  for (DcmElement* e : m_elements) e->TransferInit();
}

void DcmItem::TransferEnd() {
  DcmObject::TransferEnd();
  for (DcmElement* e : m_elements) e->TransferEnd();
}

uint64_t DcmItem::GetLength(int32_t xfer, int32_t encType) {
  uint64_t sum = 0;
  for (DcmElement* e : m_elements) sum += e->CalcElementLength(xfer, encType);
  return sum;
}

uint64_t DcmItem::CalcElementLength(int32_t xfer, int32_t encType) {
  uint64_t l = 8 + GetLength(xfer, encType);
  if (encType == EET_UndefinedLength) l += 8;
  return l;
}

void DcmItem::Clear() {
  for (DcmElement* e : m_elements) delete e;
  m_elements.clear();
  m_current = 0;
}

void DcmItem::DetachAll() {
  m_elements.clear();
  m_current = 0;
}

DcmElement* DcmItem::GetElement(uint32_t index) const {
  return index < m_elements.size() ? m_elements[index] : nullptr;
}

const DcmStatus& DcmItem::Verify(bool autocorrect) {
  SetStatus(DCM_NORMAL);
  for (DcmElement* e : m_elements)
    if (e->Verify(autocorrect).IsError()) SetStatus(DCM_ERR_INVALID_VALUE);
  if (autocorrect) {
    uint64_t l = GetLength(EXS_LittleEndianImplicit, EET_UndefinedLength);
    m_length = l > 0xFFFFFFFEull ? DCM_UNDEFINED_LENGTH : static_cast<uint32_t>(l);
  }
  return *m_status;
}

bool DcmItem::CanWriteXfer(int32_t newXfer, int32_t oldXfer) {
  if (newXfer == EXS_Unknown) return false;
  for (DcmElement* e : m_elements)
    if (!e->CanWriteXfer(newXfer, oldXfer)) return false;
  return true;
}

DcmElement* DcmItem::FindElement(const DcmTag& tag) const { return FindElement(tag.GetGroup(), tag.GetElement()); }

DcmElement* DcmItem::FindElement(uint16_t group, uint16_t element) const {
  for (DcmElement* e : m_elements)
    if (e->GetGTag() == group && e->GetETag() == element) return e;
  return nullptr;
}

const DcmStatus& DcmItem::Insert(DcmElement* element, bool replace) {
  if (!element) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  uint32_t key = element->GetTag().GetKey();
  for (size_t i = m_elements.size(); i-- > 0;) {
    uint32_t k = m_elements[i]->GetTag().GetKey();
    if (k < key) {
      m_elements.insert(m_elements.begin() + static_cast<ptrdiff_t>(i + 1), element);
      return SetStatus(DCM_NORMAL);
    }
    if (k == key) {
      if (m_elements[i] == element) return SetStatus(DCM_NORMAL);
      if (!replace) return SetStatus(DCM_ERR_ILLEGAL_CALL);
      delete m_elements[i];
      m_elements[i] = element;
      return SetStatus(DCM_NORMAL);
    }
  }
  m_elements.insert(m_elements.begin(), element);
  return SetStatus(DCM_NORMAL);
}

DcmElement* DcmItem::Remove(const DcmTag& tag) {
  for (size_t i = 0; i < m_elements.size(); ++i) {
    if (m_elements[i]->GetTag() == tag) {
      DcmElement* e = m_elements[i];
      m_elements.erase(m_elements.begin() + static_cast<ptrdiff_t>(i));
      if (m_current > i) --m_current;
      return e;
    }
  }
  return nullptr;
}

DcmDataset* DcmItem::CloneAsDataset() const {
  DcmDataset* ds = new DcmDataset();
  for (DcmElement* e : m_elements) ds->Insert(e->Clone(), true);
  return ds;
}

DcmDataset* DcmItem::SplitAbove(const DcmTag& tag) {
  DcmDataset* ds = new DcmDataset();
  size_t i = 0;
  while (i < m_elements.size() && !(m_elements[i]->GetTag() > tag)) ++i;
  for (size_t j = i; j < m_elements.size(); ++j) ds->Insert(m_elements[j], false);
  bool moved = i < m_elements.size();
  m_elements.resize(i);
  if (!moved) {
    delete ds;
    return nullptr;
  }
  return ds;
}

// ---------------------------------------------------------------- conveniences

bool DcmItem::FindString(uint16_t group, uint16_t element, std::string& text) const {
  DcmElement* e = FindElement(group, element);
  if (!e) return false;
  char* t = nullptr;
  e->GetString(t);
  if (DcmByteString* bs = dynamic_cast<DcmByteString*>(e)) {
    text = bs->GetText();
    return true;
  }
  return false;
}

bool DcmItem::FindUint16(uint16_t group, uint16_t element, uint16_t& value) const {
  DcmUnsignedShort* e = dynamic_cast<DcmUnsignedShort*>(FindElement(group, element));
  return e && e->GetUint16(value).IsGood();
}

bool DcmItem::FindUint32(uint16_t group, uint16_t element, uint32_t& value) const {
  DcmUnsignedLong* e = dynamic_cast<DcmUnsignedLong*>(FindElement(group, element));
  return e && e->GetUint32(value).IsGood();
}

const DcmStatus& DcmItem::PutString(uint16_t group, uint16_t element, const char* text) {
  DcmElement* e = nullptr;
  const DcmStatus& s = NewDicomElement(DcmTag(group, element), e);
  if (!e) return SetStatus(s.IsError() ? s : DCM_ERR_ILLEGAL_CALL);
  e->PutString(text);
  if (e->GetStatus().IsError()) {
    const DcmStatus& es = e->GetStatus();
    delete e;
    return SetStatus(es);
  }
  return Insert(e, true);
}

const DcmStatus& DcmItem::PutUint16(uint16_t group, uint16_t element, uint16_t value) {
  DcmUnsignedShort* e = new DcmUnsignedShort(DcmTag(group, element, EVR_US), 0);
  e->PutUint16(value);
  return Insert(e, true);
}

const DcmStatus& DcmItem::PutUint32(uint16_t group, uint16_t element, uint32_t value) {
  DcmUnsignedLong* e = new DcmUnsignedLong(DcmTag(group, element, EVR_UL), 0);
  e->PutUint32(value);
  return Insert(e, true);
}

// ---------------------------------------------------------------- factory

const DcmStatus& DcmItem::NewDicomElement(const DcmTag& tagRecord, DcmElement*& element) {
  element = nullptr;
  const DcmTag& t = tagRecord;
  uint32_t len = t.GetLength();
  bool undefined = len == DCM_UNDEFINED_LENGTH;
  bool pixel = t.GetGroup() == 0x7FE0 && t.GetElement() == 0x0010;
  switch (t.GetVR().GetCode()) {
    case EVR_AE: element = new DcmApplicationEntity(t, len); break;
    case EVR_AS: element = new DcmAgeString(t, len); break;
    case EVR_AT: element = new DcmAttributeTag(t, len); break;
    case EVR_CS: element = new DcmCodeString(t, len); break;
    case EVR_DA: element = new DcmDate(t, len); break;
    case EVR_DS: element = new DcmDecimalString(t, len); break;
    case EVR_DT: element = new DcmDateTime(t, len); break;
    case EVR_FL: element = new DcmFloatingPointSingle(t, len); break;
    case EVR_FD: element = new DcmFloatingPointDouble(t, len); break;
    case EVR_IS: element = new DcmIntegerString(t, len); break;
    case EVR_LO: element = new DcmLongString(t, len); break;
    case EVR_LT: element = new DcmLongText(t, len); break;
    case EVR_PN: element = new DcmPersonName(t, len); break;
    case EVR_SH: element = new DcmShortString(t, len); break;
    case EVR_SL: element = new DcmSignedLong(t, len); break;
    case EVR_SQ: element = new DcmSequenceOfItems(t, len); break;
    case EVR_SS: element = new DcmSignedShort(t, len); break;
    case EVR_ST: element = new DcmShortText(t, len); break;
    case EVR_TM: element = new DcmTime(t, len); break;
    case EVR_UI: element = new DcmUniqueIdentifier(t, len); break;
    case EVR_UL: element = new DcmUnsignedLong(t, len); break;
    case EVR_UT: element = new DcmUnlimitedText(t, len); break;
    case EVR_US:
    case EVR_xs: element = new DcmUnsignedShort(t, len); break;
    case EVR_OB:
    case EVR_OW:
      if (pixel) element = new DcmPixelData(t, len);
      else if (!undefined) element = new DcmOtherByteOtherWord(t, len);
      else element = new DcmSequenceOfItems(t, len);
      break;
    case EVR_ox:
      if (pixel) element = new DcmPixelData(t, len);
      else if (!undefined) element = new DcmOtherByteOtherWord(t, len);
      else element = new DcmSequenceOfItems(t, len);
      break;
    case EVR_na:
      if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE0DD) return DCM_WARN_SEQUENCE_END;
      if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE00D) return DCM_WARN_ITEM_END;
      return DCM_ERR_NOT_AN_ITEM;
    default:
      if (!undefined) element = new DcmOtherByteOtherWord(t, len);
      else element = new DcmSequenceOfItems(t, len);
      break;
  }
  return element ? DCM_NORMAL : DCM_ERR_OUT_OF_MEMORY;
}

// ---------------------------------------------------------------- reading

const DcmStatus& DcmItem::ReadTagAndLength(DcmIOBuffer& stream, int32_t xfer, DcmTag& tag,
                                           uint32_t& headerBytes) {
  headerBytes = 0;
  DcmTransferSyntax ts(xfer);
  uint64_t avail = 0;
  if (!stream.GetAvailable(avail)) {
    DCM_ASSERT(stream.GetAvailable(avail));
    return SetStatus(DCM_ERR_INVALID_VALUE);
  }
  if (avail < (ts.IsExplicitVR() ? 6u : 4u)) return DCM_WARN_END_OF_STREAM;
  int32_t order = ts.GetByteOrder();
  if (order == EBO_unknown) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  uint8_t h[8];
  if (stream.Read(h, 4) != 4) return DCM_WARN_END_OF_STREAM;
  uint32_t bytes = 4;
  tag.Init(DcmLoad16(h, order), DcmLoad16(h + 2, order));
  bool na = tag.GetVR().GetCode() == EVR_na;
  if (ts.IsExplicitVR() && !na) {
    char vr[2];
    stream.Read(vr, 2);
    bytes += 2;
    tag.SetVR(DcmVR(vr));
  }
  uint32_t rest;
  if (ts.IsExplicitVR() && !na) rest = tag.GetVR().UsesExtendedLength() ? 6 : 2;
  else rest = 4;
  if (avail - bytes < rest) {
    stream.Seek(bytes, DcmIOBuffer::BACKWARD, true);
    return DCM_WARN_END_OF_STREAM;
  }
  uint32_t len;
  if (rest == 6) {
    stream.Read(h, 6);
    len = DcmLoad32(h + 2, order);
  } else if (rest == 2) {
    stream.Read(h, 2);
    len = DcmLoad16(h, order);
  } else {
    stream.Read(h, 4);
    len = DcmLoad32(h, order);
  }
  tag.SetLength(len);
  headerBytes = bytes + rest;
  return *m_status;
}

const DcmStatus& DcmItem::ReadElements(DcmIOBuffer& stream, int32_t xfer, int32_t glenc,
                                       uint32_t maxReadLength) {
  if (*m_status == DCM_NORMAL && m_transferState != ERW_ready) {
    if (m_transferState == ERW_init) {
      m_startPosition = stream.Tell();
      m_transferState = ERW_inWork;
      m_lastElementComplete = true;
      m_transferred = 0;
    }
    const DcmStatus* s = &DCM_NORMAL;
    DcmElement* current = m_lastElementComplete ? nullptr : (m_current < m_elements.size() ? m_elements[m_current] : nullptr);
    while (m_transferred < m_length || !m_lastElementComplete) {
      if (m_lastElementComplete || !current) {
        DcmTag tag;
        uint32_t headerBytes = 0;
        s = &ReadTagAndLength(stream, xfer, tag, headerBytes);
        if (s->IsError() || *s == DCM_WARN_END_OF_STREAM) break;
        DcmElement* elem = nullptr;
        s = &NewDicomElement(tag, elem);
        if (!elem) break;
        elem->TransferInit();
        m_lastElementComplete = false;
        s = &elem->Read(stream, xfer, glenc, maxReadLength);
        if (Insert(elem, false).IsError()) {
          // A duplicate tag: the first one stays, this one is dropped.
          delete elem;
          SetStatus(DCM_NORMAL);
          current = nullptr;
        } else {
          current = elem;
          for (size_t i = 0; i < m_elements.size(); ++i)
            if (m_elements[i] == elem) m_current = i;
        }
      } else {
        s = &current->Read(stream, xfer, glenc, maxReadLength);
      }
      if (*s == DCM_NORMAL) m_lastElementComplete = true;
      m_transferred = stream.Tell() - m_startPosition;
      if (s->IsError() || *s == DCM_WARN_ITEM_END || *s == DCM_WARN_SEQUENCE_END ||
          *s == DCM_WARN_END_OF_STREAM || stream.GetStatus() != DCM_NORMAL)
        break;
      // The stream holds the whole encoding: an element that could not
      // finish now never will, so the read ends instead of asking again.
      if (!m_lastElementComplete) {
        if (*s == DCM_NORMAL) s = &DCM_WARN_STREAM_INCOMPLETE;
        break;
      }
    }
    if (*s == DCM_NORMAL && (m_transferred < m_length || !m_lastElementComplete)) {
      s = stream.IsEnd() ? (m_lastElementComplete ? &DCM_WARN_END_OF_STREAM : &DCM_WARN_STREAM_INCOMPLETE)
                         : &DCM_WARN_STREAM_INCOMPLETE;
    } else if (*s == DCM_WARN_END_OF_STREAM && !m_lastElementComplete) {
      s = &DCM_WARN_STREAM_INCOMPLETE;
    }
    if (*s == DCM_WARN_ITEM_END || *s == DCM_WARN_END_OF_STREAM) s = &DCM_NORMAL;
    SetStatus(*s);
    if (*s == DCM_NORMAL) m_transferState = ERW_ready;
  }
  return *m_status;
}

const DcmStatus& DcmItem::Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength) {
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_init && m_length == 0) {
    m_transferState = ERW_ready;
    return SetStatus(DCM_NORMAL);
  }
  if (stream.IsEnd()) return SetStatus(DCM_WARN_END_OF_STREAM);
  return ReadElements(stream, xfer, glenc, maxReadLength);
}

// ---------------------------------------------------------------- writing

void DcmItem::InitElements() {
  for (DcmElement* e : m_elements) e->TransferInit();
  m_current = 0;
}

const DcmStatus& DcmItem::WriteElements(DcmIOBuffer& stream, int32_t xfer, int32_t encType, bool skipMetaGroup) {
  for (; m_current < m_elements.size(); ++m_current) {
    DcmElement* e = m_elements[m_current];
    if (skipMetaGroup && e->GetGTag() == 0x0002) continue;
    if (e->GetTransferState() == ERW_ready) continue;
    const DcmStatus& s = e->Write(stream, xfer, encType);
    if (s != DCM_NORMAL) return SetStatus(s);
  }
  return SetStatus(DCM_NORMAL);
}

const DcmStatus& DcmItem::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.GetStatus() != DCM_NORMAL) return SetStatus(stream.GetStatus());
  if (m_transferState == ERW_ready) return SetStatus(DCM_NORMAL);
  if (m_transferState == ERW_init) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (room < 8) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    uint64_t len = encType == EET_UndefinedLength ? DCM_UNDEFINED_LENGTH : GetLength(xfer, encType);
    if (len > 0xFFFFFFFEull && encType != EET_UndefinedLength) return SetStatus(DCM_ERR_INVALID_VALUE);
    m_length = static_cast<uint32_t>(len);
    uint32_t written = 0;
    DcmTag saved = m_tag;
    m_tag = DcmTag(0xFFFE, 0xE000, EVR_na);
    const DcmStatus& hs = WriteHeader(stream, xfer, len, written);
    m_tag = saved;
    if (hs.IsError()) return *m_status;
    InitElements();
    m_delimiterPending = false;
    m_transferState = ERW_inWork;
  }
  if (!m_delimiterPending) {
    if (WriteElements(stream, xfer, encType, false) != DCM_NORMAL) return *m_status;
    if (encType == EET_UndefinedLength) m_delimiterPending = true;
  }
  if (m_delimiterPending) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (room < 8) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    uint8_t d[8];
    int32_t order = DcmTransferSyntax(xfer).GetByteOrder();
    DcmStore16(d, 0xFFFE, order);
    DcmStore16(d + 2, 0xE00D, order);
    DcmStore32(d + 4, 0, order);
    if (stream.Write(d, 8) != 8) return SetStatus(DCM_ERR_WRITE_FAILED);
    m_delimiterPending = false;
  }
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}

// ---------------------------------------------------------------- group lengths

const DcmStatus& DcmItem::ComputeGroupLengthAndPadding(int32_t glenc, int32_t padenc, int32_t xfer,
                                                       int32_t encType, uint32_t padlen, uint32_t subPadlen,
                                                       uint32_t instanceLength) {
  if (padenc == EPD_withPadding && ((padlen & 1u) || (subPadlen & 1u))) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if ((glenc == EGL_withGL || glenc == EGL_recalcGL || padenc == EPD_withPadding) && xfer == EXS_Unknown)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if ((glenc == EGL_noChange && padenc == EPD_noChange) || m_elements.empty()) return SetStatus(DCM_NORMAL);

  // Sub-items first, then remove what is to be rebuilt.
  for (size_t i = 0; i < m_elements.size();) {
    DcmElement* e = m_elements[i];
    if (DcmSequenceOfItems* sq = dynamic_cast<DcmSequenceOfItems*>(e))
      sq->ComputeGroupLengthAndPadding(glenc, padenc, xfer, encType, subPadlen, subPadlen, instanceLength);
    bool drop = ((glenc == EGL_withoutGL || glenc == EGL_withGL) && e->GetETag() == 0x0000) ||
                (padenc != EPD_noChange && e->GetGTag() == 0xFFFC && e->GetETag() == 0xFFFC);
    if (drop) {
      delete e;
      m_elements.erase(m_elements.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  if (glenc == EGL_withGL || glenc == EGL_recalcGL) {
    DcmUnsignedLong* groupLength = nullptr;
    uint64_t sum = 0;
    int32_t currentGroup = -1;
    auto store = [&]() {
      if (groupLength) groupLength->PutUint32(static_cast<uint32_t>(sum));
    };
    for (size_t i = 0; i < m_elements.size(); ++i) {
      DcmElement* e = m_elements[i];
      if (static_cast<int32_t>(e->GetGTag()) != currentGroup) {
        store();
        groupLength = nullptr;
        sum = 0;
        currentGroup = e->GetGTag();
        if (e->GetETag() == 0x0000) {
          groupLength = dynamic_cast<DcmUnsignedLong*>(e);
          if (!groupLength || e->GetVRCode() != EVR_UL) {
            groupLength = new DcmUnsignedLong(DcmTag(e->GetGTag(), 0x0000, EVR_UL), 0);
            delete e;
            m_elements[i] = groupLength;
          }
          continue;
        }
        if (glenc == EGL_withGL) {
          groupLength = new DcmUnsignedLong(DcmTag(e->GetGTag(), 0x0000, EVR_UL), 0);
          m_elements.insert(m_elements.begin() + static_cast<ptrdiff_t>(i), groupLength);
          ++i;
          e = m_elements[i];
        }
      }
      sum += e->CalcElementLength(xfer, encType);
    }
    store();
  }
  if (padenc == EPD_withPadding && padlen > 0) {
    uint64_t total = Ident() == EIDENT_dataset ? CalcElementLength(xfer, encType) + instanceLength
                                               : GetLength(xfer, encType);
    if (total % padlen != 0) {
      DcmOtherByteOtherWord* pad = new DcmOtherByteOtherWord(DcmTag(0xFFFC, 0xFFFC, EVR_OB), 0);
      uint64_t header = pad->CalcElementLength(xfer, encType);
      uint64_t want = padlen - (total % padlen);
      while (want < header) want += padlen;
      uint64_t valueLength = want - header;
      if (valueLength) {
        std::vector<uint8_t> zeros(static_cast<size_t>(valueLength), 0);
        pad->PutUint8Array(zeros.data(), static_cast<uint32_t>(valueLength));
      }
      uint64_t padElementLength = pad->CalcElementLength(xfer, encType);
      Insert(pad, true);
      if (glenc == EGL_withGL || glenc == EGL_recalcGL) {
        if (DcmUnsignedLong* gl = dynamic_cast<DcmUnsignedLong*>(FindElement(0xFFFC, 0x0000))) {
          uint32_t v = 0;
          gl->GetUint32(v);
          gl->PutUint32(static_cast<uint32_t>(v + padElementLength));
        }
      }
    }
  }
  return SetStatus(DCM_NORMAL);
}

// ---------------------------------------------------------------- data set

DcmDataset::DcmDataset() : DcmItem(DcmTag(0xFFFE, 0xE000, EVR_na), DCM_UNDEFINED_LENGTH) {}

DcmDataset::DcmDataset(const DcmDataset& o) : DcmItem(o), m_sourceXfer(o.m_sourceXfer) {}

uint64_t DcmDataset::CalcElementLength(int32_t xfer, int32_t encType) {
  uint64_t sum = 0;
  for (DcmElement* e : m_elements)
    if (e->GetGTag() != 0x0002) sum += e->CalcElementLength(xfer, encType);
  return sum;
}

bool DcmDataset::CanWriteXfer(int32_t newXfer, int32_t oldXfer) {
  return DcmItem::CanWriteXfer(newXfer, m_sourceXfer != EXS_Unknown ? m_sourceXfer : oldXfer);
}

const DcmStatus& DcmDataset::Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength) {
  if (!DcmDict::Instance().IsLoaded()) return SetStatus(DCM_ERR_NO_DICTIONARY);
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.IsEnd() && m_transferState == ERW_init) return SetStatus(DCM_WARN_END_OF_STREAM);
  if (m_transferState == ERW_init) m_sourceXfer = xfer == EXS_Unknown ? DetectTransferSyntax(stream) : xfer;
  const DcmStatus& s = ReadElements(stream, m_sourceXfer, glenc, maxReadLength);
  if (s == DCM_NORMAL) {
    ComputeGroupLengthAndPadding(glenc, EPD_noChange, m_sourceXfer, EET_UndefinedLength);
    SetStatus(DCM_NORMAL);
    m_transferState = ERW_ready;
  }
  return *m_status;
}

const DcmStatus& DcmDataset::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (!DcmDict::Instance().IsLoaded()) return SetStatus(DCM_ERR_NO_DICTIONARY);
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (stream.GetStatus() != DCM_NORMAL) return SetStatus(stream.GetStatus());
  if (m_transferState == ERW_ready) return SetStatus(DCM_NORMAL);
  if (xfer == EXS_Unknown) xfer = m_sourceXfer;
  if (DcmTransferSyntax(xfer).GetByteOrder() == EBO_unknown) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_init) {
    ComputeGroupLengthAndPadding(EGL_recalcGL, EPD_noChange, xfer, encType);
    InitElements();
    m_transferState = ERW_inWork;
  }
  if (WriteElements(stream, xfer, encType, true) != DCM_NORMAL) return *m_status;
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}
