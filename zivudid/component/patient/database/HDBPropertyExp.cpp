/*
 * Collects grouping, ordering, HAVING and limits and renders them as the tail of a SELECT. The Add
 * calls fill fixed-size lists from the front, so the first empty entry marks the end of a list and
 * Render stops there. GetText is Render into the object's own buffer.
 */
#include "zivudid/component/patient/database/HDBPropertyExp.h"

#include "zivudid/component/patient/database/HQueryExpression.h"

// Both lists get their full size here and never grow. m_capacity must stay declared before them,
// because members are initialised in declaration order.
HDBPropertyExp::HDBPropertyExp(int32_t capacity)
    : m_capacity(capacity > 0 ? capacity : 0), m_order(m_capacity), m_group(m_capacity, nullptr) {}

void HDBPropertyExp::AddGroupBy(const char* column) {
  for (auto& g : m_group) {
    if (!g) {
      g = column;
      return;
    }
  }
}

void HDBPropertyExp::AddOrder(const char* column, const char* collation, int32_t mode) {
  for (auto& e : m_order) {
    if (!e.column) {
      e = {column, collation, mode};
      return;
    }
  }
}

bool HDBPropertyExp::Render(HSqlParams& params, std::string& out) const {
  std::string text;
  // Text and parameters are built in copies, so a refusal, from 256 characters on, leaves both of
  // the caller's objects untouched.
  HSqlParams local = params;
  if (!m_group.empty() && m_group[0]) {
    text += " GROUP BY ";
    for (size_t i = 0; i < m_group.size() && m_group[i]; ++i) {
      if (i) text += ',';
      text += m_group[i];
    }
  }
  if (m_having) {
    text += " HAVING ";
    m_having->RenderTree(local, text);
  }
  if (!m_order.empty() && m_order[0].column) {
    text += " ORDER BY ";
    for (size_t i = 0; i < m_order.size() && m_order[i].column; ++i) {
      if (i) text += ',';
      text += m_order[i].column;
      if (m_order[i].mode == ORDER_ASC) text += " ASC";
      if (m_order[i].mode == ORDER_DESC) text += " DESC";
      if (m_order[i].mode == ORDER_COLLATE) {
        text += " COLLATE ";
        text += m_order[i].collation ? m_order[i].collation : "";
      }
    }
  }
  if (m_limit > 0) text += " LIMIT " + std::to_string(m_limit);
  if (m_offset > 0) text += " OFFSET " + std::to_string(m_offset);
  if (text.size() > kMaxText) return false;
  out += text;
  params = std::move(local);
  return true;
}

const char* HDBPropertyExp::GetText(int32_t firstParam) {
  HSqlParams params;
  params.next = firstParam > 0 ? firstParam : 1;
  // The returned pointer aims into m_text and goes stale at the next GetText.
  m_text.clear();
  return Render(params, m_text) ? m_text.c_str() : nullptr;
}
