// The patcher's window, holder, inspector, search and housekeeping messages, without views.
#include <algorithm>
#include <cstring>
#include <thread>

#include "lifecycle_fixture.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_symbol.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatchline.h"

namespace lifecycletest {
namespace {

class Housekeeping : public LifecycleFixture {};

TEST_F(Housekeeping, EveryMessageIsAccepted) {
  // Messages of the window and holder that need a view, a holder or a file do nothing without
  // one, and never report that the patcher does not understand them.
  for (const char *m : {"write", "writeas", "wclose", "path", "clean", "front", "frontnocheck"}) typedmess(&top->p_ob, gensym(m), 0, nullptr);
  t_atom one = L(1);
  for (const char *m : {"fullscreen", "topmost", "border", "lcolor"}) typedmess(&top->p_ob, gensym(m), 1, &one);
  t_atom two[2] = {L(3), L(4)};
  typedmess(&top->p_ob, gensym("offset"), 2, two);
  object_method(top, gensym("savewindow"), nullptr, nullptr);
  object_method(top, gensym("setrock"), static_cast<t_ptr_int>(1), static_cast<t_ptr_int>(1));
  sched_dequeue();
  EXPECT_EQ(console.count(), 0u) << console.last();
  typedmess(&top->p_ob, gensym("listfiles"), 0, nullptr);
  EXPECT_EQ(console.count(), 2u);
}

TEST_F(Housekeeping, FindMatchesClassTextAndNameDepthFirst) {
  objbox(top, "accum 100");
  rec(top, 10, "@varname accumulator");
  t_jpatcher *sub = subpatcher(top, "inner");
  ASSERT_NE(sub, nullptr);
  objbox(sub, "accum 5");
  objbox(sub, "accum 6");
  t_jpatcher *deeper = subpatcher(sub, "deeper");
  objbox(deeper, "accum 7");
  objbox(top, "accum 200");
  struct Case {
    const char *text;
    t_atom_long flags;
    size_t here;               // matches in the patcher itself
    t_atom_long insub, indeeper;  // matches counted for each subpatcher (0: not listed)
  };
  const Case cases[] = {
      {"accum", 1, 2, 2, 1},          {"ACCUM", 1, 2, 2, 1},         {"ACCUM", 1 | 65536, 0, 0, 0},
      {"ccu", 1, 2, 2, 1},            {"ccu", 1 | 131072, 0, 0, 0},  {"accum 100", 2 | 131072, 1, 0, 0},
      {"accum 5", 2, 0, 1, 0},        {"accumulator", 4 | 131072, 1, 0, 0}, {"accum", 4, 1, 0, 0},
      {"accum", 1 | 2 | 4, 3, 2, 1},  {"lcrec", 1, 1, 0, 0},         {"", 7, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.flags));
    t_atom_long nb = -1, np = -1;
    t_atom *ids = nullptr, *counts = nullptr;
    ASSERT_EQ(jpatcher_find(top, c.text, c.flags, &nb, &ids, &np, &counts), 0);
    EXPECT_EQ(static_cast<size_t>(nb), c.here);
    for (t_atom_long i = 0; i < nb; ++i) EXPECT_NE(jpatcher_getboxfromid(top, atom_getsym(ids + i)), nullptr);
    t_atom_long insub = 0, indeeper = 0;
    for (t_atom_long i = 0; i < np; ++i) {
      t_symbol *id = atom_getsym(counts + 2 * i);
      ASSERT_TRUE(id == sub->p_patcherid || id == deeper->p_patcherid);
      (id == sub->p_patcherid ? insub : indeeper) += atom_getlong(counts + 2 * i + 1);
    }
    EXPECT_EQ(np, (c.insub ? 1 : 0) + (c.indeeper ? 1 : 0)) << "one pair per subpatcher";
    EXPECT_EQ(insub, c.insub);
    EXPECT_EQ(indeeper, c.indeeper);
    if (ids) sysmem_freeptr(ids);
    if (counts) sysmem_freeptr(counts);
  }
  // Growing past the first room of 4 ids.
  for (int i = 0; i < 9; ++i) objbox(top, "accum 1");
  t_atom_long nb = 0, np = 0;
  t_atom *ids = nullptr, *counts = nullptr;
  ASSERT_EQ(jpatcher_find(top, "accum", 1, &nb, &ids, &np, &counts), 0);
  EXPECT_EQ(nb, 11);
  sysmem_freeptr(ids);
  sysmem_freeptr(counts);
  // Texts and candidates are compared as their first 2047 bytes: what lies beyond is not found, and
  // two long texts that agree that far are equal.
  const std::string head(2047, 'q');
  t_jbox *longname = rec(top, 20);
  object_attr_setsym(longname, gensym("varname"), gensym((head + "tail").c_str()));
  struct Cut {
    std::string text;
    t_atom_long flags;
    t_atom_long found;
  } const cuts[] = {{"tail", 4, 0}, {head + "other", 4 | 131072, 1}, {head, 4 | 131072, 1}, {"qqq", 4, 1}};
  for (const Cut &c : cuts) {
    SCOPED_TRACE(c.text.size());
    ASSERT_EQ(jpatcher_find(top, c.text.c_str(), c.flags, &nb, &ids, &np, &counts), 0);
    EXPECT_EQ(nb, c.found);
    if (ids) sysmem_freeptr(ids);
    if (counts) sysmem_freeptr(counts);
  }
  t_atom_long n = 0;
  t_atom *a = nullptr;
  EXPECT_EQ(jpatcher_find(top, "accum", 1, &n, &a, nullptr, &a), -1);
  EXPECT_EQ(jpatcher_find(top, nullptr, 1, &n, &a, &n, &a), -1);
}

TEST_F(Housekeeping, LcolorColoursTheLastConnectedCord) {
  t_jbox *a = rec(top, 10), *b = rec(top, 100);
  object_method(top, gensym("lcolor"), static_cast<t_ptr_int>(1));  // no cord yet: nothing
  t_atom av[4] = {O(a), L(0), O(b), L(0)};
  typedmess(&top->p_ob, gensym("connect"), 4, av);
  auto *line = reinterpret_cast<t_jpatchline *>(jpatcher_get_lastconnected(&top->p_ob));
  ASSERT_NE(line, nullptr) << console.last();
  t_jrgba white{1., 1., 1., 1.}, grey{0.6667, 0.6667, 0.6667, 1.}, box3{};
  set_jrgba_from_boxcolor_index(3, &box3);
  struct Case {
    t_atom_long n;
    t_jrgba want;
  };
  const Case cases[] = {{1, grey}, {17, white}, {3, box3}, {0, top->p_default_plcolor}, {-4, top->p_default_plcolor}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.n);
    object_method(top, gensym("lcolor"), static_cast<t_ptr_int>(c.n));
    EXPECT_NEAR(line->l_color.red, c.want.red, 1e-4);
    EXPECT_NEAR(line->l_color.green, c.want.green, 1e-4);
    EXPECT_NEAR(line->l_color.blue, c.want.blue, 1e-4);
    EXPECT_NEAR(line->l_color.alpha, c.want.alpha, 1e-4);
  }
  // Once the cord is gone "lcolor" has nothing to colour.
  typedmess(&top->p_ob, gensym("disconnect"), 4, av);
  object_method(top, gensym("lcolor"), static_cast<t_ptr_int>(1));
}

