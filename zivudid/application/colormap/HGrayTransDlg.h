#pragma once
// The gray curve dialog ("Gray Curve") over the current B image, the M
// trace, the anatomical M strip or a spectrum: the image's gray map as a
// curve through nine points, its gamma (remap) and rejection, a reset to
// linear; every change shows on the picture at once, and Cancel gives back
// the map, the two values and the picture's palette as they were at
// opening. For a user who may change
// the stored maps it stores the curve (Save, Save As) and, over the frozen B
// picture, shows the picture's gray histogram and a band of its levels in
// colour. The editor opens it when its function is pressed.
#include <array>
#include <cstdint>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HMGrayMap.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

class HButton;
class HCheckBox;
class HComboBox;
class HEditText;
class HGrayMapSaveAsDlg;
class HGrayTransGraph;
class HHistGraphForCurve;
class HLabel;

// Which image's gray map a curve dialog edits: the image's transmitter, the
// mails of its map record and the change its curve is published under, the
// dialog's id, and whether the picture's palette is the engine's B record
// (the anatomical M strip draws its map itself from the edited record).
// numberMail answers which of the image's maps is shown, storeRow is the
// row of the gray-map store its maps are stored in, and histogram whether
// the frozen picture's gray histogram can be shown under the curve.
struct HGrayCurveMode {
  int32_t transmitter;
  int32_t curveMail, rejectionMail, gammaMail, curveChange;
  int32_t dialogId;
  bool enginePalette;
  int32_t numberMail = 0;
  int32_t storeRow = 0;
  bool histogram = false;
};
inline constexpr HGrayCurveMode kBGrayCurve{B_TRANSMITTER_ID,      IMG_MAIL_GRAY_CURVE,   IMG_MAIL_GRAY_REJECTION,
                                            IMG_MAIL_GRAY_GAMMA,   IMG_CHANGE_GRAY_CURVE, 3792,
                                            true,                  kBPostProcMode.numberMail, 0,
                                            true};
// The rendered volume's sections: B's mails and B's dialog, through the
// render image's transmitter; the section colour builds the sections'
// table from the edited map itself.
inline constexpr HGrayCurveMode kVolumeSectionGrayCurve{
    VolumeRenderMail::kRenderTransmitterId, kBGrayCurve.curveMail, kBGrayCurve.rejectionMail, kBGrayCurve.gammaMail,
    kBGrayCurve.curveChange,                kBGrayCurve.dialogId,  false, kBGrayCurve.numberMail};
inline constexpr HGrayCurveMode kAMGrayCurve{AM_IMAGE_TRANSMITTER_ID, AM_MAIL_GRAY_CURVE, AM_MAIL_GRAY_REJECTION,
                                             AM_MAIL_GRAY_GAMMA, AM_CHANGE_GRAY_CURVE, 3889, false,
                                             kAMPostProcMode.numberMail};
// The M trace, which draws its map itself: its maps are stored in the 2-D
// row with B's.
inline constexpr HGrayCurveMode kMGrayCurve{M_TRANSMITTER_ID,      kMGrayCurveMails.curveMail,
                                            kMGrayCurveMails.rejectMail, kMGrayCurveMails.remapMail,
                                            kMGrayCurveMails.curveTarget, 3793, false,
                                            HMGrayMap::kMailId,    kMGrayCurveMails.storeRow};
// The PW and the CW spectrum, whose images draw their maps themselves.
inline constexpr HGrayCurveMode kPwGrayCurve{PW_TRANSMITTER_ID,        kPwGrayCurveMails.curveMail,
                                             kPwGrayCurveMails.rejectMail, kPwGrayCurveMails.remapMail,
                                             kPwGrayCurveMails.curveTarget, 3901, false,
                                             kPwPostProcMode.numberMail, kPwGrayCurveMails.storeRow};
inline constexpr HGrayCurveMode kCwGrayCurve{CW_TRANSMITTER_ID,        kCwGrayCurveMails.curveMail,
                                             kCwGrayCurveMails.rejectMail, kCwGrayCurveMails.remapMail,
                                             kCwGrayCurveMails.curveTarget, 3910, false,
                                             kCwPostProcMode.numberMail, kCwGrayCurveMails.storeRow};
// The PW spectrum in its tissue mode: the same transmitter, the tissue maps.
inline constexpr HGrayCurveMode kTvdGrayCurve{PW_TRANSMITTER_ID,        kTvdGrayCurveMails.curveMail,
                                              kTvdGrayCurveMails.rejectMail, kTvdGrayCurveMails.remapMail,
                                              kTvdGrayCurveMails.curveTarget, 3903, false,
                                              kTVDPostProcMode.numberMail, kTvdGrayCurveMails.storeRow};

