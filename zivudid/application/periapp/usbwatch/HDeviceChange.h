#pragma once
// Device comings and goings as the program's mails: 44 for an arrival, 45
// for a removal, published on the application thread with a heap copy of
// the device record as data (the USB manager, the first subscriber, frees
// it). The host's device monitor (udev) runs on a thread of its own and
// hands its events over through the application thread's queue; tests put
// in their own events by the same road.
#include <cstdint>
#include <memory>
#include <string>

#include "src/kernel/HDeviceMails.h"
#include "zivudid/application/shellbase/HDeviceInterface.h"


enum HDeviceRecordType : int32_t {
  DEVICE_RECORD_VOLUME = 2,
  DEVICE_RECORD_INTERFACE = 5,
};

struct HDeviceRecord {
  int32_t type = DEVICE_RECORD_INTERFACE;
  HGuid interfaceClass;
  // Volumes: the drives' letters as bits (bit 0 = A).
  uint32_t unitMask = 0;
  // Interfaces: the device's name, as the host spells it.
  std::string name;
};

// The probes' interface class (a probe's USB device of the host's probe
// driver), and the class of the other probe family's controller.
extern const HGuid kProbeInterfaceClass;
extern const HGuid kCypressInterfaceClass;
// A CD/DVD drive's interface class, told apart from the others over all of
// its bytes.
extern const HGuid kCdromInterfaceClass;

// The USB CD/DVD drives of the host and the letters they were lent when
// they came: the host's drive type of those letters is CD-ROM. Any thread.
namespace HHostOpticalDrives {
bool IsOptical(char letter);
// A drive node that came is lent the first letter from E that neither the
// drive table nor another drive uses (0: none left); one that went gives
// its letter back (0: not lent one).
char Attach(const std::string& node);
char Detach(const std::string& node);
// The device node lent the letter; empty for none.
std::string NodeOf(char letter);
}  // namespace HHostOpticalDrives

// A USB CD/DVD drive plugged in or pulled out, by its device node: its
// CD-ROM interface and its volume are posted in the host's order (the
// interface before the volume when it came, after it when it went). False
// when no letter is left or the node was not lent one.
bool PostOpticalDriveChange(bool arrived, const std::string& node);

// Any thread: posts the record's mail to the application thread, and for a
// device interface the accessories' mail with a copy of its own.
bool PostDeviceChange(bool arrived, const HDeviceRecord& record);

// The record of a host device event: a USB device of the probes' vendor and
// product becomes a probe interface, the other family's controller an
// interface of its class, any other USB device an interface of its own (no
// known class). False for events that concern nobody.
bool RecordFromHostEvent(const std::string& subsystem, const std::string& devtype, const std::string& vendor,
                         const std::string& product, const std::string& serial, HDeviceRecord& record);

// The record of a serial line's host event: a tty with a device node that
// sits on a USB interface (a USB-serial adapter) becomes an interface of the
// Ports class named by its node.
bool RecordFromTtyEvent(const std::string& devnode, bool onUsb, HDeviceRecord& record);

// The host's monitor thread: started once, stopped at exit.
class HDeviceMonitor {
 public:
  static HDeviceMonitor& Instance();
  ~HDeviceMonitor();
  bool Start();
  void Stop();
  bool IsRunning() const;

 private:
  class Thread;
  HDeviceMonitor() = default;
  std::unique_ptr<Thread> m_thread;
};
