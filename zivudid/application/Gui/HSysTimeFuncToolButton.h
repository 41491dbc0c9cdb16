#pragma once
// The clock of the system tool bar: the time of day as the caption, the date
// as the tip, both in the locale's formats, repainted once a minute from the
// system clock's refreshes. A release opens the date-and-time dialog, from
// which the user sets the system clock.
#include <cstdint>

#include "src/kernel/HInterrupt.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HToolBar.h"

// Mails the clock button takes: the system clock's refresh (any sender) and
// the locale's change of its formats.
// The Setup's end reaches the button too: the date format may have changed.
constexpr int32_t SYSTIME_MAIL_LOCALE_CHANGED = LOOP_MAIL_RECONFIGURE;
// The clock's function item (its press is the button's own business) and its
// button on the system tool bar.
constexpr int32_t SYSTIME_FUNC_ID = 0xC00D;
constexpr int32_t SYSTIME_BUTTON_ID = 2492;

// Puts the clock on the system tool bar (object 24), which must exist.
void AddSystemClock(HObject* sender);

class HSysTimeFuncToolButtonSpec : public HFuncToolButtonSpec {
 public:
  using HFuncToolButtonSpec::HFuncToolButtonSpec;
  HToolButtonSpec* Clone() const override { return new HSysTimeFuncToolButtonSpec(*this); }
  HToolButton* CreateButton() const override;

  int32_t height = 24;
  const char* text = nullptr;  // the first caption; not owned
};

class HSysTimeFuncToolButton : public HFuncToolButton {
 public:
  HSysTimeFuncToolButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                         int32_t funcId);
  const char* GetClassName() const override { return "HSysTimeFuncToolButton"; }
  void OnMail(HMessage& record) override;
  // The end of a settings change is broadcast: the formats are read again.
  void OnBroadcast(HMessage& record) override;
  void OnLButtonUp(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;

  // The caption's pattern and width by the time format: 0 24-hour, 2 and 4
  // 12-hour with the mark after, 1 and 3 the mark first; any other code keeps
  // the pattern.
  void ApplyTimeFormat();
  // The tip's date pattern by the date format: 0 y-m-d, 1 m-d-y, 2 d-m-y;
  // the two-digit-year formats have none and leave the tip empty.
  void ApplyDateTip();

  int32_t GetTimeFormat() const { return m_timeFormat; }
  int32_t GetDateFormat() const { return m_dateFormat; }
  const char* GetTimePattern() const { return m_timePattern; }

 private:
  void ReadFormats();
  void OnClock(const HDateTime& now);
  void RefreshCaption();
  void RunDialog();

  int32_t m_timeFormat = 0;
  int32_t m_dateFormat = 0;
  char m_timePattern[9] = "%H:%M";
  HDate m_date;
  HTime m_time;
};
