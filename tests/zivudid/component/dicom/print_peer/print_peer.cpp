// Test-only print SCP on DCMTK's library. It plays a well-behaved printer
// (or, by mode, one that answers in a chosen faulty way) and records what
// arrived: one log line per request,
//   <command> <message id> <sop class> <sop instance> <status>
// plus "EVENT-RSP <responded id> <status> <event type>" for the answer to
// the event report it sends in mode "event", and the request data sets of
// N-CREATE and N-SET as files session-<n>.dcm, filmbox-<n>.dcm, nset-<n>.dcm.
// Usage: print_peer <port> <ae title> <folder> <mode>
// Modes: ok, color, no-image-boxes, no-dataset, idf-mismatch, wrong-box-class,
//        long-uid, event, nset-failure, session-refused, wrong-response-id
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dcmtk/config/osconfig.h"
#include "dcmtk/dcmdata/dctk.h"
#include "dcmtk/dcmnet/scp.h"

namespace {
// DcmSCP accepts the associations and reads the commands; this class answers the print ones. It
// keeps no list of sessions or boxes, only two counters, so requests are answered from their own
// content, the mode and the counts.
class PrintPeer : public DcmSCP {
 public:
  PrintPeer(const std::string& folder, const std::string& mode) : m_folder(folder), m_mode(mode) {}

 protected:
  OFCondition handleIncomingCommand(T_DIMSE_Message* msg, const DcmPresentationContextInfo& info) override {
    T_ASC_PresentationContextID id = info.presentationContextID;
    // Each handler must send its own response before returning good. A bad condition returned from
    // here ends the association.
    switch (msg->CommandField) {
      case DIMSE_N_GET_RQ: return Get(msg->msg.NGetRQ, id);
      case DIMSE_N_CREATE_RQ: return Create(msg->msg.NCreateRQ, id);
      case DIMSE_N_SET_RQ: return Set(msg->msg.NSetRQ, id);
      case DIMSE_N_ACTION_RQ: return Action(msg->msg.NActionRQ, id);
      case DIMSE_N_DELETE_RQ: return Delete(msg->msg.NDeleteRQ, id);
      default: return DcmSCP::handleIncomingCommand(msg, info);
    }
  }

 private:
  // In mode "wrong-box-class" the job is negotiated as grayscale, as main adds the color class
  // only for "color", yet its boxes are named as color ones.
  const char* BoxClass() const {
    if (m_mode == "wrong-box-class") return UID_BasicColorImageBoxSOPClass;
    return m_mode == "color" ? UID_BasicColorImageBoxSOPClass : UID_BasicGrayscaleImageBoxSOPClass;
  }

