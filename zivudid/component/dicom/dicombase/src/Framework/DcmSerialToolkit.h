#pragma once
// Framework records written into an open platform file as tagged records
// and read back, field by field and little-endian whatever the host: the
// association parameters, remote configurations, service and print
// parameters. Framed records carry their tag and total size up front; a
// record whose size does not match what was read is refused. The closed
// sets of print texts live here too: a print record read from a file is
// taken only when every print setting is one of them.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTag.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class IDcmFile;

// The complete sets of texts each enumerated print setting may take.
namespace DcmPrintValueTexts {
const std::vector<const char*>& PrintPriority();
const std::vector<const char*>& MediumType();
const std::vector<const char*>& FilmDestination();
const std::vector<const char*>& FilmOrientation();
const std::vector<const char*>& FilmSize();
const std::vector<const char*>& Magnification();
const std::vector<const char*>& ImageDisplayFormat();
const std::vector<const char*>& ImageBoxColour();
const std::vector<const char*>& Trim();
// The text of one value; null for a value outside its set.
const char* Text(DcmFrmDataStruct::PRINT_PRIORITY_ENUM v);
const char* Text(DcmFrmDataStruct::MEDIUM_TYPE_ENUM v);
const char* Text(DcmFrmDataStruct::FILM_DESTINATION_ENUM v);
const char* Text(DcmFrmDataStruct::FILM_ORIENTATION_ENUM v);
const char* Text(DcmFrmDataStruct::FILM_SIZE_ID_ENUM v);
const char* Text(DcmFrmDataStruct::MAGNIFICATION_TYPE_ENUM v);
const char* Text(DcmFrmDataStruct::DISPLAY_FORMAT_ENUM v);
const char* Text(DcmFrmDataStruct::PHOTOMETRIC_INTERPRETION_ENUM v);
const char* Text(DcmFrmDataStruct::TRIM_ENUM v);
}  // namespace DcmPrintValueTexts

// The transfer syntaxes a service parameter record may name.
const std::vector<const char*>& DcmSerialTransferSyntaxes();

uint32_t TagToULong(const DcmTag& tag);
DcmTag ULongToTag(uint32_t value);

class DcmSerialToolkit : public DcmSerialStream {
 public:
  enum Origin : int32_t { kFromStart = 0, kFromCurrent = 1, kFromEnd = 2 };
  // Neither the file object nor the handle is owned.
  DcmSerialToolkit(IDcmFile* file, void* handle) : m_file(file), m_handle(handle) {}

  bool Write(const void* bytes, uint32_t n);
  bool Read(void* buffer, uint32_t n);
  bool WritePadding(uint32_t n);
  uint32_t Tell();
  bool Seek(int32_t origin, int64_t offset);
  bool WriteString(const std::string& text);
  bool ReadString(std::string& text);
  // Fails when the stored text needs more than size bytes with its end.
  bool ReadFixedString(char* array, uint32_t size);
  bool ReadTag(const char* tag);

  bool WriteU8(uint8_t v) { return Write(&v, 1); }
  bool WriteU16(uint16_t v);
  bool WriteU32(uint32_t v);
  bool WriteF64(double v);
  bool WriteFlag(bool v) { return WriteU32(v ? 1 : 0); }
  bool ReadU8(uint8_t& v) { return Read(&v, 1); }
  bool ReadU16(uint16_t& v);
  bool ReadU32(uint32_t& v);
  bool ReadF64(double& v);
  bool ReadFlag(bool& v);

  // DcmSerialStream, so that job status records go the same way.
  bool WriteBytes(const void* bytes, uint32_t count, uint32_t& position) override;
  bool ReadBytes(void* bytes, uint32_t count, uint32_t& position) override;

  static bool WriteAssociateParam(DcmSerialToolkit& s, const DcmFrmDataStruct::DcmAssociateParam& p);
  static bool ReadAssociateParam(DcmSerialToolkit& s, DcmFrmDataStruct::DcmAssociateParam& p);
  static bool WriteRemoteConfig(DcmSerialToolkit& s, const DcmFrmDataStruct::DcmRemoteConfig& c);
  static bool ReadRemoteConfig(DcmSerialToolkit& s, DcmFrmDataStruct::DcmRemoteConfig& c);
  static bool WriteServiceParam(DcmSerialToolkit& s, const DcmFrmDataStruct::DcmRemoteServiceParam& p);
  static bool ReadServiceParam(DcmSerialToolkit& s, DcmFrmDataStruct::DcmRemoteServiceParam& p);
  static bool WritePrintParam(DcmSerialToolkit& s, const DcmFrmDataStruct::DcmPrintServiceParam& p);
  static bool ReadPrintParam(DcmSerialToolkit& s, DcmFrmDataStruct::DcmPrintServiceParam& p);
  // The local configuration record and the index of a transaction store
  // have no layout: these refuse, and the serializer lets go of its file
  // (its owner still closes it), so that nothing more is written after a
  // record that is not there. A read index is empty.
  static bool WriteLocalConfig(DcmSerialToolkit& s, const DcmFrmDataStruct::DcmLocalConfig& c);
  static bool ReadLocalConfig(DcmSerialToolkit& s, DcmFrmDataStruct::DcmLocalConfig& c);
  static bool WriteTransactionIndex(DcmSerialToolkit& s, const std::vector<std::string>& transactionIds);
  static bool ReadTransactionIndex(DcmSerialToolkit& s, std::vector<std::string>& transactionIds);

 private:
  bool Ready() const { return m_file && m_handle; }
  bool Refuse() {
    m_handle = nullptr;
    return false;
  }
  IDcmFile* m_file;
  void* m_handle;
};
