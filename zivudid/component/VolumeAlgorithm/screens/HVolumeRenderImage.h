#pragma once
// The rendered volume image (object 3472, reached through its parameter
// transmitter 3481): it owns the render parameters as child objects, keeps
// their values in its render record, owns the scene and is the one object
// that tells the volume facade when to start, feed, re-render and stop.
// Every parameter mail runs inside one facade update, so a burst of changes
// renders once when it closes. Turning the volume (the trackball) renders a
// working copy quickly and the full scene once the turning has rested for
// 500 ms. Application thread only.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "pal/HMonotonicClock.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeCutModel.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeGeometry.h"
#include "zivudid/component/VolumeAlgorithm/screens/HVolumeRenderLayouts.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"
#include "zivudid/component/VolumeImaging/HVolumeDataClip.h"
#include "zivudid/component/VolumeImaging/HVolumeParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/VolumeImaging/IVolumeRenderInterface.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/framework/commontool/HShape.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

class HVolumeRenderImage;

// The texture settings: the mode (0 "Surface", 1 "Min", 2 "Max", 3
// "X-Ray"), eight groups of nine words (set x 4 + mode) and the set; 296
// bytes when stored.
struct HVolumeTextureRecord {
  static constexpr int32_t kWords = 9, kGroups = 8, kBytes = 4 * (2 + kWords * kGroups);
  int32_t mode = 0;
  int32_t groups[kGroups][kWords] = {};
  int32_t set = 0;
  int32_t* Group() { return groups[(set & 1) * 4 + (mode & 3)]; }
  const int32_t* Group() const { return groups[(set & 1) * 4 + (mode & 3)]; }
  bool operator==(const HVolumeTextureRecord&) const = default;
  // Every word little-endian, mode, groups, set.
  void Encode(uint8_t out[kBytes]) const;
  void Decode(const uint8_t in[kBytes]);
};
static_assert(HVolumeTextureRecord::kBytes == 296);
// The whole record's mail: a query answers the held record's address; a set
// is true with the record the data points to.
bool TextureRecordMail(uint8_t op, intptr_t data, const HVolumeTextureRecord& held, intptr_t& result,
                       HVolumeTextureRecord& loaded);

// The 3D texture's settings as one parameter: the record, and the mails of
// its eleven single settings (the mode, the set and the nine words of the
// current group) and of the whole record. The render image's texture hands
// them to the engine; the preview keeps them for the capture to come.
class IVolume3DTexture : public HObject {
 public:
  struct HSetting {
    int32_t mail;
    // -1 the mode, -2 the set, else the word of the current group.
    int32_t word;
    int32_t publishMail;
    // A top of -1 is the number of the 3D view's colour maps.
    int32_t lo, hi, step;
  };
  static constexpr int32_t kRecordChanged = 2194;
  IVolume3DTexture(HObject* parent, int32_t id, const HVolumeTextureRecord& record = {})
      : HObject(parent, id), m_record(record) {}
  const HVolumeTextureRecord& Record() const { return m_record; }
  static const HSetting* Settings(size_t& count);
  // Null for a mail that is none of the single settings.
  static const HSetting* FindSetting(int32_t mail);
  // A single setting's mail or the whole record's.
  static bool IsOwnMail(int32_t mail);
  // A single setting's change or the whole record's.
  static bool IsOwnChange(int32_t publishMail);
  // The setting's word of a record (of its current group).
  static int32_t WordOf(const HVolumeTextureRecord& record, const HSetting& setting);

 protected:
  int32_t& Word(const HSetting& setting);
  // The mode within its four, the set within its two.
  static HVolumeTextureRecord Normalised(const HVolumeTextureRecord& record);
  HVolumeTextureRecord m_record;
};

// A stepping or setting op on a wrapping value: the result answers the
// sender; true with next when the op was one that sets (a query answers
// the value and sets nothing).
bool VolumeStepValue(uint8_t op, intptr_t data, int32_t value, int32_t lo, int32_t hi, int32_t step, intptr_t& result,
                     int32_t& next);


// The colour maps the sections are coloured with, from the palette store.
class HSectionPalette {
 public:
  virtual ~HSectionPalette() = default;
  virtual int32_t CountMaps() = 0;
  // 256 colours of the map (0 counts as 1); off: the grey ramp. False when
  // there is no such map.
  virtual bool BuildTable(int32_t map, bool on, std::vector<int32_t>& out) = 0;
};
// The program's: the section maps of the shipped colour spectra.
HSectionPalette& ProgramSectionPalette();
// The program's maps of the 3D view's pseudo colour (the texture's).
HSectionPalette& ProgramTexturePalette();

namespace VolumeRenderMail {
// The texture's colour settings of the current group: words 0 and 1 (the
// colour table's brightness and contrast), the pseudo-colour on flag and its
// map; and the pseudo colour's request for the current group.
constexpr int32_t kColourWord0 = VolumePreviewMail::kSurfaceA, kColourWord1 = VolumePreviewMail::kSurfaceB,
                  kPseudoOn = VolumePreviewMail::kPseudoColourOn, kPseudoMap = VolumePreviewMail::kPseudoColourMap;
constexpr int32_t kCurrentGroupRequest = 4113;
}  // namespace VolumeRenderMail

// The 3D view's pseudo colour: the selected map (or the grey ramp while
// off) made into the 256-entry table through the facade with the current
// group's words 0 and 1, which its parent gives; the table goes to the
// subscribers of its output.
class I3DPseudoColor : public HObject {
 public:
  struct HPseudoColorOutput {
    const int32_t* table;
    int32_t count;
  };
  I3DPseudoColor(HObject* parent, IVolumeRenderInterface& facade, HSectionPalette& palette);
  const char* GetClassName() const override { return "I3DPseudoColor"; }
  int32_t Map() const { return m_map; }
  bool On() const { return m_on; }
  int32_t CountMaps() { return std::max(m_palette.CountMaps(), 0); }
  // The texture's choice, then the table built and handed on.
  void SetSelection(int32_t map, bool on);
  void Apply();
  const std::vector<int32_t>& Table() const { return m_table; }
  HEvent<const HPseudoColorOutput&>& OutputEvent() { return m_output; }

