// A doubly linked list between two sentinels. It owns its nodes; what becomes of their data is the caller's
// choice.
#pragma once

#include <cstdint>

#include "common/handle.h"

namespace vemo::engine {

struct vemo_list_node {
  void* data;
  vemo_list_node* previous;
  vemo_list_node* next;
};

struct vemo_list {
  vemo_list_node* head;
  vemo_list_node* tail;
  uint32_t count;
};

// Frees the data of a node. Null stands for the plain heap's free.
using FreeData = void (*)(void* data);

// Those that allocate return null without memory.
vemo_list_node* new_node(void* data, vemo_list_node* previous, vemo_list_node* next);
vemo_list* list_create();

// Before the head is the same as after it, and after the tail the same as before it.
vemo_list_node* insert_before(vemo_list* list, vemo_list_node* node, void* data);
vemo_list_node* insert_after(vemo_list* list, vemo_list_node* node, void* data);
vemo_list_node* list_pushback(vemo_list* list, void* data);

// Null beyond the last element.
vemo_list_node* list_getNode(const vemo_list* list, uint32_t index);
vemo_list_node* list_getat(const vemo_list* list, uint32_t index);

// Unlinks a node without freeing it. A sentinel stands for the element next to it.
vemo_list_node* remove_node(vemo_list* list, vemo_list_node* node);
// Frees a node and its data, and returns the next node.
vemo_list_node* del_node(vemo_list_node* node, FreeData free_data);
void list_destory(vemo_list* list, FreeData free_data);

// Moves all elements of `source` to the end of `destination`.
void list_attach(vemo_list* destination, vemo_list* source);

// Two kinds of record that a list may hold, with their FreeData.
struct FeatureRecord {
  void* values;
};

struct PatternRecord {
  uintptr_t words[4];
  vemo_list* members;
};

void free_data_feats(void* record);
void free_data_pattern(void* record);

// A list whose data come from the plain heap.
inline void destroy_plain_list(vemo_list* list) { list_destory(list, nullptr); }
using ScopedList = Scoped<vemo_list, destroy_plain_list>;

}  // namespace vemo::engine
