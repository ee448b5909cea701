// Subpatcher inlet and outlet boxes: the holding "p" box's inlets and outlets follow the inlet and
// outlet boxes inside, ordered by x; messages travel through them; moving or deleting a box
// renumbers or removes the holding box's ends and cords; comments, assistance, drawing and the old
// text form.
#include <cstring>
#include <string>
#include <vector>

#include "patchline/cords_fixture.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_inlet.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"
#include "yol/jsubpatch.h"

namespace subpatchtest {
namespace {

using cordstest::CordsFixture;
using V = std::vector<std::string>;

t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }

// An inlet or outlet box inside a subpatcher: its class, x and the tag its recorder logs.
struct IoPlan {
  const char *cls;
  double x;
};

class Subpatch : public CordsFixture {
 protected:
  static void SetUpTestSuite() {
    CordsFixture::SetUpTestSuite();
    // The patcher reaches its dictionary reader through a weak reference, which links nothing by
    // itself: the reader's own set-up brings it in.
    jpatcherfile_classinit();
    jsubpatch_classinit();
  }

  // {"box": {...}} of an inlet or outlet box at x.
  static t_dictionary *io_entry(const char *cls, double x, const char *id = "") {
    return box_entry(cls, nullptr, x, 10, id);
  }
  static t_dictionary *inner_of(t_dictionary *entry) {
    t_object *inner = nullptr;
    dictionary_getdictionary(entry, gensym("box"), &inner);
    return reinterpret_cast<t_dictionary *>(inner);
  }
  // An array of dictionaries under the key (the dictionaries become d's).
  static void append_dicts(t_dictionary *d, const char *key, const std::vector<t_dictionary *> &items) {
    std::vector<t_atom> av(items.size());
    for (std::size_t i = 0; i < items.size(); i++) atom_setobj(&av[i], items[i]);
    dictionary_appendatomarray(
        d, gensym(key),
        reinterpret_cast<t_object *>(atomarray_new(static_cast<t_atom_long>(av.size()), av.data())));
  }

  // A "p" box at (100, 100) of the top patcher, with its saved patcher when given (taken).
  t_object *pbox(t_dictionary *saved = nullptr) {
    t_dictionary *e = box_entry("newobj", "p", 100, 100);
    if (saved)
      dictionary_appenddictionary(inner_of(e), gensym("patcher"), reinterpret_cast<t_object *>(saved));
    t_object *h = box(p, e);
    EXPECT_NE(h, nullptr);
    return h;
  }
  static t_object *sub(t_object *holder) { return jbox_get_object(holder); }
  t_object *io(t_object *q, const char *cls, double x) { return box(q, io_entry(cls, x)); }

  // Boxes "obj-1" ... of the plans inside a subpatcher, and the inside cords (index pairs), made in
  // the held subpatcher one by one, or read from the "p" box's saved patcher.
  struct Built {
    t_object *holder = nullptr;
    std::vector<t_object *> boxes;
  };
  Built build(bool saved, const std::vector<IoPlan> &plans,
              const std::vector<std::pair<int, int>> &cords = {}) {
    Built b;
    if (saved) {
      t_dictionary *pd = dictionary_new();
      std::vector<t_dictionary *> entries, lines;
      for (std::size_t i = 0; i < plans.size(); i++)
        entries.push_back(io_entry(plans[i].cls, plans[i].x, ("obj-" + std::to_string(i + 1)).c_str()));
      for (auto [from, to] : cords)
        lines.push_back(line_entry(("obj-" + std::to_string(from + 1)).c_str(), 0,
                                   ("obj-" + std::to_string(to + 1)).c_str(), 0));
      append_dicts(pd, "boxes", entries);
      append_dicts(pd, "lines", lines);
      b.holder = pbox(pd);
      for (std::size_t i = 0; i < plans.size(); i++)
        b.boxes.push_back(jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(sub(b.holder)),
                                                gensym(("obj-" + std::to_string(i + 1)).c_str())));
    } else {
      b.holder = pbox();
      for (const IoPlan &s : plans) b.boxes.push_back(io(sub(b.holder), s.cls, s.x));
      for (auto [from, to] : cords) EXPECT_NE(cord(b.boxes[from], 0, b.boxes[to], 0, sub(b.holder)), nullptr);
    }
    for (t_object *x : b.boxes) EXPECT_NE(x, nullptr);
    return b;
  }

