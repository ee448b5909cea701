// The look-ups a patcher keeps beside its lists: every answer is checked against a walk of the lists
// while boxes and cords are made, removed, replaced and restacked, when the lists are changed
// behind the patcher's back, and while the patcher frees its contents.
#include <algorithm>
#include <cstdint>

#include "api/api_fixture.h"
#include "patcher/jpatcher_index.h"
#include "yol/jbox.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchline.h"
#include "test_box.h"

namespace apitest {
namespace {

using yoltest::F;

std::vector<t_object *> all(t_linklist *l) {
  std::vector<t_object *> v;
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; ++i)
    v.push_back(static_cast<t_object *>(linklist_getindex(l, i)));
  return v;
}
t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }
t_jpatchline *Ln(t_object *l) { return reinterpret_cast<t_jpatchline *>(l); }

class PatcherIndex : public ApiFixture {
 protected:
  // Every question the index answers, asked of the index and of the lists.
  void expect_matches_lists(const char *when) {
    SCOPED_TRACE(when);
    const std::vector<t_object *> boxes = all(jp()->p_boxes), lines = all(jp()->p_lines);
    for (t_object *b : boxes) {
      EXPECT_TRUE(jpatcher_hasbox(jp(), b));
      EXPECT_EQ(jpatcher_getboxfromid(jp(), B(b)->b_id), b);
      std::vector<t_object *> touching;
      for (t_object *l : lines)
        if (Ln(l)->l_box1 == b || Ln(l)->l_box2 == b) touching.push_back(l);
      EXPECT_EQ(jpatcher_linesofbox(jp(), b), touching);
    }
    // A freed record's memory may hold a new box or cord by now: the lists say which.
    auto listed = [](const std::vector<t_object *> &v, const t_object *o) {
      return std::find(v.begin(), v.end(), o) != v.end();
    };
    for (t_object *b : gone_boxes) EXPECT_EQ(jpatcher_hasbox(jp(), b), listed(boxes, b));
    for (t_symbol *id : gone_ids) EXPECT_EQ(jpatcher_getboxfromid(jp(), id), nullptr) << id->s_name;
    for (t_object *l : lines) {
      EXPECT_TRUE(jpatcher_hasline(jp(), l));
      const t_jpatchline *x = Ln(l);
      EXPECT_EQ(jpatcher_getpatchline(jp(), x->l_box1, x->l_outletnum, x->l_box2, x->l_inletnum), l);
    }
    for (t_object *l : gone_lines) EXPECT_EQ(jpatcher_hasline(jp(), l), listed(lines, l));
    if (boxes.size() >= 2) {  // ends that no cord joins
      EXPECT_EQ(jpatcher_getpatchline(jp(), boxes[0], 3, boxes[1], 3), nullptr);
    }
  }
  void forget(t_object *b) {
    gone_boxes.push_back(b);
    gone_ids.push_back(B(b)->b_id);
    for (t_object *l : jpatcher_linesofbox(jp(), b)) gone_lines.push_back(l);
  }
  // Only pointers are compared: what they pointed at is freed.
  std::vector<t_object *> gone_boxes, gone_lines;
  std::vector<t_symbol *> gone_ids;
};

