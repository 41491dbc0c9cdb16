#pragma once
// The picture panel of the report screen: thumbnails of the pictures saved
// into the exam's series, of which the user picks those the report carries
// (one at a time up to 40, all, or none). The choice is the report dialog's
// list; after every change it is written into the report's data (rows of
// the exam's measurement table under the series and the report template,
// inside the report's own transaction) and the dialog is told to lay the
// report out again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HDBImageList;
class HDBMeasManage;
class HListView;
class HPatientArchives;

class HReportImgSelectWidget : public HWidget {
 public:
  enum Control : int32_t {
    LIST = 33280,
    CLEAR_BUTTON = 33281,
    SELECT_BUTTON = 33282,
    SELECT_ALL_BUTTON = 33283,
  };
  // The most pictures single selections add.
  static constexpr size_t kMaxSelected = 40;

  // The selected list, the template key, the store and the archive stay
  // with their owners; the store may be null (then nothing is written).
  HReportImgSelectWidget(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t patientKey, int32_t studyKey, int32_t seriesKey, const std::string* templateKey,
                         std::vector<std::string>* selected, HDBMeasManage* store, HPatientArchives* archive);
  ~HReportImgSelectWidget() override;
  const char* GetClassName() const override { return "HReportImgSelectWidget"; }
  void OnChildMail(HChildMessage& record) override;

  void SelectCurrent();
  void SelectAll();
  void Clear();
  HListView* GetList() const { return m_list; }
  const std::vector<std::string>& GetAvailableFiles() const { return m_available; }
  // Whether the last store wrote the rows.
  bool LastStoreSucceeded() const { return m_stored; }

 private:
  void FillList(const std::string& folder);
  void StoreAndNotify();

  int32_t m_patientKey, m_studyKey, m_seriesKey;
  const std::string* m_templateKey;
  std::vector<std::string>* m_selected;
  HDBMeasManage* m_store;
  HPatientArchives* m_archive;
  std::vector<std::string> m_available;
  std::unique_ptr<HDBImageList> m_thumbs;
  HListView* m_list = nullptr;
  bool m_stored = false;
};
