/*
 * Runs one basic print job over an open association, as the side that sends the requests.
 * DIMSE_printUser fixes the presentation context, asks for the printer's state and creates the
 * film session; a loop then creates film boxes, fills their image boxes and prints them. Requests
 * go through Exchange, which sends, receives and lets ParseRsp check the answer, and a response
 * can be read only until the shared P-DATA PDU is reset. m_status is shared too: Notify replaces
 * it with the listener's answer, so a listener can end the run between steps.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmDataStruct.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {
// PrepareImage refuses an object of this SOP class in the same way as a multi-frame image, so it
// is passed over instead of ending the job.
const char* const kComprehensiveSR = "1.2.840.10008.5.1.4.1.1.88.33";
// A peer that keeps sending event reports instead of the awaited response
// cannot hold the run forever.
const int kMaxEventsPerResponse = 64;
// UIDs are at most 64 characters (PS3.5); a longer one from a peer is not
// a UID and would not fit the records.
const size_t kMaxUID = 64;

// The value of a text element without its padding; false when absent.
bool Text(const DcmItem& item, uint16_t group, uint16_t element, std::string& text) {
  text.clear();
  if (!item.FindString(group, element, text)) return false;
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  // An element holding nothing but padding gives true with an empty text, which is why callers
  // that need a value also test empty().
  return true;
}

// An element that, when present with text, must hold the value named.
bool TextIsOrEmpty(const DcmItem& item, uint16_t group, uint16_t element, const char* want) {
  std::string t;
  // Absent and blank both pass, because a response may leave out the UIDs it merely echoes. Only a
  // value that contradicts the request counts as wrong.
  if (!Text(item, group, element, t) || t.empty()) return true;
  return t == want;
}

void PutText(DcmItem& item, uint16_t group, uint16_t element, const std::string& text) {
  item.PutString(group, element, text.c_str());
}

void PutDecimal(DcmItem& item, uint16_t group, uint16_t element, uint16_t value) {
  // The longest value, 65535, takes five digits and a terminator, so it is never cut.
  char text[8];
  std::snprintf(text, sizeof(text), "%u", static_cast<unsigned>(value));
  item.PutString(group, element, text);
}

// The clone does not depend on the source data set, which is reset or destroyed soon after. When
// the source lacks the element, the target keeps the value it had, so m_result can still hold one
// from an earlier exchange.
void CopyElement(const DcmItem& from, DcmItem& to, uint16_t group, uint16_t element) {
  if (DcmElement* e = from.FindElement(group, element)) to.Insert(e->Clone(), true);
}

// The type test has to come before the cast: the data set comes from the peer, and static_cast
// would not notice an element of another kind. Null stands for both an absent element and one that
// is no sequence.
DcmSequenceOfItems* Sequence(const DcmItem& item, uint16_t group, uint16_t element) {
  DcmElement* e = item.FindElement(group, element);
  if (!e || e->Ident() != EIDENT_sequence) return nullptr;
  return static_cast<DcmSequenceOfItems*>(e);
}

// The pixel data element of an image item: it refers to the frame buffer,
// which outlives the request data set.
DcmPixelData* PixelDataOver(uint8_t* buffer, uint32_t length) {
  DcmPixelData* pd = new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0);
  // DICOM values have an even length. A grey picture of 512 x 512 bytes gives 262144 and is
  // referred to in place, while one of 3 x 3 gives 9 and takes the first branch.
  if (length & 1u) {
    // An odd value is sent padded; it cannot refer to the buffer then.
    pd->PutUint8Array(buffer, length);
  } else {
    DcmImageFrame frame;
    frame.words[2] = length;
    frame.data = buffer;
    pd->SetImageFrame(frame, false);
  }
  return pd;
}

// The sample count is a parameter of its own because the grayscale item states 1 even when the
// source picture had 3. The photometric interpretation is the one the record already holds;
// PrepareImage does not set it from the image.
void PutImageAttributes(DcmItem& item, const DcmPrintImageInfo& info, uint16_t samples) {
  item.PutUint16(0x0028, 0x0002, samples);
  item.PutString(0x0028, 0x0004, info.photometric.c_str());
  item.PutUint16(0x0028, 0x0010, info.rows);
  item.PutUint16(0x0028, 0x0011, info.columns);
  item.PutUint16(0x0028, 0x0100, info.bitsAllocated);
  item.PutUint16(0x0028, 0x0101, info.bitsStored);
  item.PutUint16(0x0028, 0x0102, info.highBit);
}
}  // namespace

DcmPrintSCU::DcmPrintSCU() : m_status(&DCM_UNKNOWN) {
  m_memHandle = DcmPALFactory()->CreateMemoryHandle();
  DCM_ASSERT(m_memHandle);
  m_result = new DcmDataset();
}

DcmPrintSCU::~DcmPrintSCU() {
  if (m_memHandle) {
    // Both buffers are freed through m_memHandle, so this has to happen before the handle is
    // released.
    if (m_frame) m_memHandle->Free(m_frame);
    if (m_scratch) m_memHandle->Free(m_scratch);
    DcmPALFactory()->ReleaseMemoryHandle(m_memHandle);
  }
  delete m_result;
}

// The command set is reached through the P-DATA PDU, so callers take what they need from it before
// the next Reset().
DcmCmdSet* DcmPrintSCU::Response() const {
  DcmPDataPDU* p = GetPDataPDU();
  return p ? p->GetCommandSet() : nullptr;
}

DcmDataset* DcmPrintSCU::ResponseDataset() const {
  DcmPDataPDU* p = GetPDataPDU();
  return p ? p->GetDataset() : nullptr;
}

// The shares of a full run add up to 100: 5 for the context, 5 for the printer state, 10 for the
// session, 70 spread over the images and 10 for the end. Without a listener m_status stays as the
// caller set it.
void DcmPrintSCU::Notify(double share) {
  m_progress = share;
  if (m_notify) m_status = &m_notify->Notify(this);
}

// Reports something outside the normal steps with a share of 0, so that the total is not
// disturbed, and then restores m_progress. The listener's answer still lands in m_status; callers
// that must not lose their status save and restore it themselves.
void DcmPrintSCU::NotifyAside() {
  double saved = m_progress;
  Notify(0);
  m_progress = saved;
}

// The buffer is reused only for exactly the same size, so a run of equal pictures allocates once.
// Old contents are not carried over to a new buffer. After a failed allocation the size is 0, and
// the next call tries again.
bool DcmPrintSCU::ReserveScratchBuffer(uint32_t size) {
  if (size == 0 || !m_memHandle) return false;
  if (m_scratch && m_scratchSize == size) return true;
  if (m_scratch) m_memHandle->Free(m_scratch);
  m_scratch = static_cast<uint8_t*>(m_memHandle->Alloc(size));
  m_scratchSize = m_scratch ? size : 0;
  return m_scratch != nullptr;
}

// ------------------------------------------------------------ the run

const DcmStatus& DcmPrintSCU::DIMSE_printUser(const char* transferSyntaxUID) {
  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser,Begin Excute Print SCU process.\n");
  // m_result gathers printer and patient attributes during the run; clearing it keeps those of an
  // earlier job out.
  m_result->Clear();
  m_status = &DCM_UNKNOWN;
  if (!m_param) return Keep(DCM_ERR_ILLEGAL_PARAMETER);
  // An unknown print level is refused before anything exists on the printer.
  if (m_param->m_printLevel != 0 && m_param->m_printLevel != 1) return Keep(DCM_ERR_ILLEGAL_CALL);
  const DcmStatus& c = CollectAcceptedPrintSOPs();
  if (c.IsError()) return Keep(c);

  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser, Prepare param.\n");
  // A null or empty syntax falls back to implicit VR little endian. The syntax and context ID
  // settled here are used by each later Exchange, so this has to come before the first request.
  m_transferSyntax = transferSyntaxUID && *transferSyntaxUID ? transferSyntaxUID : DcmUID::kImplicitVRLittleEndian;
  m_status = &FindRequestedContext(m_transferSyntax, m_contextID, true);
  // With a listener, its answer takes the place of the step's own status, and the test below acts
  // on that answer. The same pattern follows each of the next steps.
  Notify(5);
  if (m_status->IsError()) return *m_status;

  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser, Get printer state info\n");
  m_status = &GetPrinterStatus();
  Notify(5);
  if (m_status->IsError()) return *m_status;

  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser, Create Film Session.\n");
  m_status = &createFilmSession();
  Notify(10);
  if (m_status->IsError()) return *m_status;

  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser, Create FilmBox.\n");
  const DcmStatus& f = handleMultiFilmBox();
  if (f.IsError()) {
    // The session already exists on the printer, so it is deleted before leaving. The result of
    // this delete is ignored, and the caller gets the error that stopped the films.
    DeleteInstance(m_param->m_filmSessionUID, kFilmSessionClass);
    return Keep(f);
  }
  // At level 1 the film boxes were only created so far, and this one N-ACTION prints them all with
  // the session. At level 0 PrintFilmBox has already printed each one.
  if (m_param->m_printLevel == 1) {
    const DcmStatus& a = ActionInstance(m_param->m_filmSessionUID, kFilmSessionClass);
    if (a.IsError()) return a;
  }
  const DcmStatus& d = DeleteInstance(m_param->m_filmSessionUID, kFilmSessionClass);
  if (d.IsError()) return d;
  Notify(10);
  DcmNetLog::Trace("DcmPrintSCU::DIMSE_printUser, End Excute Print SCU process. \n");
  // The last Notify may have changed m_status, so the listener also has a say in the final result.
  return *m_status;
}

// Works out which optional print services the peer accepted. The accept PDU lists only context
// IDs, so the abstract syntax behind each one is looked up in the request PDU. Bits are added to
// m_acceptedPrintSOPs and none is cleared here.
const DcmStatus& DcmPrintSCU::CollectAcceptedPrintSOPs() {
  DcmAssocRQPDU* rq = static_cast<DcmAssocRQPDU*>(GetPDU(1));
  DcmAssocACPDU* ac = static_cast<DcmAssocACPDU*>(GetPDU(2));
  if (!rq || !ac || !IsAssociated()) return DCM_ERR_ILLEGAL_CALL;
  static const struct {
    const char* uid;
    uint16_t bit;
  } kBits[] = {
      {"1.2.840.10008.5.1.1.15", DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_ANNOTATION},
      {"1.2.840.10008.5.1.1.14", DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_PRINT_JOB},
      {"1.2.840.10008.5.1.1.24", DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_OVERLAY_BOX},
      {"1.2.840.10008.5.1.1.23", DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_PRESENTATION_LUT},
      {"1.2.840.10008.5.1.1.16.376", DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_PRINTER_CONFIG},
  };
  for (uint8_t id : ac->GetAcceptedContextIDs()) {
    // Presentation context IDs are odd numbers from 1 up, so 0 names no context.
    if (id == 0) continue;
    const char* as = rq->GetAbstractSyntax(id);
    if (!as) continue;
    for (const auto& b : kBits)
      if (std::strcmp(as, b.uid) == 0)
        m_param->m_acceptedPrintSOPs = static_cast<uint16_t>(m_param->m_acceptedPrintSOPs | b.bit);
  }
  return DCM_NORMAL;
}

// ------------------------------------------------------- the exchanges

const DcmStatus& DcmPrintSCU::Receive() { return ReceiveMessage(0, 0); }

// Sends one request and waits for its answer. The command must carry the latest message ID,
// because ParseRsp compares the answer with m_messageID. After a good return the response is still
// in the PDU, where Response() and ResponseDataset() find it.
const DcmStatus& DcmPrintSCU::Exchange(DcmCmdSet& cmd, DcmDataset* data, uint16_t expectedField,
                                       const char* sentLine) {
  DcmPDataPDU* p = GetPDataPDU();
  if (!p) return DCM_ERR_PROTOCOL;
  // The PDU still holds the previous response; without this reset the new parts would be added to
  // it.
  p->Reset();
  const DcmStatus& a = p->AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
  if (a.IsError()) return a;
  if (data) {
    const DcmStatus& d = p->AddPDV(data, DcmPDV::PDV_DATASET, false, true);
    if (d.IsError()) return d;
  }
  p->SetContext(m_contextID, m_transferSyntax.c_str());
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  // The same PDU receives the answer, so the request is taken out first. Doing it before the error
  // test leaves the PDU empty after a failed send as well.
  p->Reset();
  if (s.IsError()) return s;
  if (sentLine) DcmNetLog::Trace("%s", sentLine);
  const DcmStatus& r = Receive();
  if (r.IsError()) return r;
  return ParseRsp(expectedField);
}

// Accepts only the answer to the request just sent: the command field must be the expected one and
// the responded-to ID must be m_messageID. Event reports from the printer may arrive in between;
// each is answered and the next message is read.
const DcmStatus& DcmPrintSCU::ParseRsp(uint16_t expectedField) {
  m_errorComment.clear();
  DcmCmdSet* rsp = nullptr;
  for (int events = 0;; ++events) {
    // Fetched again in each round, since handling an event resets the PDU and Receive() fills it
    // anew.
    rsp = Response();
    if (!rsp) return DCM_ERR_PROTOCOL;
    uint16_t field = 0;
    const DcmStatus& f = DcmCmd::GetCommandField(*rsp, field);
    if (f.IsError()) return f;
    if (field != DIMSE_N_EVENT_REPORT_RQ) break;
    // The counter starts at 0, so 64 events are handled and the 65th ends the wait with a protocol
    // error.
    if (events >= kMaxEventsPerResponse) return DCM_ERR_PROTOCOL;
    const DcmStatus& h = HandlePrinterEvent(*rsp);
    if (h.IsError()) return h;
    const DcmStatus& r = Receive();
    if (r.IsError()) return r;
  }
  uint16_t field = 0, responded = 0, status = 0;
  DcmCmd::GetCommandField(*rsp, field);
  if (field != expectedField) return DCM_ERR_INVALID_VALUE;
  const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
  if (g.IsError()) return g;
  if (responded != m_messageID) return DCM_ERR_INVALID_VALUE;
  std::string comment;
  if (Text(*rsp, 0x0000, 0x0902, comment)) {
    m_errorComment = comment;
    DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "DcmPrintSCU::ParseRsp, Error Comment : %s\n",
                                          DcmNetLog::Clean(comment).c_str());
    // The listener gets to see the comment through m_errorComment, but its answer is dropped here:
    // the DIMSE status alone decides how the exchange ended.
    const DcmStatus* kept = m_status;
    NotifyAside();
    m_status = kept;
  }
  // The status is mapped last, so that a comment sent with a failure has been stored and logged by
  // then.
  return MapDimseStatus(status);
}

// Answers an N-EVENT-REPORT of the printer and keeps what it says about the printer's state. The
// answer has to go out before the awaited response is read, which ParseRsp ensures by calling this
// inside its loop.
const DcmStatus& DcmPrintSCU::HandlePrinterEvent(DcmCmdSet& event) {
  uint16_t messageID = 0;
  const DcmStatus& m = DcmCmd::GetMessageID(event, messageID);
  if (m.IsError()) return m;
  // An event that names no class is taken as one of the printer itself. A class element that is
  // present but blank is an error.
  std::string sopClass = kPrinterClass;
  uint16_t status = 0x0000;
  if (event.FindElement(0x0000, 0x0002)) {
    if (!Text(event, 0x0000, 0x0002, sopClass) || sopClass.empty()) return DCM_ERR_ILLEGAL_PARAMETER;
    if (sopClass == kPrintJobClass) status = 0x0112;
    else if (sopClass != kPrinterClass) return DCM_ERR_ILLEGAL_PARAMETER;
  }
  // A printer event names the one printer instance; print job events name
  // their own job.
  if (sopClass == kPrinterClass && !TextIsOrEmpty(event, 0x0000, 0x1000, kPrinterInstance))
    return DCM_ERR_ILLEGAL_PARAMETER;
  // The answer repeats event types 1, 2 and 3; with another type, or none, answerType stays 0.
  // Types 2 and 3 also leave their details in m_result, where they replace nothing if the event
  // brings no data set.
  uint16_t type = 0, answerType = 0;
  if (event.FindUint16(0x0000, 0x1002, type)) {
    if (type == 1) {
      answerType = 1;
    } else if (type == 2 || type == 3) {
      answerType = type;
      if (DcmDataset* info = ResponseDataset()) {
        CopyElement(*info, *m_result, 0x2110, 0x0020);
        CopyElement(*info, *m_result, 0x2110, 0x0030);
        CopyElement(*info, *m_result, 0x2000, 0x0040);
      }
    }
  }
  DcmPDataPDU* p = GetPDataPDU();
  if (!p) return DCM_ERR_PROTOCOL;
  // The event lies in this PDU. Its message ID, class and type have been copied to locals by now,
  // and the event must not be read after this point.
  p->Reset();
  NEventReportRspCmd answer;
  const DcmStatus& b = DcmCmd::BuildNEventReportRsp(answer, messageID, sopClass.c_str(), DIMSE_DATASET_ABSENT,
                                                    status, kPrinterInstance, answerType);
  if (b.IsError()) return b;
  // The answer looks up its context in local variables, so the m_contextID and m_transferSyntax of
  // the running job stay as they are.
  std::string ts = DcmUID::kImplicitVRLittleEndian;
  uint8_t id = 0;
  const DcmStatus& c = FindRequestedContext(ts, id, true);
  if (c.IsError()) return c;
  p->AddPDV(&answer, DcmPDV::PDV_COMMAND, false, true);
  p->SetContext(id, ts.c_str());
  const DcmStatus& s = StateEvent(EVT_P_DATA_RQ, m_assoc.state);
  p->Reset();
  // The caller is still in the middle of another exchange, so its status is put back after the
  // listener was told.
  const DcmStatus* kept = m_status;
  NotifyAside();
  m_status = kept;
  return s;
}

// ------------------------------------------------------ printer, session

const DcmStatus& DcmPrintSCU::GetPrinterStatus() {
  static const DcmTagValue kWanted[] = {{0x0008, 0x0070}, {0x0008, 0x1090}, {0x2110, 0x0010},
                                        {0x2110, 0x0020}, {0x2110, 0x0030}, {0x0018, 0x1000},
                                        {0x0018, 0x1020}, {0x0018, 0x1200}, {0x0018, 0x1201}};
  // Every printer has Printer Status and Printer Status Info; the others are
  // optional, and a printer may refuse a list that names one it lacks.
  static const DcmTagValue kMandatory[] = {{0x2110, 0x0010}, {0x2110, 0x0020}};
  const DcmStatus& s = RequestPrinterStatus(kWanted, sizeof(kWanted) / sizeof(kWanted[0]));
  // Only this one status leads to a second, shorter request. Success and any other failure go
  // straight back to the caller.
  if (!(s == DCM_DIMSE_NO_SUCH_ATTRIBUTE)) return s;
  DcmNetLog::Trace("DcmPrintSCU::GetPrinterStatus, ask again for the mandatory attributes only\n");
  return RequestPrinterStatus(kMandatory, sizeof(kMandatory) / sizeof(kMandatory[0]));
}

const DcmStatus& DcmPrintSCU::RequestPrinterStatus(const DcmTagValue* tags, uint32_t count) {
  DcmAttributeTag* list = new DcmAttributeTag(DcmTag(0x0000, 0x1005, EVR_AT), 0);
  list->PutTagValArray(tags, count);
  uint16_t id = NextMessageID();
  NGetRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNGetRQ(cmd, id, kPrinterClass, kPrinterInstance, list);
  if (b.IsError()) return b;
  // Held as a pointer because the checks below may turn it into an error; a reference could not be
  // pointed at another status.
  const DcmStatus* result = &Exchange(cmd, nullptr, DIMSE_N_GET_RSP, nullptr);
  if (result->IsError()) return *result;
  DcmCmdSet* rsp = Response();
  DcmDataset* data = ResponseDataset();
  // The echoed class and instance may be missing, but the data set may not: the request asked for
  // nothing else.
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, kPrinterClass) || !TextIsOrEmpty(*rsp, 0x0000, 0x1000, kPrinterInstance) ||
      !DcmCmd::HasDataSet(*rsp) || !data)
    result = &DCM_ERR_ILLEGAL_PARAMETER;
  // Attributes are kept even when the check above failed, so m_result shows whatever the printer
  // did report.
  if (data) {
    CopyElement(*data, *m_result, 0x2110, 0x0010);
    CopyElement(*data, *m_result, 0x2110, 0x0020);
    CopyElement(*data, *m_result, 0x0008, 0x0070);
    CopyElement(*data, *m_result, 0x2110, 0x0030);
  }
  // Comes last because data points to the data set the PDU handed out.
  GetPDataPDU()->Reset();
  return *result;
}

const DcmStatus& DcmPrintSCU::createFilmSession() {
  DcmNetLog::Trace("DcmPrintSCU::createFilmSession, Create and send N-CREATE RQ.\n");
  DcmDataset ds;
  // Zero numbers and empty texts mean "not set" here and are left out of the request, which leaves
  // the choice to the printer.
  if (m_param->m_numberOfCopies) PutDecimal(ds, 0x2000, 0x0010, m_param->m_numberOfCopies);
  if (!m_param->m_printPriority.empty()) PutText(ds, 0x2000, 0x0020, m_param->m_printPriority);
  if (!m_param->m_mediumType.empty()) PutText(ds, 0x2000, 0x0030, m_param->m_mediumType);
  if (!m_param->m_filmDestination.empty()) PutText(ds, 0x2000, 0x0040, m_param->m_filmDestination);
  // The label is a text of at most 64 characters in DICOM, so a longer one is cut instead of sent
  // whole.
  if (!m_param->m_filmSessionLabel.empty())
    PutText(ds, 0x2000, 0x0050, m_param->m_filmSessionLabel.substr(0, 64));
  if (m_param->m_memoryAllocation) PutDecimal(ds, 0x2000, 0x0060, m_param->m_memoryAllocation);
  if (m_param->m_ownerID) PutDecimal(ds, 0x2100, 0x0160, m_param->m_ownerID);
  uint16_t id = NextMessageID();
  NCreateRQCmd cmd;
  const DcmStatus& b =
      DcmCmd::BuildNCreateRQ(cmd, id, kFilmSessionClass, DIMSE_DATASET_PRESENT, m_param->m_filmSessionUID);
  if (b.IsError()) return b;
  const DcmStatus& r =
      Exchange(cmd, &ds, DIMSE_N_CREATE_RSP, "DcmPrintSCU::createFilmSession, Receive N-Create Rsp.\n");
  if (r.IsError()) return r;
  DcmCmdSet* rsp = Response();
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, kFilmSessionClass)) return DCM_ERR_ILLEGAL_PARAMETER;
  std::string uid;
  // The printer may assign a UID of its own. It has to replace ours, because the film boxes refer
  // to the session by it and the later N-ACTION and N-DELETE name it.
  if (Text(*rsp, 0x0000, 0x1000, uid) && !uid.empty() && uid != m_param->m_filmSessionUID) {
    // Tested before storing: a UID cut to the field's size would name an instance that the printer
    // does not know.
    if (uid.size() > kMaxUID) return DCM_ERR_ILLEGAL_PARAMETER;
    m_param->SetFilmSessionUID(uid.c_str());
  }
  return r;
}

// ------------------------------------------------------------ film boxes

const DcmStatus& DcmPrintSCU::handleMultiFilmBox() {
  if (!m_param || m_param->m_filmBoxes.Count() == 0) return DCM_ERR_ILLEGAL_PARAMETER;
  // The first film box record serves the whole job. It holds all images and takes on a new UID for
  // each film.
  DcmFilmBoxParam* box = m_param->m_filmBoxes.First()->record;
  if (!box || !box->m_imageBoxes) return DCM_ERR_ILLEGAL_PARAMETER;
  // Counts the images dealt with so far over all films. HandleMultiImageBox moves it on, and the
  // loop below ends when it reaches the total.
  box->m_imageBoxCounter = 0;
  uint32_t total = static_cast<uint32_t>(box->m_imageBoxes->Count());
  if (total == 0) {
    DCM_ASSERT(false);
    m_imageShare = 0;
    return *m_status;
  }
  // Without a position per film box no image could ever be placed.
  if (box->m_imagePositions < 1) return DCM_ERR_ILLEGAL_PARAMETER;
  // The images share 70 of the 100 progress points: with 20 images each one reports 3.5.
  m_imageShare = 70.0 / total;
  const DcmStatus* status = m_status;
  // With 10 images of one study and 4 positions per film, the counter goes from 0 to 4, 8 and 10,
  // which makes three films with 4, 4 and 2 images.
  while (box->m_imageBoxCounter < total) {
    DcmNetLog::Trace("DcmPrintSCU::handleMultiFilmBox, Create FileBox, Process image %d of %d images.\n",
                     static_cast<int>(box->m_imageBoxCounter), static_cast<int>(total));
    // Patient ID and name in the result are taken from the first image of the job, not from the
    // first image of the current film.
    DcmImageBoxParam* first = box->m_imageBoxes->First()->record;
    if (first && first->HasImage()) {
      std::unique_ptr<DcmDataset> ds(first->m_imageProvider->GetImageDataset(first->m_imageIndex));
      if (ds) {
        CopyElement(*ds, *m_result, 0x0010, 0x0020);
        CopyElement(*ds, *m_result, 0x0010, 0x0010);
      }
    }
    // Each film is a separate instance on the printer. At level 1 the earlier ones still exist
    // there until the session is deleted, so a UID cannot be used twice.
    char uid[65] = {};
    DcmUID::GenerateUID(uid);
    box->SetFilmBoxUID(uid);
    uint32_t before = box->m_imageBoxCounter;
    const DcmStatus& s = CreateFilmBox(*box);
    if (s.IsError()) {
      // Removes the film box that was left without a usable set of images; the result of the
      // delete does not matter for what follows.
      DeleteInstance(box->m_filmBoxUID, kFilmBoxClass);
      // This status says that no image found a place on the film, for example because all the ones
      // tried were multi-frame. The job then goes on with the images after them, while other
      // errors end it.
      if (!(s == DCM_ERR_PRINT_IMAGE_BOX)) return s;
      status = &DCM_NORMAL;
    } else {
      status = &PrintFilmBox(*box);
    }
    // Every film box takes at least one image; anything else would loop.
    if (box->m_imageBoxCounter == before) return DCM_ERR_PRINT_IMAGE_BOX;
  }
  return *status;
}

const DcmStatus& DcmPrintSCU::PrintFilmBox(DcmFilmBoxParam& box) {
  // At level 1 the film waits for the N-ACTION on the whole session.
  if (m_param->m_printLevel == 1) return DCM_NORMAL;
  if (m_param->m_printLevel != 0) return DCM_ERR_ILLEGAL_CALL;
  // The film must be printed before it is deleted, and it is deleted only when the printer
  // accepted the print request.
  const DcmStatus& a = ActionInstance(box.m_filmBoxUID, kFilmBoxClass);
  if (a.IsError()) return a;
  return DeleteInstance(box.m_filmBoxUID, kFilmBoxClass);
}

const DcmStatus& DcmPrintSCU::CreateFilmBox(DcmFilmBoxParam& box) {
  DcmNetLog::Trace("DcmPrintSCU::CreateFilmBox, Create and send N-CREATE RQ.\n");
  // The image boxes of an earlier film box are gone with it.
  box.m_vimg_instance_uid.Clear();
  const DcmFrmDataStruct::DcmPrintServiceParam& p = *m_param;
  DcmDataset ds;
  // The display format is sent without a test, unlike the optional settings further down: it tells
  // the printer how many image boxes to create.
  PutText(ds, 0x2010, 0x0010, p.m_imageDisplayFormat);
  // Ties the film box to its session. The UID has to be the one createFilmSession settled with the
  // printer.
  DcmSequenceOfItems* ref = new DcmSequenceOfItems(DcmTag(0x2010, 0x0500, EVR_SQ), 0);
  DcmItem* item = new DcmItem();
  item->PutString(0x0008, 0x1150, kFilmSessionClass);
  item->PutString(0x0008, 0x1155, m_param->m_filmSessionUID);
  ref->Append(item);
  ds.Insert(ref, true);
  if (!p.m_filmOrientation.empty()) PutText(ds, 0x2010, 0x0040, p.m_filmOrientation);
  if (!p.m_filmSizeID.empty()) PutText(ds, 0x2010, 0x0050, p.m_filmSizeID);
  if (!p.m_magnificationType.empty()) PutText(ds, 0x2010, 0x0060, p.m_magnificationType);
  // A density of 0 means "not set" and is left out.
  if (p.m_maxDensity) ds.PutUint16(0x2010, 0x0130, p.m_maxDensity);
  if (p.m_minDensity) ds.PutUint16(0x2010, 0x0120, p.m_minDensity);
  if (!p.m_borderDensity.empty()) PutText(ds, 0x2010, 0x0100, p.m_borderDensity);
  if (!p.m_emptyImageDensity.empty()) PutText(ds, 0x2010, 0x0110, p.m_emptyImageDensity);
  if (!p.m_trim.empty()) PutText(ds, 0x2010, 0x0140, p.m_trim);
  PutText(ds, 0x2010, 0x0150, p.m_configurationInformation);

  uint16_t id = NextMessageID();
  NCreateRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNCreateRQ(cmd, id, kFilmBoxClass, DIMSE_DATASET_PRESENT, box.m_filmBoxUID);
  if (b.IsError()) return Keep(b);
  const DcmStatus& r = Exchange(cmd, &ds, DIMSE_N_CREATE_RSP, "DcmPrintSCU::CreateFilmBox, Receive N-CREATE Rsp.\n");
  if (r.IsError()) return Keep(r);
  DcmCmdSet* rsp = Response();
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, kFilmBoxClass)) return Keep(DCM_ERR_ILLEGAL_PARAMETER);
  std::string uid;
  // Same rule as for the session: a UID chosen by the printer replaces ours before the film box is
  // printed or deleted by it.
  if (Text(*rsp, 0x0000, 0x1000, uid) && !uid.empty() && uid != box.m_filmBoxUID) {
    if (uid.size() > kMaxUID) return Keep(DCM_ERR_ILLEGAL_PARAMETER);
    box.SetFilmBoxUID(uid.c_str());
  }
  // Without a data set the list of image box UIDs stays empty, and HandleMultiImageBox then stops
  // with an illegal parameter at its first position.
  if (DcmCmd::HasDataSet(*rsp)) {
    DcmDataset* data = ResponseDataset();
    if (!data) return Keep(DCM_ERR_ILLEGAL_PARAMETER);
    const DcmStatus& f = ReadFilmBoxResponse(*data, p.m_imageDisplayFormat, m_param->m_filmSessionUID,
                                             p.m_ConfigParam.photometricInterpretion, box.m_vimg_instance_uid);
    if (f.IsError()) return Keep(f);
  }
  DcmNetLog::Trace("DcmPrintSCU::CreateFilmBox, start set images into film.\n");
  return HandleMultiImageBox(box);
}

// Checks the printer's description of the new film box and collects the UIDs of its image boxes.
// It works on its parameters alone. The order of the list matters: the entry at index 0 belongs to
// the first position of the film.
const DcmStatus& DcmPrintSCU::ReadFilmBoxResponse(const DcmDataset& data, const std::string& displayFormat,
                                                  const char* filmSessionUID, const std::string& photometric,
                                                  DcmPrintList<std::string>& imageBoxUIDs) {
  imageBoxUIDs.Clear();
  if (!TextIsOrEmpty(data, 0x2010, 0x0010, displayFormat.c_str())) return DCM_ERR_PRINT_SOP_CLASS_MISMATCH;
  // The reference back to the session may be missing, but once present its first item must have
  // both UID elements, and filled ones must match.
  if (data.FindElement(0x2010, 0x0500)) {
    DcmSequenceOfItems* seq = Sequence(data, 0x2010, 0x0500);
    DcmItem* first = seq ? seq->GetItem(0) : nullptr;
    if (!first || !first->FindElement(0x0008, 0x1150) || !first->FindElement(0x0008, 0x1155))
      return DCM_ERR_ILLEGAL_PARAMETER;
    if (!TextIsOrEmpty(*first, 0x0008, 0x1150, kFilmSessionClass) ||
        !TextIsOrEmpty(*first, 0x0008, 0x1155, filmSessionUID ? filmSessionUID : ""))
      return DCM_ERR_ILLEGAL_PARAMETER;
  }
  DcmSequenceOfItems* boxes = Sequence(data, 0x2010, 0x0510);
  if (!boxes || boxes->Card() == 0) return DCM_ERR_ILLEGAL_PARAMETER;
  // Another photometric interpretation leaves boxClass null, and the first entry that names a
  // class is then refused.
  const char* boxClass = photometric == "RGB"           ? kColorImageBoxClass
                         : photometric == "MONOCHROME2" ? kGrayscaleImageBoxClass
                                                        : nullptr;
  for (uint32_t i = 0; i < boxes->Card(); ++i) {
    DcmItem* entry = boxes->GetItem(i);
    // An entry without a class UID is skipped and takes no place in the list.
    if (!entry || !entry->FindElement(0x0008, 0x1150)) continue;
    if (!boxClass || !TextIsOrEmpty(*entry, 0x0008, 0x1150, boxClass)) return DCM_ERR_ILLEGAL_PARAMETER;
    if (!entry->FindElement(0x0008, 0x1155)) return DCM_ERR_ILLEGAL_PARAMETER;
    std::string boxUID;
    if (Text(*entry, 0x0008, 0x1155, boxUID) && !boxUID.empty()) {
      if (boxUID.size() > kMaxUID) return DCM_ERR_ILLEGAL_PARAMETER;
      imageBoxUIDs.Append(new std::string(boxUID));
    }
  }
  // Entries that were all skipped or had blank UIDs leave nothing to put images into, so this
  // counts as an error although the sequence was there.
  return imageBoxUIDs.Count() == 0 ? DCM_ERR_ILLEGAL_PARAMETER : DCM_NORMAL;
}

// ----------------------------------------------------- N-ACTION, N-DELETE

const DcmStatus& DcmPrintSCU::ActionInstance(const char* instanceUID, const char* classUID) {
  DcmNetLog::Trace("DcmPrintSCU::ActionInstance, Send N-Action RQ.\n");
  // An empty UID is refused before a message ID is used or anything is sent.
  if (!instanceUID || !*instanceUID || !classUID || !*classUID) return Keep(DCM_ERR_ILLEGAL_CALL);
  uint16_t id = NextMessageID();
  NActionRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNActionRQ(cmd, id, classUID, DIMSE_DATASET_ABSENT, instanceUID, 1);
  if (b.IsError()) return Keep(b);
  const DcmStatus& r =
      Exchange(cmd, nullptr, DIMSE_N_ACTION_RSP, "DcmPrintSCU::ActionInstance, Receive N-Action Rsp.\n");
  if (r.IsError()) return Keep(r);
  DcmCmdSet* rsp = Response();
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, classUID) || !TextIsOrEmpty(*rsp, 0x0000, 0x1000, instanceUID))
    return Keep(DCM_ERR_ILLEGAL_PARAMETER);
  return Keep(r);
}

const DcmStatus& DcmPrintSCU::DeleteInstance(const char* instanceUID, const char* classUID) {
  DcmNetLog::Trace("DcmPrintSCU::DeleteInstance, Send N-Del RQ.\n");
  // Unlike ActionInstance, no result is handed to Keep() here. The method also clears up after a
  // failed step, and there its callers ignore what it returns.
  if (!instanceUID || !*instanceUID || !classUID || !*classUID) return DCM_ERR_ILLEGAL_CALL;
  uint16_t id = NextMessageID();
  NDeleteRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNDeleteRQ(cmd, id, classUID, instanceUID);
  if (b.IsError()) return b;
  const DcmStatus& r = Exchange(cmd, nullptr, DIMSE_N_DELETE_RSP, "DcmPrintSCU::DeleteInstance, Receive N-Del Rsp.\n");
  if (r.IsError()) return r;
  DcmCmdSet* rsp = Response();
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, classUID) || !TextIsOrEmpty(*rsp, 0x0000, 0x1000, instanceUID))
    return DCM_ERR_ILLEGAL_PARAMETER;
  return r;
}

// ------------------------------------------------------------ image boxes

const DcmStatus& DcmPrintSCU::HandleMultiImageBox(DcmFilmBoxParam& box) {
  DcmPrintList<DcmImageBoxParam>& list = *box.m_imageBoxes;
  int32_t total = list.Count();
  DcmPrintList<DcmImageBoxParam>::Node* node = list.First();
  // Steps over the images that earlier films have dealt with, so this film starts at the next one.
  for (uint32_t i = 0; node && i < box.m_imageBoxCounter; ++i) node = node->next;
  std::string filmStudyUID;
  // Position counts filled places on this film, while m_imageBoxCounter counts images dealt with.
  // They part when an image is refused: with A, a multi-frame B and then C, B raises only the
  // counter, and C takes index 1, right after A.
  int32_t position = 0;
  const DcmStatus* status = &DCM_NORMAL;
  while (node && position < box.m_imagePositions) {
    DcmNetLog::Trace("DcmPrintSCU::HandleMultiImageBox, Set Image, Process image %d of %d images.\n",
                     static_cast<int>(box.m_imageBoxCounter), static_cast<int>(total));
    std::string* uid = box.m_vimg_instance_uid.At(position);
    // The printer may have created fewer image boxes than m_imagePositions says; the film then
    // ends with an error.
    if (!uid || uid->empty()) {
      status = &DCM_ERR_ILLEGAL_PARAMETER;
      break;
    }
    const DcmStatus& s = SetImageBox(box, *node->record, position, *uid, filmStudyUID);
    DcmNetLog::Trace("DcmPrintSCU::HandleMultiImageBox, Set Image Result : %d\n", static_cast<int>(s.GetCode()));
    // The image belongs to another study than those already on the film. It is not counted, so the
    // film is closed and the next one begins with this same image.
    if (s == DCM_WARN_PRINT_IMAGE_MISMATCH) {
      status = &DCM_NORMAL;
      break;
    }
    // Only the multi-frame refusal lets the loop go on. Other errors stop it before the image is
    // counted.
    if (s.IsError() && !(s == DCM_ERR_PRINT_MULTI_FRAME)) {
      status = &s;
      break;
    }
    ++box.m_imageBoxCounter;
    node = node->next;
    // The listener sees the result of this image in m_status and may replace it; the answer read
    // back below decides whether the loop goes on.
    m_status = &s;
    Notify(m_imageShare);
    const DcmStatus& answer = *m_status;
    // The refused image leaves its place free, and the next one is tried with the same image box
    // UID.
    if (answer == DCM_ERR_PRINT_MULTI_FRAME) {
      status = &DCM_NORMAL;
    } else if (answer.IsError()) {
      status = &answer;
      break;
    } else {
      status = &answer;
      ++position;
    }
  }
  // A film that ended well but empty gets a status of its own, by which handleMultiFilmBox knows
  // to delete it and carry on.
  if (status->IsGood() && position == 0) status = &DCM_ERR_PRINT_IMAGE_BOX;
  return Keep(*status);
}

const DcmStatus& DcmPrintSCU::SetImageBox(DcmFilmBoxParam& box, DcmImageBoxParam& image, int32_t position,
                                          const std::string& imageBoxUID, std::string& filmStudyUID) {
  if (!GetPDataPDU()) return DCM_ERR_PROTOCOL;
  DcmNetLog::Trace("DcmPrintSCU::SetImageBox, Prepare Image data.\n");
  std::string studyUID;
  if (image.HasImage()) {
    const DcmStatus& s = PrepareImage(image, studyUID);
    if (s.IsError()) {
      DcmNetLog::Trace("DcmPrintSCU::SetImageBox, Prepare Image data error.\n");
      return s;
    }
    // Checked before anything is sent. While the film has no study yet, any image fits. Once it
    // has one, an image without a study UID counts as a mismatch too.
    if (!filmStudyUID.empty() && filmStudyUID != studyUID) return DCM_WARN_PRINT_IMAGE_MISMATCH;
  } else {
    // Nothing to print: no pixels were ever loaded for this record.
    return DCM_ERR_ILLEGAL_CALL;
  }
  DcmNetLog::Trace("DcmPrintSCU::SetImageBox, Send N-Set RQ.\n");
  const DcmFrmDataStruct::DcmPrintServiceParam& p = *m_param;
  const std::string& photometric = p.m_ConfigParam.photometricInterpretion;
  DcmDataset ds;
  // DICOM numbers image positions from 1, so index 0 is sent as 1.
  ds.PutUint16(0x2020, 0x0010, static_cast<uint16_t>(position + 1));
  const char* boxClass = nullptr;
  DcmSequenceOfItems* seq = nullptr;
  if (photometric == "RGB") {
    boxClass = kColorImageBoxClass;
    seq = BuildColorImageSequence(image.img_info);
  } else if (photometric == "MONOCHROME2") {
    boxClass = kGrayscaleImageBoxClass;
    seq = BuildGrayscaleImageSequence(image.img_info);
  }
  // Covers an unsupported photometric interpretation as well as pixels that the builder could not
  // turn into an item. Past this line boxClass is set too.
  if (!seq) return DCM_ERR_ILLEGAL_PARAMETER;
  ds.Insert(seq, true);
  // Densities belong to the film box (they were sent with it); an image box
  // has no such attributes and a printer refuses an N-SET that names them.
  // An empty magnification type is no value a printer accepts either: the
  // film box's applies then.
  if (!p.m_magnificationType.empty()) PutText(ds, 0x2010, 0x0060, p.m_magnificationType);

  uint16_t id = NextMessageID();
  NSetRQCmd cmd;
  const DcmStatus& b = DcmCmd::BuildNSetRQ(cmd, id, boxClass, DIMSE_DATASET_PRESENT, imageBoxUID.c_str());
  if (b.IsError()) return b;
  const DcmStatus& r = Exchange(cmd, &ds, DIMSE_N_SET_RSP, "DcmPrintSCU::SetImageBox, Receive N-Set Rsp.\n");
  if (r.IsError()) return r;
  DcmCmdSet* rsp = Response();
  if (!TextIsOrEmpty(*rsp, 0x0000, 0x0002, boxClass)) return DCM_ERR_ILLEGAL_PARAMETER;
  std::string uid;
  // The printer may rename the image box; the new UID is written into the film's list at the same
  // position.
  if (Text(*rsp, 0x0000, 0x1000, uid) && !uid.empty() && uid != imageBoxUID) {
    if (uid.size() > kMaxUID) return DCM_ERR_ILLEGAL_PARAMETER;
    if (std::string* entry = box.m_vimg_instance_uid.At(position)) *entry = uid;
  }
  if (DcmCmd::HasDataSet(*rsp) && !ResponseDataset()) return DCM_ERR_ILLEGAL_PARAMETER;
  // Set only after the printer took the image, so a failed one does not bind the film to its
  // study.
  filmStudyUID = studyUID;
  return r;
}

// Checks the image's description, fills img_info and loads frame 0 into m_frame. The buffer is
// shared by all images, so info.buffer holds good only until the next image is prepared.
const DcmStatus& DcmPrintSCU::PrepareImage(DcmImageBoxParam& image, std::string& studyUID) {
  studyUID.clear();
  std::unique_ptr<DcmDataset> ds(image.m_imageProvider->GetImageDataset(image.m_imageIndex));
  if (!ds) return DCM_ERR_ILLEGAL_CALL;
  bool refused = false;
  std::string text;
  // An image without a frame count passes as a single frame; "1" passes too, and "10" is refused.
  if (Text(*ds, 0x0028, 0x0008, text) && std::atoi(text.c_str()) != 1) refused = true;
  if (Text(*ds, 0x0008, 0x0016, text) && text == kComprehensiveSR) refused = true;
  if (Text(*ds, 0x0020, 0x000D, text) && !text.empty()) studyUID = text;
  if (refused) return DCM_ERR_PRINT_MULTI_FRAME;

  uint16_t samples = 0, rows = 0, columns = 0, allocated = 0, stored = 0, high = 0;
  // The pixel representation and the pixel data only have to be present here; their values are not
  // read at this point.
  bool all = ds->FindUint16(0x0028, 0x0002, samples) && ds->FindUint16(0x0028, 0x0010, rows) &&
             ds->FindUint16(0x0028, 0x0011, columns) && ds->FindUint16(0x0028, 0x0100, allocated) &&
             ds->FindUint16(0x0028, 0x0101, stored) && ds->FindUint16(0x0028, 0x0102, high) &&
             ds->FindElement(0x0028, 0x0103) != nullptr && ds->FindElement(0x7FE0, 0x0010) != nullptr;
  if (!all) return DCM_ERR_ILLEGAL_CALL;
  // Values the image item cannot state (its fields are 8 bits wide) or a
  // picture without pixels.
  if (samples == 0 || samples > 255 || allocated == 0 || allocated > 255 || stored > allocated || high >= allocated ||
      rows == 0 || columns == 0)
    return DCM_ERR_INVALID_VALUE;
  DcmPrintImageInfo& info = image.img_info;
  info.samplesPerPixel = static_cast<uint8_t>(samples);
  info.rows = rows;
  info.columns = columns;
  info.bitsAllocated = static_cast<uint8_t>(allocated);
  info.bitsStored = static_cast<uint8_t>(stored);
  info.highBit = static_cast<uint8_t>(high);
  // The data set is no longer needed and is released before the frame is loaded, so the two are
  // not held at once.
  ds.reset();

  TmpFileShareParam defaults;
  uint32_t length = m_frameSize;
  if (!image.m_imageProvider->GetImageFrame(image.m_imageIndex, 0, m_frame, length, defaults) || !m_frame ||
      length == 0)
    return DCM_ERR_INVALID_VALUE;
  m_frameSize = length;
  // The printer is told rows × columns × samples; a shorter frame would make
  // it read past what we send, a longer one is cut to the picture.
  uint64_t expected = static_cast<uint64_t>(rows) * columns * samples * ((allocated + 7u) / 8u);
  if (expected > length) return DCM_ERR_INVALID_VALUE;
  info.buffer = m_frame;
  // The cast loses nothing, since expected is at most length, a 32-bit value.
  info.m_nBufLen = static_cast<uint32_t>(expected);
  info.ownsBuffer = 0;
  return DCM_NORMAL;
}

DcmSequenceOfItems* DcmPrintSCU::BuildColorImageSequence(DcmPrintImageInfo& info) {
  if (info.samplesPerPixel != 3 || !info.buffer || info.m_nBufLen == 0) return nullptr;
  DCM_ASSERT(info.m_nBufLen % 3 == 0);
  // Interleaved bytes can only be made planar sample by sample when a
  // sample is one byte.
  if (info.m_nBufLen % 3 != 0 || info.bitsAllocated != 8) return nullptr;
  if (!ReserveScratchBuffer(info.m_nBufLen + 1)) return nullptr;
  uint32_t n = info.m_nBufLen / 3;
  // Two pixels R0 G0 B0 R1 G1 B1 give n = 2 and end up as R0 R1 G0 G1 B0 B1. Source and target
  // overlap in a way that rules out doing this in place, hence the scratch buffer.
  for (uint32_t i = 0; i < n; ++i) {
    m_scratch[i] = info.buffer[3 * i];
    m_scratch[n + i] = info.buffer[3 * i + 1];
    m_scratch[2 * n + i] = info.buffer[3 * i + 2];
  }
  // The pixel data element may refer to info.buffer, so the planar bytes go back there.
  std::memcpy(info.buffer, m_scratch, info.m_nBufLen);
  DcmItem* item = new DcmItem();
  PutImageAttributes(*item, info, info.samplesPerPixel);
  // Planar configuration 1 tells the printer that the colour planes follow one another, which has
  // to match the reordering above.
  item->PutUint16(0x0028, 0x0006, 1);
  item->PutUint16(0x0028, 0x0103, static_cast<uint16_t>(info.pixelRepresentation));
  item->Insert(PixelDataOver(info.buffer, info.m_nBufLen), true);
  // The record lets go of the shared frame buffer; the item built here now refers to the pixels or
  // holds a copy.
  info.buffer = nullptr;
  DcmSequenceOfItems* seq = new DcmSequenceOfItems(DcmTag(0x2020, 0x0111, EVR_SQ), 0);
  seq->Append(item);
  return seq;
}

DcmSequenceOfItems* DcmPrintSCU::BuildGrayscaleImageSequence(DcmPrintImageInfo& info) {
  if (!info.buffer || info.m_nBufLen == 0) return nullptr;
  // Kept apart from m_nBufLen because a colour source shrinks to a third: 786432 bytes of a 512 x
  // 512 picture become 262144.
  uint32_t length = info.m_nBufLen;
  if (info.samplesPerPixel == 3) {
    // Luminance of one-byte samples only.
    if (info.bitsAllocated != 8 || info.m_nBufLen % 3 != 0) return nullptr;
    if (!ReserveScratchBuffer(info.m_nBufLen + 1)) return nullptr;
    length = info.m_nBufLen / 3;
    for (uint32_t i = 0; i < length; ++i) {
      // The weights add up to 1, so the sum stays within a byte, and the cast drops the fraction:
      // pure red gives 0.299 x 255 = 76.245, stored as 76.
      double y = 0.299 * info.buffer[3 * i] + 0.587 * info.buffer[3 * i + 1] + 0.114 * info.buffer[3 * i + 2];
      m_scratch[i] = static_cast<uint8_t>(y);
    }
    std::memcpy(info.buffer, m_scratch, length);
  } else if (info.samplesPerPixel != 1) {
    // The item states one sample per pixel; other counts cannot be sent.
    DCM_ASSERT(false);
    return nullptr;
  }
  DcmItem* item = new DcmItem();
  // States one sample per pixel whatever the source had, since a colour picture has been reduced
  // to luminance by now.
  PutImageAttributes(*item, info, 1);
  item->PutUint16(0x0028, 0x0103, 0);
  item->Insert(PixelDataOver(info.buffer, length), true);
  info.buffer = nullptr;
  DcmSequenceOfItems* seq = new DcmSequenceOfItems(DcmTag(0x2020, 0x0110, EVR_SQ), 0);
  seq->Append(item);
  return seq;
}