TEST_F(PatcherIndex, AnswersAsTheListsDoUnderEdits) {
  std::vector<t_object *> b;
  for (int i = 0; i < 24; ++i) b.push_back(box(i * 50.0, (i % 5) * 30.0));
  for (int i = 0; i + 1 < 24; ++i) ASSERT_EQ(connect(b[i], 0, b[i + 1], 0), 0);
  for (int i = 0; i + 5 < 24; i += 3) ASSERT_EQ(connect(b[i], 0, b[i + 5], 0), 0);
  ASSERT_EQ(connect(b[7], 0, b[7], 0), 0);  // a cord from a box to itself
  const t_atom_long rebuilds = jpatcher_index_rebuilds();
  expect_matches_lists("built");

  EXPECT_EQ(connect(b[0], 0, b[1], 0), -1);  // the same cord again is refused
  send("disconnect", {O(b[3]), L(0), O(b[4]), L(0)});
  expect_matches_lists("disconnected");
  ASSERT_EQ(connect(b[3], 0, b[4], 0), 0);  // and made again: now the newest
  expect_matches_lists("connected again");

  forget(b[7]);
  forget(b[12]);
  send("remove", {O(b[7]), O(b[12])});
  expect_matches_lists("two boxes removed with their cords");

  jbox_bringtofront(B(b[2]));
  jbox_sendtoback(B(b[20]));
  send("moveboxes", {S("patching_rect"), F(5), F(5), O(b[5]), O(b[6])});
  expect_matches_lists("restacked and moved");

  // Replacing a box: it goes, a new box takes its place and its cords are made again.
  t_dictionary *d = dictionary_new();
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("apirec"));
  t_atom r[4] = {F(0), F(0), F(40), F(20)};
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  t_dictionary *entry = dictionary_new();
  dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(inner));
  t_atom e = O(entry);
  dictionary_appendatoms(d, gensym("boxes"), 1, &e);
  gone_boxes.push_back(b[9]);
  for (t_object *l : jpatcher_linesofbox(jp(), b[9])) gone_lines.push_back(l);
  t_atom av[2] = {O(d), O(b[9])};
  jpatcher_replace(patcher, gensym("replace"), 2, av);
  object_free(d);
  expect_matches_lists("replaced");
  EXPECT_EQ(jpatcher_index_rebuilds(), rebuilds);  // every edit kept the index in step
}

// Patchers asked in turn each answer from their own index, also a patcher made where a freed one
// was (the heap hands its record out again).
TEST_F(PatcherIndex, PatchersAskedInTurnAnswerForThemselves) {
  t_object *first = patcher;
  t_object *a = box(0), *a2 = box(100);
  ASSERT_EQ(connect(a, 0, a2, 0), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    t_object *other = patcher;
    t_object *b = box(0);
    EXPECT_EQ(jpatcher_getboxfromid(jp(), B(b)->b_id), b);
    EXPECT_FALSE(jpatcher_hasbox(jp(), a));
    EXPECT_TRUE(jpatcher_linesofbox(jp(), b).empty());
    patcher = first;
    EXPECT_TRUE(jpatcher_hasbox(jp(), a));
    EXPECT_FALSE(jpatcher_hasbox(jp(), b));
    EXPECT_EQ(jpatcher_linesofbox(jp(), a2).size(), 1u);
    patcher = other;
    expect_matches_lists("the other patcher");
    object_free(other);  // the next round's patcher may take its place
    patcher = first;
    expect_matches_lists("the first patcher");
  }
}

TEST_F(PatcherIndex, ListsChangedBehindItsBackAreReadAgain) {
  t_object *a = box(0), *c = box(100);
  ASSERT_EQ(connect(a, 0, c, 0), 0);
  t_object *l = jpatcher_get_lastconnected(patcher);
  t_symbol *id = B(a)->b_id;
  ASSERT_EQ(jpatcher_getboxfromid(jp(), id), a);

  const t_atom_long rebuilds = jpatcher_index_rebuilds();
  // Taken out of the lists directly (still alive): no longer found.
  linklist_chuckobject(jp()->p_boxes, a);
  linklist_chuckobject(jp()->p_lines, l);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), id), nullptr);
  EXPECT_FALSE(jpatcher_hasbox(jp(), a));
  EXPECT_FALSE(jpatcher_hasline(jp(), l));
  EXPECT_EQ(jpatcher_getpatchline(jp(), a, 0, c, 0), nullptr);

  // Put back directly: found again, as the lists have them.
  linklist_append(jp()->p_boxes, a);
  linklist_append(jp()->p_lines, l);
  expect_matches_lists("put back");
  EXPECT_EQ(jpatcher_index_rebuilds(), rebuilds + 4);  // each list read again on each change
}