  static t_atom_long number(t_object *iobox) {
    return object_classname(iobox) == gensym("outlet")
               ? joutlet_getindex(reinterpret_cast<t_joutlet *>(iobox))
               : jinlet_getindex(reinterpret_cast<t_jinlet *>(iobox));
  }
  static std::vector<t_atom_long> numbers(const std::vector<t_object *> &boxes) {
    std::vector<t_atom_long> n;
    for (t_object *x : boxes) n.push_back(number(x));
    return n;
  }
  // Sends v into inlet k of the box through a source box of the top patcher and a cord.
  void send_into(t_object *dst, t_atom_long k, t_atom_long v) {
    t_object *src = obox("t i", 10 + 40. * static_cast<double>(k), 10);
    ASSERT_NE(cord(src, 0, dst, k), nullptr);
    outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(src), 0)), v);
  }
  // The kernel end of an inlet or outlet box.
  static void *end_of(t_object *iobox) {
    return object_classname(iobox) == gensym("outlet")
               ? static_cast<void *>(reinterpret_cast<t_joutlet *>(iobox)->j_outlet)
               : static_cast<void *>(reinterpret_cast<t_jinlet *>(iobox)->j_inlet);
  }
  // Each cord of the top patcher at the holding box must carry the number of the box whose end it
  // uses; answers how many cords reach the holding box.
  t_atom_long check_cord_numbers(t_object *holder, const std::vector<t_object *> &boxes) {
    t_atom_long n = 0;
    for (t_atom_long i = 0; i < linklist_getsize(jp()->p_lines); i++) {
      auto *l = static_cast<t_jpatchline *>(linklist_getindex(jp()->p_lines, i));
      bool in = l->l_box2 == holder, out = l->l_box1 == holder;
      if (!in && !out) continue;
      n++;
      void *end = in ? l->l_inlet : static_cast<void *>(l->l_outlet);
      bool found = false;
      for (t_object *x : boxes)
        if (end_of(x) == end) {
          found = true;
          EXPECT_EQ((in ? l->l_inletnum : l->l_outletnum) + 1, number(x)) << object_classname(x)->s_name;
        }
      EXPECT_TRUE(found) << "a cord uses an end no box made";
    }
    return n;
  }
};

// Inlet boxes at x 200, 50, 120 and outlet boxes at 90, 10, wired inside; the same whether the
// boxes are made in the held subpatcher or read with it from the "p" box's saved patcher.
TEST_F(Subpatch, EndsFollowTheBoxesLeftToRightAndCarryMessages) {
  const std::vector<IoPlan> plans = {
      {"inlet", 200}, {"inlet", 50}, {"inlet", 120}, {"outlet", 90}, {"outlet", 10}};
  // Inside: inlet at 50 -> outlet at 90, inlet at 120 -> outlet at 10, inlet at 200 -> outlet at 90.
  const std::vector<std::pair<int, int>> wires = {{1, 3}, {2, 4}, {0, 3}};
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "read from the saved patcher" : "made in the held subpatcher");
    Built b = build(saved, plans, wires);
    EXPECT_EQ(numbers(b.boxes), (std::vector<t_atom_long>{3, 1, 2, 2, 1}));
    EXPECT_EQ(jbox_numinlets(B(b.holder)), 3);
    EXPECT_EQ(jbox_numoutlets(B(b.holder)), 2);
    tap(b.holder, 0, 0);
    tap(b.holder, 1, 1);
    // Holding inlet -> holding outlet, before the send returns.
    const struct {
      t_atom_long inlet;
      const char *out;
    } routes[] = {{0, "1:int 100"}, {1, "0:int 101"}, {2, "1:int 102"}};
    for (const auto &r : routes) {
      send_into(b.holder, r.inlet, 100 + r.inlet);
      EXPECT_EQ(log(), V{r.out}) << "holding inlet " << r.inlet;
    }
  }
}

