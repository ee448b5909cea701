// The patcher view as its find bar's master, headless: window views (whose frame holds the bar),
// unlocked through the tests' switch, over a small patcher with two subpatchers (data/view/
// find.yolpat). The counts and labels, stepping through the matches, a box deleted while the bar is
// open, tinging, opening a subpatcher with matches, and the bar of a locked view and its find master.
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "view/patcherview_commands_fixture.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_json.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/jfindbar.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_frame.h"
#include "yol/jpatcher_lifecycle.h"

namespace {

using ctltest::O;

// A find master ("pvfindmaster"): "showfind" leaves `show` in its long, "find_enableselectall"
// answers `selectall`; "showfind" and the bar's "findtextchanged" are counted.
struct FindMaster {
  t_object ob;
  void *obex;
  t_atom_long show, selectall, asked, changed;
};
void master_showfind(FindMaster *x, t_atom_long *show) {
  ++x->asked;
  *show = x->show;
}
t_atom_long master_enableselectall(FindMaster *x) { return x->selectall; }
void master_findtextchanged(FindMaster *x) { ++x->changed; }
FindMaster *master_new(t_atom_long show, t_atom_long selectall) {
  static t_class *c = [] {
    t_class *k = class_new("pvfindmaster", nullptr, nullptr, sizeof(FindMaster), nullptr, 0);
    class_obexoffset_set(k, offsetof(FindMaster, obex));
    class_addmethod(k, yol_method(master_showfind), "showfind", A_CANT, 0);
    class_addmethod(k, yol_method(master_enableselectall), "find_enableselectall", A_CANT, 0);
    class_addmethod(k, yol_method(master_findtextchanged), "findtextchanged", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  auto *x = static_cast<FindMaster *>(object_alloc(c));
  x->show = show;
  x->selectall = selectall;
  x->asked = x->changed = 0;
  return x;
}

class ViewFind : public pvcmdtest::CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    std::ifstream in(YOL_TEST_DATA_DIR "/view/find.yolpat");
    std::stringstream text;
    text << in.rdbuf();
    t_jsonreader *reader = jsonreader_new();
    t_atom file;
    ASSERT_EQ(jsonreader_parse(reader, text.str().c_str(), &file), 0);
    object_free(reader);
    t_object *contents = nullptr;
    ASSERT_EQ(dictionary_getdictionary(static_cast<t_dictionary *>(atom_getobj(&file)), gensym("patcher"),
                                       &contents),
              0);
    t_atom a = O(contents);
    top = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
    object_free(atom_getobj(&file));
    ASSERT_NE(top, nullptr);
    orchard = jbox_get_object(box("obj-6"));
    market = jbox_get_object(box("obj-7"));
    ASSERT_TRUE(orchard && market);
  }
  void TearDown() override {
    object_free(top);  // its views and its subpatchers' views with it
    CommandsFixture::TearDown();
  }

  // A window view of the patcher (a frame, and so a find bar), unlocked unless asked.
  static t_object *window_view(t_object *patcher, bool unlocked = true) {
    patcherview_setunlockedatcreation(unlocked ? 1 : 0);
    t_atom a = O(patcher);
    auto *v = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, &a));
    patcherview_setunlockedatcreation(0);
    if (v && pv(v)->frame) pv(v)->frame->setSize(400, 300);
    return v;
  }
  t_object *box(const char *id) const {
    return jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(top), gensym(id));
  }
  static FindComponent &bar(t_object *v) { return *pv(v)->frame->getFindComponent(); }
  static std::string label(t_object *v, int which) {
    return (which == 1 ? bar(v).getResults1() : bar(v).getResults2()).getText().toStdString();
  }
  // The bar's text changed by the user: the search runs on the next main-thread turn.
  static void type(t_object *v, const char *text) {
    bar(v).setFindText(text);
    object_method(v, gensym("findtextchanged"));
    sched_dequeue();
  }
  static void send(t_object *v, const char *message) { object_method(v, gensym(message)); }
  static std::vector<std::string> selected_ids(t_object *v) {
    std::vector<std::string> ids;
    for (t_object *b : selected(v)) ids.push_back(jbox_get_id(b)->s_name);
    return ids;
  }

  t_object *top = nullptr, *orchard = nullptr, *market = nullptr;
};

