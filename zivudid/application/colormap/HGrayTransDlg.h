#pragma once
// The gray curve dialog ("Gray Curve") over the current B image: the
// image's gray map as a curve through nine points, its gamma (remap) and
// rejection, a reset to linear; every change shows on the picture at once,
// and Cancel gives back the map, the two values and the picture's palette
// as they were at opening. The editor (object 3792) opens it when its
// function is pressed.
#include <array>
#include <cstdint>

#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"

class HComboBox;
class HEditText;
class HGrayTransGraph;

// What the dialog edits, through the current B image's transmitter: the
// map record (the 256 curve bytes, the rejection and the gamma) and the
// palette the engine draws the picture with.
class HBGrayCurveTarget {
 public:
  static constexpr int32_t kTransmitter = B_TRANSMITTER_ID;
  static constexpr int32_t kCurveMail = IMG_MAIL_GRAY_CURVE;
  static constexpr int32_t kRejectionMail = IMG_MAIL_GRAY_REJECTION;
  static constexpr int32_t kGammaMail = IMG_MAIL_GRAY_GAMMA;
  static constexpr int32_t kCurveChange = IMG_CHANGE_GRAY_CURVE;
  struct Record {
    std::array<uint8_t, 256> curve{};
    int32_t rejection = 0;
    int32_t gamma = 0;
  };
  // False when no B image answers.
  static bool Read(Record& out);
  static void SetCurve(const uint8_t* curve);
  static void SetRejection(int32_t value);
  static void SetGamma(int32_t value);
  static void ResetToLinear();
  // Shows the picture with the palette the image drew from its edited map
  // (a frozen picture too).
  static void ApplyPalette();
  static bool ReadPalette(std::array<uint32_t, 256>& out);
  static void WritePalette(const std::array<uint32_t, 256>& palette);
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
  static constexpr int32_t kId = 3792;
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

  HGrayTransDlg(HObject* parent, int32_t id, int32_t x, int32_t y);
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

  HGrayTransGraph* m_graph = nullptr;
  HEditText* m_x = nullptr;
  HEditText* m_y = nullptr;
  HComboBox* m_gamma = nullptr;
  HComboBox* m_rejection = nullptr;
  bool m_initialised = false;
  bool m_loadDefaults = false;
};

// Opens the dialog over the current B image and runs it; on Cancel the map
// record and the palette of before come back. The result is the dialog's.
intptr_t RunGrayCurveDialog();

// The object the gray-curve function addresses.
class HGrayCurveEditor : public HObject {
 public:
  static constexpr int32_t kObjectId = GRAY_CURVE_EDITOR_ID;
  explicit HGrayCurveEditor(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HGrayCurveEditor"; }
  void OnMail(HMessage& record) override;
};
