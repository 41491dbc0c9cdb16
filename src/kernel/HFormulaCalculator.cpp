#include "src/kernel/HFormulaCalculator.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "src/kernel/HProgramEnd.h"
#include "zivudid/framework/commontool/HStringList.h"

namespace {

std::vector<HConstDesc>& Constants() {
  static std::vector<HConstDesc> list;
  return list;
}

const HOperatorRow kOperators[COprandHandler::kRowCount] = {
    {0, 0, "@"}, {2, 2, "+"}, {2, 2, "-"}, {3, 2, "*"},  {3, 2, "/"}, {3, 2, "%"},
    {3, 2, "MOD"}, {4, 2, "^"}, {5, 1, "+"}, {5, 1, "-"}, {10, 0, "("}, {1, 0, ")"}};

constexpr double kPiDeg = 3.1415926;

bool IsOperatorChar(char c) {
  return c == '%' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '^';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Values that are not values: above 1e15, or not a number at all.
bool Bad(double v) { return !(v <= 1e15); }

// Decimal text to double in the C locale whatever the process locale is.
double ParseNumber(const std::string& text) {
  static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
  locale_t old = uselocale(c);
  double v = std::strtod(text.c_str(), nullptr);
  uselocale(old);
  return v;
}

float ReduceDegrees(float x, float period) {
  float r = x - period * std::trunc(x / period);
  if (r < 0) r += period;
  return r;
}

float Radians(float x) { return x / 180.0f * static_cast<float>(kPiDeg); }

// ----------------------------------------------------- standard functions

class HUnaryFunc : public HFunctionDef {
 public:
  using Fn = float (*)(float);
  HUnaryFunc(const char* name, Fn fn) : HFunctionDef(name, 1), m_fn(fn) {}
  float Compute(const float* v) const override { return m_fn(v[0]); }

 private:
  Fn m_fn;
};

float FnSin(float x) {
  if (!std::isfinite(x)) return kNoValue;
  float r = ReduceDegrees(x, 360.0f);
  if (r == 0 || r == 180) return 0.0f;
  if (r == 90) return 1.0f;
  if (r == 270) return -1.0f;
  if (r == 30 || r == 150) return 0.5f;
  if (r == 210 || r == 330) return -0.5f;
  return static_cast<float>(std::sin(static_cast<double>(Radians(r))));
}
float FnCos(float x) {
  if (!std::isfinite(x)) return kNoValue;
  float r = ReduceDegrees(x, 360.0f);
  if (r == 90 || r == 270) return 0.0f;
  if (r == 0) return 1.0f;
  if (r == 180) return -1.0f;
  if (r == 60 || r == 300) return 0.5f;
  if (r == 120 || r == 240) return -0.5f;
  return static_cast<float>(std::cos(static_cast<double>(Radians(r))));
}
float FnTan(float x) {
  if (!std::isfinite(x)) return kNoValue;
  float r = ReduceDegrees(x, 180.0f);
  if (r == 90) return kNoValue;
  if (r == 0 || r == 180) return 0.0f;
  if (r == 45) return 1.0f;
  if (r == 135) return -1.0f;
  return static_cast<float>(std::tan(static_cast<double>(Radians(r))));
}
float FnAtan(float x) {
  if (x == 1) return 45.0f;
  if (x == -1) return -45.0f;
  return static_cast<float>(std::atan(static_cast<double>(x)) / kPiDeg * 180.0);
}
float FnLog(float x) { return x <= 0 ? kNoValue : static_cast<float>(std::log10(static_cast<double>(x))); }
float FnLn(float x) { return x <= 0 ? kNoValue : static_cast<float>(std::log(static_cast<double>(x))); }
float FnExp(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }
float FnSqrt(float x) { return x < 0 ? kNoValue : static_cast<float>(std::sqrt(static_cast<double>(x))); }
float FnAbs(float x) { return std::fabs(x); }
float FnSqr(float x) { return x < 0 ? kNoValue : x * x; }

class HVariadicFunc : public HFunctionDef {
 public:
  enum Op { kMax, kMin, kAvg };
  HVariadicFunc(const char* name, int16_t minCount, Op op) : HFunctionDef(name, 2), m_min(minCount), m_op(op) {}
  int16_t GetMinParamCount() const override { return m_min; }
  bool IsVariadic() const override { return true; }
  float Compute(const float* v) const override {
    int32_t n = ArgCount();
    if (n <= 0) return kNoValue;
    float r = v[0];
    float sum = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
      if (m_op == kMax) r = std::max(r, v[i]);
      if (m_op == kMin) r = std::min(r, v[i]);
      sum += v[i];
    }
    return m_op == kAvg ? sum / static_cast<float>(n) : r;
  }

 private:
  int16_t m_min;
  Op m_op;
};

class HPowFunc : public HFunctionDef {
 public:
  HPowFunc() : HFunctionDef("POW", 2) {}
  float Compute(const float* v) const override {
    return static_cast<float>(std::pow(static_cast<double>(v[1]), static_cast<double>(v[0])));
  }
};

// Summed by the evaluator itself; a call that reaches Compute has no summand.
class HXigmaFunc : public HFunctionDef {
 public:
  HXigmaFunc() : HFunctionDef("XIGMA", 3) {}
  float Compute(const float*) const override { return kNoValue; }
};

// Asked name cut to 8 characters, a-z in upper case.
void CatalogueName(const char* name, char out[9]) {
  int i = 0;
  for (; i < 8 && name && name[i]; ++i) {
    char c = name[i];
    out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  }
  out[i] = '\0';
}

HProgramSlot<HFunctionManager>& ManagerSlot() {
  static HProgramSlot<HFunctionManager> instance;
  return instance;
}

// Sum terms evaluated per top-level evaluation, and the longest index range
// of one sum, so that a formula typed with a huge range (or nested sums)
// ends instead of running for hours.
constexpr int32_t kTermBudget = 10000;
constexpr int64_t kMaxSumRange = 1000000;
thread_local int32_t g_depth = 0;
thread_local int32_t g_termsLeft = 0;

}  // namespace

