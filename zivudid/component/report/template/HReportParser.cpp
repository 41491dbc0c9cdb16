#include "zivudid/component/report/template/HReportParser.h"

#include "zivudid/component/report/template/HReportAppToolkit.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "pal/HLog.h"

namespace {

// Splits at every separator; pieces keep their blanks and may be empty.
std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> pieces;
  size_t from = 0;
  while (true) {
    size_t at = text.find(separator, from);
    if (at == std::string::npos) break;
    pieces.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  pieces.push_back(text.substr(from));
  return pieces;
}

}  // namespace

HTemplateNodeList* ReadReportTemplate(const char* path) {
  HTemplateNodeList* tree = GetReportAppToolkit().ParseReportTemplate(path);
  return tree ? tree : new HTemplateNodeList;
}

// --- layout ---

HReportLayoutInterface::~HReportLayoutInterface() = default;

HReportParser* HReportLayoutInterface::CreateParser(HReportLayoutInterface* layout, const char* templatePath) {
  m_parser.reset();
  if (m_printParser)
    m_parser = std::make_unique<HReportPrintParser>(layout, m_provider, templatePath);
  else
    m_parser = std::make_unique<HReportParser>(layout, m_provider, templatePath);
  return m_parser.get();
}

bool HReportLayoutInterface::EvaluateCondition(const std::string& text) {
  return m_parser ? m_parser->EvaluateCondition(text) : false;
}

void HReportLayoutInterface::FetchValue(std::vector<HReportDataPair>& requests) {
  if (m_parser) m_parser->GetValue(m_qualifier, requests);
}

void HReportLayoutInterface::Stop() {
  if (m_parser) m_parser->SetStop();
}

// --- parser ---

HReportParser::HReportParser(HReportLayoutInterface* layout, HReportDataProviderInterface* provider,
                             const char* templatePath)
    : HReportParser(layout, provider, ReadReportTemplate(templatePath)) {
  m_templatePath = templatePath ? templatePath : "";
}

HReportParser::HReportParser(HReportLayoutInterface* layout, HReportDataProviderInterface* provider,
                             HTemplateNodeList* tree)
    : m_layout(layout), m_provider(provider), m_template(tree) {}

HReportParser::~HReportParser() = default;

const std::vector<std::string>& HReportParser::SideConditions() {
  static const std::vector<std::string> kSide = {
      "IsLeftRightAndNearMidFarItem()",  "IsLeftRightItem()",  "IsNearMidFarItem()",
      "IsLeftRightAndNearMidFarStudy()", "IsLeftRightStudy()", "IsNearMidFarStudy()"};
  return kSide;
}

bool HReportParser::IsSideCondition(const std::string& text) const {
  for (const std::string& s : SideConditions())
    if (s == text) return true;
  return false;
}

bool HReportParser::CanParse() const { return !m_items.empty() && m_template && m_template->GetCount() > 0; }

void HReportParser::LoadReportItems() {
  m_items.clear();
  if (m_provider) m_provider->GetItemTree(m_items);
}

void HReportParser::GetValue(const std::string& qualifier, std::vector<HReportDataPair>& requests) {
  if (m_provider) m_provider->GetTagData(m_currentId, qualifier, requests);
}

void HReportParser::Parse() {
  LoadReportItems();
  m_itemPos = -1;
  m_subPos = -1;
  m_stop = false;
  m_endlessLoop = false;
  if (!m_template || !CanParse()) return;
  for (int32_t i = 0; i < m_template->GetCount(); ++i) {
    if (CanParse() && !m_stop) HandleNode(m_template->GetNode(i));
    if (m_stop) return;
  }
}

void HReportParser::ParseHeader() {
  if (!m_template || !m_template->PeekHeaderList()) return;
  HXMLNodeList* header = m_template->PeekHeaderList();
  for (int32_t i = 0; i < header->GetCount(); ++i) {
    if (CanParse() && !m_stop) HandleNode(header->GetNode(i));
    if (m_stop) return;
  }
}

HRowNodeList* HReportParser::FindTitleRow(int32_t rowId) const {
  if (rowId <= 0 || !m_template || !m_template->PeekTitleFormatList()) return nullptr;
  const HXMLNodeList* list = m_template->PeekTitleFormatList();
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    HXMLNode* node = list->GetNode(i);
    if (node->GetNodeType() == "NormalRow" && static_cast<HRowNodeList*>(node)->rowId == rowId)
      return static_cast<HRowNodeList*>(node);
  }
  return nullptr;
}

