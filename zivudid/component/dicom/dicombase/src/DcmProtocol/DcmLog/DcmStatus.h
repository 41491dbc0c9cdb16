#pragma once
// The outcome of every DICOM library operation. Operations hand back a
// reference to one of the shared constants below, never a new object.
#include <cstdint>
#include <mutex>
#include <string>

class DcmStatus {
 public:
  DcmStatus(uint16_t module, uint16_t code, int32_t severity);
  virtual ~DcmStatus();
  DcmStatus(const DcmStatus&) = delete;
  DcmStatus& operator=(const DcmStatus&) = delete;

  bool operator==(const DcmStatus& o) const { return m_code == o.m_code; }
  bool operator!=(const DcmStatus& o) const { return m_code != o.m_code || m_severity != o.m_severity; }
  bool IsGood() const { return m_severity == 0; }
  bool IsWarning() const { return m_severity == 1; }
  bool IsError() const { return m_severity == 2; }
  // The code number (low 16 bits of the code).
  uint16_t GetCode() const { return static_cast<uint16_t>(m_code & 0xFFFF); }
  uint16_t GetModule() const { return static_cast<uint16_t>(m_code >> 16); }
  uint32_t GetFullCode() const { return m_code; }
  int32_t GetSeverity() const { return m_severity; }
  // The text stored by SetText, else "DICOM ERR" and the code number.
  void GetText(std::string& text, int32_t& textCode) const;
  // Only the file-open, connect and media-access constants carry a text: the
  // last such failure anywhere in the process. Guarded, so job threads may
  // set and read it at once.
  void SetText(const char* text, int32_t textCode) const;

 private:
  uint32_t m_code;
  int32_t m_severity;
  mutable std::mutex m_textLock;
  mutable std::string m_text;
  mutable int32_t m_textCode = 0;
};

