#pragma once
// Builds small dictionary images for the tests: lines "code word word" in
// the given order and an index keyed by a chosen prefix of the codes.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/peripheral/file/HByteOrder.h"

// keyLength 0 keys the index by each code's first syllable run of letters
// before an apostrophe (the pinyin way); otherwise by that many bytes.
inline std::vector<uint8_t> MakeDictImage(const std::vector<std::pair<std::string, std::string>>& lines,
                                          size_t keyLength = 0) {
  std::string body;
  std::vector<std::pair<std::string, int32_t>> index;
  for (const auto& [code, words] : lines) {
    std::string key = keyLength ? code.substr(0, keyLength) : code.substr(0, code.find('\''));
    if (key.size() > 7) key.resize(7);
    if (index.empty() || index.back().first < key) index.emplace_back(key, static_cast<int32_t>(body.size()));
    body += code + " " + words + "\n";
  }
  std::vector<uint8_t> image(2 + 12 * index.size(), 0);
  PutLE16(image.data(), static_cast<uint16_t>(index.size()));
  for (size_t i = 0; i < index.size(); ++i) {
    uint8_t* e = image.data() + 2 + 12 * i;
    for (size_t k = 0; k < index[i].first.size(); ++k) e[k] = static_cast<uint8_t>(index[i].first[k]);
    PutLE32(e + 8, static_cast<uint32_t>(index[i].second));
  }
  image.insert(image.end(), body.begin(), body.end());
  return image;
}
