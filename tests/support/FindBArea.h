#pragma once
// The first object of a kind under an object of the view tree, depth first
// (null: none); the B image area is the one most tests look for.
#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HBImageArea.h"

template <class T>
T* FindFirstOf(HObject* object) {
  if (auto* found = dynamic_cast<T*>(object)) return found;
  HObject* first = object->GetFirstChild();
  for (HObject* c = first; c; c = c->NextSibling()) {
    if (T* found = FindFirstOf<T>(c)) return found;
    if (c->NextSibling() == first) break;
  }
  return nullptr;
}

inline HBImageArea* FindBArea(HObject* object) { return FindFirstOf<HBImageArea>(object); }
