// The patcher document: both construction forms, the defaults, bindings while importing, the
// lists and their order, the queries, the grid, and the settings that never change.
#include <cmath>
#include <cstring>

#include "obj/mess_internal.h"
#include "patcher_helpers.h"
#include "yol/ext_dictionary.h"

using namespace patchertest;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

namespace {

// Exercises single patcher documents through their fields, attributes, messages and jpatcher_
// functions, which should all agree on the same state. Patchers are built from no arguments, from
// the old list of numbers or from a dictionary, and the old form stays bound to #P until it gets
// "pop" or is freed. Later tests link boxes, cords and views by hand to check order, lookup and
// the way up through holding boxes. Settings shared by all patchers, such as the default grid, the
// placeholder colour and the suppress switch, are put back by the test that changes them. Objects
// a test frees itself must first be out of the patcher's lists and out of made_.
class PatcherDocument : public PatcherDocFixture {};

TEST_F(PatcherDocument, MadeWithoutArgumentsHasTheDefaults) {
  t_jpatcher *p = make();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(object_classname(p), gensym("jpatcher"));
  EXPECT_DOUBLE_EQ(p->p_defrect.x, 0);
  EXPECT_DOUBLE_EQ(p->p_defrect.y, 0);
  EXPECT_DOUBLE_EQ(p->p_defrect.width, 640);
  EXPECT_DOUBLE_EQ(p->p_defrect.height, 480);
  EXPECT_EQ(jpatcher_getnumviews(p), 0);  // not shown
  EXPECT_EQ(object_attr_getchar(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getchar(p, gensym("dirty")), 0);
  EXPECT_EQ(object_attr_getchar(p, gensym("cansave")), 1);
  EXPECT_EQ(p->p_toolbarheight, 26);
  EXPECT_EQ(p->p_fileversion, 1);
  EXPECT_EQ(p->p_nextobjectid, 1);
  EXPECT_EQ(p->p_boxanimatetime, 200);
  EXPECT_DOUBLE_EQ(p->p_inletscaleratio, 0.85);
  EXPECT_DOUBLE_EQ(p->p_iocornersize, 3);
  EXPECT_EQ(p->p_default_fontname, gensym("Arial"));
  EXPECT_DOUBLE_EQ(p->p_default_fontsize, 12);
  EXPECT_DOUBLE_EQ(p->p_gridsize[0], 15);
  EXPECT_DOUBLE_EQ(p->p_gridsize[1], 15);
  EXPECT_EQ(p->p_oldfont->number, -1);
  // Colour components run from 0 to 1, so 146 of 255 is about 0.573.
  EXPECT_DOUBLE_EQ(p->p_boxdefaults.bordercolor.red, 146. / 255.);
  EXPECT_DOUBLE_EQ(p->p_boxdefaults.fillcolor.alpha, 0);
  // colours come from the object defaults
  EXPECT_DOUBLE_EQ(p->p_bgcolor.red, 1);
  EXPECT_DOUBLE_EQ(p->p_bgcolor.alpha, 1);
  EXPECT_NEAR(p->p_unlocked_iocolor.green, 0.33, 1e-6);
  EXPECT_NEAR(p->p_edit_framecolor.alpha, 0.15, 1e-6);
  ASSERT_NE(p->p_controller, nullptr);
  EXPECT_EQ(object_classname(p->p_controller), gensym("jpatchercontroller"));
  // The link goes both ways: the patcher holds its controller, and the controller answers with the
  // same patcher.
  EXPECT_EQ(object_method(p->p_controller, gensym("getpatcher")), p);
  ASSERT_NE(p->p_redrawqelem, nullptr);
  EXPECT_EQ(object_classname(p->p_redrawqelem), gensym("sysqelem"));
}

// One set of construction arguments with the rectangle and lock state expected afterwards; the
// rectangle already includes the toolbar.
struct OldFormCase {
  std::vector<t_atom> av;
  t_rect rect;
  char locked;
};

TEST_F(PatcherDocument, OldFormTakesTheWindowRectangleAndAddsTheToolbar) {
  // The atoms are x, y, width and height. The toolbar's 26 is added to a height that is given, so
  // 200 becomes 226, while with only two atoms the default 480 stays as it is. An atom that is not
  // a number leaves its own value at the default and does not stop the ones after it.
  const OldFormCase cases[] = {
      {{L(10), L(20), L(300), L(200)}, {10, 20, 300, 226}, 1},
      {{F(10.5), F(20), F(300), F(200), L(0), L(0)}, {10.5, 20, 300, 226}, 1},  // the document stays locked
      {{S("x"), L(20), L(300), L(200)}, {0, 20, 300, 226}, 1},                   // not a number: default kept
      {{L(5), L(6)}, {5, 6, 640, 480}, 1},                                       // no height given
  };
  for (const OldFormCase &c : cases) {
    t_jpatcher *p = make(c.av);
    ASSERT_NE(p, nullptr);
    EXPECT_DOUBLE_EQ(p->p_defrect.x, c.rect.x);
    EXPECT_DOUBLE_EQ(p->p_defrect.y, c.rect.y);
    EXPECT_DOUBLE_EQ(p->p_defrect.width, c.rect.width);
    EXPECT_DOUBLE_EQ(p->p_defrect.height, c.rect.height);
    EXPECT_EQ(p->p_locked, c.locked);
    // Set for the old form only; the dictionary form leaves it at 0.
    EXPECT_EQ(p->p_converted, 1);
    EXPECT_EQ(p->p_presentation, 0);
  }
}

TEST_F(PatcherDocument, OldFormIsCurrentUntilPopRestoresTheBindings) {
  t_symbol *hashP = gensym("#P"), *hashB = gensym("#B");
  // Whatever was bound before is kept for comparison, since the end state must be the earlier
  // binding and not simply null.
  t_object *before = hashP->s_thing, *beforebox = hashB->s_thing;
  t_jpatcher *outer = make({L(0), L(0), L(100), L(100)}, true);
  EXPECT_EQ(outer->p_importing, 1);
  EXPECT_EQ(hashP->s_thing, &outer->p_ob);
  // Made while outer is still importing, so #P moves on to inner, and inner has to remember outer.
  // The bindings therefore nest like a stack and are popped in reverse: inner first, which brings
  // back outer, then outer, which brings back the state before the test.
  t_jpatcher *inner = make({L(0), L(0), L(50), L(50)}, true);
  EXPECT_EQ(hashP->s_thing, &inner->p_ob);

  object_method(inner, gensym("pop"), static_cast<t_ptr_int>(0));
  EXPECT_EQ(inner->p_importing, 0);
  EXPECT_EQ(hashP->s_thing, &outer->p_ob);
  // The patcher just popped becomes the newest object, even though outer is current again.
  EXPECT_EQ(g_yol_newest, &inner->p_ob);
  object_method(outer, gensym("pop"), static_cast<t_ptr_int>(0));
  EXPECT_EQ(hashP->s_thing, before);
  EXPECT_EQ(hashB->s_thing, beforebox);
  EXPECT_EQ(outer->p_oldfont->number, -1);
}

TEST_F(PatcherDocument, FreedBeforePopLeavesNoDanglingBinding) {
  t_symbol *hashP = gensym("#P");
  t_object *before = hashP->s_thing;
  // Created directly and not through make(), because the test frees it itself and make() keeps its
  // patchers in made_.
  auto *p = static_cast<t_jpatcher *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  ASSERT_EQ(hashP->s_thing, &p->p_ob);
  // Freeing has to undo the binding that "pop" would have undone; otherwise #P would point at
  // freed memory.
  object_free(p);
  EXPECT_EQ(hashP->s_thing, before);
}

TEST_F(PatcherDocument, DictionaryFormIsFinishedAtOnce) {
  t_dictionary *d = dictionary_new();
  dictionary_appendlong(d, gensym("visible"), 0);
  // Asks for an unlocked document, which has no effect: p_locked is still 1 below.
  dictionary_appendlong(d, gensym("locked"), 0);
  t_object *before = gensym("#P")->s_thing;
  t_jpatcher *p = make({O(d)}, true);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->p_importing, 0);
  EXPECT_EQ(p->p_converted, 0);
  EXPECT_EQ(p->p_locked, 1);
  // No "pop" is needed in this form; the binding is already back when construction returns.
  EXPECT_EQ(gensym("#P")->s_thing, before);
  // The toolbar is not added to the default height here, so it stays 480 rather than 506.
  EXPECT_DOUBLE_EQ(p->p_defrect.height, 480);
  // The patcher does not take the dictionary over; the caller still owns it.
  object_free(d);
}

// Counts "vis" messages, which stand for showing the window; reset before each case.
int g_vis_calls = 0;
void count_vis(t_jpatcher *) { ++g_vis_calls; }

TEST_F(PatcherDocument, ShownAtConstructionOnlyWhenVisibleAndNotSuppressed) {
  method saved = jpatcher_getmessage(gensym("vis"));
  jpatcher_setmessage("vis", yol_method(count_vis));
  // The caller owns the dictionary that is returned and frees it at the end of the case.
  auto dict = [](t_atom_long visible) {
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("visible"), visible);
    return d;
  };
  struct Case {
    bool dictionary;
    t_atom_long visible;
    bool suppressed;
    int shown;
  };
  // Both forms follow the same rule, visible and not suppressed. The old form carries the visible
  // flag as its sixth atom, so {false, 1, true, 0} is an old-form patcher that asks to be shown
  // but is held back by the switch.
  const Case cases[] = {{true, 1, false, 1}, {true, 0, false, 0}, {true, 1, true, 0},
                        {false, 1, false, 1}, {false, 0, false, 0}, {false, 1, true, 0}};
  for (const Case &c : cases) {
    g_vis_calls = 0;
    jpatcher_setsuppresssubpatchers(c.suppressed);
    t_dictionary *d = c.dictionary ? dict(c.visible) : nullptr;
    if (d)
      make({O(d)});
    else
      make({L(0), L(0), L(10), L(10), L(1), L(c.visible)});
    EXPECT_EQ(g_vis_calls, c.shown) << c.dictionary << c.visible << c.suppressed;
    if (d) object_free(d);
  }
  // The switch and the message function outlive this test, and leaving either changed would alter
  // how later patchers are shown.
  jpatcher_setsuppresssubpatchers(0);
  jpatcher_setmessage("vis", saved);
}

