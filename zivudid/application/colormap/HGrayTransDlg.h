#pragma once
// The gray curve dialog ("Gray Curve") over the current B image or the
// anatomical M strip: the image's gray map as a curve through nine points,
// its gamma (remap) and rejection, a reset to linear; every change shows on
// the picture at once, and Cancel gives back the map, the two values and
// the picture's palette as they were at opening. The editor opens it when
// its function is pressed.
#include <array>
#include <cstdint>

#include "zivudid/component/VolumeImaging/HVolumeRenderMails.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

class HComboBox;
class HEditText;
class HGrayTransGraph;

// Which image's gray map a curve dialog edits: the image's transmitter, the
// mails of its map record and the change its curve is published under, the
// dialog's id, and whether the picture's palette is the engine's B record
// (the anatomical M strip draws its map itself from the edited record).
struct HGrayCurveMode {
  int32_t transmitter;
  int32_t curveMail, rejectionMail, gammaMail, curveChange;
  int32_t dialogId;
  bool enginePalette;
};
inline constexpr HGrayCurveMode kBGrayCurve{B_TRANSMITTER_ID, IMG_MAIL_GRAY_CURVE, IMG_MAIL_GRAY_REJECTION,
                                            IMG_MAIL_GRAY_GAMMA, IMG_CHANGE_GRAY_CURVE, 3792, true};
// The rendered volume's sections: B's mails and B's dialog, through the
// render image's transmitter; the section colour builds the sections'
// table from the edited map itself.
inline constexpr HGrayCurveMode kVolumeSectionGrayCurve{
    VolumeRenderMail::kRenderTransmitterId, kBGrayCurve.curveMail, kBGrayCurve.rejectionMail, kBGrayCurve.gammaMail,
    kBGrayCurve.curveChange,                kBGrayCurve.dialogId,  false};
inline constexpr HGrayCurveMode kAMGrayCurve{AM_IMAGE_TRANSMITTER_ID, AM_MAIL_GRAY_CURVE, AM_MAIL_GRAY_REJECTION,
                                             AM_MAIL_GRAY_GAMMA, AM_CHANGE_GRAY_CURVE, 3889, false};
// The PW and the CW spectrum, whose images draw their maps themselves.
inline constexpr HGrayCurveMode kPwGrayCurve{PW_TRANSMITTER_ID,        kPwGrayCurveMails.curveMail,
                                             kPwGrayCurveMails.rejectMail, kPwGrayCurveMails.remapMail,
                                             kPwGrayCurveMails.curveTarget, 3901, false};
inline constexpr HGrayCurveMode kCwGrayCurve{CW_TRANSMITTER_ID,        kCwGrayCurveMails.curveMail,
                                             kCwGrayCurveMails.rejectMail, kCwGrayCurveMails.remapMail,
                                             kCwGrayCurveMails.curveTarget, 3910, false};
// The PW spectrum in its tissue mode: the same transmitter, the tissue maps.
inline constexpr HGrayCurveMode kTvdGrayCurve{PW_TRANSMITTER_ID,        kTvdGrayCurveMails.curveMail,
                                              kTvdGrayCurveMails.rejectMail, kTvdGrayCurveMails.remapMail,
                                              kTvdGrayCurveMails.curveTarget, 3903, false};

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
  };
  static constexpr int32_t kWidth = 212, kHeight = 340;
  static constexpr int32_t kControlLevels[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};

  // The B picture's dialog unless another image's mode is given.
  HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y, const HGrayCurveMode& mode = kBGrayCurve);
  ~HGrayTransDlg() override;
  const char* GetClassName() const override { return "HGrayTransDlg"; }
  void OnMail(HMessage& record) override;
  void OnChildMail(HChildMessage& record) override;

  HGrayTransGraph* GetGraph() const { return m_graph; }
  HEditText* GetXEdit() const { return m_x; }
  HEditText* GetYEdit() const { return m_y; }
  HComboBox* GetGammaCombo() const { return m_gamma; }
  HComboBox* GetRejectionCombo() const { return m_rejection; }
  bool IsInitialised() const { return m_initialised; }

 private:
  void Build();
  void Initialise(const uint8_t* curve);
  void OnPointChanged(int32_t index, intptr_t data);
  void CommitX();
  void CommitY();

  HGrayCurveTarget m_target;
  HGrayTransGraph* m_graph = nullptr;
  HEditText* m_x = nullptr;
  HEditText* m_y = nullptr;
  HComboBox* m_gamma = nullptr;
  HComboBox* m_rejection = nullptr;
  bool m_initialised = false;
  bool m_loadDefaults = false;
};

// Opens the dialog over the mode's current image (B unless given) and runs
// it; on Cancel the map record and the palette of before come back. The
// result is the dialog's.
intptr_t RunGrayCurveDialog(const HGrayCurveMode& mode = kBGrayCurve);

// The object the gray-curve functions address: the B picture's open mail
// opens its dialog (over the rendered volume's sections when the data
// names their transmitter), the anatomical M strip's opens the strip's.
class HGrayCurveEditor : public HObject {
 public:
  static constexpr int32_t kObjectId = GRAY_CURVE_EDITOR_ID;
  explicit HGrayCurveEditor(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HGrayCurveEditor"; }
  void OnMail(HMessage& record) override;
};
