#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

namespace DcmCmd {
namespace {
bool IsBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }
}  // namespace

const DcmStatus& AddTextElement(DcmItem& item, uint16_t group, uint16_t element, const char* text, bool keepBlanks) {
  if (!text || !*text) return DCM_NORMAL;
  std::string t(text);
  if (!keepBlanks) {
    size_t b = 0;
    while (b < t.size() && IsBlank(t[b])) ++b;
    size_t e = t.size();
    while (e > b && IsBlank(t[e - 1])) --e;
    t = t.substr(b, e - b);
  }
  return item.PutString(group, element, t.c_str());
}

const DcmStatus& AddUS(DcmItem& item, uint16_t group, uint16_t element, uint16_t value) {
  return item.PutUint16(group, element, value);
}

const DcmStatus& AddUL(DcmItem& item, uint16_t group, uint16_t element, uint32_t value) {
  return item.PutUint32(group, element, value);
}

const DcmStatus& AddAffectedSOP(DcmItem& item, const char* classUID, const char* instanceUID) {
  if (classUID) {
    const DcmStatus& s = AddTextElement(item, 0x0000, 0x0002, classUID);
    if (!(s == DCM_NORMAL)) return s;
  }
  if (instanceUID) return AddTextElement(item, 0x0000, 0x1000, instanceUID);
  return DCM_NORMAL;
}

#define DCM_TRY(expr)                       \
  do {                                      \
    const DcmStatus& _s = (expr);           \
    if (!(_s == DCM_NORMAL)) return _s;     \
  } while (0)

const DcmStatus& AddRequestHeader(DcmItem& item, uint16_t field, uint16_t messageID, uint16_t dataSetType) {
  DCM_TRY(AddUL(item, 0x0000, 0x0000, 0));
  DCM_TRY(AddUS(item, 0x0000, 0x0100, field));
  DCM_TRY(AddUS(item, 0x0000, 0x0110, messageID));
  return AddUS(item, 0x0000, 0x0800, dataSetType);
}

const DcmStatus& AddResponseHeader(DcmItem& item, uint16_t field, uint16_t respondedID, uint16_t dataSetType,
                                   uint16_t status) {
  DCM_TRY(AddUL(item, 0x0000, 0x0000, 0));
  DCM_TRY(AddUS(item, 0x0000, 0x0100, field));
  DCM_TRY(AddUS(item, 0x0000, 0x0120, respondedID));
  DCM_TRY(AddUS(item, 0x0000, 0x0800, dataSetType));
  return AddUS(item, 0x0000, 0x0900, status);
}

const DcmStatus& AddNRequestHeader(DcmItem& item, uint16_t field, uint16_t messageID, const char* requestedClass,
                                   uint16_t dataSetType, const char* requestedInstance) {
  DCM_TRY(AddRequestHeader(item, field, messageID, dataSetType));
  DCM_TRY(AddTextElement(item, 0x0000, 0x0003, requestedClass));
  return AddTextElement(item, 0x0000, 0x1001, requestedInstance);
}

const DcmStatus& GetAffectedSOPInstanceUID(const DcmItem& cmd, std::string& uid) {
  return cmd.FindString(0x0000, 0x1000, uid) ? DCM_NORMAL : DCM_ERR_MISSING_COMMAND_ELEMENT;
}
const DcmStatus& GetAffectedSOPClassUID(const DcmItem& cmd, std::string& uid) {
  return cmd.FindString(0x0000, 0x0002, uid) ? DCM_NORMAL : DCM_ERR_MISSING_COMMAND_ELEMENT;
}
const DcmStatus& GetCommandField(const DcmItem& cmd, uint16_t& field) {
  return cmd.FindUint16(0x0000, 0x0100, field) ? DCM_NORMAL : DCM_ERR_MISSING_COMMAND_ELEMENT;
}
const DcmStatus& GetMessageID(const DcmItem& cmd, uint16_t& id) {
  return cmd.FindUint16(0x0000, 0x0110, id) ? DCM_NORMAL : DCM_ERR_MISSING_COMMAND_ELEMENT;
}
const DcmStatus& GetResponseIDAndStatus(const DcmItem& cmd, uint16_t& respondedID, uint16_t& status) {
  if (!cmd.FindUint16(0x0000, 0x0120, respondedID)) return DCM_ERR_MISSING_COMMAND_ELEMENT;
  return cmd.FindUint16(0x0000, 0x0900, status) ? DCM_NORMAL : DCM_ERR_MISSING_COMMAND_ELEMENT;
}
bool HasDataSet(const DcmItem& cmd) {
  uint16_t t = 0;
  return cmd.FindUint16(0x0000, 0x0800, t) && t != DIMSE_DATASET_ABSENT;
}