// ---- Counts and labels ------------------------------------------------------------------------------

// The first label counts the matches in the patcher itself, the second the subpatchers with matches;
// the buttons are enabled only with matches in the patcher. The bar's flags reach the search.
TEST_F(ViewFind, TheLabelsCountTheMatchesHereAndInTheSubpatchers) {
  t_object *v = window_view(top);
  struct Case {
    const char *text;
    t_uint32 flags;
    const char *first, *second;
  } const cases[] = {
      {"apple", 0xFFFF, "3 matches", "(1 in a subpatcher)"},
      {"banana", 0xFFFF, "1 match", ""},
      {"plum", 0xFFFF, "0 matches", "(2 in a subpatcher)"},
      {"cherry", 0xFFFF, "1 match", "(2 subpatchers have matches)"},
      {"PIE", 0xFFFF, "2 matches", ""},
      {"PIE", 0xFFFF | 0x10000, "0 matches", ""},                           // case-sensitive
      {"print apple", 0xFFFF | 0x20000, "1 match", "(1 in a subpatcher)"},  // the whole text
      {"", 0xFFFF, "0 matches", ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(k.text) + " " + std::to_string(k.flags));
    object_method(v, gensym("setfindflags"), reinterpret_cast<void *>(static_cast<t_ptr_int>(k.flags)));
    type(v, k.text);
    EXPECT_EQ(label(v, 1), k.first);
    EXPECT_EQ(label(v, 2), k.second);
    const bool any = std::string(k.first) != "0 matches";
    EXPECT_EQ(bar(v).getNextButton().isEnabled(), any);
    EXPECT_EQ(bar(v).getPrevButton().isEnabled(), any);
    EXPECT_EQ(bar(v).getSelectAllButton().isEnabled(), any);
    EXPECT_TRUE(bar(v).getDoneButton().isEnabled());
  }
  // Many requests in one turn make one search, on the next turn.
  bar(v).setFindText("apple");
  for (int i = 0; i < 3; ++i) send(v, "findtextchanged");
  EXPECT_EQ(label(v, 1), "0 matches");
  sched_dequeue();
  EXPECT_EQ(label(v, 1), "3 matches");
}

// Deleting a matching box (or making one) changes the count on the next main-thread turn.
TEST_F(ViewFind, TheCountFollowsBoxesMadeAndDeleted) {
  t_object *v = window_view(top);
  type(v, "apple");
  ASSERT_EQ(label(v, 1), "3 matches");
  object_free(box("obj-2"));
  EXPECT_EQ(label(v, 1), "3 matches");
  sched_dequeue();
  EXPECT_EQ(label(v, 1), "2 matches");
  t_dictionary *entry = box_entry("print apple crumble", 300, 300);
  t_atom a = O(entry), rv;
  jpatcher_newobject(top, gensym("newobject"), 1, &a, &rv);
  object_free(entry);
  sched_dequeue();
  EXPECT_EQ(label(v, 1), "3 matches");
}

// ---- Stepping -------------------------------------------------------------------------------------------

