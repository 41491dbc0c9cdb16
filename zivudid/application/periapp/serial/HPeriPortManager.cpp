/*
 * Keeps one channel per serial role and routes what happens on it. Building the tables matches the
 * present devices' descriptions to slots and makes channels that are still closed; a protocol
 * object then opens its slot, which binds the slot's interrupt line to that object. CTS and
 * carrier changes arrive as mails at the port configuration, which hands them to the one manager
 * instance to be sent on as the binding's mails. Adapter changes come in the same way and add or
 * delete a slot's channel, while the user's own adapter stays in the configuration object, outside
 * the slots.
 */
#include "zivudid/application/periapp/serial/HPeriPortManager.h"

#include <cstring>

#include "src/kernel/HInterrupt.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"

namespace {

// The columns are the slot, its line, the data, CTS and carrier mails, and whether the line is
// installed. A mail of 0 is not sent, as for the power board's CTS and carrier. The constructor
// copies the rows because the installed flag changes at run time.
const HPortBinding kBindings[] = {
    {PORT_SLOT_RECORDER, 0x4, RECORDER_MAIL_DATA, 31071, 31072, false},
    {PORT_SLOT_CP210X, 0x10, 31076, 31077, 31078, false},
    {PORT_SLOT_ECG, 0x20, 31079, 31080, 31081, false},
    {PORT_SLOT_POWER_MANAGER, 0x800, 31082, 31083, 31084, false},
    {PORT_SLOT_4D_BOARD, 0x80000, 31085, 31086, 31087, false},
    {PORT_SLOT_POWER_BOARD, 0x800000, 20819, 0, 0, false},
};

struct Role {
  const char* description;
  int32_t slot;
};
// The whole text must match, so the foot switch's longer text needs a row of its own. Both CP210x
// rows lead to slot 12, which goes to whichever device is listed first.
const Role kRoles[] = {
    {"CP210x USB to UART Bridge Controller", PORT_SLOT_CP210X},
    // This host describes an adapter by its product text: the foot switch's.
    {"CP2102 USB to UART Bridge Controller(switch on foot)", PORT_SLOT_CP210X},
    {"Touch Screen Serial Port", PORT_SLOT_TOUCH},
    {"Power Manager Serial Port", PORT_SLOT_POWER_MANAGER},
    {"Ecg Manager Serial Port", PORT_SLOT_ECG},
    {"4D Board Serial Port", PORT_SLOT_4D_BOARD},
    {"UserExtended Serial Port", PORT_SLOT_USER},
};

}  // namespace

HPeriPortManager& HPeriPortManager::Instance() {
  static HPeriPortManager manager;
  return manager;
}

HPeriPortManager::HPeriPortManager() : m_bindings(std::begin(kBindings), std::end(kBindings)) { ResetSlots(); }

HPeriPortManager::~HPeriPortManager() = default;

void HPeriPortManager::ResetSlots() {
  for (int32_t i = 0; i < kSlots; ++i) {
    HPortSlot& s = m_slots[static_cast<size_t>(i)];
    s.channel.reset();
    // OnPortEvent looks up the binding by this index, so it must equal the position in the array.
    s.index = i;
    s.comNumber = 0;
    s.unassigned = true;
  }
}

bool HPeriPortManager::CreateChannel(int32_t slot, int32_t comNumber, const std::string& devicePath) {
  if (slot < 0 || slot >= kSlots) return false;
  HPortSlot& s = m_slots[static_cast<size_t>(slot)];
  // Only the roles that talk through a tty of their own get a channel here
  // (the power board's and the video recorder's are ttys of their own on
  // this host).
  const bool tty = (slot >= PORT_SLOT_4D_BOARD && slot <= PORT_SLOT_USER) || slot == PORT_SLOT_POWER_BOARD ||
                   slot == PORT_SLOT_RECORDER;
  // Slots 8 and 10 fail here although kRoles names them, so GetPort stays null for both.
  if (!s.unassigned || !tty || comNumber <= 0) return false;
  auto port = std::make_unique<CComPort>(0, 0, comNumber, devicePath);
  // The reader thread only raises the slot's line; it reads nothing that
  // the application thread changes.
  int32_t b = FindBinding(slot);
  if (b >= 0) {
    const uint32_t line = m_bindings[static_cast<size_t>(b)].line;
    // Set before the port can be opened: Open starts the reader thread, which calls the notice
    // without a lock.
    port->SetDataNotice([line](int32_t) { RaiseInterrupt(line); });
  }
  s.channel = std::move(port);
  s.comNumber = comNumber;
  s.unassigned = false;
  return true;
}

