// Names and patterns of the disc image builder: the wildcard matcher against
// the host's fnmatch (with the roles of slash and backslash swapped), and
// the name hashes, over any bytes.
#include <fnmatch.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "zivudid/peripheral/file/HDirScan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int32_t flags = data[0] & 31;
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t split = rest.find('\0');
  std::string pattern = rest.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : rest.substr(split + 1);
  text = text.substr(0, text.find('\0'));

  int32_t ours = MatchWildcard(pattern.c_str(), text.c_str(), flags);
  if (ours != 0 && ours != 1) abort();
  if (IsoNameHash(text.c_str()) >= kNameHashBuckets || NoCaseNameHash(text.data(), text.size()) >= kNameHashBuckets)
    abort();

  // The host knows character classes and locale rules the builder does not
  // use, refuses a pattern that ends in a lone quote (ours takes it as a
  // literal slash), and lets a '*' never reach a quoted separator (ours takes
  // a quoted separator as a separator). Swapping the two characters moves
  // them within bracket ranges, so bracket patterns are compared only where
  // neither occurs.
  if (pattern.find('[') != std::string::npos &&
      (text.find_first_of("/\\") != std::string::npos || pattern.find_first_of("/\\") != std::string::npos))
    return 0;
  // An unterminated bracket is an ordinary '[' to POSIX (and to ours); the
  // host has its own ideas about it. A bracket is found the way a matcher
  // reads it: a ']' right after the '[' (or after its '!' or '^') is a member,
  // not the end, so "[]a" is unterminated although a ']' follows the '['.
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '[') continue;
    size_t j = i + 1;
    if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) ++j;
    if (j < pattern.size() && pattern[j] == ']') ++j;
    size_t close = pattern.find(']', j);
    if (close == std::string::npos) return 0;
    i = close;
  }
  bool quotes = !(flags & WILD_NOESCAPE);
  if ((quotes && !pattern.empty() && pattern.back() == '/') || (quotes && pattern.find("/\\") != std::string::npos) ||
      pattern.find("[:") != std::string::npos || pattern.find("[=") != std::string::npos ||
      pattern.find("[.") != std::string::npos)
    return 0;
  std::string p = pattern, t = text;
  for (std::string* s : {&p, &t})
    for (char& c : *s) c = c == '\\' ? '/' : (c == '/' ? '\\' : c);
  int f = 0;
  if (flags & WILD_PATHNAME) f |= FNM_PATHNAME;
  if (flags & WILD_NOESCAPE) f |= FNM_NOESCAPE;
  if (flags & WILD_PERIOD) f |= FNM_PERIOD;
  if (flags & WILD_LEADING_DIR) f |= FNM_LEADING_DIR;
  if (flags & WILD_CASEFOLD) f |= FNM_CASEFOLD;
  int host = fnmatch(p.c_str(), t.c_str(), f);
  if (host != 0 && host != FNM_NOMATCH) return 0;
  if ((host == 0 ? 0 : 1) != ours) abort();
  return 0;
}
