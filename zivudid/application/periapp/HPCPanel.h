#pragma once
// The control-panel object (object 10). It owns the panel's logical panel and
// pumps it on mail 0x404c; without panel hardware it reads no reports, and
// raw records come from the window's keyboard and mouse instead.
#include <cstdint>
#include <vector>

#include "zivudid/framework/arch/HLogicalPanel.h"
#include "src/kernel/HObject.h"

// The function item of a character or key typed on the window.
constexpr int32_t WINDOW_CHARACTER_ITEM = 0x8003;
// Makes the window's characters reach the holder of the focus.
void RegisterWindowCharacterItem();

// Besides the panel's own records it takes the window's: pointer records go
// to the mouse manager, the wheel to the main knob, keys through the
// function-item catalogue.
class KavrinLogicalPanel : public HLogicalPanel {
 public:
  void MapToUiRecord(const HStandardKio& record) override;
};

class HPCPanel : public HObject, public HAbstractPanel {
 public:
  explicit HPCPanel(HObject* parent);
  ~HPCPanel() override;
  void OnMail(HMessage& record) override;

  void Open() override {}
  void Close() override {}
  void Reset() override {}
  void Configure() override {}
  void SetKeyLight(int32_t key, int32_t value) override;
  bool ReadReport() override { return false; }
  void Spare1() override {}
  void Spare2() override {}

 private:
  std::vector<HKeyPair> m_keyTable;
};
