#pragma once
// A tree whose children form a ring: each node knows its last child, and the
// last child's next sibling is the first child.
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

template <typename T>
struct node_ex {
  explicit node_ex(T r) : record(r) {}
  virtual ~node_ex() = default;
  T record;
  node_ex* parent = nullptr;
  node_ex* lastChild = nullptr;
  node_ex* nextSibling = nullptr;

  node_ex* FirstChild() const { return lastChild ? lastChild->nextSibling : nullptr; }
  bool IsLastChild() const { return !parent || parent->lastChild == this; }
};

template <typename T>
class HMultiTree {
 public:
  typedef node_ex<T> Node;

  explicit HMultiTree(Node* root) : m_root(root) {}
  ~HMultiTree() = default;
  HMultiTree(const HMultiTree&) = delete;
  HMultiTree& operator=(const HMultiTree&) = delete;

  Node* Root() const { return m_root; }

  static void AppendChild(Node* parent, Node* node) {
    node->parent = parent;
    if (!parent->lastChild) {
      node->nextSibling = node;
    } else {
      node->nextSibling = parent->lastChild->nextSibling;
      parent->lastChild->nextSibling = node;
    }
    parent->lastChild = node;
  }

  // The next node in pre-order, or null after the last.
  static Node* PreOrderNext(Node* node) {
    if (node->lastChild) return node->FirstChild();
    for (Node* n = node; n; n = n->parent) {
      if (!n->parent) return nullptr;
      if (!n->IsLastChild()) return n->nextSibling;
    }
    return nullptr;
  }

  static Node* PreviousSibling(Node* node) {
    DCM_ASSERT(node->parent);
    if (!node->parent) return nullptr;
    Node* first = node->parent->FirstChild();
    if (node == first) return nullptr;
    for (Node* n = first; n; n = n->nextSibling)
      if (n->nextSibling == node) return n;
    return nullptr;
  }

  // Takes the node with its subtree out of its parent's ring of children.
  static void Unlink(Node* node) {
    Node* parent = node->parent;
    if (parent) {
      if (node->nextSibling == node) {
        parent->lastChild = nullptr;
      } else {
        Node* prev = node;
        while (prev->nextSibling != node) prev = prev->nextSibling;
        prev->nextSibling = node->nextSibling;
        if (parent->lastChild == node) parent->lastChild = prev;
      }
    }
    node->parent = nullptr;
    node->nextSibling = nullptr;
  }

  // Removes the node with its subtree (the records are not released).
  static void Erase(Node* node) {
    while (node->lastChild) Erase(node->lastChild);
    Unlink(node);
    delete node;
  }

 private:
  Node* m_root;
};
