// Untyped singly linked lists: creation, insertion, search, removal and freeing.
#include "catalogue/util/linklist.h"

#include <cstdlib>
#include <cstring>

LinkNode_s *LinkCreate(void *data) {
  LinkNode_s *node = static_cast<LinkNode_s *>(std::malloc(sizeof(LinkNode_s)));
  if (node) {
    node->data = data;
    node->next = nullptr;
  }
  return node;
}

// The n nodes share one calloc block, chained in order with null data, and the last next is null
// from calloc; only the first node's address may be passed to free.
LinkNode_s *LinkCreateNodes(int n) {
  if (n <= 0) return nullptr;
  LinkNode_s *block =
      static_cast<LinkNode_s *>(std::calloc(static_cast<size_t>(n), sizeof(LinkNode_s)));
  if (!block) return nullptr;
  for (int i = 0; i + 1 < n; ++i) block[i].next = &block[i + 1];
  return block;
}

void LinkAssignData(LinkNode_s *node, void *data) {
  if (node) node->data = data;
}

// This is an identity test: 0 only for the same address, otherwise 1, never negative.
int LinkCompareData(const void *a, const void *b) { return a != b; }

static LinkNode_s *LastNode(LinkNode_s *list) {
  while (list && list->next) list = list->next;
  return list;
}

LinkNode_s *LinkAppend(LinkNode_s *list, void *data) {
  LinkNode_s *node = LinkCreate(data);
  if (!node) return list;
  if (!list) return node;
  LastNode(list)->next = node;
  return list;
}

LinkNode_s *LinkPush(LinkNode_s *list, void *data) {
  LinkNode_s *node = LinkCreate(data);
  if (!node) return list;
  node->next = list;
  return node;
}

// An empty list or a negative position appends. The walk stops at the last node, so on a,b,c
// position 2 inserts between b and c, and position 10 inserts after c.
LinkNode_s *LinkInsertAt(LinkNode_s *list, int position, void *data) {
  if (!list || position < 0) return LinkAppend(list, data);
  if (position == 0) return LinkPush(list, data);
  LinkNode_s *before = list;  // node at index position - 1
  for (int i = 1; i < position && before->next; ++i) before = before->next;
  LinkNode_s *node = LinkCreate(data);
  if (node) {
    node->next = before->next;
    before->next = node;
  }
  return list;
}

// Links a new node holding data in front of the node *link points to.
static void LinkInFront(LinkNode_s **link, void *data) {
  LinkNode_s *node = LinkCreate(data);
  if (node) {
    node->next = *link;
    *link = node;
  }
}

// This keeps the order compare defines. The new node goes before the first node where
// compare(data, node) is at most 0, so it precedes its equals, and a pointer to the link lets the
// head change.
LinkNode_s *LinkInsert(LinkNode_s *list, void *data, LinkCompareFn compare) {
  LinkNode_s **link = &list;
  while (*link && compare(data, (*link)->data) > 0) link = &(*link)->next;
  LinkInFront(link, data);
  return list;
}

// The link that points to the first node holding data; the terminating link when none does.
static LinkNode_s **LinkTo(LinkNode_s **head, const void *data) {
  LinkNode_s **link = head;
  while (*link && (*link)->data != data) link = &(*link)->next;
  return link;
}

// When existing is absent, LinkTo yields the terminating link, so data is appended;
// LinkInsertBefore behaves the same way.
LinkNode_s *LinkInsertAfter(LinkNode_s *list, void *existing, void *data) {
  LinkNode_s **link = LinkTo(&list, existing);
  if (*link) link = &(*link)->next;
  LinkInFront(link, data);
  return list;
}

LinkNode_s *LinkInsertBefore(LinkNode_s *list, void *existing, void *data) {
  LinkInFront(LinkTo(&list, existing), data);
  return list;
}

LinkNode_s *FindLink(LinkNode_s *list, const void *key, LinkCompareFn compare) {
  for (; list; list = list->next)
    if (compare(key, list->data) == 0) return list;
  return nullptr;
}

void *LinkFind(LinkNode_s *list, const void *key, LinkCompareFn compare) {
  LinkNode_s *node = FindLink(list, key, compare);
  return node ? node->data : nullptr;
}

// This returns data itself when some node holds that exact pointer, and null otherwise.
void *LinkFindData(LinkNode_s *list, const void *data) {
  LinkNode_s *node = *LinkTo(&list, data);
  return node ? node->data : nullptr;
}

// Only the first node holding data is unlinked. Neither the node nor its data is freed.
LinkNode_s *LinkRemoveNoFree(LinkNode_s *list, const void *data) {
  LinkNode_s **link = LinkTo(&list, data);
  if (*link) *link = (*link)->next;
  return list;
}

// This frees the node only, never its data; later duplicates stay.
LinkNode_s *LinkRemove(LinkNode_s *list, const void *data) {
  LinkNode_s **link = LinkTo(&list, data);
  if (*link) {
    LinkNode_s *gone = *link;
    *link = gone->next;
    std::free(gone);
  }
  return list;
}

// Only the first node whose compare with key is 0 is removed.
LinkNode_s *LinkRemoveIf(LinkNode_s *list, const void *key, LinkCompareFn compare) {
  LinkNode_s **link = &list;
  while (*link && compare(key, (*link)->data) != 0) link = &(*link)->next;
  if (*link) {
    LinkNode_s *gone = *link;
    *link = gone->next;
    std::free(gone);
  }
  return list;
}

int LinkCount(const LinkNode_s *list) {
  int n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// Data pointers are shared, not copied. If an allocation fails, the copy ends early with the nodes
// made so far.
LinkNode_s *LinkListDup(const LinkNode_s *list) {
  LinkNode_s *copy = nullptr;
  LinkNode_s **tail = &copy;
  for (; list; list = list->next) {
    *tail = LinkCreate(list->data);
    if (!*tail) break;
    tail = &(*tail)->next;
  }
  return copy;
}

// Each non-null datum is replaced by a fresh size-byte copy; null data stays null. A failed malloc
// leaves null in that node, and size 0 allocates 1 byte and copies none.
LinkNode_s *LinkListCp(const LinkNode_s *list, size_t size) {
  LinkNode_s *copy = LinkListDup(list);
  for (LinkNode_s *node = copy; node; node = node->next) {
    if (!node->data) continue;
    void *datum = std::malloc(size ? size : 1);
    if (datum) std::memcpy(datum, node->data, size);
    node->data = datum;
  }
  return copy;
}

void LinkListFree(LinkNode_s *list) {
  while (list) {
    LinkNode_s *next = list->next;
    std::free(list);
    list = next;
  }
}

// Each non-null datum goes to destroy, or to free when destroy is null, before every node is
// freed.
void LinkListFreeMucho(LinkNode_s *list, LinkDestroyFn destroy) {
  for (LinkNode_s *node = list; node; node = node->next) {
    if (!node->data) continue;
    if (destroy)
      destroy(node->data);
    else
      std::free(node->data);
  }
  LinkListFree(list);
}