TEST_F(PatcherDocument, LockedAndDirtyNeverChange) {
  t_jpatcher *p = make();
  t_atom zero = L(0), one = L(1);
  // Setting reports success although the value is ignored, so a caller cannot tell from the result
  // that nothing changed.
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("locked"), 1, &zero), YOL_ERR_NONE);
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("dirty"), 1, &one), YOL_ERR_NONE);
  jpatcher_dirty(p);
  object_method(p, gensym("dirty"));
  object_method(p, gensym("clean"));
  EXPECT_EQ(object_attr_getchar(p, gensym("locked")), 1);
  EXPECT_EQ(object_attr_getchar(p, gensym("dirty")), 0);
  // users may not set them at all
  EXPECT_EQ(object_attr_usercanset(&p->p_ob, gensym("locked")), 0);
  EXPECT_EQ(object_attr_usercanset(&p->p_ob, gensym("dirty")), 0);
}

TEST_F(PatcherDocument, SnapsToTheGridOfEachAxis) {
  t_jpatcher *p = make();
  struct Case {
    double gx, gy, x, y, ex, ey;
  };
  // Each coordinate goes to the nearest multiple of its own axis. On a grid of 15, 7 falls back to
  // 0 and 8 goes up to 15; 22.5 lies halfway and goes to 30, and -22.5 goes to -30, so a tie moves
  // away from zero. With 10 by 20, the point 14, 14 becomes 10, 20. A grid of 0 must be skipped,
  // as there is nothing to divide by.
  const Case cases[] = {
      {15, 15, 7, 8, 0, 15},     {15, 15, -8, -7, -15, 0}, {15, 15, 0, 22.5, 0, 30},
      {15, 15, -22.5, 30, -30, 30}, {10, 20, 14, 14, 10, 20}, {0, 20, 7.25, 9, 7.25, 0},  // no grid: unchanged
  };
  for (const Case &c : cases) {
    p->p_gridsize[0] = c.gx;
    p->p_gridsize[1] = c.gy;
    double x = c.x, y = c.y;
    jpatcher_snappointtogrid(p, &x, &y);
    EXPECT_DOUBLE_EQ(x, c.ex) << c.x << " on " << c.gx;
    EXPECT_DOUBLE_EQ(y, c.ey) << c.y << " on " << c.gy;
  }
  double y = 8;
  // The grid is still 0 by 20 from the last case, so 8 is less than half a step and goes to 0; on
  // the default grid of 15 it would give 15. A null coordinate is passed over.
  jpatcher_snappointtogrid(p, nullptr, &y);  // one coordinate alone
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST_F(PatcherDocument, GridSizeSetterRules) {
  t_jpatcher *p = make();
  std::vector<std::string> &log = watch(p);
  struct Case {
    std::vector<t_atom> av;
    double x, y;
    bool notified;
  };
  // The cases run in order on one patcher and each starts from the result of the one before. From
  // 15, 15 the first gives 15, 20, the second 20, 20 and the third no change; the fourth cuts 25.9
  // to 25 and ignores the 1, leaving 25, 20. Reordering them changes the expected values.
  const Case cases[] = {
      {{F(0.5), F(20)}, 15, 20, true},    // too small a value leaves its axis
      {{L(20)}, 20, 20, true},            // one value sets both
      {{L(20), L(20)}, 20, 20, false},    // unchanged: nothing notified
      {{F(25.9), L(1)}, 25, 20, true},    // whole numbers only
      {{S("wide"), L(30)}, 25, 30, true}, // not a number: the most negative t_atom_long
  };
  for (const Case &c : cases) {
    // Emptied for each case, so that the last entry can only come from this call.
    log.clear();
    std::vector<t_atom> av = c.av;
    EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("gridsize"), static_cast<t_atom_long>(av.size()), av.data()),
              YOL_ERR_NONE);
    EXPECT_DOUBLE_EQ(p->p_gridsize[0], c.x);
    EXPECT_DOUBLE_EQ(p->p_gridsize[1], c.y);
    // The last notification has to be "snaptogrid", not the name of the attribute that was set.
    EXPECT_EQ(!log.empty() && log.back() == "snaptogrid", c.notified);
  }
  // No values at all is an error, unlike values that are merely too small, which are skipped with
  // a success result.
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("gridsize"), 0, nullptr), YOL_ERR_GENERIC);
}