int32_t HReportParser::LoopPassLimit() const {
  // Every item and sub item once, the provider's longest list (a report
  // holds at most 40 pictures and a growth curve per item) many times over,
  // and the pass that finds none left.
  constexpr int32_t kProviderListPasses = 4096;
  int32_t count = 1 + kProviderListPasses;
  std::vector<const std::vector<ReportItemNode>*> lists{&m_items};
  while (!lists.empty()) {
    const std::vector<ReportItemNode>* list = lists.back();
    lists.pop_back();
    count += static_cast<int32_t>(list->size());
    for (const ReportItemNode& node : *list) lists.push_back(&node.children);
  }
  return count;
}

void HReportParser::StopEndlessLoop(const std::string& condition, int32_t limit) {
  m_stop = true;
  m_endlessLoop = true;
  HLogFormat(HLogLevel::Warning, "Report template %s stopped: the loop #%s# ran more than %d passes\n",
             m_templatePath.empty() ? "(in memory)" : m_templatePath.c_str(), condition.c_str(),
             static_cast<int>(limit));
}

bool HReportParser::HasFunctions() const {
  return m_template && m_template->PeekFunctionList() && m_template->PeekFunctionList()->GetCount() > 0;
}

void HReportParser::HandleNode(HXMLNode* node) {
  if (!node || !CanParse() || m_stop) return;
  const std::string kind = node->GetNodeType();
  if (kind == "LoopNode") {
    auto* loop = static_cast<HLoopNode*>(node);
    HXMLNodeList* body = loop->GetBodyList();
    // A loop over the items ends once they are used up, and one over the
    // provider's lists (pictures, growth curves) once those are: more
    // passes than both hold mean a condition that never turns false (a "!"
    // over a term the data always denies), and the walk stops there.
    const int32_t limit = LoopPassLimit();
    int32_t passes = 0;
    while (!m_stop && EvaluateCondition(loop->GetName())) {
      if (++passes > limit) {
        StopEndlessLoop(loop->GetName(), limit);
        break;
      }
      for (int32_t i = 0; i < body->GetCount() && !m_stop; ++i) HandleNode(body->GetNode(i));
    }
  } else if (kind == "ConditionNode") {
    HandleCondition(static_cast<HConditionNode*>(node));
  } else if (kind == "FuncCallerNode") {
    CallFunction(static_cast<HFuncCallerNode*>(node));
  } else if (kind == "NormalRow") {
    if (m_layout) m_layout->AddRow(static_cast<HRowNodeList*>(node));
  } else if (kind == "FormatNode") {
    if (m_layout) m_layout->AddFormat(static_cast<HFormatNode*>(node));
  } else if (kind == "GroupNode") {
    if (m_layout) m_layout->AddGroup(static_cast<HGroupNode*>(node));
  }
}

void HReportParser::CallFunction(HFuncCallerNode* caller) {
  if (!CanParse() || m_stop || !caller->GetFunctionList()) return;
  HXMLNodeList* functions = caller->GetFunctionList();
  for (int32_t i = 0; i < functions->GetCount(); ++i) {
    auto* def = static_cast<HFuncDefNode*>(functions->GetNode(i));
    if (def->GetName() != caller->GetName()) continue;
    HXMLNodeList* body = def->GetBodyList();
    for (int32_t j = 0; j < body->GetCount(); ++j) HandleNode(body->GetNode(j));
    return;
  }
}

bool HReportParser::EvaluateCondition(const std::string& text) {
  if (text.find("&&") != std::string::npos) {
    for (const std::string& piece : Split(text, "&&"))
      if (!EvaluateTerm(piece)) return false;
    return true;
  }
  if (text.find("||") != std::string::npos) {
    for (const std::string& piece : Split(text, "||"))
      if (EvaluateTerm(piece)) return true;
    return false;
  }
  return EvaluateTerm(text);
}

bool HReportParser::StepOnto(const std::vector<ReportItemNode>& list, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(list.size())) return false;
  const ReportItemNode& node = list[static_cast<size_t>(index)];
  m_currentId = node.id;
  m_currentChildren = node.children;
  return true;
}

const std::vector<ReportItemNode>* HReportParser::ChildrenAtItem() const {
  if (m_itemPos < 0 || m_itemPos >= static_cast<int32_t>(m_items.size())) return nullptr;
  return &m_items[static_cast<size_t>(m_itemPos)].children;
}

bool HReportParser::EvaluateTerm(const std::string& text) {
  // A "!" anywhere turns what follows it into the term and inverts its
  // answer; the term still steps the cursor as it would without it.
  size_t bang = text.find('!');
  if (bang == std::string::npos) return AnswerTerm(text);
  return !AnswerTerm(text.substr(bang + 1));
}