// What the dialog edits, through the image's transmitter: the map record
// (the 256 curve bytes, the rejection and the gamma) and the palette the
// picture is drawn with.
class HGrayCurveTarget {
 public:
  explicit HGrayCurveTarget(const HGrayCurveMode& mode) : m_mode(mode) {}
  struct Record {
    std::array<uint8_t, 256> curve{};
    int32_t rejection = 0;
    int32_t gamma = 0;
  };
  const HGrayCurveMode& Mode() const { return m_mode; }
  // False when no image answers.
  bool Read(Record& out) const;
  void SetCurve(const uint8_t* curve) const;
  void SetRejection(int32_t value) const;
  void SetGamma(int32_t value) const;
  void ResetToLinear() const;
  int32_t Rejection() const;
  int32_t Gamma() const;
  // Shows the picture with the palette the image drew from its edited map
  // (a frozen picture too).
  void ApplyPalette() const;
  // The shown map stored under the record's number; false when the store
  // took nothing.
  bool Store(const HGrayMapSaveRecord& record) const;
  // The echo levels start..end of the picture in colour over its map
  // (colour 0: none), drawn again at once.
  void ShowBand(uint32_t colour, int32_t start, int32_t end) const;
  // Which of the image's maps is shown (0 when it does not say).
  int32_t ShownMapNumber() const;
  // The engine's palette of the B picture; an image that draws its map
  // itself has none to keep (true, all zero) and takes nothing back.
  bool ReadPalette(std::array<uint32_t, 256>& out) const;
  void WritePalette(const std::array<uint32_t, 256>& palette) const;

 private:
  intptr_t Ask(int32_t mail, uint16_t op, intptr_t data) const;
  HGrayCurveMode m_mode;
};

// The B picture's target, as the program's other parts ask it.
class HBGrayCurveTarget {
 public:
  static constexpr int32_t kTransmitter = kBGrayCurve.transmitter;
  static constexpr int32_t kCurveMail = kBGrayCurve.curveMail;
  static constexpr int32_t kRejectionMail = kBGrayCurve.rejectionMail;
  static constexpr int32_t kGammaMail = kBGrayCurve.gammaMail;
  static constexpr int32_t kCurveChange = kBGrayCurve.curveChange;
  using Record = HGrayCurveTarget::Record;
  static bool Read(Record& out) { return B().Read(out); }
  static void SetCurve(const uint8_t* curve) { B().SetCurve(curve); }
  static void SetRejection(int32_t value) { B().SetRejection(value); }
  static void SetGamma(int32_t value) { B().SetGamma(value); }
  static void ResetToLinear() { B().ResetToLinear(); }
  static void ApplyPalette() { B().ApplyPalette(); }
  static bool ReadPalette(std::array<uint32_t, 256>& out) { return B().ReadPalette(out); }
  static void WritePalette(const std::array<uint32_t, 256>& palette) { B().WritePalette(palette); }

 private:
  static HGrayCurveTarget B() { return HGrayCurveTarget(kBGrayCurve); }
};

// Numbers 0 to 255, never empty, no minus sign anywhere.
class HGrayTransValueVerifier : public HIntVerifier {
 public:
  HGrayTransValueVerifier() : HIntVerifier(0, 255) { SetAllowEmpty(false); }
  bool IsCharValid(char c) override { return c != '-' && HIntVerifier::IsCharValid(c); }
  bool IsTextValid(const char* text) override;
  HEditCtrlVerifier* Clone() const override { return new HGrayTransValueVerifier(*this); }
};

