// A text log opened from the file manager: the text reader shows its first
// 300,000 bytes in the viewer, read in the code page of the interface
// language as iconv reads them, and Export copies the whole file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "DialogStepDriver.h"
#include "FileDialogSteps.h"
#include "support/RunProgram.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {

// 4,000 lines of 100 bytes: a number and 45 GB2312 characters, so that the
// viewer's 300,000 bytes end on a line.
std::string ChineseLog() {
  // Each line is 7 bytes of number, 45 two-byte characters and 3 bytes of ending, 100 in all. If
  // that length changes, the 300,000-byte cut may split a character and the line counts checked
  // below no longer hold.
  std::string text;
  for (int line = 0; line < 4000; ++line) {
    char head[8];
    std::snprintf(head, sizeof head, "L%05d ", line);
    text += head;
    for (int c = 0; c < 45; ++c) {
      const int k = line * 45 + c;
      text += static_cast<char>(0xB0 + k / 94 % 39);  // rows B0 to D6 are full
      text += static_cast<char>(0xA1 + k % 94);
    }
    text += " \r\n";
  }
  return text;
}

// The code points iconv reads from a file in a code page.
std::vector<uint32_t> Iconv(const std::string& hostPath, const char* codePage) {
  // UTF-32LE named with its byte order gets no byte order mark, so every four bytes of output are
  // one character of the file.
  const ProgramResult run = RunProgram({"iconv", "-f", codePage, "-t", "UTF-32LE", hostPath});
  EXPECT_EQ(run.status, 0) << codePage;
  std::vector<uint32_t> points(run.out.size() / 4);
  for (size_t i = 0; i < points.size(); ++i) {
    const auto* b = reinterpret_cast<const uint8_t*>(run.out.data() + i * 4);
    // The top byte is widened to unsigned before its shift, since a promoted int could overflow
    // into the sign bit.
    points[i] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
  }
  return points;
}

std::vector<uint32_t> Decoded(const HTxtLogDlg& viewer) {
  std::vector<uint32_t> points;
  const HCharsetCodec* codec = viewer.Codec();
  const char* end = viewer.Text().data() + viewer.Text().size();
  // The codec decides the step, one or two bytes, so the text has to end on a whole character for
  // p to land on the end.
  for (const char* p = viewer.Text().data(); p < end; p = codec->Next(p))
    points.push_back(codec->ToUnicode(codec->Decode(p)));
  return points;
}

class TextLogViewer : public AppFixture {
 protected:
  // The shipped fonts: the log's characters are drawn, not their boxes.
  TextLogViewer() : AppFixture(&WithShippedDriveC) {}
  // The file manager's browse takes the file; the viewer's step runs on it.
  void OpenFromTheFileManager(const char* name, const std::function<void(HTxtLogDlg&)>& look) {
    DialogStepDriver driver(app, {HFileManager::kDialogId, HTxtLogDlg::kId});
    // A failed ASSERT inside a step leaves only that lambda. The flag then stays false and the
    // wait at the end reports it.
    bool seen = false;
    driver.OnNextDialog([&] {
      auto* files = dynamic_cast<HFileDialog*>(FindObjectById(HFileManager::kDialogId));
      ASSERT_NE(files, nullptr);
      EnterFolders(files, 'D', {"Logs"});
      const auto& rows = files->GetFileRows();
      const auto at = std::find(rows.begin(), rows.end(), name);
      ASSERT_NE(at, rows.end());
      TellFileDialog(files, files->GetFileList()->GetObjectId(), IV_CURRENT_ROW, at - rows.begin());
      // The viewer's step is queued before OnOK, which is what leads to the viewer opening.
      driver.OnNextDialog([&] {
        auto* viewer = dynamic_cast<HTxtLogDlg*>(FindObjectById(HTxtLogDlg::kId));
        ASSERT_NE(viewer, nullptr);
        seen = true;
        look(*viewer);
        // The look may have closed the viewer itself. This also runs after a failed ASSERT in the
        // look, so the dialog does not stay open.
        if (viewer->IsRunning()) viewer->OnCancel();
      });
      files->OnOK();
    });
    PostUiInput(HFileManager::kFileManager, UI_CLICK, 0);
    // The viewer's absence alone would also hold before it opens, hence the flag. The wait also
    // keeps the locals alive that the steps capture by reference.
    ASSERT_TRUE(Eventually([&] { return seen && !FindObjectById(HTxtLogDlg::kId); }));
  }
};

