// The quick-reference and object-list menus in process: a shower of the test's own stands in for the
// screen, reads the menu built and answers the item a user would choose. What the menus make or send
// is read from the patcher, from the stand-in view's record and from what the Clue window shows;
// the reference pages are stood in for here. A menu shown on the display is in the display test.
#include <functional>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "api/api_fixture.h"
#include "patcherview_standin.h"
#include "tools/clue_internal.h"
#include "view/patcher_standin.h"
#include "view/quickref_testclass.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_classcatalog.h"
#include "yol/jbox_component.h"
#include "yol/jboxquickref.h"
#include "yol/jgraphics_juce.h"
#include "yol/jgraphics_utils_juce.h"
#include "yol/jpatchercontroller.h"
#include "yol/jtextfield_component.h"

namespace {

struct Hint {
  std::string title, text;
};
// What the Clue window shows.
Hint hint() { return Hint{cluehint_get().head, cluehint_get().text}; }
// A mark in the Clue window, so that a test sees whether something wrote or cleared it since.
void mark() { jclue_writetext(0, "?", "?"); }

// Reference pages by class name: section ("methods", "attributes") -> entry -> description, and a
// digest.
struct RefPage {
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string digest;
};
std::map<std::string, RefPage> &refpages() {
  static std::map<std::string, RefPage> r;
  return r;
}
t_dictionary *&fallback() {
  static t_dictionary *d = nullptr;
  return d;
}

}  // namespace

extern "C" t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *name) {
  auto it = refpages().find(name->s_name);
  if (it == refpages().end()) return nullptr;
  t_dictionary *d = dictionary_new();
  dictionary_appendstring(d, gensym("digest"), it->second.digest.c_str());
  for (const auto &[section, entries] : it->second.sections) {
    t_dictionary *s = dictionary_new();
    for (const auto &[entry, description] : entries) {
      t_dictionary *e = dictionary_new();
      dictionary_appendstring(e, gensym("description"), description.c_str());
      dictionary_appenddictionary(s, gensym(entry.c_str()), reinterpret_cast<t_object *>(e));
    }
    dictionary_appenddictionary(d, gensym(section.c_str()), reinterpret_cast<t_object *>(s));
  }
  return d;
}
extern "C" t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *, t_symbol *,
                                                                     t_symbol *entry) {
  return entry == gensym("go") ? fallback() : nullptr;
}

namespace {

// One item of a menu as shown, sub-menus flattened after their item.
struct Shown {
  std::string text;
  int id;
  bool enabled, header;
  juce::Colour colour;
  int depth;
};
void flatten(const juce::PopupMenu &m, std::vector<Shown> &out, int depth = 0) {
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    const juce::PopupMenu::Item &i = it.getItem();
    if (i.isSeparator) continue;
    out.push_back({i.text.toStdString(), i.itemID, i.isEnabled, i.isSectionHeader, i.colour, depth});
    if (i.subMenu) flatten(*i.subMenu, out, depth + 1);
  }
}

