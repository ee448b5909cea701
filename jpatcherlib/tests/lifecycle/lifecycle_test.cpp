// The patcher's lifecycle without a view layer: showing keeps the waiting view messages, errors go
// to the console, names, editing rights, pvars and freeing.
#include <cstring>
#include <functional>

#include "lifecycle_fixture.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_fontmap.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"

namespace lifecycletest {
namespace {

class Lifecycle : public LifecycleFixture {};

// An older-format patcher (the "#N vpatcher" form): converted.
t_jpatcher *old_form() {
  t_atom av[6] = {L(0), L(0), L(200), L(200), L(1), L(0)};
  auto *p = static_cast<t_jpatcher *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 6, av));
  if (p) object_method(p, gensym("pop"), static_cast<t_ptr_int>(0));
  return p;
}

TEST_F(Lifecycle, WithoutViewsShowingKeepsTheWaitingViewMessages) {
  t_jbox *b = rec(top, 10);
  t_atom w1[2] = {S("flags"), S("nogrow")};
  t_atom w2[1] = {S("exec")};
  object_method_typed(top, gensym("window"), 2, w1, nullptr);
  t_atom id = S(b->b_id->s_name);
  object_method_typed(top, gensym("selectbox"), 1, &id, nullptr);
  object_method_typed(top, gensym("window"), 1, w2, nullptr);
  ASSERT_EQ(waiting(top), (std::vector<std::string>{"window", "selectbox", "window"}));

  EXPECT_EQ(jpatcher_makeview(top), nullptr);
  EXPECT_EQ(object_method(top, gensym("vis")), nullptr);
  object_method(top, gensym("dblclick"));
  // No view could be made: nothing replayed, nothing lost, nothing posted.
  EXPECT_EQ(waiting(top), (std::vector<std::string>{"window", "selectbox", "window"}));
  EXPECT_EQ(jpatcher_getnumviews(top), 0);
  EXPECT_EQ(console.count(), 0u) << console.last();
}

