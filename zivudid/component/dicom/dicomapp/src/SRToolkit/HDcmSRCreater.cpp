/*
 * Turns the records of one exam and a template into a tree of content items, drops what carries no
 * data and writes the rest into a data set. BuildTree calls itself for included templates and
 * leaves invalid values in place, so PruneTree has to run after it and before anything is written.
 * The steps share the id library, the record proxy and the template reader through raw pointers;
 * Create owns them all for the length of one call.
 */
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"


#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"

using namespace SRToolkit;

namespace {
// Included templates nest no deeper than this.
constexpr int32_t kMaxIncludeDepth = 32;

}  // namespace

namespace SRToolkit {
bool PutOnNode(IDcmTransactionData& data, const DcmFrmDataStruct::DcmID& node, DcmItem& item) {
  DcmAppDataTransfer transfer;
  for (uint32_t i = 0; i < item.Card(); ++i)
    if (!data.SetData(node, transfer.FromDcmElement(item.GetElement(i)))) return false;
  return true;
}
}  // namespace SRToolkit

void UIntToDigits(uint32_t n, char* buf) {
  char reversed[10];
  int32_t count = 0;
  for (; n > 0; n /= 10) reversed[count++] = static_cast<char>('0' + n % 10);
  for (int32_t i = 0; i < count; ++i) buf[i] = reversed[count - 1 - i];
}

// The map remembers the latest node of each layer, and a row becomes a child of the latest node
// one layer up. It is local to the call, so an included template counts its layers from zero again
// and its first row fills the node handed in instead of adding one.
bool HDcmSRContentTreeCreater::BuildTree(const DcmSRTemplate* pTemp, HDcmContentTreeNode* node,
                                         const std::string& suffix, int32_t depth) {
  if (!m_pInfoProxy || !m_pTemplateReader || !pTemp || !node) return true;
  // Templates that include each other in a circle end here; the false is handed up through the
  // enclosing calls.
  if (depth > kMaxIncludeDepth) return false;
  std::map<uint16_t, HDcmContentTreeNode*> mapLayerNode;
  std::vector<std::unique_ptr<HDcmContentTreeNode>> dropped;
  for (const DcmSRTemplateLine& row : pTemp->m_lstLines) {
    // The layer is the length of the text, not its content: two characters mean layer 2, an empty
    // text layer 0.
    const auto layer = static_cast<uint16_t>(std::min<size_t>(row.m_strNestingLevel.size(), 0xFFFF));
    bool numbered = false;
    uint32_t count = 1;
    if (!row.m_strRepeatKey.empty())
      if (const HDcmSRAppInfo* repeat = m_pInfoProxy->FindAppInfo(row.m_strRepeatKey)) {
        numbered = true;
        if (!repeat->GetIntValue(count)) count = 1;
      }
    // A count beyond any exam's is no count.
    if (count > 64) count = 64;
    for (uint32_t i = 1; i <= count; ++i) {
      HDcmContentTreeNode* instanceNode = nullptr;
      const auto parentLayer = mapLayerNode.find(static_cast<uint16_t>(layer - 1));
      if (layer > 0 && parentLayer != mapLayerNode.end()) {
        instanceNode = parentLayer->second->AddChild();
        instanceNode->m_strRelationType = row.m_strRelationType;
      } else if (mapLayerNode.find(0) == mapLayerNode.end()) {
        instanceNode = node;
      } else {
        HDcmContentTreeNode* top = mapLayerNode[0];
        // A further top row of an included template becomes a sibling of its first one, under the
        // same parent and with the same relationship.
        if (top->m_pParent) {
          instanceNode = top->m_pParent->AddChild();
          instanceNode->m_strRelationType = top->m_strRelationType;
        } else {
          // A second top row of the root has no place in the report: it is
          // built aside and deleted with everything under it.
          dropped.push_back(std::make_unique<HDcmContentTreeNode>());
          instanceNode = dropped.back().get();
        }
      }
      mapLayerNode[layer] = instanceNode;
      if (row.m_strValueType == "INCLUDE") {
        DcmSRTemplate included;
        if (!m_pTemplateReader->FindTemplate(row.m_strConceptName, included)) continue;
        char digits[11] = {};
        UIntToDigits(i, digits);
        // Suffixes add up along nested includes: instance 2 inside instance 1 looks its records up
        // under the row's key plus "-1-2". An unnumbered include passes the suffix on unchanged.
        const std::string suffix2 = numbered ? suffix + "-" + digits : suffix;
        if (!BuildTree(&included, instanceNode, suffix2, depth + 1)) return false;
        continue;
      }
      instanceNode->m_bSignificant = row.m_bSignificant;
      instanceNode->m_strValueType = row.m_strValueType;
      instanceNode->m_conceptName = row.m_conceptName;
      instanceNode->m_pValue = CreateValue(row.m_strValueType, m_library);
      if (!instanceNode->m_pValue) continue;
      if (const HDcmSRAppInfo* info = m_pInfoProxy->FindAppInfo(row.m_strInfoKey + suffix))
        instanceNode->m_pValue->SetValueFromAppInfo(info, row.m_strValue);
      else if (!row.m_strValue.empty())
        instanceNode->m_pValue->SetValue(row.m_strValue);
    }
  }
  return true;
}