// Application object stand-in ("yol"): logs the typed messages it gets.
struct App {
  t_object ob;
};
std::vector<std::string> &app_log() {
  static std::vector<std::string> l;
  return l;
}
void app_typed(App *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string line = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i)
    if (atom_gettype(argv + i) == A_SYM) line += std::string(" ") + atom_getsym(argv + i)->s_name;
  app_log().push_back(line);
}
t_class *app_class() {
  static t_class *c = [] {
    t_class *k = class_new("qrapp", nullptr, nullptr, sizeof(App), nullptr, 0);
    class_addmethod(k, yol_method(app_typed), "newfilebrowser", A_GIMME, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class Popups : public viewtest::ToolkitSuite<apitest::ApiFixture> {
 protected:
  void SetUp() override {
    ToolkitSuite::SetUp();
    qrtest::register_classes();
    qrtest::log() = qrtest::Log{};
    jclue_writetext(0, "", "");
    refpages().clear();
    qr = qrtest::objectbox(patcher, "qrtest", 100, 200);
    ASSERT_NE(qr, nullptr);
    ASSERT_EQ(object_classname(jbox_get_object(qr)), gensym("qrtest")) << console.last();
    view = yoltest::StandinView::make(patcher, 400, 400);
    view->setLocked(false);
    jpopupmenu_setshower([this](juce::PopupMenu &m, const juce::PopupMenu::Options &o) {
      shown.clear();
      flatten(m, shown);
      target = o.getTargetScreenArea();
      for (const Shown &s : shown)
        if (s.text == choose || (!choose.empty() && s.text.rfind("    " + choose + " ", 0) == 0)) return s.id;
      return 0;
    });
  }
  void TearDown() override {
    jpopupmenu_setshower(nullptr);
    object_free(view);
    ToolkitSuite::TearDown();
  }

  // The menu's headers, in order.
  std::vector<std::string> headers() const {
    std::vector<std::string> h;
    for (const Shown &s : shown)
      if (s.header) h.push_back(s.text);
    return h;
  }
  // The item whose first word is the name, or null.
  const Shown *item(const std::string &name) const {
    for (const Shown &s : shown)
      if (!s.header && (s.text.rfind("    " + name + " ", 0) == 0 || s.text.rfind(name + " ", 0) == 0))
        return &s;
    return nullptr;
  }
  // The boxes of the patcher.
  std::set<t_object *> boxes() const {
    std::set<t_object *> b;
    for (t_atom_long i = 0; i < nboxes(); ++i)
      b.insert(static_cast<t_object *>(linklist_getindex(jp()->p_boxes, i)));
    return b;
  }
  // The one box that is not among the boxes before, or null.
  t_object *madeSince(const std::set<t_object *> &before) const {
    t_object *made = nullptr;
    for (t_object *b : boxes())
      if (!before.count(b)) made = made ? nullptr : b;
    return made;
  }
  std::vector<yoltest::ViewMessage> of(const char *m) const { return view->of(m); }

  t_object *qr = nullptr;
  yoltest::StandinView *view = nullptr;
  std::vector<Shown> shown;
  juce::Rectangle<int> target;
  std::string choose;  // the text (or an entry's first word) of the item the shower chooses
};

// ---- The quick reference's entries ---------------------------------------------------------------

// A plain click lists the object's attributes and messages; with Option the box's come first under
// headers of their own. The actions follow under "Actions:" with the box's description.
TEST_F(Popups, OptionListsTheBoxsOwnEntriesBeforeTheObjects) {
  BoxComponent *bc = view->component->boxComponentFromBox(qr);
  ASSERT_NE(bc, nullptr);
  bc->showInletMenu(0, false);
  EXPECT_EQ(headers(), (std::vector<std::string>{"Attributes:", "Messages:", "Actions:"}));
  ASSERT_NE(item("set"), nullptr);
  ASSERT_NE(item("mode"), nullptr);
  const std::vector<std::string> actions = {"Open \"qrtest\" Help File", "Open \"qrtest\" Reference",
                                            "Search for \"qrtest\" in FileBrowser", "Send Message..."};
  ASSERT_GE(shown.size(), actions.size());
  for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(shown[shown.size() - 4 + i].text, actions[i]);
  const int objectItems = static_cast<int>(shown.size());

  bc->showInletMenu(0, true);
  EXPECT_EQ(headers(), (std::vector<std::string>{
                           "Box Attributes:", "Box Messages:", "Attributes:", "Messages:", "Actions:"}));
  EXPECT_GT(static_cast<int>(shown.size()), objectItems);
  EXPECT_NE(item("patching_rect"), nullptr);  // a box attribute listed only when asked for
  // Ids count every entry, headers too: the actions follow the last entry's id.
  EXPECT_EQ(shown.back().id, shown[shown.size() - 6].id + 4);
}

// The menu's look: the system font at 11.5, bold; dark text on light yellow; grey headers; frozen
// attributes in blue.
TEST_F(Popups, TheMenuHasTheQuickReferenceLook) {
  t_jpopupmenu *m = jpopupmenu_create();
  jbox_popup_setlook(m);
  ASSERT_NE(m->lookandfeel, nullptr);
  JPopupMenuLookAndFeel &lf = *m->lookandfeel;
  t_jfont *system = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_BOLD, 11.5);
  EXPECT_FLOAT_EQ(lf.getPopupMenuFont().getHeight(), jfont_get_juce_font(system)->getHeight());
  EXPECT_EQ(lf.getPopupMenuFont().getTypefaceName(), jfont_get_juce_font(system)->getTypefaceName());
  jfont_destroy(system);
  EXPECT_TRUE(lf.getPopupMenuFont().isBold());
  EXPECT_EQ(lf.findColour(juce::PopupMenu::textColourId), juce::Colour(61, 53, 53));
  EXPECT_EQ(lf.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(244, 251, 215));
  EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(61, 53, 53));
  EXPECT_EQ(lf.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(216, 221, 192));
  jpopupmenu_destroy(m);
}

// Which entries an inlet takes: inlet 1 takes numbers only ("checkin"), "set" is marked for inlet 0
// alone, and attributes go to inlet 0.
TEST_F(Popups, EntriesTheInletDoesNotTakeAreDisabled) {
  struct Case {
    int inlet;
    const char *entry;
    bool enabled;
  } const cases[] = {
      {0, "set", true}, {0, "go", true},    {0, "mode", true}, {1, "set", false}, {1, "go", false},
      {1, "int", true}, {1, "mode", false}, {2, "set", false}, {2, "go", true},   {2, "mode", false},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "inlet " << k.inlet << " " << k.entry);
    jbox_quickref_show(qr, &view->ob, 0, k.inlet);
    const Shown *s = item(k.entry);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->enabled, k.enabled);
  }
}

