#pragma once
// The dialog in which the user names a new item of their own for a
// measured value and picks the application package it belongs to (the
// result window's "New"). The board family's lays out its controls, offers
// the packages in their fixed order with the exam's package chosen, and
// refuses an empty name, one with "[", "]" or "*" and one already taken.
// Application thread only.
#include <cstdint>

#include "zivudid/framework/widgets/HBaseDialog.h"

class HButton;
class HComboBox;
class HEditText;
class HLabel;

class HCustomNewItemDialog : public HBaseDialog {
 public:
  using HBaseDialog::HBaseDialog;
  const char* GetClassName() const override { return "HCustomNewItemDialog"; }
  // The package chosen; 0 here.
  virtual int32_t GetAppRegion() { return 0; }
  // The name typed; none here.
  virtual const char* GetItemName() { return nullptr; }
};

class HKT30CustomNewItemDialog : public HCustomNewItemDialog {
 public:
  static constexpr int32_t kOkId = 32768, kCancelId = 32769, kPackageLabelId = 32770, kNameLabelId = 32771,
                           kNameId = 32772, kPackageId = 32773;
  static constexpr int32_t kWidth = 291, kHeight = 159;
  // operationId: the operation the new item goes under; read at OK.
  HKT30CustomNewItemDialog(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                           const int32_t* operationId);
  const char* GetClassName() const override { return "HKT30CustomNewItemDialog"; }
  void OnChildMail(HChildMessage& record) override;
  // Ends with OK only for a name the checks take; the name box keeps the
  // focus either way.
  void OnOK() override;
  int32_t GetAppRegion() override;
  const char* GetItemName() override;
  // Whether the name may be the new item's: not empty, no "[", "]" or "*",
  // not taken by an item that is not the operation's own (each refusal
  // says why in a warning box).
  bool AcceptsName(const char* name) const;

  HComboBox* PackageBox() const { return m_packages; }
  HEditText* NameBox() const { return m_name; }

 private:
  void Layout();
  void FillPackages();

  const int32_t* m_operationId;
  HComboBox* m_packages = nullptr;
  HEditText* m_name = nullptr;
};
