#pragma once
// The B-mode / colour-flow image. Beside the common image state it keeps its
// parameter and display values, turns them into the engine's scan-conversion
// settings for its engine index and publishes them. A batch of values is
// stored whole before any is pushed, and pushed whole before any is
// published, so observers never see a half-applied set.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"
#include "zivudid/application/UltraSys/SysCtrl/HPostParaSnap.h"

class HPuncturePilot;
class HBePunctureShelfParam;

// The grey maps an image is handed by the image it shows beside (a B/colour
// twin by its master): one 256-byte curve an entry, by map number, and the
// number chosen. Choosing another number keeps the curve in that entry and
// has the image draw through it; the same number again, a missing curve or
// a number outside the maps change nothing.
class HImgMapTables {
 public:
  static constexpr int32_t kEntries = HPostProcess::kMaps + 1;  // 0: none chosen
  using Apply = std::function<void(int32_t index, const uint8_t* table)>;
  explicit HImgMapTables(Apply apply) : m_apply(std::move(apply)) {}
  // True when the image took the table.
  bool SelectTable(int32_t index, const uint8_t* table);
  int32_t GetCurrent() const { return m_current; }
  const uint8_t* GetTable(int32_t index) const;

 private:
  Apply m_apply;
  int32_t m_current = -1;
  std::array<std::array<uint8_t, 256>, kEntries> m_tables{};
};

