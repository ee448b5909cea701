// The font panel object without a display: its targets (set, the view's selection, the front
// window, drags, freed targets), what it tells the window, the window's choices applied to boxes
// as one undo step and to client windows directly, and the recent and favourite font lists with
// their files.
#include <string>
#include <vector>

#include "prefs_home.h"
#include "tools/fontpanel/fontpanel_internal.h"
#include "view/patcherview_fixture.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_yolapp.h"
#include "yol/jfontpanel.h"
#include "yol/jpatcher_tools.h"
#include "yol/jpatchercontroller.h"

namespace {

using apitest::O;
using apitest::S;

// The window as the panel object drives it: what it was told, in order.
struct Told {
  bool showing = false;
  int shows = 0;
  std::vector<std::string> log;  // "mixed", or "font NAME SIZE FACE R G B"
};
class RecordingWindow final : public fontpanel::Window {
 public:
  explicit RecordingWindow(Told &t) : t_(t) {}
  bool showing() const override { return t_.showing; }
  void setShowing(bool show) override {
    t_.showing = show;
    if (show) ++t_.shows;
  }
  void showFont(const fontpanel::Font &f) override {
    t_.log.push_back("font " + std::string(f.name->s_name) + " " + std::to_string(int(f.size)) + " " +
                     std::to_string(f.face) + " " + std::to_string(f.colour.red) + " " +
                     std::to_string(f.colour.green) + " " + std::to_string(f.colour.blue));
  }
  void showMixed() override { t_.log.push_back("mixed"); }

 private:
  Told &t_;
};

// A new object of a small test class ("nobox"), registered on first use with one method; set_up
// makes a client window of the class.
template <typename T>
T *new_test_object(const char *name, method m, const char *selector, void (*set_up)(t_class *) = nullptr) {
  t_class *c = class_findbyname(CLASS_NOBOX, gensym(name));
  if (!c) {
    c = class_new(name, nullptr, nullptr, sizeof(T), nullptr, 0, 0);
    if (set_up) set_up(c);
    class_addmethod(c, m, selector, A_CANT, 0);
    class_register(CLASS_NOBOX, c);
  }
  return static_cast<T *>(object_alloc(c));
}

// A client window that counts "fontinfochanged".
struct t_fpclient {
  t_object ob;
  t_atom_long fontchanges;
};
void fpclient_fontinfochanged(t_fpclient *x) { ++x->fontchanges; }
t_object *new_client() {
  auto *x = new_test_object<t_fpclient>("fptestclient", yol_method(fpclient_fontinfochanged),
                                        "fontinfochanged", fontpanel_clientwindow_initclass);
  x->fontchanges = 0;
  return &x->ob;
}

// A window object whose associated object is what the test says.
struct t_fpwind {
  t_object ob;
  t_object *assoc;
};
t_object *fpwind_getassoc(t_fpwind *x) { return x->assoc; }
t_object *new_wind(t_object *assoc) {
  auto *x = new_test_object<t_fpwind>("fptestwind", yol_method(fpwind_getassoc), "getassoc");
  x->assoc = assoc;
  return &x->ob;
}

// An owner that answers "matchinspectees" as told.
struct t_fpowner {
  t_object ob;
  t_atom_long matches;
};
t_atom_long fpowner_match(t_fpowner *x, t_atom_long, t_atom *) { return x->matches; }
t_object *new_owner(t_atom_long matches) {
  auto *x = new_test_object<t_fpowner>("fptestowner", yol_method(fpowner_match), "matchinspectees");
  x->matches = matches;
  return &x->ob;
}

t_object *yol() { return reinterpret_cast<t_object *>(yolapp_receiver()); }

class FontPanel : public pvtest::ViewFixture {
 protected:
  static void SetUpTestSuite() {
    yolapp_receiver_init();
    ViewFixture::SetUpTestSuite();
  }
  void SetUp() override {
    ViewFixture::SetUp();
    home = std::make_unique<yoltest::PrefsHome>();
    fresh_panel();
    fontpanel::set_window(std::make_unique<RecordingWindow>(told));
  }
  void TearDown() override {
    object_attr_setobj(yol(), gensym("activewindow"), nullptr);
    object_method(panel(), gensym("set"), 0, nullptr, nullptr);
    fontpanel::set_window(nullptr);
    for (t_object *o : frees) object_free(o);
    ViewFixture::TearDown();
    home.reset();
  }
  // The panel object made again, so that it reads its lists from this test's folder.
  static void fresh_panel() {
    if (t_object *old = fontpanel_getinstance()) object_free(old);
    fontpanel_getinstance();
  }
  static t_object *panel() { return fontpanel_getinstance(); }
  static t_fontpanel *fp() { return reinterpret_cast<t_fontpanel *>(panel()); }
  static std::vector<t_object *> targets() {
    return {fp()->f_targets, fp()->f_targets + fp()->f_targetcount};
  }