// Next after the last match selects the first, previous before the first the last; each step
// selects one match, in the box list's order (the file's last box first). Select All selects every
// match.
TEST_F(ViewFind, StepsWrapAroundAndSelectAllTakesEveryMatch) {
  t_object *v = window_view(top);
  type(v, "print");
  ASSERT_EQ(label(v, 1), "5 matches");
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    send(v, "findnextclicked");
    ASSERT_EQ(selected(v).size(), 1u);
    seen.push_back(selected_ids(v)[0]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"obj-5", "obj-4", "obj-3", "obj-2", "obj-1", "obj-5"}));
  send(v, "findprevclicked");
  EXPECT_EQ(selected_ids(v), std::vector<std::string>{"obj-1"});
  send(v, "findselectallclicked");
  EXPECT_EQ(selected_ids(v), (std::vector<std::string>{"obj-5", "obj-4", "obj-3", "obj-2", "obj-1"}));

  // Without matches stepping and Select All do nothing.
  type(v, "durian");
  const t_atom_long index = pv(v)->findindex;
  for (const char *m : {"findnextclicked", "findprevclicked", "findselectallclicked"}) send(v, m);
  EXPECT_EQ(pv(v)->findindex, index);
  EXPECT_EQ(selected(v).size(), 5u);
}

// A new search keeps the index: from the fifth of five, with two matches now ("pie": obj-4 and
// obj-2), previous selects nothing twice and then the second match; next selects the first at once.
TEST_F(ViewFind, ANewSearchKeepsTheIndexOfTheLastStep) {
  t_object *v = window_view(top);
  struct Case {
    const char *step;
    std::vector<std::vector<std::string>> selections;  // after each step
  } const cases[] = {
      {"findprevclicked", {{"obj-1"}, {"obj-1"}, {"obj-2"}, {"obj-4"}}},
      {"findnextclicked", {{"obj-4"}, {"obj-2"}}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.step);
    type(v, "print");
    for (int i = 0; i < 5; ++i) send(v, "findnextclicked");
    ASSERT_EQ(pv(v)->findindex, 4);
    ASSERT_EQ(selected_ids(v), std::vector<std::string>{"obj-1"});
    type(v, "pie");
    ASSERT_EQ(label(v, 1), "2 matches");
    std::vector<std::vector<std::string>> selections;
    for (size_t i = 0; i < k.selections.size(); ++i) {
      send(v, k.step);
      selections.push_back(selected_ids(v));
    }
    EXPECT_EQ(selections, k.selections);
    pv(v)->findindex = -1;
  }
}

// Return searches again and tinges the matches of the search already done, each briefly.
TEST_F(ViewFind, ReturnTingesTheMatchesFoundAndSearchesAgain) {
  t_object *v = window_view(top);
  type(v, "apple");
  juce::Component *tools = component(v).getToolsLayer();
  const int before = tools->getNumChildComponents();
  bar(v).setFindText("banana");
  send(v, "findreturnkeypressed");
  EXPECT_EQ(tools->getNumChildComponents(), before + 3) << "one tinge a match of \"apple\"";
  EXPECT_EQ(label(v, 1), "3 matches");
  sched_dequeue();
  EXPECT_EQ(label(v, 1), "1 match");
}

// ---- Subpatchers ---------------------------------------------------------------------------------------

// One subpatcher with matches opens directly, without a menu; its view's bar takes the text and
// searches there.
TEST_F(ViewFind, TheLabelOfOneSubpatcherOpensItDirectly) {
  t_object *v = window_view(top);
  type(v, "plum");
  ASSERT_EQ(label(v, 2), "(2 in a subpatcher)");
  pvcmdtest::Popup popup;
  patcherview_setunlockedatcreation(1);  // the subpatcher's view, made now, is unlocked too
  object_method(v, gensym("findresults2clicked"), 30.0, 40.0);
  patcherview_setunlockedatcreation(0);
  EXPECT_EQ(popup.shown, 0);
  t_object *sv = jpatcher_getfirstview(reinterpret_cast<t_jpatcher *>(orchard));
  ASSERT_NE(sv, nullptr);
  ASSERT_NE(pv(sv)->frame, nullptr);
  EXPECT_TRUE(pv(sv)->frame->isFindVisible());
  EXPECT_EQ(bar(sv).getFindText(), "plum");
  sched_dequeue();
  EXPECT_EQ(label(sv, 1), "2 matches");
  EXPECT_EQ(label(sv, 2), "");
}

