#pragma once
// Brings the imaging engine up for the application and takes it down again:
// the USB transport, the device and image factory, the engine's cine
// memories, the imaging threads and the probe list with the first probe
// opened. The imaging root decides which probe the front end is set up for.
// Until the system control is built it also does its least part: a scan mode sets the mode flags, the engine's receiving
// values for USB probes and the probe's scan-mode register; freeze and
// unfreeze stop and start the probe around the threads.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/ultrasys/src/algorithm/HBeImgRecord.h"
#include "zivudid/framework/simulator/HZeroedPixels.h"

class HUsbTransport;
class HDscParamFacade;
struct FeParaInfo;
struct HBcFePara;
class HImgFactoryImp;
class HImgDisplayTarget;

class HImagingStarter {
 public:
  static HImagingStarter& Instance();
  // transport: the USB link to use (not owned), or null for none.
  bool Start(HUsbTransport* transport);
  // Without the imaging root: the front end set up for the probe and its
  // registers written once.
  void StartFrontEnd(int32_t probeId);
  // The opened probe's id (-1 when none is open).
  int32_t OpenedProbeId() const;
  void Stop();
  bool IsStarted() const { return m_started; }
  bool SetScanMode(int32_t code, bool ecg = false);
  void Unfreeze();
  void Freeze();
  // Live B on the screen: the pictures go into target (not owned; null
  // shows them nowhere) inside rect, area 0's scan conversion follows the
  // opened probe, and the probe scans.
  bool GoLive(HImgDisplayTarget* target, const HViewRect& rect);
  // The pictures go into target inside the B image's window as the display
  // mode placed it (and follow it when it moves), and the back end follows
  // the front end's mode, probe and depth (as after each register download).
  void ShowOn(HImgDisplayTarget* target);
  // The display modes moved the B image's window (a new layout, live or
  // frozen): the picture moves with it at once, not only after the next
  // register download, which a mode keeping its scan mode never causes.
  void FollowBWindow();
  // The shown B areas' scan-conversion inputs from the opened probe and the
  // display depth, and their tables brought up to date.
  void ApplyProbeGeometry();
  // From now until the next ShowOn the scan-conversion tables are not
  // built: the inputs are kept and the areas stay marked changed. The
  // start-up calls it before the imaging root sets the front end up, which
  // applies the geometry to the converter's whole picture; the display
  // mode's window, which ShowOn follows, is known only afterwards, and the
  // tables built for the whole picture would be thrown away before any
  // frame reached the screen, after keeping the probe from scanning while
  // they were built.
  void HoldScanTablesUntilShown() { m_tablesHeld = true; }
  bool ScanTablesHeld() const { return m_tablesHeld; }
  // What a window shows of an area's picture: the scan's full width (mm)
  // for lines of lineMm from the face, and the millimetres per picture pixel that keep
  // it inside a window of width x height screen pixels when the display
  // mode shows the image at viewScale of its single display (1 whole; 0 or
  // less: not set). Where the window is to show the image smaller than
  // its height alone does, the picture is made smaller by that much, and
  // more where the scan would still run past the window's sides. Without
  // a view scale a window keeps pixelSize unless what it shows of the scan
  // runs past its sides, or past those of a window of the single display's
  // shape (4:3) where it is narrower, and is then made smaller until it
  // does not; a convex face that is itself wider keeps pixelSize.
  static float ScanWidthMm(int32_t probeType, float span, float radiusMm, float lineMm);
  static float ViewPixelSize(float pixelSize, int32_t width, int32_t height, float viewScale, float scanWidthMm);
  // The scan as the picture holds it: probe type (0 linear, 1 convex,
  // 2 phased), span (mm for linear, radians for sectors), the radius of
  // the face (convex), the lines' length from the face and the depth of
  // the picture's top row below the apex (a convex face's edges).
  struct ScanShape {
    int32_t type = 0;
    float span = 0, radiusMm = 0, lineMm = 0, topMm = 0;
  };
  static float ViewPixelSize(float pixelSize, int32_t width, int32_t height, float viewScale, const ScanShape& shape);
  // The scan zoom's box (lines last << 16 | first in sixteenths, display
  // points of 480 over depthMm) on the scan image of that shape and pixel
  // size, as the window of the picture's proportions around it that the
  // picture shows: left, top, right, bottom. headerMm lies before the face
  // on each line; lines is the line count.
  static void ScanZoomWindow(const ScanShape& shape, float pixel, int32_t lines, float arcMm, float headerMm,
                             float depthMm, uint32_t boxLines, uint32_t boxPoints, int32_t window[4]);
  // The least millimetres per pixel, at least pixel, at which the part of
  // the scan that the picture's rows hold is at most `columns` wide: a
  // sector whose lines run past the bottom row is only as wide there as
  // its rows reach.
  static float FitPixelSize(float pixel, float columns, const ScanShape& shape);
  // The frames the engine's 2-D cine memory of image 0 was given so far.
  int32_t FramesStored2d();
  HImgFactoryImp* Factory() const { return m_factory; }

