// The foot switch in the running program: plugged in, its serial line is
// noticed as the host's device monitor reports it, the switch object opens
// it, and the right pedal (as the line's reader tells its CTS change) is the
// key the key presets give Freeze; pulled out, the line is closed again.
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "zivudid/application/periapp/PtyLine.h"
#include "zivudid/application/periapp/serial/HOtherUsbMng.h"
#include "zivudid/application/periapp/serial/HSwitchCom.h"
#include "zivudid/application/periapp/usbwatch/HDeviceChange.h"
#include "zivudid/framework/arch/HMsgManager.h"

namespace {

class FootSwitchRoad : public AppFixture {
 protected:
  ~FootSwitchRoad() override { HDeviceInterfaceTable::Instance().Remove(kPortsClass, line.SlavePath()); }
  static HSwitchCom* Switch() { return dynamic_cast<HSwitchCom*>(FindObjectById(HSwitchCom::kId)); }
  // The right pedal pressed and let go, as the line's reader posts it.
  static void PressRightPedal(int32_t com) {
    ASSERT_TRUE(PostToAppThread(PORT_MAIL_EVENT, 18, com));
    ASSERT_TRUE(PostToAppThread(PORT_MAIL_EVENT, 2, com));
  }
  PtyLine line;
};

TEST_F(FootSwitchRoad, ThePluggedInSwitchsRightPedalFreezesAndScansAgain) {
  ASSERT_TRUE(line.IsReady());
  ASSERT_NE(Switch(), nullptr);
  EXPECT_FALSE(Switch()->IsOpen()) << "no foot switch at the start";
  ASSERT_TRUE(UntilLive());

  HDeviceInterfaceTable::Instance().Add({kPortsClass, line.SlavePath(), AdapterProductText(ADAPTER_FOOT_SWITCH), 7});
  HDeviceRecord record;
  ASSERT_TRUE(RecordFromTtyEvent(line.SlavePath(), true, record));
  ASSERT_TRUE(PostDeviceChange(true, record));
  ASSERT_TRUE(Eventually([] { return Switch()->IsOpen(); }));

  PressRightPedal(7);
  EXPECT_TRUE(Eventually(Frozen));
  PressRightPedal(7);
  EXPECT_TRUE(Eventually([] { return !Frozen(); })) << "the second press scans again";

  ASSERT_TRUE(PostDeviceChange(false, record));
  ASSERT_TRUE(Eventually([] { return !Switch()->IsOpen(); }));
  PressRightPedal(7);
  // A press that does nothing leaves no state of its own: once its records
  // are taken, a freeze it wrongly made would have been made.
  ASSERT_TRUE(UntilTaken());
  EXPECT_FALSE(Frozen()) << "a pulled switch's line says nothing";
}

}  // namespace
