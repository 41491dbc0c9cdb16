#pragma once
// The comment and body-mark preset stores, shared and per exam mode, and the
// proxy through which the comment components reach the current exam mode's
// comments. The libraries themselves come with the annotation components;
// until then each block holds key and version.
#include "zivudid/component/presetframework/HPlainDataServer.h"

class HCommentPresetCommonSvr : public HPlainDataServer {
 public:
  HCommentPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
      : HPlainDataServer(parent, objectId, serverId, "CommentPreset", "Comment\\", "Comment.PSD") {
    Load();
  }
};

class HBodyMarkPresetCommonSvr : public HPlainDataServer {
 public:
  HBodyMarkPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
      : HPlainDataServer(parent, objectId, serverId, "BodyMark Exam Preset", "BodyMark\\", "BodyMark.PSD") {
    Load();
  }
};

class HCommentPresetSvrEx : public HPlainDataServer {
 public:
  HCommentPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId)
      : HPlainDataServer(parent, objectId, serverId, "CommentPreset", "Comment\\", "Comment.PSD"), m_examMode(examModeId) {
    Load();
  }
  int32_t GetExamModeId() const { return m_examMode; }

 private:
  int32_t m_examMode;
};

class HBodyMarkPresetSvrEx : public HPlainDataServer {
 public:
  HBodyMarkPresetSvrEx(HObject* parent, int32_t objectId, int32_t serverId, int32_t examModeId)
      : HPlainDataServer(parent, objectId, serverId, "BodyMark Exam Preset", "BodyMark\\", "BodyMark.PSD"),
        m_examMode(examModeId) {
    Load();
  }
  int32_t GetExamModeId() const { return m_examMode; }

 private:
  int32_t m_examMode;
};

// Hands every mail to the store it points at; the exam-mode manager re-points
// it when another exam mode becomes current.
class HCommentPresetProxy : public HObject {
 public:
  HCommentPresetProxy(HObject* parent, int32_t objectId, HObject* target) : HObject(parent, objectId), m_target(target) {}
  void SetTarget(HObject* target) { m_target = target; }
  HObject* GetTarget() const { return m_target; }
  void OnMail(HMessage& record) override {
    if (m_target) m_target->OnMail(record);
  }

 private:
  HObject* m_target;  // not owned
};