  // The list of attributes asked for is not looked at: the same four are returned to any N-GET,
  // and the status is success in every mode.
  OFCondition Get(T_DIMSE_N_GetRQ& rq, T_ASC_PresentationContextID id) {
    Log("N-GET", rq.MessageID, rq.RequestedSOPClassUID, rq.RequestedSOPInstanceUID, 0);
    DcmDataset ds;
    ds.putAndInsertString(DCM_PrinterStatus, "NORMAL");
    ds.putAndInsertString(DCM_PrinterStatusInfo, "NORMAL");
    ds.putAndInsertString(DCM_PrinterName, "TESTPRN");
    ds.putAndInsertString(DCM_Manufacturer, "NOBODY");
    T_DIMSE_Message rsp;
    // Starts from zeros so that fields and option bits not set below are empty and not stray
    // memory.
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_GET_RSP;
    T_DIMSE_N_GetRSP& r = rsp.msg.NGetRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    // A request names its target as "requested", the response as "affected", so the UIDs move to
    // differently named fields.
    OFStandard::strlcpy(r.AffectedSOPClassUID, rq.RequestedSOPClassUID, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, rq.RequestedSOPInstanceUID, sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_PRESENT;
    r.DimseStatus = STATUS_Success;
    // The bits tell DCMTK which optional fields to send; without them the two UIDs filled in above
    // would be left out.
    r.opts = O_NGET_AFFECTEDSOPCLASSUID | O_NGET_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(id, &rsp, &ds);
  }

  // Takes in the request's data set, records it, builds the reply the mode asks for and sends it.
  // The data set follows the command on the association and has to be received before anything
  // else is sent or read.
  OFCondition Create(T_DIMSE_N_CreateRQ& rq, T_ASC_PresentationContextID id) {
    DcmDataset* in = nullptr;
    // A copy, because the call takes a pointer to it; id stays as it was for the response.
    T_ASC_PresentationContextID dataID = id;
    OFCondition c = receiveDIMSEDataset(&dataID, &in);
    if (c.bad()) return c;
    // Any class other than the film box is treated and saved as a film session.
    bool filmBox = strcmp(rq.AffectedSOPClassUID, UID_BasicFilmBoxSOPClass) == 0;
    std::string name = filmBox ? "filmbox" : "session";
    // One counter serves both kinds, so a session followed by a film box gives session-1.dcm and
    // filmbox-2.dcm.
    Save(*in, name + "-" + std::to_string(++m_creates) + ".dcm");
    Uint16 status = STATUS_Success;
    if (!filmBox && m_mode == "session-refused") status = STATUS_N_InvalidAttributeValue;
    Log("N-CREATE", rq.MessageID, rq.AffectedSOPClassUID, rq.AffectedSOPInstanceUID, status);
    DcmDataset out;
    bool withData = false;
    // Only a film box that was accepted gets a data set back; sessions and mode "no-dataset" get
    // the bare status.
    if (filmBox && status == STATUS_Success && m_mode != "no-dataset") {
      withData = true;
      OFString format;
      in->findAndGetOFString(DCM_ImageDisplayFormat, format);
      // The format asked for is repeated, except in mode "idf-mismatch", where a fixed 9 by 9
      // layout contradicts the request.
      out.putAndInsertString(DCM_ImageDisplayFormat, m_mode == "idf-mismatch" ? "STANDARD\\9,9" : format.c_str());
      DcmItem* ref = nullptr;
      // In DCMTK item number -2 appends a new item, which the loop below relies on to get one item
      // per image box.
      out.findOrCreateSequenceItem(DCM_ReferencedFilmSessionSequence, ref, -2);
      DcmItem* inRef = nullptr;
      // Copies the film session reference from the request; if the request has none, the item in
      // the answer stays empty.
      if (ref && in->findAndGetSequenceItem(DCM_ReferencedFilmSessionSequence, inRef).good()) {
        OFString v;
        inRef->findAndGetOFString(DCM_ReferencedSOPClassUID, v);
        ref->putAndInsertString(DCM_ReferencedSOPClassUID, v.c_str());
        inRef->findAndGetOFString(DCM_ReferencedSOPInstanceUID, v);
        ref->putAndInsertString(DCM_ReferencedSOPInstanceUID, v.c_str());
      }
      if (m_mode != "no-image-boxes") {
        // For "STANDARD\2,3" the numbers after the backslash give 2 columns and 3 rows, so six
        // boxes. A format without a backslash keeps the 1 by 1 default and gets one box.
        int cols = 1, rows = 1;
        size_t slash = std::string(format.c_str()).find('\\');
        if (slash != std::string::npos) std::sscanf(format.c_str() + slash + 1, "%d,%d", &cols, &rows);
        // The cap keeps a large layout in the request from producing more than 64 boxes.
        for (int i = 0; i < cols * rows && i < 64; ++i) {
          DcmItem* box = nullptr;
          out.findOrCreateSequenceItem(DCM_ReferencedImageBoxSequence, box, -2);
          if (!box) break;
          box->putAndInsertString(DCM_ReferencedSOPClassUID, BoxClass());
          // The create count and the box position make the UID: the first box of the second create
          // ends in ".2.1", so boxes of different films do not collide within one run.
          std::string uid =
              "1.2.826.0.1.3680043.2.77.9." + std::to_string(m_creates) + "." + std::to_string(i + 1);
          // Adds 51 characters to the first box only, which takes its UID well past the 64 that
          // DICOM allows: after the second create it has 81.
          if (m_mode == "long-uid" && i == 0) uid += ".12345678901234567890123456789012345678901234567890";
          box->putAndInsertString(DCM_ReferencedSOPInstanceUID, uid.c_str(), false);
        }
      }
    }
    // The received data set belongs to this method. What the answer needs was copied into out
    // before, so it can go now.
    delete in;
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_CREATE_RSP;
    T_DIMSE_N_CreateRSP& r = rsp.msg.NCreateRSP;
    // Mode "wrong-response-id" answers for a message 5 higher than the one received. This applies
    // to each N-CREATE; other commands keep the right number.
    r.MessageIDBeingRespondedTo = m_mode == "wrong-response-id" ? rq.MessageID + 5 : rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, rq.AffectedSOPClassUID, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, rq.AffectedSOPInstanceUID, sizeof(r.AffectedSOPInstanceUID));
    // The flag in the command and the pointer passed to the send must agree, as the client waits
    // for a data set only when the flag says so. Both follow withData.
    r.DataSetType = withData ? DIMSE_DATASET_PRESENT : DIMSE_DATASET_NULL;
    r.DimseStatus = status;
    r.opts = O_NCREATE_AFFECTEDSOPCLASSUID | O_NCREATE_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(id, &rsp, withData ? &out : nullptr);
  }

