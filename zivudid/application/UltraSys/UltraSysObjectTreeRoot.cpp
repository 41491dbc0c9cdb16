#include "zivudid/application/UltraSys/UltraSysObjectTreeRoot.h"

#include "src/kernel/HMail.h"
#include "zivudid/application/UltraSys/UltraSysIds.h"
#include "zivudid/application/UltraSys/SysCtrl/HParaAdjustSwitch.h"
#include "zivudid/application/UltraSys/SysCtrl/UltraImgSysChiefCtrl.h"

namespace {
using namespace UltraSysIds;
}  // namespace

UltraSysObjectTreeRoot::UltraSysObjectTreeRoot(HObject* parent, UltraSysEngine engine,
                                               HOperationSystem::HMonotonicClock& clock)
    : HObject(parent, kObjectId) {
  m_chief = new UltraImgSysChiefCtrl(this);
  m_ultraSys = new UltraSys(this, new HParaAdjustSwitch, std::move(engine), clock);
}

// The imaging root goes first: its shut-down still opens a chief change.
UltraSysObjectTreeRoot::~UltraSysObjectTreeRoot() {
  delete m_ultraSys;
  delete m_chief;
}

void UltraSysObjectTreeRoot::OnChildNotify(HChildMessage& record) {
  if (record.mailId == kChooseAll || record.mailId == kChooseFiltered) {
    record.result = 0;
    return;
  }
  // Colour flow and its power form come with every system; every other
  // function query of the imaging tree: not offered.
  record.result = record.mailId == kColourOffered || record.mailId == kColourOfferedToo ? 1 : 0;
}
