/*
 * Supplies the defaults of the job configurations, the print layout check and the status record
 * shared between a job and the service running it. A configuration starts with the uncompressed
 * transfer syntaxes and is then widened, either by one syntax for a compression code or by the
 * full list. For printing, the display format text is turned into a number of positions before the
 * image boxes are made. The shared record guards its fields with one critical section, merges
 * statuses so that the first failure survives, and can pass its four numeric fields through a byte
 * stream.
 */
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"

#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"

namespace {
const char* const kAllTransferSyntaxes[] = {
    "1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.4.50",
    "1.2.840.10008.1.2.5", "1.2.840.10008.1.2.4.70", "1.2.840.10008.1.2.4.91", "1.2.840.10008.1.2.4.90",
    "1.2.840.10008.1.2.4.57",
};
}

// The transfer syntaxes start with the three uncompressed ones: implicit little-endian, explicit
// little-endian and explicit big-endian. Compressed syntaxes have to be added by a subclass or by
// UseAllTransferSyntaxes.
DcmConfigParam::DcmConfigParam() {
  m_appContextNames = {"1.2.840.10008.3.1.1.1"};
  m_abstractSyntaxes = {
      "1.2.840.10008.1.1",           "1.2.840.10008.1.20.1",        "1.2.840.10008.5.1.4.1.1.6.1",
      "1.2.840.10008.5.1.4.1.1.6",   "1.2.840.10008.5.1.4.1.1.7",   "1.2.840.10008.5.1.4.1.1.7.4",
      "1.2.840.10008.5.1.4.1.1.3.1", "1.2.840.10008.5.1.4.1.1.3",   "1.2.840.10008.5.1.4.1.1.88.33",
  };
  m_vpLocalTransSyntax = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1", "1.2.840.10008.1.2.2"};
}

void DcmConfigParam::UseAllTransferSyntaxes() {
  m_vpLocalTransSyntax.assign(std::begin(kAllTransferSyntaxes), std::end(kAllTransferSyntaxes));
}

// Several codes can share a syntax: 3, 4 and 5 all give JPEG 2000, and 80, 90 and 100 all give
// baseline JPEG. The way back from a syntax to a code is therefore ambiguous.
const char* DcmStorageConfigParam::TransferSyntaxOfCompression(int32_t code) {
  switch (code) {
    case 0: return "1.2.840.10008.1.2";
    case 1: return "1.2.840.10008.1.2.5";
    case 2: return "1.2.840.10008.1.2.4.90";
    case 3: case 4: case 5: return "1.2.840.10008.1.2.4.91";
    case 6: return "1.2.840.10008.1.2.4.70";
    case 80: case 90: case 100: return "1.2.840.10008.1.2.4.50";
    default: return nullptr;
  }
}

// Code 6 makes 1.2.840.10008.1.2.4.70 the default and appends it as a fourth offered syntax. An
// unknown code such as 42 falls back to implicit little-endian as the default and adds nothing,
// because that syntax is in the base list already; code 0 ends the same way.
DcmStorageConfigParam::DcmStorageConfigParam(int32_t compression) : m_compression(compression) {
  const char* ts = TransferSyntaxOfCompression(compression);
  if (!ts) ts = "1.2.840.10008.1.2";
  m_defaultTransferSyntax = ts;
  if (compression != 0 && TransferSyntaxOfCompression(compression)) m_vpLocalTransSyntax.push_back(ts);
}

DcmPrintConfigParam::DcmPrintConfigParam() : m_printSession(new DcmPrintSessionParam()) {}

// The header only forward-declares the session type, so it has to be deleted here, where its
// definition is visible.
DcmPrintConfigParam::~DcmPrintConfigParam() { delete m_printSession; }

DcmMediaStorageConfigParam::DcmMediaStorageConfigParam(const DcmFrmDataStruct::DcmMediaStorageParam& media)
    : m_pdiOption(media.m_pdiOption),
      m_targetPath(media.m_targetPath),
      m_operationKind(media.m_operationKind),
      m_indexPageSource(media.m_indexPageSource),
      m_readmeSource(media.m_readmeSource),
      m_extraFolder(media.m_extraFolder) {}