extern const DcmStatus DCM_NORMAL;
extern const DcmStatus DCM_ERR_ILLEGAL_PARAMETER;
extern const DcmStatus DCM_ERR_OUT_OF_MEMORY;
extern const DcmStatus DCM_ERR_NO_DICTIONARY;
extern const DcmStatus DCM_ERR_FILE_OPEN;
extern const DcmStatus DCM_ERR_WRONG_STREAM_MODE;
extern const DcmStatus DCM_ERR_ILLEGAL_CALL;
extern const DcmStatus DCM_WARN_STREAM_INCOMPLETE;
extern const DcmStatus DCM_WARN_END_OF_STREAM;
extern const DcmStatus DCM_ERR_INVALID_VALUE;
extern const DcmStatus DCM_ERR_NOT_AN_ITEM;
extern const DcmStatus DCM_WARN_SEQUENCE_END;
extern const DcmStatus DCM_WARN_ITEM_END;
extern const DcmStatus DCM_ERR_NOT_DICOM;
extern const DcmStatus DCM_ERR_CORRUPTED_DATA;
extern const DcmStatus DCM_ERR_BAD_PIXEL_SEQUENCE;
extern const DcmStatus DCM_ERR_UNSUPPORTED_TRANSFER_SYNTAX;
extern const DcmStatus DCM_ERR_ASSOC_NOT_ACCEPTABLE;
extern const DcmStatus DCM_ERR_ASSOC_NO_MATCH;
extern const DcmStatus DCM_ERR_PDU_BUFFER_TOO_SMALL;
extern const DcmStatus DCM_ERR_PROTOCOL;
extern const DcmStatus DCM_ERR_WRITE_FAILED;
extern const DcmStatus DCM_ERR_NO_PDV;
extern const DcmStatus DCM_ERR_UNEXPECTED_EVENT;
extern const DcmStatus DCM_ERR_BAD_PDU_LENGTH;
extern const DcmStatus DCM_ERR_MISSING_COMMAND_ELEMENT;
extern const DcmStatus DCM_ERR_ASSOCIATION_REJECTED;
extern const DcmStatus DCM_ERR_NO_PRESENTATION_CONTEXT;
extern const DcmStatus DCM_DIMSE_COERCION_OF_DATA_ELEMENTS;
extern const DcmStatus DCM_DIMSE_DATA_SET_MISMATCH;
extern const DcmStatus DCM_DIMSE_ELEMENTS_DISCARDED;
extern const DcmStatus DCM_DIMSE_OUT_OF_RESOURCES;
extern const DcmStatus DCM_DIMSE_NOT_SUPPORTED;
extern const DcmStatus DCM_DIMSE_CANNOT_UNDERSTAND;
extern const DcmStatus DCM_ERR_USER_REJECTION;
extern const DcmStatus DCM_ERR_NO_REASON;
extern const DcmStatus DCM_ERR_ABSTRACT_SYNTAX_NOT_SUPPORTED;
extern const DcmStatus DCM_ERR_TRANSFER_SYNTAXES_NOT_SUPPORTED;
extern const DcmStatus DCM_ERR_ASSOCIATION_ABORTED;
extern const DcmStatus DCM_ERR_BAD_MAX_LENGTH;
extern const DcmStatus DCM_ERR_BAD_APPLICATION_CONTEXT;
extern const DcmStatus DCM_ERR_JOB_STATE_5;
extern const DcmStatus DCM_ERR_SOCKET_IO;
extern const DcmStatus DCM_ERR_SOCKET_CREATE;
extern const DcmStatus DCM_ERR_CONNECT;
// The connection was made but its TLS handshake failed: nothing was sent.
extern const DcmStatus DCM_ERR_TLS;
// The same because the server's certificate did not verify.
extern const DcmStatus DCM_ERR_TLS_NOT_VERIFIED;
// The same because the certificate, though signed by the CA, is another
// host's: it names neither the server's address nor its host name.
extern const DcmStatus DCM_ERR_TLS_WRONG_HOST;
extern const DcmStatus DCM_ERR_TIMEOUT;
extern const DcmStatus DCM_ERR_PRINT_IMAGE_BOX;
extern const DcmStatus DCM_ERR_PRINT_SOP_CLASS_MISMATCH;
extern const DcmStatus DCM_PRINT_WARNING_B600;
extern const DcmStatus DCM_PRINT_WARNING_B601;
extern const DcmStatus DCM_PRINT_WARNING_B602;
extern const DcmStatus DCM_PRINT_WARNING_B604;
extern const DcmStatus DCM_PRINT_WARNING_B609;
extern const DcmStatus DCM_PRINT_WARNING_B60A;
extern const DcmStatus DCM_PRINT_FAILURE_C600;
extern const DcmStatus DCM_PRINT_FAILURE_C601;
extern const DcmStatus DCM_PRINT_FAILURE_C603;
extern const DcmStatus DCM_PRINT_FAILURE_C613;
extern const DcmStatus DCM_PRINT_WARNING_B605;
extern const DcmStatus DCM_PRINT_FAILURE_C616;
extern const DcmStatus DCM_PRINT_FAILURE_C602;
extern const DcmStatus DCM_PRINT_WARNING_B603;
extern const DcmStatus DCM_PRINT_FAILURE_C604;
extern const DcmStatus DCM_PRINT_FAILURE_C605;
extern const DcmStatus DCM_PRINT_FAILURE_C606;
extern const DcmStatus DCM_DIMSE_DATA_SET_MISMATCH_WARNING;
extern const DcmStatus DCM_DIMSE_ATTRIBUTE_LIST_ERROR;
extern const DcmStatus DCM_DIMSE_ATTRIBUTE_VALUE_OUT_OF_RANGE;
extern const DcmStatus DCM_DIMSE_SOP_CLASS_NOT_SUPPORTED;
extern const DcmStatus DCM_DIMSE_CLASS_INSTANCE_CONFLICT;
extern const DcmStatus DCM_DIMSE_DUPLICATE_SOP_INSTANCE;
extern const DcmStatus DCM_DIMSE_DUPLICATE_INVOCATION;
extern const DcmStatus DCM_DIMSE_INVALID_ARGUMENT_VALUE;
extern const DcmStatus DCM_DIMSE_INVALID_ATTRIBUTE_VALUE;
extern const DcmStatus DCM_DIMSE_INVALID_OBJECT_INSTANCE;
extern const DcmStatus DCM_DIMSE_MISSING_ATTRIBUTE;
extern const DcmStatus DCM_DIMSE_MISSING_ATTRIBUTE_VALUE;
extern const DcmStatus DCM_DIMSE_MISTYPED_ARGUMENT;
extern const DcmStatus DCM_DIMSE_NO_SUCH_ARGUMENT;
extern const DcmStatus DCM_DIMSE_NO_SUCH_ATTRIBUTE;
extern const DcmStatus DCM_DIMSE_NO_SUCH_EVENT_TYPE;
extern const DcmStatus DCM_DIMSE_NO_SUCH_OBJECT_INSTANCE;
extern const DcmStatus DCM_DIMSE_NO_SUCH_SOP_CLASS;
extern const DcmStatus DCM_DIMSE_PROCESSING_FAILURE;
extern const DcmStatus DCM_DIMSE_RESOURCE_LIMITATION;
extern const DcmStatus DCM_DIMSE_UNRECOGNIZED_OPERATION;
extern const DcmStatus DCM_DIMSE_NO_SUCH_ACTION_TYPE;
extern const DcmStatus DCM_WARN_PRINT_IMAGE_MISMATCH;
extern const DcmStatus DCM_ERR_MEDIA_VISITOR;
extern const DcmStatus DCM_ERR_MEDIA_ACCESS;
extern const DcmStatus DCM_ERR_MEDIA_COPY;
extern const DcmStatus DCM_ERR_DICOMDIR_MISSING_ELEMENT;
extern const DcmStatus DCM_ERR_DICOMDIR_DUPLICATE_RECORD;
extern const DcmStatus DCM_ERR_PRINT_MULTI_FRAME;
extern const DcmStatus DCM_ERR_DUPLICATE_INSTANCE;
extern const DcmStatus DCM_UNKNOWN;

// The status a DIMSE status number stands for (0x0000 is DCM_NORMAL).
const DcmStatus& DcmMapDimseStatus(uint16_t dimseStatus);
