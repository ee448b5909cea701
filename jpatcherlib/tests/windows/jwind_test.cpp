// The window object without a top-level window (no display): closing with the save prompt, saving,
// the window script, the rectangle messages, untitled names and the class-level walks over the
// window list, through a stand-in owner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/selectorcall.h"
#include "console_capture.h"
#include "patcher_fixture.h"
#include "temp_tree.h"
#include "test_atoms.h"
#include "windows/window_owner.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcherlib_ui.h"

namespace {

using jwindtest::owner_free;
using jwindtest::owner_new;
using jwindtest::script;
using jwindtest::sent;
using jwindtest::t_owner;
using yoltest::L;
using yoltest::S;
using Lines = std::vector<std::string>;

class JWindTest : public patchertest::PatcherFixture {
 protected:
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    PatcherFixture::SetUpTestSuite();
  }
  void TearDown() override {
    for (t_owner *o : owners_) owner_free(o);
  }
  t_owner *owner(const char *title = "Untitled1", bool full = true) {
    t_owner *o = owner_new(title, full);
    owners_.push_back(o);
    return o;
  }
  static t_atom_long call(t_jwind *w, const char *message) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(w, gensym(message))));
  }

  // A saved document's file in the test folder.
  t_symbol *saved(const char *name) { return gensym(tree_.file(name).c_str()); }

  yoltest::TempTree tree_{"jwind"};
  jwindtest::Windows windows_;
  std::vector<t_owner *> owners_;
};

// Runs first: the names start at Untitled1, come from one counter that text windows and new
// patchers share, and are never given again.
TEST_F(JWindTest, UntitledNamesComeFromOneCounter) {
  EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled1");  // as a new text window takes it
  t_object *patcher = reinterpret_cast<t_object *>(jpatcher_newdefault());
  ASSERT_NE(patcher, nullptr);
  EXPECT_STREQ(object_attr_getsym(patcher, gensym("name"))->s_name, "Untitled2");
  object_free(patcher);
  EXPECT_STREQ(jwind_nextuntitled()->s_name, "Untitled3");
}

TEST_F(JWindTest, MadeOnlyForAnOwnerAndRegistered) {
  ASSERT_FALSE(jpatcherlib_ui_hasdisplay());
  t_atom a;
  atom_setlong(&a, 1);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("jwind"), 1, &a), nullptr);
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("jwind"), 0, nullptr), nullptr);

  t_owner *o = owner();
  ASSERT_NE(o->window, nullptr);
  t_symbol *space = nullptr, *name = nullptr;
  EXPECT_EQ(object_findregisteredbyptr(&space, &name, o->window), YOL_ERR_NONE);
  EXPECT_EQ(space, CLASS_NOBOX);
  EXPECT_EQ(o->window->window, nullptr);  // no display: no top-level window
  EXPECT_EQ(object_attr_getobj(o->window, gensym("assoc")), &o->ob);
  EXPECT_EQ(object_attr_getchar(o->window, gensym("hasmenu")), 1);
  EXPECT_EQ(object_attr_getchar(o->window, gensym("reallyhasmenu")), 1);
  // Forwarded attributes are the owner's; those of the window fail without one.
  object_attr_setchar(o->window, gensym("dirty"), 1);
  EXPECT_EQ(o->dirty, 1);
  EXPECT_EQ(object_attr_getsym(o->window, gensym("title")), gensym("Untitled1"));
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  for (const char *attr : {"hasgrow", "hastitlebar", "floating", "rect", "size", "next"})
    EXPECT_EQ(object_attr_getvalueof(&o->window->ob, gensym(attr), &ac, &av), YOL_ERR_GENERIC) << attr;
  // The rectangle messages answer 0 without a window (-1 is "read" or "set").
  t_rect r{1, 2, 3, 4};
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(o->window, gensym("getrect"), &r)), 0);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(o->window, gensym("setrect"), &r)), 0);
  EXPECT_EQ(jwind_canclose(&o->window->ob), 0);
  EXPECT_EQ(call(o->window, "focusonvis"), 1);
  object_method(o->window, gensym("scrollto"), nullptr, nullptr);
  EXPECT_EQ(sent(), Lines{"Untitled1: scrollto"});
}