// ------------------------------------------------------------- HVarTable

const HVarTable::Entry* HVarTable::Find(const char* name) const {
  auto it = std::lower_bound(m_index.begin(), m_index.end(), name,
                             [](const Entry& e, const char* n) { return std::strcmp(e.name.c_str(), n) < 0; });
  if (it != m_index.end() && it->name == name) return &*it;
  return nullptr;
}

int32_t HVarTable::Declare(const char* name) {
  if (const Entry* e = Find(name)) return e->slot;
  if (Count() >= kMaxVariables) return -1;
  int32_t slot = 0;
  while (m_slots[slot].used) ++slot;
  m_slots[slot].used = true;
  m_slots[slot].record = HValueRecord();
  auto it = std::lower_bound(m_index.begin(), m_index.end(), name,
                             [](const Entry& e, const char* n) { return std::strcmp(e.name.c_str(), n) < 0; });
  m_index.insert(it, Entry{name, slot + 1});
  return slot + 1;
}

int32_t HVarTable::SetValue(const char* name, float value) {
  if (!name) return -1;
  int32_t slot = Declare(name);
  if (slot < 0) return -1;
  HValueRecord& r = m_slots[slot - 1].record;
  if (r.kind == HValueRecord::kDeclared) {
    r.kind = HValueRecord::kScalar;
    r.count = 1;
  }
  if (r.kind == HValueRecord::kScalar) r.value = value;
  return slot;
}

int32_t HVarTable::SetArray(const char* name, int32_t count, const float* values) {
  if (!name) return -1;
  int32_t slot = Declare(name);
  if (slot < 0) return -1;
  if (count < 0 || (count > 0 && !values)) return slot;
  HValueRecord& r = m_slots[slot - 1].record;
  if (r.kind == HValueRecord::kScalar) return slot;
  r.kind = HValueRecord::kArray;
  r.count = count;
  r.array.assign(values, values + count);
  return slot;
}

bool HVarTable::GetValue(const char* name, HValueRecord& out) const {
  if (!name) return false;
  for (const HConstDesc& c : Constants()) {
    if (std::strcmp(c.name, name) == 0) {
      out = HValueRecord();
      out.kind = HValueRecord::kScalar;
      out.count = 1;
      out.value = c.value;
      return true;
    }
  }
  const Entry* e = Find(name);
  if (!e) return false;
  out = m_slots[e->slot - 1].record;
  return true;
}

bool HVarTable::IsDefined(const char* name) const {
  HValueRecord r;
  return GetValue(name, r);
}

bool HVarTable::IsArray(const char* name) const {
  HValueRecord r;
  return GetValue(name, r) && r.kind == HValueRecord::kArray;
}

float HVarTable::GetConstant(const char* name) {
  for (const HConstDesc& c : Constants())
    if (name && std::strcmp(c.name, name) == 0) return c.value;
  return kNoValue;
}

bool HVarTable::IsConstant(const char* name) {
  for (const HConstDesc& c : Constants())
    if (name && std::strcmp(c.name, name) == 0) return true;
  return false;
}

