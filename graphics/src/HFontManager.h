#pragma once
// Font requests, the font library and the shared font drivers. A request
// (HFontAttribute) is matched against the library by name and a style
// distance; the match and the request give a 32-bit font id; the driver of an
// id is made once by the subclass's factory and shared by every descriptor
// bound to it, with a reference count per id.
#include <cstdint>
#include <map>
#include <string>

#include "graphics/src/HFontDriver.h"

class HFontDescriptor;

struct HFontAttribute {
  std::string face;
  std::string alias;
  int32_t size = 14;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int32_t paramA = 0;
  int32_t paramB = 0;
  int32_t offset = 0;
  bool offsetGiven = false;
  int32_t kind = 1;

  bool operator==(const HFontAttribute&) const = default;
};

class HFontManager {
 public:
  struct FontLibParam {
    std::string name;
    std::string alias;
    int32_t size = 0;
    bool bold = false;
    bool italic = false;
    bool fixed = false;
    // The library holds one entry per name.
    bool operator<(const FontLibParam& o) const { return name < o.name; }
  };
  using Library = std::map<FontLibParam, std::string>;

  static constexpr int32_t kPurgeAt = 50;

  HFontManager() = default;
  virtual ~HFontManager();
  HFontManager(const HFontManager&) = delete;
  HFontManager& operator=(const HFontManager&) = delete;

  virtual bool LoadFont(const char* face, int32_t size, HFontDescriptor* descriptor);
  virtual bool LoadFont(const char* face, int32_t size, bool bold, bool italic, bool underline, bool strikeOut,
                        uint8_t paramA, int32_t paramB, int32_t offset, HFontDescriptor* descriptor);
  virtual int32_t LoadFontPair(const HFontAttribute& narrow, const HFontAttribute& wide, HFontDescriptor* descriptor);
  virtual bool LoadFont(HFontAttribute attribute, HFontDescriptor* descriptor);
  virtual bool ReleaseFont(HFontDescriptor* descriptor);
  virtual void SetLanguage(int32_t language);
  virtual void SetOverrideValue(int32_t value) { m_overrideValue = value; }
  virtual void EnableOverride(bool on) { m_overrideEnabled = on; }
  virtual void AddRef(int32_t id) { ++m_counts[id]; }
  virtual void Release(int32_t id) { --m_counts[id]; }
  virtual int32_t FindFontId(const HFontDriver* driver) const;
  virtual HFontDriver* CreateDriver(HFontAttribute attribute, FontLibParam key) = 0;
  virtual int32_t DoLoadFontPair(const HFontAttribute& narrow, const HFontAttribute& wide,
                                 HFontDescriptor* descriptor) {
    return 0;
  }

  int32_t LoadFontLib(const HFontAttribute& a, const HFontAttribute& unused, FontLibParam* key) const;
  int32_t MakeFontId(const HFontAttribute& a) const;
  bool IsLoaded(int32_t id) const;
  void RegisterDriver(int32_t id, HFontDriver* driver, int32_t keep);
  int32_t Purge(int32_t keep);
  void BindSingle(int32_t id, HFontDescriptor* descriptor);
  void BindPair(int32_t narrowId, int32_t wideId, HFontDescriptor* descriptor);
  static void AdjustScaledFace(HFontAttribute& a);
  static bool IsFixedSize(const FontLibParam& key) { return key.fixed; }
  static bool NameMatches(const FontLibParam& key, const HFontAttribute& a);
  static int32_t ComposeFontId(int32_t index, const HFontAttribute& a);

  int32_t GetLanguage() const { return m_language; }
  int32_t GetCount(int32_t id) const;
  HFontDriver* GetDriver(int32_t id) const;
  size_t CachedCount() const { return m_cache.size(); }
  Library& GetLibrary() { return m_library; }
  const Library& GetLibrary() const { return m_library; }

 protected:
  Library m_library;
  std::map<int32_t, HFontDriver*> m_cache;
  std::map<int32_t, int32_t> m_counts;
  int32_t m_language = 13;
  int32_t m_overrideValue = 0;
  bool m_overrideEnabled = false;
};

// The process-wide font manager the application installs at start-up; the
// font configuration and the widgets reach it through here.
HFontManager* GetFontManager();
void SetFontManager(HFontManager* manager);

// GBK bytes of the face whose sizes are scaled by 1.3.
extern const char kScaledFaceName[];
