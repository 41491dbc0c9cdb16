#pragma once
// The B image area under an object of the view tree, the first found depth
// first (null: none).
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HBImageArea.h"

inline HBImageArea* FindBArea(HObject* object) {
  if (auto* area = dynamic_cast<HBImageArea*>(object)) return area;
  HObject* first = object->GetFirstChild();
  for (HObject* c = first; c; c = c->NextSibling()) {
    if (HBImageArea* area = FindBArea(c)) return area;
    if (c->NextSibling() == first) break;
  }
  return nullptr;
}
