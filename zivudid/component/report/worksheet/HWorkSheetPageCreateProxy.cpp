#include "zivudid/component/report/worksheet/HWorkSheetPageCreateProxy.h"

#include <utility>

#include "zivudid/component/report/worksheet/HReportDataHandlerInterface.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {
constexpr int32_t kFirstWidgetId = 29186;
constexpr int32_t kPageQueueLength = 32;
}  // namespace

HWorkSheetPageEx::HWorkSheetPageEx(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HPanelCtrl(parent, id, x, y, width, height) {
  CreateChildMailQueue(kPageQueueLength);
}

void HWorkSheetPageEx::OnChildNotify(HChildMessage& record) {
  // Enter in a field takes its value, then moves on as usual.
  if (m_listener && record.mailId == GN_FOCUS_NEXT) m_listener(record.senderId, HWorkSheetEvent::Commit);
  HPanelCtrl::OnChildNotify(record);
}

void HWorkSheetPageEx::OnChildMail(HChildMessage& record) {
  if (m_listener) {
    switch (record.mailId) {
      case WN_CLICK:
      case WN_CHECK_TOGGLED:
      case COMBO_MAIL_CHOSEN:
      case WN_FOCUS_LOST:
        m_listener(record.senderId, HWorkSheetEvent::Commit);
        record.result = 1;
        return;
      case WN_INPUT_REFUSED:
        m_listener(record.senderId, HWorkSheetEvent::Validate);
        return;
      default: break;
    }
  }
  HPanelCtrl::OnChildMail(record);
}

int32_t& HWorkSheetPageItemCreator::IdCounter() {
  static int32_t counter = kFirstWidgetId;
  return counter;
}

void HWorkSheetPageItemCreator::CreateItems(HWorkSheetPageEx* page, HWorkSheetRowList* rows) {
  if (!rows) return;
  for (auto& row : *rows) row->CreateWidgets(page, IdCounter());
  page->OnItemsCreated();
}

HWorkSheetPageCreateProxy::HWorkSheetPageCreateProxy(int32_t x, int32_t y, int32_t width, int32_t height,
                                                     bool editable)
    : m_x(x), m_y(y), m_width(width), m_height(height), m_editable(editable) {}

HWorkSheetPageCreateProxy::~HWorkSheetPageCreateProxy() {
  m_creator.reset();
  DeletePage();
  m_layout.reset();
}

void HWorkSheetPageCreateProxy::DeletePage() {
  delete m_page;
  m_page = nullptr;
}

void HWorkSheetPageCreateProxy::ShowPage(HObject* parent) {
  HWorkSheetPageEx* page = CreatePage(parent);
  if (!page) return;
  page->SetListener(m_listener);
  HWorkSheetRowList* rows = m_layout ? m_layout->GetPage(m_currentPage) : nullptr;
  if (m_creator) m_creator->CreateItems(page, rows);
  page->Show();
}

void HWorkSheetPageCreateProxy::NextPage(HObject* parent) {
  if (m_currentPage >= GetPageCount() - 1) return;
  ++m_currentPage;
  ShowPage(parent);
}

void HWorkSheetPageCreateProxy::PrevPage(HObject* parent) {
  if (m_currentPage < 1) return;
  --m_currentPage;
  ShowPage(parent);
}

bool HWorkSheetPageCreateProxy::CommitValue(int32_t widgetId) {
  if (!m_editable) return true;
  HWorkSheetRowList* rows = m_layout ? m_layout->GetPage(m_currentPage) : nullptr;
  if (!rows) return false;
  for (auto& row : *rows)
    if (row->CommitValue(widgetId)) return true;
  return false;
}

bool HWorkSheetPageCreateProxy::RestoreValue(int32_t widgetId) {
  if (!m_editable) return true;
  HWorkSheetRowList* rows = m_layout ? m_layout->GetPage(m_currentPage) : nullptr;
  if (!rows) return false;
  for (auto& row : *rows)
    if (row->RestoreValue(widgetId)) return true;
  return false;
}

void HWorkSheetPageCreateProxy::ReloadValues() {
  HWorkSheetRowList* rows = m_layout ? m_layout->GetPage(m_currentPage) : nullptr;
  if (!rows) return;
  for (auto& row : *rows) row->ReloadValues();
}

void HWorkSheetPageCreateProxy::ValidateInput(int32_t widgetId) {
  HWorkSheetRowList* rows = m_layout ? m_layout->GetPage(m_currentPage) : nullptr;
  if (!rows) return;
  for (auto& row : *rows) row->ValidateInput(widgetId);
}

HGeneralWorkSheetPageCreateProxy::HGeneralWorkSheetPageCreateProxy(int32_t x, int32_t y, int32_t width,
                                                                   int32_t height,
                                                                   HReportDataProviderInterface* provider,
                                                                   HReportDataHandlerInterface* handler,
                                                                   bool editable, std::string templatePath)
    : HWorkSheetPageCreateProxy(x, y, width, height, editable), m_handler(handler) {
  m_creator = std::make_unique<HWorkSheetPageItemCreator>();
  m_layout = std::make_unique<HGeneralWorkSheetLayoutCtrl>(x, y, width, height, provider, handler, editable,
                                                           std::move(templatePath));
  m_layout->Initialize();
}

HWorkSheetPageEx* HGeneralWorkSheetPageCreateProxy::CreatePage(HObject* parent) {
  DeletePage();
  m_page = new HGeneralWorkSheetPage(parent, 0, m_x, m_y, m_width, m_height);
  return m_page;
}

void HGeneralWorkSheetPageCreateProxy::Refresh(HObject* parent) {
  DeletePage();
  if (m_layout) {
    m_layout->Paginate();
    if (m_currentPage >= m_layout->GetPageCount()) m_currentPage = 0;
  }
  ShowPage(parent);
}

void HGeneralWorkSheetPageCreateProxy::ClearPageData() {
  if (!m_handler || !m_editable) return;
  m_handler->ClearPageData();
  ReloadValues();
}

bool HGeneralWorkSheetPageCreateProxy::Save() { return m_handler && m_handler->Save(); }

void HGeneralWorkSheetPageCreateProxy::Discard() {
  if (m_handler) m_handler->Discard();
}
