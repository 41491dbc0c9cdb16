#include "zivudid/application/preset/HCaliperPromptTable.h"

#include <iterator>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {
const struct {
  const char* key;
  const char* prompt;
} kCaliperPrompts[] = {
    {"HCrossDrawerState1 Switch", "[Set] End point of the first line;[Update] Switch"},
    {"HDistCrossDrawerState2 Switch", "[Set] Start point of the second line;[Update] Switch"},
    {"HDistCrossDrawerState3 Switch", "[Set] End point of the second line;[Update] Switch"},
    {"HAreaCrossDrawerState2 Switch", "[Set] Start point of the second line;[Update] Switch"},
    {"HAreaCrossDrawerState3 Switch", "[Set] End point of the second line;[Update] Switch"},
    {"HEllipseDrawerState1 Switch", "[Set] End point of fixed axis;[Update] Switch"},
    {"HEllipseDrawerState2 Switch", "[Set] Confirm;[Update] Switch"},
    {"HMVDctDrawerState1 Switch", "[Set] End point;[Update] Switch"},
    {"HParallelDrawerState Switch", "[Set] Next point;[Update] Switch"},
    {"HParallelDrawerState1 Switch", "[Set] Next point;[Update] Switch"},
    {"HTwoAnchorDrawerState1 Switch", "[Set] End point;[Update] Switch"},
    {"HDrawerSegmentState0 cancel", "[Set] finished;short press [Clear] cancel last operation"},
};
}  // namespace

CaliperPromptTable::CaliperPromptTable() {
  // emplace keeps a key's first prompt.
  for (const auto& p : kCaliperPrompts) m_prompts.emplace(p.key, Translate(p.prompt));
}

const char* CaliperPromptTable::Find(const char* key) const {
  if (!key) return nullptr;
  const auto at = m_prompts.find(key);
  return at == m_prompts.end() ? nullptr : at->second;
}
