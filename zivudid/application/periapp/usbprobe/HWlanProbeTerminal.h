#pragma once
// The one object through which the system exchanges parameters with a
// probe that speaks the wireless probe protocol (object WIRELESS_PROBE_ID):
// mail 660 (or 117) sets a probe parameter, 661 reads one, 659 says that
// received bytes wait, and the idle tick (mail 2) keeps the link alive.
// Packets go out over the wireless link or the USB probe by the probe link
// type; files move to the probe in raw blocks.
#include <cstdint>
#include <string>

#include "src/kernel/HDeviceMails.h"
#include "src/kernel/HLoopMails.h"
#include "zivudid/application/periapp/usbprobe/HWlanProbeObject.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"

// The line whose interrupt delivers MAIL_PROBE_RECEIVED to the terminal
// (the key hardware of the PC panel shares it).
constexpr uint32_t WLAN_PROBE_LINE = 0x2;
constexpr int64_t kWlanKeepAliveMs = 3000;
constexpr uint32_t kWlanDownloadLimit = 64u << 20;

// The record an exam image preset exchanges: the exam mode's and the
// probe's ids and the two sensitivity records, as the preset server keeps
// them. A new one has both ids -1 and both records zero.
struct ExamProbeImgParam {
  int16_t examMode = -1;
  int16_t probeId = -1;
  uint8_t examValues[888] = {};
  uint8_t probeValues[2512] = {};
};
static_assert(sizeof(ExamProbeImgParam) == 3404, "the preset record has no gaps");
constexpr int32_t kWlanPresetBlockBytes = static_cast<int32_t>(kImgPresetTerminalBlockBytes);
static_assert(sizeof(ExamProbeImgParam) == kImgPresetRecordBytes, "the terminal takes the server's record as it lies");

// What the terminal asks of the imaging above this library (the program
// installs it; none: the colour flow is not power, nothing is told).
struct HWlanImagingHooks {
  // The colour state's power-mode bit: the colour flow runs as power.
  bool (*colourAsPower)() = nullptr;
  // The front end's flag that the values now set come from the probe.
  void (*fromProbe)(bool on) = nullptr;
  // The connected probe's record (16 bytes; the first word its id).
  void (*queryConnectedProbe)(int32_t record[4]) = nullptr;
};

class HWlanProbeTerminal : public HWlanProbeObject {
 public:
  static void SetImagingHooks(const HWlanImagingHooks& hooks);
  // The probe's own preset block made from an exam's preset record: spans
  // of the record's bytes at their places in the block; the block's bytes
  // that no span fills keep what they held.
  static void FillPresetBlock(const ExamProbeImgParam& preset, uint8_t block[kWlanPresetBlockBytes]);
  // Whether the mode key (a function item) goes to the probe: the colour
  // key only while the colour flow is off or runs as power, the power key
  // only while it is off or does not; every other key.
  static bool ModeKeyAllowed(int32_t item);

  HWlanProbeTerminal();
  ~HWlanProbeTerminal() override;
  void OnMail(HMessage& record) override;

  int32_t Transmit(const uint8_t* packet, int32_t length) override;
  int32_t WaitForReply(const uint8_t* header, uint8_t* reply, int32_t length) override;
  int32_t ReceiveReply(uint8_t* reply) override;
  void OnProbeValue(uint8_t code, const std::vector<uint8_t>& payload) override;
  void OnButton(int32_t group, int32_t action) override;
  int32_t ConnectedProbeId() override;

  // The file (a system path) to the probe in raw blocks: its name (163),
  // its size (134), then chunks of 1400 bytes (132, the last 133), each
  // confirmed "recv success". True when every block was.
  bool UploadFile(const std::string& systemPath, const std::string& name);
  // The probe's file (remote: a plain base name) into the local file (a
  // system path): its name (164), its size (167, at most
  // kWlanDownloadLimit), then chunks of 1400 bytes (165, the last 166),
  // each exactly as long as asked. The local file appears only whole.
  bool DownloadFile(const std::string& remote, const std::string& systemPath);
  void KeepAlive();
  // "name:address;address;..." of this host (empty when either look-up
  // fails): the answer to the probe's question for the host's address.
  static std::string HostAddressText();
  // The probe's colour point range (two 16-bit halves) in the system's
  // points: each half times 8/7, truncated.
  static uint32_t ColourPointsFromProbe(uint32_t value);
  uint8_t* ReadReplyBuffer() { return m_readReply; }

 private:
  bool SendBlock(uint8_t code, const uint8_t* data, int32_t length);
  int64_t m_lastKeepAlive = 0;
  uint8_t m_buttonLatch = 0;
  uint8_t m_block[1440] = {};
  uint8_t m_parse[4096] = {};
  uint8_t m_readReply[2048] = {};
  uint8_t m_presetBlock[kWlanPresetBlockBytes] = {};
};
