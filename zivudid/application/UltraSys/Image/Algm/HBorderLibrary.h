#pragma once
// The border search built into the program: the entry points of the
// cardiac border and of the intima-media border, in the slots the
// post-processor's binding calls them by (the two instance calls first).
// The environment configuration selects it by its name; no library is
// loaded for either.

constexpr const char* kBuiltInBorderSearchName = "halborder";

struct HBorderSearchEntries {
  void* border[6];
  void* imt[4];
};

const HBorderSearchEntries& BuiltInBorderSearch();
