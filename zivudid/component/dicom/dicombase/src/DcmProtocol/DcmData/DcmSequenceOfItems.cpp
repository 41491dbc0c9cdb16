#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmByteOrder.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

namespace {
thread_local int t_sequenceDepth = 0;

struct DepthGuard {
  DepthGuard() { ++t_sequenceDepth; }
  ~DepthGuard() { --t_sequenceDepth; }
};

DcmObject* CloneObject(const DcmObject* o) {
  if (const DcmItem* item = dynamic_cast<const DcmItem*>(o)) return item->Clone();
  if (const DcmElement* e = dynamic_cast<const DcmElement*>(o)) return e->Clone();
  return nullptr;
}
}  // namespace

DcmSequenceOfItems::DcmSequenceOfItems(const DcmTag& tag, uint32_t length) : DcmElement(tag, length) {}

DcmSequenceOfItems::DcmSequenceOfItems(const DcmSequenceOfItems& o) : DcmElement(o.m_tag, o.m_length) {
  for (DcmObject* i : o.m_items)
    if (DcmObject* c = CloneObject(i)) m_items.push_back(c);
}

DcmSequenceOfItems::~DcmSequenceOfItems() {
  for (DcmObject* i : m_items) delete i;
}

void DcmSequenceOfItems::TransferInit() {
  DcmElement::TransferInit();
  m_current = 0;
  m_lastItemComplete = true;
  m_startPosition = 0;
  m_delimiterPending = false;
  for (DcmObject* i : m_items) i->TransferInit();
}

void DcmSequenceOfItems::TransferEnd() {
  DcmElement::TransferEnd();
  for (DcmObject* i : m_items) i->TransferEnd();
}

uint64_t DcmSequenceOfItems::GetLength(int32_t xfer, int32_t encType) {
  uint64_t sum = 0;
  for (DcmObject* i : m_items) sum += i->CalcElementLength(xfer, encType);
  return sum;
}

uint64_t DcmSequenceOfItems::CalcElementLength(int32_t xfer, int32_t encType) {
  DcmTransferSyntax ts(xfer);
  uint64_t l = (ts.IsExplicitVR() ? 12 : 8) + GetLength(xfer, encType);
  if (encType == EET_UndefinedLength) l += 8;
  return l;
}

void DcmSequenceOfItems::Clear() {
  for (DcmObject* i : m_items) delete i;
  m_items.clear();
  m_current = 0;
  m_length = 0;
}

const DcmStatus& DcmSequenceOfItems::Verify(bool autocorrect) {
  SetStatus(DCM_NORMAL);
  for (DcmObject* i : m_items)
    if (i->Verify(autocorrect).IsError()) SetStatus(DCM_ERR_INVALID_VALUE);
  if (autocorrect) {
    uint64_t l = GetLength(EXS_LittleEndianImplicit, EET_UndefinedLength);
    m_length = l > 0xFFFFFFFEull ? DCM_UNDEFINED_LENGTH : static_cast<uint32_t>(l);
  }
  return *m_status;
}

bool DcmSequenceOfItems::CanWriteXfer(int32_t newXfer, int32_t oldXfer) {
  if (newXfer == EXS_Unknown) return false;
  for (DcmObject* i : m_items)
    if (!i->CanWriteXfer(newXfer, oldXfer)) return false;
  return true;
}

DcmItem* DcmSequenceOfItems::GetItem(uint32_t index) const {
  return index < m_items.size() ? dynamic_cast<DcmItem*>(m_items[index]) : nullptr;
}

const DcmStatus& DcmSequenceOfItems::Append(DcmItem* item) { return AppendObject(item); }

const DcmStatus& DcmSequenceOfItems::AppendObject(DcmObject* item) {
  if (!item) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  m_items.push_back(item);
  return SetStatus(DCM_NORMAL);
}

DcmObject* DcmSequenceOfItems::RemoveItem(uint32_t index) {
  if (index >= m_items.size()) return nullptr;
  DcmObject* o = m_items[index];
  m_items.erase(m_items.begin() + index);
  return o;
}

DcmElement* DcmSequenceOfItems::FindInItems(const DcmTag& tag) {
  for (DcmObject* o : m_items) {
    if (*m_status != DCM_NORMAL) break;
    if (DcmItem* item = dynamic_cast<DcmItem*>(o))
      if (DcmElement* e = item->FindElement(tag)) return e;
  }
  return nullptr;
}

const DcmStatus& DcmSequenceOfItems::ComputeGroupLengthAndPadding(int32_t glenc, int32_t padenc, int32_t xfer,
                                                                  int32_t encType, uint32_t padlen,
                                                                  uint32_t subPadlen, uint32_t instanceLength) {
  SetStatus(DCM_NORMAL);
  for (DcmObject* o : m_items)
    if (DcmItem* item = dynamic_cast<DcmItem*>(o)) {
      const DcmStatus& s =
          item->ComputeGroupLengthAndPadding(glenc, padenc, xfer, encType, padlen, subPadlen, instanceLength);
      if (s.IsError()) SetStatus(s);
    }
  return *m_status;
}

