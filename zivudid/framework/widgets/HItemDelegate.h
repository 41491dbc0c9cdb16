#pragma once
// Item delegates decide for the cells of an item view whether they paint a
// cell themselves, whether and with which editor a cell is edited, and how
// the value travels between the model and the editor. The plain delegate
// paints nothing and edits nothing; the item delegate edits a cell as text,
// the spin-box delegate as a number. A view owns its delegates.
#include <cstdint>

#include "zivudid/framework/simulator/HRegion.h"

class HEditCtrlVerifier;
class HFontDescriptor;
class HModelIndex;
class HPainter;
class HWidget;

// The per-cell record handed to painting.
struct HItemStyleOption {
  enum State : uint32_t { StateCurrent = 0x08, StateSelected = 0x40, StateHover = 0x800 };

  HRect itemRect;
  HRect markRect;
  uint8_t hasChildren = 0;
  uint32_t state = 0;
  uint8_t elideText = 1;
  uint32_t textColour = 0;
  uint32_t backColour = 0;
  HFontDescriptor* font = nullptr;
  int32_t listMode = 1;
  int16_t style = 2;
  int32_t textAlignment = 0;
  int32_t option = 1;
};

class HAbstractDelegate {
 public:
  HAbstractDelegate() = default;
  virtual ~HAbstractDelegate() = default;

  // False: the view's painter draws the cell.
  virtual bool Paint(HPainter& painter, const HModelIndex& index, const HItemStyleOption& option) { return false; }
  virtual bool IsEditable() { return false; }
  // The rectangle is in the view's coordinates; none means no edit.
  virtual HWidget* CreateEditor(HWidget* parent, int32_t id, const HRect& rect, const HModelIndex& index) {
    return nullptr;
  }
  // Writes the editor's text back, then deletes the editor.
  virtual bool DestroyEditor(const HModelIndex& index, HWidget* editor);
  virtual void SetEditorData(const HModelIndex& index, HWidget* editor);
  virtual HAbstractDelegate* Clone() { return new HAbstractDelegate; }
  // The edited text goes back in the kind the cell holds; a text that does
  // not fit that kind (letters in a number cell) is not written.
  virtual void SetModelData(const HModelIndex& index, HWidget* editor);

  // Deletes the editor without writing anything back: the model it would
  // write to is gone or emptied.
  static void DiscardEditor(HWidget* editor);

 protected:
  HAbstractDelegate(const HAbstractDelegate&) = default;
  HAbstractDelegate& operator=(const HAbstractDelegate&) = delete;
};

class HItemDelegate : public HAbstractDelegate {
 public:
  HItemDelegate() = default;
  HItemDelegate(const HItemDelegate& other);
  ~HItemDelegate() override;
  HItemDelegate& operator=(const HItemDelegate&) = delete;

  bool IsEditable() override { return true; }
  HWidget* CreateEditor(HWidget* parent, int32_t id, const HRect& rect, const HModelIndex& index) override;
  HAbstractDelegate* Clone() override { return new HItemDelegate(*this); }

  // The delegate owns the verifier; every editor gets a copy.
  void SetVerifier(HEditCtrlVerifier* verifier);
  HEditCtrlVerifier* GetVerifier() const { return m_verifier; }
  void SetMaxTextLength(int32_t n) { m_maxLength = n; }
  int32_t GetMaxTextLength() const { return m_maxLength; }

 private:
  HEditCtrlVerifier* m_verifier = nullptr;
  int32_t m_maxLength = 64;
};

class HSpinBoxItemDelegate : public HItemDelegate {
 public:
  HSpinBoxItemDelegate() = default;
  HSpinBoxItemDelegate(const HSpinBoxItemDelegate&) = default;
  HSpinBoxItemDelegate& operator=(const HSpinBoxItemDelegate&) = delete;

  HWidget* CreateEditor(HWidget* parent, int32_t id, const HRect& rect, const HModelIndex& index) override;
  HAbstractDelegate* Clone() override { return new HSpinBoxItemDelegate(*this); }

  void SetStep(float step) { m_step = step; }
  void SetRange(float minimum, float maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
  }
  void SetWrap(bool wrap) { m_wrap = wrap; }

 private:
  float m_step = 1.0f;
  float m_minimum = 0.0f;
  float m_maximum = 100.0f;
  bool m_wrap = false;
};