// The close protocol: retained windows hide, refusals, clean and dirty documents and the answers of
// the owner's "okclose" and of the save prompt.
TEST_F(JWindTest, CloseFollowsTheOwnerAndThePrompt) {
  struct Case {
    const char *what;
    bool full;  // the owner has "hidewindow" and "okclose"
    t_int32 refcount;
    t_atom_long override_, forbid;
    char dirty;
    t_int16 okclose;
    t_atom_long alert;  // 1 Save, 2 Don't Save, 3 Cancel
    t_atom_long result;
    Lines sent;
    char dirty_after;
    size_t alerts;
  };
  const Case cases[] = {
      {"retained: hidden", true, 1, 0, 0, 0, 0, 3, 0, {"W: hidewindow"}, 0, 0},
      {"retained, no hidewindow: made invisible", false, 1, 0, 0, 0, 0, 3, 0, {}, 0, 0},
      {"retained but overridden: closed", true, 2, 1, 0, 0, 0, 3, 0, {"W: close"}, 0, 0},
      {"forbidden", true, 0, 0, 1, 0, 0, 3, -1, {}, 0, 0},
      {"clean", true, 0, 0, 0, 0, 0, 3, 0, {"W: close"}, 0, 0},
      {"okclose 3: closed unasked",
       true,
       0,
       0,
       0,
       1,
       3,
       3,
       0,
       {"W: okclose Save changes to \"W\" before closing?", "W: close"},
       1,
       0},
      {"okclose 4: kept",
       true,
       0,
       0,
       0,
       1,
       4,
       3,
       -1,
       {"W: okclose Save changes to \"W\" before closing?"},
       1,
       0},
      {"okclose 2: discarded",
       true,
       0,
       0,
       0,
       1,
       2,
       3,
       0,
       {"W: okclose Save changes to \"W\" before closing?", "W: close"},
       0,
       0},
      {"Don't Save", false, 0, 0, 0, 1, 0, 2, 0, {"W: close"}, 0, 1},
      {"Cancel", false, 0, 0, 0, 1, 0, 3, -1, {}, 1, 1},
      {"Save, never saved, save-as cancelled", false, 0, 0, 0, 1, 0, 1, -1, {}, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_owner *o = owner("W", c.full);
    t_jwind *w = o->window;
    w->refcount = c.refcount;
    o->refcountoverride = c.override_;
    o->forbidclose = c.forbid;
    o->dirty = c.dirty;
    o->okclose_answer = c.okclose;
    windows_.alert_answer = c.alert;
    windows_.alerts.clear();
    sent().clear();
    EXPECT_EQ(call(w, "close"), c.result);
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(o->dirty, c.dirty_after);
    EXPECT_EQ(windows_.alerts.size(), c.alerts);
    const bool closed = !c.sent.empty() && c.sent.back() == "W: close";
    EXPECT_EQ(o->window == nullptr, closed);  // a window that is not closed stays in the list
    EXPECT_EQ(jwindtest::windowlist().size(), closed ? 0u : 1u);
    owner_free(o);
    owners_.pop_back();
  }
}

// The prompt names the document by its file name, else its name, else its title.
TEST_F(JWindTest, PromptNamesTheDocument) {
  struct Case {
    const char *filename, *name, *expected;
  };
  for (const Case &c :
       {Case{"", "", "Untitled1"}, Case{"", "inner", "inner"}, Case{"song.yolpat", "inner", "song.yolpat"}}) {
    t_owner *o = owner("Untitled1", false);
    o->filename = gensym(c.filename);
    o->name = gensym(c.name);
    o->dirty = 1;
    windows_.alerts.clear();
    EXPECT_EQ(call(o->window, "close"), -1);
    ASSERT_EQ(windows_.alerts.size(), 1u);
    EXPECT_EQ(windows_.alerts[0], std::string("Save changes to \"") + c.expected + "\" before closing?");
  }
}

// Choosing Save for a saved document saves it under its path and closes; a never-saved one goes
// through the save dialog, whose cancel keeps the window open and dirty.
TEST_F(JWindTest, SaveInThePromptSavesFirst) {
  t_owner *saved = owner("A", false);
  saved->filepath = this->saved("a.yolpat");
  saved->dirty = 1;
  windows_.alert_answer = 1;
  EXPECT_EQ(call(saved->window, "close"), 0);
  EXPECT_EQ(sent(), (Lines{"A: saveto a.yolpat 0", "A: close"}));

  sent().clear();
  t_owner *fresh = owner("B", false);
  fresh->dirty = 1;
  EXPECT_EQ(call(fresh->window, "close"), -1);
  EXPECT_EQ(windows_.dialog_defaults, Lines{"Untitled.yolpat"});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(fresh->dirty, 1);
  EXPECT_EQ(jwindtest::windowlist().size(), 1u);

  windows_.dialog_name = "b.yolpat";  // now the user picks a name: saved, then closed
  windows_.dialog_folder = tree_.at();
  EXPECT_EQ(call(fresh->window, "close"), 0);
  EXPECT_EQ(sent(), (Lines{"B: saveto b.yolpat 0", "B: close"}));
}

// "save": the file path, else the save path (flag 1), else save-as; a failed save goes on to
// save-as. Save-as proposes the file path's name, else the document's name with the default
// extension, else "Untitled" with it, under the dialog key 'msav'.
TEST_F(JWindTest, SaveAndSaveAsInTheirOrder) {
  struct Case {
    const char *what, *filepath, *savefilepath, *filename, *name;
    t_atom_long saveto;
    const char *dialog;  // the name the save dialog proposed; "" when it did not run
    Lines sent;
    t_atom_long result;
  };
  const Case cases[] = {
      {"file path", "a.yolpat", "", "", "", 0, "", {"W: saveto a.yolpat 0"}, 0},
      {"save path", "", "b.yolpat", "", "", 0, "", {"W: saveto b.yolpat 1"}, 0},
      {"neither: save-as", "", "", "", "", 0, "Untitled.yolpat", {"W: saveto picked.yolpat 0"}, 0},
      {"failed save: save-as",
       "a.yolpat",
       "",
       "",
       "",
       -1,
       "a.yolpat",
       {"W: saveto a.yolpat 0", "W: saveto picked.yolpat 0"},
       -1},
      {"unresolved path: save-as by file name",
       "/no/such/folder/c.yolpat",
       "",
       "c",
       "",
       0,
       "c.yolpat",
       {"W: saveto picked.yolpat 0"},
       0},
      {"name with its suffix kept", "", "", "", "d.yolpat", 0, "d.yolpat", {"W: saveto picked.yolpat 0"}, 0},
  };
  windows_.dialog_name = "picked.yolpat";
  windows_.dialog_folder = tree_.at();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    t_owner *o = owner("W", false);
    o->filepath = c.filepath[0] == '/' ? gensym(c.filepath) : c.filepath[0] ? saved(c.filepath) : gensym("");
    o->savefilepath = c.savefilepath[0] ? saved(c.savefilepath) : gensym("");
    o->filename = gensym(c.filename);
    o->name = gensym(c.name);
    o->saveto_result = c.saveto;
    sent().clear();
    windows_.dialog_defaults.clear();
    windows_.dialog_keys.clear();
    EXPECT_EQ(call(o->window, "save"), c.result);
    EXPECT_EQ(sent(), c.sent);
    if (c.dialog[0]) {
      EXPECT_EQ(windows_.dialog_defaults, Lines{c.dialog});
      EXPECT_EQ(windows_.dialog_keys, std::vector<t_fourcc>{YOL_FOURCC('m', 's', 'a', 'v')});
    } else {
      EXPECT_TRUE(windows_.dialog_defaults.empty());
    }
  }
  // A cancelled save-as saves nothing and answers -1.
  windows_.dialog_name.clear();
  t_owner *o = owner("W", false);
  sent().clear();
  EXPECT_EQ(call(o->window, "saveas"), -1);
  EXPECT_TRUE(sent().empty());
}