// A subpatcher inside a subpatcher: each holding box gets the ends of its own patcher only, and a
// message passes both levels.
TEST_F(Subpatch, NestedSubpatchersKeepTheirOwnEnds) {
  for (bool saved : {false, true}) {
    SCOPED_TRACE(saved ? "read from the saved patcher" : "made in the held subpatcher");
    Built outer = build(saved, {{"inlet", 40}, {"inlet", 90}});
    t_object *inner = box(sub(outer.holder), box_entry("newobj", "p", 40, 100));
    ASSERT_NE(inner, nullptr);
    t_object *deep = io(sub(inner), "inlet", 10);
    ASSERT_NE(deep, nullptr);
    // The outer patcher is imbedded again (as when its box takes it anew): the inner ends stay put.
    object_method(sub(outer.holder), gensym("imbed"), outer.holder);
    EXPECT_EQ(jbox_numinlets(B(outer.holder)), 2);
    EXPECT_EQ(jbox_numinlets(B(inner)), 1);
    EXPECT_EQ(number(deep), 1);
    ASSERT_NE(cord(outer.boxes[1], 0, inner, 0, sub(outer.holder)), nullptr);
    tap(deep, 0, 3);
    send_into(outer.holder, 1, 42);
    EXPECT_EQ(log(), V{"3:int 42"});
  }
}

// Moving an inlet or outlet box reorders the holding box's ends and renumbers the cords on it;
// each cord keeps reaching the box it reached before.
TEST_F(Subpatch, MovingABoxRenumbersTheHoldingBoxAndItsCords) {
  const struct {
    const char *cls;
    double newx;
    std::vector<t_atom_long> before, after;
  } cases[] = {
      {"inlet", 10, {3, 1, 2}, {1, 2, 3}},   // the box at 200 dragged to the far left
      {"inlet", 80, {3, 1, 2}, {2, 1, 3}},   // between the other two
      {"inlet", 120, {3, 1, 2}, {2, 1, 3}},  // onto the x of another: before it
      {"outlet", 10, {3, 1, 2}, {1, 2, 3}},
      {"outlet", 500, {3, 1, 2}, {3, 1, 2}},  // further right: unchanged
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " to x " + std::to_string(c.newx));
    Built b = build(false, {{c.cls, 200}, {c.cls, 50}, {c.cls, 120}});
    ASSERT_EQ(numbers(b.boxes), c.before);
    bool outlet = std::strcmp(c.cls, "outlet") == 0;
    for (t_atom_long k = 0; k < 3; k++) {
      t_object *other = obox("t i", 10 + 40. * static_cast<double>(k), outlet ? 300 : 10);
      ASSERT_NE(outlet ? cord(b.holder, k, other, 0) : cord(other, 0, b.holder, k), nullptr);
    }
    t_rect r{};
    ASSERT_EQ(jbox_get_patching_rect(b.boxes[0], &r), 0);
    r.x = c.newx;
    ASSERT_EQ(jbox_set_patching_rect(b.boxes[0], &r), 0);
    EXPECT_EQ(numbers(b.boxes), c.after);
    EXPECT_EQ(check_cord_numbers(b.holder, b.boxes), 3);
  }
}