// Several: a menu at the label's corner lists each subpatcher with its count (in the order of their
// first match), the first item the default; the one chosen opens. Dismissed, nothing opens.
TEST_F(ViewFind, TheLabelOfSeveralSubpatchersOffersThemInAMenu) {
  t_object *v = window_view(top);
  type(v, "cherry");
  ASSERT_EQ(label(v, 2), "(2 subpatchers have matches)");
  pvcmdtest::Popup popup;
  auto views = [](t_object *sub) { return jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(sub)); };

  object_method(v, gensym("findresults2clicked"), 30.0, 40.0);
  ASSERT_EQ(popup.shown, 1);
  EXPECT_EQ(popup.items,
            (std::vector<std::string>{"subpatcher market (1 match)", "subpatcher orchard (2 matches)"}));
  EXPECT_EQ(popup.left, 30);
  EXPECT_EQ(popup.top, 40);
  EXPECT_EQ(popup.preselected, 1);
  EXPECT_EQ(views(orchard) + views(market), 0) << "dismissed";

  popup.choose = 1;
  patcherview_setunlockedatcreation(1);
  object_method(v, gensym("findresults2clicked"), 30.0, 40.0);
  patcherview_setunlockedatcreation(0);
  EXPECT_EQ(views(orchard), 0);
  t_object *sv = jpatcher_getfirstview(reinterpret_cast<t_jpatcher *>(market));
  ASSERT_NE(sv, nullptr);
  sched_dequeue();
  EXPECT_EQ(label(sv, 1), "1 match");

  // A view freed while its menu is open takes the choice with it: the subpatcher chosen opens not.
  t_object *other = window_view(top);
  type(other, "cherry");
  popup.choose = 2;
  popup.during = [&] { object_free(other); };
  const int shown = popup.shown;
  object_method(other, gensym("findresults2clicked"), 30.0, 40.0);
  EXPECT_EQ(popup.shown, shown + 1);
  EXPECT_EQ(views(orchard), 0);

  // A subpatcher gone since the search (the results name it until the next turn) is left out, and
  // one that goes while the menu is open is ignored when chosen.
  object_free(box("obj-6"));
  popup.choose = 1;
  popup.during = [&] { object_free(box("obj-7")); };
  object_method(v, gensym("findresults2clicked"), 30.0, 40.0);
  EXPECT_EQ(popup.shown, shown + 2);
  EXPECT_EQ(popup.items, std::vector<std::string>{"subpatcher market (1 match)"});
}

// ---- Locked views and the find master --------------------------------------------------------------

