#pragma once
// Borrowing the soft-key bar: the applicant packs a package of key specs,
// the navigation ids and a name into a request for the bar; releasing the
// request gives the bar back to its previous owner. A dialog base turns up
// to five of its buttons into soft keys while it is shown.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HSoftKeyIds.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HMultiViewDialog.h"

class HMultiButtonPackageSpec;

class HMultiButtonResApplicant : public HResourceApplicant {
 public:
  explicit HMultiButtonResApplicant(HObject* owner) : HResourceApplicant(owner, SOFTKEY_BAR_ID) {}

  using HResourceApplicant::Apply;
  // Each call sends a request that carries a copy of the package (the
  // caller keeps its own) and answers the bar's answer: 1 when the request
  // owns the bar afterwards.
  intptr_t Apply(const HMultiButtonPackageSpec* package, const char* name, uint16_t value, int16_t priority);
  intptr_t ApplyWithIds(const HMultiButtonPackageSpec* package, const int32_t* ids, int32_t idCount, int32_t index,
                        uint16_t value, int32_t priority);
  virtual intptr_t UpdateIds(const HMultiButtonPackageSpec* package, const int32_t* ids, int32_t idCount,
                             int32_t index, uint16_t value);
  virtual intptr_t UpdateName(const HMultiButtonPackageSpec* package, const char* name, uint16_t value);

 private:
  intptr_t Send(int32_t mailId, MultiButtonResUserInfo& record);
  void Fill(MultiButtonResUserInfo& record, const HMultiButtonPackageSpec* package, uint16_t value);
};

// Function ids and mails of the five dialog soft keys, by position 1..5.
constexpr int32_t DIALOG_KEY_FIRST_FUNCTION = 49298;
constexpr int32_t DIALOG_KEY_FIRST_MAIL = 1295;
constexpr int32_t DIALOG_KEY_COUNT = 5;
constexpr int32_t DIALOG_KEY_REGISTER = 2557;

class HMultiButtonResDialog : public HMultiViewDialog {
 public:
  using HMultiViewDialog::HMultiViewDialog;
  ~HMultiButtonResDialog() override;
  const char* GetClassName() const override { return "HMultiButtonResDialog"; }
  void OnChildNotify(HChildMessage& record) override;
  void Show() override;
  void Hide() override;

  bool IsSoftKeyMode() const { return m_softKeyMode; }
  HMultiButtonResApplicant* GetApplicant() const { return m_applicant.get(); }
  // Soft keys of the dialog's own, by function id in bar order: the bar
  // carries them while the dialog is shown. Their function items are the
  // dialog's to provide.
  void SetSoftKeys(std::vector<int32_t> functionIds) { m_ownKeys = std::move(functionIds); }
  const std::vector<int32_t>& GetSoftKeys() const { return m_ownKeys; }

 private:
  void ApplyForBar(const std::vector<int32_t>& functionIds);
  static constexpr const char* kCaptions[DIALOG_KEY_COUNT] = {"(1)", "(2)", "(3)", "(4)", "(5)"};
  bool m_softKeyMode = false;
  std::unique_ptr<HMultiButtonResApplicant> m_applicant;
  std::vector<HFuncItem> m_items;
  std::vector<int32_t> m_ownKeys;
};

// A dialog button that a soft key can press.
class HDialogMultiButton : public HButton {
 public:
  HDialogMultiButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HDialogMultiButton"; }
  void OnMail(HMessage& record) override;
  using HButton::SetPosition;
  // Positions 1..5; any other is ignored.
  void SetPosition(int32_t n);
  int32_t GetMailId() const { return m_mailId; }
  int32_t GetKeyPosition() const { return m_position; }

 private:
  int32_t m_mailId = -1;
  int32_t m_position = -1;
};
