// Untyped singly linked lists. A list is a pointer to its first node; null is the empty list.
// Every operation that can change the first node returns the new first node: store it back.
// Lists never own their data unless a function says so.
#pragma once
#include <cstddef>

struct LinkNode_s {
  void *data;        // the element
  LinkNode_s *next;  // next node, null at the end
};

// Compares a key with an element's data; 0 means "matches".
typedef int (*LinkCompareFn)(const void *key, const void *data);
// Frees one element's data.
typedef void (*LinkDestroyFn)(void *data);

// One new node holding data, next null. Null when out of memory.
LinkNode_s *LinkCreate(void *data);
// A zero-filled block of n chained nodes (the last one's next null); free it with free() on
// the first node, never with LinkListFree. Null for n not above 0 or out of memory.
LinkNode_s *LinkCreateNodes(int n);
// Sets a node's data.
void LinkAssignData(LinkNode_s *node, void *data);
// Nonzero when the two pointers differ: the default equality test.
int LinkCompareData(const void *a, const void *b);

// Appends a new node holding data; returns the head (the new node for an empty list).
LinkNode_s *LinkAppend(LinkNode_s *list, void *data);
// Puts a new node holding data in front; returns it.
LinkNode_s *LinkPush(LinkNode_s *list, void *data);
// Position 0 puts data first; k > 0 makes it the k-th element counted from 0. A position past
// the end, a negative position or an empty list appends. Returns the head.
LinkNode_s *LinkInsertAt(LinkNode_s *list, int position, void *data);
// Inserts data before the first element e with compare(data, e) <= 0 (so it goes in front of
// equal elements); appends when there is none. Returns the head.
LinkNode_s *LinkInsert(LinkNode_s *list, void *data, LinkCompareFn compare);
// Inserts data after / before the first node holding the pointer existing; appends when no
// node holds it. Returns the head.
LinkNode_s *LinkInsertAfter(LinkNode_s *list, void *existing, void *data);
LinkNode_s *LinkInsertBefore(LinkNode_s *list, void *existing, void *data);

// The data of the first node with compare(key, data) == 0; null when none.
void *LinkFind(LinkNode_s *list, const void *key, LinkCompareFn compare);
// The first node with compare(key, data) == 0; null when none.
LinkNode_s *FindLink(LinkNode_s *list, const void *key, LinkCompareFn compare);
// data when a node holds that very pointer, else null.
void *LinkFindData(LinkNode_s *list, const void *data);

// Unlinks and frees the first node holding data (the data stays). Returns the head.
LinkNode_s *LinkRemove(LinkNode_s *list, const void *data);
// Unlinks the first node holding data without freeing it (the caller owns it). Returns the head.
LinkNode_s *LinkRemoveNoFree(LinkNode_s *list, const void *data);
// Unlinks and frees the first node with compare(key, data) == 0. Returns the head.
LinkNode_s *LinkRemoveIf(LinkNode_s *list, const void *key, LinkCompareFn compare);

// Number of nodes.
int LinkCount(const LinkNode_s *list);
// A new list holding the same data pointers.
LinkNode_s *LinkListDup(const LinkNode_s *list);
// A new list holding newly allocated copies of size bytes of each datum (null data stay null).
LinkNode_s *LinkListCp(const LinkNode_s *list, size_t size);
// Frees the nodes, not the data.
void LinkListFree(LinkNode_s *list);
// Frees each non-null datum through destroy (free when destroy is null), then the nodes.
void LinkListFreeMucho(LinkNode_s *list, LinkDestroyFn destroy);