void HCalculator::RegisterConstant(const char* name, float value) {
  if (!name) return;
  HConstDesc d{};
  std::strncpy(d.name, name, 7);
  d.name[7] = '\0';
  d.value = value;
  // Compared by the stored (cut) name, so that registering a long name again
  // replaces its value instead of adding a twin that can never be found.
  for (HConstDesc& c : Constants()) {
    if (std::strcmp(c.name, d.name) == 0) {
      c.value = value;
      return;
    }
  }
  Constants().push_back(d);
}

// -------------------------------------------------------- COprandHandler

const HOperatorRow& COprandHandler::Row(int32_t index) { return kOperators[index]; }

int32_t COprandHandler::Find(const char* name) {
  for (int32_t i = 0; i < kRowCount; ++i)
    if (std::strcmp(kOperators[i].name, name) == 0) return i;
  return -1;
}

int32_t COprandHandler::Find(const char* name, int16_t operands) {
  for (int32_t i = 0; i < kRowCount; ++i)
    if (std::strcmp(kOperators[i].name, name) == 0 && kOperators[i].operands == operands) return i;
  return -1;
}

// ---------------------------------------------------- functions catalogue

HFunctionDef::HFunctionDef(const char* name, int16_t paramCount) : m_paramCount(paramCount) {
  std::strncpy(m_name, name ? name : "", 8);
  m_name[8] = '\0';
}

bool HFunctionDef::CheckArgs(const float* values) const {
  for (int32_t i = 0; i < m_paramCount; ++i)
    if (Bad(values[i])) return false;
  return true;
}

HFunctionManager::HFunctionManager() {
  m_defs = {new HUnaryFunc("SIN", FnSin),   new HUnaryFunc("COS", FnCos),   new HUnaryFunc("TAN", FnTan),
            new HUnaryFunc("ATAN", FnAtan), new HUnaryFunc("LOG", FnLog),   new HUnaryFunc("LN", FnLn),
            new HUnaryFunc("EXP", FnExp),   new HUnaryFunc("SQRT", FnSqrt), new HUnaryFunc("ABS", FnAbs),
            new HVariadicFunc("MAX", 2, HVariadicFunc::kMax),
            new HVariadicFunc("MIN", 2, HVariadicFunc::kMin),
            new HPowFunc(),
            new HXigmaFunc(),
            new HUnaryFunc("SQR", FnSqr),
            new HVariadicFunc("AVG", 1, HVariadicFunc::kAvg)};
}

HFunctionManager::~HFunctionManager() {
  for (HFunctionDef* d : m_defs) delete d;
}

HFunctionManager& HFunctionManager::GetInstance() {
  auto& slot = ManagerSlot();
  if (!slot) slot.reset(new HFunctionManager());
  return *slot;
}

void HFunctionManager::DestroyInstance() { ManagerSlot().reset(); }

bool HFunctionManager::AddFunction(HFunctionDef* def) {
  if (!def || Exists(def->Name())) return false;
  m_defs.push_back(def);
  return true;
}

int32_t HFunctionManager::GetId(const char* name) const {
  if (!name) return -1;
  char key[9];
  CatalogueName(name, key);
  for (size_t i = 0; i < m_defs.size(); ++i)
    if (std::strcmp(m_defs[i]->Name(), key) == 0) return static_cast<int32_t>(i);
  return -1;
}

int16_t HFunctionManager::GetParamCount(const char* name) const { return GetParamCountById(GetId(name)); }
int16_t HFunctionManager::GetMinParamCount(const char* name) const { return GetMinParamCountById(GetId(name)); }
void HFunctionManager::SetParamCount(const char* name, int16_t n) { SetParamCountById(GetId(name), n); }

int16_t HFunctionManager::GetParamCountById(int32_t id) const {
  return id >= 0 && id < Count() ? m_defs[static_cast<size_t>(id)]->ArgCount() : 0;
}
int16_t HFunctionManager::GetMinParamCountById(int32_t id) const {
  return id >= 0 && id < Count() ? m_defs[static_cast<size_t>(id)]->GetMinParamCount() : 0;
}
void HFunctionManager::SetParamCountById(int32_t id, int16_t n) {
  if (id >= 0 && id < Count() && m_defs[static_cast<size_t>(id)]->IsVariadic())
    m_defs[static_cast<size_t>(id)]->SetParamCount(n);
}
bool HFunctionManager::IsVariadicById(int32_t id) const {
  return id >= 0 && id < Count() && m_defs[static_cast<size_t>(id)]->IsVariadic();
}
float HFunctionManager::EvaluateById(int32_t id, const float* values) const {
  if (id < 0 || id >= Count()) return kNoValue;
  return m_defs[static_cast<size_t>(id)]->Evaluate(values);
}
const char* HFunctionManager::NameById(int32_t id) const {
  return id >= 0 && id < Count() ? m_defs[static_cast<size_t>(id)]->Name() : nullptr;
}

