#pragma once
// Map data files built byte by byte for the tests, in the layouts the
// program reads, and the shipped set made by its generator.
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempRoot.h"

namespace mapfixtures {

using Rgb = std::function<uint32_t(int32_t line, int32_t entry)>;

// A spectrum record: 10-byte name, then lines * 256 entries of an unused
// byte and red, green, blue.
inline std::string SpectrumRecord(const std::string& name, int32_t lines, const Rgb& rgb) {
  std::string r = name.substr(0, 10);
  r.resize(10, '\0');
  for (int32_t l = 0; l < lines; ++l)
    for (int32_t i = 0; i < 256; ++i) {
      uint32_t v = rgb(l, i);
      r += '\x5A';  // not read
      r += static_cast<char>(v >> 16);
      r += static_cast<char>(v >> 8);
      r += static_cast<char>(v);
    }
  return r;
}

// {prefix index, map number, enabled byte}
using Selection = std::tuple<int32_t, int32_t, int32_t>;

inline std::string SelectionTable(int32_t perKey, const std::vector<std::vector<Selection>>& keys) {
  std::string t(8, 'h');
  for (int32_t k = 0; k < 4; ++k)
    for (int32_t i = 0; i < perKey; ++i) {
      Selection e{0, 0, 0};
      if (k < static_cast<int32_t>(keys.size()) && i < static_cast<int32_t>(keys[k].size())) e = keys[k][i];
      t += static_cast<char>(std::get<0>(e) >> 8);
      t += static_cast<char>(std::get<0>(e));
      t += static_cast<char>(std::get<1>(e));
      t += static_cast<char>(std::get<2>(e));
    }
  return t;
}

inline std::string ProbeTable(const std::vector<std::string>& probes) {
  std::string t(8, 'h');
  for (const std::string& p : probes) t += p.substr(0, 8);
  return t;
}

// Runs the generator of the shipped maps into the root's folders.
inline bool MakeShippedMaps(const TempRoot& root, const std::string& colorFolder, const std::string& grayFolder) {
  ProgramResult r = RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tools/colormaps/make_color_maps.py",
                                root.Host(colorFolder), root.Host(grayFolder)});
  return r.status == 0;
}

// Lines of the independent reader's answer.
inline std::vector<std::string> ReaderLines(const std::vector<std::string>& args) {
  std::vector<std::string> all = {Python3(), FormatsReader()};
  all.insert(all.end(), args.begin(), args.end());
  ProgramResult r = RunProgram(all);
  std::vector<std::string> lines;
  if (r.status != 0) return lines;
  size_t from = 0, at;
  while ((at = r.out.find('\n', from)) != std::string::npos) {
    lines.push_back(r.out.substr(from, at - from));
    from = at + 1;
  }
  return lines;
}

}  // namespace mapfixtures
