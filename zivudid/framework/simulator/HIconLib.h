#pragma once
// The icon library: pictures by name for widgets and screens. A name is
// registered with the path of its file (usually by the icon parser scanning
// a skin folder); the first request loads the file through the parser and
// the image is kept, so each picture is decoded once. Names match without
// regard to ASCII case. Used from the user-interface thread only.
//
// Like the parser, this header names HImage only by declaration; the
// images themselves are in HImage.h.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "zivudid/framework/commontool/HIconParser.h"

class HIconLib {
 public:
  static HIconLib& Instance();

  // The image of the name (owned by the library), or none when the name is
  // empty, not registered, or its file does not load. A name may be asked
  // for with its ".bmp" (or ".BMP"), which is cut off. A failed load is not
  // remembered, so a later request tries the file again. The library has no
  // fallback picture yet, so the flag changes nothing.
  HImage* GetIcon(const char* name, bool noFallback = false);
  // Registers (or replaces) the file of a name; ignored when either is none
  // or empty. An image already loaded under the name stays.
  void AddIconFile(const char* name, const char* path);
  // Installs the parser; the library owns it and deletes the previous one.
  void SetParser(HIconParser* parser);
  HIconParser* GetParser() const { return m_parser.get(); }
  // Lets the parser register the folder's icon files; nothing without a
  // parser or with an empty folder.
  void LoadFolder(const char* folder);
  // The registered path of a name (looked up as GetIcon does), or none.
  const char* GetIconFile(const char* name) const;
  size_t CachedCount() const { return m_cache.size(); }
  // Deletes every loaded image and forgets every registered file; images
  // handed out before become invalid. The parser stays.
  void Clear();

 private:
  HIconLib();
  ~HIconLib();
  HIconLib(const HIconLib&) = delete;
  HIconLib& operator=(const HIconLib&) = delete;

  std::map<std::string, std::unique_ptr<HImage>, std::less<>> m_cache;
  std::map<std::string, std::string, std::less<>> m_files;
  std::unique_ptr<HIconParser> m_parser;
};

// A new 32-bit image of picture rows without padding (1, 8, 16, 24 or 32
// bits per pixel) held in `size` bytes; none when the rows need more bytes
// than that or the picture is empty or too large. For parsers, which cannot
// see the image class itself.
HImage* NewIconImage(int32_t width, int32_t height, int32_t bitCount, const uint8_t* pixels, size_t size);
