#pragma once
// The video requests of the rest of the system (the video key, the setup's
// "may I open" question, the front panel's recorder keys, channel changes)
// routed to the recorder in use: the DVR's control, the VCR's control or,
// with no recorder, the video player. The VCR's control queues the user's
// recorder commands and releases one at a time, each after the recorder
// answered the last.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/serial/HVcrLink.h"
#include "zivudid/framework/commontool/HQueue.h"

// The recorder command for a front-panel key code; -1 for none.
int32_t DvrKeyCommand(uint8_t key);
// The VCR's command mail for a front-panel key code; 0 for none.
int32_t VcrKeyMail(uint8_t key);
// The panel key of a key code that the playback program passes on (116 to
// 119 and 123); 0 for others.
int32_t PlaybackKeyOf(uint8_t code);

// The video channel: mail 20788 with type 0 or 2 steps it while the
// playback program runs, type 9 asks it.
constexpr int32_t VIDEO_MAIL_CHANNEL = 20788;
constexpr int32_t VIDEO_KEY_FUNC = 36880;

class HVideoDispatch : public HObject {
 public:
  static constexpr int32_t kId = 364;
  explicit HVideoDispatch(HObject* parent);
  ~HVideoDispatch() override;
  const char* GetClassName() const override { return "HVideoDispatch"; }
  void OnMail(HMessage& record) override;
  int16_t Channel() const { return m_channel; }

 private:
  // A key while the playback program runs: the video key when the panel
  // key carries that function alone.
  void PlaybackKey(const uint8_t* data, int32_t target);
  void StepChannel(HMessage& record);
  // 1 DVR, 2 VCR, 0 none: the recorder in use.
  int32_t Recorder();
  int16_t m_channel = -1;
};

class HVcr : public HObject {
 public:
  static constexpr int32_t kId = VCR_SCREEN_ID;
  struct VCR_Msg {
    int32_t mail = 0;
    uint32_t data = 0;
    uint8_t byte = 0;
  };
  static constexpr int32_t kQueueSlots = 32;
  explicit HVcr(HObject* parent);
  ~HVcr() override;
  const char* GetClassName() const override { return "HVcr"; }
  void OnMail(HMessage& record) override;

  int32_t Waiting() const { return m_queue.Count(); }
  // The function tool bar's recorder buttons: 0 stop, 1 play, 2 pause,
  // 3 fast forward, 4 rewind; shown or removed.
  void ShowToolButton(bool show, int32_t kind);
  bool Busy() const { return m_busy; }
  // The last command released to the recorder's states; 0 before any.
  int32_t LastExecuted() const { return m_lastExecuted; }

 private:
  void Queue(const HMessage& record);
  void AskStatus();
  void Execute(const VCR_Msg& command);
  void Empty();

  HQueue<VCR_Msg> m_queue{kQueueSlots};
  bool m_busy = false;
  int32_t m_lastExecuted = 0;
};