  t_object *comment(double x, double size, const char *font = "Arial") {
    return newobject_sprintf(
        patcher, "@yolclass comment @patching_rect %f 10 80 20 @fontname %s @fontsize %f", x, font, size);
  }
  t_object *made(t_object *o) {
    frees.push_back(o);
    return o;
  }
  static void select(t_object *view, std::vector<t_object *> boxes) {
    std::vector<t_atom> av;
    for (t_object *b : boxes) av.push_back(O(b));
    object_attr_setvalueof(view, gensym("selectedboxes"), static_cast<t_atom_long>(av.size()), av.data());
  }
  static void set(std::vector<t_object *> objects, t_object *view) {
    std::vector<t_atom> av;
    for (t_object *o : objects) av.push_back(O(o));
    object_method(panel(), gensym("set"), reinterpret_cast<void *>(static_cast<t_ptr_int>(av.size())),
                  av.empty() ? nullptr : av.data(), view);
  }
  static void choose_name(const char *name) {
    object_attr_setsym(yol(), gensym("fontpanelfontname"), gensym(name));
  }
  static std::vector<std::string> keys(t_dictionary *d) {
    std::vector<std::string> k;
    for (t_atom_long i = 0; t_symbol *s = dictionary_keyatindex(d, i); ++i) k.push_back(s->s_name);
    return k;
  }
  static std::string fontname(t_object *o) {
    t_symbol *s = object_attr_getsym(o, gensym("fontname"));
    return s ? s->s_name : "(none)";
  }