// A message into the moved box's old place now reaches another box; the cord to the moved box
// still reaches it.
TEST_F(Subpatch, CordsFollowAMovedInletBox) {
  Built b = build(false, {{"inlet", 200}, {"inlet", 50}});
  tap(b.boxes[0], 0, 200);
  tap(b.boxes[1], 0, 50);
  t_object *src = obox("t i", 10, 10);
  ASSERT_NE(cord(src, 0, b.holder, 1), nullptr);  // reaches the box at 200
  t_rect r{};
  jbox_get_patching_rect(b.boxes[0], &r);
  r.x = 0;
  jbox_set_patching_rect(b.boxes[0], &r);
  outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(src), 0)), 7);
  EXPECT_EQ(log(), V{"200:int 7"});
  send_into(b.holder, 1, 8);
  EXPECT_EQ(log(), V{"50:int 8"});
}

// Deleting an inlet or outlet box takes its end off the holding box with every cord that used it;
// the other cords are renumbered and keep working.
TEST_F(Subpatch, DeletingABoxRemovesItsEndAndItsCords) {
  for (const char *cls : {"inlet", "outlet"}) {
    SCOPED_TRACE(cls);
    bool outlet = std::strcmp(cls, "outlet") == 0;
    Built b = build(false, {{cls, 200}, {cls, 50}, {cls, 120}});
    std::vector<t_object *> others;
    for (t_atom_long k = 0; k < 3; k++) {
      t_object *other = obox("t i", 10 + 40. * static_cast<double>(k), outlet ? 300 : 10);
      others.push_back(other);
      ASSERT_NE(outlet ? cord(b.holder, k, other, 0) : cord(other, 0, b.holder, k), nullptr);
    }
    t_object *gone = b.boxes[1];  // x 50: number 1
    jpatcher_deleteobj(sub(b.holder), gone);
    b.boxes.erase(b.boxes.begin() + 1);
    EXPECT_EQ(outlet ? jbox_numoutlets(B(b.holder)) : jbox_numinlets(B(b.holder)), 2);
    EXPECT_EQ(numbers(b.boxes), (std::vector<t_atom_long>{2, 1}));
    EXPECT_EQ(check_cord_numbers(b.holder, b.boxes), 2);
    if (!outlet) {
      tap(b.boxes[0], 0, 200);
      // The source that fed holding inlet 2 (x 120) now feeds inlet 1, the same box.
      tap(b.boxes[1], 0, 120);
      outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(others[2]), 0)), 5);
      EXPECT_EQ(log(), V{"200:int 5"});
      outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(others[1]), 0)), 6);
      EXPECT_EQ(log(), V{"120:int 6"});
      outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(others[0]), 0)), 9);  // its cord is gone
      EXPECT_EQ(log(), V{});
    }
  }
}

// Freeing the top patcher frees a held subpatcher's boxes while cords on the holding box still
// exist, and the holding box before the subpatcher; a subpatcher freed with its box leaves nothing.
TEST_F(Subpatch, FreeingInEitherOrderLeavesNothingBehind) {
  Built b = build(false, {{"inlet", 30}, {"outlet", 30}}, {{0, 1}});
  t_object *src = obox("t i", 10, 10);
  t_object *dst = obox("t i", 10, 300);
  ASSERT_NE(cord(src, 0, b.holder, 0), nullptr);
  ASSERT_NE(cord(b.holder, 0, dst, 0), nullptr);
  tap(dst, 0, 1);
  outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(src), 0)), 3);
  EXPECT_EQ(log(), V{"1:int 3"});
  // The holding box goes first: the source's cord goes with it and the source sends to nobody.
  jpatcher_deleteobj(p, b.holder);
  EXPECT_EQ(lines(), 0);
  outlet_int(static_cast<t_outlet *>(jbox_getoutlet(B(src), 0)), 4);
  EXPECT_EQ(log(), V{});
  // The top patcher (TearDown) then frees a second held subpatcher with its cords still in place.
  Built c = build(false, {{"inlet", 30}, {"outlet", 30}}, {{0, 1}});
  ASSERT_NE(cord(src, 0, c.holder, 0), nullptr);
  ASSERT_NE(cord(c.holder, 0, dst, 0), nullptr);
}

