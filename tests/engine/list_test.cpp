/*
 * Tests the linked list with its two sentinels and the freeing of records that own further memory.
 * Each letter is allocated on its own and handed over to a list, so a leak check around a test
 * covers both nodes and data.
 */
#include "engine/list.h"

#include <gtest/gtest.h>

#include "support/resources.h"

namespace vemo::engine {
namespace {

void* letter(char value) { return make_owned<char>(value).release(); }

// Walks by index until list_getNode() returns null and checks both links of each node, including
// those to the sentinels at the ends.
std::string spell(const vemo_list* list) {
  std::string text;
  for (uint32_t i = 0; const vemo_list_node* node = list_getNode(list, i); ++i) {
    EXPECT_EQ(node->previous->next, node);
    EXPECT_EQ(node->next->previous, node);
    text += *static_cast<char*>(node->data);
  }
  return text;
}

TEST(List, InsertsRemovesAndAttachesAtTheSentinels) {
  const test::LeakCheck leak_check;
  const ScopedList a(list_create());
  const ScopedList b(list_create());
  EXPECT_EQ(remove_node(a.get(), a->head), nullptr);
  vemo_list_node* middle = list_pushback(a.get(), letter('c'));
  // A sentinel stands for its end of the list: inserting before the head still puts the letter
  // first, and inserting after the tail puts it last.
  insert_before(a.get(), a->head, letter('a'));
  insert_before(a.get(), middle, letter('b'));
  insert_after(a.get(), middle, letter('d'));
  insert_after(b.get(), b->tail, letter('f'));
  insert_after(b.get(), b->head, letter('e'));
  list_attach(a.get(), b.get());
  // The first call moved all the nodes and left b empty, so attaching it again must change
  // nothing.
  list_attach(a.get(), b.get());
  EXPECT_EQ(spell(a.get()), "abcdef");
  EXPECT_EQ(spell(b.get()), "");

  // Given a sentinel, remove_node() takes out the node next to it, here a and f. The caller owns
  // what it returns and passes it to del_node().
  for (vemo_list_node* node : {a->head, a->tail, middle}) del_node(remove_node(a.get(), node), nullptr);
  EXPECT_EQ(spell(a.get()), "bde");
  list_destory(nullptr, nullptr);
}

TEST(List, FreesNestedRecords) {
  const test::LeakCheck leak_check;
  vemo_list* features = list_create();
  list_pushback(features, make_owned<FeatureRecord>(FeatureRecord{letter('x')}).release());
  list_destory(features, free_data_feats);

  vemo_list* patterns = list_create();
  // The pattern owns its list of members, so free_data_pattern has to free that list as well as
  // the record.
  Owned<PatternRecord> pattern = make_owned<PatternRecord>(PatternRecord{{}, list_create()});
  list_pushback(pattern->members, letter('y'));
  list_pushback(patterns, pattern.release());
  list_destory(patterns, free_data_pattern);
}

}  // namespace
}  // namespace vemo::engine