// A frozen attribute shows its frozen value, at most four atoms of it, in braces and in blue.
TEST_F(Popups, AFrozenAttributeShowsAtMostFourValuesInBraces) {
  t_object *object = jbox_get_object(qr);
  ASSERT_EQ(object_attr_freeze(object, gensym("size"), 1), YOL_ERR_NONE);
  t_atom later[6];
  for (int i = 0; i < 6; ++i) atom_setlong(later + i, 9);
  object_attr_setvalueof(object, gensym("size"), 6, later);  // the frozen copy is what shows
  jbox_quickref_show(qr, &view->ob, 0, 0);
  const Shown *size = item("size");
  ASSERT_NE(size, nullptr);
  EXPECT_EQ(size->text, "size {1 2 3 4}");
  EXPECT_EQ(size->colour, juce::Colour(57, 93, 157));
  const Shown *mode = item("mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_EQ(mode->text.find('{'), std::string::npos);
  EXPECT_TRUE(mode->colour.isTransparent());
}

// ---- The controls made for a choice ----------------------------------------------------------------

// Each choice makes one box 30 units above the box, at the inlet (never left of the box), connected
// to that inlet, as one undo step. Message boxes are opened for typing with "$1" selected, else the
// caret at the end; the other controls are selected.
TEST_F(Popups, AChoiceMakesAConnectedControlAboveTheInlet) {
  t_rect r{};
  jbox_get_rect_for_view(qr, &view->ob, &r);
  struct Case {
    const char *choose;
    int inlet;
    const char *cls;
    const char *text;      // a message box's, or null
    double x;              // expected
    const char *selected;  // in a message box's editor
  } const cases[] = {
      {"bang", 0, "button", nullptr, r.x, ""},
      {"int", 1, "number", nullptr, r.x + 30.5, ""},  // the inlets of an 80-wide box are 30.5 apart
      {"float", 2, "flonum", nullptr, r.x + 61, ""},
      {"set", 0, "message", "set $1", r.x, "$1"},
      {"go", 0, "message", "go", r.x, ""},
      {"mode", 0, "message", "mode 3", r.x, ""},
  };
  // The view passes the editing messages to its component.
  *view->onMessage = [this](const std::string &m) {
    const yoltest::ViewMessage &last = view->log->back();
    if (m == "begineditbox") view->component->beginEditBox(last.objects[0], nullptr);
    if (m == "seteditboxcaretposition")
      view->component->setEditBoxCaretPosition(static_cast<int>(last.numbers[0]));
    if (m == "seteditboxhighlightedregion")
      view->component->setEditBoxHighlightedRegion(static_cast<int>(last.numbers[0]),
                                                   static_cast<int>(last.numbers[1]));
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.choose);
    view->log->clear();
    const std::set<t_object *> before = boxes();
    const t_atom_long cordsBefore = ncords();
    choose = k.choose;
    jbox_quickref_show(qr, &view->ob, 0, k.inlet);
    t_object *made = madeSince(before);
    ASSERT_NE(made, nullptr) << console.last();
    EXPECT_EQ(object_classname(made), gensym(k.cls));
    t_rect m{};
    jbox_get_rect_for_view(made, &view->ob, &m);
    EXPECT_DOUBLE_EQ(m.y, r.y - 30);
    EXPECT_NEAR(m.x, k.x, 1.0);
    EXPECT_NE(jpatcher_getpatchline(jp(), made, 0, qr, k.inlet), nullptr);
    BoxComponent *bc = view->component->boxComponentFromBox(made);
    ASSERT_NE(bc, nullptr);
    if (k.text) {
      EXPECT_EQ(qrtest::log().texts[made], k.text);
      ASSERT_EQ(view->component->getCurrentEditBox(), bc);
      TextfieldTextEditor *editor = bc->getTextfieldComponent()->getEditor();
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->getText().toStdString(), k.text);
      EXPECT_EQ(editor->getHighlightedText().toStdString(), k.selected);
      if (!k.selected[0]) {
        EXPECT_EQ(editor->getCaretPosition(), static_cast<int>(std::strlen(k.text)));
      }
      EXPECT_FALSE(bc->isSelected());
      view->component->endEditBox();
    } else {
      EXPECT_TRUE(of("begineditbox").empty());
      EXPECT_TRUE(bc->isSelected());
    }
    // One undo takes the box and its cord back.
    t_object *c = jpatcher_get_controller(patcher);
    EXPECT_STREQ(jpatchercontroller_topundoname(c), "Insert Object");
    jpatchercontroller_undo(c);
    EXPECT_EQ(boxes(), before);
    EXPECT_EQ(ncords(), cordsBefore);
  }
}

