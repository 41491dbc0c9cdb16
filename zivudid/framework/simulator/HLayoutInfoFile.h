#pragma once
// The integer layout values of the layout information file, by key name
// (ASCII letters compared in upper case). Every key answers 0 until the
// defaults are installed or the layout file is loaded; a name the table does
// not hold answers 0 as well.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class HLayoutInfoFile {
 public:
  static HLayoutInfoFile& Instance() {
    static HLayoutInfoFile instance;
    return instance;
  }
  virtual ~HLayoutInfoFile() = default;

  // Longest key name (and referenced name) the file may use.
  static constexpr size_t kMaxName = 255;

  int32_t GetValue(const char* name) const;
  void SetValue(const char* name, int32_t value);
  void Clear() { m_values.clear(); }
  bool HasValue(const char* name) const;

  // Reads the layout file: each key=value line of every section, in file
  // order, overrides the table. False when the path is too short or the file
  // cannot be read; the table then keeps what it held.
  bool Load(const char* path);
  // A value text: an optional '-' and decimal digits that fit 32 bits; the
  // empty text is 0; any other text names a key whose current value it takes.
  // False for a number that does not fit or a name that is too long; value is
  // then untouched.
  bool ParseValue(const std::string& text, int32_t& value) const;
  void Apply(const std::function<void(HLayoutInfoFile&)>& install) {
    if (install) install(*this);
  }

 private:
  HLayoutInfoFile() = default;
  std::map<std::string, int32_t, std::less<>> m_values;
};

// A layout value of the shared table by key name (0 when it has none).
inline int32_t Layout(const char* key) { return HLayoutInfoFile::Instance().GetValue(key); }