// ------------------------------------------------------ HExpressionParser

HExpressionParser::HExpressionParser() : m_parens(50, 5) {}

void HExpressionParser::Reset() {
  m_text.clear();
  m_tokens.clear();
  m_argCounts.clear();
  m_valid = true;
  m_overflow = false;
  m_errorCount = 0;
  int32_t dummy;
  while (m_parens.Pop(dummy)) {
  }
}

void HExpressionParser::AddError(int32_t position, const char* text) {
  m_valid = false;
  if (m_errorCount >= kMaxErrors) return;
  HExprError& e = m_errors[m_errorCount++];
  e.position = static_cast<int16_t>(std::clamp(position, -1, 32767));
  std::strncpy(e.text, text, sizeof e.text - 1);
  e.text[sizeof e.text - 1] = '\0';
}

bool HExpressionParser::HasError(const char* text) const {
  for (int32_t i = 0; i < m_errorCount; ++i)
    if (std::strcmp(m_errors[i].text, text) == 0) return true;
  return false;
}

std::string HExpressionParser::TokenTextRange(int32_t start, int32_t end) const {
  if (start < 0 || end < start) return std::string();
  size_t len = std::min<size_t>(static_cast<size_t>(end - start + 1), kMaxTokenText);
  return m_text.substr(static_cast<size_t>(start), len);
}

std::string HExpressionParser::TokenText(int32_t i) const {
  const HExprToken& t = m_tokens[static_cast<size_t>(i)];
  return TokenTextRange(t.start, t.end);
}

bool HExpressionParser::IsOp(const HExprToken& t, char c) const {
  return t.kind == HExprToken::kOperator && t.start >= 0 && t.start == t.end &&
         m_text[static_cast<size_t>(t.start)] == c;
}

void HExpressionParser::CheckAdjacency(const HExprToken* prev, const HExprToken& cur) {
  const bool operand = cur.kind == HExprToken::kVariable || cur.kind == HExprToken::kNumber;
  const bool function = cur.kind == HExprToken::kFunction;
  const bool open = IsOp(cur, '(');
  const bool sign = IsOp(cur, '+') || IsOp(cur, '-');
  const bool comma = cur.kind == HExprToken::kSeparator;
  const bool otherOp = cur.kind == HExprToken::kOperator && !open;
  const char* lower = "Expression error!";
  const char* upper = "Expression Error!";
  if (!prev) {
    if (!(operand || function || open || sign || comma)) AddError(cur.start, lower);
    return;
  }
  const bool prevOperand = prev->kind == HExprToken::kVariable || prev->kind == HExprToken::kNumber;
  if (prevOperand || IsOp(*prev, ')')) {
    if (!(otherOp || comma)) AddError(cur.start, upper);
  } else if (prev->kind == HExprToken::kFunction) {
    if (!open) AddError(cur.start, cur.kind == HExprToken::kOperator ? lower : upper);
  } else if (IsOp(*prev, '(')) {
    if (!(operand || function || open || sign)) AddError(cur.start, upper);
  } else if (prev->kind == HExprToken::kOperator) {
    if (!(operand || function || open)) AddError(cur.start, upper);
  } else if (prev->kind == HExprToken::kSeparator) {
    if (!(operand || function || open || sign)) AddError(cur.start, cur.kind == HExprToken::kOperator ? lower : upper);
  }
}

void HExpressionParser::AddToken(int32_t start, int32_t end, int32_t kind) {
  if (static_cast<int32_t>(m_tokens.size()) >= kMaxTokens) {
    // Longer formulas do not fit the token list; refused as a whole.
    if (!m_overflow) AddError(start, "Too many tokens!");
    m_overflow = true;
    return;
  }
  HExprToken t{start, end, kind};
  CheckAdjacency(m_tokens.empty() ? nullptr : &m_tokens.back(), t);
  m_tokens.push_back(t);
}

