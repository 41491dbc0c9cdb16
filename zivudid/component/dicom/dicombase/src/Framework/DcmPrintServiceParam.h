#pragma once
// The print settings of a print job, as the job framework keeps them for a
// print configuration and copies them into each job's print session record.
#include <cstdint>
#include <string>

namespace DcmFrmDataStruct {

// The print settings' values, in the order of their texts' tables (the
// serial toolkit's DcmPrintValueTexts); each ends with its count.
enum PRINT_PRIORITY_ENUM : int32_t { PRINT_PRIORITY_HIGH, PRINT_PRIORITY_MED, PRINT_PRIORITY_LOW, PRINT_PRIORITY_COUNT };
enum MEDIUM_TYPE_ENUM : int32_t { MEDIUM_PAPER, MEDIUM_CLEAR_FILM, MEDIUM_BLUE_FILM, MEDIUM_TYPE_COUNT };
enum FILM_DESTINATION_ENUM : int32_t { DESTINATION_MAGAZINE, DESTINATION_PROCESSOR, DESTINATION_BIN_1, FILM_DESTINATION_COUNT };
enum FILM_ORIENTATION_ENUM : int32_t { ORIENTATION_PORTRAIT, ORIENTATION_LANDSCAPE, FILM_ORIENTATION_COUNT };
enum FILM_SIZE_ID_ENUM : int32_t {
  FILM_8INX10IN, FILM_8_5INX11IN, FILM_10INX12IN, FILM_10INX14IN, FILM_11INX14IN, FILM_11INX17IN,
  FILM_14INX14IN, FILM_14INX17IN, FILM_24CMX24CM, FILM_24CMX30CM, FILM_A4, FILM_A3, FILM_SIZE_ID_COUNT
};
enum MAGNIFICATION_TYPE_ENUM : int32_t {
  MAGNIFICATION_REPLICATE, MAGNIFICATION_BILINEAR, MAGNIFICATION_CUBIC, MAGNIFICATION_NONE, MAGNIFICATION_TYPE_COUNT
};
// STANDARD_c_r is "STANDARD\c,r": c columns, r rows of image boxes.
enum DISPLAY_FORMAT_ENUM : int32_t {
    STANDARD_1_1, STANDARD_2_2, STANDARD_2_3, STANDARD_3_3, STANDARD_3_4, STANDARD_3_5, STANDARD_4_4, STANDARD_4_5,
    STANDARD_5_6, STANDARD_1_2, STANDARD_1_3, STANDARD_2_1, STANDARD_2_4, STANDARD_3_1, STANDARD_3_2, STANDARD_3_6,
    STANDARD_4_2, STANDARD_4_3, STANDARD_4_6, STANDARD_4_7, STANDARD_4_8, STANDARD_5_3, STANDARD_5_4, STANDARD_5_5,
    STANDARD_5_7, STANDARD_5_8, STANDARD_6_3, STANDARD_6_4, STANDARD_6_5, STANDARD_6_6, STANDARD_6_7, STANDARD_6_8,
    STANDARD_7_4, STANDARD_7_5, STANDARD_7_6, STANDARD_7_7, STANDARD_7_8, STANDARD_7_9, STANDARD_7_10, STANDARD_8_4,
    STANDARD_8_5, STANDARD_8_6, STANDARD_8_7, STANDARD_8_8, STANDARD_8_9, STANDARD_8_10, STANDARD_9_6, STANDARD_9_7,
    STANDARD_9_8, STANDARD_10_6, STANDARD_10_7, STANDARD_10_8, DISPLAY_FORMAT_COUNT,
};
enum PHOTOMETRIC_INTERPRETION_ENUM : int32_t {
  PHOTOMETRIC_MONOCHROME2, PHOTOMETRIC_PALETTE_COLOR, PHOTOMETRIC_RGB, PHOTOMETRIC_YBR_FULL, PHOTOMETRIC_YBR_FULL_422,
  PHOTOMETRIC_YBR_PARTIAL_422, PHOTOMETRIC_INTERPRETION_COUNT
};
enum TRIM_ENUM : int32_t { TRIM_YES, TRIM_NO, TRIM_COUNT };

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