 private:
  IVolumeRenderInterface& m_facade;
  HSectionPalette& m_palette;
  int32_t m_map = 0;
  bool m_on = false;
  std::vector<int32_t> m_table;
  HEvent<const HPseudoColorOutput&> m_output;
};

// The captured image's values a volume keeps beside its B record.
struct HVolumeImgParaRec {
  // The front end has no volume value of its own to give.
  static constexpr float kFrontEndVolume = 20.84F;
  float frontEndVolume = kFrontEndVolume;
  int32_t capturedSplay = 0, capturedQuality = 0, dataCaptureMode = 0;
  // The scan the volume was swept with, as the imaging core knew it; not
  // part of a file's record (a file's volume keeps its own voxel sizes).
  HVolumeScanGeometry scan;
  int32_t value2155 = 0, value2156 = 0;
  float value2164 = 0.0F;
  // 2001's two halves, and the first and last sample of a line the B
  // display point range shows (1967 gives the rows, 1966 asks them anew).
  int32_t pair2001[2] = {0, 0};
  int32_t sampleRange[2] = {0, 0};
  // A hand's sweep: the lines and samples of the B frames it was made of
  // and those frames of the B cine, first and last each (0 for a
  // mechanical sweep).
  static constexpr int32_t kHandRanges = 3;
  int32_t handRanges[kHandRanges][2] = {};
  // What an image file keeps of the capture beside them: seven 120-byte
  // arrays, two floats of the capture mode and a 32-byte block.
  static constexpr int32_t kArrays = 7, kArrayBytes = 120, kBlockBytes = 32;
  uint8_t arrays[kArrays][kArrayBytes] = {};
  float modeFloats[2] = {0.0F, 0.0F};
  uint8_t block[kBlockBytes] = {};
  // The B picture's values the volume was swept under: a reviewed volume
  // is measured and described by them, not by the B scan of the moment.
  HBCImgParaRec bc;
  // The captured values and the B values alike; the arrays, floats and
  // block are not looked at.
  bool operator==(const HVolumeImgParaRec& o) const {
    return bc.IsEqual(o.bc) && capturedSplay == o.capturedSplay && capturedQuality == o.capturedQuality &&
           dataCaptureMode == o.dataCaptureMode && value2155 == o.value2155 && value2156 == o.value2156 &&
           pair2001[0] == o.pair2001[0] && pair2001[1] == o.pair2001[1] && sampleRange[0] == o.sampleRange[0] &&
           sampleRange[1] == o.sampleRange[1];
  }
  // True when the id is one of the record's own; any other goes to the B
  // values (as do 1966, 1967 and 2001, which are both).
  bool Store(int32_t id, intptr_t value);
  // Every value of a list stored; the ids the record took, in list order.
  std::vector<int32_t> StoreAll(const std::vector<HImgParaValue>& list);
  // The captured values as an image tells them (2196 the capture mode,
  // 2197 the splay angle, 2198 the scan quality); false for other ids.
  bool CapturedValue(int32_t id, intptr_t& out) const;
  // The record's own values, then the B values by their query ids; out is
  // left as it was when neither answers.
  bool Query(int32_t mailId, intptr_t& out) const;
  // Whether Query answers the id with an address.
  static bool AnswersAddress(int32_t mailId);
  // The volume value and the motor's centre and radius as the front end
  // gives them now: the motor's from the probe's sweep, none without one.
  void TakeFrontEndValues(IVolumeImagingCore* core);
  // The display point range's rows (first in the low half, last in the
  // high) as the front end's first and last sample of a line.
  void StoreRows(intptr_t rows);
  static int32_t RowSample(int32_t row);
};

// The current value of every render parameter the image owns, and the
// values a volume image file keeps beside them (those without an owner
// here stay as they were read or first made).
struct HVolumeRenderParaRec {
  // The sections' grey map as the record keeps it, as B's record keeps
  // its own: the set's entries up to the one shown (the count is that
  // map's number), the shown entry's curve, and that entry's two values.
  static constexpr int32_t kColourEntries = HGrayMapValue::kColumns;
  static constexpr int32_t kColourBytes = 256;
  int32_t sweepType = 0;
  int32_t sweepRange = 0;
  int32_t sweepAngle = 0;
  int32_t freehandQuality = 2;
  HVolumeRoi roi;
  int32_t unusedWord = 0;
  float voi[6] = {-0.4F, 0.4F, -0.4F, 0.4F, -0.4F, 0.4F};
  float coordinates[3][6] = {};
  int32_t colourCount = 0;
  uint8_t colourTable[kColourBytes] = {};
  // The shown entry's rejection and gamma, in B's record's order; none
  // without an entry.
  int32_t lastColour[2] = {0, 0};
  bool adjustingVoi = false;
  int32_t sliceMarkStyle = 0;
  bool showSliceMark = false;
  float camber[3] = {0.0F, 0.4F, 0.0F};
  float curver[3] = {0.0F, 0.5F, 0.0F};
  int32_t zoom = 100;
  int32_t viewDirection = 3;
  int32_t viewRotation = 0;
  int32_t initialRotation = 0;
  HVolumeTextureRecord texture;
  IVolumeSceneModelInterface::HSceneRenderWidesweep sceneSize;
  std::array<bool, 4> valid{};
  std::array<HRect, 4> rects{};
  int32_t layoutSelect = 2;
  int32_t renderSelect = 0;
  int32_t sectionMap = 1;
  bool sectionColourOn = true;
  // A set's shown map; a set that names none leaves no entry.
  void StoreGrayMaps(const HGrayMapValue& set);
};

