#pragma once
// DIMSE command sets (group 0000, always Implicit VR Little Endian): the
// element helpers, the header builders and the readers of received commands.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"

class DcmStatus;

class DcmCmdSet : public DcmDataset {
 public:
  DcmCmdSet() = default;
  ~DcmCmdSet() override = default;
};

#define DCM_CMD_CLASS(Name) \
  class Name : public DcmCmdSet { \
   public: \
    ~Name() override = default; \
  };
DCM_CMD_CLASS(CEchoRQCmd)
DCM_CMD_CLASS(CEchoRspCmd)
DCM_CMD_CLASS(CStoreRQCmd)
DCM_CMD_CLASS(CStoreRspCmd)
DCM_CMD_CLASS(CFindRQCmd)
DCM_CMD_CLASS(CMoveRQCmd)
DCM_CMD_CLASS(NCreateRQCmd)
DCM_CMD_CLASS(NSetRQCmd)
DCM_CMD_CLASS(NActionRQCmd)
DCM_CMD_CLASS(NEventReportRspCmd)
DCM_CMD_CLASS(NGetRQCmd)
DCM_CMD_CLASS(NDeleteRQCmd)
#undef DCM_CMD_CLASS

// Command fields.
enum DcmCommandField : uint16_t {
  DIMSE_C_STORE_RQ = 0x0001, DIMSE_C_STORE_RSP = 0x8001, DIMSE_C_GET_RQ = 0x0010, DIMSE_C_GET_RSP = 0x8010,
  DIMSE_C_FIND_RQ = 0x0020, DIMSE_C_FIND_RSP = 0x8020, DIMSE_C_MOVE_RQ = 0x0021, DIMSE_C_MOVE_RSP = 0x8021,
  DIMSE_C_ECHO_RQ = 0x0030, DIMSE_C_ECHO_RSP = 0x8030, DIMSE_N_EVENT_REPORT_RQ = 0x0100,
  DIMSE_N_EVENT_REPORT_RSP = 0x8100, DIMSE_N_GET_RQ = 0x0110, DIMSE_N_GET_RSP = 0x8110,
  DIMSE_N_SET_RQ = 0x0120, DIMSE_N_SET_RSP = 0x8120, DIMSE_N_ACTION_RQ = 0x0130, DIMSE_N_ACTION_RSP = 0x8130,
  DIMSE_N_CREATE_RQ = 0x0140, DIMSE_N_CREATE_RSP = 0x8140, DIMSE_N_DELETE_RQ = 0x0150,
  DIMSE_N_DELETE_RSP = 0x8150,
};
constexpr uint16_t DIMSE_DATASET_ABSENT = 0x0101;
constexpr uint16_t DIMSE_DATASET_PRESENT = 0x0001;

namespace DcmCmd {
const DcmStatus& AddTextElement(DcmItem& item, uint16_t group, uint16_t element, const char* text,
                                bool keepBlanks = false);
const DcmStatus& AddUS(DcmItem& item, uint16_t group, uint16_t element, uint16_t value);
const DcmStatus& AddUL(DcmItem& item, uint16_t group, uint16_t element, uint32_t value);
const DcmStatus& AddAffectedSOP(DcmItem& item, const char* classUID, const char* instanceUID);
const DcmStatus& AddRequestHeader(DcmItem& item, uint16_t field, uint16_t messageID, uint16_t dataSetType);
const DcmStatus& AddResponseHeader(DcmItem& item, uint16_t field, uint16_t respondedID, uint16_t dataSetType,
                                   uint16_t status);
const DcmStatus& AddNRequestHeader(DcmItem& item, uint16_t field, uint16_t messageID, const char* requestedClass,
                                   uint16_t dataSetType, const char* requestedInstance);

const DcmStatus& GetAffectedSOPInstanceUID(const DcmItem& cmd, std::string& uid);
const DcmStatus& GetAffectedSOPClassUID(const DcmItem& cmd, std::string& uid);
const DcmStatus& GetCommandField(const DcmItem& cmd, uint16_t& field);
const DcmStatus& GetMessageID(const DcmItem& cmd, uint16_t& id);
const DcmStatus& GetResponseIDAndStatus(const DcmItem& cmd, uint16_t& respondedID, uint16_t& status);
bool HasDataSet(const DcmItem& cmd);

const DcmStatus& BuildCEchoRQ(CEchoRQCmd& cmd, uint16_t messageID, const char* sopClass);
const DcmStatus& BuildCEchoRsp(CEchoRspCmd& cmd, uint16_t respondedID, const char* sopClass);
const DcmStatus& BuildCStoreRQ(CStoreRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance,
                               uint16_t priority, uint16_t moveOriginatorID, const char* moveOriginatorAE);
const DcmStatus& BuildCStoreRsp(CStoreRspCmd& cmd, uint16_t respondedID, uint16_t status, const char* sopClass,
                                const char* sopInstance);
const DcmStatus& BuildCFindRQ(CFindRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t priority);
const DcmStatus& BuildCMoveRQ(CMoveRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t priority,
                              const char* destination);

// DIMSE-N command sets this system sends. dataSetType is DIMSE_DATASET_ABSENT
// (0x0101) when no data set follows, 1 when one does.
const DcmStatus& BuildNCreateRQ(NCreateRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                                const char* sopInstance);
const DcmStatus& BuildNSetRQ(NSetRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                             const char* sopInstance);
// attributeList (optional, e.g. Attribute Identifier List (0000,1005)) is
// taken over by the command set, replacing an element of the same tag; it is
// released when the build fails before it is inserted.
const DcmStatus& BuildNGetRQ(NGetRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance,
                             DcmElement* attributeList = nullptr);
const DcmStatus& BuildNActionRQ(NActionRQCmd& cmd, uint16_t messageID, const char* sopClass, uint16_t dataSetType,
                                const char* sopInstance, uint16_t actionTypeID);
const DcmStatus& BuildNDeleteRQ(NDeleteRQCmd& cmd, uint16_t messageID, const char* sopClass, const char* sopInstance);
const DcmStatus& BuildNEventReportRsp(NEventReportRspCmd& cmd, uint16_t respondedID, const char* sopClass,
                                      uint16_t dataSetType, uint16_t status, const char* sopInstance,
                                      uint16_t eventTypeID);
}  // namespace DcmCmd
