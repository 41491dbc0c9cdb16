// The operation log's lines: runs of ordinary keys and of pointer moves are
// one line each, key lights only when they change, dialogs under a warning
// box are not logged twice, on/off keys give their new state; an automatic
// upload is due after more than 28 days (months counted as 30).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "src/kernel/HInterrupt.h"
#include "support/TempRoot.h"
#include "zivudid/application/maintenance/HOperationLogger.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/framework/arch/HBoxMails.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

constexpr const char* kFolder = "D:\\T7\\USERDATA\\Log\\Operation\\";

class OperationLogger : public ::testing::Test {
 protected:
  OperationLogger() {
    SetLogRoot("D:\\T7\\USERDATA\\Log\\");
    saved = CurrentDateTime();
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, 29), HTime(9 * 3600000));
    Tell(22581, 0, 0);
    Tell(HOperationLogger::MAIL_LOGGING_SWITCH, 0, 1);
  }
  ~OperationLogger() override { CurrentDateTime() = saved; }
  intptr_t Tell(int32_t mail, uint16_t param, intptr_t data) { return sender.SendMail(42, mail, param, data); }
  void Panel(int32_t code, intptr_t value = 0) {
    HStandardUi input{code, UI_CLICK, value};
    Tell(UI_MAIL_LOG_INPUT, 1, reinterpret_cast<intptr_t>(&input));
  }
  void Light(int32_t key, int32_t state) {
    const int32_t record[2] = {key, state};
    Tell(UI_MAIL_LOG_INPUT, 8, reinterpret_cast<intptr_t>(record));
  }
  void Text(uint16_t kind, const char* text) { Tell(UI_MAIL_LOG_INPUT, kind, reinterpret_cast<intptr_t>(text)); }
  // The entries after the head, without their date and time.
  std::vector<std::string> Entries() {
    const std::string text = root.ReadFile(std::string(kFolder) + "2026-03-29.txt");
    std::vector<std::string> entries;
    size_t at = text.rfind(std::string(53, '=') + "\r\n");
    if (at == std::string::npos) return {"no head"};
    for (at += 55; at < text.size();) {
      const size_t end = text.find("\r\n", at);
      const std::string line = text.substr(at, end - at);
      entries.push_back(line.substr(line.find('\t', line.find('\t') + 1) + 1));
      at = end + 2;
    }
    return entries;
  }
  TempRoot root;
  HDateTime saved;
  HObject sender;
  HOperationLogger logger{nullptr};
};

TEST_F(OperationLogger, RunsOfKeysAndMovesAreOneLineAndSpecialKeysTheirOwn) {
  for (int i = 0; i < 10; ++i) Panel(0x8003, 'a' + i);
  Panel(0x8003, 13);
  Panel(0x8003, 'z');
  for (int i = 0; i < 3; ++i) Panel(0x8007, i);
  Panel(53507);
  Panel(53507);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"3   \tPanel Normal Keys Pressed\t", "2   \tPanel Special Key Pressed\tEnter",
                                                 "3   \tPanel Normal Keys Pressed\t", "6   \tPanel Mouse Moved        \t",
                                                 "7   \tPanel TGC Adjusted       \t"}));
}

TEST_F(OperationLogger, KeyLightsDialogsAndOnOffKeys) {
  Light(23, 1);
  Light(23, 1);
  Light(23, 0);
  Light(200, 1);  // not a lit key
  MUFBoxInfo warning("Warning", "Disk full", nullptr, nullptr);
  Tell(UI_MAIL_LOG_INPUT, 26, reinterpret_cast<intptr_t>(&warning));
  Text(22, "Patient Info");
  Tell(UI_MAIL_LOG_INPUT, 27, reinterpret_cast<intptr_t>(&warning));
  Text(22, "Patient Info");
  HFuncItem onOff;
  onOff.Set(53256, 11, 0, 1, 1, 0, 0, 0, "Freeze", FUNC_FLAG_MARK, "", 0);
  GetFuncItemCatalog().AddItem(onOff);
  Panel(53256);
  GetFuncItemCatalog().RemoveItem(53256);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"8   \tPanel key Light Set      \t\"Freeze\" Green",
                                      "8   \tPanel key Light Set      \t\"Freeze\" Orange",
                                      "26  \tGUI Warning Dialog Showup\tDisk full",
                                      "27  \tGUI Warning Dialog Goaway\tDisk full",
                                      "22  \tGUI Dialog Showup        \tPatient Info",
                                      "9   \tPanel Func Key Pressed   \tFreeze[OFF => ON]"}));
}

TEST_F(OperationLogger, AnAutomaticUploadIsDueAfterMoreThan28Days) {
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 1);
  const struct {
    const char* meta;  // null: no file
    int32_t day;       // of March 2026
    intptr_t due;
  } cases[] = {
      {"2026 Year\r\n3 Month\r\n1 Day\r\n", 29, 0}, {"2026 Year\r\n3 Month\r\n1 Day\r\n", 30, 1},
      {"2026 Year\r\n2 Month\r\n20 Day\r\n", 19, 1}, {nullptr, 5, 1},
      {"garbage", 5, 1},
  };
  for (const auto& c : cases) {
    const std::string meta = std::string(kFolder) + "Meta.dat";
    std::filesystem::remove(root.Host(meta));
    if (c.meta) root.WriteFile(meta, c.meta);
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2026, 3, c.day), HTime(0));
    EXPECT_EQ(Tell(22575, 0, 0), c.due) << (c.meta ? c.meta : "none") << " on " << c.day;
  }
  Tell(HOperationLogger::MAIL_AUTO_UPLOAD_SWITCH, 0, 0);
  EXPECT_EQ(Tell(22575, 0, 0), 0) << "automatic upload off";
}

}  // namespace