void HExpressionParser::Tokenize() {
  const std::string& s = m_text;
  const int32_t len = static_cast<int32_t>(s.size());
  int32_t i = 0;
  // Once the token list is full the formula is refused as a whole: the rest
  // of the text is not looked at, however long it is.
  while (i < len && !m_overflow) {
    char c = s[static_cast<size_t>(i)];
    if (c == ' ') {
      ++i;
      continue;
    }
    int32_t start = i;
    if (IsDigit(c) || c == '.') {
      bool dot = false, exponent = false;
      while (i < len) {
        char d = s[static_cast<size_t>(i)];
        if (IsDigit(d)) {
          ++i;
        } else if (d == '.') {
          if (dot || exponent) AddError(i, "more dot in a constant!");
          dot = true;
          ++i;
        } else if ((d == 'e' || d == 'E') && !exponent && i > start && IsDigit(s[static_cast<size_t>(i - 1)]) &&
                   i + 1 < len &&
                   (s[static_cast<size_t>(i + 1)] == '+' || s[static_cast<size_t>(i + 1)] == '-' ||
                    IsDigit(s[static_cast<size_t>(i + 1)]))) {
          exponent = true;
          i += 2;
        } else {
          break;
        }
      }
      AddToken(start, i - 1, HExprToken::kNumber);
    } else if (IsOperatorChar(c)) {
      if (c == '(') {
        m_parens.Push(i);
      } else if (c == ')') {
        int32_t open;
        if (!m_parens.Pop(open)) AddError(i, "No matched (");
      }
      AddToken(i, i, HExprToken::kOperator);
      ++i;
    } else if (c == ',') {
      AddToken(i, i, HExprToken::kSeparator);
      ++i;
    } else {
      while (i < len) {
        char d = s[static_cast<size_t>(i)];
        if (d == '.' || IsOperatorChar(d) || d == ',' || d == ' ') break;
        ++i;
      }
      int32_t end = std::min(i - 1, start + kMaxTokenText - 1);
      std::string name = TokenTextRange(start, end);
      int32_t kind = HExprToken::kVariable;
      if (HFunctionManager::GetInstance().Exists(name.c_str())) {
        kind = HExprToken::kFunction;
      } else if (name == "MOD") {
        // The only named operator; "@" stays a (missing) variable rather
        // than ending the formula early.
        kind = HExprToken::kOperator;
      }
      AddToken(start, end, kind);
    }
  }
  int32_t open;
  while (m_parens.Pop(open)) AddError(open, "No matched )");
}

void HExpressionParser::CheckLastToken() {
  if (m_tokens.empty()) return;
  const HExprToken& t = m_tokens.back();
  bool operand = t.kind == HExprToken::kVariable || t.kind == HExprToken::kNumber;
  if (!operand && !IsOp(t, ')')) AddError(t.start, "Expression error!");
}

void HExpressionParser::CheckSeparators() {
  for (int32_t i = 0; i < TokenCount(); ++i) {
    if (m_tokens[static_cast<size_t>(i)].kind != HExprToken::kSeparator) continue;
    int32_t depth = 0;
    int32_t j = i - 1;
    for (; j >= 0; --j) {
      const HExprToken& t = m_tokens[static_cast<size_t>(j)];
      if (IsOp(t, ')')) {
        ++depth;
      } else if (IsOp(t, '(')) {
        if (depth == 0) break;
        --depth;
      }
    }
    if (j < 1 || m_tokens[static_cast<size_t>(j - 1)].kind != HExprToken::kFunction) {
      AddError(m_tokens[static_cast<size_t>(i)].start, "Separator Error");
      return;
    }
  }
}

int32_t HExpressionParser::MatchingClose(int32_t open) const {
  int32_t depth = 0;
  for (int32_t j = open; j < TokenCount(); ++j) {
    const HExprToken& t = m_tokens[static_cast<size_t>(j)];
    if (IsOp(t, '(')) {
      ++depth;
    } else if (IsOp(t, ')')) {
      if (--depth == 0) return j;
    }
  }
  return -1;
}

void HExpressionParser::CheckFunctionCalls() {
  HFunctionManager& fm = HFunctionManager::GetInstance();
  m_argCounts.assign(m_tokens.size(), 0);
  for (int32_t f = 0; f < TokenCount(); ++f) {
    if (m_tokens[static_cast<size_t>(f)].kind != HExprToken::kFunction) continue;
    if (f + 1 >= TokenCount()) continue;
    if (!IsOp(m_tokens[static_cast<size_t>(f + 1)], '(')) {
      AddError(m_tokens[static_cast<size_t>(f + 1)].start, "Function Error!");
      continue;
    }
    int32_t close = MatchingClose(f + 1);
    if (close < 0) continue;
    int32_t count = 1, depth = 0;
    std::vector<int32_t> commas;
    for (int32_t j = f + 2; j < close; ++j) {
      const HExprToken& t = m_tokens[static_cast<size_t>(j)];
      if (IsOp(t, '(')) ++depth;
      else if (IsOp(t, ')')) --depth;
      else if (t.kind == HExprToken::kSeparator && depth == 0) {
        ++count;
        commas.push_back(j);
      }
    }
    m_argCounts[static_cast<size_t>(f)] = count;
    std::string name = TokenText(f);
    int32_t id = fm.GetId(name.c_str());
    if (fm.IsVariadicById(id)) fm.SetParamCountById(id, static_cast<int16_t>(std::min(count, 32767)));
    if (count != fm.GetParamCountById(id) || count < fm.GetMinParamCountById(id))
      AddError(m_tokens[static_cast<size_t>(close)].start, "Parameters Error!");
    const char* fname = fm.NameById(id);
    if (fname && std::strcmp(fname, "XIGMA") == 0 && count >= 3 && commas.size() >= 2) {
      int32_t first = commas[1] + 1;
      if (first < close) {
        HExprToken& t = m_tokens[static_cast<size_t>(first)];
        t.firstEnd = t.end;
        t.firstKind = t.kind;
        t.kind = HExprToken::kSummand;
        t.end = m_tokens[static_cast<size_t>(close - 1)].end;
        t.closeIndex = close;
      }
    }
  }
}