// Whether the user is adjusting the VOI (3535); op 37 answers its two
// values. The slice marks shown (3552) and their style (3497, 0 to 2,
// wrapping): their readers ask them by mail.
class HVolumeRenderAdjutingVoi : public HVolumeBoolParameter {
 public:
  explicit HVolumeRenderAdjutingVoi(HObject* parent)
      : HVolumeBoolParameter(parent, 3535, VolumeRenderMail::kAdjustingVoiMail, VolumeRenderMail::kAdjustingVoiChanged,
                             false) {}
  const char* GetClassName() const override { return "HVolumeRenderAdjutingVoi"; }
  void OnMail(HMessage& record) override;
};
class HVolumeRenderShowSliceMark : public HVolumeBoolParameter {
 public:
  explicit HVolumeRenderShowSliceMark(HObject* parent) : HVolumeBoolParameter(parent, 3552, 24946, 2166, false) {}
  const char* GetClassName() const override { return "HVolumeRenderShowSliceMark"; }
};
class HVolumeRenderSliceMarkStyle : public HVolumeIntParameter {
 public:
  explicit HVolumeRenderSliceMarkStyle(HObject* parent)
      : HVolumeIntParameter(parent, 3497, VolumeRenderMail::kSliceMarkStyleMail, VolumeRenderMail::kSliceMarkStyleChanged,
                            {0, 0, 2, 1, true}) {}
  const char* GetClassName() const override { return "HVolumeRenderSliceMarkStyle"; }
};

class H3DZoomScaling : public I3DZoomScaling {
 public:
  H3DZoomScaling(HVolumeRenderImage& image, int32_t id);
  void Apply() override;

 private:
  HVolumeRenderImage& m_image;
};

// The freehand sweep's imaging quality: kept in the current volume's
// description, which the next render takes (it asks for none itself).
class HFreehand3DImagingQualityLevel : public IFreehand3DImagingQuality {
 public:
  HFreehand3DImagingQualityLevel(HObject* parent, IVolumeRenderInterface& facade)
      : IFreehand3DImagingQuality(parent), m_facade(facade) {}
  const char* GetClassName() const override { return "HFreehand3DImagingQualityLevel"; }
  void Apply() override {
    const int32_t level = Value();
    m_facade.CurrentData().Change([level](HVolumeDescription& d) { d.qualityLevel = level; });
  }

 private:
  IVolumeRenderInterface& m_facade;
};

// Its rotation is a child; the rotation's change notice turns the view.
class HVolumeRenderViewDirection : public IVolumeRenderViewDirection {
 public:
  HVolumeRenderViewDirection(HVolumeRenderImage& image, int32_t id);
  void Apply() override;
  void OnChildNotify(HChildMessage& record) override;
  IVolumeRenderViewRotation& Rotation() { return *m_rotation; }

 private:
  HVolumeRenderImage& m_image;
  IVolumeRenderViewRotation* m_rotation;
};

// A render view's rectangle and valid flag reach the facade's view record
// (the channel is the view).
class HVolumeImageRenderRect : public IVolumeImageRenderRect {
 public:
  HVolumeImageRenderRect(HObject* parent, IVolumeRenderInterface& facade, uint8_t view)
      : IVolumeImageRenderRect(parent, view), m_facade(facade) {}
  void Apply() override;

 private:
  IVolumeRenderInterface& m_facade;
};
class HVolumeImageRenderValid : public IVolumeImageRenderValid {
 public:
  HVolumeImageRenderValid(HObject* parent, IVolumeRenderInterface& facade, uint8_t view)
      : IVolumeImageRenderValid(parent, view), m_facade(facade) {}
  void Apply() override { m_facade.SetViewValid(Channel(), Value()); }

 private:
  IVolumeRenderInterface& m_facade;
};

// One render view: its valid flag and rectangle. The 3D view (view 0) has
// an initial rotation as well; the sections are views 1 to 3.
class HVolumeImageRender : public HObject {
 public:
  HVolumeImageRender(HVolumeRenderImage& image, int32_t view);
  const char* GetClassName() const override { return "HVolumeImageRender"; }
  int32_t View() const { return m_view; }
  HVolumeBoolParameter& Valid() { return *m_valid; }
  HVolumeBeParameter<HRect>& Rect() { return *m_rect; }
  IVolumeInitialRotation* InitialRotation() { return m_initial; }

 protected:
  IVolumeInitialRotation* m_initial = nullptr;

 private:
  int32_t m_view;
  HVolumeImageRenderValid* m_valid;
  HVolumeImageRenderRect* m_rect;
};
class HVolume3DRender : public HVolumeImageRender {
 public:
  explicit HVolume3DRender(HVolumeRenderImage& image);
  const char* GetClassName() const override { return "HVolume3DRender"; }
};
class HVolumeSectionRender : public HVolumeImageRender {
 public:
  HVolumeSectionRender(HVolumeRenderImage& image, int32_t view) : HVolumeImageRender(image, view) {}
  const char* GetClassName() const override { return "HVolumeSectionRender"; }
};

// The scene's render size and level: sets the working size of the scene.
class HVolumeSceneRenderWidesweep : public IVolumeSceneRenderWidesweep {
 public:
  HVolumeSceneRenderWidesweep(HVolumeRenderImage& image, int32_t id);
  void Apply() override;

 private:
  HVolumeRenderImage& m_image;
};

// The 3D texture: the settings record with a changed flag per setting;
// Apply hands the current group to the facade by texture mode (a whole
// group after a mode or set change, else the settings that changed).
class HVolume3DTexture : public IVolume3DTexture {
 public:
  HVolume3DTexture(HVolumeRenderImage& image, int32_t id, HSectionPalette& palette = ProgramTexturePalette());
  ~HVolume3DTexture() override;
  const char* GetClassName() const override { return "HVolume3DTexture"; }
  void OnMail(HMessage& record) override;
  // The pseudo colour asks for the current group.
  void OnChildNotify(HChildMessage& record) override;
  I3DPseudoColor& PseudoColor() { return *m_pseudo; }
  // The pseudo colour's table becomes the 3D view's colours.
  void OnPseudoColorOutput(const I3DPseudoColor::HPseudoColorOutput& output);
  void Load(const HVolumeTextureRecord& record);
  // The image preset's texture (its groups, the first set), clamped into
  // the settings' ranges, loaded.
  void RestoreDefault();
  // Every setting changed, applied, the flags cleared.
  void Resend();
  void Apply();

