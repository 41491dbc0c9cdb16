#pragma once
// The DICOMDIR of one file-set, held as a tree of directory records
// (PATIENT, STUDY, SERIES, then IMAGE or SR DOCUMENT).
#include <cstdint>
#include <set>
#include <string>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/HMultiTree.h"

class DcmFileBuffer;
class DcmMetaInfo;
class DcmIOBuffer;

enum DcmDirRecordType : int32_t {
  ERT_Patient = 0, ERT_Study, ERT_Series, ERT_Image, ERT_Overlay, ERT_ModalityLut, ERT_VoiLut, ERT_Curve,
  ERT_Topic, ERT_Visit, ERT_Result, ERT_Interpretation, ERT_StudyComponent, ERT_StoredPrint, ERT_RTDose,
  ERT_RTStructureSet, ERT_RTPlan, ERT_RTTreatRecord, ERT_Presentation, ERT_Waveform, ERT_SRDocument,
  ERT_KeyObjectDoc, ERT_Private, ERT_Mrdr, ERT_root = 24,
};

const char* DcmDirRecordTypeName(int32_t type);
int32_t DcmDirRecordTypeFromName(const std::string& name);
bool DcmIsImageSOPClass(const std::string& uid);
bool DcmIsSRSOPClass(const std::string& uid);

class DcmDirRecord : public DcmItem {
 public:
  explicit DcmDirRecord(int32_t type);
  ~DcmDirRecord() override;

  int32_t GetRecordType() const { return m_type; }
  const DcmStatus& AppendRecordHeader();
  void SetNextRecordOffset(uint32_t offset);
  void SetLowerLevelOffset(uint32_t offset);
  uint32_t GetNextRecordOffset() const { return m_nextOffset; }
  uint32_t GetLowerLevelOffset() const { return m_lowerOffset; }
  const DcmStatus& SetReferencedFileElement(DcmElement* element);

  bool MatchesPatient(const DcmItem* dataset);
  bool MatchesStudy(const DcmItem* dataset) const;
  bool MatchesSeries(const DcmItem* dataset) const;
  bool MatchesInstance(const DcmItem* dataset) const;

 private:
  void SetOffsetElement(uint16_t element, uint32_t value);
  int32_t m_type;
  uint32_t m_nextOffset = 0;
  uint32_t m_lowerOffset = 0;
  uint16_t m_inUse = 0xFFFF;
};

typedef node_ex<DcmDirRecord*> DcmDirNode;

class DcmDicomDir {
 public:
  DcmDicomDir();
  virtual ~DcmDicomDir();
  DcmDicomDir(const DcmDicomDir&) = delete;
  DcmDicomDir& operator=(const DcmDicomDir&) = delete;

  // Records nest patient, study, series, image and a few more; a directory
  // read from media that nests deeper is refused before it can exhaust the
  // stack.
  static constexpr int kMaxRecordLevels = 17;

  // Reads the Part 10 file at path; fileID is its path below the file-set
  // root with "\" between components.
  const DcmStatus& AddFile(const char* path, const char* fileID);
  bool ContainsFile(const DcmItem* dataset);
  const DcmStatus& Read(const char* path);
  // Writes the whole DICOMDIR (explicit VR little endian, undefined lengths)
  // and leaves the directory empty.
  const DcmStatus& Write(DcmFileBuffer& stream, int32_t xfer, int32_t encType);
  void Clear();
  bool SetFileSetID(const char* id);
  const std::string& GetFileSetID() const { return m_fileSetID; }
  DcmDirNode* GetRootNode() const { return m_rootNode; }

 private:
  DcmDirNode* FindRecord(DcmDirRecord* parent, int32_t type, const DcmItem* dataset);
  DcmDirRecord* CreateRecord(int32_t type, const DcmItem* dataset);
  void AddSRDocumentKeys(const DcmItem* dataset, DcmDirRecord* record);
  const DcmStatus& AddInstanceRecord(DcmDirNode* series, const DcmItem* dataset, DcmDirRecord*& record);
  const DcmStatus& LoadIconPixelData(DcmIOBuffer& stream, DcmItem* item, int32_t xfer);
  void BuildMetaInfo(DcmMetaInfo* meta);
  void AssignOffsets(DcmDirNode* node);
  const DcmStatus& ReadRecordChain(uint32_t offset, DcmFileBuffer& stream, DcmDirNode* parent, int depth);
  void ReleaseRecords();

  DcmMetaInfo* m_metaInfo = nullptr;
  std::string m_fileSetID;
  std::string m_descriptorFileID;
  std::string m_descriptorCharSet;
  uint32_t m_firstRootOffset = 0;
  uint32_t m_lastRootOffset = 0;
  uint16_t m_consistencyFlag = 0xFFFF;
  HMultiTree<DcmDirRecord*>* m_tree = nullptr;
  uint64_t m_runningOffset = 0;
  DcmDirRecord* m_rootRecord = nullptr;
  DcmDirNode* m_rootNode = nullptr;
  bool m_recordsOwned = true;
  // Offsets visited while one DICOMDIR is read, so that a loop ends.
  std::set<uint32_t> m_visited;
};