  std::unique_ptr<yoltest::PrefsHome> home;
  Told told;
  std::vector<t_object *> frees;
};

// The patcher view's font command reaches the panel through the patcher tools the library installs.
TEST_F(FontPanel, ThePatcherViewsCommandSetsTheSelectedBoxesAndShowsThePanel) {
  ASSERT_NE(patchertools_get(), nullptr);
  EXPECT_EQ(patchertools_get()->fontpanel, &fontpanel_getinstance);
  t_object *a = comment(10, 12), *b = comment(100, 12);
  t_object *v = recordedView(patcher);
  select(v, {a, b});
  pvtest::as_view(v)->component->menu_showfontpanel();
  EXPECT_EQ(fp()->f_view, v);
  EXPECT_EQ(targets().size(), 2u);
  EXPECT_TRUE(told.showing);
  EXPECT_EQ(told.log, (std::vector<std::string>{"font Arial 12 0 0.000000 0.000000 0.000000"}));
  pvtest::as_view(v)->component->menu_hidefontpanel();
  EXPECT_FALSE(told.showing);
  EXPECT_EQ(fontpanel_isvisible(), 0);
}

// Each choice of the window changes every selected box in one undo step named "Change Font", and
// the boxes hear "fontinfochanged"; on a client window the change is direct, with no undo step.
TEST_F(FontPanel, AChoiceOnBoxesIsOneUndoStepAndOnAClientWindowIsNotUndoable) {
  t_object *a = comment(10, 12), *b = comment(100, 18);
  t_object *v = recordedView(patcher);
  set({a, b}, v);
  t_object *controller = jpatcher_get_controller(patcher);
  ASSERT_NE(controller, nullptr);
  const struct {
    const char *attr;
    t_atom value;
    const char *boxattr;
    double want;
  } choices[] = {
      {"fontpanelfontsize", yoltest::F(24), "fontsize", 24},
      {"fontpanelfontface", yoltest::L(3), "fontface", 3},
  };
  for (const auto &c : choices) {
    SCOPED_TRACE(c.attr);
    t_atom value = c.value;
    object_attr_setvalueof(yol(), gensym(c.attr), 1, &value);
    EXPECT_EQ(object_attr_getfloat(a, gensym(c.boxattr)), c.want);
    EXPECT_EQ(object_attr_getfloat(b, gensym(c.boxattr)), c.want);
    ASSERT_NE(jpatchercontroller_topundoname(controller), nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Change Font");
  }
  choose_name("Courier");
  EXPECT_EQ(fontname(a), "Courier");
  EXPECT_EQ(fontname(b), "Courier");
  jpatchercontroller_undo(controller);  // one step takes both boxes back
  EXPECT_EQ(fontname(a), "Arial");
  EXPECT_EQ(fontname(b), "Arial");
  EXPECT_EQ(object_attr_getlong(a, gensym("fontface")), 3);  // the step before stays

  // A colour goes to the boxes directly: no step is recorded, so the redo stays.
  const double red[4] = {1, 0, 0, 1};
  object_attr_setdouble_array(yol(), gensym("fontpanelfontcolor"), 4, const_cast<double *>(red));
  double got[4] = {};
  object_attr_getdouble_array(b, gensym("textcolor"), 4, got);
  EXPECT_EQ((std::vector<double>(got, got + 4)), (std::vector<double>{1, 0, 0, 1}));
  EXPECT_EQ(jpatchercontroller_canredo(controller), 1);

  t_object *client = made(new_client());
  t_atom rv;
  object_method_typed(client, gensym("showfontpanel"), 0, nullptr, &rv);
  EXPECT_EQ(targets(), (std::vector<t_object *>{client}));
  choose_name("Geneva");
  EXPECT_EQ(fontname(client), "Geneva");
  EXPECT_EQ(reinterpret_cast<t_fpclient *>(client)->fontchanges, 1);
  EXPECT_EQ(jpatchercontroller_canredo(controller), 1);  // nothing new was recorded
  EXPECT_EQ(fontname(a), "Arial");
}

// The window is told the first target's font, or no single style when the targets differ in name,
// face or size; a client window that is the only target shows each new font it is given.
TEST_F(FontPanel, TheWindowShowsTheTargetsFontOrNoSingleStyle) {
  t_object *small = comment(10, 12), *big = comment(100, 18), *other = comment(200, 12, "Courier"),
           *same = comment(300, 12);
  object_attr_setlong(same, gensym("fontface"), 1);
  // One red text, so that the colour shown is the target's own (the others and the default are black).
  t_atom red[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(red + i, i == 0 || i == 3 ? 1.0 : 0.0);
  object_attr_setvalueof(big, gensym("textcolor"), 4, red);
  object_method(panel(), gensym("show"));
  const struct {
    std::vector<t_object *> targets;
    std::string want;
  } cases[] = {
      {{small}, "font Arial 12 0 0.000000 0.000000 0.000000"},
      {{small, big}, "mixed"},
      {{small, other}, "mixed"},
      {{small, same}, "mixed"},
      {{big}, "font Arial 18 0 1.000000 0.000000 0.000000"},
  };
  for (const auto &c : cases) {
    told.log.clear();
    set(c.targets, nullptr);
    EXPECT_EQ(told.log, std::vector<std::string>{c.want}) << c.want;
  }
  t_object *client = made(new_client());
  set({client}, client);
  told.log.clear();
  fontpanel_clientwindow_setfontinfo(client, gensym("Monaco"), 10, 2);
  EXPECT_EQ(told.log, std::vector<std::string>{"font Monaco 10 2 0.000000 0.000000 0.000000"});
  t_symbol *name = nullptr;
  double size = 0;
  t_atom_long face = 0;
  fontpanel_clientwindow_getfontinfo(client, &name, &size, &face);
  EXPECT_EQ(name, gensym("Monaco"));
  EXPECT_EQ(size, 10);
  EXPECT_EQ(face, 2);
  // Nothing is told while the window is hidden.
  object_method(panel(), gensym("hide"));
  told.log.clear();
  set({small}, nullptr);
  EXPECT_TRUE(told.log.empty());
}

// Showing a shown window keeps it shown; quitting hides it.
TEST_F(FontPanel, ShowingItWhenVisibleKeepsItVisibleAndQuittingHidesIt) {
  object_method(panel(), gensym("show"));
  object_method(panel(), gensym("show"));
  EXPECT_TRUE(told.showing);
  EXPECT_EQ(told.shows, 1);
  EXPECT_EQ(fontpanel_isvisible(), 1);
  object_attr_setlong(yol(), gensym("quitting"), 1);
  EXPECT_FALSE(told.showing);
  object_attr_setlong(yol(), gensym("quitting"), 0);
}

// The view's selection retargets the panel, except while a drag is in progress: the targets stay
// until the drag has ended and the selection changes again.
TEST_F(FontPanel, ADragInProgressHoldsTheTargetsUntilItEndsAndTheSelectionChanges) {
  t_object *a = comment(10, 12), *b = comment(100, 12), *c = comment(200, 12);
  t_object *v = recordedView(patcher);
  set({}, v);
  select(v, {a});
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));
  object_notify(v, gensym("startdrag"), nullptr);
  select(v, {b});
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));
  object_notify(v, gensym("enddrag"), nullptr);
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));
  select(v, {c, b});
  EXPECT_EQ(targets(), (std::vector<t_object *>{c, b}));
}

