// The drag object and the components that take its drops, in process: the description text and
// the table of live drags, the actions a receiver offers and the one a drop applies (for every
// item, with the item's index), the hint, the drop menu through the menu seam, the box actions,
// role matching and where dropped boxes go. Receivers and items are test classes that log what
// reaches them; the hint window is stood in for.
#include <string>
#include <vector>

#include "view/box_fixture.h"
#include "view/drag_testclass.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/jdrag.h"
#include "yol/jdrag_recipient.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_component.h"

namespace {

using namespace dragtest;

// A component that takes drops for a receiver of the test.
struct Recipient : juce::Component, DragRecipient {
  explicit Recipient(t_object *r) : receiver(r) { setRecipientComponent(this); }
  t_object *getDragReceiver() override { return receiver; }
  t_object *getDragReference() override { return nullptr; }
  t_object *receiver;
};

}  // namespace

class JdragTest : public boxtest::BoxFixture {
 protected:
  void SetUp() override {
    BoxFixture::SetUp();
    jdrag_initclass();
    register_classes();
    events().clear();
    mark_hint();
    option(false);
  }
  void TearDown() override {
    option(false);
    jpopupmenu_setshower(nullptr);
    for (t_object *o : owned) object_free(o);
    owned.clear();
    BoxFixture::TearDown();
  }
  Item *item(const char *name, const char *role = nullptr) {
    Item *x = make_item(name, role);
    owned.push_back(&x->ob);
    return x;
  }
  Receiver *receiver(std::vector<std::string> actions) {
    Receiver *x = make_receiver(std::move(actions));
    owned.push_back(&x->ob);
    return x;
  }
  t_jdrag *drag(std::vector<Item *> items) {
    t_jdrag *d = jdrag_new();
    for (Item *i : items) jdrag_addsource(d, &i->ob, nullptr);
    owned.insert(owned.begin(), &d->d_ob);  // freed before its items
    return d;
  }
  static juce::DragAndDropTarget::SourceDetails details(const char *text, int x = 0, int y = 0) {
    return {juce::var(juce::String(text)), nullptr, {x, y}};
  }
  std::vector<t_object *> owned;
};

TEST_F(JdragTest, DescriptionNamesOnlyALiveDrag) {
  t_jdrag *a = drag({});
  t_jdrag *b = jdrag_new();
  const std::string ta = jdrag_tostring(a), tb = jdrag_tostring(b);
  EXPECT_NE(ta, tb);
  EXPECT_EQ(jdrag_fromstring(ta.c_str()), a);
  EXPECT_EQ(jdrag_fromstring(tb.c_str()), b);
  object_free(b);
  EXPECT_EQ(jdrag_fromstring(tb.c_str()), nullptr);  // gone: its text names nothing, and is never reused
  t_jdrag *c = jdrag_new();
  EXPECT_NE(std::string(jdrag_tostring(c)), tb);
  object_free(c);
  // Text any drag source could carry, the drag's own address among it.
  char address[64];
  std::snprintf(address, sizeof address, "%p", static_cast<void *>(a));
  char hex[64];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(a)));
  const std::string bad[] = {"",
                             "jdrag:",
                             "jdrag:x1",
                             ta + " ",
                             " " + ta,
                             ta + "0",
                             "jdrag:-1",
                             "jdrag:+1",
                             "jdrag:0",
                             "jdrag:0" + ta.substr(6),  // a live drag's token with a leading zero
                             "jdrag:18446744073709551616",
                             "jdrag:999999999999999999999999",
                             address,
                             hex,
                             "JDRAG:1",
                             "/tmp/file.txt",
                             "jdrag:" + std::string(100000, '1')};
  for (const std::string &text : bad) EXPECT_EQ(jdrag_fromstring(text.c_str()), nullptr) << text;
  EXPECT_EQ(jdrag_fromstring(nullptr), nullptr);
  // Every recipient ignores such text.
  Receiver *r = receiver({"a"});
  Recipient recipient(&r->ob);
  EXPECT_FALSE(recipient.isInterestedInDragSource(details(hex)));
  recipient.itemDragMove(details("jdrag:0"));
  recipient.itemDropped(details(tb.c_str()));
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(hint().title + hint().text, "??");  // nothing written
}