// The menus send the front window's object their commands typed, with the command's id: saving,
// closing and bringing forward are the window's own (with no warning about the id), any other
// command goes to the owner; a command nobody knows is the owner's to report.
TEST_F(JWindTest, MenuCommandsReachTheWindowAndItsOwner) {
  yoltest::ConsoleCapture posts;
  windows_.dialog_name = "picked.yolpat";
  windows_.dialog_folder = tree_.at();
  t_owner *o = owner("W", false);
  o->filepath = saved("a.yolpat");
  t_atom id;
  atom_setlong(&id, 7);
  t_atom rv;
  sent().clear();
  for (const char *command : {"save", "saveas", "cut", "selectwindow"})
    EXPECT_EQ(object_method_typed(o->window, gensym(command), 1, &id, &rv), YOL_ERR_NONE) << command;
  EXPECT_EQ(sent(), (Lines{"W: saveto a.yolpat 0", "W: saveto picked.yolpat 0", "W: cut 1"}));
  EXPECT_EQ(object_method_typed(o->window, gensym("close"), 1, &id, &rv), YOL_ERR_NONE);
  EXPECT_EQ(o->window, nullptr) << "closed";
  EXPECT_EQ(posts.count(), 0u) << posts.last();

  // A command the owner hands on to another window reaches that window's owner; one it hands back
  // to its own window ends there.
  t_owner *other = owner("O", false);
  o = owner("W2", false);
  o->handon = other->window;
  sent().clear();
  object_method_typed(o->window, gensym("cut"), 1, &id, &rv);
  EXPECT_EQ(sent(), (Lines{"W2: cut 1", "O: cut 1"}));
  o->handon = o->window;
  sent().clear();
  object_method_typed(o->window, gensym("cut"), 1, &id, &rv);
  EXPECT_EQ(sent(), Lines{"W2: cut 1"});
  o->handon = nullptr;

  // A window closed while its save dialog was up saves nothing and uses nothing of itself after.
  t_owner *closing = owner("C", false);
  windows_.during_dialog = [&] { jwindtest::owner_close(closing); };
  sent().clear();
  EXPECT_EQ(object_method_typed(closing->window, gensym("saveas"), 1, &id, &rv), YOL_ERR_NONE);
  EXPECT_EQ(sent(), Lines{"C: close"});
  windows_.during_dialog = nullptr;

  // A document that cannot be saved says so once the user has chosen where to save it.
  t_owner *unsaved = owner("U", false);
  unsaved->saveto_result = -1;
  EXPECT_EQ(object_method_typed(unsaved->window, gensym("save"), 1, &id, &rv), YOL_ERR_NONE);
  EXPECT_EQ(posts.texts(), std::vector<std::string>{"could not save \"picked.yolpat\""});
}