// ---------------------------------------------------------- film box builder

namespace {
// The film layouts (columns, rows) a film box can be built for.
const struct {
  uint8_t columns;
  uint8_t rows;
} kFilmLayouts[] = {
    {1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}, {2, 3}, {3, 2},  {2, 4},  {4, 2},  {3, 3}, {3, 4}, {4, 3}, {3, 5},
    {5, 3}, {3, 6}, {6, 3}, {4, 4}, {4, 5}, {5, 4}, {4, 6}, {6, 4},  {4, 7},  {7, 4},  {4, 8}, {8, 4}, {5, 5}, {5, 6},
    {6, 5}, {5, 7}, {7, 5}, {5, 8}, {8, 5}, {6, 6}, {6, 7}, {7, 6},  {6, 8},  {8, 6},  {6, 9}, {9, 6}, {6, 10}, {10, 6},
    {7, 7}, {7, 8}, {8, 7}, {7, 9}, {9, 7}, {7, 10}, {10, 7}, {8, 8}, {8, 9}, {9, 8}, {8, 10}, {10, 8},
};

// A count of one or two decimal digits without a leading zero, starting at
// pos; pos moves past it. Anything longer could not be a known layout, so
// the walk stops there instead of accumulating an overflowing number.
bool ReadCount(const std::string& text, size_t& pos, int32_t& value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // A third digit ends the walk, which keeps value at 99 or below.
    if (pos - start == 2) return false;
    value = value * 10 + (text[pos] - '0');
    ++pos;
  }
  // Rejects both an empty count, as in "STANDARD\,3", and a leading zero, as in "STANDARD\02,3".
  return pos > start && text[start] != '0';
}
}  // namespace

// "STANDARD\2,3" reads columns 2 and rows 3, finds the pair in the table and gives 6.
// "STANDARD\3,7" is well formed but gives 0 because the pair is not listed, and trailing text
// after the rows gives 0 too.
int32_t FilmBoxPositions(const std::string& format) {
  static const char kPrefix[] = "STANDARD\\";
  const size_t prefixLength = sizeof(kPrefix) - 1;
  if (format.compare(0, prefixLength, kPrefix) != 0) return 0;
  size_t pos = prefixLength;
  int32_t columns = 0, rows = 0;
  if (!ReadCount(format, pos, columns)) return 0;
  if (pos >= format.size() || format[pos] != ',') return 0;
  ++pos;
  if (!ReadCount(format, pos, rows) || pos != format.size()) return 0;
  for (const auto& layout : kFilmLayouts)
    if (layout.columns == columns && layout.rows == rows) return columns * rows;
  return 0;
}

bool BuildFilmBox(DcmPrintSessionParam* session, DcmShareData* images, int32_t imageCount,
                  const char* transferSyntaxUID) {
  DCM_ASSERT(0 != session);
  if (!session) return false;
  // The box joins the session before the format is checked, so a false return does not undo this
  // step.
  DcmFilmBoxParam* box = session->AddFilmBox(new DcmFilmBoxParam());
  DCM_ASSERT(!session->m_imageDisplayFormat.empty());
  int32_t positions = FilmBoxPositions(session->m_imageDisplayFormat);
  if (positions == 0) return false;
  // The narrowing cannot lose anything: the largest listed layout is 8 by 10, or 80 positions.
  box->m_imagePositions = static_cast<int16_t>(positions);
  const char* photometric = session->m_ConfigParam.photometricInterpretion.c_str();
  for (int32_t i = 0; i < imageCount; ++i) {
    DcmImageBoxParam* image = box->AddImageBox(new DcmImageBoxParam(photometric));
    // Every image box refers to the same provider and is told apart only by its index i.
    image->SetImage(images, i);
    // With a null UID the image box keeps the transfer syntax it was constructed with.
    if (transferSyntaxUID) image->m_transferSyntaxUID = transferSyntaxUID;
  }
  return true;
}

