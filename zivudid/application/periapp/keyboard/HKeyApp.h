#pragma once
// The control panel's protocol port (object 336). Received frames become
// tagged input records for the panel object; frames that answer requests
// wait in the reply queue; the commands the panel understands go out
// through the key hardware. The enable handshake makes the panel report its
// keys: it is repeated every 3 s on a timer thread until the panel answers.
#include <atomic>
#include <cstdint>
#include <memory>

#include "zivudid/framework/commontool/HQueue.h"
#include "zivudid/application/periapp/keyboard/HPanelFrame.h"
#include "zivudid/application/periapp/keyboard/HPCKeyPhy.h"
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

constexpr int32_t KEY_APP_OBJECT_ID = 336;
constexpr int32_t KEY_APP_MAIL_DATA = 565;
constexpr int32_t KEY_APP_MAIL_REENABLE = 109;
constexpr uint32_t PANEL_INPUT_LINE = 0x2000;
constexpr int32_t PANEL_MAIL_RECONFIGURE = 665;

class HPanelRetryTimer;

class HKeyAppInterface : public HProtocolPort {
 public:
  static constexpr int32_t kInputSlots = 512;
  static constexpr int32_t kReplySlots = 256;

  HKeyAppInterface(HObject* parent, int32_t objectId, HKeyHalInterface* hal);
  ~HKeyAppInterface() override;

  // Moves what the key port received into the own byte queue.
  void ReceiveBytes() override;
  // Takes the reply whose command and sub-command equal inOut's (the newest
  // first), or with takeFirst the newest reply of any kind.
  virtual bool FindReply(int32_t spare, bool takeFirst, PortAppDataType& inOut) = 0;
  // Processes received bytes until an input record of the tag arrives or the
  // time runs out; the first count bytes of its values go to out. Records of
  // other tags stay queued in their order.
  bool WaitForReply(uint32_t tag, void* out, int32_t count, int32_t timeoutMs);
  void SetUserMode(int32_t flag);
  HQueue<KeyBoard_Common_Input>& GetInputQueue() { return m_input; }
  int32_t* GetSpareWord() { return &m_spare; }
  void ClearQueues();
  void ClearReplies() { m_replies.Clear(); }
  void Process() {
    ReceiveBytes();
    DecodeFrames();
  }

  virtual bool RequestAnswer0(uint8_t* out, int32_t* outCount, int32_t wait) = 0;
  virtual bool RequestAnswer2(uint8_t* out, int32_t* outCount, int32_t wait) = 0;
  virtual bool RequestAnswer3(uint8_t* out, int32_t* outCount, int32_t wait) = 0;
  virtual bool SetLed(int32_t index, int32_t value) = 0;
  virtual bool SetPanelSwitch(int32_t code, int32_t on) = 0;
  virtual bool RequestSliders(uint8_t* out, int32_t* outCount, int32_t mode) = 0;
  virtual bool SetTrackballLed(int32_t, int32_t) { return true; }
  virtual bool SetKeyLedBrightness(int32_t) { return true; }
  virtual bool SetPanelLevel(int32_t) { return true; }
  virtual bool SetLedMode(int32_t, int32_t, int32_t) { return true; }
  virtual bool SetKeyLed(int32_t, int32_t, int32_t) { return true; }
  virtual bool RefreshKeyLeds() { return true; }
  // Called when the panel object is built and again when the peripheral
  // side has started; a panel that needs a start command sends it here.
  virtual bool OnPanelStart() { return true; }

 protected:
  HKeyHalInterface* m_hal;
  HQueue<KeyBoard_Common_Input> m_input{kInputSlots};
  HQueue<PortAppDataType> m_replies{kReplySlots};
  int32_t m_spare = 0;
  int32_t m_userMode = 0;
};

// What the panel board needs of the program's options.
struct HKeyAppOptions {
  // The panel whose key lights take the text commands.
  bool textLights = false;
  bool touchScreen = false;
};

class HKT30KeyApp : public HKeyAppInterface {
 public:
  static constexpr uint32_t kRetryPeriodMs = 3000;
  static constexpr int32_t kRetryLimit = 20;
  static constexpr int32_t kLights = 255;

  HKT30KeyApp(HObject* parent, int32_t objectId, HKeyHalInterface* hal, const HKeyAppOptions& options = {});
  ~HKT30KeyApp() override;
  void OnMail(HMessage& record) override;

  void ParseReceived() override { ParseFrames(); }
  // False when bytes had to be dropped.
  bool ParseFrames();
  void DecodeFrames() override;
  bool FindReply(int32_t spare, bool takeFirst, PortAppDataType& inOut) override;

  bool RequestAnswer0(uint8_t* out, int32_t* outCount, int32_t wait) override;
  bool RequestAnswer2(uint8_t* out, int32_t* outCount, int32_t wait) override;
  bool RequestAnswer3(uint8_t* out, int32_t* outCount, int32_t wait) override;
  bool SetLed(int32_t index, int32_t value) override;
  bool SetPanelSwitch(int32_t code, int32_t on) override;
  bool RequestSliders(uint8_t* out, int32_t* outCount, int32_t mode) override;
  bool SetTrackballLed(int32_t colour, int32_t level) override;
  bool SetKeyLedBrightness(int32_t level) override;
  bool SetPanelLevel(int32_t value) override;
  bool SetLedMode(int32_t a, int32_t b, int32_t c) override;
  bool SetKeyLed(int32_t index, int32_t b, int32_t c) override;
  bool RefreshKeyLeds() override;

  // The retry timer's step, on its thread: false when it gives up.
  bool EnableRetry();
  bool IsRetryRunning() const { return m_retryRunning.load(); }
  int32_t RetryAttempts() const { return m_attempts.load(); }
  // Waits until a retry timer that gave up has ended: 0 ended (or none
  // runs), otherwise the time ran out.
  int32_t WaitForRetryEnd(int32_t ticks);

 private:
  bool Send(std::initializer_list<uint8_t> bytes);
  bool SendEnable();
  void StartRetry();
  void StopRetry();
  bool SetKeyLedText(int32_t index, int32_t c);

  HKeyAppOptions m_options;
  uint8_t m_brightness[4][3] = {};
  uint8_t m_trackball[6][4][3] = {};
  uint8_t m_lightState[kLights] = {};
  uint8_t m_textLights[3] = {};
  bool m_reconfigure = false;
  bool m_ledsOff = true;
  std::atomic<bool> m_retryRunning{false};
  std::atomic<int32_t> m_attempts{0};
  std::unique_ptr<HPanelRetryTimer> m_retry;
};
