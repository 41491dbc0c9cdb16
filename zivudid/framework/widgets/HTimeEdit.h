#pragma once
// A time-of-day edit: hour, minute, second and, in the 12-hour formats, an
// AM/PM field, stepped by two arrows, the keys and the knob with wrap-round.
// Until the user touches it, the control follows the system clock.
#include <cstdint>
#include <string>

#include "zivudid/framework/widgets/HFormatEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HClickNodeT;
class HEditTextField;
class HMultiEncoderResApplicant;
class HTime;

constexpr int32_t TIME_EDIT_MAIL_FORMAT = 89;

// The fields of one format inside a format edit, which owns them.
class HTimeEditFormat {
 public:
  HTimeEditFormat(HFormatEditText* owner, int32_t format);
  // Formats 1 and 3 put AM/PM first, 2 and 4 last; any other is 24-hour.
  void Build(int32_t format);
  bool IsTwelveHour() const { return m_format >= 1 && m_format <= 4; }
  int32_t GetFormat() const { return m_format; }
  // The value shown, or -1 when missing, not two digits or out of range.
  int32_t GetHour() const;
  int32_t GetMinute() const;
  int32_t GetSecond() const;
  void SetHour(int32_t hour);
  void SetMinute(int32_t minute);
  void SetSecond(int32_t second);
  HEditTextField* HourField() const { return m_hour; }
  HEditTextField* MinuteField() const { return m_minute; }
  HEditTextField* SecondField() const { return m_second; }
  HEditTextField* AmPmField() const { return m_amPm; }

 private:
  HFormatEditText* m_owner;
  int32_t m_format = 0;
  HEditTextField* m_hour = nullptr;
  HEditTextField* m_minute = nullptr;
  HEditTextField* m_second = nullptr;
  HEditTextField* m_amPm = nullptr;
};

class HTimeEditText : public HFormatEditText {
 public:
  HTimeEditText(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format);
  ~HTimeEditText() override;
  const char* GetClassName() const override { return "HTimeEditText"; }
  void GetSkinBitmapName(std::string& out) override;
  // State 12 names every state.
  void SetPatternName(int32_t state, const char* name);
  HTimeEditFormat& Format() { return *m_format; }
  // The up and down keys step the current field as the arrows do.
  bool OnUpKey() override;
  bool OnDownKey() override;

 private:
  HTimeEditFormat* m_format;
  std::string m_pictures[12];
};

class HTimeEditCtrl : public HPanelCtrl {
 public:
  HTimeEditCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format);
  ~HTimeEditCtrl() override;
  const char* GetClassName() const override { return "HTimeEditCtrl"; }
  int32_t GetKind() const override { return 57; }
  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void TakeFocus(int32_t code) override;
  void LoseFocus() override;

  void StepField(int32_t index, int32_t n);
  // Direction 2 steps the focused field up, 3 down.
  void StepFocused(int32_t direction, int32_t n);
  void StepHour(int32_t n);
  void StepMinute(int32_t n);
  void StepSecond(int32_t n);
  void StepAmPm(int32_t n);
  bool GetTime(int32_t& hour, int32_t& minute, int32_t& second) const;
  bool GetTimeMs(int32_t& milliseconds) const;
  // All three -1 unless the time is a valid time of day.
  void GetTimeChecked(int32_t& hour, int32_t& minute, int32_t& second) const;
  void SetTime(int32_t hour, int32_t minute, int32_t second);
  void SetTime(const HTime& time);
  void SetHour(int32_t hour);
  void SetMinute(int32_t minute);
  void SetSecond(int32_t second);
  void SetFormat(int32_t format);
  // Shows the clock's time and follows it again.
  void SyncToClock();

  int32_t GetFormat() const { return m_text->Format().GetFormat(); }
  int32_t GetFocusedField() const { return m_text->GetCurrentField(); }
  int32_t FieldIndex(const HEditTextField* field) const { return field ? m_text->GetFieldIndex(field) : -1; }
  bool IsEditing() const { return m_editing != 0; }
  HTimeEditText* GetTimeText() const { return m_text; }
  HClickNodeT* GetUpArrow() const { return m_up; }
  HClickNodeT* GetDownArrow() const { return m_down; }

 private:
  void CreateText(int32_t x, int32_t y, int32_t width, int32_t height, int32_t format);
  void FollowClock();
  void Changed(HEditTextField* field);
  // |n| single steps, each wrapped into 0 .. count - 1 and shown at once.
  void StepUnit(int32_t (HTimeEditFormat::*get)() const, void (HTimeEditFormat::*set)(int32_t),
                HEditTextField* (HTimeEditFormat::*field)() const, int32_t count, int32_t n);

  HTimeEditText* m_text = nullptr;
  HClickNodeT* m_up = nullptr;
  HClickNodeT* m_down = nullptr;
  uint8_t m_editing = 0;
  HMultiEncoderResApplicant* m_knob = nullptr;
};