TEST_F(PatcherDocument, DefaultGridSizeKeepsOnlyValuesAboveOne) {
  double gx, gy;
  // The defaults are shared by all patchers made later, so they are read here and put back at the
  // end.
  jpatcher_getdefaultgridsize(&gx, &gy);
  // The 1 is not above one and leaves the first axis alone, while 30 replaces the second; each
  // axis is judged by itself.
  jpatcher_setdefaultgridsize(1, 30);
  t_jpatcher *p = make();
  EXPECT_DOUBLE_EQ(p->p_gridsize[0], gx);
  EXPECT_DOUBLE_EQ(p->p_gridsize[1], 30);
  jpatcher_setdefaultgridsize(gx, gy);
}

TEST_F(PatcherDocument, ListsKeepTheirOrder) {
  t_jpatcher *p = make();
  t_jbox *a = new_testbox(p), *b = new_testbox(p), *c = new_testbox(p);
  // Each box goes in at the front, so linking a, b, c gives the list c, b, a.
  for (t_jbox *x : {a, b, c}) jpatcher_linkbox(p, &x->b_ob);
  EXPECT_EQ(jpatcher_getfirstobject(p), &c->b_ob);  // the last linked is the back-most
  EXPECT_EQ(jpatcher_getnthobject(p, 1), &b->b_ob);
  EXPECT_EQ(jpatcher_getlastobject(p), &a->b_ob);
  EXPECT_EQ(object_attr_getobj(p, gensym("firstobject")), &c->b_ob);
  EXPECT_EQ(object_attr_getlong(p, gensym("count")), 3);
  // With three boxes the valid indexes are 0 to 2; anything outside gives null.
  EXPECT_EQ(jpatcher_getnthobject(p, 3), nullptr);
  EXPECT_EQ(jpatcher_getnthobject(p, -1), nullptr);

  t_jpatchline *l1 = new_testcord(a, 0, b, 0), *l2 = new_testcord(b, 0, c, 0);
  jpatcher_linkline(p, &l1->l_ob);
  jpatcher_linkline(p, &l2->l_ob);
  EXPECT_EQ(jpatcher_getfirstline(p), &l2->l_ob);  // newest first

  t_recview *v1 = new_recview(), *v2 = new_recview();
  jpatcher_linkview(p, &v1->ob);
  jpatcher_linkview(p, &v2->ob);
  EXPECT_EQ(jpatcher_getfirstview(p), &v1->ob);  // views in creation order
  EXPECT_EQ(jpatcher_getnthview(p, 1), &v2->ob);
  // The message and the function must give the same view.
  EXPECT_EQ(object_method(p, gensym("getnthview"), static_cast<t_ptr_int>(1)), &v2->ob);

  jpatcher_unlinkbox(p, &b->b_ob);
  jpatcher_unlinkbox(p, &b->b_ob);  // absent now: nothing
  EXPECT_EQ(jpatcher_getcount(p), 2);
  EXPECT_EQ(jpatcher_getnthobject(p, 1), &a->b_ob);
  // No longer in the list, b is not freed along with the patcher, so the test has to do it.
  object_free(b);

  // while the patcher frees its contents, unlinking changes nothing
  p->p_unlinksuppressed = 1;
  // With the flag set, all three unlink calls leave their lists alone, so the counts stay at two
  // boxes, two cords and two views.
  jpatcher_unlinkbox(p, &a->b_ob);
  jpatcher_unlinkline(p, &l1->l_ob);
  jpatcher_unlinkview(p, &v1->ob);
  EXPECT_EQ(jpatcher_getcount(p), 2);
  EXPECT_EQ(linklist_getsize(p->p_lines), 2);
  EXPECT_EQ(jpatcher_getnumviews(p), 2);
  // Must be cleared before the views are unlinked; otherwise those calls would do nothing and the
  // list would keep pointers to views that are freed next.
  p->p_unlinksuppressed = 0;
  // a and c and the cords go with the patcher; views belong to the view layer
  jpatcher_unlinkview(p, &v1->ob);
  jpatcher_unlinkview(p, &v2->ob);
  object_free(v1);
  object_free(v2);
}