// The front window's object becomes the view with its font target; a front window whose object is
// neither a patcher view nor a client window leaves the targets; no front window drops them; a
// view whose owner already edits the targets keeps the current view.
TEST_F(FontPanel, TheFrontWindowRetargetsUnlessItsObjectIsNoViewOrItsOwnerEditsTheTargets) {
  t_object *a = comment(10, 12), *b = comment(100, 12);
  t_object *v = recordedView(patcher);
  select(v, {a});
  t_object *front = made(new_wind(v));
  object_attr_setobj(yol(), gensym("activewindow"), front);
  EXPECT_EQ(fp()->f_view, v);
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));

  t_object *stranger = made(new_wind(made(new_owner(0))));
  object_attr_setobj(yol(), gensym("activewindow"), stranger);
  EXPECT_EQ(fp()->f_view, nullptr);
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));
  select(v, {b});  // no longer heard
  EXPECT_EQ(targets(), (std::vector<t_object *>{a}));

  t_object *client = made(new_client());
  object_attr_setobj(yol(), gensym("activewindow"), made(new_wind(client)));
  EXPECT_EQ(targets(), (std::vector<t_object *>{client}));

  // An inspector-like view: its owner edits the targets already, so the client stays the view.
  t_object *p2 = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  t_object *v2 = recordedView(p2);
  t_object *owner = made(new_owner(1));
  object_attr_setobj(v2, gensym("owner"), owner);
  object_attr_setobj(yol(), gensym("activewindow"), made(new_wind(v2)));
  EXPECT_EQ(fp()->f_view, client);
  object_attr_setobj(v2, gensym("owner"), nullptr);
  object_attr_setobj(yol(), gensym("activewindow"), made(new_wind(v2)));
  EXPECT_EQ(fp()->f_view, v2);
  EXPECT_EQ(targets(), (std::vector<t_object *>{p2}));  // an empty selection's target is the patcher
  object_free(p2);                                      // its view goes with it: no view, no targets
  EXPECT_EQ(fp()->f_view, nullptr);
  EXPECT_TRUE(targets().empty());

  object_attr_setobj(yol(), gensym("activewindow"), front);
  object_attr_setobj(yol(), gensym("activewindow"), nullptr);
  EXPECT_EQ(fp()->f_view, nullptr);
  EXPECT_TRUE(targets().empty());
}

// A target freed while targeted is forgotten: a later choice reaches the others only.
TEST_F(FontPanel, AFreedTargetIsForgotten) {
  t_object *a = comment(10, 12), *b = comment(100, 12);
  set({a, b}, nullptr);
  object_free(a);
  EXPECT_EQ(targets(), (std::vector<t_object *>{b}));
  choose_name("Monaco");
  EXPECT_EQ(fontname(b), "Monaco");
}