  OFCondition Set(T_DIMSE_N_SetRQ& rq, T_ASC_PresentationContextID id) {
    DcmDataset* in = nullptr;
    T_ASC_PresentationContextID dataID = id;
    OFCondition c = receiveDIMSEDataset(&dataID, &in);
    if (c.bad()) return c;
    // Counted before the mode checks below, so that m_sets is 1 during the first N-SET and 2
    // during the second.
    Save(*in, "nset-" + std::to_string(++m_sets) + ".dcm");
    delete in;
    Uint16 status = STATUS_Success;
    DcmDataset detail;
    // Only the second N-SET of the run fails, so a client can be seen handling a refusal after one
    // image was accepted.
    if (m_mode == "nset-failure" && m_sets == 2) {
      status = 0xC603;
      detail.putAndInsertString(DCM_ErrorComment, "Image larger than the image box");
    }
    Log("N-SET", rq.MessageID, rq.RequestedSOPClassUID, rq.RequestedSOPInstanceUID, status);
    // The event report goes out before the N-SET response, so the client receives a request while
    // it is waiting for an answer. The log then has the N-SET line before the EVENT-RSP line.
    if (m_mode == "event" && m_sets == 1) {
      OFCondition e = SendEvent(id);
      if (e.bad()) return e;
    }
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_SET_RSP;
    T_DIMSE_N_SetRSP& r = rsp.msg.NSetRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, rq.RequestedSOPClassUID, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, rq.RequestedSOPInstanceUID, sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_NULL;
    r.DimseStatus = status;
    r.opts = O_NSET_AFFECTEDSOPCLASSUID | O_NSET_AFFECTEDSOPINSTANCEUID;
    // The error comment travels as status detail with the command and not as a data set; with no
    // elements in it nothing is passed.
    return sendDIMSEMessage(id, &rsp, nullptr, detail.card() ? &detail : nullptr);
  }

  // Turns the roles round: the peer sends a request on the context of the current N-SET and waits
  // for the client's response. Only after that does Set send its own answer.
  OFCondition SendEvent(T_ASC_PresentationContextID id) {
    DcmDataset info;
    info.putAndInsertString(DCM_PrinterStatusInfo, "SUPPLY EMPTY");
    info.putAndInsertString(DCM_PrinterName, "TESTPRN");
    T_DIMSE_Message rq;
    memset(&rq, 0, sizeof(rq));
    rq.CommandField = DIMSE_N_EVENT_REPORT_RQ;
    T_DIMSE_N_EventReportRQ& e = rq.msg.NEventReportRQ;
    // A client that answers correctly returns this number, so the log should show EVENT-RSP 77.
    e.MessageID = 77;
    OFStandard::strlcpy(e.AffectedSOPClassUID, UID_PrinterSOPClass, sizeof(e.AffectedSOPClassUID));
    OFStandard::strlcpy(e.AffectedSOPInstanceUID, UID_PrinterSOPInstance, sizeof(e.AffectedSOPInstanceUID));
    e.EventTypeID = 2;
    e.DataSetType = DIMSE_DATASET_PRESENT;
    OFCondition c = sendDIMSEMessage(id, &rq, &info);
    if (c.bad()) return c;
    T_DIMSE_Message rsp;
    T_ASC_PresentationContextID rspID = 0;
    DcmDataset* detail = nullptr;
    c = receiveDIMSECommand(&rspID, &rsp, &detail);
    // Freed before the result is checked, so neither path leaks it; deleting a null pointer does
    // nothing.
    delete detail;
    if (c.bad()) return c;
    // Anything but the event response is an error, which Set passes on, and the pending N-SET is
    // then left without an answer.
    if (rsp.CommandField != DIMSE_N_EVENT_REPORT_RSP) return DIMSE_BADCOMMANDTYPE;
    const T_DIMSE_N_EventReportRSP& r = rsp.msg.NEventReportRSP;
    FILE* f = std::fopen((m_folder + "/log").c_str(), "a");
    if (f) {
      // Written here and not through Log, as the line has other fields. The event type is optional
      // in the response and shown as 0 when it was left out.
      std::fprintf(f, "EVENT-RSP %u %04X %u\n", r.MessageIDBeingRespondedTo, r.DimseStatus,
                   (r.opts & O_NEVENTREPORT_EVENTTYPEID) ? r.EventTypeID : 0u);
      std::fclose(f);
    }
    return EC_Normal;
  }

