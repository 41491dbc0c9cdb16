#pragma once
// The disc side of the status area (object 4320). It passes on what the USB
// device manager tells it of the disc: a disc mounted or unmounted (mail 76)
// is published again, unless a disc job holds the drive, so that every
// screen that shows the drive's files hears it. It also puts the power
// switch's question to the burn manager: once the machine goes off, no disc
// job starts; and it publishes the disc jobs' progress and ends on the
// application thread.
//
// It keeps the disc button of the system tool bar in step with the drive:
// no button without a disc, else a picture for a usable disc, an unusable
// one, a running burn or an erase; the button opens "Disc Option".
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/peripheral/OpticalDiscFunc/HBurnMng.h"

// The disc button's press, and its function item's state mail (parameter
// 4: a new picture and caption).
constexpr int32_t DISC_MAIL_OPEN_OPTION = 624;
constexpr int32_t DISC_MAIL_BUTTON_STATE = 531;
// Before a USB optical drive goes: 1 when the disc driver let go, 0 when a
// job holds it (the removal is then abandoned).
constexpr int32_t DISC_MAIL_RELEASE_DRIVER = 4509;
constexpr int32_t DISC_BUTTON_FUNC = 0xE06C;

// What the disc button shows.
enum HDiscIconState : int32_t {
  DISC_ICON_NORMAL = 0,
  DISC_ICON_NONE = 1,
  DISC_ICON_ABNORMAL = 2,
  DISC_ICON_BURNING = 3,
  DISC_ICON_PROCESSING = 4,
};

// The outcome of the last disc job, shared by the status area and "Disc
// Option"; set while its job id is not -1.
struct HLastDiscJobResult {
  int32_t jobId = -1;
  int32_t kind = 0;
  int32_t status = 0;
  int32_t result = 0;
  bool IsSet() const { return jobId != -1; }
  void Clear() { *this = HLastDiscJobResult{}; }
  // The four values of a finished notice: id, kind, status, result.
  void CopyFrom(const int32_t* values);
};
HLastDiscJobResult& LastDiscJobResult();

class HDiscOptionDlg;

class HOpticalDiscUI : public HObject {
 public:
  static constexpr int32_t kId = 4320;
  explicit HOpticalDiscUI(HObject* parent);
  ~HOpticalDiscUI() override;
  const char* GetClassName() const override { return "HOpticalDiscUI"; }
  void OnMail(HMessage& record) override;
  // Publishes what the burn manager's jobs told since the last idle turn
  // (mails 4507 and 4508), in order.
  void PublishBurnNotices();
  // Works out what the button should show and brings the tool bar in line.
  void Refresh();
  int32_t GetIconState() const { return m_iconState; }
  // The picture name of a state ("" for no button).
  static const char* IconPicture(int32_t state);
  HDiscOptionDlg* GetOptionDialog() const { return m_dialog; }
  // The clock that moves an erase's progress (10-ms ticks); the loop's tick
  // count unless a test installs its own. Answers the clock it replaced.
  using Clock = uint32_t (*)();
  static Clock SetClock(Clock clock);

 private:
  int32_t WantedState();
  // Mode 0 adds the button, 1 changes the shown one, 2 removes it.
  bool SetDiscIcon(int32_t mode, int32_t state);
  void AddButton();
  void OpenDiscOptionDialog();
  bool ReleaseDiscDriver();
  // The power switch's question (mail 77): a query user of the burn
  // manager may veto; once the machine goes off the disc's file system is
  // let go (a UDF volume written back) and the disc reader's caches
  // dropped, and no later question is answered.
  void OnPowerOffQuery(HMessage& record);

  int32_t m_iconState = DISC_ICON_NONE;
  HDiscOptionDlg* m_dialog = nullptr;
  bool m_listening = false;
};