 private:
  enum Flag : uint32_t {
    kMode = 1, kSet = 2, kValue = 4, kM = 8, kA = 16, kB = 32, kC = 64, kWord0 = 128, kWord1 = 256, kOn = 512,
    kMap = 1024
  };
  void Change(const HSetting& setting, uint8_t op, intptr_t data, intptr_t& result);
  // The on flag's ops (set, clear, set on, toggle, steps toggle, query).
  void ChangeOn(uint8_t op, intptr_t data, intptr_t& result);
  // A switched-on flag takes map 1 for map 0; a map chosen sets the flag to
  // whether it is a map.
  void KeepColourPair(uint32_t flag);
  // Applied and told, the flags cleared.
  void Changed();
  HVolumeRenderImage& m_image;
  I3DPseudoColor* m_pseudo;
  uint32_t m_changed = 0;
};

// The section colour (object 3548): the map and its on flag, and below it
// the sections' grey-map block (object 3549), which takes B's grey-map
// mails (the map number, the shown map's curve, rejection and gamma); each
// change builds the 256-entry table the engine colours the sections with,
// an echo level through the shown grey map and then the colour map.
class HVolumeSectionPseudoColor : public HObject {
 public:
  static constexpr int32_t kObjectId = 3548;
  static constexpr int32_t kGrayMapsId = 3549;
  HVolumeSectionPseudoColor(HVolumeRenderImage& image, HSectionPalette& palette);
  const char* GetClassName() const override { return "HVolumeSectionPseudoColor"; }
  void OnMail(HMessage& record) override;
  // The block's notes of the shown map's values (its number, curve,
  // rejection and gamma) go on to the render image, which publishes them
  // through its transmitter for the curve dialog and the keys; the table is
  // built once a mail ends.
  void OnChildNotify(HChildMessage& record) override;
  // The curve dialog over the sections' shown map, opened by the gray
  // curve editor (nothing without one). The dialog runs its own loop, so
  // this is not called inside a render update: its edits render as they
  // come.
  void EditCurve();
  bool TakesGrayMap(int32_t mailId) const { return m_grayMaps->Takes(mailId); }
  const HPostProcess& GrayMaps() const { return *m_grayMaps; }
  int32_t Map() const { return m_map; }
  bool On() const { return m_on; }
  // The table to the engine again.
  void Apply();
  // A kept map (within the maps there are) and on flag, applied and told.
  void Load(int32_t map, bool on);
  // A kept record's shown grey map (its number, curve, gamma and
  // rejection) in use again, as B's stored images take theirs; a number
  // outside the maps keeps the map in use. The record hears of the set.
  void LoadShownGrayMap(int32_t number, const uint8_t* curve, int32_t gamma, int32_t rejection);
  // The preset's map (none: off) and grey maps, applied and told. Where B's
  // frequency has a default the grey maps start at their other default map
  // number. Also the map mail's op 69.
  void RestoreDefault();
  // The 256 colours last handed to the engine (none before).
  const std::vector<int32_t>& Table() const { return m_table; }

 private:
  HVolumeRenderImage& m_image;
  HSectionPalette& m_palette;
  // The map's and the on flag's values told to the parent.
  void TellSelection();
  // The table built again where the shown grey map is no longer the one
  // it was built through.
  void ApplyIfShownChanged();
  HPostProcess* m_grayMaps;
  // The grey maps the table was last built through.
  HGrayMapValue m_applied;
  // While a change of the sections' own reaches the grey maps.
  bool m_ownChange = false;
  std::vector<int32_t> m_table;
  int32_t m_map = 1;
  bool m_on = true;
};

// The sections' grey maps: B's mails and B's edits of the shown map, under
// the section colour's ids.
struct HVolumeSectionPostProcMode : HPostProcMode {
  constexpr HVolumeSectionPostProcMode()
      : HPostProcMode{6,
                      HVolumeSectionPseudoColor::kGrayMapsId,
                      kBPostProcMode.numberMail,
                      kBPostProcMode.numberTarget,
                      kBPostProcMode.setTarget,
                      HVolumeSectionPseudoColor::kObjectId,
                      VolumeRenderMail::kSectionMap,
                      VolumeRenderMail::kSectionMapChanged,
                      VolumeRenderMail::kSectionColourOn,
                      VolumeRenderMail::kSectionColourOnChanged,
                      &kBGrayCurveMails,
                      kBPostProcMode.alternativeDefaultKey} {}
};
inline constexpr HVolumeSectionPostProcMode kVolumeSectionPostProcMode{};

class HVolumeRenderImgQueryProxy;

// One of the sections A, B and C: a move shifts it through the volume, its
// deltas scaled by the unit of the view that shows it. Its position is the
// origin of coordinate system C (the sections cross there).
class HVolumeSection : public HObject {
 public:
  HVolumeSection(HObject* parent, int32_t index, H3DCoordinatesSystem& coordinates, const HVolumeSceneModel& model,
                 const HVolumeRenderImgQueryProxy& proxy)
      : HObject(parent, HObject::AutoId{}), m_index(index), m_coordinates(coordinates), m_model(model), m_proxy(proxy) {}
  const char* GetClassName() const override { return "HVolumeSection"; }
  int32_t Index() const { return m_index; }
  // An unchanged position sets nothing.
  void MoveBy(const int32_t delta[3]);

 private:
  int32_t m_index;
  H3DCoordinatesSystem& m_coordinates;
  const HVolumeSceneModel& m_model;
  const HVolumeRenderImgQueryProxy& m_proxy;
};