// Which action a drop applies, what the hint says while the drag moves, and the menu.
TEST_F(JdragTest, OptionChoosesTheActionAndTheHintSaysWhich) {
  struct Case {
    std::vector<std::string> actions;
    bool option;
    int choose;  // the menu's answer (0: dismissed)
    std::string hintText;
    std::vector<std::string> applied;
    size_t menuItems;
  };
  const std::string many = "Multiple actions possible, menu will appear when item dropped";
  const Case cases[] = {
      {{}, true, 0, "", {}, 0},
      {{"a"}, false, 0, "Do a with %s", {"act_a 0 a"}, 0},
      {{"a"}, true, 0, "Do a with %s", {"act_a 0 a"}, 0},
      {{"a", "b"}, false, 0, "Do a with %s", {"act_a 0 a"}, 0},
      {{"a", "b"}, true, 0, "Do b with %s", {"act_b 0 b"}, 0},
      {{"a", "b", "c"}, false, 0, "Do a with %s", {"act_a 0 a"}, 0},
      {{"a", "b", "c"}, true, 3, many, {"act_c 0 c"}, 3},
      {{"a", "b", "c"}, true, 2, many, {"act_b 0 b"}, 3},
      {{"a", "b", "c"}, true, 0, many, {}, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.actions.size()) + " actions, option " + std::to_string(c.option) +
                 ", menu " + std::to_string(c.choose));
    events().clear();
    Receiver *r = receiver(c.actions);
    t_jdrag *d = drag({item("sine.wav", "audiofile")});
    Recipient recipient(&r->ob);
    const std::string text = jdrag_tostring(d);
    MenuSeen seen;
    seeMenus(seen, c.choose);
    ASSERT_TRUE(recipient.isInterestedInDragSource(details(text.c_str())));
    EXPECT_EQ(jdrag_actioncount(d), static_cast<t_atom_long>(c.actions.size()));
    option(c.option);
    recipient.itemDragMove(details(text.c_str()));
    EXPECT_EQ(hint().title, "Drag audiofile to dragtestreceiver");
    EXPECT_EQ(hint().text, c.hintText);
    jdrag_setglobalcoords(d, 0, 0);
    events().clear();
    recipient.itemDropped(details(text.c_str(), 7, 9));
    std::vector<std::string> applied;
    for (const std::string &e : events())
      if (e.rfind("act_", 0) == 0) applied.push_back(e);
    EXPECT_EQ(applied, c.applied);
    EXPECT_EQ(seen.items.size(), c.menuItems);
    if (c.menuItems) {
      // At the drop point on the screen, the first "%s" of each description naming the item.
      const juce::Point<int> screen = recipient.localPointToGlobal(juce::Point<int>(7, 9));
      EXPECT_EQ(seen.target.getPosition(), screen);
      EXPECT_EQ(seen.items,
                (std::vector<std::string>{"Do a with sine.wav", "Do b with sine.wav", "Do c with sine.wav"}));
      // Light yellow on the menu's own look-and-feel; the shared one is left as it was.
      EXPECT_EQ(seen.background, juce::Colours::lightyellow);
      EXPECT_NE(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::PopupMenu::backgroundColourId),
                juce::Colours::lightyellow);
    }
    recipient.itemDragExit(details(text.c_str()));
    EXPECT_EQ(hint().title, "");
    EXPECT_EQ(hint().text, "");
  }
}

