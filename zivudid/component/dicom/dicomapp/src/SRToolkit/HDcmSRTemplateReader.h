#pragma once
// The report templates of a structured report: the context groups of
// "CIDs.txt" and the templates of the root template's list file, read from
// the DICOM configuration folder, instantiated with their include
// parameters in two passes around the expansion of context-group
// references, and pretreated so that every row's exam-data key is an
// identifier with four qualifier fields.
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRStructDefine.h"
#include "zivudid/peripheral/file/HFile.h"

class HDcmSRIdLibrary;

struct DcmSRTemplateLine {
  std::string m_strRowNo;
  std::string m_strNestingLevel;
  std::string m_strRelationType;
  std::string m_strValueType;
  std::string m_strConceptName;
  HDcmSRCode m_conceptName;
  int32_t m_nConceptNumber = 0;
  std::string m_strColumn6, m_strColumn7, m_strColumn8;
  std::string m_strValue;
  std::string m_strRepeatKey;
  std::string m_strInfoKey;
  bool m_bSignificant = true;
  // Derives the code and number from the concept name text.
  void DeriveConcept();
};

struct DcmSRTemplate {
  std::string m_strId;
  std::list<DcmSRTemplateLine> m_lstLines;
};

using DcmSRContextLine = HDcmSRCode;

struct DcmSRContextGroup {
  std::string m_strId;
  std::list<DcmSRContextLine> m_lstLines;
};

// The report's working data hold patient identity: a dump is written only
// when the debug setting SR_DEBUG_DUMP_DIR names a folder, replaces the
// file whole, and is readable by the owner alone.
void WriteSRDebugDump(const char* name, const std::string& text);

class HDcmSRTemplateReader {
 public:
  // The library resolves key filters; not owned.
  explicit HDcmSRTemplateReader(const HDcmSRIdLibrary& library);
  virtual ~HDcmSRTemplateReader() = default;

  bool LoadTables(const std::string& templateId);
  bool PretreatTemplates(const std::string& templateId);
  bool FindContextGroup(const std::string& id, DcmSRContextGroup& out) const;
  bool FindLoadedTemplate(const std::string& id, DcmSRTemplate& out) const;
  bool FindTemplate(const std::string& id, DcmSRTemplate& out) const;

  // A table of the configuration folder opened for reading, or none when
  // it cannot be opened; the caller closes it.
  std::unique_ptr<HFile> OpenConfigFile(const std::string& fileName) const;
  const std::string& ConfigDir() const { return m_strConfigDir; }

  // Steps of the loading, reachable one by one.
  void ReadContextGroups(const std::string& fileName);
  void ReadTemplateList(const std::string& fileName);
  void ResolveGroupReferences();
  static const char* GetTemplateListFile(const std::string& templateId);
  static void ParseContextLine(const std::string& line, DcmSRContextGroup& group);
  static void ParseTemplateLine(const std::string& line, DcmSRTemplate& templ);
  void InstantiateTemplate(const std::string& templateId, const std::map<std::string, std::string>& params,
                           std::string& outName, bool firstPass, bool keepName);
  bool InstantiateLine(const DcmSRTemplateLine& line, const std::map<std::string, std::string>& params,
                       DcmSRTemplateLine& outLine, char passChar);
  void ExpandIncludes();
  void ExpandLine(const DcmSRTemplateLine& line, std::list<DcmSRTemplateLine>& outLines) const;
  void PretreatLines();
  // The pretreated templates as text, one identifier line and one line a row.
  std::string DumpText() const;
  // That text into "TemplatePretreated.txt" of the debug dump folder, when
  // the setting names one (PretreatTemplates ends with it).
  void DumpPretreatedTemplates() const;
  static void PadKey(std::string& key);

  const std::vector<DcmSRTemplate>& Pretreated() const { return m_vecPretreated; }
  const std::vector<DcmSRContextGroup>& ContextGroups() const { return m_vecContextGroups; }

 private:
  template <class Entry, class Parse>
  void ReadTable(const std::string& fileName, std::vector<Entry>& table, Parse parse);
  const HDcmSRIdLibrary& m_library;
  // The DICOM configuration folder as it stood when the reader was made.
  std::string m_strConfigDir;
  std::vector<DcmSRTemplate> m_vecTemplates;
  std::vector<DcmSRContextGroup> m_vecContextGroups;
  std::vector<DcmSRTemplate> m_vecPretreated;
  std::multiset<std::string> m_msetInstanceIds;
  // The templates being instantiated, outermost first: one that includes
  // itself is not followed again.
  std::vector<std::string> m_instantiating;
};
