// Report templates from outside bytes: the reader builds the node tree, the
// dump walks all of it, and a printed-report walk runs it over a small item
// tree whose provider answers every condition by the first byte's bits.
#include <cstdint>
#include <memory>
#include <string>

#include "zivudid/component/XmlParser/HXMLParser.h"
#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"

namespace {

class BitsProvider : public HReportDataProviderInterface {
 public:
  explicit BitsProvider(uint8_t bits) : m_bits(bits) {}
  bool CheckCondition(int32_t, const std::string& condition) override {
    // Loops on provider conditions must end: each answer uses up a bit.
    if (++m_asked > 64) return false;
    return (m_bits >> (condition.size() % 8)) & 1;
  }
  void GetItemTree(std::vector<ReportItemNode>& tree) override {
    tree = {{1, {{10, {{100, {}}}}, {11, {}}}}, {2, {}}};
  }

 private:
  uint8_t m_bits;
  int m_asked = 0;
};

class CountingLayout : public HReportLayoutInterface {
 public:
  CountingLayout() : HReportLayoutInterface(600, 800) {}
  void AddRow(HRowNodeList*) override {
    if (++m_count > 10000) Stop();
  }
  void AddGroup(HGroupNode*) override { ++m_count; }
  void AddFormat(HFormatNode*) override { ++m_count; }

 private:
  int m_count = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t bits = data[0];
  HXMLWorkSheetParser reader;
  reader.ParseBytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::unique_ptr<HTemplateNodeList> tree(reader.TakeTemplate());
  volatile size_t sink = DumpTemplate(*tree).size();
  (void)sink;
  BitsProvider provider(bits);
  CountingLayout layout;
  HReportPrintParser walk(&layout, &provider, tree.release());
  walk.Parse();
  walk.ParseHeader();
  return 0;
}