// Every item gets the action with its own index; the first item decides whether boxes made are
// selected.
TEST_F(JdragTest, DropAppliesTheActionOnceForEveryItemWithItsIndex) {
  Receiver *r = receiver({"a", "b"});
  t_jdrag *d = drag({item("one"), item("two"), item("three")});
  Recipient recipient(&r->ob);
  const std::string text = jdrag_tostring(d);
  ASSERT_TRUE(recipient.isInterestedInDragSource(details(text.c_str())));
  option(true);
  events().clear();
  recipient.itemDropped(details(text.c_str(), 12, 34));
  EXPECT_EQ(events(), (std::vector<std::string>{"dragdrop", "selectdropped", "act_b 0 b", "selectdropped",
                                                "act_b 1 b", "selectdropped", "act_b 2 b"}));
  double x = 0, y = 0;
  jdrag_getlocation(d, 0, &x, &y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  EXPECT_EQ(d->d_selectdropped, 1);
}

TEST_F(JdragTest, ReceiverThatRefusesOrHasNoAcceptMethodIsNotInterested) {
  Receiver *r = receiver({"a"});
  r->accepts = 0;
  t_jdrag *d = drag({item("x")});
  jdrag_add(d, &r->ob, gensym("act_a"), "stale", nullptr);
  Recipient recipient(&r->ob);
  EXPECT_FALSE(recipient.isInterestedInDragSource(details(jdrag_tostring(d))));
  EXPECT_EQ(jdrag_actioncount(d), 1);  // cleared, then the refusing receiver's own
  Item *plain = item("not a receiver");
  Recipient other(&plain->ob);
  EXPECT_FALSE(other.isInterestedInDragSource(details(jdrag_tostring(d))));
}

TEST_F(JdragTest, HintTitleNamesTheRoleAndTheTarget) {
  t_object *plus = newobject_fromboxtext(patcher, "+ 5");
  ASSERT_NE(plus, nullptr);
  Receiver *r = receiver({});
  struct Case {
    const char *role;
    t_object *receiver;
    std::string title;
  } cases[] = {
      {nullptr, &r->ob, "Drag item to dragtestreceiver"},
      {"file", patcher, "Drag file to patcher"},
      {"patcher", plus, "Drag patcher to +"},
  };
  for (const Case &c : cases) {
    t_jdrag *d = drag({item("x", c.role), item("y", "other")});
    std::string title, text;
    DragRecipient::hintFor(d, c.receiver, false, title, text);
    EXPECT_EQ(title, c.title);
    EXPECT_EQ(text, "");
  }
}

// A box offers to read the item into its object, and to connect a message box only when its
// patcher is unlocked.
TEST_F(JdragTest, BoxActionsFollowThePatchersLock) {
  t_object *b = testbox(10, 10);
  t_object *plus = newobject_fromboxtext(patcher, "+ 5");
  ASSERT_NE(plus, nullptr);
  t_object *inner = jbox_get_object(plus);
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked" : "unlocked");
    reinterpret_cast<t_jpatcher *>(patcher)->p_locked = locked ? 1 : 0;
    t_jdrag *d = drag({item("my file.txt")});
    jdrag_box_add(d, b, gensym("read"));
    jdrag_object_add(d, inner, gensym("import"));
    std::vector<std::string> offered;
    for (t_atom_long i = 0; i < jdrag_actioncount(d); ++i) {
      t_dropaction *a = jdrag_getaction(d, i);
      offered.push_back(std::string(a->a_message->s_name) + ": " + a->a_description);
    }
    std::vector<std::string> expected = {
        "drag_jbox_message: Read my file.txt into this object (using message read)"};
    if (!locked)
      expected.push_back(
          "drag_jbox_connect: Connect a message box containing 'read my file.txt' to this object");
    expected.push_back("drag_newobj_message: Read my file.txt into this object");
    if (!locked)
      expected.push_back(
          "drag_jbox_connect: Connect a message box containing 'import my file.txt' to this object");
    EXPECT_EQ(offered, expected);
  }
  reinterpret_cast<t_jpatcher *>(patcher)->p_locked = 1;
}

TEST_F(JdragTest, MatchDragRoleOverAllOrAnyItem) {
  struct Case {
    std::vector<const char *> roles;  // null: no role
    t_atom_long all, any;
  } cases[] = {
      {{}, 0, 0},
      {{"file", "file"}, 1, 1},
      {{"file", "patcher"}, 0, 1},
      {{"file", nullptr}, 0, 1},
      {{nullptr, "patcher"}, 0, 0},
  };
  for (const Case &c : cases) {
    std::vector<Item *> items;
    for (const char *role : c.roles) items.push_back(item("x", role));
    t_jdrag *d = drag(items);
    EXPECT_EQ(jdrag_matchdragrole(d, gensym("file"), 0), c.all) << c.roles.size();
    EXPECT_EQ(jdrag_matchdragrole(d, gensym("file"), 1), c.any) << c.roles.size();
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(
                  object_method(d, gensym("matchdragrole"), gensym("file"), reinterpret_cast<void *>(1))),
              c.any);
  }
}

TEST_F(JdragTest, ItemStringsAndNames) {
  t_jdrag *d = drag({item("/Users/me/My Patch.yolpat"), item("noise.txt"), item("sine.wav")});
  EXPECT_STREQ(jdrag_getitemstring(d, 0, 0, 0), "/Users/me/My Patch.yolpat");
  EXPECT_STREQ(jdrag_getitemstring(d, 0, 1, 0), "\"/Users/me/My Patch.yolpat\"");
  EXPECT_STREQ(jdrag_getitemstring(d, 0, 1, 8), "/Users/");  // the quoted form does not fit
  EXPECT_STREQ(jdrag_getitemstring(d, 3, 0, 0), "");
  EXPECT_STREQ(jdrag_getitemstring(d, -1, 1, 0), "");
  EXPECT_EQ(jdrag_getitemsymbol(d, 0), gensym("My Patch"));
  EXPECT_EQ(jdrag_getitemsymbol(d, 1), gensym("noise"));
  EXPECT_EQ(jdrag_getitemsymbol(d, 2), gensym("sine.wav"));  // not a patcher file's suffix
  EXPECT_EQ(jdrag_getobject(d, 5), nullptr);
  t_atom_long n = 0;
  t_atom *names = nullptr;
  jdrag_attribute_getnames(d, &n, &names);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(atom_getsym(names + 1), gensym("noise.txt"));
  sysmem_freeptr(names);
}

