// The local DICOM page, opened from its Setup entry by a click: a new AE
// title and port answer echoscu at once and stay after a restart; a bad
// port or PDU length says why and resets the field; the log level's file
// name follows the level.
#include <gtest/gtest.h>

#include "DicomSettingsFixture.h"
#include "zivudid/component/dicom/dicomapp/src/settings/HDcmLocalPresetDlg.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditText.h"

namespace {

using LocalPage = DicomSettingsFixture;

HDcmLocalPresetDlg* LocalDlg() { return dynamic_cast<HDcmLocalPresetDlg*>(CurrentSetupPage); }

TEST_F(LocalPage, ANewTitleAndPortAnswerAtOnceAndSurviveARestart) {
  const uint16_t next = nettest::FreePort();
  std::string out;
  InSetup({
      [&] { ClickEntry("DICOM Local Setting"); },
      [&] {
        ASSERT_NE(LocalDlg(), nullptr);
        EXPECT_EQ(std::string(LocalDlg()->AeTitle()->GetText()), "HALCYRA");
        LocalDlg()->AeTitle()->SetText("VETSCAN");
        LocalDlg()->Port()->SetText(std::to_string(next).c_str());
        LocalDlg()->Pdu()->SetText("32768");
        EXPECT_TRUE(LocalDlg()->HasUnsavedChanges());
        ClickCentre(LocalDlg()->ApplyButton());
      },
      [&] {
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_FALSE(LocalDlg()->HasUnsavedChanges());
        EXPECT_EQ(Echo("VETSCAN", next, &out), 0) << out;
        EXPECT_NE(Echo("HALCYRA", next, &out), 0) << out;
      },
  });
  EXPECT_EQ(m_mng->GetListenPort(), next);
  // The next start reads the stored node.
  StopManager();
  delete presets;
  presets = new HPresetServerMng(App(), PRESET_MANAGER_ID, 0);
  StartManager();
  EXPECT_STREQ(Local().associate.aeTitle, "VETSCAN");
  EXPECT_EQ(Local().associate.port, next);
  EXPECT_EQ(Local().associate.maxPDU, 32768u);
  EXPECT_EQ(Echo("VETSCAN", next, &out), 0) << out;
}

TEST_F(LocalPage, BadPortsAndPduLengthsSayWhyAndResetTheirField) {
  struct Case {
    const char *port, *pdu;
    std::vector<std::string> messages;
    const char *portAfter, *pduAfter;
  };
  const std::string illegalPort = "Illegal Port. Port should be between 1 and 65535.";
  const std::string reserved = "Port 2000 is reserved by system. Please try another.";
  const std::string badPdu = "PDU is wrong. PDU is between 16384 and 65536. 32768 is the best.";
  const Case cases[] = {
      {"2000", "16384", {reserved}, "104", "16384"},
      {"65536", "65536", {illegalPort}, "104", "65536"},
      {"4104", "16383", {badPdu}, "4104", "16384"},
      {"4104", "70000", {badPdu}, "4104", "16384"},
      {"abc", "1", {illegalPort, badPdu}, "104", "16384"},
  };
  const uint16_t before = Local().associate.port;
  InSetup({
      [&] { ClickEntry("DICOM Local Setting"); },
      [&] {
        for (const Case& c : cases) {
          boxes.boxes.clear();
          LocalDlg()->Port()->SetText(c.port);
          LocalDlg()->Pdu()->SetText(c.pdu);
          EXPECT_FALSE(LocalDlg()->Apply()) << c.port << " " << c.pdu;
          EXPECT_EQ(BoxTexts(), c.messages) << c.port << " " << c.pdu;
          EXPECT_STREQ(LocalDlg()->Port()->GetText(), c.portAfter);
          EXPECT_STREQ(LocalDlg()->Pdu()->GetText(), c.pduAfter);
        }
      },
      [&] {
        // Nothing of the refused values was stored.
        EXPECT_EQ(Local().associate.port, before);
        // "No log" shows no file; another level the day's log file.
        LocalDlg()->LogLevel()->SelectAndNotify(3);
      },
      [&] {
        const std::string name = LocalDlg()->FileName()->GetText();
        EXPECT_EQ(name.rfind("DcmLog", 0), 0u) << name;
        EXPECT_EQ(name.size(), std::string("DcmLog20261220.txt").size()) << name;
        LocalDlg()->LogLevel()->SelectAndNotify(0);
      },
      [&] {
        EXPECT_STREQ(LocalDlg()->FileName()->GetText(), "");
        ExpectGolden("dicom_local_page.png", LocalDlg()->GetRect());
        // Leaving offers to save what the page holds; the answer keeps it.
        boxes.answer = DLG_RESULT_CANCEL;
      },
  });
}

}  // namespace
