#include "zivudid/component/report/template/HReportAppToolkit.h"

#include <atomic>

#include "zivudid/component/XmlParser/HXMLParser.h"
#include "zivudid/component/report/template/HXMLNode.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

void ShowTemplateWarning(const char* text) { ShowMessageBox(text, ""); }

std::atomic<HTemplateWarningSink> g_warningSink{&ShowTemplateWarning};
std::atomic<HReportAppToolkitInterface*> g_toolkit{nullptr};

void Warn(const char* text) {
  if (HTemplateWarningSink sink = g_warningSink.load()) sink(Translate(text));
}

}  // namespace

HTemplateWarningSink SetTemplateWarningSink(HTemplateWarningSink sink) { return g_warningSink.exchange(sink); }

HReportAppToolkitInterface* SetReportAppToolkit(HReportAppToolkitInterface* toolkit) {
  return g_toolkit.exchange(toolkit);
}

HReportAppToolkitInterface& GetReportAppToolkit() {
  static HReportAppToolkit fallback;
  HReportAppToolkitInterface* installed = g_toolkit.load();
  return installed ? *installed : fallback;
}

HTemplateNodeList* HReportAppToolkit::ParseReportTemplate(const char* path) {
  if (!path || !*path) {
    Warn("Report Template Missing!");
    return nullptr;
  }
  HXMLWorkSheetParser reader;
  if (!reader.Parse(path)) {
    Warn("Report Template Error!");
    return nullptr;
  }
  return reader.TakeTemplate();
}