// Boxes made for a drop: at the drop point, or 40 above a given box and moved off the boxes there
// (once), selected unless the source says not to.
TEST_F(JdragTest, DroppedBoxesGoToTheDropPointOrAboveTheGivenBox) {
  yoltest::StandinView *v = makeView(false);
  t_object *anchor = testbox(100, 100, 40, 20);
  t_object *there = testbox(100, 60, 40, 20);  // where the first box would go
  Item *source = item("x");
  t_jdrag *d = drag({source});
  Receiver *r = receiver({"a"});
  jdrag_add(d, &r->ob, gensym("act_a"), "", gensym("a"));
  jdrag_process_drop(d, &r->ob, &v->ob, gensym("dropaction"), 200.7, 150.2);
  jdrag_setboxlocation(d, anchor);
  t_object *first = jdrag_createnewobj(d, &v->ob, "+", "1");
  ASSERT_NE(first, nullptr);
  t_rect r1 = {}, rt = {};
  jbox_get_patching_rect(first, &r1);
  jbox_get_patching_rect(there, &rt);
  EXPECT_EQ(r1.y, 60);
  EXPECT_GE(r1.x, rt.x + rt.width);  // moved right, off the box that was there
  t_atom av[2];
  atom_setlong(av, 3);
  atom_setsym(av + 1, gensym("go"));
  t_object *second = jdrag_createmessage(d, &v->ob, gensym("set"), 2, av);
  ASSERT_NE(second, nullptr);
  t_rect r2 = {};
  jbox_get_patching_rect(second, &r2);
  EXPECT_EQ(r2.x, 200);
  EXPECT_EQ(r2.y, 150);
  EXPECT_EQ(object_attr_getsym(second, gensym("text")), gensym("set 3 go"));  // a message box's text
  EXPECT_TRUE(v->component->boxComponentFromBox(second)->isSelected());
  // A source that clears "selectdropped" leaves the next box unselected.
  source->keepselected = 0;
  jdrag_process_drop(d, &r->ob, &v->ob, gensym("dropaction"), 10, 10);
  t_object *third = jdrag_createnewobj(d, &v->ob, "+", "2");
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(v->component->boxComponentFromBox(third)->isSelected());
  EXPECT_EQ(jdrag_createnewobj(d, nullptr, "+", "3"), nullptr);
}

// The patcher component receives for its patcher with its view along, and gives the drag the
// drop's screen point first.
TEST_F(JdragTest, PatcherComponentHandsDropsToItsPatcher) {
  yoltest::StandinView *v = makeView(true);
  static std::vector<std::string> seen;
  seen.clear();
  static t_object *s_view;
  s_view = &v->ob;
  jpatcher_setmessage("acceptsdrag",
                      yol_method(+[](t_object *, t_jdrag *drag, t_object *view) -> t_atom_long {
                        seen.push_back(view == s_view ? "acceptsdrag view" : "acceptsdrag");
                        jdrag_add(drag, nullptr, gensym("act_a"), "Make a box", nullptr);
                        return 1;
                      }));
  jpatcher_setmessage(
      "dragdrop",
      yol_method(+[](t_object *, t_jdrag *drag, t_object *, void *, t_atom_long x, t_atom_long y) -> void * {
        seen.push_back("dragdrop " + std::to_string(x) + " " + std::to_string(y) + " global " +
                       std::to_string(drag->d_globalx) + " " + std::to_string(drag->d_globaly));
        return nullptr;
      }));
  PatcherComponent &c = *v->component;
  c.setTopLeftPosition(0, 0);
  t_jdrag *d = drag({item("x")});
  const std::string text = jdrag_tostring(d);
  EXPECT_TRUE(c.isInterestedInDragSource(details(text.c_str())));
  c.itemDragMove(details(text.c_str()));
  EXPECT_EQ(hint().title, "Drag item to patcher");
  EXPECT_EQ(hint().text, "Make a box");
  const juce::Point<int> screen = c.localPointToGlobal(juce::Point<int>(30, 40));
  c.itemDropped(details(text.c_str(), 30, 40));
  jpatcher_setmessage("acceptsdrag", nullptr);
  jpatcher_setmessage("dragdrop", nullptr);
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "acceptsdrag view",
                      "dragdrop 30 40 global " + std::to_string(screen.x) + " " + std::to_string(screen.y)}));
}