TEST_F(Housekeeping, ImbedMakesTheHolderAndTellsTheObjects) {
  t_jbox *holder = nullptr;
  t_jpatcher *sub = subpatcher(top, "inner", &holder);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->p_box, &holder->b_ob);
  rec(sub, 7);
  t_jpatcher *deeper = subpatcher(sub, "deeper");
  t_object *deeperbox = deeper->p_box;
  events().clear();
  // The same holder again: accepted; the objects hear of it, the inner patcher keeps its own box.
  object_method(sub, gensym("imbed"), holder);
  EXPECT_EQ(events(), std::vector<std::string>{"imbed 7 box"});
  EXPECT_EQ(deeper->p_box, deeperbox);
  EXPECT_EQ(console.count(), 0u);
  // Another holder while modifications are not allowed: refused.
  t_jbox *other = rec(top, 50);
  object_method(sub, gensym("imbed"), other);
  EXPECT_EQ(sub->p_box, &holder->b_ob);
  EXPECT_TRUE(console.contains("patcher: already in a box"));
  // A patcher made uneditable inherits from its new holder's patcher.
  t_jpatcher *loose = patcher();
  top->p_noedit = 1;
  object_method(loose, gensym("imbed"), other);
  EXPECT_EQ(loose->p_box, &other->b_ob);
  EXPECT_EQ(loose->p_noedit, 1);
  top->p_noedit = 0;
  loose->p_box = nullptr;
  object_free(loose);
}