int32_t HExpressionParser::CallArgCount(int32_t i) const {
  return i >= 0 && i < static_cast<int32_t>(m_argCounts.size()) ? m_argCounts[static_cast<size_t>(i)] : 0;
}

void HExpressionParser::CheckVariables(const HVarTable& table) {
  for (int32_t i = 0; i < TokenCount(); ++i) {
    const HExprToken& t = m_tokens[static_cast<size_t>(i)];
    if (t.kind != HExprToken::kVariable) continue;
    std::string name = TokenText(i);
    HValueRecord r;
    if (!table.GetValue(name.c_str(), r)) {
      AddError(t.start, "Variable Error!");
    } else if (r.kind == HValueRecord::kDeclared) {
      AddError(t.start, "Variable hasn't Value !");
    }
  }
}

bool HExpressionParser::Parse(const char* text, const HVarTable& table) {
  Reset();
  m_text = text ? text : "";
  Tokenize();
  CheckLastToken();
  CheckSeparators();
  CheckFunctionCalls();
  CheckVariables(table);
  return m_valid;
}

void HExpressionParser::GetVariableNames(const char* text, HStringList& out) {
  out.Clear();
  Reset();
  m_text = text ? text : "";
  Tokenize();
  CheckLastToken();
  CheckSeparators();
  CheckFunctionCalls();
  if (!m_valid) return;
  for (int32_t i = 0; i < TokenCount(); ++i) {
    const HExprToken& t = m_tokens[static_cast<size_t>(i)];
    std::string name;
    if (t.kind == HExprToken::kVariable) name = TokenText(i);
    else if (t.kind == HExprToken::kSummand && t.firstKind == HExprToken::kVariable)
      name = TokenTextRange(t.start, t.firstEnd);  // a sum's summand starts with a variable
    else continue;
    if (HVarTable::IsConstant(name.c_str()) || out.Contains(name.c_str())) continue;
    out.Add(name.c_str());
  }
}

// ------------------------------------------------------------ HCalculator

HCalculator::HCalculator() : m_values(kStackSize, 0), m_ops(kStackSize, 0), m_argCounts(kStackSize, 0) {}

bool HCalculator::PushValue(float v) {
  if (m_values.IsFull()) {
    m_lastError = "Expression too complex!";
    return false;
  }
  m_values.Push(v);
  return true;
}

bool HCalculator::PushOp(int16_t op) {
  if (m_ops.IsFull()) {
    m_lastError = "Expression too complex!";
    return false;
  }
  m_ops.Push(op);
  return true;
}

bool HCalculator::ApplyOperator(int16_t op) {
  const HOperatorRow& row = COprandHandler::Row(op);
  if (row.operands == 0) return true;
  if (m_values.Count() < row.operands) return false;
  float r = 0, l = 0;
  m_values.Pop(r);
  if (row.operands == 2) m_values.Pop(l);
  if (Bad(r) || (row.operands == 2 && Bad(l))) return false;
  float v;
  switch (op) {
    case COprandHandler::kAdd: v = l + r; break;
    case COprandHandler::kSub: v = l - r; break;
    case COprandHandler::kMul: v = l * r; break;
    case COprandHandler::kDiv:
      if (r == 0) return false;
      v = l / r;
      break;
    case COprandHandler::kMod:
      if (r == 0 || l != std::trunc(l) || r != std::trunc(r)) return false;
      v = std::fmod(l, r);
      break;
    case COprandHandler::kPow:
      v = static_cast<float>(std::pow(static_cast<double>(l), static_cast<double>(r)));
      break;
    case COprandHandler::kPlus: v = r; break;
    case COprandHandler::kMinus: v = 0 - r; break;
    default: return false;  // "%" has no value
  }
  if (Bad(v)) return false;
  return PushValue(v);
}

