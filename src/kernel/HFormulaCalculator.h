#pragma once
// Text formulas of the measurement packages and OB tables, e.g. (D1+D2)/2,
// SQRT(A*B), MAX(V1,V2,V3) or XIGMA(0,3,A*B), evaluated in single precision
// against a table of named values. A formula that cannot be evaluated gives
// the no-value marker; callers treat every value above 1e15 as no value.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HContainers.h"

class HStringList;

// The float nearest to 1e16.
constexpr float kNoValue = 1e16f;
inline bool IsNoValue(double v) { return v > 1e15; }

struct HValueRecord {
  enum Kind : int32_t { kScalar = 0, kArray = 1, kDeclared = 2 };
  int32_t kind = kDeclared;
  int32_t count = 0;
  float value = 0.0f;
  std::vector<float> array;
};

struct HConstDesc {
  char name[8];  // at most 7 characters
  float value;
};

class HVarTable {
 public:
  static constexpr int32_t kMaxVariables = 20;
  HVarTable() = default;
  virtual ~HVarTable() = default;

  // -1 when the name is new and the table is full.
  int32_t SetValue(const char* name, float value);
  int32_t SetArray(const char* name, int32_t count, const float* values);
  // Constants first, then the table's variables.
  bool GetValue(const char* name, HValueRecord& out) const;
  bool IsDefined(const char* name) const;
  bool IsArray(const char* name) const;
  int32_t Count() const { return static_cast<int32_t>(m_index.size()); }

  static float GetConstant(const char* name);
  static bool IsConstant(const char* name);

 private:
  struct Slot {
    bool used = false;
    HValueRecord record;
  };
  struct Entry {
    std::string name;
    int32_t slot;
  };
  // Slot number (1-based) of the name, adding it as declared when new; -1
  // when the table is full.
  int32_t Declare(const char* name);
  const Entry* Find(const char* name) const;

  Slot m_slots[kMaxVariables];
  std::vector<Entry> m_index;  // sorted by byte-wise name comparison
};

// Row of the fixed operator table.
struct HOperatorRow {
  int16_t priority;
  int16_t operands;
  char name[6];
};

class COprandHandler {
 public:
  enum : int16_t {
    kEnd = 0, kAdd, kSub, kMul, kDiv, kPercent, kMod, kPow, kPlus, kMinus, kOpen, kClose, kRowCount
  };
  static const HOperatorRow& Row(int32_t index);
  // First row of that name (case-sensitive), or -1.
  static int32_t Find(const char* name);
  static int32_t Find(const char* name, int16_t operands);
};

class HFunctionDef {
 public:
  HFunctionDef(const char* name, int16_t paramCount);
  virtual int16_t GetMinParamCount() const { return m_paramCount; }
  // Arguments arrive last-first: values[0] is the call's last argument.
  virtual bool CheckArgs(const float* values) const;
  virtual float Compute(const float* values) const = 0;
  virtual bool IsVariadic() const { return false; }
  virtual ~HFunctionDef() = default;

  const char* Name() const { return m_name; }
  int16_t ArgCount() const { return m_paramCount; }
  void SetParamCount(int16_t n) { m_paramCount = n; }
  // CheckArgs, then Compute; the no-value marker when the check fails.
  float Evaluate(const float* values) const { return CheckArgs(values) ? Compute(values) : kNoValue; }

 private:
  char m_name[9];
  int16_t m_paramCount;
};

class HFunctionManager {
 public:
  static HFunctionManager& GetInstance();
  static void DestroyInstance();
  ~HFunctionManager();

