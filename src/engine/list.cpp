/*
 * Keeps a chain of nodes between a head and a tail sentinel, so that inserting and unlinking need
 * no special case for a missing neighbour. The insertions all come down to insert_before, which
 * moves a request at the head behind it. The count follows insertions and removals and bounds the
 * lookup by index. Freeing a list runs through del_node, where the caller's function or the plain
 * heap disposes of the data.
 */
#include "engine/list.h"

namespace vemo::engine {
namespace {

void link(vemo_list_node* first, vemo_list_node* second) {
  first->next = second;
  second->previous = first;
}

}  // namespace

vemo_list_node* new_node(void* data, vemo_list_node* previous, vemo_list_node* next) {
  return make_owned<vemo_list_node>(vemo_list_node{data, previous, next}).release();
}

vemo_list* list_create() {
  Owned<vemo_list> list = make_owned<vemo_list>();
  Owned<vemo_list_node> head(new_node(nullptr, nullptr, nullptr));
  Owned<vemo_list_node> tail(new_node(nullptr, nullptr, nullptr));
  // If one of the three allocations fails, the owners free the others.
  if (!list || !head || !tail) return nullptr;
  link(head.get(), tail.get());
  *list = {head.release(), tail.release(), 0};
  return list.release();
}

vemo_list_node* insert_before(vemo_list* list, vemo_list_node* node, void* data) {
  if (!list || !node) return nullptr;
  if (node == list->head) node = node->next;
  // Allocated before any link changes: without memory the list stays as it was.
  vemo_list_node* inserted = new_node(data, node->previous, node);
  if (!inserted) return nullptr;
  node->previous->next = inserted;
  node->previous = inserted;
  ++list->count;
  return inserted;
}

vemo_list_node* insert_after(vemo_list* list, vemo_list_node* node, void* data) {
  if (!list || !node) return nullptr;
  return insert_before(list, node == list->tail ? node : node->next, data);
}

vemo_list_node* list_pushback(vemo_list* list, void* data) {
  return list ? insert_before(list, list->tail, data) : nullptr;
}

vemo_list_node* list_getNode(const vemo_list* list, uint32_t index) {
  if (!list || index >= list->count) return nullptr;
  vemo_list_node* node = list->head->next;
  while (index-- > 0) node = node->next;
  return node;
}

vemo_list_node* list_getat(const vemo_list* list, uint32_t index) { return list_getNode(list, index); }

vemo_list_node* remove_node(vemo_list* list, vemo_list_node* node) {
  if (!list || !node || list->count == 0) return nullptr;
  // A count above 0 means that the neighbour of either sentinel is an element.
  if (node == list->head) node = node->next;
  if (node == list->tail) node = node->previous;
  link(node->previous, node->next);
  --list->count;
  return node;
}

vemo_list_node* del_node(vemo_list_node* node, FreeData free_data) {
  const Owned<vemo_list_node> owner(node);
  if (node->data) (free_data ? free_data : PlainHeap::release)(node->data);
  // The pointer is read before the owner frees the node at the end of the scope.
  return node->next;
}

void list_destory(vemo_list* list, FreeData free_data) {
  const Owned<vemo_list> owner(list);
  for (vemo_list_node* node = list ? list->head : nullptr; node;) node = del_node(node, free_data);
}

void list_attach(vemo_list* destination, vemo_list* source) {
  if (!destination || !source || source->count == 0) return;
  link(destination->tail->previous, source->head->next);
  link(source->tail->previous, destination->tail);
  // This must come last, since the lines above still reach the elements through the source's
  // sentinels. It leaves the source empty and usable.
  link(source->head, source->tail);
  destination->count += std::exchange(source->count, 0);
}

void free_data_feats(void* record) {
  const Owned<FeatureRecord> features(static_cast<FeatureRecord*>(record));
  if (features) PlainHeap::release(features->values);
}

void free_data_pattern(void* record) {
  const Owned<PatternRecord> pattern(static_cast<PatternRecord*>(record));
  // The members go with their nodes and plain-heap data, and the owner then frees the record
  // itself.
  if (pattern) destroy_plain_list(pattern->members);
}

}  // namespace vemo::engine
