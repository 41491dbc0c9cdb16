#pragma once
// The serial peripherals' channels by role: 16 slots, each a channel made
// for the device found in that role, and six interrupt bindings through which
// a channel's received data reaches the protocol object that opened it (the
// reader raises the binding's line, the application thread's loop sends the
// binding's data mail to the owner). Protocol ports are the objects that
// talk over a channel.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/commontool/HQueue.h"
#include "zivudid/application/periapp/serial/HSerialPort.h"

// Slots of the roles.
enum HPeriPortSlot : int32_t {
  PORT_SLOT_ECG = 8,
  // The external video recorder's line (DVD/HDD recorder or VCR).
  PORT_SLOT_RECORDER = 9,
  PORT_SLOT_TOUCH = 10,
  PORT_SLOT_4D_BOARD = 11,
  PORT_SLOT_CP210X = 12,
  PORT_SLOT_POWER_MANAGER = 13,
  PORT_SLOT_USER = 14,
  PORT_SLOT_POWER_BOARD = 15,
};

// The data mail of the recorder's line (the binding of slot 9).
constexpr int32_t RECORDER_MAIL_DATA = 31070;

struct HPortSlot {
  int32_t index = 0;
  int32_t comNumber = 0;
  std::unique_ptr<HGeneralPort> channel;
  bool unassigned = true;
};

struct HPortBinding {
  int32_t slot;
  uint32_t line;
  int32_t dataMail;
  int32_t ctsMail;
  int32_t carrierMail;
  bool installed;
};

struct HPortMails {
  int32_t data = 0;
  int32_t cts = 0;
  int32_t carrier = 0;
};

class HPeriPortManager {
 public:
  static constexpr int32_t kSlots = 16;

  static HPeriPortManager& Instance();
  virtual ~HPeriPortManager();

  // Fills the slots from the present serial devices of the Ports class, by
  // their description; a role's second device finds its slot taken.
  void BuildPortTables();
  // Closes every channel, removes the installed lines and empties the slots.
  void ReleasePortTables();
  // A channel for the slot when it has none yet: a tty for slots 11 to 14.
  bool CreateChannel(int32_t slot, int32_t comNumber, const std::string& devicePath);

  HGeneralPort* GetPort(int32_t slot);
  // Opens the slot's channel and binds its data line to the owner; null when
  // the slot holds no channel. The channel's own open result is the owner's
  // to find out.
  HGeneralPort* OpenPort(int32_t slot, int32_t ownerId, const HSerialConfig& config);
  bool ClosePort(int32_t slot);
  int32_t FindBinding(int32_t slot) const;
  HPortMails GetPortMails(int32_t slot) const;
  // A port event (mail 4501): CTS and carrier changes go to the serial
  // switch object as the binding's mails, data 1 when the line is on. Data
  // events need nothing here: the reader raised the binding's line itself.
  void OnPortEvent(HObject& sender, int32_t comNumber, int32_t code);
  // A USB-serial adapter came (a channel for the slot when it has none) or
  // went (its channel is deleted and the slot free again); the serial
  // switch object is told with the same arrival parameter.
  void OnAdapterChange(HObject& sender, uint16_t arrived, int32_t slot, int32_t comNumber);

 private:
  HPeriPortManager();
  void ResetSlots();

  std::array<HPortSlot, kSlots> m_slots;
  std::vector<HPortBinding> m_bindings;
};

// The host path of a present serial port by its number; empty when none.
std::string SerialPortPath(int32_t comNumber);

// The port configuration (object 4328): takes the ports' event mails and
// the comings and goings of USB-serial adapters. Beside the slots it keeps
// one channel for an adapter the user plugs in.
class HPeriPortConfig : public HObject {
 public:
  static constexpr int32_t kId = 4328;
  static constexpr int32_t kSwitchCom = 4327;
  static constexpr int32_t kOtherUsb = 341;
  static constexpr int32_t kMailAdapterChange = 20493;
  static constexpr int32_t kMailAskAdapterPort = 20723;
  static constexpr int32_t kMailUserPortGone = 108;
  static constexpr int32_t kMailUserPortCame = 109;
  explicit HPeriPortConfig(HObject* parent);
  ~HPeriPortConfig() override;
  void OnMail(HMessage& record) override;
  CComPort* GetUserPort() const { return m_userPort.get(); }
  int32_t GetUserPortNumber() const { return m_userCom; }

 private:
  void UserPortCame();
  void UserPortGone();

  std::unique_ptr<CComPort> m_userPort;
  int32_t m_userCom = 0;
  bool m_userFree = true;
};

// One received frame of a protocol port.
struct PortAppDataType {
  uint8_t sync = 0;
  uint8_t type = 0;
  uint8_t subType = 0;
  int32_t length = 0;
  uint8_t data[32] = {};
};

class HProtocolPort : public HObject {
 public:
  static constexpr int32_t kByteQueueSlots = 1024;
  static constexpr int32_t kRecordQueueSlots = 64;

  HProtocolPort(HObject* parent, int32_t objectId);
  ~HProtocolPort() override;

  void Attach(HGeneralPort* channel) { m_channel = channel; }
  HGeneralPort* GetChannel() const { return m_channel; }
  void PutByte(uint8_t b);
  void Flush();
  void AddUser(int32_t objectId, int32_t mailId) { m_users.push_back({objectId, mailId}); }
  void NotifyUsers();
  virtual void ParseReceived() = 0;
  // Takes what arrived and decodes it, then tells the users.
  void Service() {
    ReceiveBytes();
    DecodeFrames();
    NotifyUsers();
  }
  virtual void ReceiveBytes() {}
  virtual void DecodeFrames() {}

 protected:
  HQueue<uint8_t> m_bytes{kByteQueueSlots};
  HQueue<PortAppDataType> m_records{kRecordQueueSlots};

 private:
  struct PortUserInfo {
    int32_t objectId;
    int32_t mailId;
  };
  HGeneralPort* m_channel = nullptr;
  std::vector<PortUserInfo> m_users;
};