  // Takes ownership, unless a function of that name exists (then false and
  // the caller keeps the definition).
  bool AddFunction(HFunctionDef* def);
  bool Exists(const char* name) const { return GetId(name) >= 0; }
  int32_t GetId(const char* name) const;
  int16_t GetParamCount(const char* name) const;
  int16_t GetMinParamCount(const char* name) const;
  void SetParamCount(const char* name, int16_t n);
  int16_t GetParamCountById(int32_t id) const;
  void SetParamCountById(int32_t id, int16_t n);
  bool IsVariadicById(int32_t id) const;
  int16_t GetMinParamCountById(int32_t id) const;
  float EvaluateById(int32_t id, const float* values) const;
  const char* NameById(int32_t id) const;
  int32_t Count() const { return static_cast<int32_t>(m_defs.size()); }

 private:
  HFunctionManager();
  std::vector<HFunctionDef*> m_defs;
};

struct HExprToken {
  enum Kind : int32_t { kVariable = 0, kNumber = 1, kFunction = 2, kOperator = 3, kSeparator = 4, kSummand = 5 };
  int32_t start;
  int32_t end;
  int32_t kind;
  // For a summand: its own first token's end and kind, and the index of the
  // call's closing parenthesis.
  int32_t firstEnd = -1;
  int32_t firstKind = -1;
  int32_t closeIndex = -1;
};

struct HExprError {
  int16_t position;
  char text[50];
};

class HExpressionParser {
 public:
  static constexpr int32_t kMaxTokens = 99;
  static constexpr int32_t kMaxErrors = 50;
  static constexpr int32_t kMaxTokenText = 32;

  HExpressionParser();
  void Reset();
  // Tokenizes and checks the whole formula, the variables included.
  bool Parse(const char* text, const HVarTable& table);
  // The variables of a valid formula that are not constants, once each, in
  // order of first appearance.
  void GetVariableNames(const char* text, HStringList& out);
  bool IsValid() const { return m_valid; }

  int32_t TokenCount() const { return static_cast<int32_t>(m_tokens.size()); }
  const HExprToken& Token(int32_t i) const { return m_tokens[static_cast<size_t>(i)]; }
  // Token text, cut to 32 characters.
  std::string TokenText(int32_t i) const;
  std::string TokenTextRange(int32_t start, int32_t end) const;
  int32_t ErrorCount() const { return m_errorCount; }
  const HExprError& Error(int32_t i) const { return m_errors[i]; }
  bool HasError(const char* text) const;
  const std::string& Text() const { return m_text; }
  // The argument count of the call whose function token is at index i.
  int32_t CallArgCount(int32_t i) const;

 private:
  void Tokenize();
  void AddToken(int32_t start, int32_t end, int32_t kind);
  void CheckAdjacency(const HExprToken* prev, const HExprToken& cur);
  void CheckLastToken();
  void CheckSeparators();
  void CheckFunctionCalls();
  void CheckVariables(const HVarTable& table);
  void AddError(int32_t position, const char* text);
  bool IsOp(const HExprToken& t, char c) const;
  int32_t MatchingClose(int32_t open) const;

  std::string m_text;
  std::vector<HExprToken> m_tokens;
  std::vector<int32_t> m_argCounts;  // per token, for function tokens
  bool m_valid = true;
  bool m_overflow = false;
  HExprError m_errors[kMaxErrors];
  int32_t m_errorCount = 0;
  HStack<int32_t> m_parens;
};

class HCalculator {
 public:
  static constexpr int32_t kStackSize = 50;
  HCalculator();
  float Evaluate(const char* formula, const HVarTable& table);
  static void RegisterConstant(const char* name, float value);
  // Why the last Evaluate gave no value when its formula parsed: empty when
  // it was an ordinary no-value result.
  const std::string& LastError() const { return m_lastError; }

 private:
  bool ApplyOperator(int16_t op);
  bool ApplyFunction(int16_t entry);
  float Xigma(const HExpressionParser& parser, int32_t tokenIndex, float from, float to, const HVarTable& table);
  bool PushValue(float v);
  bool PushOp(int16_t op);

  HStack<float> m_values;
  HStack<int16_t> m_ops;
  HStack<int16_t> m_argCounts;
  std::string m_lastError;
};
