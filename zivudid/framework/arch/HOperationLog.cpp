#include "zivudid/framework/arch/HOperationLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {

struct KeyName {
  int32_t code;
  const char* text;
};

const KeyName kKeyNames[] = {
    {8, "Backspace"},        {127, "Delete"},           {13, "Enter"},
    {10, "Insert#02"},       {32, "Space"},             {9, "Tab"},
    {25, "Male Symbol"},     {26, "Female Symbol"},     {144, "Up Arrow"},
    {145, "Down Arrow"},     {146, "Right Arrow"},      {147, "Left Arrow"},
    {14, "Up Symbol"},       {15, "Down Symbol"},       {16, "Left Symbol"},
    {17, "Right Symbol"},    {18, "Down-left Symbol"},  {19, "Down-right Symbol"},
    {20, "Up-left Symbol"},  {21, "Up-right Symbol"},   {4, "Ctrl"},
    {2, "Alt"},              {1, "Shift"},              {3, "Alt + Shift"},
    {5, "Ctrl + Shift"},     {6, "Ctrl + Alt"},         {7, "Ctrl + Alt + Shift"},
};

const char* const kActionNames[] = {"Down", "Up", "Click", "Double Click", "Inc/Dec", "Set Value"};

const char* ActionName(int32_t action) {
  return action >= 0 && action < static_cast<int32_t>(sizeof kActionNames / sizeof *kActionNames)
             ? kActionNames[action]
             : "";
}

}  // namespace

HOperationLog::HOperationLog() { std::memset(m_line, 0, sizeof m_line); }

const char* HOperationLog::GetKeyName(int32_t code) {
  for (const KeyName& row : kKeyNames)
    if (row.code == code) return Translate(row.text);
  return nullptr;
}

void HOperationLog::Append(const char* text) {
  if (!text) return;
  size_t used = std::strlen(m_line);
  size_t room = sizeof m_line - 1 - used;
  size_t n = std::strlen(text);
  if (n > room) n = room;
  std::memcpy(m_line + used, text, n);
  m_line[used + n] = '\0';
}

void HOperationLog::AppendFormat(const char* format, ...) {
  char piece[kLineSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(piece, sizeof piece, format, args);
  va_end(args);
  Append(piece);
}

void HOperationLog::BeginLine(int32_t itemId) {
  m_line[0] = '\0';
  const char* label = nullptr;
  switch (itemId) {
    case OPLOG_ITEM_MOUSE_MOVE:
      label = "Mouse Move";
      break;
    case OPLOG_ITEM_INPUT_CHAR:
    case OPLOG_ITEM_INPUT_CHAR2:
      label = "Input Character";
      break;
    case OPLOG_ITEM_LEFT_BUTTON:
      label = "Mouse Left Button";
      break;
    case OPLOG_ITEM_RIGHT_BUTTON:
      label = "Mouse Right Button";
      break;
    default:
      break;
  }
  if (label) {
    AppendFormat("%x[%s]\t", static_cast<uint32_t>(itemId), label);
    return;
  }
  HFuncItem item;
  GetFuncItemCatalog().Find(item, itemId);
  if (item.id != FUNC_ITEM_NOT_FOUND && !item.name.empty())
    AppendFormat("%x[%s]\t", static_cast<uint32_t>(itemId), item.name.c_str());
  else if (item.id == FUNC_ITEM_NOT_FOUND && itemId == FUNC_ITEM_NOT_FOUND)
    AppendFormat("%x[%s]\t", static_cast<uint32_t>(itemId), "dialog funcitem");
  else
    AppendFormat("%x[%s]\t", static_cast<uint32_t>(itemId), "No Name");
}

void HOperationLog::Log(const HStandardUi& record) {
  if (record.itemId == OPLOG_ITEM_MOUSE_MOVE) {
    m_pendingX += static_cast<int16_t>(record.value & 0xFFFF);
    m_pendingY += static_cast<int16_t>((record.value >> 16) & 0xFFFF);
    return;
  }
  WritePendingMove();
  FormatRecord(record);
}

void HOperationLog::WritePendingMove() {
  if (m_pendingX == 0 && m_pendingY == 0) return;
  BeginLine(OPLOG_ITEM_MOUSE_MOVE);
  AppendFormat("\t%+d\t%+d\r\n", m_pendingX, m_pendingY);
  WriteLine();
  m_pendingX = 0;
  m_pendingY = 0;
}

void HOperationLog::FormatRecord(const HStandardUi& record) {
  BeginLine(record.itemId);
  Append(ActionName(record.action));
  AppendValue(record);
  Append("\r\n");
  WriteLine();
}

void HOperationLog::AppendValue(const HStandardUi& record) {
  switch (record.itemId) {
    case OPLOG_ITEM_INPUT_CHAR:
    case OPLOG_ITEM_INPUT_CHAR2: {
      Append("\t[");
      int32_t character = record.value & 0xFF;
      if (const char* name = GetKeyName(character)) {
        Append(name);
      } else {
        char typed[2] = {static_cast<char>(character), '\0'};
        Append(typed);
      }
      if (const char* modifier = GetKeyName((record.value >> 8) & 0xFF)) {
        Append(" + ");
        Append(modifier);
      }
      Append("]");
      return;
    }
    case OPLOG_ITEM_LEFT_BUTTON:
    case OPLOG_ITEM_RIGHT_BUTTON:
      if (const char* modifier = GetKeyName(record.value & 0xFF)) {
        Append("\t");
        Append(modifier);
      }
      return;
    default:
      if (record.action == UI_INC_DEC || record.action == UI_SET_VALUE) AppendFormat("\t%+d", static_cast<int32_t>(record.value));
  }
}

void HOperationLog::AppendPackedSliderValue(int32_t value) {
  auto v = static_cast<uint32_t>(value);
  AppendFormat("\t%u: %u,%u,%u,%u", v >> 28, (v >> 21) & 0x7F, (v >> 14) & 0x7F, (v >> 7) & 0x7F, v & 0x7F);
}