TEST_F(PatcherDocument, BoxAndCordQueries) {
  t_jpatcher *p = make();
  // The last argument puts a box in the background, which gives one foreground and two background
  // boxes.
  t_jbox *a = new_testbox(p, "obj-1"), *b = new_testbox(p, "obj-2", true), *c = new_testbox(p, "obj-3", true);
  for (t_jbox *x : {a, b, c}) jpatcher_linkbox(p, &x->b_ob);
  EXPECT_EQ(jpatcher_getfgcount(p), 1);
  EXPECT_EQ(jpatcher_getbgcount(p), 2);
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-2")), &b->b_ob);
  EXPECT_EQ(jpatcher_getboxfromid(p, gensym("obj-9")), nullptr);

  // Empty objects that play the objects inside the boxes, so that cords can be looked up by inner
  // object as well as by box.
  t_object sa{}, sb{};
  a->b_firstin = &sa;
  b->b_firstin = &sb;
  // The first two cords join the same ends on purpose. New cords go to the front, so a search
  // meets newer before older and returns it.
  t_jpatchline *older = new_testcord(a, 1, b, 0), *newer = new_testcord(a, 1, b, 0),
               *other = new_testcord(a, 0, b, 2);
  for (t_jpatchline *l : {older, newer, other}) jpatcher_linkline(p, &l->l_ob);
  EXPECT_EQ(jpatcher_getpatchline(p, &a->b_ob, 1, &b->b_ob, 0), &newer->l_ob);
  EXPECT_EQ(jpatcher_getpatchline(p, &a->b_ob, 0, &b->b_ob, 2), &other->l_ob);
  // Direction counts: the cords run from a to b, and asking from b to a finds nothing.
  EXPECT_EQ(jpatcher_getpatchline(p, &b->b_ob, 1, &a->b_ob, 0), nullptr);
  // Takes both objects first and then both numbers, while jpatcher_getpatchline puts each number
  // right after its box.
  EXPECT_EQ(jpatcher_linefromobjects(p, &sa, &sb, 1, 0), &newer->l_ob);
  EXPECT_EQ(object_method(p, gensym("linefromobjects"), &sa, &sb, static_cast<t_ptr_int>(0),
                          static_cast<t_ptr_int>(2)),
            &other->l_ob);
  EXPECT_EQ(jpatcher_linefromobjects(p, &sb, &sa, 1, 0), nullptr);

  // Stored straight into the table, which shows that the lookup relies on p_boxnames alone; c
  // itself was never given this name.
  hashtab_store(p->p_boxnames, gensym("knob"), &c->b_ob);
  EXPECT_EQ(jpatcher_getnamedbox(p, gensym("knob")), &c->b_ob);
  EXPECT_EQ(object_method(p, gensym("getnamedbox"), gensym("dial")), nullptr);
  a->b_firstin = b->b_firstin = nullptr;  // the stand-in objects end with this scope
}

