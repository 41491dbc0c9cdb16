#pragma once
// What the measurement preset dialog's tests share: a stand-in for the
// measurement manager that hands its mails to the dialog's processor, and
// the measurement stores' files as the Python reader prints them.
#include <gtest/gtest.h>

#include <string>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/application/preset/application/meas/HPresetDlgMsgProcessor.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/presetframework/HDataServerBase.h"

class ManagerStandIn : public HObject {
 public:
  explicit ManagerStandIn(HObject* parent) : HObject(parent, MEAS_MANAGER_OBJECT_ID), processor(nullptr) {}
  void OnMail(HMessage& r) override {
    if (processor.CanHandle(r.mailId)) r.result = processor.Handle(r);
  }
  HPresetDlgMsgProcessor processor;
};

// The custom and common measurement stores' files, read from their bytes.
inline std::string StoredMeasurements(TempRoot& root) {
  std::string found;
  for (int32_t store : {2155, 2150}) {
    char path[kPresetPathBuffer] = {};
    auto* server = dynamic_cast<HDataServerBase*>(FindObjectById(store));
    EXPECT_TRUE(server && server->GetDataFilePath(path, sizeof path)) << store;
    if (!server) continue;
    ProgramResult r = RunProgram(
        {"/usr/bin/python3", HALCYRA_SOURCE_DIR "/tests/tools/meas_psd_reader.py", root.Host(path)}, "", {}, true);
    EXPECT_EQ(r.status, 0) << r.out;
    found += r.out;
  }
  return found;
}