bool HReportParser::AnswerTerm(const std::string& term) {
  if (term == "NextReportItem()") {
    ++m_itemPos;
    m_subPos = -1;
    if (StepOnto(m_items, m_itemPos)) return true;
    m_currentId = -1;
    return false;
  }
  if (term == "NextSubItem()") {
    ++m_subPos;
    // Without a current item there is nothing to step into.
    const std::vector<ReportItemNode>* children = ChildrenAtItem();
    return children && StepOnto(*children, m_subPos);
  }
  if (term == "HasSubItem()") {
    const std::vector<ReportItemNode>* children = ChildrenAtItem();
    return children && m_subPos < static_cast<int32_t>(children->size());
  }
  return m_provider ? m_provider->CheckCondition(m_currentId, term) : false;
}

void HReportParser::HandleCondition(HConditionNode* node) {
  const std::string& text = node->GetName();
  const bool result = EvaluateCondition(text);
  const bool side = IsSideCondition(text);
  if (side && result) m_sameItem = true;
  const int32_t itemPos = m_itemPos;
  const int32_t subPos = m_subPos;
  bool entered = false;
  std::vector<ReportItemNode> outerItems;
  bool outerSame = false;
  if (text == "IsStudy()" && result && m_subPos >= 0) {
    if (const std::vector<ReportItemNode>* children = ChildrenAtItem()) {
      std::vector<ReportItemNode> inner = *children;
      outerItems = std::move(m_items);
      m_items = std::move(inner);
      m_itemPos = subPos;
      m_subPos = -1;
      outerSame = m_sameItem;
      m_sameItem = false;
      entered = true;
    }
  }
  const int32_t currentId = m_currentId;
  const std::vector<ReportItemNode> currentChildren = m_currentChildren;
  const int32_t innerItemPos = m_itemPos;
  const int32_t innerSubPos = m_subPos;
  const int32_t count = node->GetBranchCount(result);
  for (int32_t i = 0; i < count; ++i) {
    HandleNode(node->GetBranchNode(i, result));
    if (m_stop) break;
    if (m_sameItem) {
      m_currentId = currentId;
      m_currentChildren = currentChildren;
      m_itemPos = entered ? innerItemPos : itemPos;
      m_subPos = entered ? innerSubPos : subPos;
    }
  }
  if (entered) {
    m_items = std::move(outerItems);
    m_itemPos = itemPos;
    m_subPos = subPos;
    m_sameItem = outerSame;
  } else if (side && result) {
    m_sameItem = false;
  }
}

// --- printed report ---

// The printed report walks sub items by making them the item list, so its
// sub-item terms step the item position.
bool HReportPrintParser::AnswerTerm(const std::string& term) {
  if (term == "NextSubItem()") {
    ++m_itemPos;
    return StepOnto(m_items, m_itemPos);
  }
  if (term == "HasSubItem()") return m_itemPos < static_cast<int32_t>(m_items.size());
  return HReportParser::AnswerTerm(term);
}

void HReportPrintParser::HandleCondition(HConditionNode* node) {
  const std::string& text = node->GetName();
  const bool result = EvaluateCondition(text);
  const bool sameItem = result && (text == "IsLeftRightAndNearMidFarStudy()" || text == "IsNearMidFarStudy()");
  const int32_t itemPos = m_itemPos;
  bool entered = false;
  std::vector<ReportItemNode> outerItems;
  if (result && (text == "IsStudy()" || text == "IsEMStudy()" || text == "IsFindObGroup()" ||
                 text == "IsFetalScoreGroup()" || text == "IsFindVasGroup()")) {
    // The group's items become the list its loops walk.
    std::vector<ReportItemNode> inner;
    if (const std::vector<ReportItemNode>* children = ChildrenAtItem()) inner = *children;
    outerItems = std::move(m_items);
    m_items = std::move(inner);
    m_itemPos = -1;
    entered = true;
  }
  const int32_t currentId = m_currentId;
  const std::vector<ReportItemNode> currentChildren = m_currentChildren;
  const int32_t count = node->GetBranchCount(result);
  for (int32_t i = 0; i < count; ++i) {
    HandleNode(node->GetBranchNode(i, result));
    if (m_stop) break;
    if (sameItem) {
      m_currentId = currentId;
      m_currentChildren = currentChildren;
      m_itemPos = -1;
    }
  }
  if (entered) {
    m_items = std::move(outerItems);
    m_itemPos = itemPos;
  }
}