TEST_F(PatcherDocument, HierarchyThroughHoldingBoxes) {
  t_jpatcher *top = make(), *mid = make(), *leaf = make();
  // The boxes know their patcher but are not linked into its list, so the patchers will not free
  // them and the test does so at the end.
  t_jbox *midbox = new_testbox(top), *leafbox = new_testbox(mid);
  // The way up goes through p_box: from leaf to leafbox, which lies in mid, then to midbox, which
  // lies in top. A patcher whose p_box is null is the top.
  mid->p_box = &midbox->b_ob;
  leaf->p_box = &leafbox->b_ob;
  top->p_filename = gensym("song.yolpat");

  EXPECT_EQ(jpatcher_getparentpatcher(leaf), mid);
  EXPECT_EQ(jpatcher_gettoppatcher(leaf), top);
  EXPECT_EQ(jpatcher_gettoppatcher(top), top);
  EXPECT_EQ(object_attr_getobj(leaf, gensym("toppatcher")), &top->p_ob);
  EXPECT_EQ(jpatcher_getparentclass(leaf), gensym("jpatcher"));
  EXPECT_EQ(jpatcher_getparentclass(top), nullptr);
  // the first ancestor with a file gives the save path
  EXPECT_EQ(object_attr_getsym(leaf, gensym("savefilepath")), gensym("song.yolpat"));
  // The search through the ancestors applies to savefilepath only; leaf has no file of its own, so
  // its filepath is empty.
  EXPECT_EQ(object_attr_getsym(leaf, gensym("filepath")), gensym(""));
  // Looks at the class of the holding boxes on the way up, so top, which has no holding box, is
  // within nothing.
  EXPECT_EQ(jpatcher_containedwithin(leaf, gensym("test_box"), 1), 1);
  EXPECT_EQ(jpatcher_containedwithin(top, gensym("test_box"), 0), 0);
  EXPECT_EQ(jpatcher_containedwithin(leaf, gensym("bpatcher"), 0), 0);

  // Cleared before the boxes are freed, so that no patcher is left pointing at a freed box.
  mid->p_box = leaf->p_box = nullptr;
  object_free(midbox);
  object_free(leafbox);
}

