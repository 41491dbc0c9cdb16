#pragma once
// The LCD monitor tests: the colour test pictures (object 1384 shows the
// title picture with its group buttons full screen, and steps through a
// group's pictures by key and click) and the factory colour picture that
// steps through plain colours and a grey chart on each click.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HFixedIdObject.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HButton;
class HPainter;
class HImage;
class HMediaPlayList;
class HMonitorTestPic;

enum HMonitorTestMail : int32_t {
  MONITOR_MAIL_FULL_SCREEN = 20810,
  MONITOR_MAIL_START = 23066,
  MONITOR_MAIL_ADJUST = 23067,  // ... 23075: the groups
  MONITOR_MAIL_BAD_POINT = 23075,
  MONITOR_MAIL_BACK = 23077,
  MONITOR_MAIL_UPDATE = 23078,
};

class HMonitorTestCtrl : public HFixedIdObject<1384> {
 public:
  static constexpr int32_t kPictureId = 17238;
  explicit HMonitorTestCtrl(HObject* parent);
  ~HMonitorTestCtrl() override;
  const char* GetClassName() const override { return "HMonitorTestCtrl"; }
  void OnMail(HMessage& record) override;

  bool IsRunning() const { return m_running; }
  HMonitorTestPic* GetPicture() const { return m_picture; }
  const std::string& GetLastShown() const { return m_lastShown; }

 private:
  void Start(const char* path);
  // A new ring from the path in the picture mode; false when nothing shows.
  bool ShowList(const std::string& path, int32_t mode);
  bool ShowNext();
  void ShowImage(const HImage* image);
  void End();

  std::unique_ptr<HMediaPlayList> m_files;
  std::string m_startPath, m_rootFolder, m_lastShown;
  HMonitorTestPic* m_picture = nullptr;  // a child of the screen, owned
  std::unique_ptr<HImage> m_shown;
  bool m_forward = true;
  bool m_fullScreen = true;
  bool m_running = false;
  std::vector<int32_t> m_keyMask;
  HMaskFuncReqParam m_mask;
};

class HMonitorTestPic : public HAbstractFullScreen {
 public:
  static constexpr int32_t kButtons = 11;
  HMonitorTestPic(HObject* parent, int32_t id, const HImage* image, int32_t width, int32_t height, bool fullScreen);
  ~HMonitorTestPic() override;
  const char* GetClassName() const override { return "HMonitorTestPic"; }
  void OnBroadcast(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnKey(HMessage& key) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnRButtonDown(HMessage& mail) override;
  void SetImage(const HImage* image) override;
  void TakeMouse() override;

  void SetMode(int32_t mode);
  int32_t GetMode() const { return m_mode; }
  HButton* GetButton(int32_t index) const { return m_buttons[index]; }

 private:
  void Post(int32_t mail);
  int32_t m_mode = 0;
  bool m_modeChanged = false;
  bool m_fullScreen;
  HButton* m_buttons[kButtons] = {};
};

// The factory colour picture: each click changes the background, the sixth
// draws the grey chart, the seventh presses Exit.
class ColorPicture : public HColorChangableWidget {
 public:
  ColorPicture(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "ColorPicture"; }
  void OnLButtonDown(HMessage& mail) override;
  void Paint(HPainter& painter) override;
  uint8_t GetClicks() const { return m_clicks; }

 private:
  uint8_t m_clicks = 0;
  bool m_chart = false;
  int16_t m_left = 11, m_top = 11, m_right = 68, m_bottom = 52, m_cellWidth = 57, m_cellHeight = 41;
};

class HTreeNode;
class HTreeView;

// The factory's test dialog: a tree of its tests ("Test": "LCDTest" runs
// the colour picture dialog, "Exit" leaves) beside an empty area. Nothing of
// the program opens it; the factory's own tools make it.
class HManufactoryTestDlg : public HBaseDialog {
 public:
  static constexpr int32_t kTreeId = 0x8000, kAreaId = 0x8001;
  static constexpr int32_t kLcdEntry = 0, kExitEntry = 2, kNoEntry = -10;
  HManufactoryTestDlg(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  ~HManufactoryTestDlg() override;
  const char* GetClassName() const override { return "HManufactoryTestDlg"; }
  void OnChildMail(HChildMessage& record) override;
  HTreeView* GetTree() const { return m_tree; }
  HTreeNode* GetRoot() const { return m_root; }
  // The colour test dialog while the LCD test runs.
  static HBaseDialog* RunningTest() { return s_running; }

 private:
  void Run(int32_t entry);
  static HBaseDialog* s_running;
  HTreeView* m_tree = nullptr;
  HTreeNode* m_root = nullptr;
};

class LcdTest : public HBaseDialog {
 public:
  static constexpr int32_t kDialogId = 2049, kPictureId = 2050;
  LcdTest();
  ~LcdTest() override;
  ColorPicture* GetPicture() const { return m_picture; }

 private:
  ColorPicture* m_picture;
};