// The script words queue at most twenty flags; "jw_size" needs exactly four values; "jw_exec"
// applies the queue (the scroll bars follow "grow", the menu byte "menu") and empties it.
TEST_F(JWindTest, WindowScriptQueuesAndApplies) {
  t_owner *o = owner();
  t_jwind *w = o->window;
  std::vector<t_atom> flags{S("flags")};
  for (int i = 0; i < 24; ++i) flags.push_back(S(i == 0 ? "nogrow" : i == 1 ? "nomenu" : "zoom"));
  script(w, flags);
  script(w, {S("zoom")});  // no argument: "restore", but the queue is full
  ASSERT_EQ(w->pendingcount, JWIND_MAXPENDING);
  EXPECT_EQ(w->pendingflags[0], gensym("nogrow"));
  EXPECT_EQ(w->pendingflags[19], gensym("zoom"));

  script(w, {S("size"), L(10), L(20), L(110)});  // three values: nothing
  EXPECT_EQ(w->sizepending, 0);
  script(w, {S("size"), L(10), L(20), L(110), L(220)});
  EXPECT_EQ(w->sizepending, 1);

  o->hashorizscroll = o->hasvertscroll = 1;
  script(w, {S("exec")});
  EXPECT_EQ(w->pendingcount, 0);
  EXPECT_EQ(w->sizepending, 0);
  EXPECT_EQ(o->hashorizscroll, 0);
  EXPECT_EQ(o->hasvertscroll, 0);
  EXPECT_EQ(w->hasmenu, 0);
  EXPECT_EQ(std::vector<double>(o->rect, o->rect + 4), (std::vector<double>{10, 20, 100, 200}));

  script(w, {S("zoom")});
  script(w, {S("zoom"), L(1)});
  script(w, {S("title")});
  script(w, {S("nomenu")});
  ASSERT_EQ(w->pendingcount, 4);
  EXPECT_EQ(w->pendingflags[0], gensym("restore"));
  EXPECT_EQ(w->pendingflags[1], gensym("maximize"));
  EXPECT_EQ(w->pendingflags[2], gensym("title"));
  EXPECT_EQ(w->pendingflags[3], gensym("nomenu"));
  script(w, {S("flags"), S("float"), L(3), S("nofloat")});  // stops at the number
  EXPECT_EQ(w->pendingcount, 5);

  console.clear();
  script(w, {});
  script(w, {L(3)});
  EXPECT_EQ(console.texts(), (Lines{"patcher: window: bad arguments", "patcher: window: bad arguments"}));
}