const DcmStatus& BuildCEchoRQ(CEchoRQCmd& cmd, uint16_t messageID, const char* sopClass) {
  DCM_TRY(AddRequestHeader(cmd, DIMSE_C_ECHO_RQ, messageID, DIMSE_DATASET_ABSENT));
  return AddAffectedSOP(cmd, sopClass, nullptr);
}

const DcmStatus& BuildCEchoRsp(CEchoRspCmd& cmd, uint16_t respondedID, const char* sopClass) {
  DCM_TRY(AddResponseHeader(cmd, DIMSE_C_ECHO_RSP, respondedID, DIMSE_DATASET_ABSENT, 0x0000));
  return AddAffectedSOP(cmd, sopClass, nullptr);
}

const DcmStatus& BuildCStoreRQ(CStoreRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance,
                               uint16_t priority, uint16_t moveOriginatorID, const char* moveOriginatorAE) {
  DCM_TRY(AddRequestHeader(cmd, DIMSE_C_STORE_RQ, messageID, DIMSE_DATASET_PRESENT));
  DCM_TRY(AddAffectedSOP(cmd, sopClass, sopInstance));
  DCM_TRY(AddUS(cmd, 0x0000, 0x0700, priority));
  if (moveOriginatorAE && *moveOriginatorAE) {
    DCM_TRY(AddUS(cmd, 0x0000, 0x1031, moveOriginatorID));
    return AddTextElement(cmd, 0x0000, 0x1030, moveOriginatorAE);
  }
  return DCM_NORMAL;
}

const DcmStatus& BuildCStoreRsp(CStoreRspCmd& cmd, uint16_t respondedID, uint16_t status, const char* sopClass,
                                const char* sopInstance) {
  DCM_TRY(AddResponseHeader(cmd, DIMSE_C_STORE_RSP, respondedID, DIMSE_DATASET_ABSENT, status));
  return AddAffectedSOP(cmd, sopClass, sopInstance);
}

const DcmStatus& BuildCFindRQ(CFindRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t priority) {
  DCM_TRY(AddRequestHeader(cmd, DIMSE_C_FIND_RQ, messageID, DIMSE_DATASET_PRESENT));
  DCM_TRY(AddAffectedSOP(cmd, sopClass, nullptr));
  return AddUS(cmd, 0x0000, 0x0700, priority);
}

const DcmStatus& BuildCMoveRQ(CMoveRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t priority,
                              const char* destination) {
  DCM_TRY(AddRequestHeader(cmd, DIMSE_C_MOVE_RQ, messageID, DIMSE_DATASET_PRESENT));
  DCM_TRY(AddAffectedSOP(cmd, sopClass, nullptr));
  DCM_TRY(AddUS(cmd, 0x0000, 0x0700, priority));
  return AddTextElement(cmd, 0x0000, 0x0600, destination);
}

const DcmStatus& BuildNCreateRQ(NCreateRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                                const char* sopInstance) {
  DCM_TRY(AddRequestHeader(cmd, DIMSE_N_CREATE_RQ, messageID, dataSetType));
  return AddAffectedSOP(cmd, sopClass, sopInstance);
}

const DcmStatus& BuildNSetRQ(NSetRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                             const char* sopInstance) {
  return AddNRequestHeader(cmd, DIMSE_N_SET_RQ, messageID, sopClass, dataSetType, sopInstance);
}

const DcmStatus& BuildNGetRQ(NGetRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance,
                             DcmElement* attributeList) {
  const DcmStatus& s = AddNRequestHeader(cmd, DIMSE_N_GET_RQ, messageID, sopClass, DIMSE_DATASET_ABSENT, sopInstance);
  if (!(s == DCM_NORMAL)) {
    delete attributeList;
    return s;
  }
  if (!attributeList) return DCM_NORMAL;
  return cmd.Insert(attributeList, true);
}

const DcmStatus& BuildNActionRQ(NActionRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                                const char* sopInstance, uint16_t actionTypeID) {
  DCM_TRY(AddNRequestHeader(cmd, DIMSE_N_ACTION_RQ, messageID, sopClass, dataSetType, sopInstance));
  return AddUS(cmd, 0x0000, 0x1008, actionTypeID);
}

const DcmStatus& BuildNDeleteRQ(NDeleteRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance) {
  return AddNRequestHeader(cmd, DIMSE_N_DELETE_RQ, messageID, sopClass, DIMSE_DATASET_ABSENT, sopInstance);
}

const DcmStatus& BuildNEventReportRsp(NEventReportRspCmd& cmd, uint16_t respondedID, const char* sopClass,
                                      uint16_t dataSetType, uint16_t status, const char* sopInstance,
                                      uint16_t eventTypeID) {
  DCM_TRY(AddResponseHeader(cmd, DIMSE_N_EVENT_REPORT_RSP, respondedID, dataSetType, status));
  DCM_TRY(AddAffectedSOP(cmd, sopClass, sopInstance));
  return AddUS(cmd, 0x0000, 0x1002, eventTypeID);
}
}  // namespace DcmCmd