TEST_F(PatcherDocument, FileNameFallsBackToTheTitle) {
  t_jpatcher *p = make();
  // A null patcher gives the empty symbol, not a null pointer.
  EXPECT_EQ(jpatcher_getfilename(nullptr), gensym(""));
  t_atom t[2] = {S("mixer"), L(2)};
  object_attr_setvalueof(&p->p_ob, gensym("title"), 2, t);
  // Several atoms are joined with a blank between them, so "mixer" and 2 become "mixer 2".
  EXPECT_EQ(p->p_title, gensym("mixer 2"));
  // A title with a blank, as one symbol (as a file gives it), is taken as it is.
  t_atom one = S("My Patch");
  object_attr_setvalueof(&p->p_ob, gensym("title"), 1, &one);
  EXPECT_EQ(p->p_title, gensym("My Patch"));
  object_attr_setvalueof(&p->p_ob, gensym("title"), 2, t);
  // Without a file name the title is given instead; once a file name is set below, it takes
  // precedence.
  EXPECT_EQ(object_attr_getsym(p, gensym("filename")), gensym("mixer 2"));
  EXPECT_EQ(object_attr_getsym(p, gensym("fulltitle")), gensym("mixer 2"));
  t_atom f = S("mix.yolpat");
  object_attr_setvalueof(&p->p_ob, gensym("filename"), 1, &f);
  EXPECT_EQ(jpatcher_getfilename(p), gensym("mix.yolpat"));
  EXPECT_EQ(jpatcher_getfilepath(p), gensym("mix.yolpat"));  // no folder
}

