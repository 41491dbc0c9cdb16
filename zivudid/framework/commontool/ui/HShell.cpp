#include "zivudid/framework/commontool/ui/HShell.h"

#include <atomic>
#include <cctype>
#include <memory>

#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
std::atomic<bool> g_serviceShell{false};
constexpr int32_t kExitId = -1, kClearId = -2;
}  // namespace

void SetServiceShellAllowed(bool allowed) { g_serviceShell = allowed; }
bool IsServiceShellAllowed() { return g_serviceShell; }

HShellCommandManager& HShellCommandManager::Instance() {
  static HShellCommandManager registry;
  return registry;
}

namespace {
bool SameNameAnyCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

void HShellCommandManager::Register(const std::string& name, HShellCommandFactory factory, bool serviceOnly,
                                     const char* usage) {
  m_entries.push_back(Entry{name, std::move(factory), serviceOnly, usage ? usage : ""});
}

void HShellCommandManager::Unregister(const std::string& name) {
  std::erase_if(m_entries, [&](const Entry& e) { return SameNameAnyCase(e.name, name); });
}

const HShellCommandManager::Entry* HShellCommandManager::Find(const std::string& name) const {
  for (const Entry& e : m_entries)
    if (SameNameAnyCase(e.name, name)) return &e;
  return nullptr;
}

const char* HShellCommandManager::GetUsage(const std::string& name) const {
  const Entry* e = Find(name);
  return e ? e->usage : nullptr;
}

std::vector<std::string> HShellCommandManager::GetCommandNames() const {
  std::vector<std::string> names;
  for (const Entry& e : m_entries) names.push_back(e.name);
  return names;
}

HShellCommand* CreateShellCommand(const char* line) {
  const std::string text = line ? line : "";
  size_t i = 0;
  while (i < text.size() && IsWhiteSpace(text[i])) ++i;
  size_t end = i;
  while (end < text.size() && !IsWhiteSpace(text[end])) ++end;
  const std::string name = text.substr(i, end - i);
  while (end < text.size() && IsWhiteSpace(text[end])) ++end;
  const HShellCommandManager::Entry* entry = name.empty() ? nullptr : HShellCommandManager::Instance().Find(name);
  if (!entry) return new UInvalidCommand;
  if (entry->serviceOnly && !IsServiceShellAllowed()) return new UInvalidCommand;
  HShellCommand* command = entry->factory ? entry->factory(text.substr(end)) : nullptr;
  return command ? command : new UInvalidCommand;
}

// ----------------------------------------------------------------- console

bool HGUIConsole::PreTranslateMail(HMessage& record) {
  if (record.mailId == 3) {
    const int32_t code = record.param & 0xFF, mods = (record.param >> 8) & 0xFF;
    if (code == KEY_ENTER) {
      EndDialog(DIALOG_OK);
      return true;
    }
    if (code == 'z' && mods == KEY_MOD_CTRL) {
      EndDialog(DIALOG_CANCEL);
      return true;
    }
  }
  return HBaseDialog::PreTranslateMail(record);
}

bool HGUIConsole::ReadCommand(const char* prompt, std::string& line) {
  SetPrompt(prompt);
  if (DoModal() != DIALOG_OK) return false;
  line = ReadLine();
  return true;
}

HVirtualConsole::HVirtualConsole(HObject* parent, int32_t x, int32_t y, int32_t width, int32_t height)
    : HGUIConsole(parent, x, y, width, height) {
  HCtrlAbstractFactory* f = GetFactory();
  m_prompt = f->CreateLabel(this, 0, 2, 2, width - 104, 20);
  HButton* clear = f->CreateButton(this, kClearId, width - 104, 2, 50, 20);
  clear->SetText(Translate("Clear"));
  clear->SetFocusableFlag(false);
  HButton* exit = f->CreateButton(this, kExitId, width - 54, 2, 50, 20);
  exit->SetText(Translate("Exit"));
  exit->SetFocusableFlag(false);
  m_input = f->CreateEditText(this, 0, 2, 24, width - 4, 20);
  m_output = f->CreateEditBox(this, 0, 2, 46, width - 4, height - 48);
  if (m_output) {
    m_output->SetMaxLines(80);
    m_output->SetFocusableFlag(false);
  }
  SetInitialFocus(m_input);
}

void HVirtualConsole::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kExitId) {
    OnCancel();
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kClearId) {
    if (m_output) m_output->SetText("");
    return;
  }
  HGUIConsole::OnChildMail(record);
}

void HVirtualConsole::AddHistory(const std::string& text) {
  if (m_count < kHistory) {
    if (m_count > 0) m_end = (m_end + 1) % kHistory;
    m_history[m_end] = text;
    ++m_count;
    return;
  }
  m_start = (m_start + 1) % kHistory;
  m_end = (m_end + 1) % kHistory;
  m_history[m_end] = text;
}

std::string HVirtualConsole::ReadLine() {
  const std::string line = m_input && m_input->GetText() ? m_input->GetText() : "";
  if (m_output) m_output->AppendParagraph(line.c_str());
  RepaintWidget();
  AddHistory(line);
  return line;
}

void HVirtualConsole::SetPrompt(const char* text) {
  m_prompt->SetText(text);
  RepaintWidget();
  m_position = m_count;
}

void HVirtualConsole::Print(const char* text) {
  const std::string all = text ? text : "";
  size_t start = 0;
  for (;;) {
    const size_t nl = all.find('\n', start);
    if (m_output) m_output->AppendParagraph(all.substr(start, nl == std::string::npos ? std::string::npos : nl - start).c_str());
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (m_input) m_input->SetText("");
  RepaintWidget();
}

bool HVirtualConsole::PreTranslateMail(HMessage& record) {
  if (record.mailId == 3) {
    const int32_t code = record.param & 0xFF;
    if (code == KEY_UP) {
      if (--m_position >= 0) {
        m_input->SetText(HistoryEntry(m_position).c_str());
      } else {
        m_position = 0;
      }
      return true;
    }
    if (code == KEY_DOWN) {
      if (++m_position < m_count) {
        m_input->SetText(HistoryEntry(m_position).c_str());
      } else {
        m_input->SetText("");
        m_position = m_count;
      }
      return true;
    }
  }
  return HGUIConsole::PreTranslateMail(record);
}

// ------------------------------------------------------------------- shell

HShell::~HShell() { delete m_console; }

void HShell::Run() {
  if (!IsServiceShellAllowed()) return;
  OpenConsole();
  if (!m_console) return;
  std::string line;
  while (m_console->ReadCommand(GetPrompt().c_str(), line)) {
    std::unique_ptr<HShellCommand> command(ParseCommand(line.c_str()));
    m_console->Print(command->Execute().c_str());
  }
  CloseConsole();
  m_console = nullptr;
}