TEST_F(Housekeeping, SetrockEnablesShallowOrDeep) {
  rec(top, 1);
  t_jpatcher *sub = subpatcher(top, "inner");
  rec(sub, 2);
  object_method(top, gensym("setrock"), static_cast<t_ptr_int>(0), static_cast<t_ptr_int>(0));
  EXPECT_EQ(events(), std::vector<std::string>{"enable 1 0"});
  events().clear();
  object_method(top, gensym("setrock"), static_cast<t_ptr_int>(1), static_cast<t_ptr_int>(1));
  std::sort(events().begin(), events().end());
  EXPECT_EQ(events(), (std::vector<std::string>{"enable 1 1", "enable 2 1"}));
}

TEST_F(Housekeeping, SaveDisabledDescriptionAndContextMenu) {
  t_jpatcher *sub = subpatcher(top, "inner part");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(jpatcher_save_disabled(top), 0);
  EXPECT_EQ(jpatcher_save_disabled(sub), 1);
  object_method(top, gensym("filename"), "top.yolpat", static_cast<t_ptr_int>(-2));
  EXPECT_EQ(jpatcher_save_disabled(sub), 0) << "the top's file gives it a save path";
  sub->p_noedit = 1;
  EXPECT_EQ(jpatcher_save_disabled(sub), 1);

  char buf[64];
  jpatcher_getdescription(sub, buf, sizeof buf);
  EXPECT_STREQ(buf, "subpatcher inner part");
  jpatcher_getdescription(sub, buf, 6);
  EXPECT_STREQ(buf, "subpa");
  jpatcher_getdescription(top, buf, sizeof buf);
  EXPECT_STREQ(buf, "");
  t_jpatcher *loose = patcher();
  t_jbox *other = rec(top, 50);
  object_method(loose, gensym("imbed"), other);
  object_method(loose, gensym("filename"), "thing.yolpat", static_cast<t_ptr_int>(0));
  jpatcher_getdescription(loose, buf, sizeof buf);
  EXPECT_STREQ(buf, "lcrec thing.yolpat");
  loose->p_box = nullptr;
  object_free(loose);

  // The context menu offers the original of an uneditable patcher in a box.
  t_atom_long chosen = 0;
  t_symbol *label = nullptr;
  object_method(top, gensym("contextmenu"), &chosen, &label);
  EXPECT_EQ(chosen, 0);
  sub->p_name = gensym("[inner");
  EXPECT_EQ(jpatcher_contextmenu(sub, &chosen, &label), 0);
  EXPECT_EQ(chosen, 1);
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->s_name, "Open Original \"inner\"");
  EXPECT_EQ(jpatcher_contextmenu(sub, &chosen, &label), -1) << "chosen: opens the original, which has no file";
}

TEST_F(Housekeeping, NamesExtensionAndInspector) {
  t_atom av[2] = {S("my"), S("name")};
  typedmess(&top->p_ob, gensym("patcher"), 2, av);
  EXPECT_STREQ(top->p_name->s_name, "my name");
  typedmess(&top->p_ob, gensym("p"), 1, av);
  EXPECT_STREQ(top->p_name->s_name, "my");
  EXPECT_EQ(jpatcher_inspector_title(top), gensym("my inspector"));

  struct Case {
    t_atom_long size;
    const char *want;
  };
  for (const Case &c : {Case{8, ".yolpat"}, Case{100, ".yolpat"}, Case{7, ""}, Case{1, ""}}) {
    char buf[100];
    std::memset(buf, 'x', sizeof buf);
    object_method(top, gensym("extension"), buf, static_cast<t_ptr_int>(c.size));
    EXPECT_STREQ(buf, c.want) << c.size;
  }

  t_rect r{};
  jpatcher_inspector_rect(top, &r);
  EXPECT_EQ(r.x, 100.);
  EXPECT_EQ(r.width, 560.);
  EXPECT_EQ(r.height, 500.);
  t_jrgba c{};
  jpatcher_inspector_color(top, &c);
  EXPECT_NEAR(c.red, 243. / 255., 1e-9);
  t_symbol *n = nullptr, *s = nullptr, *f = nullptr;
  jpatcher_inspector_fontattr(top, &n, &s, &f);
  EXPECT_EQ(n, gensym("default_fontname"));
  EXPECT_EQ(f, gensym("default_fontface"));
}