// In a locked view "executefind" does nothing, with or without a find master. The opening call gives
// a locked view's bar to its master when the master asks for it, and the master's answer decides
// "Select All"; "finddoneclicked" closes it, and a master replaced takes its bar away. An unlocked
// view's bar is its own.
TEST_F(ViewFind, ALockedViewOpensItsBarOnlyForAMasterThatAsks) {
  t_object *locked = window_view(top, false);
  FindMaster *yes = master_new(1, 0), *no = master_new(0, 1);
  for (FindMaster *m : {static_cast<FindMaster *>(nullptr), yes}) {
    object_attr_setobj(locked, gensym("findmaster"), m ? &m->ob : nullptr);
    object_method(locked, gensym("executefind"), const_cast<char *>("apple"));
    sched_dequeue();
    EXPECT_FALSE(pv(locked)->frame->isFindVisible());
    EXPECT_EQ(bar(locked).getFindText(), "");
    EXPECT_EQ(label(locked, 1), "");
    EXPECT_EQ(yes->asked, 0);
  }

  object_attr_setobj(locked, gensym("findmaster"), &no->ob);
  EXPECT_EQ(patcherview_find(locked), 0);
  EXPECT_EQ(no->asked, 1);
  EXPECT_FALSE(pv(locked)->frame->isFindVisible());

  object_attr_setobj(locked, gensym("findmaster"), &yes->ob);
  EXPECT_EQ(patcherview_find(locked), 1);
  EXPECT_TRUE(pv(locked)->frame->isFindVisible());
  EXPECT_EQ(bar(locked).getFindMaster(), &yes->ob);
  EXPECT_FALSE(bar(locked).getSelectAllVisible());
  EXPECT_EQ(pv(locked)->findvisible, 1);
  EXPECT_EQ(pv(locked)->findvisiblelocked, 1);
  // The bar's messages are the master's now: the view searches not.
  bar(locked).setFindText("apple");
  bar(locked).textEditorTextChanged(bar(locked).getEditor());  // as typing does
  sched_dequeue();
  EXPECT_EQ(yes->changed, 1);
  EXPECT_EQ(label(locked, 1), "");
  send(locked, "finddoneclicked");
  EXPECT_FALSE(pv(locked)->frame->isFindVisible());
  EXPECT_EQ(pv(locked)->findvisible, 0);
  EXPECT_EQ(pv(locked)->findvisiblelocked, 0);

  EXPECT_EQ(patcherview_find(locked), 1);
  object_attr_setobj(locked, gensym("findmaster"), nullptr);
  EXPECT_FALSE(pv(locked)->frame->isFindVisible());
  EXPECT_EQ(bar(locked).getFindMaster(), locked);
  EXPECT_EQ(pv(locked)->findvisiblelocked, 0);
  object_free(yes);
  object_free(no);

  t_object *unlocked = window_view(top);
  FindMaster *ignored = master_new(1, 0);
  object_attr_setobj(unlocked, gensym("findmaster"), &ignored->ob);
  object_method(unlocked, gensym("executefind"), const_cast<char *>("apple"));
  EXPECT_TRUE(pv(unlocked)->frame->isFindVisible());
  EXPECT_EQ(bar(unlocked).getFindMaster(), unlocked);
  EXPECT_TRUE(bar(unlocked).getSelectAllVisible());
  EXPECT_EQ(pv(unlocked)->findvisiblelocked, 0);
  EXPECT_EQ(ignored->asked, 0);
  sched_dequeue();
  EXPECT_EQ(label(unlocked, 1), "3 matches");
  object_attr_setobj(unlocked, gensym("findmaster"), nullptr);
  object_free(ignored);

  EXPECT_EQ(patcherview_find(make_view(true)), 0) << "a view without a frame has no bar";
}

// A find master freed clears the attribute and takes the bar it was lent away; the view asks it
// nothing afterwards. A view freed first leaves the master none the worse.
TEST_F(ViewFind, AFindMasterFreedLeavesTheViewWithoutOne) {
  t_object *locked = window_view(top, false);
  FindMaster *m = master_new(1, 1);
  object_attr_setobj(locked, gensym("findmaster"), &m->ob);
  ASSERT_EQ(patcherview_find(locked), 1);
  ASSERT_EQ(bar(locked).getFindMaster(), &m->ob);
  object_free(m);
  EXPECT_EQ(object_attr_getobj(locked, gensym("findmaster")), nullptr);
  EXPECT_EQ(bar(locked).getFindMaster(), locked);
  EXPECT_FALSE(pv(locked)->frame->isFindVisible());
  EXPECT_EQ(pv(locked)->findvisiblelocked, 0);
  EXPECT_EQ(patcherview_find(locked), 0);

  // Replaced, the old master no longer reaches the view; freeing the view leaves the master's
  // registration without it.
  FindMaster *first = master_new(1, 0), *second = master_new(1, 0);
  object_attr_setobj(locked, gensym("findmaster"), &first->ob);
  object_attr_setobj(locked, gensym("findmaster"), &second->ob);
  object_free(first);
  EXPECT_EQ(object_attr_getobj(locked, gensym("findmaster")), &second->ob);
  object_free(locked);
  object_free(second);
}

}  // namespace
