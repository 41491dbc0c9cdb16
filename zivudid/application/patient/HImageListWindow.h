#pragma once
// The thumbnail strip of the exam that is running, beside the image on the
// imaging screen: a grid of the exam's saved images and cines with page
// down, page up, Delete and Send To under it. It follows the exam by itself
// (a new exam reloads it, a saved file appears after the ones shown) and a
// thumbnail activated opens its file for review through the patient
// application.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HPatientFileAgent.h"
#include "zivudid/component/patient/HPatientRecord.h"
#include "zivudid/framework/widgets/HItemData.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButtonWithPtn;
class HNewListView;
class HThumbCtrl;

class HImageListWindow : public HColorChangableWidget {
 public:
  static constexpr int32_t kObjectId = IMAGE_LIST_WINDOW_ID;
  static constexpr int32_t kDeleteId = 32768, kSendToId = 32769, kPageDownId = 32770, kPageUpId = 32771,
                           kListId = 32772;
  // Files of an exam were added or deleted: data the exam's key record
  // (HPatientQueryRecord) or none for "reload everything".
  static constexpr int32_t kFilesChangedMail = 3188;
  static constexpr int32_t kExamChangedMail = 1328, kListResetMail = 3172;
  static constexpr int32_t kOpenItemMail = 3203, kSelectionMail = 3204;
  static constexpr int32_t kDisableMail = IMAGE_LIST_MAIL_DISABLE, kEnableMail = IMAGE_LIST_MAIL_ENABLE;
  // Broadcast by the patient manager when a file was saved into the exam.
  static constexpr int32_t kFileSavedBroadcast = PATIENT_MAIL_FILE_SAVED;
  // To the patient application: open this exam file (an HPatientQueryRecord).
  static constexpr int32_t kOpenFileMail = 25871;
  static constexpr uint32_t kBackColour = 0x494949;

  // What the strip does with the full paths of the selected files; true
  // when done. The patient application installs what the patient side can
  // do; without one the button stays disabled.
  using FileAction = std::function<bool(const std::vector<std::string>& paths)>;

  // The size is the variant's own: the compact strip when the maker option
  // says so, else the standard one.
  HImageListWindow(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HImageListWindow() override;
  const char* GetClassName() const override { return "HImageListWindow"; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // Reloads the exam's files; the named file, when given, is selected and
  // shown.
  using HColorChangableWidget::Refresh;
  void Refresh(const char* fileName);
  // Brings the thumbnails in line with the exam's files, keeping those shown.
  void SyncFiles();
  void OpenItem(int32_t index);
  void DeleteSelected();
  void SendSelected();
  void UpdateButtons();
  void SetDeleteAction(FileAction action) { m_delete = std::move(action); }
  void SetSendAction(FileAction action) { m_send = std::move(action); }

  HThumbCtrl* GetThumbCtrl() const { return m_thumbs.get(); }
  HNewListView* GetListView() const { return m_list; }
  HButtonWithPtn* GetButton(int32_t id) const;
  const std::string& GetExamFolder() const { return m_examFolder; }

 private:
  void BuildButtons(bool compact);
  void LoadCurrentExam();
  int32_t ListFiles(std::vector<std::string>& names, std::vector<int32_t>& types);
  void SyncThumbnails(const std::vector<std::string>& paths, const std::vector<int32_t>& types);
  void LoadThumbnails(const std::vector<std::string>& paths, const std::vector<int32_t>& types);
  void SelectedPaths(std::vector<std::string>& out) const;
  void PageBy(int32_t direction);
  bool CanScroll(int32_t direction) const;

  std::string m_examFolder;
  HPatientRecord m_exam;
  HNewListView* m_list = nullptr;
  std::unique_ptr<HThumbCtrl> m_thumbs;
  HButtonWithPtn* m_buttons[4] = {};
  std::vector<HModelIndex> m_handedIn;
  bool m_hasHandedIn = false;
  FileAction m_delete, m_send;
};
