#pragma once
// The comment board: the area over the image where comments are typed and
// placed, with the menu manager that offers the comment library. This is the
// board's typing core: the comment being typed, its commit and end, the
// position the board remembers for the text cursor, and the keys that type.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HGraphObject.h"

constexpr int32_t COMMENT_BOARD_ID = 2900;

// The comment menu manager; the comment library's menus hang on it.
class HCommentMenu : public HObject {
 public:
  explicit HCommentMenu(HObject* parent) : HObject(parent, HObject::AutoId{}) {}
  const char* GetClassName() const override { return "HCommentMenu"; }
};

// A group over the image area: it has no area of its own, so the image
// shows through wherever no comment stands.
class HCommentBoard : public HGraphGroup {
 public:
  HCommentBoard(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                HCommentMenu* menu, int32_t kind);
  const char* GetClassName() const override { return "HCommentBoard"; }

  // The comment being typed (none when no comment is open).
  const std::string* GetTypedComment() const { return m_typing ? &m_typed : nullptr; }
  // The typed comment joins the placed ones; an empty one is dropped.
  void CommitTyped();
  // Closes the comment being typed without placing it.
  void EndEditing();
  const std::vector<std::string>& GetComments() const { return m_comments; }
  // Where the text cursor last stood on the board, (0, 0) when nowhere yet.
  void GetRememberedPosition(int32_t& x, int32_t& y) const {
    x = m_rememberedX;
    y = m_rememberedY;
  }
  void SetRememberedPosition(int32_t x, int32_t y) {
    m_rememberedX = x;
    m_rememberedY = y;
  }
  // Printable characters open or extend the typed comment, Backspace takes
  // its last character back, Enter places it.
  void OnKey(HMessage& key) override;
  HCommentMenu* GetMenu() const { return m_menu; }
  int32_t GetBoardKind() const { return m_kind; }

 private:
  HCommentMenu* m_menu;  // not owned
  int32_t m_kind;
  bool m_typing = false;
  std::string m_typed;
  std::vector<std::string> m_comments;
  int32_t m_rememberedX = 0, m_rememberedY = 0;
};