TEST_F(PatcherDocument, TitleIsCutAt511Characters) {
  t_jpatcher *p = make();
  std::vector<std::string> &log = watch(p);
  std::string longtext(700, 'w');
  t_atom a = S(longtext.c_str());
  object_attr_setvalueof(&p->p_ob, gensym("title"), 1, &a);
  // Of the 700 characters the first 511 remain, and the setter still notifies "title" as for any
  // other change.
  EXPECT_EQ(std::strlen(p->p_title->s_name), 511u);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "title");
}

TEST_F(PatcherDocument, PatcherIdsAreUniqueAndTableHoldsOnePerPatcher) {
  t_jpatcher *a = make(), *b = make();
  EXPECT_NE(a->p_patcherid, b->p_patcherid);
  EXPECT_EQ(std::strncmp(a->p_patcherid->s_name, "pat-", 4), 0);
  EXPECT_EQ(jpatcher_getfrompatcherid(a->p_patcherid), a);
  t_symbol *first = a->p_patcherid;
  // A new id is issued and the table entry moves with it: the old id must stop resolving, or the
  // table would hold the same patcher twice.
  jpatcher_initdefaults(a);  // the defaults step again, as reading a dictionary does
  EXPECT_NE(a->p_patcherid, first);
  EXPECT_EQ(jpatcher_getfrompatcherid(first), nullptr);
  EXPECT_EQ(jpatcher_getfrompatcherid(a->p_patcherid), a);
  // Kept apart because b can no longer be read once it is freed.
  t_symbol *bid = b->p_patcherid;
  // Takes b, the second one made, out of the fixture's list, so that it is not freed a second
  // time.
  made_.erase(made_.begin() + 1);
  object_free(b);
  EXPECT_EQ(jpatcher_getfrompatcherid(bid), nullptr);
}

TEST_F(PatcherDocument, RectAndPresentationWithoutViews) {
  t_jpatcher *p = make();
  t_atom three[3] = {L(1), L(2), L(3)};
  // Fewer than four values is an error and changes nothing; the width stays 640 rather than
  // becoming 3.
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("rect"), 3, three), YOL_ERR_GENERIC);
  EXPECT_DOUBLE_EQ(p->p_defrect.width, 640);
  t_atom four[4] = {L(1), L(2), L(3), F(4.5)};
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("rect"), 4, four), YOL_ERR_NONE);
  t_rect r{};
  EXPECT_EQ(jpatcher_getrect(p, &r), YOL_ERR_NONE);
  EXPECT_DOUBLE_EQ(r.height, 4.5);
  EXPECT_EQ(jpatcher_getrect(nullptr, &r), YOL_ERR_GENERIC);
  EXPECT_EQ(jpatcher_getrect(p, nullptr), YOL_ERR_GENERIC);

  jpatcher_setpresentation(p, 1);
  // Switched on is stored as -1, so test this field for non-zero and do not compare it with 1.
  EXPECT_EQ(p->p_presentation, -1);
  object_attr_setlong(p, gensym("presentation"), 0);
  EXPECT_EQ(jpatcher_getpresentation(p), 0);
}

