#pragma once
// The stored-media viewers and players: the picture viewer that reads a
// picture file for whoever asks, the review player that shows one stored
// picture as a zoomable screen picture, and the demo player that shows the
// files of the demo folder one after another, full screen.
//
// A requester sends a viewer mail 4496 with the path; a viewer that takes
// the file answers non-zero and sends back mail 16404 with the picture and
// mail 23808 (restart your display timer).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/application/periapp/player/HMediaPlayList.h"
#include "src/kernel/HInputMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/component/imaging/cine/HSysFileHandler.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/framework/arch/HUICenter.h"

class HImage;
class HShowcastFullScreen;
class HZoomScrnPicCtrl;

enum HMediaMail : int32_t {
  MEDIA_MAIL_LOAD = 4496,
  MEDIA_MAIL_SHOW_IMAGE = 16404,
  MEDIA_MAIL_PREV_PAGE = 23809,
  MEDIA_MAIL_NEXT_PAGE = 23810,
  MEDIA_MAIL_REVIEW_CLOSED = 1545,
  // The "Reprise Setting" item: the demo settings, and a start from them.
  MEDIA_MAIL_DEMO_SETTINGS = 1549,
};
// Its own function id: 0x900E (36878), beside "Reprise", is the Esc key's
// function, which Esc presses on every screen.
constexpr int32_t MEDIA_FUNC_DEMO_SETTINGS = 0x902F;

// The "Reprise" item usable again, or not, through the UI centre.
void SetRepriseItemAvailable(HObject& sender, bool on);

// The row of a file's extension in the media type table (a name without
// one counts as DICOM); -1 for none.
int32_t GetMediaTypeIndex(const char* path);
// The viewer object of a row: 0 for the system's own image and cine files,
// -1 for no row.
int32_t GetMediaViewerId(int32_t row);
bool IsOwnImageFile(const char* path);
// The viewer object of a file's extension.
int32_t MediaViewerOf(const char* path);

class HPhotoView : public HObject {
 public:
  static constexpr int32_t kId = 265;
  static constexpr int32_t kMaxWidth = 1368, kMaxHeight = 768;
  explicit HPhotoView(HObject* parent);
  ~HPhotoView() override;
  const char* GetClassName() const override { return "HPhotoView"; }
  void OnMail(HMessage& record) override;
  // Reads the picture; a refused or unreadable file keeps the previous one.
  bool LoadPicture(const char* path);
  const HImage* GetImage() const { return m_image.get(); }
  // The screen rectangle a picture of the layout code (0 800 x 600, 1 the
  // whole screen, 2 640 x 480) is saved from; empty for any other code.
  static HRect GetSaveArea(int32_t layoutCode);
  // Writes that rectangle of the screen as the user sees it into a picture
  // file of the path's type (BMP, JPG, TIF, PNG, GIF).
  bool SavePicture(const char* path, int32_t layoutCode);
  bool SaveScreenArea(const char* path, const HRect& rect);

 private:
  // Reads the file into the viewer's picture; one larger than the screen is
  // refused with its message.
  bool ReadPicture(const char* path);
  // The picture to the requester, then the loaded notice.
  void ReplyImage(int32_t requester);
  std::unique_ptr<HImage> m_image;
};

// Shows one stored file in the review area; the zoom control's Exit (mail 8)
// closes it. While a picture is reviewed the player holds the review run
// mode and, for files other than the system's own, only its review items
// stay usable.
class HUltraPlayer : public HObject, public HRunMode {
 public:
  static constexpr int32_t kId = 260;
  static constexpr int32_t kRunMode = 7;
  // An own file that loads clears the comments and body marks of the
  // picture it replaces, as Clear All does.
  static constexpr int32_t kOwnFileLoading = COMMENT_MAIL_CLEAR_ALL, kReviewStarted = 789, kReviewEnded = 781;
  explicit HUltraPlayer(HObject* parent);
  ~HUltraPlayer() override;
  const char* GetClassName() const override { return "HUltraPlayer"; }
  void OnMail(HMessage& record) override;
  bool Open(const char* path);
  void Close();
  HZoomScrnPicCtrl* GetPictureCtrl() const { return m_picture; }
  const std::string& GetPath() const { return m_path; }
  // The items that stay usable while another file than an own one is shown.
  static const std::vector<int32_t>& ReviewItems();

 private:
  bool Play();
  void ShowImage(const HImage* image);
  bool HoldsMask() const { return !m_path.empty() && MediaViewerOf(m_path.c_str()) != 0; }

  std::string m_path;
  HZoomScrnPicCtrl* m_picture = nullptr;  // owned, a child of the screen
  HMaskFuncReqParam m_mask;
};

// The demo loop: "Reprise" (published mail 1548) plays the configured demo
// folder; a key that arrives as the published mail 8 ends it.
class HShowcastPlayCtrl : public HObject {
 public:
  static constexpr int32_t kId = 261;
  static constexpr int32_t kFullScreenId = 17238;
  static constexpr int32_t kFullScreenWidth = 800, kFullScreenHeight = 600;
  static constexpr int32_t kRepriseItem = 0x900d;
  explicit HShowcastPlayCtrl(HObject* parent);
  ~HShowcastPlayCtrl() override;
  const char* GetClassName() const override { return "HShowcastPlayCtrl"; }
  void OnMail(HMessage& record) override;

  bool IsPlaying() const { return m_playList && !m_playList->IsEmpty(); }
  const HMediaPlayList* GetPlayList() const { return m_playList.get(); }
  const std::string& GetCurrentPath() const { return m_current; }
  HShowcastFullScreen* GetFullScreen() const { return m_fullScreen; }
  // Display time per file, in seconds.
  int32_t GetInterval() const { return m_interval; }
  // Plays the entries (folders and files) from the first file of the start
  // entry, each file for the interval, once or on loop; false when none of
  // them gave a file that loads.
  bool Play(const std::vector<std::string>& entries, int32_t startEntry, int32_t interval, bool loop);

 private:
  void Start();
  // The entries' files as the new play list, each for the interval; false
  // (and the demo ended) when they hold none.
  bool StartList(const std::vector<std::string>& entries, int32_t startEntry, int32_t interval, bool loop);
  // The keys and ticks heard and the first file shown; false (and the demo
  // ended) when no file loads.
  bool BeginPlay();
  // The settings dialog; its "Start" plays what it chose.
  void RunSettings();
  void Stop();
  // Steps through the list until a file loads; files that fail leave it.
  bool LoadNext(bool forward);
  // Steps the list and loads the file it reaches (the one shown again is
  // not read again).
  bool StepAndLoad(int32_t direction);
  bool LoadFile(const std::string& path);
  void ShowImage(const HImage* image);

  std::unique_ptr<HMediaPlayList> m_playList;
  std::string m_current;
  int32_t m_interval = -1;
  uint32_t m_startTick = 0;
  HShowcastFullScreen* m_fullScreen = nullptr;  // owned, a child of the screen
  std::unique_ptr<HImage> m_shown;             // the picture the window shows
  bool m_listening = false;                    // keys and ticks subscribed
};