bool HCalculator::ApplyFunction(int16_t entry) {
  HFunctionManager& fm = HFunctionManager::GetInstance();
  int32_t id = ~entry;
  int16_t argc = 0;
  if (!m_argCounts.Pop(argc) || argc < 0 || m_values.Count() < argc) return false;
  if (fm.IsVariadicById(id)) fm.SetParamCountById(id, argc);
  // Room for what the definition may read even when the call passed fewer.
  std::vector<float> values(static_cast<size_t>(std::max<int32_t>(argc, fm.GetParamCountById(id)) + 1), 0.0f);
  for (int16_t i = 0; i < argc; ++i) m_values.Pop(values[static_cast<size_t>(i)]);
  float v = fm.EvaluateById(id, values.data());
  if (Bad(v)) return false;
  return PushValue(v);
}

float HCalculator::Xigma(const HExpressionParser& parser, int32_t tokenIndex, float from, float to,
                         const HVarTable& table) {
  // The bounds are whole numbers first and checked afterwards, so that
  // XIGMA(1.7,1.2,A) is the one term of index 1.
  const double first = std::trunc(static_cast<double>(from)), last = std::trunc(static_cast<double>(to));
  if (!(first >= 0) || !(last >= first) || last > 2147483647.0) return kNoValue;
  const auto lo = static_cast<int64_t>(first), hi = static_cast<int64_t>(last);
  if (hi - lo >= kMaxSumRange) return kNoValue;
  const HExprToken& t = parser.Token(tokenIndex);
  std::string summand = parser.Text().substr(static_cast<size_t>(t.start), static_cast<size_t>(t.end - t.start + 1));
  HExpressionParser sp;
  sp.Parse(summand.c_str(), table);
  struct ArrayRef {
    int32_t token;
    std::vector<float> values;
  };
  std::vector<ArrayRef> refs;
  // The summand of a sum inside this one runs over that sum's own index: its
  // arrays are left for the inner sum to substitute.
  int32_t innerEnd = -1;
  for (int32_t i = 0; i < sp.TokenCount(); ++i) {
    const HExprToken& st = sp.Token(i);
    if (i < innerEnd) continue;
    if (st.kind == HExprToken::kSummand) {
      innerEnd = st.closeIndex;
      continue;
    }
    if (st.kind != HExprToken::kVariable) continue;
    std::string name = sp.TokenText(i);
    HValueRecord r;
    if (!table.GetValue(name.c_str(), r) || r.kind != HValueRecord::kArray) continue;
    // Room for ten array references in a summand.
    if (refs.size() >= 10) return kNoValue;
    if (hi >= r.count) return kNoValue;
    refs.push_back({i, r.array});
  }
  float sum = 0.0f;
  // Without array references every term is the same text: evaluated once.
  bool haveTerm = false;
  float sameTerm = 0.0f;
  for (int64_t i = lo; i <= hi; ++i) {
    if (refs.empty() && haveTerm) {
      sum += sameTerm;
      continue;
    }
    if (--g_termsLeft < 0) return kNoValue;
    std::string term;
    size_t ref = 0;
    for (int32_t k = 0; k < sp.TokenCount(); ++k) {
      const HExprToken& st = sp.Token(k);
      if (ref < refs.size() && refs[ref].token == k) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", static_cast<double>(refs[ref].values[static_cast<size_t>(i)]));
        term += "(";
        term += buf;
        term += ")";
        ++ref;
      } else {
        term += sp.TokenTextRange(st.start, st.kind == HExprToken::kSummand ? st.firstEnd : st.end);
        term += " ";
      }
    }
    // A term text has room for 99 characters.
    if (term.size() > 99) return kNoValue;
    HCalculator calc;
    float v = calc.Evaluate(term.c_str(), table);
    if (Bad(v)) return kNoValue;
    sum += v;
    haveTerm = true;
    sameTerm = v;
  }
  return sum;
}