// Choosing a font adds it to the recent list once; the lists never shrink; empty names are ignored.
TEST_F(FontPanel, TheRecentAndFavouriteListsTakeEachNameOnce) {
  t_object *a = comment(10, 12);
  set({a}, nullptr);
  choose_name("Courier");
  choose_name("Courier");
  choose_name("Monaco");
  fontpanel_addrecent(gensym(""));
  fontpanel_addrecent(nullptr);
  fontpanel_addrecent(gensym("Courier"));
  EXPECT_EQ(keys(fontpanel_getrecent()), (std::vector<std::string>{"Courier", "Monaco"}));
  fontpanel_addfavorite(gensym("Geneva"));
  fontpanel_addfavorite(gensym("Geneva"));
  EXPECT_EQ(keys(fontpanel_getfavorites()), (std::vector<std::string>{"Geneva"}));

  // Written at shutdown in order, and read back by the next run.
  fontpanel_shutdown();
  EXPECT_TRUE(home->exists(fontpanel::kRecentFile));
  fresh_panel();
  EXPECT_EQ(keys(fontpanel_getrecent()), (std::vector<std::string>{"Courier", "Monaco"}));
  EXPECT_EQ(keys(fontpanel_getfavorites()), (std::vector<std::string>{"Geneva"}));
}

// A favourite the application receiver is told of before any font command made the panel object
// reaches the file all the same.
TEST_F(FontPanel, AFavouriteGivenBeforeThePanelExistsIsKept) {
  object_free(panel());
  t_atom family;
  atom_setsym(&family, gensym("Monaco"));
  object_method_typed(yol(), gensym("favoritefont"), 1, &family, nullptr);
  fontpanel_shutdown();
  EXPECT_TRUE(home->exists(fontpanel::kFavoritesFile));
  fresh_panel();
  EXPECT_EQ(keys(fontpanel_getfavorites()), (std::vector<std::string>{"Monaco"}));
}

// A list file that cannot be read, or is no dictionary, posts one error naming it, leaves the list
// empty and is not written over until the list changes; entries of the wrong type are skipped. A
// missing file is no error, and shutting down with untouched lists writes nothing. Both lists read
// their files alike.
TEST_F(FontPanel, ListFilesAreReadLeniently) {
  const struct {
    const char *text;  // null: no file
    std::vector<std::string> want;
    size_t errors;
  } cases[] = {
      {nullptr, {}, 0},
      {R"({"Monaco": "", "Arial": ""})", {"Monaco", "Arial"}, 0},
      {R"({"Monaco": 3, "": "", "Courier": "", "Times": [1, 2], "Geneva": {"a": 1}, "Verdana": "x"})",
       {"Courier", "Verdana"},
       0},
      {"not json at all {", {}, 1},
      {R"(["Monaco", "Arial"])", {}, 1},
      {"", {}, 1},
  };
  const struct {
    const char *file, *other;
    t_dictionary *(*list)();
    void (*add)(t_symbol *);
  } lists[] = {
      {fontpanel::kFavoritesFile, fontpanel::kRecentFile, fontpanel_getfavorites, fontpanel_addfavorite},
      {fontpanel::kRecentFile, fontpanel::kFavoritesFile, fontpanel_getrecent, fontpanel_addrecent},
  };
  for (const auto &l : lists) {
    SCOPED_TRACE(l.file);
    for (const auto &c : cases) {
      SCOPED_TRACE(c.text ? c.text : "(no file)");
      home.reset();
      home = std::make_unique<yoltest::PrefsHome>();
      if (c.text) home->write(l.file, c.text);
      console.clear();
      fresh_panel();
      EXPECT_EQ(keys(l.list()), c.want);
      EXPECT_EQ(console.count(POST_KIND_ERROR), c.errors);
      EXPECT_EQ(console.contains(l.file), c.errors > 0);
      fontpanel_shutdown();
      EXPECT_EQ(home->exists(l.file), c.text != nullptr);
      EXPECT_EQ(home->read(l.file), c.text ? c.text : "");
      EXPECT_FALSE(home->exists(l.other));
    }
    // Once the user changes the list, the bad file is replaced.
    l.add(gensym("Geneva"));
    fontpanel_shutdown();
    fresh_panel();
    EXPECT_EQ(keys(l.list()), (std::vector<std::string>{"Geneva"}));
  }
}

TEST_F(FontPanel, ThereAreNoPlatformFontPanelEvents) {
  RGBColor c{1, 2, 3};
  EXPECT_NE(GetFontColorEventParameter(nullptr, &c), 0);
  EXPECT_EQ(c.red, 1);
}

}  // namespace
