#pragma once
// Work scheduled on the application thread without a thread of its own: the
// timer list, advanced once per pass of the loop and firing at most one due
// timer per pass, and 32 interrupt lines that any thread may raise.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HDateTime.h"

class HInterrupt {
 public:
  HInterrupt() = default;
  // A deleted timer neither stays in the list nor fires later.
  virtual ~HInterrupt();
  HInterrupt(const HInterrupt&) = delete;
  HInterrupt& operator=(const HInterrupt&) = delete;

  // Asked when the timer falls due: false re-arms it without firing.
  virtual bool IsEnabled() { return true; }
  virtual void OnInterrupt() = 0;

  // (Re)starts the timer; the period counts from the last pass of the list.
  void Start(uint32_t periodMicroseconds, bool oneShot);
  void Stop();
  bool IsActive() const { return m_active; }

 private:
  friend bool ServiceTimers();
  friend void InitTimers();
  bool m_active = false;
};

// Sends a configured mail when it fires.
class HInterruptDispatcher : public HInterrupt {
 public:
  HInterruptDispatcher(int32_t receiver = 0, int32_t mailId = 0, uint16_t param = 0, int16_t data = 0) {
    Configure(receiver, mailId, param, data);
  }
  void Configure(int32_t receiver, int32_t mailId, uint16_t param, int16_t data);
  void OnInterrupt() override;
  int32_t GetReceiver() const { return m_receiver; }
  int32_t GetMailId() const { return m_mailId; }

 private:
  int32_t m_receiver = 0;
  int32_t m_mailId = 0;
  uint32_t m_param = 0;
  int16_t m_data = 0;
};

// {seconds, microseconds}, never below zero.
struct HTimeValue {
  uint32_t seconds = 0;
  uint32_t microseconds = 0;
  static HTimeValue FromMicroseconds(uint32_t us) { return {us / 1000000, us % 1000000}; }
  friend bool operator<=(const HTimeValue& a, const HTimeValue& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.microseconds <= b.microseconds;
  }
  friend bool operator==(const HTimeValue&, const HTimeValue&) = default;
};
HTimeValue operator+(HTimeValue a, HTimeValue b);
HTimeValue operator-(HTimeValue a, HTimeValue b);

void InitTimers();
// True when a timer fired in this pass.
bool ServiceTimers();
void StopAllTimers();
int32_t ActiveTimerCount();

void InitInterrupts();
void InstallInterrupt(uint32_t mask, uint32_t delayMicroseconds, int32_t receiver, int32_t mailId, uint16_t param,
                      int32_t data);
void RemoveInterrupt(uint32_t mask);
// Any thread.
void RaiseInterrupt(uint32_t mask);
void ServiceInterrupts();
uint32_t PendingInterrupts();

// ---------------------------------------------------------------- clock

// The program's date and time, refreshed by the system timer's alarm.
class HSysTimer : public HObject {
 public:
  HSysTimer(HObject* parent, int32_t id);
  ~HSysTimer() override;
  void OnMail(HMessage& record) override;

  virtual void OnSystemMail(intptr_t data) = 0;
  virtual void RefreshClock() = 0;
  virtual void StartAlarm() = 0;
  virtual bool OnAlarm() = 0;
  virtual void ReadClock() = 0;
  virtual void ApplyClock() = 0;
  virtual void ApplyDateTime() = 0;

 protected:
  HInterrupt& Alarm() { return *m_alarm; }
  // Publishes mail 47 with the current date-time record.
  void PublishTime();

 private:
  HInterrupt* m_alarm;
};

enum HClockMail : int32_t {
  CLOCK_MAIL_TIME = 47,
  CLOCK_MAIL_SET_DATE = 48,
  CLOCK_MAIL_SET_TIME = 49,
  CLOCK_MAIL_SET_DATE_TIME = 50,
  CLOCK_MAIL_SYSTEM = 92,
  CLOCK_MAIL_GET_DATE = 0x408f,
  CLOCK_MAIL_GET_TIME = 0x4090,
};

HDateTime& CurrentDateTime();
// A copy of the kernel's date and time, for a caller that keeps it.
void GetCurrentDateTime(HDateTime& out);
void GetCurrentDate(HDate& out);
void GetCurrentTime(HTime& out);
void GetCurrentDateTimeRaw(int32_t& dayNumber, int32_t& milliseconds);
void GetCurrentYMD(int32_t& year, int32_t& month, int32_t& day);
void GetCurrentHMS(int32_t& hour, int32_t& minute, int32_t& second);
// Time since the loop started the system stopwatch.
void GetSystemElapsed(uint32_t& seconds, uint32_t& microseconds);
void StartSystemStopwatch();