TEST_F(Housekeeping, DisposeAndFrontRunLater) {
  t_jbox *holder = nullptr;
  t_jpatcher *sub = subpatcher(top, "inner", &holder);
  ASSERT_NE(sub, nullptr);
  object_method(sub, gensym("dispose"));
  EXPECT_EQ(jpatcher_getcount(top), 1);
  sched_dequeue();
  EXPECT_EQ(jpatcher_getcount(top), 0) << "the holder box went with its patcher";

  t_jpatcher *p = patcher();
  t_symbol *id = p->p_patcherid;
  object_method(p, gensym("front"));
  object_method(p, gensym("dispose"));
  sched_dequeue();
  EXPECT_EQ(jpatcher_frompatcherid(id), nullptr);
  // A patcher freed before its deferred showing runs is simply not shown.
  t_jpatcher *q = patcher();
  object_method(q, gensym("frontnocheck"));
  object_free(q);
  sched_dequeue();
}

TEST_F(Housekeeping, ListfilesPostsSubpatcherFiles) {
  t_jpatcher *b = subpatcher(top, "beta");
  t_jpatcher *a = subpatcher(top, "alpha");
  subpatcher(top, "nofile");
  object_method(b, gensym("filename"), "beta.yolpat", static_cast<t_ptr_int>(-9));
  object_method(a, gensym("filename"), "alpha.yolpat", static_cast<t_ptr_int>(-9));
  typedmess(&top->p_ob, gensym("p"), 1, std::vector<t_atom>{S("main")}.data());
  console.clear();
  jpatcher_listfiles(top);
  std::vector<std::string> t = console.texts();
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0], "Externals and subpatcher files for main:");
  EXPECT_NE(t[1].find("alpha.yolpat"), std::string::npos) << t[1];
  EXPECT_NE(t[2].find("beta.yolpat"), std::string::npos) << t[2];
  EXPECT_EQ(t[3], "--------------");
}

TEST_F(Housekeeping, PathGoesToTheThispatcherOutletAtWork) {
  t_jbox *from = rec(top, 1), *to = rec(top, 2);
  t_atom cord[4] = {O(from), L(0), O(to), L(0)};
  typedmess(&top->p_ob, gensym("connect"), 4, cord);
  char folder[MAX_PATH_CHARS] = "/tmp";
  short path = 0;
  char file[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(folder, &path, file), 0);
  void *place = reinterpret_cast<LcRec *>(from)->out;
  t_symbol *bound = gensym("g_thispatcher_out2");
  t_object *saved = bound->s_thing;
  bound->s_thing = reinterpret_cast<t_object *>(&place);
  object_method(top, gensym("path"));
  EXPECT_TRUE(events().empty()) << "no file name yet";
  object_method(top, gensym("filename"), "x.yolpat", static_cast<t_ptr_int>(path));
  object_method(top, gensym("path"));
  bound->s_thing = saved;
  ASSERT_EQ(events().size(), 1u);
  EXPECT_EQ(events()[0].rfind("message 2 ", 0), 0u) << events()[0];
  EXPECT_EQ(events()[0].back(), '/') << "the folder with its final separator";
  EXPECT_NE(events()[0].find("tmp"), std::string::npos);
  object_method(top, gensym("path"));  // nothing bound now
  EXPECT_EQ(events().size(), 1u);
}

TEST_F(Housekeeping, NewDefaultAndIdentity) {
  t_jpatcher *a = jpatcher_newdefault();
  t_jpatcher *b = jpatcher_newdefault();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(std::strncmp(a->p_name->s_name, "Untitled", 8), 0);
  EXPECT_NE(a->p_name, b->p_name);
  EXPECT_EQ(jpatcher_frompatcherid(a->p_patcherid), a);
  EXPECT_EQ(jpatcher_frompatcherid(gensym("pat-no-such")), nullptr);
  EXPECT_EQ(jpatcher_forbidclose(a), 0);
  object_free(a);
  object_free(b);
}