// A child stays only with a valid value and, if it is a container, with a significant child left
// after its own pruning. An item with an invalid value goes with its whole subtree, even when
// values below it are valid.
bool HDcmSRContentTreeCreater::PruneTree(HDcmContentTreeNode* node) {
  if (!node) return true;
  std::vector<std::unique_ptr<HDcmContentTreeNode>> kept;
  for (auto& child : node->m_vpChildren) {
    if (child->m_pValue && child->m_pValue->IsValid() &&
        (child->m_strValueType != "CONTAINER" || !child->m_vpChildren.empty()) && PruneTree(child.get()))
      kept.push_back(std::move(child));
  }
  // The kept children were moved out before, so this assignment destroys just the dropped ones.
  node->m_vpChildren = std::move(kept);
  if (node->m_strValueType != "CONTAINER") return true;
  for (const auto& child : node->m_vpChildren)
    if (child->m_bSignificant) return true;
  return false;
}

std::string HDcmSRCreater::TemplateIdOfExamType(int32_t t) {
  switch (t) {
    case 0:
    case 1: return "5000";
    case 2: return "5200";
    case 3: return "5100";
    case 4: return "5300";
    case 5: return "5400";
    default: return {};
  }
}

bool HDcmSRCreater::Create(const HDcmSRExamData& exam, const std::string& templateId, DcmItem* dataset) {
  HDcmSRIdLibrary library;
  library.LoadPropertyTable(ConfigPath("SRPropertyTable.txt"));
  HDcmSRAppInfoProxy proxy(library);
  proxy.CollectExamInfo(exam);
  WriteSRDebugDump("SRAppInfo.txt", proxy.DumpText());
  HDcmSRTemplateReader reader(library);
  reader.LoadTables(templateId);
  reader.PretreatTemplates(templateId);
  HDcmSRContentTreeCreater builder;
  builder.SetInfoProxy(&proxy);
  builder.SetTemplateReader(&reader);
  builder.SetIdLibrary(&library);
  DcmSRTemplate root;
  reader.FindTemplate(templateId, root);
  // Declared after the library and the proxy, and so destroyed before them: its values can hold
  // raw pointers to the library and to records.
  HDcmContentTreeNode tree;
  builder.BuildTree(&root, &tree, "");
  // No root content is no report: nothing was written, and the send says so.
  if (tree.m_conceptName.value.empty() || !dataset) return false;
  // Pruning comes before the first write below, so a report without significant content leaves no
  // half-filled sequence behind.
  if (!builder.PruneTree(&tree)) return false;
  DcmItem* identification = AddSequenceItem(dataset, 0x0040, 0xA504);
  AddString(identification, 0x0040, 0xDB00, templateId);
  AddString(identification, 0x0008, 0x0105, "DCMR");
  HDcmSRContentTreeToDcmData().ConvertNode(&tree, dataset);
  return true;
}

bool HDcmSRCreater::Create(const HDcmSRExamData& exam, const std::string& templateId,
                           const DcmFrmDataStruct::DcmID& node) {
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  if (!data || !data->NodeExists(node)) return false;
  // The writer's steps work on an item of the protocol layer; what they
  // made moves onto the node once the report is complete.
  DcmItem content;
  return Create(exam, templateId, &content) && PutOnNode(*data, node, content);
}