// ------------------------------------------------------------ mutual param

class DcmMutualParam::Lock {
 public:
  // A null critical section turns the guard into a no-op instead of a crash.
  explicit Lock(IDcmCriticalSection* cs) : m_cs(cs) {
    if (m_cs) m_cs->Enter();
  }
  ~Lock() {
    if (m_cs) m_cs->Leave();
  }

 private:
  IDcmCriticalSection* m_cs;
};

// Starting from DCM_UNKNOWN lets MergeStatus tell a job that has reported nothing from one that
// succeeded.
DcmMutualParam::DcmMutualParam() : m_statusCode(DCM_UNKNOWN.GetCode()) {
  m_lock = DcmPALFactory()->CreateCriticalSection();
}

DcmMutualParam::~DcmMutualParam() {
  // SetResults takes the lock, so it must run before the critical section is released.
  SetResults(nullptr);
  DcmPALFactory()->ReleaseCriticalSection(m_lock);
}

void DcmMutualParam::SetJobState(int32_t state) { Lock l(m_lock); m_jobState = state; }
int32_t DcmMutualParam::GetJobState() const { Lock l(m_lock); return m_jobState; }
void DcmMutualParam::SetProgress(double progress) { Lock l(m_lock); m_progress = progress; }
// Read and write happen under one lock, so additions from several threads are not lost, as they
// could be with GetProgress followed by SetProgress.
void DcmMutualParam::AddProgress(double delta) { Lock l(m_lock); m_progress += delta; }
void DcmMutualParam::ResetProgress() { Lock l(m_lock); m_progress = 0; }
double DcmMutualParam::GetProgress() const { Lock l(m_lock); return m_progress; }
void DcmMutualParam::SetStatusCode(uint16_t code) { Lock l(m_lock); m_statusCode = code; }
uint16_t DcmMutualParam::GetStatusCode() const { Lock l(m_lock); return m_statusCode; }
void DcmMutualParam::SetValue16(int16_t value) { Lock l(m_lock); m_value16 = value; }
int16_t DcmMutualParam::GetValue16() const { Lock l(m_lock); return m_value16; }
void DcmMutualParam::SetPatientID(const char* text) { Lock l(m_lock); DcmCodeToolkit::CopyToField(m_patientID, sizeof(m_patientID), text); }
// The returned string is built before the guard is destroyed, so the copy is taken while the field
// is still locked.
std::string DcmMutualParam::GetPatientID() const { Lock l(m_lock); return m_patientID; }
void DcmMutualParam::SetPatientName(const char* text) { Lock l(m_lock); DcmCodeToolkit::CopyToField(m_patientName, sizeof(m_patientName), text); }
std::string DcmMutualParam::GetPatientName() const { Lock l(m_lock); return m_patientName; }

// Text and number change under one lock, so GetError cannot pair the text of one failure with the
// number of another.
void DcmMutualParam::SetError(const std::string& text, int32_t number) {
  Lock l(m_lock);
  m_errorText = text;
  m_errorNumber = number;
}

void DcmMutualParam::GetError(std::string& text, int32_t& number) const {
  Lock l(m_lock);
  text = m_errorText;
  number = m_errorNumber;
}

void DcmMutualParam::SetMessage(const std::string& text) { Lock l(m_lock); m_message = text; }
std::string DcmMutualParam::GetMessage() const { Lock l(m_lock); return m_message; }

void DcmMutualParam::SetResults(ResultList* results) {
  ResultList* old = nullptr;
  {
    Lock l(m_lock);
    // Handing back the held list keeps it: destroying it would leave the
    // record holding freed results.
    if (results == m_results) return;
    old = m_results;
    m_results = results;
  }
  // Results are destroyed outside the lock: their destructors are foreign code.
  if (old) {
    for (DcmResultData* r : *old) delete r;
    delete old;
  }
}