void HPeriPortManager::BuildPortTables() {
  ReleasePortTables();
  int32_t error = 0;
  HDeviceInfoSet set(kPortsClass, &error);
  if (error != kDeviceErrorNone) return;
  for (const HDeviceInterfaceEntry& device : set.Devices())
    for (const Role& role : kRoles)
      if (device.description == role.description) {
        CreateChannel(role.slot, device.portNumber, device.path);
        break;
      }
}

void HPeriPortManager::ReleasePortTables() {
  for (HPortBinding& b : m_bindings)
    if (b.installed) {
      RemoveInterrupt(b.line);
      b.installed = false;
    }
  for (HPortSlot& s : m_slots)
    if (s.channel) s.channel->Close();
  ResetSlots();
}

HGeneralPort* HPeriPortManager::GetPort(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return nullptr;
  return m_slots[static_cast<size_t>(slot)].channel.get();
}

HGeneralPort* HPeriPortManager::OpenPort(int32_t slot, int32_t ownerId, const HSerialConfig& config) {
  HGeneralPort* port = GetPort(slot);
  if (!port) return nullptr;
  port->Open(config);
  int32_t b = FindBinding(slot);
  // The line stays with the first opener: opening again under another owner leaves the binding as
  // it is until ClosePort or ReleasePortTables removes it.
  if (b >= 0 && !m_bindings[static_cast<size_t>(b)].installed) {
    HPortBinding& binding = m_bindings[static_cast<size_t>(b)];
    InstallInterrupt(binding.line, 0, ownerId, binding.dataMail, 0, 0);
    binding.installed = true;
  }
  return port;
}

// The channel stays in its slot, so OpenPort can open it again. A slot without a channel counts as
// closed; only a slot outside 0..15 gives false.
bool HPeriPortManager::ClosePort(int32_t slot) {
  if (slot < 0 || slot >= kSlots) return false;
  HGeneralPort* port = GetPort(slot);
  if (!port) return true;
  int32_t b = FindBinding(slot);
  if (b >= 0 && m_bindings[static_cast<size_t>(b)].installed) {
    RemoveInterrupt(m_bindings[static_cast<size_t>(b)].line);
    m_bindings[static_cast<size_t>(b)].installed = false;
  }
  port->Close();
  return true;
}

// The result is an index into m_bindings, not a slot: 9 gives 0, 12 gives 1, and the user's 14
// gives -1.
int32_t HPeriPortManager::FindBinding(int32_t slot) const {
  for (size_t i = 0; i < m_bindings.size(); ++i)
    if (m_bindings[i].slot == slot) return static_cast<int32_t>(i);
  return -1;
}

HPortMails HPeriPortManager::GetPortMails(int32_t slot) const {
  int32_t b = FindBinding(slot);
  if (b < 0) return {};
  const HPortBinding& binding = m_bindings[static_cast<size_t>(b)];
  return {binding.dataMail, binding.ctsMail, binding.carrierMail};
}

void HPeriPortManager::OnPortEvent(HObject& sender, int32_t comNumber, int32_t code) {
  // The low four bits are the kind, the bits above them the line's state. On slot 12, code 18
  // sends mail 31077 with data 1, and code 2 sends it with data 0.
  const int32_t kind = code & 0xF;
  if (kind != PORT_EVENT_CTS && kind != PORT_EVENT_CARRIER) return;
  for (const HPortSlot& s : m_slots) {
    if (!s.channel || s.comNumber != comNumber) continue;
    const HPortMails mails = GetPortMails(s.index);
    const int32_t mail = kind == PORT_EVENT_CTS ? mails.cts : mails.carrier;
    if (FindBinding(s.index) >= 0 && mail != 0)
      sender.SendMail(HPeriPortConfig::kSwitchCom, mail, 0, code >> 4);
    return;
  }
}

