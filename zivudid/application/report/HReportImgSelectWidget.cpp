#include "zivudid/application/report/HReportImgSelectWidget.h"

#include <algorithm>
#include <cctype>

#include "zivudid/application/report/HDiagnosTemplateTreeView.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/patient/HPatientArchives.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/component/patient/database/HDBSession.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
// Cine files show the cine icon over their thumbnail.
bool IsCineFile(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == "AVI" || ext == "MFR" || ext == "DCM";
}
}  // namespace

HReportImgSelectWidget::HReportImgSelectWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                               int32_t height, int32_t patientKey, int32_t studyKey, int32_t seriesKey,
                                               const std::string* templateKey, std::vector<std::string>* selected,
                                               HDBMeasManage* store, HPatientArchives* archive)
    : HWidget(parent, id, x, y, width, height),
      m_patientKey(patientKey),
      m_studyKey(studyKey),
      m_seriesKey(seriesKey),
      m_templateKey(templateKey),
      m_selected(selected),
      m_store(store),
      m_archive(archive),
      m_thumbs(std::make_unique<HDBImageList>(false)) {
  std::string folder;
  if (m_archive) {
    HPatientQueryRecord key;
    key.patientIndex = m_patientKey;
    key.studyIndex = m_studyKey;
    key.seriesIndex = m_seriesKey;
    m_archive->GetSeriesFolder(key, folder);
    m_archive->GetStudyImageFiles(key, m_available, nullptr);
  }
  HCtrlAbstractFactory* f = HCtrlAbstractFactory::GetFactory(0);
  m_list = f->CreateListView(this, LIST, 20, 4, width - 28, height - 47);
  m_list->SetViewMode(LV_MODE_THUMBNAILS);
  // Four rows of thumbnails fill the visible part of the list.
  int32_t visible = m_list->GetPortHeight();
  if (visible <= 0) visible = height - 47;
  const int32_t h = visible / 4 - 6, w = 4 * h / 3;
  m_thumbs->SetThumbWidth(static_cast<uint16_t>(w));
  m_thumbs->SetThumbHeight(static_cast<uint16_t>(h));
  m_list->SetThumbWidth(static_cast<int16_t>(w + 5));
  m_list->SetThumbHeight(static_cast<int16_t>(3 * w / 4 + 6));
  FillList(folder);
  const struct {
    int32_t id, x, width;
    const char* text;
  } buttons[] = {{CLEAR_BUTTON, 20, 70, "Clear"}, {SELECT_BUTTON, 92, 70, "Select"}, {SELECT_ALL_BUTTON, 164, 90, "Select All"}};
  for (const auto& b : buttons) f->CreateButton(this, b.id, b.x, visible + 4, b.width, 40)->SetText(Translate(b.text));
}

HReportImgSelectWidget::~HReportImgSelectWidget() {
  // The items hold pictures of the thumbnail list, which goes before the
  // list view (a child) does: they give them back first.
  if (!m_list) return;
  m_list->DeleteAllItems();
  m_list->SetImageSource(nullptr);
}

void HReportImgSelectWidget::FillList(const std::string& folder) {
  m_list->DeleteAllItems();
  if (!folder.empty()) {
    for (const std::string& path : m_available) {
      const size_t slash = path.rfind('\\');
      auto* item = new HListItem(path.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
      if (IsCineFile(path)) item->SetData("CineReplay");
      m_list->InsertItem(item, -1);
    }
    m_thumbs->SetFolder(folder.c_str());
  }
  m_list->SetImageSource(m_thumbs.get());
  m_list->Refresh(-1);
}

void HReportImgSelectWidget::OnChildMail(HChildMessage& record) {
  switch (record.mailId) {
    case WN_CLICK:
      if (record.senderId == CLEAR_BUTTON) Clear();
      else if (record.senderId == SELECT_BUTTON) SelectCurrent();
      else if (record.senderId == SELECT_ALL_BUTTON) SelectAll();
      else return HWidget::OnChildMail(record);
      record.result = 1;
      return;
    case IV_CURRENT_ROW: record.result = 1; return;
    case IV_ACTIVATED:
      SelectCurrent();
      record.result = 1;
      return;
    default: HWidget::OnChildMail(record);
  }
}

void HReportImgSelectWidget::SelectCurrent() {
  const int32_t index = m_list->GetFirstSelectedIndex();
  if (index < 0 || !m_selected || m_selected->size() >= kMaxSelected) return;
  if (static_cast<size_t>(index) < m_available.size()) {
    const std::string& path = m_available[static_cast<size_t>(index)];
    if (std::find(m_selected->begin(), m_selected->end(), path) == m_selected->end()) m_selected->push_back(path);
  }
  StoreAndNotify();
}

void HReportImgSelectWidget::SelectAll() {
  if (m_selected) *m_selected = m_available;
  StoreAndNotify();
}

void HReportImgSelectWidget::Clear() {
  if (m_selected) m_selected->clear();
  StoreAndNotify();
}

void HReportImgSelectWidget::StoreAndNotify() {
  m_stored = false;
  const bool readOnly = m_archive && (m_archive->IsReadOnly() || (m_archive->GetSession() && m_archive->GetSession()->IsReadOnly()));
  if (!readOnly && m_seriesKey > 0 && m_store && m_store->GetEngine() && m_selected && m_templateKey) {
    HDBSession session(m_store->GetEngine(), nullptr);
    m_stored = HMeasTableAccess(&session).ReplacePictureRows(m_seriesKey, *m_templateKey, *m_selected);
  }
  NotifyParent(REPORT_NOTIFY_CONTENT_CHANGED, 0, 0);
}