// The value of an attribute of the box (not of its object) goes through "sendbox"; an attribute
// without a value gets "$1". Nothing chosen, or a name that makes no box, changes nothing.
TEST_F(Popups, BoxAttributesAreSentThroughSendboxAndNothingChosenMakesNothing) {
  t_object *made = jbox_quickref_makeobject(qr, &view->ob, 0, gensym("hint"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(qrtest::log().texts[made], "sendbox hint $1");
  ASSERT_EQ(of("seteditboxhighlightedregion").size(), 1u);
  EXPECT_EQ(of("seteditboxhighlightedregion")[0].numbers, (std::vector<double>{13, 2}));

  const t_atom_long before = nboxes();
  choose.clear();
  mark();
  jbox_quickref_show(qr, &view->ob, 3, 0);
  EXPECT_EQ(nboxes(), before);
  EXPECT_EQ(hint().title + hint().text, "");  // the Clue window is cleared when the menu goes
}

// The actions: help and reference go to the box, the file browser query to the application, and
// "Send Message..." to the view. A user-interface box is its own object: its entries are the
// object's, under the plain headers.
TEST_F(Popups, TheActionsReachTheBoxTheApplicationAndTheView) {
  t_object *ui = qrtest::uibox(patcher, "qrui", 20, 100);
  ASSERT_NE(ui, nullptr);
  auto *app = static_cast<App *>(object_alloc(app_class()));
  t_object *saved = gensym("yol")->s_thing;
  gensym("yol")->s_thing = &app->ob;
  struct Case {
    const char *choose;
    std::vector<std::string> ui, app;
    size_t sendboxmsg;
  } const cases[] = {
      {"Open \"qrui\" Help File", {"help"}, {}, 0},
      {"Open \"qrui\" Reference", {"reference"}, {}, 0},
      {"Search for \"qrui\" in FileBrowser",
       {},
       {"newfilebrowser @default_query ezquery name contains qrui"},
       0},
      {"Send Message...", {}, {}, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.choose);
    qrtest::log().uiMessages.clear();
    app_log().clear();
    view->log->clear();
    choose = k.choose;
    jbox_quickref_show(ui, &view->ob, 0, 0);
    EXPECT_EQ(headers().front(), "Attributes:");
    EXPECT_EQ(qrtest::log().uiMessages, k.ui);
    EXPECT_EQ(app_log(), k.app);
    ASSERT_EQ(of("sendboxmsg").size(), k.sendboxmsg);
    if (k.sendboxmsg) {
      EXPECT_EQ(of("sendboxmsg")[0].objects, std::vector<t_object *>{ui});
    }
  }
  gensym("yol")->s_thing = saved;
  object_free(app);
}

// The Clue window describes the entry under the mouse from the reference page of the section's
// class (the box's or the object's), else from the fallback item; otherwise it is cleared. The
// shower hovers the items as the toolkit does while the menu is up.
TEST_F(Popups, TheHintWindowDescribesTheEntryUnderTheMouse) {
  refpages()["qrtest"].sections["methods"]["set"] = "Set the value";
  refpages()["qrtest"].sections["attributes"]["mode"] = "How it works";
  refpages()["qrtest"].sections["methods"]["hint"] = "not the box's";
  refpages()["newobj"].sections["attributes"]["hint"] = "The box's hint";
  fallback() = dictionary_new();
  dictionary_appendstring(fallback(), gensym("description"), "Start");
  struct Case {
    const char *entry;
    const char *title, *text;  // null: cleared
  } const cases[] = {
      {"set", "set", "Set the value"},    {"mode", "mode", "How it works"},
      {"hint", "hint", "The box's hint"}, {"go", "go", "Start"},
      {"int", nullptr, nullptr},          {"Send Message...", nullptr, nullptr},
  };
  std::vector<Hint> seen;
  jpopupmenu_setshower([&](juce::PopupMenu &m, const juce::PopupMenu::Options &) {
    std::vector<Shown> items;
    flatten(m, items);
    for (const Case &k : cases)
      for (const Shown &i : items)
        if (i.text == k.entry || i.text.rfind(std::string("    ") + k.entry + " ", 0) == 0) {
          mark();
          JPopupMenuListener::shared().mouseOverMenuItem(&m, juce::String(i.text), i.id, true, false, false);
          seen.push_back(hint());
          break;
        }
    return 0;
  });
  view->component->boxComponentFromBox(qr)->showInletMenu(0, true);
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(cases[i].entry);
    EXPECT_EQ(seen[i].title, cases[i].title ? cases[i].title : "");
    EXPECT_EQ(seen[i].text, cases[i].text ? cases[i].text : "");
  }
  object_free(fallback());
  fallback() = nullptr;
}

// ---- The object list -------------------------------------------------------------------------------

// One sub-menu a category, shown 60 units left of the box, the offset counting again on the screen;
// the class chosen goes to the view as "insertboxtext". Hovering a class shows its digest.
TEST_F(Popups, TheObjectListOffersTheCategoriesAndInsertsTheClassChosen) {
  static const bool filed = [] {  // once: the catalogue is the process's and lists a class filed twice twice
    finder_symaddclass(gensym("qr Lists"), gensym("zl"), nullptr);
    finder_symaddclass(gensym("qr Lists"), gensym("append"), nullptr);
    return finder_symaddclass(gensym("qr Math"), gensym("+"), nullptr) == 0;
  }();
  ASSERT_TRUE(filed);
  refpages()["zl"].digest = "List processing";
  jbox_quickref_show(qr, &view->ob, 0, 0);
  const juce::Rectangle<int> quickref = target;

  std::vector<Hint> hovered;
  choose = "zl";
  jpopupmenu_setitemcallback(nullptr, nullptr);
  jpopupmenu_setshower([&](juce::PopupMenu &m, const juce::PopupMenu::Options &o) {
    shown.clear();
    flatten(m, shown);
    target = o.getTargetScreenArea();
    int id = 0;
    for (const Shown &i : shown) {
      if (i.depth != 1) continue;
      mark();
      JPopupMenuListener::shared().mouseOverMenuItem(&m, juce::String(i.text), i.id, true, false, false);
      if (i.text == "zl" || i.text == "append") hovered.push_back(hint());
      if (i.text == choose) id = i.id;
    }
    return id;
  });
  jbox_objectlist_show(qr, &view->ob);
  std::vector<std::string> categories;
  for (const Shown &i : shown)
    if (i.depth == 0) categories.push_back(i.text);
  EXPECT_NE(std::find(categories.begin(), categories.end(), "qr Lists"), categories.end());
  EXPECT_NE(std::find(categories.begin(), categories.end(), "qr Math"), categories.end());
  EXPECT_EQ(target.getX(), quickref.getX() - 120);
  ASSERT_EQ(of("insertboxtext").size(), 1u);
  EXPECT_EQ(of("insertboxtext")[0].objects, std::vector<t_object *>{qr});
  EXPECT_EQ(of("insertboxtext")[0].text, "zl");
  ASSERT_EQ(hovered.size(), 2u);  // "append" sorts first
  EXPECT_EQ(hovered[0].title + hovered[0].text, "");  // no digest: cleared
  EXPECT_EQ(hovered[1].title, "zl");
  EXPECT_EQ(hovered[1].text, "List processing");

  view->log->clear();
  choose.clear();
  jbox_objectlist_show(qr, &view->ob);
  EXPECT_TRUE(of("insertboxtext").empty());
}

// A category of more than 199 classes does not run into the next one: every item has an id of its
// own and each choice names the class shown.
TEST_F(Popups, EveryObjectListItemNamesTheClassItShows) {
  static const bool filed = [] {  // once, as above
    for (int i = 0; i < 250; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "big%03d", i);
      finder_symaddclass(gensym("qr Big"), gensym(name), nullptr);
    }
    finder_symaddclass(gensym("qr Next"), gensym("next0"), nullptr);
    return finder_symaddclass(gensym("qr Next"), gensym("next1"), nullptr) == 0;
  }();
  ASSERT_TRUE(filed);
  for (const char *name : {"big000", "big199", "big200", "big249", "next0", "next1"}) {
    SCOPED_TRACE(name);
    view->log->clear();
    choose = name;
    jbox_objectlist_show(qr, &view->ob);
    ASSERT_EQ(of("insertboxtext").size(), 1u);
    EXPECT_EQ(of("insertboxtext")[0].text, name);
  }
  std::set<int> ids;
  size_t items = 0;
  for (const Shown &i : shown) {
    if (i.depth != 1) continue;
    ids.insert(i.id);
    ++items;
  }
  EXPECT_EQ(ids.size(), items);
}

}  // namespace