const DcmStatus& DcmSequenceOfItems::CreateItem(const DcmTag& t, DcmObject*& item) {
  item = nullptr;
  if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE000) {
    item = new DcmItem(t, t.GetLength());
    if (t.GetVR().GetCode() != EVR_na) return DCM_ERR_INVALID_VALUE;
    return DCM_NORMAL;
  }
  if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE0DD) return DCM_WARN_SEQUENCE_END;
  if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE00D) return DCM_WARN_ITEM_END;
  return DCM_ERR_NOT_AN_ITEM;
}

const DcmStatus& DcmSequenceOfItems::Read(DcmIOBuffer& stream, int32_t xfer, int32_t glenc, uint32_t maxReadLength) {
  if (m_transferState == ERW_notInitialized || stream.GetStatus() != DCM_NORMAL)
    return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return *m_status;
  if (m_transferState == ERW_init && m_length == 0) {
    m_transferState = ERW_ready;
    return SetStatus(DCM_NORMAL);
  }
  if (stream.IsEnd()) return SetStatus(DCM_WARN_END_OF_STREAM);
  if (t_sequenceDepth >= kDcmMaxSequenceDepth) return SetStatus(DCM_ERR_CORRUPTED_DATA);
  DepthGuard guard;
  // An element of unknown VR and undefined length holds a sequence whose
  // content is Implicit VR Little Endian whatever the data set is in; once
  // read it is a sequence like any other.
  const bool unknownVR = GetVRCode() == EVR_UN && m_length == DCM_UNDEFINED_LENGTH;
  if (unknownVR) xfer = EXS_LittleEndianImplicit;
  int32_t order = DcmTransferSyntax(xfer).GetByteOrder();
  if (order == EBO_unknown) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_init) {
    m_startPosition = stream.Tell();
    m_transferState = ERW_inWork;
    m_lastItemComplete = true;
    m_transferred = 0;
  }
  const DcmStatus* s = &DCM_NORMAL;
  while (m_transferred < m_length || !m_lastItemComplete) {
    if (m_lastItemComplete) {
      uint64_t avail = 0;
      if (!stream.GetAvailable(avail) || avail < 8) {
        s = &DCM_WARN_END_OF_STREAM;
        break;
      }
      uint8_t h[8];
      stream.Read(h, 8);
      DcmTag tag(DcmLoad16(h, order), DcmLoad16(h + 2, order));
      tag.SetLength(DcmLoad32(h + 4, order));
      DcmObject* item = nullptr;
      s = &CreateItem(tag, item);
      if (s->IsError()) {
        delete item;
        break;
      }
      if (!item) {
        m_transferred = stream.Tell() - m_startPosition;
        if (*s == DCM_WARN_SEQUENCE_END) break;
        continue;  // a stray item delimiter
      }
      m_items.push_back(item);
      m_current = m_items.size() - 1;
      item->TransferInit();
      m_lastItemComplete = false;
      s = &item->Read(stream, xfer, glenc, maxReadLength);
    } else {
      s = &m_items[m_current]->Read(stream, xfer, glenc, maxReadLength);
    }
    if (*s == DCM_NORMAL) m_lastItemComplete = true;
    m_transferred = stream.Tell() - m_startPosition;
    if (s->IsError() || *s == DCM_WARN_SEQUENCE_END || *s == DCM_WARN_END_OF_STREAM ||
        stream.GetStatus() != DCM_NORMAL)
      break;
    if (!m_lastItemComplete) {
      // An item that cannot go on in a stream holding the whole encoding.
      s = &DCM_WARN_STREAM_INCOMPLETE;
      break;
    }
  }
  if (*s == DCM_NORMAL && (m_transferred < m_length || !m_lastItemComplete)) s = &DCM_WARN_STREAM_INCOMPLETE;
  if (*s == DCM_WARN_SEQUENCE_END) s = &DCM_NORMAL;
  SetStatus(*s);
  if (*s == DCM_NORMAL) {
    m_transferState = ERW_ready;
    if (unknownVR) m_tag.SetVR(DcmVR(EVR_SQ));
  }
  return *m_status;
}