void HPeriPortManager::OnAdapterChange(HObject& sender, uint16_t arrived, int32_t slot, int32_t comNumber) {
  if (slot < 0 || slot >= kSlots) return;
  HPortSlot& s = m_slots[static_cast<size_t>(slot)];
  if (arrived) {
    if (s.channel) return;
    CreateChannel(slot, comNumber, SerialPortPath(comNumber));
    sender.SendMail(HPeriPortConfig::kSwitchCom, HPeriPortConfig::kMailAdapterChange, arrived, 0);
    return;
  }
  if (!s.channel) return;
  // This comes before the deletion: pointers handed out by GetPort or OpenPort dangle after the
  // reset below.
  sender.SendMail(HPeriPortConfig::kSwitchCom, HPeriPortConfig::kMailAdapterChange, 0, 0);
  // Closing first stops the reader, which may still raise the slot's line.
  s.channel->Close();
  s.channel.reset();
  s.comNumber = 0;
  // CreateChannel tests this flag, not the pointer, so a returning adapter would get no channel
  // without it.
  s.unassigned = true;
}

// Lists the devices afresh on each call, so a port that has gone since the tables were built gives
// an empty path.
std::string SerialPortPath(int32_t comNumber) {
  int32_t error = 0;
  HDeviceInfoSet set(kPortsClass, &error);
  if (error != kDeviceErrorNone || comNumber <= 0) return {};
  for (const HDeviceInterfaceEntry& device : set.Devices())
    if (device.portNumber == comNumber) return device.path;
  return {};
}

namespace {
const int32_t kConfigMails[] = {PORT_MAIL_EVENT, HPeriPortConfig::kMailUserPortGone, HPeriPortConfig::kMailUserPortCame};
}  // namespace

HPeriPortConfig::HPeriPortConfig(HObject* parent) : HObject(parent, kId) {
  for (int32_t mail : kConfigMails) SubscribeMail(mail, ANY_SENDER);
}

HPeriPortConfig::~HPeriPortConfig() {
  for (int32_t mail : kConfigMails) UnsubscribeMail(mail, ANY_SENDER);
  if (m_userPort) m_userPort->Close();
}

void HPeriPortConfig::UserPortCame() {
  int32_t com = 0;
  // The answer comes back through the pointer and is read at once, so the receiver must write it
  // before SendMail returns. A port of 0 ends the matter with nobody told.
  SendMail(kOtherUsb, kMailAskAdapterPort, 0, reinterpret_cast<intptr_t>(&com));
  if (com == 0) return;
  if (m_userFree) {
    m_userPort = std::make_unique<CComPort>(0, 0, com, SerialPortPath(com));
    m_userFree = false;
    m_userCom = com;
  }
  SendMail(kSwitchCom, kMailAdapterChange, 1, 0);
}

// Needs an existing user port, which OnMail checks before the call.
void HPeriPortConfig::UserPortGone() {
  SendMail(kSwitchCom, kMailAdapterChange, 0, 0);
  m_userPort->Close();
  m_userPort.reset();
  m_userCom = 0;
  m_userFree = true;
}

void HPeriPortConfig::OnMail(HMessage& record) {
  switch (record.mailId) {
    case PORT_MAIL_EVENT:
      HPeriPortManager::Instance().OnPortEvent(*this, static_cast<int32_t>(record.data), record.param);
      return;
    case kMailAdapterChange: {
      // The slot in the high half, the port number in the low half.
      const auto word = static_cast<uint32_t>(record.data);
      // A word of 0x000C0003 means slot 12, port 3.
      HPeriPortManager::Instance().OnAdapterChange(*this, record.param, static_cast<int32_t>(word >> 16),
                                                   static_cast<int32_t>(word & 0xFFFF));
      return;
    }
    case kMailUserPortCame:
      // The test on m_userPort makes a repeated arrival do nothing while the first adapter's
      // channel is held.
      if (record.param == 0 && !m_userPort) UserPortCame();
      return;
    case kMailUserPortGone:
      if (record.param == 1 && m_userPort) UserPortGone();
      return;
    default:
      return;
  }
}

// ---------------------------------------------------------------- protocol ports

HProtocolPort::HProtocolPort(HObject* parent, int32_t objectId) : HObject(parent, objectId) {}

HProtocolPort::~HProtocolPort() = default;

// The byte is dropped without a channel or when the send ring is full; nothing reaches the line
// before Flush.
void HProtocolPort::PutByte(uint8_t b) {
  if (m_channel) m_channel->SendRing().Push(b);
}

void HProtocolPort::Flush() {
  if (m_channel) m_channel->Send();
}

void HProtocolPort::NotifyUsers() {
  for (const PortUserInfo& u : m_users) SendMail(u.objectId, u.mailId, 0, 0);
}