// The record still owns the list. The pointer is good only until SetResults is given another list
// or the record is destroyed, since the lock does not cover its use by the caller.
DcmMutualParam::ResultList* DcmMutualParam::GetResults() const { Lock l(m_lock); return m_results; }

// Unknown is ignored, normal replaces only unknown, and anything else replaces only unknown or
// normal. The sequence normal, failure A, failure B, normal therefore ends with A.
void DcmMutualParam::MergeStatus(const DcmStatus& status) {
  Lock l(m_lock);
  if (status == DCM_UNKNOWN) return;
  bool unknown = m_statusCode == DCM_UNKNOWN.GetCode();
  if (status == DCM_NORMAL) {
    if (unknown) m_statusCode = DCM_NORMAL.GetCode();
    return;
  }
  if (unknown || m_statusCode == DCM_NORMAL.GetCode()) m_statusCode = status.GetCode();
}

// The layout is 16 bytes: state at 0, progress at 4, status code at 12 and the 16-bit value at 14.
// Patient fields, error, message and results are not written. Deserialize must change together
// with this.
bool DcmMutualParam::Serialize(DcmSerialStream& stream, uint32_t& position) {
  Lock l(m_lock);
  // Each field in its own bytes, little-endian, whatever the host.
  uint8_t b[16];
  uint32_t state = static_cast<uint32_t>(m_jobState);
  uint64_t progress;
  // The double is carried as its bit pattern, so it survives exactly; the shifts below then fix
  // the byte order.
  std::memcpy(&progress, &m_progress, 8);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(state >> (8 * i));
  for (int i = 0; i < 8; ++i) b[4 + i] = static_cast<uint8_t>(progress >> (8 * i));
  b[12] = static_cast<uint8_t>(m_statusCode);
  b[13] = static_cast<uint8_t>(m_statusCode >> 8);
  uint16_t v = static_cast<uint16_t>(m_value16);
  b[14] = static_cast<uint8_t>(v);
  b[15] = static_cast<uint8_t>(v >> 8);
  return stream.WriteBytes(b, 4, position) && stream.WriteBytes(b + 4, 8, position) &&
         stream.WriteBytes(b + 12, 2, position) && stream.WriteBytes(b + 14, 2, position);
}

bool DcmMutualParam::Deserialize(DcmSerialStream& stream, uint32_t& position) {
  uint8_t b[16];
  // Everything is read into the local buffer first, so a failed read leaves the record's fields as
  // they were.
  if (!stream.ReadBytes(b, 4, position) || !stream.ReadBytes(b + 4, 8, position) ||
      !stream.ReadBytes(b + 12, 2, position) || !stream.ReadBytes(b + 14, 2, position))
    return false;
  uint32_t state = 0;
  uint64_t progress = 0;
  for (int i = 0; i < 4; ++i) state |= static_cast<uint32_t>(b[i]) << (8 * i);
  for (int i = 0; i < 8; ++i) progress |= static_cast<uint64_t>(b[4 + i]) << (8 * i);
  Lock l(m_lock);
  m_jobState = static_cast<int32_t>(state);
  std::memcpy(&m_progress, &progress, 8);
  m_statusCode = static_cast<uint16_t>(b[12] | (b[13] << 8));
  // Going through uint16_t restores the sign: bytes FF FF become 65535 and then -1.
  m_value16 = static_cast<int16_t>(static_cast<uint16_t>(b[14] | (b[15] << 8)));
  return true;
}

// ------------------------------------------------------ worklist attribute

DcmWorklistAttribute::~DcmWorklistAttribute() { delete m_dataset; }

void DcmWorklistAttribute::SetDataset(DcmDataset* dataset) {
  // Without this test, setting the held data set again would destroy it and keep a dangling
  // pointer.
  if (dataset == m_dataset) return;
  delete m_dataset;
  m_dataset = dataset;
}
