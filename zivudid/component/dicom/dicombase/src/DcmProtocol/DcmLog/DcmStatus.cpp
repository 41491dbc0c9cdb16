#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"

DcmStatus::DcmStatus(uint16_t module, uint16_t code, int32_t severity)
    : m_code((static_cast<uint32_t>(module) << 16) | code), m_severity(severity) {}

DcmStatus::~DcmStatus() = default;

void DcmStatus::GetText(std::string& text, int32_t& textCode) const {
  std::lock_guard<std::mutex> g(m_textLock);
  if (!m_text.empty()) {
    text = m_text;
    textCode = m_textCode;
    return;
  }
  text = "DICOM ERR";
  textCode = GetCode();
}

void DcmStatus::SetText(const char* text, int32_t textCode) const {
  std::lock_guard<std::mutex> g(m_textLock);
  m_text = text ? text : "";
  m_textCode = textCode;
}

const DcmStatus DCM_NORMAL(0, 1, 0);
const DcmStatus DCM_ERR_ILLEGAL_PARAMETER(0, 2, 2);
const DcmStatus DCM_ERR_OUT_OF_MEMORY(0, 3, 2);
const DcmStatus DCM_ERR_NO_DICTIONARY(1, 4, 2);
const DcmStatus DCM_ERR_FILE_OPEN(1, 16, 2);
const DcmStatus DCM_ERR_WRONG_STREAM_MODE(1, 17, 2);
const DcmStatus DCM_ERR_ILLEGAL_CALL(1, 33, 2);
const DcmStatus DCM_WARN_STREAM_INCOMPLETE(1, 34, 1);
const DcmStatus DCM_WARN_END_OF_STREAM(1, 35, 1);
const DcmStatus DCM_ERR_INVALID_VALUE(1, 36, 2);
const DcmStatus DCM_ERR_NOT_AN_ITEM(1, 37, 2);
const DcmStatus DCM_WARN_SEQUENCE_END(1, 38, 1);
const DcmStatus DCM_WARN_ITEM_END(1, 39, 1);
const DcmStatus DCM_ERR_NOT_DICOM(1, 40, 2);
const DcmStatus DCM_ERR_CORRUPTED_DATA(1, 41, 2);
const DcmStatus DCM_ERR_BAD_PIXEL_SEQUENCE(1, 43, 2);
const DcmStatus DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX(1, 44, 2);
const DcmStatus DCM_ERR_ASSOC_NOT_ACCEPTABLE(1, 112, 2);
const DcmStatus DCM_ERR_ASSOC_NO_MATCH(1, 113, 2);
const DcmStatus DCM_ERR_PDU_BUFFER_TOO_SMALL(3, 48, 2);
const DcmStatus DCM_ERR_PROTOCOL(3, 49, 2);
const DcmStatus DCM_ERR_WRITE_FAILED(3, 50, 2);
const DcmStatus DCM_ERR_NO_PDV(3, 52, 2);
const DcmStatus DCM_ERR_UNEXPECTED_EVENT(3, 53, 2);
const DcmStatus DCM_ERR_BAD_PDU_LENGTH(3, 54, 2);
const DcmStatus DCM_ERR_MISSING_COMMAND_ELEMENT(3, 55, 2);
const DcmStatus DCM_ERR_ASSOCIATION_REJECTED(3, 56, 2);
const DcmStatus DCM_ERR_NO_PRESENTATION_CONTEXT(3, 57, 2);
const DcmStatus DCM_DIMSE_COERCION_OF_DATA_ELEMENTS(3, 58, 1);
const DcmStatus DCM_DIMSE_DATA_SET_MISMATCH(3, 59, 2);
const DcmStatus DCM_DIMSE_ELEMENTS_DISCARDED(3, 60, 1);
const DcmStatus DCM_DIMSE_OUT_OF_RESOURCES(3, 61, 2);
const DcmStatus DCM_DIMSE_NOT_SUPPORTED(3, 62, 2);
const DcmStatus DCM_DIMSE_CANNOT_UNDERSTAND(3, 63, 2);
const DcmStatus DCM_ERR_USER_REJECTION(3, 64, 2);
const DcmStatus DCM_ERR_NO_REASON(3, 65, 2);
const DcmStatus DCM_ERR_ABSTRACT_SYNTAX_NOT_SUPPORTED(3, 66, 2);
const DcmStatus DCM_ERR_TRANSFER_SYNTAXES_NOT_SUPPORTED(3, 67, 2);
const DcmStatus DCM_ERR_ASSOCIATION_ABORTED(3, 68, 2);
const DcmStatus DCM_ERR_BAD_MAX_LENGTH(3, 69, 2);
const DcmStatus DCM_ERR_BAD_APPLICATION_CONTEXT(3, 70, 2);
const DcmStatus DCM_ERR_JOB_STATE_5(3, 71, 2);
const DcmStatus DCM_ERR_SOCKET_IO(3, 78, 2);
const DcmStatus DCM_ERR_SOCKET_CREATE(3, 79, 2);
const DcmStatus DCM_ERR_CONNECT(3, 80, 2);
const DcmStatus DCM_ERR_TLS(3, 81, 2);
const DcmStatus DCM_ERR_TLS_NOT_VERIFIED(3, 82, 2);
const DcmStatus DCM_ERR_TLS_WRONG_HOST(3, 83, 2);
const DcmStatus DCM_ERR_TIMEOUT(3, 87, 2);
const DcmStatus DCM_ERR_PRINT_IMAGE_BOX(3, 117, 2);
const DcmStatus DCM_ERR_PRINT_SOP_CLASS_MISMATCH(3, 118, 2);
const DcmStatus DCM_PRINT_WARNING_B600(3, 119, 1);
const DcmStatus DCM_PRINT_WARNING_B601(3, 120, 1);
const DcmStatus DCM_PRINT_WARNING_B602(3, 121, 1);
const DcmStatus DCM_PRINT_WARNING_B604(3, 123, 1);
const DcmStatus DCM_PRINT_WARNING_B609(3, 124, 1);
const DcmStatus DCM_PRINT_WARNING_B60A(3, 125, 1);
const DcmStatus DCM_PRINT_FAILURE_C600(3, 126, 2);
const DcmStatus DCM_PRINT_FAILURE_C601(3, 127, 2);
const DcmStatus DCM_PRINT_FAILURE_C603(3, 128, 2);
const DcmStatus DCM_PRINT_FAILURE_C613(3, 129, 2);
const DcmStatus DCM_PRINT_WARNING_B605(3, 130, 1);
const DcmStatus DCM_PRINT_FAILURE_C616(3, 131, 2);
const DcmStatus DCM_PRINT_FAILURE_C602(3, 158, 2);
const DcmStatus DCM_PRINT_WARNING_B603(3, 159, 1);
const DcmStatus DCM_PRINT_FAILURE_C604(3, 160, 2);
const DcmStatus DCM_PRINT_FAILURE_C605(3, 161, 2);
const DcmStatus DCM_PRINT_FAILURE_C606(3, 162, 2);
const DcmStatus DCM_DIMSE_DATA_SET_MISMATCH_WARNING(3, 163, 1);
const DcmStatus DCM_DIMSE_ATTRIBUTE_LIST_ERROR(7, 137, 1);
const DcmStatus DCM_DIMSE_ATTRIBUTE_VALUE_OUT_OF_RANGE(7, 138, 1);
const DcmStatus DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED(7, 139, 2);
const DcmStatus DCM_DIMSE_CLASS_INSTANCE_CONFLICT(7, 140, 2);
const DcmStatus DCM_DIMSE_DUPLICATE_SOP_INSTANCE(7, 141, 2);
const DcmStatus DCM_DIMSE_DUPLICATE_INVOCATION(7, 142, 2);
const DcmStatus DCM_DIMSE_INVALID_ARGUMENT_VALUE(7, 143, 2);
const DcmStatus DCM_DIMSE_INVALID_ATTRIBUTE_VALUE(7, 144, 2);
const DcmStatus DCM_DIMSE_INVALID_OBJECT_INSTANCE(7, 145, 2);
const DcmStatus DCM_DIMSE_MISSING_ATTRIBUTE(7, 146, 2);
const DcmStatus DCM_DIMSE_MISSING_ATTRIBUTE_VALUE(7, 147, 2);
const DcmStatus DCM_DIMSE_MISTYPED_ARGUMENT(7, 148, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_ARGUMENT(7, 149, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_ATTRIBUTE(7, 150, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_EVENT_TYPE(7, 151, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_OBJECT_INSTANCE(7, 152, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_SOP_CLASS(7, 153, 2);
const DcmStatus DCM_DIMSE_PROCESSING_FAILURE(7, 154, 2);
const DcmStatus DCM_DIMSE_RESOURCE_LIMITATION(7, 155, 2);
const DcmStatus DCM_DIMSE_UNRECOGNIZED_OPERATION(7, 156, 2);
const DcmStatus DCM_DIMSE_NO_SUCH_ACTION_TYPE(7, 157, 2);
const DcmStatus DCM_WARN_PRINT_IMAGE_MISMATCH(7, 164, 1);
const DcmStatus DCM_ERR_MEDIA_VISITOR(7, 166, 2);
const DcmStatus DCM_ERR_MEDIA_ACCESS(7, 168, 2);
const DcmStatus DCM_ERR_MEDIA_COPY(7, 169, 2);
const DcmStatus DCM_ERR_DICOMDIR_MISSING_ELEMENT(7, 170, 2);
const DcmStatus DCM_ERR_DICOMDIR_DUPLICATE_RECORD(7, 171, 2);
const DcmStatus DCM_ERR_PRINT_MULTI_FRAME(7, 172, 2);
const DcmStatus DCM_ERR_DUPLICATE_INSTANCE(7, 174, 2);
const DcmStatus DCM_UNKNOWN(65535, 0, 2);

const DcmStatus& DcmMapDimseStatus(uint16_t s) {
  switch (s) {
    case 0x0000: return DCM_NORMAL;
    case 0x0105: return DCM_DIMSE_NO_SUCH_ATTRIBUTE;
    case 0x0106: return DCM_DIMSE_INVALID_ATTRIBUTE_VALUE;
    case 0x0107: return DCM_DIMSE_ATTRIBUTE_LIST_ERROR;
    case 0x0110: return DCM_DIMSE_PROCESSING_FAILURE;
    case 0x0111: return DCM_DIMSE_DUPLICATE_SOP_INSTANCE;
    case 0x0112: return DCM_DIMSE_NO_SUCH_OBJECT_INSTANCE;
    case 0x0113: return DCM_DIMSE_NO_SUCH_EVENT_TYPE;
    case 0x0114: return DCM_DIMSE_NO_SUCH_ARGUMENT;
    case 0x0115: return DCM_DIMSE_INVALID_ARGUMENT_VALUE;
    case 0x0116: return DCM_DIMSE_ATTRIBUTE_VALUE_OUT_OF_RANGE;
    case 0x0117: return DCM_DIMSE_INVALID_OBJECT_INSTANCE;
    case 0x0118: return DCM_DIMSE_NO_SUCH_SOP_CLASS;
    case 0x0119: return DCM_DIMSE_CLASS_INSTANCE_CONFLICT;
    case 0x0120: return DCM_DIMSE_MISSING_ATTRIBUTE;
    case 0x0121: return DCM_DIMSE_MISSING_ATTRIBUTE_VALUE;
    case 0x0122: return DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED;
    case 0x0123: return DCM_DIMSE_NO_SUCH_ACTION_TYPE;
    case 0x0210: return DCM_DIMSE_DUPLICATE_INVOCATION;
    case 0x0211: return DCM_DIMSE_UNRECOGNIZED_OPERATION;
    case 0x0212: return DCM_DIMSE_MISTYPED_ARGUMENT;
    case 0x0213: return DCM_DIMSE_RESOURCE_LIMITATION;
    case 0xB600: return DCM_PRINT_WARNING_B600;
    case 0xB601: return DCM_PRINT_WARNING_B601;
    case 0xB602: return DCM_PRINT_WARNING_B602;
    case 0xB603: return DCM_PRINT_WARNING_B603;
    case 0xB604: return DCM_PRINT_WARNING_B604;
    case 0xB605: return DCM_PRINT_WARNING_B605;
    case 0xB609: return DCM_PRINT_WARNING_B609;
    case 0xB60A: return DCM_PRINT_WARNING_B60A;
    case 0xC600: return DCM_PRINT_FAILURE_C600;
    case 0xC601: return DCM_PRINT_FAILURE_C601;
    case 0xC602: return DCM_PRINT_FAILURE_C602;
    case 0xC603: return DCM_PRINT_FAILURE_C603;
    case 0xC604: return DCM_PRINT_FAILURE_C604;
    case 0xC605: return DCM_PRINT_FAILURE_C605;
    case 0xC606: return DCM_PRINT_FAILURE_C606;
    case 0xC613: return DCM_PRINT_FAILURE_C613;
    case 0xC616: return DCM_PRINT_FAILURE_C616;
    case 0xB000: return DCM_DIMSE_COERCION_OF_DATA_ELEMENTS;
    case 0xB006: return DCM_DIMSE_ELEMENTS_DISCARDED;
    case 0xB007: return DCM_DIMSE_DATA_SET_MISMATCH_WARNING;
    default: break;
  }
  switch (s >> 8) {
    case 0xA7: return DCM_DIMSE_OUT_OF_RESOURCES;
    case 0xA8: return DCM_DIMSE_NOT_SUPPORTED;
    case 0xA9: return DCM_DIMSE_DATA_SET_MISMATCH;
    case 0xC0: return DCM_DIMSE_CANNOT_UNDERSTAND;
    default: return DCM_UNKNOWN;
  }
}