TEST_F(JWindTest, ConstrainLimits) {
  struct Case {
    std::vector<t_atom_long> args;
    std::vector<t_atom_long> limits;
  };
  const Case cases[] = {{{}, {2, 2, 32768, 32768}},
                        {{0, -5}, {1, 1, 32768, 32768}},
                        {{100, 50, 800, 600}, {100, 50, 800, 600}},
                        {{7}, {7, 2, 32768, 32768}}};
  for (const Case &c : cases) {
    std::vector<t_atom> atoms;
    for (t_atom_long v : c.args) atoms.push_back(L(v));
    t_atom_long out[4];
    jwindtest::constrainlimits(static_cast<t_atom_long>(atoms.size()), atoms.data(), out);
    EXPECT_EQ(std::vector<t_atom_long>(out, out + 4), c.limits);
  }
}

// "closeall" closes from the highest index down, first the windows with a close button (none can
// say so without a window), then every other; the first refusal ends it. "iterate" visits the
// owners from the highest index down and stops at the first non-zero answer.
TEST_F(JWindTest, ClassLevelWalksGoFromTheTopDown) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym("jwind"));
  ASSERT_NE(c, nullptr);
  auto closeall = [&] {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(
        selector_call<void *(*)(void *)>(class_method(c, gensym("closeall")), nullptr)));
  };
  t_owner *a = owner("A", false);
  t_owner *b = owner("B", false);
  owner("C", false);
  EXPECT_EQ(jwind_getcount(), 3);
  EXPECT_EQ(jwind_getat(0), &a->window->ob);
  EXPECT_EQ(jwind_getat(3), nullptr);

  std::vector<std::string> visited;
  struct Visit {
    std::vector<std::string> *visited;
    t_object *stop;
  } visit{&visited, &b->ob};
  using Fn = t_atom_long (*)(t_object *, void *, t_object *);
  Fn fn = [](t_object *owner, void *arg, t_object *window) -> t_atom_long {
    auto *v = static_cast<Visit *>(arg);
    v->visited->push_back(object_attr_getsym(owner, gensym("title"))->s_name);
    EXPECT_EQ(object_attr_getobj(window, gensym("assoc")), owner);
    return owner == v->stop ? 5 : 0;
  };
  method iterate = class_method(c, gensym("iterate"));
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(selector_call<void *(*)(void *, void *, void *)>(
                iterate, nullptr, reinterpret_cast<void *>(fn), &visit)),
            5);
  EXPECT_EQ(visited, (Lines{"C", "B"}));

  b->dirty = 1;
  windows_.alert_answer = 3;  // Cancel
  EXPECT_EQ(closeall(), -1);
  EXPECT_EQ(sent(), Lines{"C: close"});
  EXPECT_EQ(jwind_getcount(), 2);
  windows_.alert_answer = 2;  // Don't Save
  EXPECT_EQ(closeall(), 0);
  EXPECT_EQ(sent(), (Lines{"C: close", "B: close", "A: close"}));
  EXPECT_EQ(jwind_getcount(), 0);
}

}  // namespace
