#pragma once
// The peripheral and network folder of the preset tree ("Peripheral\") and
// its printer store (object 4321, "PeriPreset.PSD"): one 5468-byte settings
// record of video output, display, video recorder, a disc option and up to
// ten print services. The record's byte layout is the same in memory, in the
// file and in every buffer callers exchange with the store.
#include <cstdint>

#include "zivudid/component/presetframework/HPlainDataServer.h"

class HDicomServer;
class HDicomLocalServer;
class HNetAdapterDataServer;

constexpr uint32_t kPeriPresetSize = 5468;
constexpr uint32_t kPrintServiceSize = 448;
constexpr int32_t kPrintServiceCount = 10;
constexpr uint32_t kPrintServicesOffset = 0x5C;

enum HPeriMail : int32_t {
  MAIL_PERI_RECORDER = 20705,
  MAIL_PERI_GET = 20709,
  MAIL_PERI_VIDEO_OUTPUT = 20712,
  MAIL_PERI_STORE = 20713,
  MAIL_PERI_DISC_OPTION = 31056,
};

// Offsets of the record's fields.
enum HPeriField : uint32_t {
  PERI_VIDEO_OUTPUT = 0x00,
  // The built-in display's colour temperature (0 cold, 1 warm): its mode.
  PERI_COLOR_TEMPERATURE = 0x04,
  PERI_BRIGHTNESS = 0x08,
  // The video input standard, which the players take as the video type.
  PERI_INPUT_MODE = 0x10,
  // 1 for the first video input port choice: the players' input select.
  PERI_VIDEO_INPUT_SELECT = 0x14,
  // The port code, the players' playback source: 1, 2, 3 or 5.
  PERI_VIDEO_INPUT_PORT = 0x24,
  PERI_DISC_OPTION = 0x44,
  PERI_BAUD_RATE = 0x48,
  PERI_CURRENT_RECORDER = 0x54,
  PERI_SERVICE_COUNT = 0x58,
  // within a print service entry
  SERVICE_TYPE = 0,
  SERVICE_CURRENT = 4,
  SERVICE_NAME = 8,
  SERVICE_ENABLED = 444,
  SERVICE_DEFAULT = 445,
};

// One 32-bit word of the store's whole record (part 15), asked by mail;
// 0 when no store answers.
int32_t AskPeriPresetWord(HObject* asker, uint32_t offset);

// The video-print service (object 366) and its mail that takes the video
// printer's mode.
constexpr int32_t VIDEO_PRINT_SERVICE_ID = 366;
constexpr int32_t MAIL_VIDEO_PRINT_MODE = 20482;
// The VCR's replay starts and stops: the video print service hears it.
constexpr int32_t VIDEO_PRINT_MAIL_REPLAY_ON = 632;
constexpr int32_t VIDEO_PRINT_MAIL_REPLAY_OFF = 633;
// The video input settings changed (data: the whole peripheral record).
constexpr int32_t MAIL_VIDEO_PRINT_INPUT = 20480;
// Stores the mode as the record's first word (the store takes the record
// back whole) and tells the video-print service.
void SetVideoPrintMode(HObject* asker, int32_t mode);

class HPrinterPresetServer : public HDataServerBase {
 public:
  HPrinterPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  void OnMail(HMessage& record) override;
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  bool WriteOwnRecords(HIOBuffer& s) override;
  void OnBlockRead() override {}
  void SetDefaults() override { SetDefaultData(); }
  void SetDefaultData();

  const uint8_t* Data() const { return m_data; }
  int32_t Word(uint32_t offset) const;
  int32_t GetCurrentService() const;
  int32_t SelectCurrentService(int32_t index);

 private:
  void SetWord(uint32_t offset, int32_t value);
  uint8_t* Service(int32_t i) { return m_data + kPrintServicesOffset + kPrintServiceSize * static_cast<uint32_t>(i); }
  const uint8_t* Service(int32_t i) const {
    return m_data + kPrintServicesOffset + kPrintServiceSize * static_cast<uint32_t>(i);
  }
  void Store(uint16_t part, intptr_t data);
  void Get(uint16_t part, intptr_t data, intptr_t& result) const;

  uint8_t m_data[kPeriPresetSize] = {};
};

class HPeriAndNetPresetServer : public HPlainDataServer {
 public:
  HPeriAndNetPresetServer(HObject* parent, int32_t objectId, int32_t serverId);
  bool ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) override;
  HPrinterPresetServer* GetPrinterStore() const { return m_printer; }
  HDicomServer* GetDicomStore() const { return m_dicom; }
  HDicomLocalServer* GetDicomLocalStore() const { return m_dicomLocal; }
  HNetAdapterDataServer* GetNetAdapterStore() const { return m_netAdapter; }

 private:
  HPrinterPresetServer* m_printer;
  HDicomServer* m_dicom;
  HDicomLocalServer* m_dicomLocal;
  HNetAdapterDataServer* m_netAdapter;
};
