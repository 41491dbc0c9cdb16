#pragma once
// The icon library: pictures by name for widgets, delegates and screens.
// A name resolves, in this order, to the image already made for it, to a
// picture compiled into the program, or to a picture file that a scan of a
// skin folder found; each picture is decoded once and kept. A name that
// resolves to nothing gives a shared fallback picture (or none, when the
// caller asks so). Names match without regard to ASCII case. Used from the
// user-interface thread only.
//
// Like the parser, this header names HImage only by declaration; the
// images themselves are in HImage.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zivudid/framework/simulator/HIconParser.h"

struct HBuiltInPicture;

class HIconLib {
 public:
  // Names (and the keys made from them) hold at most this many bytes.
  static constexpr size_t kMaxName = 255;

  static HIconLib& Instance();

  // The picture of the name (owned by the library). A ".bmp" in the name
  // (else a ".BMP") ends it. When nothing is found: none if `noFallback`,
  // else the fallback picture, which is not cached, so a later request
  // tries again. Empty names give none; names longer than kMaxName are
  // not looked up.
  HImage* GetIcon(const char* name, bool noFallback = false);
  // A compiled-in picture under the name (replacing an earlier one);
  // ignored for an empty name or no record.
  void RegisterBuiltIn(const char* name, const HBuiltInPicture* record);
  // The picture file of the name (replacing an earlier one); ignored when
  // either text is none or empty, or the name is too long.
  void SetAlias(const char* name, const char* path);
  // Installs the parser; the library owns it and destroys the previous one.
  void SetParser(HIconParser* parser);
  HIconParser* GetParser() const { return m_parser.get(); }
  // Lets the parser enter the picture files of the folder (which ends with
  // a backslash); nothing without a parser or with an empty folder.
  void ScanFolder(const char* folder);
  // Enters an image under the name, ownership passing to the library; an
  // image already there under that key is destroyed first. Ignored (and
  // the image destroyed) when the name is empty or too long.
  void Put(const char* name, HImage* image);
  // Destroys every cached image and forgets the compiled-in and file
  // entries; pointers handed out before become invalid. The parser and the
  // fallback picture stay.
  void Clear();

  // The file entered for a name (looked up as GetIcon does), or none.
  const char* GetAlias(const char* name) const;
  size_t CachedCount() const { return m_cache.size(); }
  const HImage* GetFallback() const { return m_fallback.get(); }

 private:
  HIconLib();
  ~HIconLib();
  HIconLib(const HIconLib&) = delete;
  HIconLib& operator=(const HIconLib&) = delete;

  std::map<std::string, std::unique_ptr<HImage>, std::less<>> m_cache;
  std::unique_ptr<HIconParser> m_parser;
  std::map<std::string, const HBuiltInPicture*, std::less<>> m_builtIn;
  std::map<std::string, std::string, std::less<>> m_alias;
  std::unique_ptr<HImage> m_fallback;
  bool m_defaultsRegistered = false;
};

// A new 32-bit image of picture rows without padding (1, 8, 16, 24 or 32
// bits per pixel) held in `size` bytes; none when the rows need more bytes
// than that or the picture is empty or too large. For parsers, which cannot
// see the image class itself.
HImage* NewIconImage(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels, size_t size);
// The image of a compiled-in picture record: none for a format other than
// 0 (8 bits), 1 (32 bits) or 2 (16 bits), an empty picture, or a record
// shorter than its pixels.
HImage* NewBuiltInImage(const HBuiltInPicture& record);
