#pragma once
// Making one structured report: the exam's records collected, the root
// template's tables loaded and pretreated, the content tree built from the
// template and the records, pruned, and written with its Content Template
// Sequence into the data set of a transaction node (or of an item of the
// protocol layer). Everything it makes lives for one call.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRAppInfoProxy.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRContentTree.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRTemplateReader.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"

class DcmItem;

namespace SRToolkit {
// Every element of the item, as the framework's values, onto the
// transaction node, in order; false when the node refuses one (those put
// before it stay).
bool PutOnNode(IDcmTransactionData& data, const DcmFrmDataStruct::DcmID& node, DcmItem& item);
}  // namespace SRToolkit

// The decimal digits of n, most significant first, into the zeroed buffer
// (room for ten), without a terminator; 0 writes nothing.
void UIntToDigits(uint32_t n, char* buf);

class HDcmSRContentTreeCreater {
 public:
  HDcmSRContentTreeCreater() = default;
  virtual ~HDcmSRContentTreeCreater() = default;
  void SetInfoProxy(const HDcmSRAppInfoProxy* proxy) { m_pInfoProxy = proxy; }
  void SetTemplateReader(const HDcmSRTemplateReader* reader) { m_pTemplateReader = reader; }
  void SetIdLibrary(const HDcmSRIdLibrary* library) { m_library = library; }
  bool BuildTree(const DcmSRTemplate* pTemp, HDcmContentTreeNode* node, const std::string& suffix, int32_t depth = 0);
  // Drops the children that carry nothing; whether the node is worth keeping.
  bool PruneTree(HDcmContentTreeNode* node);

 private:
  const HDcmSRAppInfoProxy* m_pInfoProxy = nullptr;
  const HDcmSRTemplateReader* m_pTemplateReader = nullptr;
  const HDcmSRIdLibrary* m_library = nullptr;
};

class HDcmSRCreater {
 public:
  // The root template of an exam type: "5000" OB and GYN, "5200" cardiac,
  // "5100" vascular, "5300" abdomen, "5400" urology; empty for the others.
  static std::string TemplateIdOfExamType(int32_t examType);
  virtual ~HDcmSRCreater() = default;
  // Writes the report content of the exam into the data set. True when it
  // was written; false when the templates gave no root content or the
  // pruned tree keeps nothing worth writing (the data set is then unchanged).
  bool Create(const HDcmSRExamData& exam, const std::string& templateId, DcmItem* dataset);
  // The same into the data set of the transaction node, through the
  // framework's transaction data; false also when the framework is not
  // running or holds no such node.
  bool Create(const HDcmSRExamData& exam, const std::string& templateId, const DcmFrmDataStruct::DcmID& node);
};