  // Nothing is printed: the request is logged and answered with success in every mode, for any
  // instance named.
  OFCondition Action(T_DIMSE_N_ActionRQ& rq, T_ASC_PresentationContextID id) {
    Log("N-ACTION", rq.MessageID, rq.RequestedSOPClassUID, rq.RequestedSOPInstanceUID, 0);
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_ACTION_RSP;
    T_DIMSE_N_ActionRSP& r = rsp.msg.NActionRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, rq.RequestedSOPClassUID, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, rq.RequestedSOPInstanceUID, sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_NULL;
    r.DimseStatus = STATUS_Success;
    r.opts = O_NACTION_AFFECTEDSOPCLASSUID | O_NACTION_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(id, &rsp, nullptr);
  }

  // No objects are kept, so there is nothing to remove and any instance UID is accepted.
  OFCondition Delete(T_DIMSE_N_DeleteRQ& rq, T_ASC_PresentationContextID id) {
    Log("N-DELETE", rq.MessageID, rq.RequestedSOPClassUID, rq.RequestedSOPInstanceUID, 0);
    T_DIMSE_Message rsp;
    memset(&rsp, 0, sizeof(rsp));
    rsp.CommandField = DIMSE_N_DELETE_RSP;
    T_DIMSE_N_DeleteRSP& r = rsp.msg.NDeleteRSP;
    r.MessageIDBeingRespondedTo = rq.MessageID;
    OFStandard::strlcpy(r.AffectedSOPClassUID, rq.RequestedSOPClassUID, sizeof(r.AffectedSOPClassUID));
    OFStandard::strlcpy(r.AffectedSOPInstanceUID, rq.RequestedSOPInstanceUID, sizeof(r.AffectedSOPInstanceUID));
    r.DataSetType = DIMSE_DATASET_NULL;
    r.DimseStatus = STATUS_Success;
    r.opts = O_NDELETE_AFFECTEDSOPCLASSUID | O_NDELETE_AFFECTEDSOPINSTANCEUID;
    return sendDIMSEMessage(id, &rsp, nullptr);
  }

  void Save(DcmDataset& ds, const std::string& name) {
    // DCMTK's file object copies the data set by default, so the caller still owns ds and must
    // delete it.
    DcmFileFormat file(&ds);
    // Saved with explicit VRs although main accepts only the implicit syntax, so each element in
    // the file states its type.
    file.saveFile((m_folder + "/" + name).c_str(), EXS_LittleEndianExplicit);
  }

  // Opens, appends and closes for each line, so a test can read the finished lines while the peer
  // is still running. If the file cannot be opened the line is dropped and the request is still
  // answered.
  void Log(const char* what, Uint16 id, const char* sopClass, const char* instance, Uint16 status) {
    FILE* f = std::fopen((m_folder + "/log").c_str(), "a");
    if (!f) return;
    // An empty instance UID is written as "-" so that a line keeps its five fields when split at
    // spaces.
    std::fprintf(f, "%s %u %s %s %04X\n", what, id, sopClass, *instance ? instance : "-", status);
    std::fclose(f);
  }

  std::string m_folder;
  std::string m_mode;
  // Both counters run for the life of the process and are not reset by a new association, so file
  // numbers go on rising.
  int m_creates = 0;
  int m_sets = 0;
};
}  // namespace

// Ends with 2 for a wrong number of arguments, 1 when listening fails and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 5) return 2;
  OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
  std::string mode = argv[4];
  PrintPeer scp(argv[3], mode);
  scp.setPort(static_cast<Uint16>(std::atoi(argv[1])));
  scp.setAETitle(argv[2]);
  OFList<OFString> syntaxes;
  // The only syntax accepted, so a client must offer Implicit VR Little Endian for its contexts to
  // be usable.
  syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
  // One print class is accepted per run: color in mode "color", grayscale in the others. A client
  // proposing the other class gets no context for it.
  scp.addPresentationContext(mode == "color" ? UID_BasicColorPrintManagementMetaSOPClass
                                             : UID_BasicGrayscalePrintManagementMetaSOPClass,
                             syntaxes);
  // Accepted as a context of its own too, so the printer's state can be asked for without a print
  // job.
  scp.addPresentationContext(UID_PrinterSOPClass, syntaxes);
  // Blocks while associations are served; the settings above have to be in place before it.
  return scp.listen().good() ? 0 : 1;
}