class HBCImg : public HImg, public HFeParaReceiver {
 public:
  static constexpr int32_t kLinkId = B_TRANSMITTER_ID;  // the B images' parameter link
  // Asked with the zoom box's state, the image publishes it under the same
  // mail, so that the B area shows (data non-zero) or drops its zoom box.
  static constexpr int32_t kZoomBoxMail = 2323;
  HBCImg(HObject* parent, int32_t id);
  // An image drawn in the engine area of another B image while that one is
  // put away (a compared cine's side in the area of the picture it stands
  // over): it takes no area of its own and leaves the area to its owner.
  struct SharedArea {
    int32_t index;
  };
  HBCImg(HObject* parent, int32_t id, SharedArea area);
  ~HBCImg() override;
  // The engine area takes this image's records, rectangle, scale and
  // transform again (another image was drawn in it meanwhile).
  void RetakeArea();
  // Shown as another image is: its zoom, pans, turns and flips.
  void TakeTransformOf(const HBCImg& other);
  // The B and the colour steering of a record in degrees: the record keeps
  // the steer codes, whose angles are its probe's.
  static int32_t BSteerDegrees(int32_t code, int32_t probeId);
  static int32_t ColourSteerDegrees(int32_t code, int32_t probeId);
  const char* GetClassName() const override { return "HBCImg"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  void ResetImage() override;
  void ApplyAll() override;
  int32_t GetImgType() const override { return 0; }
  void ClearDisplay() override;
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  void SetCinePartition(HImgCinePartition* partition) override;
  void SetCineIndex(int32_t index) override;
  void Freeze() override;
  void Unfreeze() override;
  // The current B image's engine record takes the scanned frames (the
  // second pair of a dual display has a record of its own).
  void SetCurrent(bool current) override;
  void ApplyChildParameters() override;
  void SetParaValue(HImgParaValue* value) override;
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  void GetParaValue(HImgParaValue* value) override;
  void QueryPara(HImgParaQuery* query) override;
  // The display record's gray map: the curve set (4) or made linear (12),
  // the rejection or gamma set or stepped; each change published under its
  // change id.
  void EditGrayMap(HMessage& mail);
  // Echo levels of the picture shown in one colour over the gray map (the
  // histogram's band); kept until a band of colour 0 comes.
  void SetGrayBand(const HGrayLevelBand& band);
  const HGrayLevelBand& GetGrayBand() const { return m_grayBand; }
  void ApplyParaValue(const HImgParaValue& value) override;
  void PublishParaValue(const HImgParaValue* value) override;
  // The values the B/colour front-end holder hands on: one value, its
  // pending changes or its whole record. They are kept in the record and
  // published as this image's changes; the engine already took them from
  // the front end, so nothing is pushed to it again.
  void ReceiveFeParameter(const HFeParaRecord& record) override;

  void SetDisplayScale(float scale);
  float GetDisplayScale() const { return m_displayScale; }
  void SetViewScale(float scale);
  // The picture leaves the screen (its last frame is cleared) but scans on
  // into its cine; back on, the next frame shows it again.
  void SetOffScreen(bool off);
  // A second window that shows this picture's frames without colour (the
  // B/colour synchronised display); an empty one takes it down.
  void SetTwinWindow(int16_t x, int16_t y, int16_t width, int16_t height);
  // The twin window shows the frames of the second ECG trigger, this
  // image's own those of the first.
  void SetTwinByTrigger(bool on);
  // The twin window's grey goes through the maps of this engine slot (a
  // twin image's own, -1: this image's).
  void SetTwinLook(int32_t slot);
  HImgMapTables& GetMapTables() { return m_mapTables; }
  // The picture reviews the frozen cine of another B area (-1: its own), in
  // its own window, converted as that area scanned it.
  void ReviewCineOf(int32_t area);
  // A picture the engine draws from another area's conversion (a twin's):
  // that area, which its scan geometry is then read from (-1: its own).
  void SetConversionArea(int32_t area) { m_conversionArea = area; }
  int32_t GetConversionArea() const { return m_conversionArea >= 0 ? m_conversionArea : GetImgIndex(); }
  // The plane of a biplane probe the picture shows: 3 the first, 4 the
  // second, 0 outside the biplane displays (its title names the plane).
  void SetDualRole(int32_t role) { m_dualRole = role; }
  // One plane of a biplane probe alone (1 or 2; 0: every frame): the
  // frames of the other plane are not shown in the picture.
  void ShowPlaneFrames(int32_t plane);
  int32_t GetDualRole() const { return m_dualRole; }
  virtual void ApplyColourMode(int32_t mode);

  void ApplyParaRec(const HBCImgParaRec* record);
  // A whole display record, as a stored image had it: its tint and grey
  // map go back to the image's own (the keys step on from them), and the
  // picture is drawn through them and through its colour kind's map.
  void ApplyDispParaRec(const HBCDispParaRec& record);
  // Tells the views that follow the image's depth (its axes) to look again.
  void PublishDepth();
  void ApplyScanGeometry();
  void UpdateDisplayScale(const HBCImgParaRec& record);
  bool RecordsEqual(const HBCImgParaRec& record) const { return m_paraRec.IsEqual(record); }
  const HBCImgParaRec& GetParaRec() const { return m_paraRec; }
  // The post-processing values the image last took from a change list.
  const HPostParaSnapB& GetPostParaSnap() const { return m_postSnap; }
  // A stored image's values (review, and the live ones back after it): kept
  // and compared into the image's area.
  void TakePostParaSnap(const HPostParaSnapB& snapshot);
  HBCImgParaRec& GetParaRec() { return m_paraRec; }
  const HBCDispParaRec& GetDispParaRec() const { return m_dispRec; }
  HBCImgQueryProxy* GetQueryProxy() const { return m_queryProxy.get(); }
  // How the picture is shown: zoom, turns, flips and its sideways shift.
  const class HBeGeomTransPara* GetGeomTrans() const { return m_geomTrans; }
  int32_t ColourMode() const { return m_colourMode; }
  // The 256 colours the picture's gray levels are shown in (null when the
  // engine has no area for this image); valid until the next call.
  const uint32_t* GrayColours();
  // The colour legend of the palette the picture's colour codes are shown
  // in, fastest flow towards the probe last; as GrayColours.
  const uint32_t* LegendColours();

 protected:
  // The images that never show colour leave the colour queries that follow
  // the record's colour mode unanswered.
  void SetAnswersRecordColour(bool answers) { m_answersRecordColour = answers; }

 private:
  // To the B parameter link and the image's listeners, whatever the cine.
  void Announce(const HImgParaValue& value);
  void ApplyColourEncode(int32_t mode);
  // The engine area converts and colours the flow of the kind: velocity,
  // or power for the power kinds (2, 4).
  void ShowColourKind(int32_t mode);
  // The colour map keys: the map of the current kind (25022) or of a kind
  // by its own index mail steps through the colour-map store's maps; the
  // current kind's picture and bar follow, and its name is published.
  void StepColourMap(HMessage& mail);
  // The kind's map inverted or back: kept in the display record, published,
  // and the picture's palette made again when the kind is shown.
  void InvertColourMap(HMessage& mail, int32_t kind);
  // The kind's base line stepped or set (0..16, round): kept in the display
  // record, published, and the picture, the bar and its velocities follow
  // when the kind is shown.
  void MoveColourBaseLine(HMessage& mail, int32_t kind);
  // Each colour kind's map, inversion and base line as the image preset
  // gives them, kept and announced; the kind shown is shown through them.
  void ResetColourMaps();
  // The picture's grey palette from the display record's map (its curve
  // through its remap and reject level), tinted when the tint is on.
  void ApplyGrayPalette();
  // A grey map handed by the image this one shows beside, shown from now.
  void ShowHandedMap(int32_t index, const uint8_t* table);
  // The colour bar's velocities for the pulse rate and frequency the front
  // end scans colour with, stored and published when they changed.
  void RecalcColourVelocity();
  // A scan-conversion value of the record by its tag, as the engine takes it.
  void PushScanValue(int32_t tag);
  // Stores a front-end value and what the record derives from it.
  void StoreFrontEndValue(const HImgParaValue& value);
  void TakeProbeName();
  // A post-parameter change list (its address; 0 for none) into the area
  // and the image's own copy.
  void ApplyPostChanges(intptr_t list);
  // The record's scan values into the engine area.
  void PushParaRec();

  HPuncturePilot* m_puncturePilot = nullptr;
  HBePunctureShelfParam* m_punctureShelf = nullptr;
  class HBeGeomTransPara* m_geomTrans = nullptr;
  class HBPseudoColor* m_pseudoColor = nullptr;
  HBCImgParaRec m_paraRec;
  HPostParaSnapB m_postSnap;
  HBCDispParaRec m_dispRec;
  HGrayLevelBand m_grayBand;
  // The engine's palette carries a band: taking it off needs a palette
  // even where the record chose no map.
  bool m_bandLaid = false;
  std::unique_ptr<HBCImgQueryProxy> m_queryProxy;
  float m_baseScale = 1.0f;
  float m_displayScale = 1.0f;
  float m_viewScale = 1.0f;
  std::vector<HImgParaValue> m_pendingValues;
  uint8_t m_collecting = 0;
  int32_t m_colourMode = 0;
  std::array<uint32_t, 256> m_grayColours{};
  std::array<uint32_t, 256> m_legendColours{};
  // The colour bar's velocities last worked out, {lowest, highest}.
  std::array<float, 2> m_colourVelocity{};
  bool m_answersRecordColour = true;
  int32_t m_conversionArea = -1;
  int32_t m_dualRole = 0;
  bool m_sharesArea = false;
  HImgMapTables m_mapTables;
  // The shown map's name as published (2443), NUL-terminated.
  std::array<char, sizeof(HBCDispParaRec::mapName) + 1> m_mapNameText{};
};

// The second B image of the synchronised dual modes: it never shows colour,
// announces each attempt (change 2451) and answers none of the colour
// queries that depend on its record's colour mode. A copy of its master's
// values, it leaves the saving of presets to the master.
class HBCSyncSlaverImg : public HBCImg {
 public:
  static constexpr int32_t kObjectId = 3817;
  static constexpr int32_t kColourRefused = 2451;
  HBCSyncSlaverImg(HObject* parent, int32_t id) : HBCImg(parent, id) {
    SetAnswersRecordColour(false);
    UnsubscribeMail(HImgIds::kSavePresetMail, ANY_SENDER);
  }
  const char* GetClassName() const override { return "HBCSyncSlaverImg"; }
  void ApplyColourMode(int32_t mode) override;
};

// The small navigation image of the zoom function: it follows the values of
// another B image through that image's parameter link and sits where the
// layout puts it. It never shows colour.
class HBCZoomNaviImg : public HBCImg {
 public:
  static constexpr int32_t kObjectId = 3743;
  static constexpr int32_t kSecondId = 3744;
  static constexpr int32_t kActiveChanged = 2327;
  // Shown (data 1) or put away (data 0).
  static constexpr int32_t kSetActiveMail = 25083;
  // Its thumbnail is to be drawn anew.
  static constexpr int32_t kThumbnailMail = 2340;
  HBCZoomNaviImg(HObject* parent, int32_t id);
  ~HBCZoomNaviImg() override;
  const char* GetClassName() const override { return "HBCZoomNaviImg"; }
  void OnMail(HMessage& record) override;
  void SetActive(bool active) override;
  void ApplyColourMode(int32_t mode) override;
  void ApplyParaValue(const HImgParaValue& value) override;

  void FollowTransmitter(int32_t id);
  void StopFollowing();
  int32_t GetLinkId() const { return m_linkId; }

 private:
  int32_t m_linkId = -20;
};
