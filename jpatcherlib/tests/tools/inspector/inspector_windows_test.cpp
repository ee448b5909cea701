// The inspector windows without a display: the single inspector of a client (its rectangle, title
// and colours from the client's answers, one window per client), the shared window of the
// controller (made on the first boxes, rebuilt only for other boxes, its title and category tabs),
// and the commands of both.
#include <cmath>

#include "tools/inspector/inspector_fixture.h"

#include "prefs_home.h"
#include "yol/ext_defaults.h"
#include "yol/ext_preferences.h"
#include "sched/sched_internal.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jclipboard.h"
#include "yol/jfontpanel.h"
#include "yol/jmenu.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchercontroller.h"

namespace insptest {
namespace {

// A client that adds and removes attributes of its own and enables its commands by name.
struct Client {
  // The header comes first, so a Client pointer and the address of its ob are the same; the tests
  // pass &client->ob where an object is wanted and the class's methods get it back as a Client.
  t_object ob;
  void *obex;
  t_atom_long size;
  // Borrowed from the test body, which sets it right after object_alloc and keeps the vector alive
  // longer than the client. client_listpaths writes to it without a check, so it must be set
  // before that command runs.
  std::vector<std::string> *log;
};
t_atom_long client_addattr_enable(Client *) { return 1; }
// Answers 1 for "extra", the attribute client_addattr makes, and 0 for any other name, so the
// class's own "size" can't be removed.
t_atom_long client_removeattr_enable(Client *, t_symbol *name) { return name == gensym("extra"); }
t_atom_long client_command_enable(Client *, t_symbol *command, t_symbol *) {
  return command == gensym("listpaths");
}
// Adds the attribute to this one object, not to its class, as a long parsed from the text "5", and
// hands its name back in rv.
void client_addattr(Client *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  object_addattr_parse(&x->ob, "extra", gensym("long"), 0, "5");
  atom_setsym(rv, gensym("extra"));
}
// The first argument names the attribute to delete. With no argument nothing is deleted, yet rv
// still becomes 1.
void client_removeattr(Client *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (argc > 0) object_deleteattr(&x->ob, atom_getsym(argv));
  atom_setlong(rv, 1);
}
// Here rv carries a value in: the test expects the selected row's name in it. If it holds no
// symbol the atom's type number is logged instead, so a failing comparison shows what arrived.
void client_listpaths(Client *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  x->log->push_back(std::string("listpaths ") +
                    (atom_gettype(rv) == A_SYM ? atom_getsym(rv)->s_name : std::to_string(atom_gettype(rv))));
}
// Logs just "inspectorchange", reading data as the symbol that names the changed attribute. Other
// notifications, and one without data, pass without a log entry, so the tests can compare the log
// exactly.
t_yol_err client_notify(Client *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg == gensym("inspectorchange") && x->log && data)
    x->log->push_back(std::string("inspectorchange ") + static_cast<t_symbol *>(data)->s_name);
  return 0;
}
// The static local builds and registers the class on the first call; later calls return the same
// class, so it is registered once however many tests ask for it.
t_class *client_class() {
  static t_class *c = [] {
    t_class *k = class_new("inspclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    // The obex slot is where an object keeps what is attached to it alone. "extra" is added to an
    // instance at run time, so the class has to say where that slot lies.
    class_obexoffset_set(k, static_cast<t_atom_long>(offsetof(Client, obex)));
    class_addattr(k, attr_offset_new("size", gensym("long"), 0, nullptr, nullptr, offsetof(Client, size)));
    class_addmethod(k, yol_method(client_addattr_enable), "addattr_enable", A_CANT, 0);
    class_addmethod(k, yol_method(client_removeattr_enable), "removeattr_enable", A_CANT, 0);
    class_addmethod(k, yol_method(client_command_enable), "command_enable", A_CANT, 0);
    // A_GIMMEBACK methods are called with a symbol, an argument list and a result atom, which is
    // why this one and the two after it end in rv; the A_CANT methods above take plain C arguments
    // instead.
    class_addmethod(k, yol_method(client_addattr), "addattr", A_GIMMEBACK, 0);
    class_addmethod(k, yol_method(client_removeattr), "removeattr", A_GIMMEBACK, 0);
    class_addmethod(k, yol_method(client_listpaths), "listpaths", A_GIMMEBACK, 0);
    class_addmethod(k, yol_method(client_notify), "notify", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

class InspectorWindows : public InspectorFixture {
 protected:
  // The order matters: console texts are turned into failures first, then a set-up with no boxes
  // empties the shared window, then the single windows go, and the base class tears down last.
  // What the later steps post is not seen by this loop.
  void TearDown() override {
    for (const std::string &t : console.texts()) ADD_FAILURE() << "posted: " << t;
    inspectorcontroller_setup(nullptr, 0, nullptr, 0, 0);
    // Each window still listed is asked for its patcher, so a listed window must be alive. A test
    // that frees one itself, or frees its client, has to take it out of the list first.
    for (t_object *w : singles)
      if (t_object *p = object_attr_getobj(w, gensym("inspector_patcher")))
        object_free(p);  // frees the window
    InspectorFixture::TearDown();
  }

  t_object *single(t_object *client) {
    auto *w = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("singleinspector"), client));
    // Asking again for the same client gives the same window, so it is listed once; a second entry
    // would make TearDown reach for a window it had just freed.
    if (w && std::find(singles.begin(), singles.end(), w) == singles.end()) singles.push_back(w);
    return w;
  }
  static std::vector<double> rect(t_object *patcher) {
    double r[4] = {0, 0, 0, 0};
    // The four numbers are x, y, width and height. They start at zero, so a patcher that fills in
    // nothing compares as an empty rectangle and not as leftover memory.
    object_attr_getdouble_array(patcher, gensym("defrect"), 4, r);
    return {r[0], r[1], r[2], r[3]};
  }
  // Finds the box by its name "insp" and checks its kind before the cast, so callers get null for
  // a box that is no inspector.
  static t_jinspector *inspector_in(t_object *patcher) {
    t_object *box = jpatcher_getnamedbox(reinterpret_cast<t_jpatcher *>(patcher), gensym("insp"));
    return is_inspector(box) ? reinterpret_cast<t_jinspector *>(box) : nullptr;
  }
  static std::string title(t_object *patcher) { return object_attr_getsym(patcher, gensym("title"))->s_name; }
  // Passes one object atom per box, in the order given. An empty list passes a count of zero,
  // which empties the shared window; editname set to 1 asks for the name's cell to be opened for
  // editing.
  void setup(std::vector<t_object *> boxes, t_atom_long editname = 0) {
    std::vector<t_atom> av(boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) atom_setobj(&av[i], boxes[i]);
    inspectorcontroller_setup(nullptr, static_cast<t_atom_long>(av.size()), av.data(), 0, editname);
  }
  // The tab box beside the inspector box, or null.
  static t_object *tab_of(t_jinspector *x) {
    for (t_object *b = jpatcher_get_firstobject(reinterpret_cast<t_object *>(x->box.b_patcher)); b;
         b = jbox_get_nextobject(b))
      if (jbox_get_yolclass(b) == gensym("tab")) return b;
    return nullptr;
  }
  // The shared window's inspector box: the one whose controller is the controller.
  static t_jinspector *shared_inspector() {
    t_jinspector *found = nullptr;
    t_object *c = inspectorcontroller_get();
    t_hashtab *boxes = reg_object_namespace_lookup(CLASS_BOX);
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    if (boxes && hashtab_getkeys(boxes, &n, &keys) == 0)
      for (t_atom_long i = 0; i < n; ++i) {
        auto *o = static_cast<t_object *>(object_findregistered(CLASS_BOX, keys[i]));
        // Boxes of single inspectors may be registered too, but their controller is their own
        // window, so comparing with the shared controller leaves them out.
        if (is_inspector(o) && reinterpret_cast<t_jinspector *>(o)->controller == c)
          found = reinterpret_cast<t_jinspector *>(o);
      }
    // hashtab_getkeys allocates the key array and leaves it to the caller; it stays null when
    // there is no box namespace.
    if (keys) sysmem_freeptr(keys);
    return found;
  }
  // The shared window set up on the boxes, its table shown in a stand-in (null without an inspector).
  t_jinspector *setup_shown(std::vector<t_object *> boxes) {
    setup(std::move(boxes));
    t_jinspector *x = shared_inspector();
    return x ? show_table(x) : nullptr;
  }

  // The single windows that TearDown still has to free, each listed once.
  std::vector<t_object *> singles;
};

TEST_F(InspectorWindows, ASingleInspectorWithoutAnswersOpensAtTheDefaultPlace) {
  // The object inside the box is inspected, not the box itself; that is why boxtarget is 0 below,
  // while the shared window, set up on boxes, has 1.
  t_object *thing = inside(obox("insptest"));
  t_object *w = single(thing);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(single(thing), w) << "one window per client";
  t_object *p = object_attr_getobj(w, gensym("inspector_patcher"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(rect(p), (std::vector<double>{100, 100, 300, 400}));
  EXPECT_EQ(title(p), "inspector");
  EXPECT_NE(jpatcher_get_locked(p), 0);
  t_jinspector *x = inspector_in(p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->changelistener, w);
  EXPECT_EQ(x->controller, w);
  EXPECT_EQ(x->boxtarget, 0);
  EXPECT_EQ(x->inspectees->count, 1);
  // Below a tab box of the tab height.
  double r[4];
  object_attr_getdouble_array(x, gensym("patching_rect"), 4, r);
  EXPECT_EQ(r[1], 22.0);
}

// A client whose answer is no place a window may take gets the default place.
double g_answer[4];
// Answers with whatever g_answer holds at the time, so each case has to fill g_answer before it
// opens its window.
t_ptr_int placed_inspector_rect(t_object *, double *x, double *y, double *w, double *h) {
  *x = g_answer[0];
  *y = g_answer[1];
  *w = g_answer[2];
  *h = g_answer[3];
  return 0;
}
TEST_F(InspectorWindows, AClientsAnswerThatIsNoPlaceOpensAtTheDefaultPlace) {
  static t_class *c = [] {
    t_class *k = class_new("insprectclient", nullptr, nullptr, sizeof(Client), nullptr, 0);
    class_obexoffset_set(k, static_cast<t_atom_long>(offsetof(Client, obex)));
    class_addmethod(k, yol_method(placed_inspector_rect), "inspector_rect", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  const double nan = std::nan("");
  struct Case {
    const char *what;
    // Both lists run x, y, width, height. One bad number discards the whole answer: for 40, 50,
    // -320, 240 the expected place is 100, 100, 300, 400, so the good 40 and 50 are not kept
    // either.
    std::vector<double> answer, place;
  } cases[] = {
      {"a place", {40, 50, 320, 240}, {40, 50, 320, 240}},
      {"nan", {nan, 50, 320, 240}, {100, 100, 300, 400}},
      {"negative width", {40, 50, -320, 240}, {100, 100, 300, 400}},
      {"far away", {1e300, 50, 320, 240}, {100, 100, 300, 400}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::copy(k.answer.begin(), k.answer.end(), g_answer);
    // Each case needs a fresh client, since a client that already has a window would get that
    // window back at its old place.
    auto *client = static_cast<Client *>(object_alloc(c));
    t_object *w = single(&client->ob);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(rect(object_attr_getobj(w, gensym("inspector_patcher"))), k.place);
    // Taken off the list before it is freed, because TearDown would otherwise ask a dead window
    // for its patcher. The window then goes before the client it inspects.
    singles.erase(std::find(singles.begin(), singles.end(), w));
    object_free(w);
    object_free(client);
  }
}

TEST_F(InspectorWindows, APatcherShapesItsSingleInspector) {
  t_object *client = patcher;
  object_attr_setsym(client, gensym("title"), gensym("mix"));
  t_object *w = single(client);
  ASSERT_NE(w, nullptr);
  t_object *p = object_attr_getobj(w, gensym("inspector_patcher"));
  EXPECT_EQ(rect(p), (std::vector<double>{100, 100, 560, 500}));
  t_jinspector *x = inspector_in(p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->name_width, 260) << "the patcher customises the box";
  // The colour attributes hold parts from 0 to 1, so a byte value of 243 is expected as about
  // 0.953.
  EXPECT_NEAR(x->rowcolor2.red, 243 / 255., 1e-6);
  // A change of a patcher attribute is one undoable step of the patcher.
  t_attreditor *row = inspector_row(x, gensym("gridsize"), false);
  ASSERT_NE(row, nullptr);
  t_object *c = jpatcher_get_controller(client);
  t_atom grid[2];
  atom_setfloat(grid, 9);
  atom_setfloat(grid + 1, 9);
  // The value is set between begin and end, which bracket the change as one step; the name of that
  // step is then read from the inspected patcher's own controller, not from the window's patcher.
  inspector_beginchange(x, row);
  inspector_setvalue(x, row, 2, grid);
  inspector_endchange(x);
  ASSERT_NE(jpatchercontroller_topundoname(c), nullptr);
  EXPECT_STREQ(jpatchercontroller_topundoname(c), "Patcher Attribute Change");
  // Freeing the client closes its window.
  patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  singles.clear();
  object_free(client);
  EXPECT_NE(single(inside(obox("insptest"))), nullptr) << "after the window went with its client";
}

TEST_F(InspectorWindows, TheClientEnablesAndRunsTheSingleInspectorsCommands) {
  std::vector<std::string> calls;
  auto *client = static_cast<Client *>(object_alloc(client_class()));
  client->log = &calls;
  t_object *w = single(&client->ob);
  ASSERT_NE(w, nullptr);
  t_jinspector *x = inspector_in(object_attr_getobj(w, gensym("inspector_patcher")));
  ASSERT_NE(x, nullptr);
  auto *v = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
  v->log = &log;
  views.push_back(v);
  jdataview_patchervis(x->dv, &v->ob);
  table = components.back().get();
  EXPECT_NE(object_commandenabled(w, gensym("addattr_single")), 0);
  // client_command_enable answers 1 for "listpaths" alone, so "loadskin" shows that a command the
  // client does not name stays disabled.
  EXPECT_EQ(object_commandenabled(w, gensym("loadskin")), 0);
  EXPECT_NE(object_commandenabled(w, gensym("listpaths")), 0);
  object_handlecommand(w, gensym("addattr_single"), nullptr, nullptr, nullptr);
  t_attreditor *extra = inspector_row(x, gensym("extra"), false);
  ASSERT_NE(extra, nullptr) << "the client's new attribute has a row";
  // The selection holds row ids, not row pointers, so the row is translated first.
  table->selection = {jdataview_row2id(x->dv, extra)};
  object_handlecommand(w, gensym("listpaths"), nullptr, nullptr, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"listpaths extra"})) << "the selected row's name travels along";
  calls.clear();
  t_atom four;
  atom_setlong(&four, 4);
  // Setting the cell goes the way a user's edit does: the value 4 lands in the client's size field
  // through its offset attribute, and the client is then told, which adds one line to the log
  // emptied just above.
  jdataview_setcellvalue(x->dv, gensym("value"), inspector_row(x, gensym("size"), false), 1, &four);
  EXPECT_EQ(client->size, 4);
  EXPECT_EQ(calls, (std::vector<std::string>{"inspectorchange size"})) << "the client hears of every value set";
  // The row of "extra" is still selected, and client_removeattr_enable accepts that name; with
  // "size" selected it would answer 0.
  EXPECT_NE(object_commandenabled(w, gensym("removeattr_single")), 0);
  object_handlecommand(w, gensym("removeattr_single"), nullptr, nullptr, nullptr);
  EXPECT_EQ(inspector_row(x, gensym("extra"), false), nullptr);
  table->selection.clear();
  EXPECT_EQ(object_commandenabled(w, gensym("undo")), 0) << "only a patcher's view undoes";
  // Freeing the patcher takes the window with it, so the list is cleared to keep TearDown away
  // from it. The client, allocated by the test, is freed last, once nothing inspects it.
  object_free(object_attr_getobj(w, gensym("inspector_patcher")));
  singles.clear();
  object_free(&client->ob);
}

// A window whose object is no patcher view, brought to the front.
struct FakeWindow {
  t_object ob;
  // Borrowed: the fixture's patcher is put here, and freeing the fake window leaves it alone.
  t_object *assoc;
};
t_object *fakewindow_getassoc(FakeWindow *x) { return x->assoc; }
t_class *fakewindow_class() {
  static t_class *c = [] {
    t_class *k = class_new("inspfakewindow", nullptr, nullptr, sizeof(FakeWindow), nullptr, 0);
    class_addmethod(k, yol_method(fakewindow_getassoc), "getassoc", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

TEST_F(InspectorWindows, AWindowOfNoPatcherInFrontEmptiesTheSharedWindow) {
  t_object *a = obox("insptest");
  setup({a});
  ASSERT_NE(shared_inspector(), nullptr);
  t_object *yol = gensym("yol")->s_thing;
  auto *front = static_cast<FakeWindow *>(object_alloc(fakewindow_class()));
  front->assoc = patcher;  // a patcher, not a patcher view
  // Setting the attribute is what tells the program that another window came to the front; no real
  // window is involved. The inspector box is then gone, while the shared window's patcher remains
  // with its plain title.
  object_attr_setobj(yol, gensym("activewindow"), &front->ob);
  EXPECT_EQ(shared_inspector(), nullptr);
  EXPECT_EQ(title(inspectorcontroller_patcher()), "inspector");
  // Reset before the fake window is freed, so that the program's attribute does not keep pointing
  // at freed memory.
  object_attr_setobj(yol, gensym("activewindow"), nullptr);
  object_free(&front->ob);
}

// A patcher names its font attributes: the font panel's choice for the window sets them.
TEST_F(InspectorWindows, TheFontPanelSetsTheClientsFontAttributes) {
  t_object *w = single(patcher);
  ASSERT_NE(w, nullptr);
  // This call records the panel's choice for the window; the "fontinfochanged" message after it
  // makes the window carry the choice over to the client's attributes, so the two calls must come
  // in this order.
  fontpanel_clientwindow_setfontinfo(w, gensym("Courier"), 15, 0);
  object_method(w, gensym("fontinfochanged"));
  EXPECT_EQ(object_attr_getsym(patcher, gensym("default_fontname")), gensym("Courier"));
  EXPECT_EQ(object_attr_getfloat(patcher, gensym("default_fontsize")), 15);
  // The client's font set elsewhere becomes the window's.
  object_attr_setsym(patcher, gensym("default_fontname"), gensym("Monaco"));
  t_symbol *name = nullptr;
  double size = 0;
  fontpanel_clientwindow_getfontinfo(w, &name, &size, nullptr);
  EXPECT_EQ(name, gensym("Monaco"));
  EXPECT_EQ(size, 15);
  EXPECT_EQ(object_method(w, gensym("getfontview")), w);
}

// The application's options are its receiver's attributes: its inspector is the preferences window.
TEST_F(InspectorWindows, TheReceiversInspectorIsThePreferencesWindow) {
  t_object *yol = gensym("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  t_object *w = single(yol);
  ASSERT_NE(w, nullptr);
  t_object *p = object_attr_getobj(w, gensym("inspector_patcher"));
  EXPECT_EQ(title(p), "Preferences");
  EXPECT_EQ(rect(p), (std::vector<double>{100, 100, 640, 360}));
  t_jinspector *x = inspector_in(p);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->clueclass, gensym("yol"));
  EXPECT_EQ(x->cluelookupattr, 1);
  EXPECT_EQ(x->name_width, 336);
  EXPECT_GT(jdataview_getnumrows(x->dv), 0);
}

// A colour the preferences file kept for an option that the program defines later (as the patcher
// component's colours are): once defined, the preferences window shows it as the program's own, its
// name plain text like every other row's, not as an attribute the user added (an editable label,
// offered for renaming and removal).
TEST_F(InspectorWindows, AnOptionDefinedAfterThePreferencesFileIsThePrograms) {
  t_object *yol = gensym("yol")->s_thing;
  ASSERT_NE(yol, nullptr);
  yoltest::PrefsHome home;
  home.write("ytinsp.yolpref", R"({"preferences": {"ytinsp_colour": [0.0, 0.0, 0.0, 0.5]}})");
  short folder = 0;
  ASSERT_EQ(preferences_path("", 0, &folder), 0);
  t_dictionary *root = nullptr, *sub = nullptr;
  // The restore has to come before the define: at this point the option is known just from the
  // file's value, and the later define has to turn that existing attribute into one of the
  // program's.
  ASSERT_EQ(preferences_restore(yol, "ytinsp.yolpref", gensym("preferences"), folder, &root, &sub), 0);
  object_free(root);
  ASSERT_NE(preferences_define("ytinsp_colour", "atom", "Test Colour", "rgba", "Assistance", 0, nullptr, nullptr, 0),
            nullptr);
  t_object *w = single(yol);
  ASSERT_NE(w, nullptr);
  t_jinspector *x = inspector_in(object_attr_getobj(w, gensym("inspector_patcher")));
  ASSERT_NE(x, nullptr);
  t_attreditor *r = inspector_row(x, gensym("ytinsp_colour"), false);
  ASSERT_NE(r, nullptr);
  t_object *name = jdataview_getnamedcolumn(x->dv, gensym("name"));
  t_object *value = jdataview_getnamedcolumn(x->dv, gensym("value"));
  t_atom_long options = -1;
  EXPECT_EQ(jdataview_getcellcomponent(x->dv, jcolumn_getid(name), jdataview_row2id(x->dv, r), &options),
            JCOLUMN_COMPONENT_NONE);
  EXPECT_EQ(jdataview_getcellcomponent(x->dv, jcolumn_getid(value), jdataview_row2id(x->dv, r), &options),
            JCOLUMN_COMPONENT_COLOR);
  // Zero means the option no longer counts as an attribute of this one object, which is what sets
  // it apart from one the user added.
  EXPECT_EQ(object_attr_instanceattr(yol, gensym("ytinsp_colour")), 0);
}

// The object defaults are instance attributes of their object, shown by category.
TEST_F(InspectorWindows, TheDefaultsInspectorListsTheNamedDefaults) {
  t_object *defs = defaults_getinstance();
  ASSERT_NE(defs, nullptr);
  t_object *w = single(defs);
  ASSERT_NE(w, nullptr);
  t_object *p = object_attr_getobj(w, gensym("inspector_patcher"));
  EXPECT_EQ(title(p), "Object Defaults");
  EXPECT_EQ(rect(p), (std::vector<double>{100, 100, 500, 400}));
  t_jinspector *x = inspector_in(p);
  ASSERT_NE(x, nullptr);
  double r[4];
  object_attr_getdouble_array(x, gensym("patching_rect"), 4, r);
  EXPECT_EQ(r[1], 30.0) << "below the defaults' taller tab box";
  EXPECT_NE(inspector_row(x, gensym("jpatcher_bgcolor"), false), nullptr);
}

TEST_F(InspectorWindows, TheSharedWindowIsBuiltForOtherBoxesOnly) {
  t_object *a = obox("insptest"), *b = obox("insptest");
  setup({a, b});
  t_jinspector *x = shared_inspector();
  ASSERT_NE(x, nullptr);
  // The patcher is fetched once and used to the end of the test: changing the boxes replaces the
  // inspector box inside it, but the window and its patcher stay.
  t_object *p = reinterpret_cast<t_object *>(x->box.b_patcher);
  EXPECT_EQ(rect(p), (std::vector<double>{200, 200, 500, 400}));
  EXPECT_EQ(title(p), "insptest inspector");
  EXPECT_EQ(x->boxtarget, 1);
  EXPECT_EQ(x->catcolors, 1);
  EXPECT_EQ(x->objtype, 1);
  setup({a, b});
  EXPECT_EQ(shared_inspector(), x) << "the same boxes leave the inspector in place";
  // The same boxes in another order. The test asks just that an inspector is there, not whether it
  // was rebuilt.
  setup({b, a});
  EXPECT_NE(shared_inspector(), nullptr);
  t_object *c = obox("insptest2");
  setup({a, c});
  ASSERT_NE(shared_inspector(), nullptr);
  // Both boxes held an "insptest" before, so the title named that class; a box of "insptest2"
  // beside one of "insptest" leaves no common name.
  EXPECT_EQ(title(p), "multiple objects inspector");
  // A shown box freed: revealing shows what is left.
  jpatcher_deleteobj(patcher, c);
  // Two boxes were shown and deleting one leaves the other, so the inspector drops a freed box by
  // itself, before "attr_reveal" is sent.
  EXPECT_EQ(shared_inspector()->inspectees->count, 1);
  object_handlecommand(inspectorcontroller_get(), gensym("attr_reveal"), nullptr, nullptr, nullptr);
  setup({});
  EXPECT_EQ(shared_inspector(), nullptr);
  EXPECT_EQ(title(p), "inspector");
}

TEST_F(InspectorWindows, TheTabsListTheObjectClassThenCategories) {
  t_object *a = obox("insptest");
  setup({a});
  t_jinspector *x = shared_inspector();
  ASSERT_NE(x, nullptr);
  size_t start = 0;
  std::vector<t_symbol *> tabs = inspector_tablist(x, &start);
  ASSERT_GE(tabs.size(), 5u);
  EXPECT_EQ(std::vector<t_symbol *>(tabs.begin(), tabs.begin() + 5),
            (std::vector<t_symbol *>{gensym("All"), gensym("insptest"), gensym("Behavior"), gensym("Color"),
                                     gensym("Value")}));
  // The index at which the categories of the inspector's own rows begin. Here "All", the class tab
  // and the object's three categories take places 0 to 4, so the box's categories start at 5.
  EXPECT_EQ(start, 5u);
  // The tab box lists them, on the class tab, the categories in their colours.
  t_object *tab = tab_of(x);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(object_attr_getlong(tab, gensym("numtabs")), static_cast<t_atom_long>(tabs.size()));
  double textcolor[4] = {};
  object_attr_getdouble_array(tab, gensym("textcolor"), 4, textcolor);
  EXPECT_NEAR(textcolor[0], 0.45, 1e-6) << "the inactive tabs' text";
  EXPECT_EQ(object_attr_getsym(tab, gensym("activetabname")), gensym("insptest"));
  // Selecting by name moves the index too: "All" is 0, "insptest" 1 and "Behavior" 2.
  inspector_selecttabname(tab, gensym("Behavior"));
  EXPECT_EQ(object_attr_getlong(tab, gensym("activetab")), 2);
  ASSERT_GE(jdataview_getnumrows(x->dv), 5) << "the object's five and the box's own";
  for (t_atom_long i = 0; i < jdataview_getnumrows(x->dv); ++i)
    EXPECT_EQ(inspector_rowcategory(static_cast<t_attreditor *>(jdataview_id2row(x->dv, i))), gensym("Behavior"));
  inspector_selecttabname(tab, gensym("insptest"));
  // The tab of the object's class is chosen: its rows only.
  EXPECT_EQ(jdataview_getnumrows(x->dv), 11);
  for (t_atom_long i = 0; i < jdataview_getnumrows(x->dv); ++i)
    EXPECT_TRUE(static_cast<t_attreditor *>(jdataview_id2row(x->dv, i))->objectrow);
}

// Tabs are remembered on the object and for the class of the inspected boxes; a remembered tab that
// another box's inspector does not list gives way to the next rule.
TEST_F(InspectorWindows, ARememberedTabIsChosenWhereItExists) {
  t_object *a = obox("insptest"), *b = obox("insptest2"), *c = obox("insptest");
  setup({a});
  inspector_selecttabname(tab_of(shared_inspector()), gensym("Color"));
  setup({b});
  EXPECT_EQ(object_attr_getsym(tab_of(shared_inspector()), gensym("activetabname")), gensym("Color"))
      << "kept for the boxes' class";
  // This choice replaces "Color" as the tab kept for the boxes' class. The next box has no tab of
  // its own and does not list "insptest2", so it falls back to its class tab; the first box still
  // has "Color" on itself, which wins over the class's memory.
  inspector_selecttabname(tab_of(shared_inspector()), gensym("insptest2"));
  setup({c});
  EXPECT_EQ(object_attr_getsym(tab_of(shared_inspector()), gensym("activetabname")), gensym("insptest"))
      << "another class's tab is not listed: the object's class tab";
  setup({a});
  EXPECT_EQ(object_attr_getsym(tab_of(shared_inspector()), gensym("activetabname")), gensym("Color"))
      << "kept on the object";
}

TEST_F(InspectorWindows, ACategoryMarkedFirstComesRightAfterTheObjectTabs) {
  // Inspected directly, the object's rows are own rows: "Value" holds a "category_first" attribute.
  t_object *thing = inside(obox("insptest"));
  t_object *w = single(thing);
  ASSERT_NE(w, nullptr);
  t_jinspector *x = inspector_in(object_attr_getobj(w, gensym("inspector_patcher")));
  ASSERT_NE(x, nullptr);
  size_t start = 0;
  // No class tab appears, so "All" alone precedes the categories and start is 1. "Value" moves
  // ahead of "Behavior" and "Color", where the shared window listed it after them.
  EXPECT_EQ(inspector_tablist(x, &start),
            (std::vector<t_symbol *>{gensym("All"), gensym("Value"), gensym("Behavior"), gensym("Color")}));
  EXPECT_EQ(start, 1u);
}

TEST_F(InspectorWindows, NamingOpensOnAllWithTheNameBeingEdited) {
  t_object *a = obox("insptest");
  // The test clock is set to 0 and ticked before the set-up, so the delayed edit is timed from a
  // known moment and comes due once the clock is moved to 400 below.
  sched_settimertime(0);
  yol_tick();
  setup({a}, 1);
  t_jinspector *x = shared_inspector();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(jdataview_getnumrows(x->dv),
            static_cast<t_atom_long>(hashtab_getsize(x->objrows) + hashtab_getsize(x->ownrows)))
      << "every row is shown on All";
  EXPECT_EQ(object_attr_getsym(tab_of(x), gensym("activetabname")), gensym("All"));
  // The name's value cell opens for editing a moment later, in the window's table.
  auto *v = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
  v->log = &log;
  views.push_back(v);
  jdataview_patchervis(x->dv, &v->ob);
  // Drops what becoming visible may have logged, so the search below sees just what the tick
  // brings.
  log.clear();
  sched_settimertime(400);
  yol_tick();
  t_attreditor *name = inspector_row(x, gensym("varname"), false);
  ASSERT_NE(name, nullptr);
  const std::string edit = "editcell " + std::to_string(jdataview_row2id(x->dv, name)) + " " +
                           std::to_string(jcolumn_getid(jdataview_getnamedcolumn(x->dv, gensym("value"))));
  EXPECT_NE(std::find(log.begin(), log.end(), edit), log.end()) << edit;
}
TEST_F(InspectorWindows, TheControllersCommandsActOnTheSelectedRow) {
  t_object *a = obox("insptest");
  t_jinspector *x = setup_shown({a});
  ASSERT_NE(x, nullptr);
  t_object *c = inspectorcontroller_get();
  EXPECT_EQ(object_commandenabled(c, gensym("copy")), 0) << "no row selected";
  EXPECT_NE(object_commandenabled(c, gensym("addattr")), 0);
  // The last argument picks the row's side: true for a row of the object in the box, false for a
  // row of the box itself, as with "untitled_attr_1" further down.
  t_attreditor *first = inspector_row(x, gensym("first"), true);
  object_attr_setlong(inside(a), gensym("first"), 8);
  table->selection = {jdataview_row2id(x->dv, first)};
  EXPECT_NE(object_commandenabled(c, gensym("copy")), 0);
  EXPECT_EQ(object_commandenabled(c, gensym("removeattr")), 0) << "not an added attribute";
  object_handlecommand(c, gensym("copy"), nullptr, nullptr, nullptr);
  // The attribute is 8 when copied and is then set to 2, so that finding 8 again can come from
  // nothing but the paste.
  object_attr_setlong(inside(a), gensym("first"), 2);
  EXPECT_NE(object_commandenabled(c, gensym("paste")), 0);
  object_handlecommand(c, gensym("paste"), nullptr, nullptr, nullptr);
  EXPECT_EQ(value(inside(a), "first"), 8) << "the copied attribute is pasted";
  // Adding an attribute; removing it once selected.
  object_handlecommand(c, gensym("addattr"), nullptr, nullptr, nullptr);
  t_attreditor *added = inspector_row(x, gensym("untitled_attr_1"), false);
  ASSERT_NE(added, nullptr);
  table->selection = {jdataview_row2id(x->dv, added)};
  EXPECT_NE(object_commandenabled(c, gensym("removeattr")), 0);
  object_handlecommand(c, gensym("removeattr"), nullptr, nullptr, nullptr);
  EXPECT_EQ(inspector_row(x, gensym("untitled_attr_1"), false), nullptr);
  // "showattrs" shows the attribute names.
  object_handlecommand(c, gensym("showattrs"), nullptr, nullptr, nullptr);
  EXPECT_EQ(jcolumn_getvisible(jdataview_getnamedcolumn(x->dv, gensym("attrname"))), 1);
  table->selection.clear();
}

// Without text selected in a cell, "copy" and "paste" act on the whole attribute and their menu
// items say so; the item of "showattrs" is checked while the names are shown.
TEST_F(InspectorWindows, TheMenuItemsNameTheAttributeAndShowTheNameColumnsState) {
  jmenu_init();
  struct Item {
    const char *command, *label;
  } const items[] = {{"copy", "Copy"}, {"paste", "Paste"}, {"showattrs", "Show Attribute Names"}};
  std::vector<t_atom> names;
  for (const Item &i : items) {
    // A command that already exists keeps its own label, so the expected texts below are built
    // from the looked-up command and not from this table.
    if (!jcommand_lookup(gensym(i.command)))
      jcommand_new(gensym(i.command), gensym(i.label), gensym("owner"), gensym(""), gensym(""), gensym(""),
                   gensym(""), gensym(""), 0, 0, nullptr, nullptr, nullptr, nullptr, gensym(""), 0, nullptr);
    t_atom a;
    atom_setsym(&a, gensym(i.command));
    names.push_back(a);
  }
  // The items follow the order of the names, so "copy" is item 0 and "paste" item 1 when their
  // texts are read.
  t_jmenu *menu = jmenu_new(gensym("insptest_menu"), gensym("Inspector"), gensym(""), nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, static_cast<t_atom_long>(names.size()), names.data());
  ASSERT_NE(menu, nullptr);
  auto item_text = [menu](t_atom_long index) {
    char buf[SYSMENU_TEXTSIZE] = {};
    jmenuitem_gettext(jmenu_getitem(menu, index), buf);
    return std::string(buf);
  };
  auto label = [](const char *command) { return std::string(jcommand_lookup(gensym(command))->label->s_name); };
  t_object *a = obox("insptest");
  t_jinspector *x = setup_shown({a});
  ASSERT_NE(x, nullptr);
  t_object *c = inspectorcontroller_get();
  table->selection = {jdataview_row2id(x->dv, inspector_row(x, gensym("first"), true))};
  // The question has a side effect the test relies on: answering it also rewrites the menu item's
  // text, so it must be asked before the text is read.
  EXPECT_NE(object_commandenabled(c, gensym("copy")), 0);
  EXPECT_EQ(item_text(0), label("copy") + " Attribute");
  object_handlecommand(c, gensym("copy"), nullptr, nullptr, nullptr);  // a dictionary on the clipboard
  // The "paste" item is renamed because of what the clipboard holds, so the copy has to come
  // before this question.
  EXPECT_NE(object_commandenabled(c, gensym("paste")), 0);
  EXPECT_EQ(item_text(1), label("paste") + " Attribute");
  for (char visible : {0, 1}) {
    object_attr_setchar(x, gensym("attrvisible"), visible);
    EXPECT_NE(object_commandenabled(c, gensym("showattrs")), 0);
    // Starts at -1, which matches neither expected state, so a lookup that writes nothing fails in
    // both rounds. As with the labels, asking whether the command is enabled is what updates the
    // check mark.
    t_int16 state = -1;
    jmenu_command_getstate(gensym("showattrs"), &state);
    EXPECT_EQ(state, visible);
  }
  table->selection.clear();
}

}  // namespace
}  // namespace insptest