// A patcher in no box: its inlet and outlet boxes number 0 and draw "i" and "o"; deleting one takes
// its kernel end off the patcher object too.
TEST_F(Subpatch, BoxesOfAPatcherInNoBox) {
  t_object *in = io(p, "inlet", 20);
  t_object *out = io(p, "outlet", 60);
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(number(in), 0);
  EXPECT_EQ(number(out), 0);
  t_jsubpatch_drawing d;
  ASSERT_EQ(jsubpatch_drawing(B(in), number(in), 25, 25, &d), 0);
  EXPECT_STREQ(d.d_label, "i");
  ASSERT_EQ(jsubpatch_drawing(B(out), number(out), 25, 25, &d), 0);
  EXPECT_STREQ(d.d_label, "o");
  // Inside, the inlet box's outlet still reaches the outlet box.
  ASSERT_NE(cord(in, 0, out, 0), nullptr);
  // Made without a rectangle: the class's square.
  t_dictionary *bare = dictionary_new();
  dictionary_appendsym(bare, gensym("yolclass"), gensym("inlet"));
  t_dictionary *entry = dictionary_new();
  dictionary_appenddictionary(entry, gensym("box"), reinterpret_cast<t_object *>(bare));
  t_object *square = box(p, entry);
  ASSERT_NE(square, nullptr);
  EXPECT_EQ(B(square)->b_patching_rect.width, 25);
  EXPECT_EQ(B(square)->b_patching_rect.height, 25);
  jpatcher_deleteobj(p, square);
  t_atom_long inlets = inlet_count(p), outlets = outlet_count(p);
  jpatcher_deleteobj(p, in);
  EXPECT_EQ(inlet_count(p), inlets - 1);
  jpatcher_deleteobj(p, out);
  EXPECT_EQ(outlet_count(p), outlets - 1);
}

// "paint" keeps the drawn number and marks the peers for redrawing when it changed; the label is
// drawn from a width of 14.
TEST_F(Subpatch, PaintingNumbersTheBoxAndLabelsWideEnoughOnes) {
  Built b = build(false, {{"inlet", 200}, {"inlet", 50}, {"outlet", 10}});
  for (t_object *x : b.boxes) B(x)->b_redrawpending = 0;
  object_method(b.boxes[0], gensym("paint"), nullptr);
  EXPECT_EQ(reinterpret_cast<t_jinlet *>(b.boxes[0])->j_lastnum, 2);
  EXPECT_EQ(B(b.boxes[1])->b_redrawpending, 2);  // a peer
  EXPECT_EQ(B(b.boxes[2])->b_redrawpending, 0);  // another class
  B(b.boxes[1])->b_redrawpending = 0;
  object_method(b.boxes[0], gensym("paint"), nullptr);  // unchanged: nothing redrawn
  EXPECT_EQ(B(b.boxes[1])->b_redrawpending, 0);

  const struct {
    int box;
    double width;
    t_atom_long shown;
    const char *label;
  } cases[] = {{0, 14, 1, "2"}, {0, 13, 0, "2"}, {1, 30, 1, "1"}, {2, 14, 1, "1"}};
  for (const auto &c : cases) {
    t_jsubpatch_drawing d;
    ASSERT_EQ(jsubpatch_drawing(B(b.boxes[c.box]), number(b.boxes[c.box]), c.width, c.width, &d), 0);
    EXPECT_EQ(d.d_haslabel, c.shown) << c.width;
    EXPECT_STREQ(d.d_label, c.label);
    EXPECT_DOUBLE_EQ(d.d_fontsize, c.width * 0.45);
  }
  t_jsubpatch_drawing d;
  EXPECT_EQ(jsubpatch_drawing(B(b.holder), 1, 20, 20, &d), -1);  // not an inlet or outlet box
}

