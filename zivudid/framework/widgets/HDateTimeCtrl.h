#pragma once
// Read-only labels that always show the current date or time of the system
// clock or the imaging timer in a display format, and follow format changes;
// and a progress bar with an icon and a percentage text.
#include <cstdint>

#include "zivudid/framework/commontool/HDateFormat.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

#include "src/kernel/HInterrupt.h"

// Mails of the clocks beyond the system clock's own.
enum HClockDisplayMail : int32_t {
  CLOCK_MAIL_IMAGING_TIME = 69,
  CLOCK_MAIL_FORMAT = 86,
  CLOCK_MAIL_ASK_IMAGING = 0x400f,
};

// What the date and time displays share; Value is HDate or HTime.
class HClockLabel : public HColorChangableWidget {
 public:
  HClockLabel(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
              const HDateFormat& format, bool imagingTimer);
  ~HClockLabel() override;
  void OnMail(HMessage& record) override;
  void SetSystemFormat(const HDateFormat& format);
  void SetOwnFormat(const HDateFormat& format);
  void UseSystemFormat();
  // The text of the shown value in the format in use.
  virtual void RefreshText() = 0;
  int32_t GetSourceMail() const { return m_source; }

 protected:
  const HDateFormat& Format() const { return m_useOwn ? m_own : m_system; }
  // Takes the value of a date/time record; true when it changed.
  virtual bool Take(const HDateTime& now) = 0;
  void Start(bool imagingTimer);

  HDateFormat m_own{1, 29};
  HDateFormat m_system;
  bool m_useOwn = false;
  int32_t m_source;
};

class HDateCtrl : public HClockLabel {
 public:
  HDateCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            const HDateFormat& format, bool imagingTimer);
  HDateCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool imagingTimer)
      : HDateCtrl(parent, id, x, y, width, height, HDateFormat(1, 29), imagingTimer) {}
  const char* GetClassName() const override { return "HDateCtrl"; }
  void SetDate(HDate date);
  HDate GetDate() const { return m_date; }
  void RefreshText() override;

 protected:
  bool Take(const HDateTime& now) override;

 private:
  HDate m_date;
};

class HTimeCtrl : public HClockLabel {
 public:
  HTimeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
            const HDateFormat& format, bool imagingTimer);
  HTimeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, bool imagingTimer)
      : HTimeCtrl(parent, id, x, y, width, height, HDateFormat(1, 29), imagingTimer) {}
  const char* GetClassName() const override { return "HTimeCtrl"; }
  void SetTime(HTime time);
  HTime GetTime() const { return m_time; }
  void RefreshText() override;

 protected:
  bool Take(const HDateTime& now) override;

 private:
  HTime m_time;
};

class HProgressWithIcon : public HWidget {
 public:
  HProgressWithIcon(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t barWidth, int32_t barHeight,
                    const char* iconName, bool showPercent);
  const char* GetClassName() const override { return "HProgressWithIcon"; }
  void SetRange(int32_t maximum);
  void StepBy(int32_t delta);
  void Reset();
  void UpdatePercentText();
  int32_t GetPos() const;
  void GetBarRect(HRect& out);
  void SetIconTransparentColor(uint32_t colour);
  HProgressCtrl* GetBar() const { return m_bar; }
  HColorChangableWidget* GetPercentText() const { return m_percent; }

 private:
  HPicture* m_icon = nullptr;
  HProgressCtrl* m_bar = nullptr;
  HColorChangableWidget* m_percent = nullptr;
};

class HVolumeProgress : public HProgressWithIcon {
 public:
  HVolumeProgress(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t barWidth, int32_t barHeight)
      : HProgressWithIcon(parent, id, x, y, barWidth, barHeight, "IconVolumePro", true) {}
  const char* GetClassName() const override { return "HVolumeProgress"; }
};