TEST_F(PatcherDocument, ColourSettersAndTheirNotifications) {
  t_jpatcher *p = make(), *q = make();
  std::vector<std::string> &log = watch(p);
  t_atom two[2] = {F(0.5), F(0.25)};
  object_attr_setvalueof(&p->p_ob, gensym("bgcolor"), 2, two);  // missing blue 0, alpha 1
  EXPECT_DOUBLE_EQ(p->p_bgcolor.green, 0.25);
  EXPECT_DOUBLE_EQ(p->p_bgcolor.blue, 0);
  EXPECT_DOUBLE_EQ(p->p_bgcolor.alpha, 1);
  EXPECT_EQ(log.back(), "bgcolor");

  t_jrgba before = p->p_editing_bgcolor;
  // This colour needs at least three components, while bgcolor above accepts two and fills in the
  // rest; with three, only the alpha is filled in as 1.
  object_attr_setvalueof(&p->p_ob, gensym("editing_bgcolor"), 2, two);  // too few: unchanged
  EXPECT_DOUBLE_EQ(p->p_editing_bgcolor.red, before.red);
  t_atom three[3] = {F(0.5), F(0.25), F(0.125)};
  object_attr_setvalueof(&p->p_ob, gensym("editing_bgcolor"), 3, three);
  EXPECT_DOUBLE_EQ(p->p_editing_bgcolor.blue, 0.125);
  EXPECT_DOUBLE_EQ(p->p_editing_bgcolor.alpha, 1);
  object_attr_setvalueof(&p->p_ob, gensym("locked_iocolor"), 3, three);
  // The colour of the inlets and outlets notifies "redraw" and not its own name, unlike bgcolor.
  EXPECT_EQ(log.back(), "redraw");

  // the placeholder colour is one for all patchers
  t_jrgba saved;
  jpatcher_get_boguscolor(&saved);
  t_atom four[4] = {F(0.5), F(0.5), F(0.5), F(0.5)};
  object_attr_setvalueof(&p->p_ob, gensym("boguscolor"), 4, four);
  double got[4] = {};
  // Set through p and read through q, which works only if the value is shared. For the same reason
  // the saved colour is written back at the end.
  object_attr_getdouble_array(q, gensym("boguscolor"), 4, got);
  EXPECT_DOUBLE_EQ(got[3], 0.5);
  t_atom back[4] = {F(saved.red), F(saved.green), F(saved.blue), F(saved.alpha)};
  object_attr_setvalueof(&p->p_ob, gensym("boguscolor"), 4, back);
}

TEST_F(PatcherDocument, ToolbarSetters) {
  t_jpatcher *p = make();
  object_attr_setlong(p, gensym("toolbarheight"), -5);
  // A negative height is raised to 0.
  EXPECT_EQ(p->p_toolbarheight, 0);
  // An empty value list is an error and must not be taken for 0, so the toolbar stays visible.
  EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym("toolbarvisible"), 0, nullptr), YOL_ERR_GENERIC);
  EXPECT_EQ(p->p_toolbarvisible, 1);
  object_attr_setlong(p, gensym("toolbarvisible"), 0);
  EXPECT_EQ(p->p_toolbarvisible, 0);
}

TEST_F(PatcherDocument, ReadOnlyValuesWithoutFieldsRefuseToBeSet) {
  t_jpatcher *p = make();
  t_atom a = L(7);
  // These values are worked out or fixed when read, with no field to write to, so setting reports
  // an error. This differs from "locked" and "dirty", which accept the call and ignore it.
  for (const char *name : {"count", "fgcount", "numviews", "firstobject", "filepath", "parentpatcher"})
    EXPECT_EQ(object_attr_setvalueof(&p->p_ob, gensym(name), 1, &a), YOL_ERR_GENERIC) << name;
  EXPECT_EQ(jpatcher_getcount(p), 0);
  EXPECT_EQ(object_attr_getsym(p, gensym("yolclass")), gensym("jpatcher"));
}

}  // namespace
