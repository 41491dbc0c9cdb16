#pragma once
// One worksheet page at a time inside a dialog: the proxy owns the layout
// that cut the template into pages, the page widget that the current page's
// rows put their controls on, and the creator of those controls. The
// dialog's edit events come here; the row and cell that own the widget write
// the value back through the report data handler.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "zivudid/component/report/worksheet/HWorkSheetLayoutCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HReportDataHandlerInterface;
class HReportDataProviderInterface;

// What a page's control reports that may carry a new value.
enum class HWorkSheetEvent { Commit, Restore, Validate };
using HWorkSheetListener = std::function<void(int32_t widgetId, HWorkSheetEvent event)>;

class HWorkSheetPageEx : public HPanelCtrl {
 public:
  HWorkSheetPageEx(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HWorkSheetPageEx"; }
  // A list choice, a click, a tick, Enter in a field or a field left: the listener
  // hears which control and that its value may have changed.
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  virtual void OnItemsCreated() {}
  virtual void OnPageShown() {}
  virtual void OnPageHidden() {}
  virtual void OnPageCleared() {}
  void SetListener(HWorkSheetListener listener) { m_listener = std::move(listener); }

 private:
  HWorkSheetListener m_listener;
};

class HGeneralWorkSheetPage : public HWorkSheetPageEx {
 public:
  using HWorkSheetPageEx::HWorkSheetPageEx;
  const char* GetClassName() const override { return "HGeneralWorkSheetPage"; }
};

class HWorkSheetPageItemCreatorInterface {
 public:
  virtual ~HWorkSheetPageItemCreatorInterface() = default;
  virtual void CreateItems(HWorkSheetPageEx* page, HWorkSheetRowList* rows) = 0;
};

class HWorkSheetPageItemCreator : public HWorkSheetPageItemCreatorInterface {
 public:
  void CreateItems(HWorkSheetPageEx* page, HWorkSheetRowList* rows) override;
  // The run's widget id counter: controls made later have higher ids.
  static int32_t& IdCounter();
};

class HWorkSheetPageCreateProxy {
 public:
  HWorkSheetPageCreateProxy(int32_t x, int32_t y, int32_t width, int32_t height, bool editable);
  HWorkSheetPageCreateProxy(const HWorkSheetPageCreateProxy&) = delete;
  HWorkSheetPageCreateProxy& operator=(const HWorkSheetPageCreateProxy&) = delete;
  virtual ~HWorkSheetPageCreateProxy();

  virtual void Refresh(HObject* /*parent*/) {}
  virtual bool CommitValue(int32_t widgetId);
  virtual bool RestoreValue(int32_t widgetId);
  virtual void ReloadValues();
  virtual void ClearPageData() {}
  virtual bool Save() { return false; }
  virtual void Discard() {}
  virtual HWorkSheetPageEx* CreatePage(HObject* parent) = 0;

  void ShowPage(HObject* parent);
  void NextPage(HObject* parent);
  void PrevPage(HObject* parent);
  void ValidateInput(int32_t widgetId);
  int32_t GetPageCount() const { return m_layout ? m_layout->GetPageCount() : 0; }
  int32_t GetCurrentPage() const { return m_currentPage; }
  HWorkSheetPageEx* GetPageWidget() const { return m_page; }
  HWorkSheetLayoutCtrl* GetLayout() const { return m_layout.get(); }
  // Who hears the shown page's edit events.
  void SetListener(HWorkSheetListener listener) { m_listener = std::move(listener); }

 protected:
  std::unique_ptr<HWorkSheetPageItemCreatorInterface> m_creator;
  std::unique_ptr<HWorkSheetLayoutCtrl> m_layout;
  HWorkSheetPageEx* m_page = nullptr;
  int32_t m_x, m_y, m_width, m_height;
  int32_t m_currentPage = 0;
  bool m_editable;
  HWorkSheetListener m_listener;

  void DeletePage();
};

class HGeneralWorkSheetPageCreateProxy : public HWorkSheetPageCreateProxy {
 public:
  // Every page is laid out before the constructor returns.
  HGeneralWorkSheetPageCreateProxy(int32_t x, int32_t y, int32_t width, int32_t height,
                                   HReportDataProviderInterface* provider, HReportDataHandlerInterface* handler,
                                   bool editable, std::string templatePath);
  void Refresh(HObject* parent) override;
  void ClearPageData() override;
  bool Save() override;
  void Discard() override;
  HWorkSheetPageEx* CreatePage(HObject* parent) override;

 private:
  HReportDataHandlerInterface* m_handler;
};