class HGrayTransDlg : public HBaseDialog {
 public:
  static constexpr int32_t kId = kBGrayCurve.dialogId;
  enum : int32_t {
    kCurveGraph = 16465,
    kLinear = 16466,
    kRejectionCombo = 16471,
    kGammaCombo = 16472,
    kXEdit = 16473,
    kYEdit = 16474,
    kHistogramGraph = 16468,
    kHistogramBox = 16467,
    kSave = 16470,
    kSaveAs = 16478,
    kSaveAsDialog = 16479,
    kStartEdit = 16475,
    kEndEdit = 16476,
    kPseudoColourCombo = 16477,
  };
  static constexpr int32_t kWidth = 212, kHeight = 340;
  // With the store's keys; with the histogram under the curve.
  static constexpr int32_t kStoreHeight = 440, kHistogramHeight = 685;
  // The colours a band of gray levels may be shown in, by the pseudo-colour
  // entry ("Off" first).
  static constexpr uint32_t kBandColours[] = {0, 0x620000, 0x006200, 0x000062, 0x626200};
  // What the store's keys need: the imaging root's answer, from the
  // logged-in user's right.
  static constexpr int32_t kStoreRightQuery = 25226;
  static constexpr int32_t kControlLevels[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

  // The B picture's dialog unless another image's mode is given.
  HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const HGrayCurveMode& mode = kBGrayCurve);
  ~HGrayTransDlg() override;
  const char* GetClassName() const override { return "HGrayTransDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  HGrayTransGraph* GetGraph() const { return m_graph; }
  HEditText* GetXEdit() const { return m_x; }
  HEditText* GetYEdit() const { return m_y; }
  HComboBox* GetGammaCombo() const { return m_gamma; }
  HComboBox* GetRejectionCombo() const { return m_rejection; }
  bool IsInitialised() const { return m_initialised; }
  // The map number Save stores under (0: the shown map has none).
  int32_t GetCurrentMapNumber() const { return m_currentNumber; }
  HButton* GetSaveButton() const { return m_save; }
  HButton* GetSaveAsButton() const { return m_saveAs; }
  HCheckBox* GetHistogramBox() const { return m_histogramBox; }
  HHistGraphForCurve* GetHistogram() const { return m_histogram; }
  // The Save As dialog while it runs.
  HGrayMapSaveAsDlg* GetSaveAsDialog() const { return m_saveAsDialog; }
  HComboBox* GetPseudoColourCombo() const { return m_pseudoColour; }
  HEditText* GetStartEdit() const { return m_start; }
  HEditText* GetEndEdit() const { return m_end; }
  // The histogram's source: the frozen picture as it stood when the box was
  // offered (screen rows of 1368 pixels).
  const std::vector<uint32_t>& GetHistogramSource() const { return m_source; }
  // The image's rectangle the histogram counts.
  void GetHistogramRegion(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;

 private:
  void Build();
  void BuildStoreKeys();
  void Initialise(const uint8_t* curve);
  void OnPointChanged(int32_t index, intptr_t data);
  void CommitX();
  void CommitY();
  void CommitLevels();
  void ShowHistogram();
  void HideHistogram();
  void RecomputeHistogram(const uint8_t* curve);
  // The band of the level edits in the chosen colour while the histogram
  // is shown.
  void ApplyPseudoColour();
  bool BandChosen() const;
  // The curve's levels under the number (0: Save As asks for one).
  void SaveUnder(int32_t number);
  HLabel* AddLabel(int32_t x, int32_t y, int32_t width, int32_t height, const char* text);

  HGrayCurveTarget m_target;
  HGrayTransGraph* m_graph = nullptr;
  HEditText* m_x = nullptr;
  HEditText* m_y = nullptr;
  HComboBox* m_gamma = nullptr;
  HComboBox* m_rejection = nullptr;
  bool m_initialised = false;
  bool m_loadDefaults = false;
  int32_t m_currentNumber = 0;
  HButton* m_save = nullptr;
  HButton* m_saveAs = nullptr;
  HCheckBox* m_histogramBox = nullptr;
  HHistGraphForCurve* m_histogram = nullptr;
  HEditText* m_start = nullptr;
  HEditText* m_end = nullptr;
  HComboBox* m_pseudoColour = nullptr;
  std::vector<HLabel*> m_histogramLabels;
  std::vector<uint32_t> m_source;
  HGrayMapSaveAsDlg* m_saveAsDialog = nullptr;
};

// "Save Cur Gray Map As": the number of the mode's store the curve is
// stored under, one of the maps the store holds.
class HGrayMapSaveAsDlg : public HBaseDialog {
 public:
  static constexpr int32_t kWidth = 212, kHeight = 120;
  static constexpr int32_t kNumberCombo = 16480;
  // record: the caller's, whose levels are stored and whose number OK sets.
  HGrayMapSaveAsDlg(int32_t id, int32_t x, int32_t y, int32_t currentNumber, const HGrayCurveMode& mode,
                    HGrayMapSaveRecord& record);
  const char* GetClassName() const override { return "HGrayMapSaveAsDlg"; }
  void OnOK() override;
  HComboBox* GetNumberCombo() const { return m_number; }
  // Whether the store took the curve at OK.
  bool Stored() const { return m_stored; }

 private:
  HGrayCurveTarget m_target;
  HGrayMapSaveRecord& m_record;
  HComboBox* m_number = nullptr;
  bool m_stored = false;
};

// Opens the dialog over the mode's current image (B unless given) and runs
// it; on Cancel the map record and the palette of before come back. The
// result is the dialog's.
intptr_t RunGrayCurveDialog(const HGrayCurveMode& mode = kBGrayCurve);

// The object the gray-curve functions address: the B picture's open mail
// opens its dialog (over the rendered volume's sections when the data
// names their transmitter), or the M trace's while the trace is shown and
// the controls act on it; the trace's, the anatomical M strip's and the
// spectra's open theirs.
class HGrayCurveEditor : public HObject {
 public:
  static constexpr int32_t kObjectId = GRAY_CURVE_EDITOR_ID;
  explicit HGrayCurveEditor(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HGrayCurveEditor"; }
  void OnMail(HMessage& record) override;

 private:
  // Whether the M link's image is shown and the controls act on it.
  bool TraceControlled();
};