// A box found by its id lately is found again at once, but only as the list stands: not once it is
// freed (another box may take its id, at another address), nor by an id it no longer has.
TEST_F(PatcherIndex, BoxesFoundByIdLatelyAnswerAsTheListStands) {
  auto with_id = [&](const char *id, double x) {
    t_dictionary *d = dictionary_new();
    t_atom r[4] = {F(x), F(10), F(40), F(20)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    dictionary_appendsym(d, gensym("id"), gensym(id));
    t_atom av[2] = {O(patcher), O(d)};
    auto *b = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("apirec"), 2, av));
    object_free(d);
    return b;
  };
  t_symbol *id = gensym("obj-recent"), *other_id = gensym("obj-other");
  t_object *a = with_id("obj-recent", 0), *other = with_id("obj-other", 50);
  ASSERT_EQ(B(a)->b_id, id);
  for (int again = 0; again < 2; ++again) EXPECT_EQ(jpatcher_getboxfromid(jp(), id), a);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), other_id), other);

  object_free(a);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), id), nullptr);
  t_object *c = with_id("obj-recent", 100);
  ASSERT_EQ(B(c)->b_id, id);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), id), c);

  t_symbol *renamed = gensym("obj-renamed");
  B(c)->b_id = renamed;  // behind the index's back
  EXPECT_EQ(jpatcher_getboxfromid(jp(), id), nullptr);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), renamed), c);
  EXPECT_EQ(jpatcher_getboxfromid(jp(), other_id), other);
  expect_matches_lists("after a box went and an id changed");

  // Asked by its old id again (the index forgets its boxes), then every box goes: nothing is found.
  B(other)->b_id = gensym("obj-other-renamed");
  EXPECT_EQ(jpatcher_getboxfromid(jp(), other_id), nullptr);
  for (t_object *b : {c, other}) jpatcher_unlinkbox(jp(), b);
  ASSERT_EQ(nboxes(), 0);
  for (t_symbol *s : {id, renamed, other_id, gensym("obj-other-renamed")})
    EXPECT_EQ(jpatcher_getboxfromid(jp(), s), nullptr) << s->s_name;
  for (t_object *b : {c, other}) object_free(b);
}

// A box class whose free asks the patcher about the other boxes and cords, as a box's free method
// may, while the patcher frees its contents.
struct AskingBox {
  t_jbox b;
  void *out;
};
std::vector<std::pair<bool, bool>> g_asked;  // (found the other box by its id, the cord is still listed)
t_symbol *g_other_id = nullptr;
t_object *g_cord = nullptr;

void *asking_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_class *c = class_findbyname(gensym("box"), gensym("indexasker"));
  auto *x = yoltest::test_box_new<AskingBox>(c, 0, argc, argv);
  if (!x) return nullptr;
  x->out = outlet_new(x, nullptr);
  inlet_new(x, nullptr);
  jbox_ready(&x->b);
  return x;
}
void asking_free(AskingBox *x) {
  auto *p = x->b.b_patcher;
  g_asked.push_back(
      {g_other_id && jpatcher_getboxfromid(p, g_other_id) != nullptr, jpatcher_hasline(p, g_cord)});
  jbox_free(&x->b);
}

TEST_F(PatcherIndex, FreeingThePatcherAnswersAsItsListsStand) {
  if (!class_findbyname(gensym("box"), gensym("indexasker"))) {
    t_class *k = class_new("indexasker", yol_method(asking_new), yol_method(asking_free), sizeof(AskingBox),
                           nullptr, A_GIMME, 0);
    jbox_initclass(k, 0);
    class_register(gensym("box"), k);
  }
  auto make = [&] {
    t_atom av[1] = {O(patcher)};
    return static_cast<t_object *>(object_new_typed(gensym("box"), gensym("indexasker"), 1, av));
  };
  t_object *first = make(), *second = make();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(connect(first, 0, second, 0), 0);
  g_cord = jpatcher_get_lastconnected(patcher);
  g_other_id = B(first)->b_id;  // the box made first stands in front and is freed last
  g_asked.clear();
  object_free(patcher);
  patcher = nullptr;
  // Cords go first; the front box goes while the back one is still there, then the back one.
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[0], std::make_pair(true, false));
  EXPECT_EQ(g_asked[1], std::make_pair(false, false));
}

}  // namespace
}  // namespace apitest