// The comment: assistance text, saved in the box entry and read back from it.
TEST_F(Subpatch, CommentGivesTheAssistanceAndIsSaved) {
  const struct {
    const char *cls, *comment, *assist;
  } cases[] = {
      {"inlet", "", "Outputs Incoming Messages to Patcher"},
      {"outlet", "", "Sends Messages Out Patcher's Outlet"},
      {"inlet", "freq", "\"freq\""},
      {"outlet", "gain", "\"gain\""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.cls) + " '" + c.comment + "'");
    t_object *x = io(p, c.cls, 10);
    ASSERT_NE(x, nullptr);
    if (*c.comment) object_attr_setsym(x, gensym("comment"), gensym(c.comment));
    for (t_atom_long which : {1L, 2L}) {  // the same for either side and any index
      char text[ASSIST_STRING_MAX] = "";
      object_method(x, gensym("assist"), nullptr, which, 3L, text);
      EXPECT_STREQ(text, c.assist);
    }
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(B(x), d);
    const char *saved = nullptr;
    EXPECT_EQ(dictionary_getstring(d, gensym("comment"), &saved), 0);
    EXPECT_STREQ(saved ? saved : "(none)", c.comment);
    dictionary_appendobject_flags(d, gensym("#P"), p, DICTIONARY_ENTRY_REF);
    t_atom a;
    atom_setobj(&a, d);
    t_object *copy = static_cast<t_object *>(object_new_typed(gensym("box"), gensym(c.cls), 1, &a));
    object_free(d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(object_attr_getsym(copy, gensym("comment")), gensym(c.comment));
  }
  // No dictionary: no box.
  EXPECT_EQ(jinlet_new(gensym("inlet"), 0, nullptr), nullptr);
  EXPECT_EQ(joutlet_new(gensym("outlet"), 0, nullptr), nullptr);
}

// Old patcher text: a "comlet" before an inlet message gives that box its comment and a square
// rectangle; the next box gets none.
TEST_F(Subpatch, OldTextCommentGoesToTheNextBoxOnly) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  const char *text =
      "#N comlet freq; #P inlet 10 20 15; #P inlet 40 20 15; #N comlet level; #P outlet 70 90 18;";
  char *t = const_cast<char *>(text);
  binbuf_text(b, &t, static_cast<t_atom_long>(std::strlen(text)));
  EXPECT_EQ(jpatcher_pastefrombinbuf(p, b, 0), 0);
  object_free(b);
  ASSERT_EQ(boxes(), 3);
  const struct {
    const char *cls;
    double x, y, size;
    const char *comment;
  } expected[] = {{"inlet", 10, 20, 15, "freq"}, {"inlet", 40, 20, 15, ""}, {"outlet", 70, 90, 18, "level"}};
  for (const auto &e : expected) {
    t_object *found = nullptr;
    for (t_atom_long i = 0; i < boxes(); i++) {
      auto *x = static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i));
      if (B(x)->b_patching_rect.x == e.x) found = x;
    }
    ASSERT_NE(found, nullptr) << e.x;
    EXPECT_EQ(object_classname(found), gensym(e.cls));
    EXPECT_EQ(B(found)->b_patching_rect.y, e.y);
    EXPECT_EQ(B(found)->b_patching_rect.width, e.size);
    EXPECT_EQ(B(found)->b_patching_rect.height, e.size);
    EXPECT_EQ(object_attr_getsym(found, gensym("comment")), gensym(e.comment));
  }
  EXPECT_EQ(comlet_pendingtext(), nullptr);
  // A conversion without a box dictionary still uses the comment up.
  t_atom a;
  atom_setsym(&a, gensym("lost"));
  EXPECT_EQ(comlet_new(gensym("comlet"), 1, &a), nullptr);
  char *pending = comlet_pendingtext();
  ASSERT_NE(pending, nullptr);
  EXPECT_STREQ(pending, "lost");
  sysmem_freeptr(pending);
  jsubpatch_stdargs(nullptr, gensym("inlet"), 0, nullptr);
  EXPECT_EQ(comlet_pendingtext(), nullptr);
}

}  // namespace
}  // namespace subpatchtest
