#pragma once
// The print settings of a print job, as the job framework keeps them for a
// print configuration and copies them into each job's print session record.
#include <cstdint>
#include <string>

namespace DcmFrmDataStruct {

// The part of the print configuration that chooses the image box kind.
struct DcmPrintConfig {
  // "RGB" prints colour image boxes, "MONOCHROME2" grayscale ones.
  std::string photometricInterpretion = "MONOCHROME2";
};

class DcmPrintServiceParam {
 public:
  // Bits of m_acceptedPrintSOPs, one per optional print SOP class the
  // printer accepted when the association was negotiated.
  enum AcceptedPrintSOP : uint16_t {
    PRINT_SOP_ANNOTATION = 1,        // 1.2.840.10008.5.1.1.15
    PRINT_SOP_PRINT_JOB = 2,         // 1.2.840.10008.5.1.1.14
    PRINT_SOP_OVERLAY_BOX = 4,       // 1.2.840.10008.5.1.1.24
    PRINT_SOP_PRESENTATION_LUT = 8,  // 1.2.840.10008.5.1.1.23
    PRINT_SOP_PRINTER_CONFIG = 16,   // 1.2.840.10008.5.1.1.16.376
  };

  DcmPrintServiceParam() = default;
  virtual ~DcmPrintServiceParam() = default;
  DcmPrintServiceParam(const DcmPrintServiceParam&) = default;
  DcmPrintServiceParam& operator=(const DcmPrintServiceParam&) = default;

  uint16_t m_acceptedPrintSOPs = 0;
  // 0: each film box is printed on its own; 1: the film session is printed.
  int16_t m_printLevel = 0;
  uint16_t m_numberOfCopies = 0;
  uint16_t m_memoryAllocation = 0;
  uint16_t m_ownerID = 0;
  // Texts: an empty text means the setting is not given.
  std::string m_printPriority;
  std::string m_mediumType;
  std::string m_filmDestination;
  std::string m_filmSessionLabel;  // at most 64 characters
  std::string m_filmOrientation;
  std::string m_filmSizeID;
  std::string m_magnificationType;
  std::string m_trim;
  std::string m_imageDisplayFormat = "STANDARD\\1,1";
  DcmPrintConfig m_ConfigParam;
  uint16_t m_maxDensity = 0;
  uint16_t m_minDensity = 0;
  std::string m_borderDensity;
  std::string m_emptyImageDensity;
  std::string m_configurationInformation;
};

}  // namespace DcmFrmDataStruct