 private:
  // The probe scans again (link register 15), the module of ECG in use
  // powered first.
  void StartProbe();
  HImagingStarter() = default;
  void MakeCineMemories();
  // Scan-mode flags and cine frame sizes for the mode's records.
  void SizeForMode(int32_t code, bool ecg);
  void FollowFrontEnd();
  void PlaceOnScreen(HImgDisplayTarget* target, const HViewRect& rect);
  // Whether the picture moved.
  bool PlaceLivePicture(const HViewRect& rect);
  // The window of the area's B image; the whole scan-converter picture at
  // the corner while no display mode has placed it.
  static HViewRect BWindow(int32_t area = 0);
  // The areas after the first follow their B images' windows and whether
  // they are shown; true when one of them is shown and was placed anew.
  bool PlaceOtherPictures();
  bool PlaceOtherPicture(int32_t area, bool& shown);
  bool PlaceNavigation(bool& shown);
  // The area's twin window is as large as its picture: a picture made
  // smaller leaves what the twin drew below and beside its new size.
  static void ClearTwinBeyond(int32_t area, const HViewRect& before, const HViewRect& now);
  // A time-line strip shown on the screen: the time-line thread's kind and
  // its window.
  struct HStripPlace {
    int32_t kind;
    HViewRect rect;
  };
  static constexpr int32_t kTimeLineM = 3, kTimeLinePw = 4, kTimeLineCw = 5;
  static std::vector<HStripPlace> ShownStrips();
  // Blackens the places of strips shown before that the layout no longer shows there.
  void ClearLeftStrips();
  // Draws the frozen pictures and strips again where they lie now.
  void RedrawFrozen();
  // Draws the pictures again, leaving no redraw buffer behind.
  static void RedrawPictures();
  // The area's scan-conversion inputs; its tables too unless held.
  void ApplyAreaGeometry(HDscParamFacade& f, int32_t area, const FeParaInfo& info, const HBcFePara& fe,
                         float displayDepthMm);
  int32_t m_modeFollowed = -1;
  // The probe was last told to send its ECG channel.
  bool m_ecgChannelOn = false;
  // The cine memories (about 100 MB): pages the system maps as zero, taken
  // as frames are written, so that the start does not fill them.
  HZeroedBytes m_block2d;
  HZeroedBytes m_blockM;
  HZeroedBytes m_blockPw;
  HZeroedBytes m_blockCw;
  HZeroedBytes m_blockAm;
  HZeroedBytes m_blockEcg;
  HImgFactoryImp* m_factory = nullptr;
  bool m_started = false;
  bool m_followsBWindow = false;
  // A picture was placed in a window before (whose pixels a move clears).
  bool m_placedOnce = false;
  bool m_tablesHeld = false;
  std::vector<HStripPlace> m_shownStrips;
  // The view scale each area's geometry was last made for.
  std::array<float, 4> m_viewScales{{1.0f, 1.0f, 1.0f, 1.0f}};
};
