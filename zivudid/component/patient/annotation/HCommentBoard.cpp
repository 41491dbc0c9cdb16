#include "zivudid/component/patient/annotation/HCommentBoard.h"

namespace {
constexpr int32_t kBackspace = 8, kEnter = 13;
}  // namespace

HCommentBoard::HCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                             HCommentMenu* menu, int32_t kind)
    : HGraphGroup(parent, id, x, y, width, height), m_menu(menu), m_kind(kind) {}

void HCommentBoard::CommitTyped() {
  if (m_typing && !m_typed.empty()) m_comments.push_back(m_typed);
  EndEditing();
}

void HCommentBoard::EndEditing() {
  m_typing = false;
  m_typed.clear();
}

void HCommentBoard::OnKey(HMessage& key) {
  const int32_t code = key.param & 0xff, modifiers = key.param >> 8;
  if (code == kEnter) {
    CommitTyped();
  } else if (code == kBackspace) {
    if (!m_typed.empty()) m_typed.pop_back();
  } else if ((modifiers & ~1) == 0 && code >= 32 && code < 127) {
    m_typing = true;
    m_typed.push_back(static_cast<char>(code));
  }
}
