/*
 * Turns the pedals of a foot switch into key presses, using only the control lines of its serial
 * port. The port manager names the mails that report those lines; OpenPort stores the two ids and
 * OnMail compares incoming mails with them. Adapter notices open and close the port as the switch
 * comes and goes.
 */
#include "zivudid/application/periapp/serial/HSwitchCom.h"

#include <cstdio>

#include "src/kernel/HInputQueues.h"

namespace {
// 38400 baud, 8 data bits, odd parity, one stop bit.
const HSerialConfig kSwitchLine{38400, 8, 1, 0};
}  // namespace

HSwitchCom::HSwitchCom(HObject* parent) : HObject(parent, kId) {
  m_present = static_cast<int32_t>(
      SendMail(HPeriPortConfig::kOtherUsb, HPeriPortConfig::kMailAskAdapterPort, 0, reinterpret_cast<intptr_t>(&m_portNumber)));
  if (m_present) OpenPort();
}

HSwitchCom::~HSwitchCom() { ClosePort(); }

void HSwitchCom::OpenPort() {
  HGeneralPort* port = HPeriPortManager::Instance().OpenPort(PORT_SLOT_CP210X, kDataReceiverId, kSwitchLine);
  if (!port) {
    std::printf("SWITCH ComPort cannot be opend!\n");
    return;
  }
  m_port = port;
  const HPortMails mails = HPeriPortManager::Instance().GetPortMails(PORT_SLOT_CP210X);
  m_firstPedalMail = mails.cts;
  m_secondPedalMail = mails.carrier;
}

void HSwitchCom::ClosePort() {
  // Makes closing twice harmless, as when the destructor follows an adapter removal.
  if (!m_port) return;
  HPeriPortManager::Instance().ClosePort(PORT_SLOT_CP210X);
  m_port = nullptr;
  m_firstPedalMail = 0;
  m_secondPedalMail = 0;
}

void HSwitchCom::OnMail(HMessage& record) {
  if (record.mailId == HPeriPortConfig::kMailAdapterChange) {
    if (record.param == 1) {
      // A repeated arrival notice leaves the open port and its mail ids alone.
      if (!m_port) OpenPort();
    } else {
      ClosePort();
    }
    return;
  }
  // Mail ids of 0 mean the port is closed: no pedal mail matches then.
  const bool first = m_firstPedalMail != 0 && record.mailId == m_firstPedalMail;
  const bool second = m_secondPedalMail != 0 && record.mailId == m_secondPedalMail;
  // With both mails matching, the first pedal's key is chosen.
  if (first || second) {
    // Only the press acts; the release (data 0) does nothing.
    if (record.data == 1) PostKeyInput(1, 0, first ? kFirstPedalKey : kSecondPedalKey, 0);
    return;
  }
  HObject::OnMail(record);
}