TEST_F(Lifecycle, WindowMessagesStoredOrQueued) {
  struct Case {
    const char *what;
    std::vector<t_atom> atoms;
    bool converted;
    bool queued;
    char toolbar;  // toolbarvisible afterwards
  };
  const Case cases[] = {
      {"nogrow in a converted patcher turns the toolbar off", {S("flags"), S("nogrow")}, true, true, 0},
      {"nogrow in a dictionary patcher is only queued", {S("flags"), S("nogrow")}, false, true, 1},
      {"other settings are queued", {S("size"), L(10), L(10), L(300), L(300)}, true, true, 1},
      {"linecount is stored", {S("linecount"), L(7)}, true, false, 1},
      {"setfont is stored", {S("setfont"), S("Sans Serif"), L(12)}, false, false, 1},
      {"a first atom that is not a symbol is ignored", {L(3), S("nogrow")}, true, false, 1},
      {"no atoms at all", {}, true, false, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_jpatcher *p = c.converted ? old_form() : patcher();
    ASSERT_NE(p, nullptr);
    std::vector<t_atom> av = c.atoms;
    object_method_typed(p, gensym("window"), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
    EXPECT_EQ(waiting(p).size(), c.queued ? 1u : 0u);
    EXPECT_EQ(p->p_toolbarvisible, c.toolbar);
    object_free(p);
  }
  t_atom lc[2] = {S("linecount"), L(7)};
  object_method_typed(top, gensym("window"), 2, lc, nullptr);
  EXPECT_EQ(top->p_linecount, 7);
  t_atom sf[3] = {S("setfont"), S("Sans Serif"), L(12)};
  object_method_typed(top, gensym("window"), 3, sf, nullptr);
  ASSERT_NE(top->p_oldfont, nullptr);
  EXPECT_EQ(top->p_oldfont->name, top->p_default_fontname);
  EXPECT_DOUBLE_EQ(top->p_oldfont->size, 12.);
  // another font name goes through the font-name map
  fontmap_add(gensym("Geneva"), gensym("Arial"));
  t_atom mapped[3] = {S("setfont"), S("Geneva"), L(10)};
  object_method_typed(top, gensym("window"), 3, mapped, nullptr);
  EXPECT_EQ(top->p_oldfont->name, gensym("Arial"));
  EXPECT_EQ(top->p_oldfont->number, static_cast<t_int16>(65336));
}

TEST_F(Lifecycle, SelectboxWaitsOnlyForABoxOfThePatcher) {
  t_jbox *b = rec(top, 10);
  t_jpatcher *other = patcher(nullptr, true);
  t_jbox *elsewhere = rec(other, 20);
  const std::vector<t_atom> refused[] = {{}, {S("obj-999")}, {L(3)}, {O(elsewhere)}};
  for (const auto &r : refused) {
    std::vector<t_atom> av = r;
    object_method_typed(top, gensym("selectbox"), static_cast<t_atom_long>(av.size()), av.data(), nullptr);
  }
  EXPECT_TRUE(waiting(top).empty());
  t_atom a = O(b);
  object_method_typed(top, gensym("selectbox"), 1, &a, nullptr);
  ASSERT_EQ(waiting(top), std::vector<std::string>{"selectbox"});
  // What waits names the box by id, not by address.
  t_object *cmd = nullptr;
  jundo_commandgroup_getindex(reinterpret_cast<t_jundo_commandgroup *>(top->p_vismessages), 0, &cmd);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(jundo_command_getargs(reinterpret_cast<t_jundo_command *>(cmd), &ac, &av), 0);
  ASSERT_EQ(ac, 1);
  auto *moniker = static_cast<t_dictionary *>(atom_getobj(av));
  t_symbol *idsym = nullptr;
  ASSERT_EQ(dictionary_getsym(moniker, gensym("id"), &idsym), 0);
  EXPECT_EQ(idsym, b->b_id);
}

TEST_F(Lifecycle, ObtrusiveErrorsWithoutAWindowGoToTheConsole) {
  t_jbox *b = rec(top, 10);
  t_jpatcher *sub = subpatcher(top, "inner");
  ASSERT_NE(sub, nullptr);
  jpatcher_error_obtrusive(sub, &b->b_ob, "something is wrong");
  jpatcher_error_obtrusive(top, nullptr, "no object");
  EXPECT_EQ(console.texts(POST_KIND_ERROR).size(), 2u);
  EXPECT_TRUE(console.contains("something is wrong"));
  EXPECT_EQ(jpatcher_count_obtrusiveerrors(top), 0);
  EXPECT_EQ(jpatcher_count_obtrusiveerrors(sub), 0);
  t_object *o = &b->b_ob;
  const char *m = "x";
  EXPECT_EQ(jpatcher_get_obtrusiveerror(top, 0, &o, &m), -1);
  EXPECT_EQ(o, nullptr);
  EXPECT_EQ(m, nullptr);
  EXPECT_EQ(jpatcher_clear_obtrusiveerror(top, 0), -1);
}

t_symbol *setname(t_jpatcher *p, std::vector<t_atom> av) {
  object_attr_setvalueof(&p->p_ob, gensym("globalpatchername"), static_cast<t_atom_long>(av.size()), av.data());
  return object_attr_getsym(p, gensym("globalpatchername"));
}

t_object *named(const char *name) {
  t_object *o = nullptr;
  hashtab_lookup(jpatcher_getglobalnametable(), gensym(name), &o);
  return o;
}

TEST_F(Lifecycle, GlobalPatcherNamesAreUnique) {
  ASSERT_EQ(object_findregistered(CLASS_NOBOX, gensym("__pattr_marker_tab")),
            reinterpret_cast<t_object *>(jpatcher_getglobalnametable()));
  t_jpatcher *a = patcher(nullptr, true), *b = patcher(nullptr, true), *c = patcher(nullptr, true);
  EXPECT_EQ(setname(a, {S("synth")}), gensym("synth"));
  EXPECT_EQ(setname(b, {S("synth")}), gensym("synth[1]"));
  EXPECT_EQ(setname(a, {S("synth")}), gensym("synth"));  // its own name again
  EXPECT_EQ(named("synth[1]"), &b->p_ob);
  // Renaming the second frees its name for the third.
  EXPECT_EQ(setname(b, {S("bass")}), gensym("bass"));
  EXPECT_EQ(named("synth[1]"), nullptr);
  EXPECT_EQ(setname(c, {S("synth")}), gensym("synth[1]"));
  EXPECT_EQ(named("synth[1]"), &c->p_ob);
  // The empty symbol or no atom clears; a number changes nothing.
  EXPECT_EQ(setname(c, {S("")}), gensym(""));
  EXPECT_EQ(named("synth[1]"), nullptr);
  EXPECT_EQ(setname(b, {}), gensym(""));
  EXPECT_EQ(named("bass"), nullptr);
  EXPECT_EQ(setname(a, {L(4)}), gensym("synth"));
  // A freed patcher gives its name up.
  t_jpatcher *d = patcher();
  EXPECT_EQ(setname(d, {S("drums")}), gensym("drums"));
  object_free(d);
  EXPECT_EQ(named("drums"), nullptr);
  EXPECT_EQ(jpatcher_uniqueglobalpatchername(b, gensym("synth")), gensym("synth[1]"));
  // After quit there is no table: nothing is stored.
  t_hashtab *table = g_jpatcher_nametable;
  g_jpatcher_nametable = nullptr;
  t_atom n = S("late");
  EXPECT_EQ(jpatcher_attrsetglobalpatchername(b, nullptr, 1, &n), -1);
  g_jpatcher_nametable = table;
  EXPECT_EQ(b->p_globalpatchername, gensym(""));
}

TEST_F(Lifecycle, FreeingSendsFreebangInnerFirstAndFreesBackToFront) {
  t_jpatcher *p = patcher();
  rec(p, 1);
  t_jpatcher *sub = subpatcher(p, "inner");
  ASSERT_NE(sub, nullptr);
  rec(sub, 100);
  t_jpatcher *subsub = subpatcher(sub, "deeper");
  ASSERT_NE(subsub, nullptr);
  rec(subsub, 1000);
  rec(sub, 200);
  rec(p, 2);
  // The free order is the stacking order, back-most first, box by box (a subpatcher's boxes go
  // with its box).
  auto labels = [&](t_jpatcher *q) {
    std::vector<std::string> v;
    for (t_atom_long i = 0; i < jpatcher_getcount(q); ++i) {
      auto *b = reinterpret_cast<t_jbox *>(jpatcher_getnthobject(q, i));
      if (object_classname(b) == gensym("lcrec")) v.push_back(std::to_string(static_cast<int>(b->b_patching_rect.x)));
      else v.push_back(b->b_firstin == &sub->p_ob ? "sub" : "subsub");
    }
    return v;
  };
  std::vector<std::string> freebangs, frees;
  // "freebang": the subpatchers first, then the patcher's own objects in box-list order.
  std::function<void(t_jpatcher *)> bang = [&](t_jpatcher *q) {
    for (const std::string &l : labels(q))
      if (l == "sub") bang(sub);
      else if (l == "subsub") bang(subsub);
    for (const std::string &l : labels(q))
      if (l != "sub" && l != "subsub") freebangs.push_back("freebang " + l);
  };
  // Freeing: box by box, back-most first; a subpatcher's boxes go with its box.
  std::function<void(t_jpatcher *)> order = [&](t_jpatcher *q) {
    for (const std::string &l : labels(q))
      if (l == "sub") order(sub);
      else if (l == "subsub") order(subsub);
      else frees.push_back("free " + l);
  };
  bang(p);
  order(p);
  ASSERT_EQ(frees.size(), 5u);
  EXPECT_EQ(freebangs.front(), "freebang 1000") << "the innermost object hears it first";
  // Queued for the load-time pass when it was finished, then freed: the queue must forget it.
  object_free(p);
  loadbang_dequeue();
  std::vector<std::string> expected = freebangs;
  expected.insert(expected.end(), frees.begin(), frees.end());
  EXPECT_EQ(events(), expected);
}

TEST_F(Lifecycle, FreebangIsSentOncePerPatcher) {
  t_jpatcher *p = patcher();
  rec(p, 5);
  // An object that frees the patcher while it hears "freebang" must not hear it twice.
  p->p_freebangsent = 1;
  object_free(p);
  EXPECT_EQ(events(), std::vector<std::string>{"free 5"});
}

TEST_F(Lifecycle, FileIdentity) {
  struct Case {
    bool converted;
    const char *file;
    const char *name, *filename, *source;
  };
  const Case cases[] = {
      {false, "synth.yolpat", "synth", "synth.yolpat", ""},
      {false, "plain", "plain", "plain", ""},
      {true, "old.yolpat", "old", "", "old.yolpat"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    t_jpatcher *p = c.converted ? old_form() : patcher();
    object_method(p, gensym("filename"), c.file, static_cast<t_ptr_int>(-7));
    EXPECT_STREQ(p->p_name->s_name, c.name);
    EXPECT_STREQ(p->p_filename->s_name, c.filename);
    EXPECT_STREQ(p->p_sourcefilename->s_name, c.source);
    EXPECT_EQ(p->p_path, -7);
    object_free(p);
  }
}

TEST_F(Lifecycle, HelpNameAndWindowTitle) {
  char buf[600];
  object_method(top, gensym("helpname"), buf);
  EXPECT_STREQ(buf, "patcher");
  object_attr_setsym(top, gensym("title"), gensym("Mixer"));
  object_method(top, gensym("helpname"), buf);
  EXPECT_STREQ(buf, "Mixer");
  t_atom_long istitle = 0;
  EXPECT_EQ(jpatcher_get_windowtitle(top, &istitle), gensym("Mixer"));
  EXPECT_EQ(istitle, 1);
  object_method(top, gensym("filename"), "synth.yolpat", static_cast<t_ptr_int>(0));
  object_method(top, gensym("helpname"), buf);
  EXPECT_STREQ(buf, "synth");
  object_attr_setsym(top, gensym("title"), gensym(""));
  EXPECT_EQ(jpatcher_get_windowtitle(top, &istitle), gensym("synth"));
  EXPECT_EQ(istitle, 0);

  // In a box without a help file of its own: the holder's class ("patcher" for an object box).
  t_jpatcher *sub = subpatcher(top, "nohelp_here");
  ASSERT_NE(sub, nullptr);
  ASSERT_NE(sub->p_box, nullptr);
  object_method(sub, gensym("helpname"), buf);
  EXPECT_STREQ(buf, "patcher");
  t_jbox *holder = rec(top, 300);
  t_jpatcher *loose = patcher();
  object_method(loose, gensym("imbed"), holder);
  object_method(loose, gensym("helpname"), buf);
  EXPECT_STREQ(buf, "lcrec");
  loose->p_box = nullptr;
  object_free(loose);
}

TEST_F(Lifecycle, AllowmodStartsAtThePatcherWithAFile) {
  t_jpatcher *sub = subpatcher(top, "a");
  t_jpatcher *subsub = subpatcher(sub, "b");
  ASSERT_NE(subsub, nullptr);
  object_method(top, gensym("filename"), "top.yolpat", static_cast<t_ptr_int>(-3));
  subsub->p_path = -4;  // an abstraction with a file of its own
  object_method(top, gensym("setclass"));
  for (t_jpatcher *p : {top, sub, subsub}) EXPECT_EQ(p->p_noedit, 1);
  object_method(sub, gensym("allowmod"));
  EXPECT_EQ(top->p_noedit, 0);
  EXPECT_EQ(top->p_modsallowed, 1);
  EXPECT_EQ(sub->p_noedit, 0);
  EXPECT_EQ(sub->p_modsallowed, 0);
  EXPECT_EQ(subsub->p_noedit, 1);

  // No file anywhere up the chain: the patcher itself is opened for editing.
  t_jpatcher *p = patcher(nullptr, true);
  t_jpatcher *inner = subpatcher(p, "c");
  object_method(p, gensym("noedit"));
  object_method(inner, gensym("allowmod"));
  EXPECT_EQ(inner->p_noedit, 0);
  EXPECT_EQ(inner->p_modsallowed, 1);
  EXPECT_EQ(p->p_noedit, 1);
}

TEST_F(Lifecycle, PvarListAndCollectiveShowing) {
  t_jbox *a = rec(top, 1), *b = rec(top, 2);
  object_method(top, gensym("addpvar"), a);
  object_method(top, gensym("addpvar"), b);
  object_method(top, gensym("addpvar"), a);  // once
  EXPECT_EQ(linklist_getsize(top->p_pvars), 2);
  object_method(top, gensym("deletepvar"), a);
  EXPECT_EQ(linklist_getsize(top->p_pvars), 1);
  EXPECT_EQ(linklist_getindex(top->p_pvars, 0), b);
  jpatcher_connectpvars(top, gensym("x"));  // safe whether or not pvars are linked in
  jpatcher_disconnectpvars(top, gensym("x"));

  object_method(top, gensym("frontcoll"), nullptr, static_cast<t_ptr_int>(1));
  EXPECT_EQ(waiting(top), (std::vector<std::string>{"window", "window"}));
  EXPECT_EQ(top->p_noedit, 1);
  EXPECT_EQ(top->p_collective, nullptr);
}

// The built-in objects that act on patchers (thispatcher, pcontrol, pvar); once, safe to repeat.
extern "C" void control_init(void);

TEST_F(Lifecycle, NamedBoxesReachThePvarsOfTheirPatcher) {
  control_init();
  t_jbox *pv = objbox(top, "pvar foo");
  ASSERT_NE(pv, nullptr);
  ASSERT_EQ(object_classname(pv->b_firstin), gensym("pvar")) << console.last();
  EXPECT_EQ(linklist_getsize(top->p_pvars), 1);
  t_jbox *r = rec(top, 99);
  t_atom cord[4] = {O(pv), L(0), O(r), L(0)};
  typedmess(&top->p_ob, gensym("connect"), 4, cord);
  auto bang = [&] {
    events().clear();
    typedmess(pv->b_firstin, gensym("bang"), 0, nullptr);
    return events();
  };
  EXPECT_TRUE(bang().empty()) << "no box of that name yet";
  // The named box appears: the pvar is told after the edit and mirrors the box's output.
  t_jbox *target = objbox(top, "i 5", "@varname foo");
  ASSERT_NE(target, nullptr);
  sched_dequeue();
  EXPECT_EQ(bang(), std::vector<std::string>{"int 99 5"});
  // The box goes: nothing is mirrored any more, and nothing is left dangling.
  object_method(top, gensym("deleteobj"), target);
  sched_dequeue();
  EXPECT_TRUE(bang().empty());
  // A pvar freed with its patcher leaves the registry first.
  object_method(top, gensym("deleteobj"), pv);
  EXPECT_EQ(linklist_getsize(top->p_pvars), 0);
}

TEST_F(Lifecycle, PupdateRunsWithThePatchersPathAsDefault) {
  char folder[MAX_PATH_CHARS] = "/tmp";
  char file[MAX_PATH_CHARS];
  short path = 0;
  ASSERT_EQ(path_frompathname(folder, &path, file), 0);
  top->p_path = path;
  t_jbox *b = rec(top, 3);
  short before = path_getdefault();
  object_method(top, gensym("pupdate"), b);
  object_method(top, gensym("pupdate"), nullptr);
  EXPECT_EQ(events(), std::vector<std::string>{"pupdate 3 self patcher " + std::to_string(path)});
  EXPECT_EQ(path_getdefault(), before);
}

TEST_F(Lifecycle, OpenOriginalNeedsAFileName) {
  EXPECT_EQ(jpatcher_openoriginal(top), -1);
  EXPECT_EQ(jpatcher_openoriginal(nullptr), -1);
  // A file that is not there: nothing loaded, nothing shown, but it was tried.
  object_method(top, gensym("filename"), "surely_not_a_file_here.yolpat", static_cast<t_ptr_int>(0));
  EXPECT_EQ(jpatcher_openoriginal(top), 0);
}

}  // namespace
}  // namespace lifecycletest
