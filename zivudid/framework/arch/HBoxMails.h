#pragma once
// How a box reaches the common-dialog manager (object 45): the box calls of
// any thread send these mails with a box record, and the widget toolkit's
// manager shows the box and answers with a dialog result.
#include <cstdint>
#include <cstring>

constexpr int32_t COMMON_DLG_MANAGER_ID = 45;

enum HCommonDlgMail : int32_t {
  COMMON_DLG_MAIL_WARNING = 0x4062,  // data: MUFBoxInfo*, taken over
  COMMON_DLG_MAIL_ERROR = 0x4063,    // data: MUFBoxInfo*, taken over
  COMMON_DLG_MAIL_CONFIRM = 0x4064,  // data: MUFBoxInfo*, left to the sender
};

// Results of a modal dialog.
constexpr intptr_t DLG_RESULT_OK = 0x4001;
constexpr intptr_t DLG_RESULT_CANCEL = 0x4002;

// The box record: caption, text, first (confirming) and second (refusing)
// button text, each an owned copy or none.
class MUFBoxInfo {
 public:
  MUFBoxInfo(const char* caption, const char* text, const char* first, const char* second)
      : m_caption(Copy(caption)), m_text(Copy(text)), m_first(Copy(first)), m_second(Copy(second)) {}
  virtual ~MUFBoxInfo() {
    delete[] m_caption;
    delete[] m_text;
    delete[] m_first;
    delete[] m_second;
  }
  MUFBoxInfo(const MUFBoxInfo&) = delete;
  MUFBoxInfo& operator=(const MUFBoxInfo&) = delete;

  const char* GetCaption() const { return m_caption; }
  const char* GetText() const { return m_text; }
  const char* GetFirstButtonText() const { return m_first; }
  const char* GetSecondButtonText() const { return m_second; }

 private:
  static char* Copy(const char* s) {
    if (!s) return nullptr;
    size_t n = std::strlen(s) + 1;
    char* c = new char[n];
    std::memcpy(c, s, n);
    return c;
  }
  char* m_caption;
  char* m_text;
  char* m_first;
  char* m_second;
};