// A patcher made without a dictionary stays the current patcher ("#P") until its "pop", the one
// before it saved. Freed in either order, such patchers give the current patcher back, and never
// one already freed (a box made then would take it for its patcher).
TEST_F(Housekeeping, PatchersFreedInAnyOrderGiveTheCurrentPatcherBack) {
  t_symbol *current = gensym("#P");
  t_object *before = current->s_thing;
  for (bool firstFirst : {true, false}) {
    SCOPED_TRACE(firstFirst ? "first made freed first" : "last made freed first");
    t_jpatcher *a = jpatcher_newdefault();
    t_jpatcher *b = jpatcher_newdefault();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(current->s_thing, &b->p_ob);
    object_free(firstFirst ? a : b);
    EXPECT_EQ(current->s_thing, firstFirst ? &b->p_ob : &a->p_ob);
    object_free(firstFirst ? b : a);
    EXPECT_EQ(current->s_thing, before);
  }
  // The first popped out of turn gives back what it saved; freeing both then leaves it so.
  t_jpatcher *a = jpatcher_newdefault();
  t_jpatcher *b = jpatcher_newdefault();
  jpatcher_pop(&a->p_ob, 0);
  EXPECT_EQ(current->s_thing, before);
  object_free(a);
  object_free(b);
  EXPECT_EQ(current->s_thing, before);
  // Freed after that, the first is not what the later one gives back at its own "pop".
  a = jpatcher_newdefault();
  b = jpatcher_newdefault();
  jpatcher_pop(&a->p_ob, 0);
  object_free(a);
  jpatcher_pop(&b->p_ob, 0);
  EXPECT_EQ(current->s_thing, before);
  object_free(b);
  EXPECT_EQ(current->s_thing, before);
}

// A patcher made without a dictionary saves the box being made ("#B") with the current patcher and
// gives it back at its "pop", or when freed while current. A box freed meanwhile is not given back
// (objects made then would take the freed box for theirs).
TEST_F(Housekeeping, ABoxFreedWhileAPatcherSavedItIsNotGivenBack) {
  t_symbol *box = gensym("#B");
  for (bool pop : {false, true}) {
    SCOPED_TRACE(pop ? "popped" : "freed while current");
    t_jbox *made = objbox(top, "t b");
    ASSERT_EQ(box->s_thing, reinterpret_cast<t_object *>(made));
    t_jpatcher *a = jpatcher_newdefault();
    t_jpatcher *b = jpatcher_newdefault();  // saves a, and the box a saved
    objbox(b, "t b");
    jpatcher_deleteobj(&top->p_ob, reinterpret_cast<t_object *>(made));
    if (pop) {
      jpatcher_pop(&b->p_ob, 0);
      EXPECT_EQ(box->s_thing, nullptr);
      jpatcher_pop(&a->p_ob, 0);
    } else {
      object_free(b);
    }
    EXPECT_EQ(box->s_thing, nullptr);
    object_free(a);
    EXPECT_EQ(box->s_thing, nullptr);
    if (pop) object_free(b);
  }
}

// Patchers made and freed on two threads at once: each making and each freeing is one step on the
// saved-by table (which a race would break), so whatever the interleaving the current patcher
// comes back to the one before.
TEST_F(Housekeeping, PatchersMadeAndFreedOnTwoThreadsGiveTheCurrentPatcherBack) {
  t_symbol *current = gensym("#P");
  t_object *before = current->s_thing;
  auto churn = [](bool firstFirst) {
    for (int i = 0; i < 300; ++i) {
      t_jpatcher *a = jpatcher_newdefault();
      t_jpatcher *b = jpatcher_newdefault();
      object_free(firstFirst ? a : b);
      object_free(firstFirst ? b : a);
    }
  };
  std::thread other(churn, true);
  churn(false);
  other.join();
  EXPECT_EQ(current->s_thing, before);
}

}  // namespace
}  // namespace lifecycletest