// The three sections of the render image.
class HVolumeSectionFrame : public HObject {
 public:
  HVolumeSectionFrame(HObject* parent, H3DCoordinatesSystem& coordinates, const HVolumeSceneModel& model,
                      const HVolumeRenderImgQueryProxy& proxy);
  const char* GetClassName() const override { return "HVolumeSectionFrame"; }
  // Null outside 0 to 2.
  HVolumeSection* Section(int32_t index) const;
  // Section index 0 to 2 is shown in render view index + 1.
  static int32_t ViewOf(int32_t section) { return section + 1; }
  // Coordinate system C's origin after section s moved by the deltas (its
  // view's across, down and through, across scaled by the view's unit
  // across, down and through both by its unit down), each share kept in
  // [-0.5, 0.5]. False when nothing changed.
  static bool MoveBy(int32_t section, const float (&origin)[3], const std::array<float, 3>& unit,
                     const int32_t delta[3], float offset[3]);

 private:
  std::array<HVolumeSection*, 3> m_sections{};
};

class HVolumeRenderImage;
// What the readers of the rendered image ask it, answered from its record.
class HVolumeRenderImgQueryProxy : public IVolumeRenderQuery {
 public:
  HVolumeRenderImgQueryProxy(const HVolumeRenderParaRec& record, const HVolumeImgParaRec& image)
      : m_rec(record), m_image(image) {}
  void GetTextureWords(int32_t (&words)[kTextureWords]) const override;
  int32_t GetRenderSelect() const override { return m_rec.renderSelect; }
  int32_t GetLayoutSelect() const override { return m_rec.layoutSelect; }
  int32_t GetViewDirection() const override { return m_rec.viewDirection; }
  int32_t GetViewRotation() const override { return m_rec.viewRotation; }
  int32_t GetZoom() const override { return m_rec.zoom; }
  bool IsRenderValid(int32_t view) const override;
  bool GetRenderRect(int32_t view, int32_t (&out)[4]) const override;
  // The values that fit 32 bits; an address answers false (out 0).
  bool QueryValue(int32_t mailId, int32_t* out) const override;
  // Every value the records answer, the addresses of the VOI (24835), the
  // scene render size (24850), the VOI curver (24873) and camber (24874)
  // points, the ROI (24885), the texture settings (24890), the section
  // colour entries (24980) and the capture rate among them. False (out
  // untouched) for a mail they do not answer.
  bool QueryValue(int32_t mailId, intptr_t* out) const;
  // The per-view values: 24898 the view's valid flag, 24899 its rectangle's
  // address, 24842 the address of coordinate system C (one for every view);
  // 24840 and 24841 are known without an answer. False (out untouched) for
  // another mail or a view outside 0 to 3.
  bool QueryChannelValue(int32_t channel, int32_t mailId, intptr_t* out) const;
  const HVolumeTextureRecord* GetTextureSettings() const { return &m_rec.texture; }
  bool IsAdjustingVoi() const { return m_rec.adjustingVoi; }
  int32_t GetSweepType() const { return m_rec.sweepType; }
  int32_t GetSweepRange() const { return m_rec.sweepRange; }
  int32_t GetSweepAngle() const { return m_rec.sweepAngle; }
  int32_t GetFreehandQuality() const { return m_rec.freehandQuality; }
  void GetVoi(float (&out)[6]) const { std::copy(std::begin(m_rec.voi), std::end(m_rec.voi), out); }
  void GetCurverPoint(float (&out)[3]) const { std::copy(std::begin(m_rec.curver), std::end(m_rec.curver), out); }
  const uint8_t* GetSectionColorTable() const { return m_rec.colourTable; }
  // The volume as it was captured.
  int32_t GetCaptureMode() const override { return m_image.dataCaptureMode; }
  int32_t GetCapturedScanQuality() const { return m_image.capturedQuality; }
  int32_t GetCapturedSplayAngle() const { return m_image.capturedSplay; }
  float GetCaptureRate() const override { return m_image.value2164; }
  // The cut history's value; false (out untouched) before the image has one.
  bool GetCutState(HVolumeCutHistoryMark& out) const;
  void SetCutHistory(const HVolumeCutHistory* history) { m_cut = history; }
  // The image's scene model (the 4D cine, the VOI finders and the cut model
  // read the scene from it); null before the image gives it.
  const HVolumeSceneModel* GetSceneModel() const { return m_model; }
  void SetSceneModel(const HVolumeSceneModel* model) { m_model = model; }
  // The scene side that answers for the render views (null: every view
  // answers zero below).
  void SetSceneAlgorithm(const HVolumeSceneAlgorithm* scene) { m_scene = scene; }
  // The share of the volume one pixel of the view spans across, down and in
  // depth; zero before the scene is given.
  void GetViewUnitSize(float (&out)[3], int32_t view) const;
  // Millimetres one pixel of a render view spans: every view is drawn at
  // the scene's one zoom, so the view is not looked at. 0 before the engine
  // holds a volume.
  float GetViewScale(int32_t view) const;
  // What the capture was described to the engine with (0 before it is
  // given): the depth between two samples in millimetres, and the spacing
  // of the lines (degrees across a fan, millimetres along a linear array).
  float GetScaleProduct() const;
  float GetBFloat() const;
  // The facade whose current volume data and render geometry answer here.
  void SetVolumeFacade(IVolumeRenderInterface* facade) { m_facade = facade; }
  // In the view of a section (1 to 3): where the other two sections cross
  // it, and the VOI's rectangle {left, top, right, bottom}, in the view's
  // own pixels. False, the record zeroed, for another view or while the
  // view has no size.
  bool GetSectionCrossPoint(int32_t (&out)[2], int32_t view) const;
  bool GetSectionVoiRect(int32_t (&out)[4], int32_t view) const;
  // The control pixel of the VOI's curved side in a section's view, placed
  // as the rectangle's corners are (false, zeroed, as above); and the
  // side's polyline from end a to end b through the control pixel.
  bool GetSectionCurvePoint(int16_t (&out)[2], int32_t view) const;
  static std::vector<HPoint> GetSectionCurveLine(HPoint control, HPoint a, HPoint b);