TEST_F(TextLogViewer, TheFirst300000BytesShowInTheInterfaceLanguagesCodePage) {
  const std::string log = ChineseLog();
  ASSERT_EQ(log.size(), 400000u);
  root.WriteFile("D:\\Logs\\board.txt", log);
  // iconv reads a file, so it gets the same cut of the log that the viewer shows.
  root.WriteFile("D:\\Logs\\head.txt", log.substr(0, HTxtLogDlg::kMaxBytes));
  const std::string head = root.Host("D:\\Logs\\head.txt");
  const struct {
    int32_t language;
    const char* codePage;
  } cases[] = {{13, "GBK"}, {7, "ISO-8859-5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.codePage);
    // The language is set before the viewer opens, and each case opens the viewer afresh.
    app->SendMail(LOCALE_STORE_ID, MAIL_LOCALE_LANGUAGE_FIELD, 20, c.language);
    OpenFromTheFileManager("board.txt", [&](HTxtLogDlg& viewer) {
      EXPECT_STREQ(viewer.GetTitle()->GetText(), "board.txt");
      EXPECT_EQ(viewer.GetRect(), HRect(50, 50, 590, 430));
      ASSERT_EQ(viewer.Text().size(), static_cast<size_t>(HTxtLogDlg::kMaxBytes));
      EXPECT_TRUE(viewer.Text() == log.substr(0, HTxtLogDlg::kMaxBytes));
      EXPECT_EQ(viewer.TextBox()->GetFont()->GetCodec(), viewer.Codec()) << "the box reads with the viewer's code page";
      const std::vector<uint32_t> decoded = Decoded(viewer), iconv = Iconv(head, c.codePage);
      // The same bytes give different counts: a line is 55 characters in GBK (7 + 45 + 3) but 100
      // in ISO-8859-5. Sizes are compared apart because the next check prints no values.
      EXPECT_EQ(decoded.size(), iconv.size());
      EXPECT_TRUE(decoded == iconv);
      // 300,000 / 100: the final line break does not add an empty line.
      EXPECT_EQ(viewer.Lines().size(), 3000u);

    });
  }
}

TEST_F(TextLogViewer, ExportCopiesTheWholeFileAndTheViewerStays) {
  const std::string log = ChineseLog();
  root.WriteFile("D:\\Logs\\board.txt", log);
  // This file is there so that the Out folder exists for the export dialog to enter.
  root.WriteFile("D:\\Out\\README", "");
  OpenFromTheFileManager("board.txt", [&](HTxtLogDlg& viewer) {
    // A second driver, for the export dialog alone, works while the outer one is still inside the
    // viewer's step.
    DialogStepDriver save(app, {HTxtLogDlg::kExportDialogId});
    save.OnNextDialog([&] {
      auto* files = dynamic_cast<HFileDialog*>(FindObjectById(HTxtLogDlg::kExportDialogId));
      ASSERT_NE(files, nullptr);
      EXPECT_EQ(files->GetFilters(), std::vector<std::string>{"TXT"});
      EnterFolders(files, 'D', {"Out"});
      files->GetNameBox()->SetText("copy");
      files->OnOK();
    });
    HChildMessage click;
    click.senderId = HTxtLogDlg::kExportId;
    click.mailId = WN_CLICK;
    viewer.OnChildMail(click);
    // Checked straight after the click, so the export dialog has to run and end within
    // OnChildMail.
    EXPECT_TRUE(save.ran);
    EXPECT_TRUE(viewer.IsRunning());
  });
  // The name was entered without an extension; the file is expected under the filter's, TXT.
  const std::string copy = root.ReadFile("D:\\Out\\copy.TXT");
  EXPECT_EQ(copy.size(), log.size());
  EXPECT_TRUE(copy == log);
}

}  // namespace
