#pragma once
// The operation log: one readable line per user operation, built from the UI
// records of the logical panels {item id, action, value}. Typed characters
// and modifier keys are spelled out, and runs of pointer moves are summed
// into one line written before the next other record. Where the lines go is
// the subclass's business (WriteLine).
#include <cstdint>

#include "src/kernel/HInputQueues.h"
#include "zivudid/framework/arch/HUICenter.h"

enum HOperationLogItem : int32_t {
  OPLOG_ITEM_INPUT_CHAR = UI_ITEM_CHARACTER,
  OPLOG_ITEM_LEFT_BUTTON = UI_ITEM_LEFT_BUTTON,
  OPLOG_ITEM_RIGHT_BUTTON = UI_ITEM_RIGHT_BUTTON,
  OPLOG_ITEM_MOUSE_MOVE = UI_ITEM_POINTER_MOVE,
  OPLOG_ITEM_INPUT_CHAR2 = UI_ITEM_CHARACTER2,
};

class HOperationLog : public HUiLog {
 public:
  static constexpr int32_t kLineSize = 100;  // a line is cut at 99 characters

  HOperationLog();
  ~HOperationLog() override = default;

  void Log(const HStandardUi& record) override;
  // Writes the finished line buffer out.
  virtual void WriteLine() = 0;
  virtual void FormatRecord(const HStandardUi& record);
  virtual void AppendValue(const HStandardUi& record);

  // The translated name of a key or modifier code, or none.
  static const char* GetKeyName(int32_t code);
  const char* GetLine() const { return m_line; }

 protected:
  // Appends as much of text as fits.
  void Append(const char* text);
  void AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void BeginLine(int32_t itemId);
  // The packed slider value of the application's slider item: "\t%d: %d,%d,%d,%d"
  // from bits 28-31, 21-27, 14-20, 7-13 and 0-6.
  void AppendPackedSliderValue(int32_t value);

 private:
  void WritePendingMove();

  char m_line[kLineSize];
  int32_t m_pendingX = 0;
  int32_t m_pendingY = 0;
};
