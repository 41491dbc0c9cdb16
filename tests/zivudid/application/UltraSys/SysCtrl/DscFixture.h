#pragma once
// Every test starts from fresh area inputs, an empty engine, empty UI
// queues and no cached builds.
#include <gtest/gtest.h>

#include "src/kernel/HInputQueues.h"
#include "support/ClearImagingBlock.h"
#include "tests/zivudid/application/UltraSys/SysCtrl/DscGeometry.h"
#include "zivudid/component/ultrasys/src/algorithm/HBaseImgParam.h"

class DscFixture : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  static void ResetAll() {
    HDscCoefParam::GetInstance()->Reset();
    ClearImagingBlock();
    HBaseImgParam::ResetForTests();
    ClearUiInputs();
    HDscCoefTable::SetBuildState(0);
  }
  static HDscCoefTable& Table() { return HDscCoefCtrl::GetInstance()->Table(); }
  static HBeImgRecord* Record(int32_t area = 0) { return HBeImgParam::GetInstance()->GetRecord(area); }
};
