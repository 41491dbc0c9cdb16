/*
 * Turns a message into P-DATA PDUs and back. For sending, PDVs are queued with AddPDV or
 * AddBufferPDV, Prepare rewinds, and each Build call then fills the association's PDU buffer with
 * one fragment of the current PDV, returning DCM_WARN_STREAM_INCOMPLETE until the last one. For
 * receiving, Parse takes the fragments out of that same buffer, gathers them across PDUs and has
 * FinishData decode a command or data set once its last fragment is in. Both directions share the
 * PDV list, the current PDV and the context, so Reset must separate one message from the next.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"

#include <cstring>
#include <new>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"

using namespace DcmWire;

// The kind alone decides the type the pointer is cast back to, so it must match the object for as
// long as the PDV lives. Objects that are not owned, such as the receive stream, are left to their
// holder.
DcmPDV::~DcmPDV() {
  if (!m_owns || !m_object) return;
  if (m_kind == PDV_STREAM) delete static_cast<DcmIOBuffer*>(m_object);
  else delete static_cast<DcmObject*>(m_object);
}

DcmPDataPDU::~DcmPDataPDU() = default;

// Ownership passes only on success: after an error return the object still belongs to the caller,
// even when owns is true.
const DcmStatus& DcmPDataPDU::AddPDV(DcmObject* object, int32_t kind, bool owns, bool last) {
  m_lastFlag = last;
  if (!object || (kind != DcmPDV::PDV_COMMAND && kind != DcmPDV::PDV_DATASET)) return DCM_ERR_ILLEGAL_CALL;
  auto p = std::unique_ptr<DcmPDV>(new (std::nothrow) DcmPDV(kind, object, owns));
  if (!p) return DCM_ERR_OUT_OF_MEMORY;
  p->m_last = last;
  m_pdvs.push_back(std::move(p));
  return DCM_NORMAL;
}

// A stream already at its end is refused, so a queued stream has at least one byte to send. As
// with AddPDV, a refused stream stays with the caller.
const DcmStatus& DcmPDataPDU::AddBufferPDV(DcmIOBuffer* stream, bool owns, bool last, bool padEven) {
  m_lastFlag = last;
  if (!stream || stream->IsEnd()) return DCM_ERR_ILLEGAL_CALL;
  auto p = std::unique_ptr<DcmPDV>(new (std::nothrow) DcmPDV(DcmPDV::PDV_STREAM, stream, owns));
  if (!p) return DCM_ERR_OUT_OF_MEMORY;
  p->m_last = last;
  p->m_padEven = padEven;
  m_pdvs.push_back(std::move(p));
  return DCM_NORMAL;
}

// Commands are skipped because Build marks the end of a command as last whatever m_last says.
void DcmPDataPDU::SetLastFlag(bool last) {
  m_lastFlag = last;
  for (auto& p : m_pdvs)
    if (p->m_kind != DcmPDV::PDV_COMMAND) p->m_last = last;
}

// A null uid leaves the syntax at -1; Parse then fills it in from the accepted context when a
// fragment with this ID arrives.
void DcmPDataPDU::SetContext(uint8_t id, const char* uid) {
  m_contextID = id;
  m_transferSyntax = uid ? DcmTransferSyntax(uid).GetBit() : -1;
}

// Deletes the owned objects, so pointers obtained from GetCommandSet or GetDataset are invalid
// afterwards. Parse refuses further fragments once m_complete is set, and this is what clears it.
// m_receiveStream is kept for the next message.
void DcmPDataPDU::Reset() {
  m_pdvs.clear();
  m_contextID = 0;
  m_transferSyntax = -1;
  m_current = nullptr;
  m_currentIndex = 0;
  m_complete = false;
  m_rawBytes = 0;
  if (m_assoc) m_assoc->bytesInBuffer = 0;
}

DcmCmdSet* DcmPDataPDU::GetCommandSet() const {
  for (auto& p : m_pdvs)
    if (p->m_kind == DcmPDV::PDV_COMMAND) return static_cast<DcmCmdSet*>(p->m_object);
  return nullptr;
}

// Null while a received data set is still being collected, since its kind becomes PDV_DATASET only
// in FinishData, and also when the data goes to a stream.
DcmDataset* DcmPDataPDU::GetDataset() const {
  for (auto& p : m_pdvs)
    if (p->m_kind == DcmPDV::PDV_DATASET) return static_cast<DcmDataset*>(p->m_object);
  return nullptr;
}

// Restarts sending at the first PDV. Only commands and data sets are rewound; streams stay at
// their current position.
void DcmPDataPDU::Prepare() {
  m_current = nullptr;
  m_currentIndex = 0;
  m_rawBytes = 0;
  for (auto& p : m_pdvs)
    if (p->m_kind == DcmPDV::PDV_COMMAND || p->m_kind == DcmPDV::PDV_DATASET)
      static_cast<DcmObject*>(p->m_object)->TransferInit();
  if (m_assoc) m_assoc->bytesInBuffer = 0;
}

const DcmStatus& DcmPDataPDU::Build() {
  if (!m_current) {
    if (m_pdvs.empty()) return DCM_ERR_NO_PDV;
    m_currentIndex = 0;
    m_current = m_pdvs[0].get();
  }
  if (!m_assoc || !m_assoc->pduBuffer) return DCM_ERR_PDU_BUFFER_TOO_SMALL;
  if (m_contextID == 0) return DCM_ERR_ILLEGAL_CALL;
  uint32_t maxLen = m_assoc->maxPDULength < m_assoc->bufferSize ? m_assoc->maxPDULength : m_assoc->bufferSize;
  if (maxLen < 14) return DCM_ERR_PDU_BUFFER_TOO_SMALL;
  // 12 bytes go to the PDU header (6), the item length (4), the context ID and the control byte.
  // With a limit of 0x4000, 16384 - 12 leaves 16372 bytes for the fragment; rounding down keeps a
  // full fragment even.
  uint32_t room = (maxLen - 12) & ~1u;
  uint8_t* b = m_assoc->pduBuffer;
  uint32_t fragment = 0;
  bool finished = false;
  DcmPDV* pdv = m_current;
  if (pdv->m_kind == DcmPDV::PDV_COMMAND || pdv->m_kind == DcmPDV::PDV_DATASET) {
    DcmMemBuffer out(false, b + 12, room);
    // A command set is always implicit little endian, whatever syntax was negotiated for the data.
    int32_t xfer = pdv->m_kind == DcmPDV::PDV_COMMAND ? EXS_LittleEndianImplicit : m_transferSyntax;
    if (xfer == EXS_Unknown) return DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX;
    const DcmStatus& s = static_cast<DcmObject*>(pdv->m_object)->Write(out, xfer, EET_UndefinedLength);
    if (s.IsError()) return s;
    fragment = static_cast<uint32_t>(out.GetEnd());
    finished = s == DCM_NORMAL;
    // Nothing written and not finished means the next call would stand at the same place, so the
    // sender would loop forever.
    if (!finished && fragment == 0) return DCM_ERR_PDU_BUFFER_TOO_SMALL;
    m_rawBytes = 0;
  } else {
    DcmIOBuffer* in = static_cast<DcmIOBuffer*>(pdv->m_object);
    // Pixel data in memory is sent from where it lies rather than copied
    // into the PDU buffer first; the bytes on the wire are the same.
    uint64_t inPlace = 0;
    const uint8_t* lying = in->ReadInPlace(room, inPlace);
    fragment = static_cast<uint32_t>(lying ? inPlace : in->Read(b + 12, room));
    finished = in->IsEnd();
    if (lying && finished && pdv->m_padEven && ((m_rawBytes + fragment) & 1)) {
      // The pad byte must follow the data: this last piece goes through
      // the buffer after all.
      std::memcpy(b + 12, lying, fragment);
      lying = nullptr;
    }
    if (lying) {
      m_outside = lying;
      m_outsideLength = fragment;
    }
    if (!finished && fragment == 0) return DCM_ERR_CORRUPTED_DATA;
    // The count runs on across consecutive stream PDVs, so parity is that of the whole value.
    // Frames of 5 and 6 bytes, with padEven on the second only, total 11: the second fragment
    // grows to 7 and the count to 12.
    m_rawBytes += fragment;
    // Only the end of a value is padded: frames of odd size follow one
    // another without filler bytes between them.
    if (finished && pdv->m_padEven && (m_rawBytes & 1)) {
      b[12 + fragment] = 0;
      ++fragment;
      ++m_rawBytes;
    }
  }
  // The PDU length excludes its own 6-byte header, and the item length also excludes its own 4
  // bytes. A 100-byte fragment gives 106 here and 102 below.
  m_pduLength = fragment + 6;
  const DcmStatus& h = BuildHeader();
  if (!(h == DCM_NORMAL)) return h;
  Put32(b + 6, fragment + 2);
  b[10] = m_contextID;
  uint8_t mch = pdv->m_kind == DcmPDV::PDV_COMMAND ? 1 : 0;
  // Bit 0 marks a command, bit 1 the last fragment. A stream that ends without m_last leaves bit 1
  // clear, so the next PDV continues the same data set.
  if (finished && (pdv->m_kind == DcmPDV::PDV_COMMAND || pdv->m_last)) mch |= 2;
  b[11] = mch;
  // For data left in place only the 12 leading bytes are in the buffer, though m_pduLength counts
  // the data too.
  m_assoc->bytesInBuffer = static_cast<int32_t>(m_outside ? 12 : fragment + 12);
  if (finished) {
    ++m_currentIndex;
    if (m_currentIndex < m_pdvs.size()) {
      m_current = m_pdvs[m_currentIndex].get();
      return DCM_WARN_STREAM_INCOMPLETE;
    }
    m_current = nullptr;
    return DCM_NORMAL;
  }
  return DCM_WARN_STREAM_INCOMPLETE;
}

// Decodes what Parse collected for one PDV. Stream data was already written on arrival, so nothing
// remains to do; a command or data set that ends without a single byte is an error.
const DcmStatus& DcmPDataPDU::FinishData(DcmPDV* pdv) {
  if (pdv->m_kind == DcmPDV::PDV_STREAM) return DCM_NORMAL;
  if (pdv->m_collected.empty()) return DCM_ERR_ILLEGAL_CALL;
  int32_t xfer = pdv->m_kind == DcmPDV::PDV_COMMAND ? EXS_LittleEndianImplicit : m_transferSyntax;
  if (xfer == EXS_Unknown) return DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX;
  DcmMemBuffer in(true, pdv->m_collected.data(), pdv->m_collected.size());
  DcmDataset* ds = static_cast<DcmDataset*>(pdv->m_object);
  ds->TransferInit();
  const DcmStatus* s = &ds->Read(in, xfer, EGL_noChange, 4096);
  // The whole value is in memory: reaching its end is success; anything
  // left unread or half-read is corruption.
  if (*s == DCM_WARN_END_OF_STREAM) s = &DCM_NORMAL;
  if (*s == DCM_WARN_STREAM_INCOMPLETE || !in.IsEnd()) s = &DCM_ERR_CORRUPTED_DATA;
  ds->TransferEnd();
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<uint8_t>().swap(pdv->m_collected);
  pdv->m_done = true;
  if (pdv->m_kind == DcmPDV::PDV_COLLECTING) pdv->m_kind = DcmPDV::PDV_DATASET;
  return *s;
}

// Can be called for PDU after PDU of one message, as m_current and the collected bytes survive
// between calls. DCM_WARN_STREAM_INCOMPLETE asks for another PDU; other results end the message or
// report an error.
const DcmStatus& DcmPDataPDU::Parse() {
  const DcmStatus& h = ParseHeader();
  if (!(h == DCM_NORMAL)) return h;
  const uint8_t* b = m_assoc->pduBuffer;
  uint32_t end = m_pduLength + 6;
  uint32_t pos = 6;
  const DcmStatus* status = &DCM_NORMAL;
  while (pos < end) {
    if (end - pos < 6) return DCM_ERR_BAD_PDU_LENGTH;
    uint32_t itemLength = Get32(b + pos);
    // Comparing with the bytes left, rather than adding to pos, keeps a huge length from wrapping.
    // With a PDU length of 106, the first item may claim at most 102.
    if (itemLength < 2 || itemLength > end - pos - 4) return DCM_ERR_BAD_PDU_LENGTH;
    uint8_t id = b[pos + 4];
    uint8_t mch = b[pos + 5];
    const uint8_t* frag = b + pos + 6;
    uint32_t fragLen = itemLength - 2;
    pos += 4 + itemLength;
    bool isCommand = (mch & 1) != 0;
    bool isLast = (mch & 2) != 0;
    if (m_complete) return DCM_ERR_PROTOCOL;  // a second message in the same PDU
    // Command and data fragments may not interleave: one must reach its last fragment before the
    // other starts.
    if (m_current && (m_current->m_kind == DcmPDV::PDV_COMMAND) != isCommand) return DCM_ERR_PROTOCOL;
    if (!m_current) {
      if (isCommand) {
        if (GetCommandSet()) return DCM_ERR_PROTOCOL;
        DcmCmdSet* cmd = new (std::nothrow) DcmCmdSet();
        if (!cmd) return DCM_ERR_OUT_OF_MEMORY;
        m_pdvs.push_back(std::make_unique<DcmPDV>(DcmPDV::PDV_COMMAND, cmd, true));
      } else {
        if (!GetCommandSet()) return DCM_ERR_PROTOCOL;  // data before its command
        if (m_receiveStream) {
          m_pdvs.push_back(std::make_unique<DcmPDV>(DcmPDV::PDV_STREAM, m_receiveStream, false));
        } else {
          DcmDataset* ds = new (std::nothrow) DcmDataset();
          if (!ds) return DCM_ERR_OUT_OF_MEMORY;
          m_pdvs.push_back(std::make_unique<DcmPDV>(DcmPDV::PDV_COLLECTING, ds, true));
        }
      }
      m_current = m_pdvs.back().get();
    }
    // A message on a context that was never accepted has no syntax to be
    // read in: the peer breaks the association's terms.
    const char* ts = m_assoc->FindAcceptedTransferSyntax(id);
    if (!ts) return DCM_ERR_NO_PRESENTATION_CONTEXT;
    // The first fragment fixes the context, and later ones must carry the same ID.
    if (m_contextID == 0 || (m_transferSyntax == -1 && m_contextID == id)) {
      m_contextID = id;
      m_transferSyntax = DcmTransferSyntax(ts).GetBit();
    } else if (id != m_contextID) {
      return DCM_ERR_INVALID_VALUE;
    }
    if (m_current->m_kind == DcmPDV::PDV_STREAM) {
      if (fragLen && static_cast<DcmIOBuffer*>(m_current->m_object)->Write(frag, fragLen) != fragLen)
        return DCM_ERR_WRITE_FAILED;
    } else {
      // Bound what a peer can make us hold: nothing beyond what the data
      // layer could ever address.
      if (m_current->m_collected.size() + fragLen > 0xFFFFFFF0u) return DCM_ERR_OUT_OF_MEMORY;
      try {
        m_current->m_collected.insert(m_current->m_collected.end(), frag, frag + fragLen);
      } catch (const std::bad_alloc&) {
        return DCM_ERR_OUT_OF_MEMORY;
      }
    }
    if (!isLast) continue;
    DcmPDV* done = m_current;
    m_current = nullptr;
    const DcmStatus& f = FinishData(done);
    if (isCommand) {
      // Even a warning fails a command, while a data set's warning is passed on to the caller as
      // the final status.
      if (!(f == DCM_NORMAL)) return DCM_ERR_PROTOCOL;
      // A command that announces no data set completes the message by itself; otherwise the loop
      // goes on to expect data.
      if (!DcmCmd::HasDataSet(*static_cast<DcmCmdSet*>(done->m_object))) m_complete = true;
    } else {
      status = &f;
      m_complete = true;
      if (f.IsError()) return f;
    }
  }
  if (!m_complete) return DCM_WARN_STREAM_INCOMPLETE;
  return *status;
}

// AR_7 sends data during release just as DT_1 does normally, while AR_6 needs no transfer here.
const DcmStatus& DcmPDataPDU::DoAction(int32_t action) {
  switch (action) {
    case DT_1:
    case AR_7: return BuildAndSend();
    case DT_2: return RecvNextPDU();
    case AR_6: return DCM_NORMAL;
    default: return DCM_ERR_UNEXPECTED_EVENT;
  }
}
