#include "zivudid/framework/arch/HChangeBatch.h"

namespace {
HChangeBatchStep g_begin = nullptr;
HChangeBatchStep g_end = nullptr;
}  // namespace

void SetChangeBatchSteps(HChangeBatchStep begin, HChangeBatchStep end) {
  g_begin = begin;
  g_end = end;
}

// The end that belongs to the begin: an owner installed inside the batch
// does not end a batch it never began.
HChangeBatchScope::HChangeBatchScope() {
  if (!g_begin) return;
  g_begin();
  m_end = g_end;
}

HChangeBatchScope::~HChangeBatchScope() {
  if (m_end) m_end();
}
