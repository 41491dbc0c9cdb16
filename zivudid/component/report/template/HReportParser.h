#pragma once
// Walks a parsed template over the exam's report items: loops and conditions
// move a cursor through the item tree, rows, groups and format blocks go to
// the layout, and everything else is asked of the data provider.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/report/template/HReportAppToolkit.h"
#include "zivudid/component/report/template/HReportDataProviderInterface.h"

class HXMLNode;
class HTemplateNodeList;
class HConditionNode;
class HFuncCallerNode;
class HRowNodeList;
class HGroupNode;
class HFormatNode;
class HReportParser;

class HReportLayoutInterface {
 public:
  HReportLayoutInterface(int32_t pageWidth, int32_t pageHeight) : m_pageWidth(pageWidth), m_pageHeight(pageHeight) {}
  HReportLayoutInterface(const HReportLayoutInterface&) = delete;
  HReportLayoutInterface& operator=(const HReportLayoutInterface&) = delete;
  virtual ~HReportLayoutInterface();
  // A new parser over the template at path (a system path), replacing any
  // earlier one; the layout owns it.
  virtual HReportParser* CreateParser(HReportLayoutInterface* layout, const char* templatePath);
  virtual void AddRow(HRowNodeList* row) = 0;
  virtual void AddGroup(HGroupNode* group) = 0;
  virtual void AddFormat(HFormatNode* format) = 0;

  bool EvaluateCondition(const std::string& text);
  void FetchValue(std::vector<HReportDataPair>& requests);
  void Stop();

  int32_t GetPageWidth() const { return m_pageWidth; }
  int32_t GetPageHeight() const { return m_pageHeight; }
  HReportParser* GetParser() const { return m_parser.get(); }
  void SetQualifier(std::string qualifier) { m_qualifier = std::move(qualifier); }
  const std::string& GetQualifier() const { return m_qualifier; }

 protected:
  int32_t m_pageWidth;
  int32_t m_pageHeight;
  HReportDataProviderInterface* m_provider = nullptr;
  std::unique_ptr<HReportParser> m_parser;
  std::string m_qualifier;
  // Which parser CreateParser makes: the worksheet's or the printed report's.
  bool m_printParser = false;
};

class HReportParser {
 public:
  // Reads the template at path through the template reader; an empty path
  // or an unreadable template leaves the parser without one.
  HReportParser(HReportLayoutInterface* layout, HReportDataProviderInterface* provider, const char* templatePath);
  // Over a tree already read; takes ownership (none for none).
  HReportParser(HReportLayoutInterface* layout, HReportDataProviderInterface* provider, HTemplateNodeList* tree);
  HReportParser(const HReportParser&) = delete;
  HReportParser& operator=(const HReportParser&) = delete;
  virtual ~HReportParser();

  virtual bool EvaluateCondition(const std::string& text);
  virtual void GetValue(const std::string& qualifier, std::vector<HReportDataPair>& requests);
  virtual void HandleCondition(HConditionNode* node);
  virtual void LoadReportItems();
  virtual bool EvaluateTerm(const std::string& text);
  virtual bool CanParse() const;

  void Parse();
  void ParseHeader();
  HRowNodeList* FindTitleRow(int32_t rowId) const;
  bool HasFunctions() const;
  void HandleNode(HXMLNode* node);
  void CallFunction(HFuncCallerNode* caller);

  void SetStop() { m_stop = true; }
  bool IsStopped() const { return m_stop; }
  // Whether the last walk was stopped by a loop that never ended.
  bool StoppedByEndlessLoop() const { return m_endlessLoop; }
  int32_t GetCurrentItemId() const { return m_currentId; }
  HTemplateNodeList* GetTemplate() const { return m_template.get(); }

  static const std::vector<std::string>& SideConditions();

 protected:
  // One term without its "!": the cursor terms, else the provider's answer.
  virtual bool AnswerTerm(const std::string& term);
  bool IsSideCondition(const std::string& text) const;
  // Steps onto the item at index of list (id and children), or reports none.
  bool StepOnto(const std::vector<ReportItemNode>& list, int32_t index);
  const std::vector<ReportItemNode>* ChildrenAtItem() const;
  // The most passes one loop may take over the current item tree.
  int32_t LoopPassLimit() const;
  void StopEndlessLoop(const std::string& condition, int32_t limit);

  HReportLayoutInterface* m_layout;
  HReportDataProviderInterface* m_provider;
  std::unique_ptr<HTemplateNodeList> m_template;
  std::vector<ReportItemNode> m_items;
  int32_t m_itemPos = -1;
  int32_t m_subPos = -1;
  int32_t m_currentId = -1;
  std::vector<ReportItemNode> m_currentChildren;
  bool m_stop = false;
  bool m_sameItem = false;
  bool m_endlessLoop = false;
  // The template's system path, named when a walk has to stop.
  std::string m_templatePath;
};

class HReportPrintParser : public HReportParser {
 public:
  using HReportParser::HReportParser;
  void HandleCondition(HConditionNode* node) override;
  bool CanParse() const override { return true; }

 protected:
  bool AnswerTerm(const std::string& term) override;
};

// The template at path as the report toolkit loads it (with its warnings);
// never none (an empty template when the toolkit gives none).
HTemplateNodeList* ReadReportTemplate(const char* path);