const DcmStatus& DcmSequenceOfItems::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (m_transferState == ERW_notInitialized) return SetStatus(DCM_ERR_ILLEGAL_CALL);
  if (m_transferState == ERW_ready) return SetStatus(DCM_NORMAL);
  if (stream.GetStatus() != DCM_NORMAL) return SetStatus(stream.GetStatus());
  if (m_transferState == ERW_init) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (room < 12) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    uint64_t len = encType == EET_UndefinedLength ? DCM_UNDEFINED_LENGTH : GetLength(xfer, encType);
    if (len > 0xFFFFFFFEull && encType != EET_UndefinedLength) return SetStatus(DCM_ERR_INVALID_VALUE);
    m_length = static_cast<uint32_t>(len);
    // Sequences always carry the 32-bit length in explicit VR, whatever VR
    // (SQ, or OB/OW/UN of undefined length) they were read with.
    DcmVR saved = m_tag.GetVR();
    if (!saved.UsesExtendedLength()) m_tag.SetVR(DcmVR(EVR_SQ));
    uint32_t written = 0;
    const DcmStatus& hs = WriteHeader(stream, xfer, len, written);
    m_tag.SetVR(saved);
    if (hs.IsError()) return *m_status;
    for (DcmObject* i : m_items) i->TransferInit();
    m_current = 0;
    m_delimiterPending = false;
    m_transferState = ERW_inWork;
  }
  if (!m_delimiterPending) {
    for (; m_current < m_items.size(); ++m_current) {
      DcmObject* item = m_items[m_current];
      if (item->GetTransferState() == ERW_ready) continue;
      const DcmStatus& s = item->Write(stream, xfer, encType);
      if (s != DCM_NORMAL) return SetStatus(s);
    }
    if (encType == EET_UndefinedLength) m_delimiterPending = true;
  }
  if (m_delimiterPending) {
    uint64_t room = 0;
    stream.GetAvailable(room);
    if (room < 8) return SetStatus(DCM_WARN_STREAM_INCOMPLETE);
    uint8_t d[8];
    int32_t order = DcmTransferSyntax(xfer).GetByteOrder();
    DcmStore16(d, 0xFFFE, order);
    DcmStore16(d + 2, 0xE0DD, order);
    DcmStore32(d + 4, 0, order);
    if (stream.Write(d, 8) != 8) return SetStatus(DCM_ERR_WRITE_FAILED);
    m_delimiterPending = false;
  }
  m_transferState = ERW_ready;
  return SetStatus(DCM_NORMAL);
}

// ---------------------------------------------------------------- pixel sequence

DcmPixelSequence::DcmPixelSequence(const DcmTag& tag, uint32_t length) : DcmSequenceOfItems(tag, length) {}

DcmPixelSequence::~DcmPixelSequence() = default;

uint64_t DcmPixelSequence::CalcElementLength(int32_t xfer, int32_t encType) {
  uint64_t l = 12 + GetLength(xfer, encType);
  if (m_length == DCM_UNDEFINED_LENGTH || encType == EET_UndefinedLength) l += 8;
  return l;
}

bool DcmPixelSequence::CanWriteXfer(int32_t newXfer, int32_t) { return newXfer != EXS_Unknown && newXfer == m_xfer; }

DcmElement* DcmPixelSequence::Clone() const {
  DcmPixelSequence* c = new DcmPixelSequence(m_tag, m_length);
  for (DcmObject* o : m_items)
    if (DcmPixelItem* p = dynamic_cast<DcmPixelItem*>(o)) c->m_items.push_back(p->Clone());
  c->m_xfer = m_xfer;
  c->m_offsets = m_offsets;
  return c;
}

const DcmStatus& DcmPixelSequence::CreateItem(const DcmTag& t, DcmObject*& item) {
  item = nullptr;
  if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE000) {
    if (t.GetLength() == DCM_UNDEFINED_LENGTH) return DCM_ERR_BAD_PIXEL_SEQUENCE;
    item = new DcmPixelItem(DcmTag(0xFFFE, 0xE000, EVR_na), t.GetLength());
    return DCM_NORMAL;
  }
  if (t.GetGroup() == 0xFFFE && t.GetElement() == 0xE0DD) return DCM_WARN_SEQUENCE_END;
  return DCM_ERR_BAD_PIXEL_SEQUENCE;
}

const DcmStatus& DcmPixelSequence::Write(DcmIOBuffer& stream, int32_t xfer, int32_t encType) {
  if (!CanWriteXfer(xfer, m_xfer)) return SetStatus(DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX);
  // Encapsulated pixel data always has undefined length with its delimiter;
  // the fragments keep their own lengths.
  if (m_transferState == ERW_init) m_tag.SetVR(DcmVR(EVR_OB));
  return DcmSequenceOfItems::Write(stream, xfer, EET_UndefinedLength);
}

const DcmStatus& DcmPixelSequence::AddOffsetTable() {
  DcmPixelItem* table = new DcmPixelItem(DcmTag(0xFFFE, 0xE000, EVR_OB), 0);
  const DcmStatus& s = table->BuildOffsetTable(m_offsets);
  if (s.IsError()) {
    delete table;
    return SetStatus(s);
  }
  m_items.insert(m_items.begin(), table);
  return SetStatus(DCM_NORMAL);
}

uint32_t DcmPixelSequence::FragmentCount() const { return static_cast<uint32_t>(m_items.size()); }

DcmPixelItem* DcmPixelSequence::GetFragment(uint32_t index) const {
  return index < m_items.size() ? dynamic_cast<DcmPixelItem*>(m_items[index]) : nullptr;
}