 private:
  const HVolumeRenderParaRec& m_rec;
  const HVolumeImgParaRec& m_image;
  const HVolumeCutHistory* m_cut = nullptr;
  const HVolumeSceneModel* m_model = nullptr;
  const HVolumeSceneAlgorithm* m_scene = nullptr;
  IVolumeRenderInterface* m_facade = nullptr;
  // The view's width, height and unit for a section view (false otherwise).
  bool SectionView(int32_t view, int32_t& width, int32_t& height, std::array<float, 3>& unit) const;
};
static_assert(IVolumeRenderQuery::kTextureWords * 4 == HVolumeTextureRecord::kBytes);

class HVolumeSectionArea;
class H3DRenderArea;
class HVolumeRenderImageView;

class HVolumeRenderImage : public HImg, public HFeParaReceiver {
 public:
  static constexpr int32_t kRenderImageId = VolumeRenderMail::kRenderImageId;
  static constexpr int32_t kZoomId = 3531, kViewDirectionId = 3542, kSceneSizeId = 3550;
  static constexpr int32_t kSettleMs = 500;
  // While level A turns, quick renders until it rests this long.
  static constexpr int32_t kQuickRenderMs = 1000;
  // facade and clock: the process-wide ones unless a test gives its own.
  HVolumeRenderImage(HObject* parent, IVolumeRenderInterface& facade, HOperationSystem::HMonotonicClock& clock,
                     int32_t id = kRenderImageId, HSectionPalette& palette = ProgramSectionPalette(),
                     HSectionPalette& texturePalette = ProgramTexturePalette());
  ~HVolumeRenderImage() override;
  const char* GetClassName() const override { return "HVolumeRenderImage"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  // What the parameter transmitter hands on: a command, a value query.
  void QueryPara(HImgParaQuery* query) override;
  void GetParaValue(HImgParaValue* value) override;
  // Trackball steps handed to the image: across turns the volume about its
  // vertical axis, up and down about its horizontal one; while the VOI is
  // adjusted in a section view they drag, size or bend it there. On the
  // screen the view finds hold the trackball and send the geometry mails.
  intptr_t RouteMailA(HMessage& record) override;

  int32_t GetImgType() const override { return 6; }
  void ClearDisplay() override {}
  // The volume area on the screen.
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void ApplyActive(bool active) override;
  void ApplyChildParameters() override { RefreshParameters(); }
  // The captured values taken from the live system anew, then every
  // parameter to its default.
  void ResetImage() override;
  // The body-mark blocks of the volume: kept with its cine (the 4D cine);
  // without one, a hand's sweep keeps them with the B cine it was made of,
  // and any other volume keeps none (a read gives no frame).
  void StoreCineBlock(int32_t index, const void* block) override;
  void LoadCineBlock(int32_t index, void* out) const override;
  // A captured value by its id; id 2300 hands a whole set, 24455 a list
  // (all stored, then each applied and told in its order).
  void SetParaValue(HImgParaValue* value) override;
  // The volume channel's front-end values, while the render display routes
  // them here (live): as values by id.
  void ReceiveFeParameter(const HFeParaRecord& record) override;

  void StartRendering();
  void StopRendering();
  bool IsRendering() const { return m_rendering; }
  // Every parameter stores and applies its value again.
  void RefreshParameters();
  // Every parameter to its default.
  void ResetParameters();
  // A kept record (the 4D cine's, or one read from a file) set through
  // each parameter, so that the engine renders it and readers see it.
  void LoadRenderRecord(const HVolumeRenderParaRec& record);
  // The VOI within a box set again over the volume it was captured in:
  // each point keeps its place within the box, so the VOI moves and scales
  // with the box across (x) and in depth (y); it never reaches past the
  // captured volume. A box without width or depth leaves the VOI.
  static HVolumeVoi RefitVoi(const HVolumeVoi& voi, const HVolumeRectF& captured, const HVolumeRectF& box);
  // The values of the capture this volume came from: a whole set kept, and
  // the live capture parameters' values read into one (what is not there
  // stays as it was).
  void ApplyImageParaSet(const HVolumeImgParaRec& set);
  void FillFromSystem(HVolumeImgParaRec& out);
  // The captured values into the facade's current volume data, the scan's
  // only when the record knows it; no render is started.
  void PushImageGeometry();
  // The sweep's type (a freehand volume's only; others tilt), angle and
  // range into a description.
  void WriteHandSweep(HVolumeDescription& d) const;
  // B's scan as a hand sweeps it; false when B has no usable scan.
  static bool HandSweepScan(HVolumeScanGeometry& out);
  // The B cine's frames as a hand's sweep leaves them: their lines,
  // samples and the frames themselves.
  static void FillHandRanges(HVolumeImgParaRec& out);
  // A hand's sweep ended outside the preview: the description becomes a
  // freehand volume's, with the sweep's values and B's scan (when there is
  // one, the answer).
  bool DescribeHandSweep();
  // One captured value, stored by id, into the description.
  void ApplyImagePara(int32_t id);
  // A captured value shown beside the volume, told by the transmitter.
  void TellImageParaChange(int32_t id);
  // The render geometry read and handed to the imaging core.
  HVolumeRenderGeometry SendRenderGeometry();
  // The captured geometry changed: the ROI and the render geometry handed
  // on, and the scene told the volume it now describes.
  void ApplySceneTransform();
  // Before a fit: the ROI to the facade (the volume data takes its clip
  // rectangle), then the render geometry to the imaging core.
  HVolumeRenderGeometry FitGeometry();
  // The ROI the volume was captured with (object 3477).
  HRoi& DataRoi() { return *m_roi; }
  // The ROI and the hand's sweep, whose runs of changes are one engine
  // operation each.
  const HVolumeDataClip& DataClip() const { return *m_dataClip; }
  const HVolumeImgParaRec& ImageRecord() const { return m_image; }
  // The trackball: turns the scene by the vector (degrees), a working copy
  // at once and the full scene once turning rests.
  void RotateView(const float degrees[3]);
  // A look at the volume: the scene with the user's turn, the zoom as a
  // fraction, the view direction and its rotation.
  struct HSceneSnapshot {
    HVolumeScene scene;
    std::array<float, 3> turn{};
    float zoom = 1.0F;
    int32_t viewDirection = 3, viewRotation = 0;
  };
  // The look kept for a 4D cine review (the cine hands one in, or takes it):
  // put back in one render; without one, the look the rendering started
  // with; without either, nothing. drop: the kept one goes.
  void SnapshotScene();
  void RestoreScene(bool drop);
  // The scene fitted again: zoom 100, the direction without the user's
  // turn, the sections' origin as it was first.
  void RefitView();
  // The ROI and the render geometry handed on; once the display asked for
  // it (the fit-on-start mail), the scene fitted to the volume the engine
  // holds.
  void FitScene();
  // Pixels per voxel of the fitted scene before the zoom (1 until a fit).
  float FitScale() const { return m_fitScale; }
  // The sides (voxels) of the volume the engine shows; before it holds
  // one, the largest it makes.
  std::array<int32_t, 3> ShownSides() const;
  void SetCineScene(const HSceneSnapshot* snapshot);
  bool GetCineScene(HSceneSnapshot& out) const;
  // The application's idle notice (mail 62).
  void OnIdle();
  // A view's colours were made anew: told while the image is shown.
  void TellColoursChanged();

  const HVolumeRenderParaRec& Record() const { return m_rec; }
  const HVolumeRenderImgQueryProxy& Proxy() const { return m_proxy; }
  const HVolumeScene& Scene() const { return m_model.Scene(); }
  bool IsSettling() const { return m_settle.IsRunning(); }
  bool IsQuickRendering() const { return m_quickRender.IsRunning(); }
  IVolumeRenderInterface& Facade() { return m_facade; }
  H3DZoomScaling& Zoom() { return *m_zoom; }
  HVolumeRenderViewDirection& ViewDirection() { return *m_direction; }
  HVolume3DTexture& Texture() { return *m_texture; }
  HVolumeImageRender& View(int32_t i) { return *m_views[static_cast<size_t>(i & 3)]; }
  HVolumeRenderLayoutting& Layoutting() { return *m_layoutting; }
  HVolumeSectionPseudoColor& SectionColour() { return *m_sectionColour; }
  HVolumeCutHistory& CutHistory() { return *m_cutHistory; }
  const HVolumeCutHistory& CutHistory() const { return *m_cutHistory; }
  HVolumeCutToolkit& CutToolkit() { return *m_cutToolkit; }
  // Coordinate systems A, B and C (kind 0 to 2).
  H3DCoordinatesSystem& CoordinateSystem(int32_t kind) { return *m_coords[static_cast<size_t>(kind < 0 || kind > 2 ? 0 : kind)]; }
  HVoi& Voi() { return *m_voi; }
  HVoiCamber& Camber() { return *m_camber; }
  HVoiSectionFrame& VoiFrame() { return *m_voiFrame; }
  HVolumeSectionFrame& SectionFrame() { return *m_sectionFrame; }
  // The section areas of the render view (section 1 to 3) while the image
  // renders and the section is shown; they show the VOI while it is
  // adjusted.
  HVolumeSectionArea* SectionArea(int32_t section) const;
  // The 3D view's area (with the VOI's marks while it is adjusted).
  H3DRenderArea* RenderArea3D() const;
  // The render view that keeps the areas, while it is there.
  HVolumeRenderImageView* RenderView() const;
  HVolumeSceneAlgorithm& SceneAlgorithm() { return m_sceneAlgm; }
  // The view's turn about each axis, in degrees from 0 to 360.
  void GetTurn(float (&out)[3]) const { std::copy(std::begin(m_turn), std::end(m_turn), out); }
  // The scene as an image file keeps it (its carried flag, its bytes);
  // shown again from such bytes, the volume is turned as the scene was
  // over the view direction in force (the rest the records give). False
  // for bytes that are no scene: nothing changes then.
  bool SaveScene(uint8_t& carried, std::vector<uint8_t>& bytes) const;
  bool ShowInScene(const std::vector<uint8_t>& bytes);
  // Section 0 to 2 moved by pixel deltas of its view.
  void MoveSection(int32_t section, const int32_t delta[3]);

  // The scene side of the controls (what the engine renders).
  void SetZoom(float factor);
  void SetViewDirection(int32_t direction, int32_t rotation);
  void SetSceneSize(int32_t width, int32_t height);

 private:
  // The scene side of the geometry: what the engine is to show follows the
  // VOI, its camber and coordinate system C.
  class HScene : public HVolumeSceneAlgorithm {
   public:
    explicit HScene(HVolumeRenderImage& image) : m_image(image) {}
    void SetZoom(float factor) override { m_image.SetZoom(factor); }
    void SetViewDirection(int32_t direction, int32_t rotation) override { m_image.SetViewDirection(direction, rotation); }
    void SetViewRotation(int32_t direction, int32_t rotation) override { m_image.SetViewDirection(direction, rotation); }
    // Every picture turns the one volume.
    void RotateRenderView(int32_t selection, const float degrees[3]) override;
    void SetSceneRenderSize(int32_t width, int32_t height) override { m_image.SetSceneSize(width, height); }
    void FitSceneToArea(const HVolumeRenderGeometry& geometry, const std::array<int32_t, 3>& sides, int32_t width,
                        int32_t height) override;
    void SetSceneTransform(const HVolumeRenderGeometry& geometry) override;
    void RotateVolume(const float increments[3]) override;
    void SetSectionCoordinateSystem(const H3DCoordinateSystem<float>& value) override;
    void SetVoi(const HVolumeVoi& voi) override;
    void SetVoiCamber(const H3DCoordinate<float>& camber) override;
    void MoveVoiInSection(int32_t section, const H3DCoordinate<float>& by) override;
    void SetVoiSectionState(int32_t state) override { m_voiSectionState = state; }
    std::array<float, 3> GetViewUnitSize(int32_t view) const override;
    std::array<int32_t, 3> GetShownSides() const override { return m_image.ShownSides(); }
    float GetRenderScale(const HVolumeRenderGeometry& geometry, float factor) const override;
    int32_t VoiSectionState() const { return m_voiSectionState; }

   private:
    // The image's scene changed by one edit, then handed to the engine.
    template <typename Edit>
    void Change(Edit edit);
    HVolumeRenderImage& m_image;
    int32_t m_voiSectionState = 1;
  };
  // The rotate mail: the parameter's high byte (and low byte) say which
  // coordinate system it turns.
  void RotateCoordinates(uint16_t param, const float* increments);
  // The section of the selected view while the VOI is adjusted there.
  HVoiSection* AdjustedVoiSection() const;
  // The VOI section mails: the high byte is the view whose section it is.
  void RouteVoiSection(HMessage& record);
  void PushScene(bool quick);
  void OnSceneSettled();
  // Level A changed with a volume shown: the engine renders quick pictures
  // (surface texture, or the second set) until level A rests, then the full
  // one.
  void BeginQuickRender();
  void OnQuickRenderStopped();
  bool Route(HMessage& record);
  bool Handle(HMessage& record);
  // A change the cuts of the shown volume do not survive (the VOI
  // adjustment switched on, the freehand quality changed): the user is
  // asked first, and the confirmation clears them. False when refused.
  bool CutsMayGoFor(const HMessage& record);
  void Store(const HVolumeParaNotice& notice);
  // The arrangement's shown areas and rectangles to the views.
  void ApplyArrangement(const HArrange& arrange);
  // The 3D view's marks follow the VOI while it is adjusted.
  void UpdateVoiMarks();
  void DropSectionAreas();

  IVolumeRenderInterface& m_facade;
  HVolumeSceneModel m_model;
  HScene m_sceneAlgm{*this};
  HVolumeRenderParaRec m_rec;
  HVolumeImgParaRec m_image;
  HVolumeRenderImgQueryProxy m_proxy{m_rec, m_image};
  H3DZoomScaling* m_zoom;
  HVolumeRenderViewDirection* m_direction;
  HFreehand3DImagingQualityLevel* m_freehandQuality;
  HVolume3DTexture* m_texture;
  HVolumeSceneRenderWidesweep* m_sceneSize;
  std::array<HVolumeImageRender*, 4> m_views{};
  HVolumeRenderLayoutting* m_layoutting;
  HVolumeSectionPseudoColor* m_sectionColour;
  HVolumeCutHistory* m_cutHistory;
  HVolumeCutToolkit* m_cutToolkit;
  HVolumeDataClip* m_dataClip;
  HRoi* m_roi;
  HVolumeFreehandSwing* m_swingType;
  HVolumeFreehandSwing* m_swingAngle;
  HVolumeFreehandSwing* m_swingRange;
  std::array<H3DCoordinatesSystem*, 3> m_coords{};
  HVoi* m_voi;
  HVoiCamber* m_camber;
  HVoiCurver* m_curver;
  HVoiSectionFrame* m_voiFrame;
  HVolumeSectionFrame* m_sectionFrame;
  // Whether the VOI is being adjusted, the slice marks shown and their
  // style: their readers ask them by mail.
  HVolumeRenderAdjutingVoi* m_adjustingVoi;
  HVolumeRenderShowSliceMark* m_showSliceMark;
  HVolumeRenderSliceMarkStyle* m_sliceMarkStyle;
  HOperationStopMonitor m_settle;
  HOperationStopMonitor m_quickRender;
  bool m_quickTexture = false;
  // The base turn of the view direction and rotation, and the user's turn on
  // top of it (degrees about x, y, z).
  float m_base[3] = {0.0F, 0.0F, 0.0F};
  float m_turn[3] = {0.0F, 0.0F, 0.0F};
  bool m_rendering = false;
  bool m_fitOnStart = false;
  // Set while the auto rotation drives the scene: every turn renders in full.
  bool m_externalScene = false;
  std::unique_ptr<HSceneSnapshot> m_cineScene;
  // The look the rendering started with.
  std::unique_ptr<HSceneSnapshot> m_savedScene;
  HSceneSnapshot TakeSnapshot() const;
  // The whole look in one render.
  void ApplySnapshot(const HSceneSnapshot& snapshot);
  // What the trackball does to the adjusted VOI: 0 drags, 1 sizes, 2 bends.
  int32_t m_voiFactor = 0;
  // The fitted scene's scale, which the zoom multiplies: the volume seen
  // whole in the 3D view, as large as it fits (1 until the scene is fitted).
  // The fit follows the 3D view's size, the view direction and the volume
  // the engine takes after the fit (sides unknown: as large as the engine
  // makes one).
  float m_fitScale = 1.0F;
  bool m_fitted = false;
  // Until the engine holds another volume than the fit saw (or a start
  // without a fit), the fit waits for it.
  bool m_fitAwaitsVolume = false;
  std::array<int32_t, 3> m_fitSides{};
  int32_t m_fitArea[2] = {0, 0};
  // The engine's voxel over the voxel the fit saw, by which the fitted
  // scale follows a volume made anew of another geometry (1 at a fit).
  float m_voxelRatio = 1.0F;
  // Told of another geometry, the scene waits for the engine's next other
  // volume (other sides or voxel than these) to keep its millimetres.
  bool m_transformAwaitsVolume = false;
  float m_transformVoxel = 0.0F;
  std::array<int32_t, 3> m_transformSides{};
  // The fit taken again for the view as it now is; true when it changed.
  bool UpdateFit();
  // The scene fitted to the image area's top-left quarter (the 3D view's
  // size takes over once it has one).
  void FitToQuarter(const HVolumeRenderGeometry& geometry);
};