float HCalculator::Evaluate(const char* formula, const HVarTable& table) {
  struct DepthGuard {
    DepthGuard() {
      if (g_depth++ == 0) g_termsLeft = kTermBudget;
    }
    ~DepthGuard() { --g_depth; }
  } guard;
  m_lastError.clear();
  HExpressionParser parser;
  if (!parser.Parse(formula, table)) return kNoValue;
  std::vector<HExprToken> tokens;
  for (int32_t i = 0; i < parser.TokenCount(); ++i) tokens.push_back(parser.Token(i));
  tokens.push_back(HExprToken{-1, -1, HExprToken::kOperator});
  const int32_t endIndex = static_cast<int32_t>(tokens.size()) - 1;
  HFunctionManager& fm = HFunctionManager::GetInstance();
  PushOp(COprandHandler::kEnd);
  auto isOpText = [&](int32_t i, char c) {
    return i >= 0 && i < endIndex && tokens[static_cast<size_t>(i)].kind == HExprToken::kOperator &&
           parser.TokenText(i) == std::string(1, c);
  };
  int32_t i = 0;
  while (!m_ops.IsEmpty()) {
    if (i > endIndex) return kNoValue;
    const HExprToken& t = tokens[static_cast<size_t>(i)];
    switch (t.kind) {
      case HExprToken::kVariable: {
        HValueRecord r;
        std::string name = parser.TokenText(i);
        if (!table.GetValue(name.c_str(), r) || r.kind != HValueRecord::kScalar) return kNoValue;
        if (!PushValue(r.value)) return kNoValue;
        ++i;
        break;
      }
      case HExprToken::kNumber:
        if (!PushValue(static_cast<float>(ParseNumber(parser.TokenText(i))))) return kNoValue;
        ++i;
        break;
      case HExprToken::kFunction: {
        int32_t id = fm.GetId(parser.TokenText(i).c_str());
        if (id < 0 || !PushOp(static_cast<int16_t>(~id))) return kNoValue;
        if (m_argCounts.IsFull()) {
          m_lastError = "Expression too complex!";
          return kNoValue;
        }
        m_argCounts.Push(static_cast<int16_t>(std::min(parser.CallArgCount(i), 32767)));
        ++i;
        break;
      }
      case HExprToken::kSeparator: {
        int16_t top;
        while (m_ops.Top(top) && top != COprandHandler::kOpen) {
          m_ops.DropLast();
          if (top < 0 ? !ApplyFunction(top) : !ApplyOperator(top)) return kNoValue;
        }
        if (m_ops.IsEmpty()) return kNoValue;
        ++i;
        break;
      }
      case HExprToken::kSummand: {
        int16_t open = 0, fn = 0, argc = 0;
        if (!m_ops.Pop(open) || open != COprandHandler::kOpen || !m_ops.Pop(fn) || fn >= 0) return kNoValue;
        m_argCounts.Pop(argc);
        float to = 0, from = 0;
        if (!m_values.Pop(to) || !m_values.Pop(from)) return kNoValue;
        if (Bad(to) || Bad(from)) return kNoValue;
        float v = Xigma(parser, i, from, to, table);
        if (Bad(v) || !PushValue(v)) return kNoValue;
        i = t.closeIndex + 1;
        break;
      }
      default: {
        int16_t op;
        if (i == endIndex) {
          op = COprandHandler::kEnd;
        } else {
          std::string name = parser.TokenText(i);
          op = static_cast<int16_t>(COprandHandler::Find(name.c_str()));
          if ((name == "+" || name == "-") && (i == 0 || isOpText(i - 1, '(') ||
                                               tokens[static_cast<size_t>(i - 1)].kind == HExprToken::kSeparator))
            op = name == "+" ? COprandHandler::kPlus : COprandHandler::kMinus;
          if (op < 0) return kNoValue;
        }
        const int16_t ip = COprandHandler::Row(op).priority;
        for (;;) {
          int16_t top;
          if (!m_ops.Top(top)) return kNoValue;
          if (top < 0) {
            if (op == COprandHandler::kOpen) {
              if (!PushOp(op)) return kNoValue;
              break;
            }
            m_ops.DropLast();
            if (!ApplyFunction(top)) return kNoValue;
            continue;
          }
          const int16_t tp = COprandHandler::Row(top).priority;
          if (tp < ip) {
            if (!PushOp(op)) return kNoValue;
            break;
          }
          if (ip < tp) {
            if (op == COprandHandler::kClose && top == COprandHandler::kOpen) {
              m_ops.DropLast();
              break;
            }
            if (top == COprandHandler::kOpen) {
              if (!PushOp(op)) return kNoValue;
              break;
            }
          } else {
            if (op == COprandHandler::kEnd && top == COprandHandler::kEnd) {
              m_ops.DropLast();
              break;
            }
            if (op == COprandHandler::kOpen && top == COprandHandler::kOpen) {
              if (!PushOp(op)) return kNoValue;
              break;
            }
          }
          m_ops.DropLast();
          if (!ApplyOperator(top)) return kNoValue;
        }
        ++i;
        break;
      }
    }
  }
  float result;
  if (!m_values.Top(result)) return kNoValue;
  return result;
}
