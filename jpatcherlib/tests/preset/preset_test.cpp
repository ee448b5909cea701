// The preset box: slots made on demand, store through the box walk or the include outlet, recall
// of live objects only, clear, the saved form and preset files, the old-format slots, the link to
// a storage box, and records from damaged files.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file/file_fixture.h"
#include "files/dialog_internal.h"
#include "obj/selectorcall.h"
#include "preset_objects.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_strings.h"
#include "yol/jpatcher_api.h"
#include "yol/jpreset.h"

namespace presettest {
namespace {

using V = std::vector<std::string>;
using yoltest::g_preset_log;

// A receiver that logs what leaves the recall outlet.
struct Tap {
  t_object ob;
};
void tap_int(Tap *, t_atom_long n) { g_preset_log.push_back("recall outlet " + std::to_string(n)); }
t_class *tap_class() {
  static t_class *c = [] {
    t_class *k = class_new("presettest_tap", nullptr, nullptr, sizeof(Tap), nullptr, 0);
    class_addmethod(k, yol_method(tap_int), "int", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

std::string rec(const char *id, t_atom_long value, t_atom_long mode = 0, double x = 10) {
  return R"({"box": {"yolclass": "presetrec", "id": ")" + std::string(id) + R"(", "value": )" +
         std::to_string(value) + R"(, "mode": )" + std::to_string(mode) + R"(, "patching_rect": [)" +
         std::to_string(x) + R"(, 50, 20, 20]}})";
}
std::string obj(const char *id, const char *text) {
  return R"({"box": {"yolclass": "newobj", "id": ")" + std::string(id) + R"(", "text": ")" + text +
         R"(", "patching_rect": [10, 90, 60, 20]}})";
}
std::string preset(const std::string &extra = "") {
  return R"({"box": {"yolclass": "preset", "id": "obj-1", "patching_rect": [10, 10, 60, 20])" + extra + "}}";
}
std::string cord(const char *from, t_atom_long outlet, const char *to) {
  return R"({"patchline": {"source": [")" + std::string(from) + R"(", )" + std::to_string(outlet) +
         R"(], "destination": [")" + to + R"(", 0]}})";
}

class Preset : public filetest::FileFixture {
 protected:
  static void SetUpTestSuite() {
    filetest::FileFixture::SetUpTestSuite();
    yoltest::preset_objects_init();
  }
  void SetUp() override { g_preset_log.clear(); }
  void TearDown() override {
    if (tap_) {
      outlet_rm(static_cast<t_outlet *>(outlet_nth(tapped_, 1)), &tap_->ob);
      object_free(tap_);
      tap_ = nullptr;
    }
    filetest::FileFixture::TearDown();
  }

  t_object *patcher(const std::vector<std::string> &boxes, const std::vector<std::string> &lines = {}) {
    std::string text = R"({"boxes": [)";
    for (size_t i = 0; i < boxes.size(); ++i) text += (i ? ", " : "") + boxes[i];
    text += R"(], "lines": [)";
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? ", " : "") + lines[i];
    return from_json(text + "]}");
  }
  static t_object *box(t_object *p, const char *id) {
    return jpatcher_getboxfromid(reinterpret_cast<t_jpatcher *>(p), gensym(id));
  }
  static t_jpreset *presetbox(t_object *p) { return reinterpret_cast<t_jpreset *>(box(p, "obj-1")); }
  static void send(t_object *x, const char *sel, std::vector<t_atom> args = {}) {
    typedmess(x, gensym(sel), static_cast<t_atom_long>(args.size()), args.empty() ? nullptr : args.data());
  }
  static void send(t_jpreset *x, const char *sel, std::vector<t_atom> args = {}) {
    send(reinterpret_cast<t_object *>(x), sel, std::move(args));
  }
  static void value(t_object *p, const char *id, t_atom_long v) {
    object_attr_setlong(box(p, id), gensym("value"), v);
  }
  // A slot's records as text: "L id class selector args..." per record, the object by box id.
  static std::string records(t_jpreset *x, t_atom_long n) {
    t_atom_long stored = 0, ac = 0;
    t_atom *av = nullptr;
    if (jpreset_getslot(x, n, &stored, &ac, &av) != 0) return "(none)";
    std::string s = stored ? "" : "(empty)";
    for (t_atom_long i = 0; i < ac; ++i) {
      if (!s.empty()) s += " ";
      const t_atom *a = av + i;
      if (atom_gettype(a) == A_OBJ) {
        auto *o = static_cast<t_object *>(atom_getobj(a));
        t_object *b = o ? jpatcher_getjboxfromobj(nullptr, o) : nullptr;
        s += b ? std::string("@") + reinterpret_cast<t_jbox *>(b)->b_id->s_name : "@null";
      } else if (atom_gettype(a) == A_SYM) {
        s += atom_getsym(a)->s_name;
      } else if (atom_gettype(a) == A_FLOAT) {
        std::ostringstream o;
        o << atom_getfloat(a);
        s += o.str();
      } else {
        s += std::to_string(atom_getlong(a));
      }
    }
    return s;
  }
  // Listens to the recall outlet.
  void tap(t_jpreset *x) {
    tapped_ = reinterpret_cast<t_object *>(x);
    tap_ = static_cast<Tap *>(object_alloc(tap_class()));
    outlet_add(static_cast<t_outlet *>(outlet_nth(tapped_, 1)), &tap_->ob);
  }
  // The "preset_data" the box writes, as JSON.
  static std::string saved(t_jpreset *x) {
    t_dictionary *d = dictionary_new();
    jbox_appendtodictionary(&x->p_box, d);
    t_dictionary *only = dictionary_new();
    t_atom a;
    if (dictionary_getatom(d, gensym("preset_data"), &a) == 0) {
      dictionary_chuckentry(d, gensym("preset_data"));
      dictionary_appendatom(only, gensym("preset_data"), &a);
    }
    if (dictionary_getatom(d, gensym("pattrstorage"), &a) == 0)
      dictionary_appendatom(only, gensym("pattrstorage"), &a);
    std::string text = to_json(only);
    object_free(only);
    object_free(d);
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }),
               text.end());
    return text;
  }

  Tap *tap_ = nullptr;
  t_object *tapped_ = nullptr;
};

// Store and recall through the box walk: slots are made on demand, "int" of an empty slot makes it
// current and sends nothing, a recall reaches each object with the selector it recorded, nothing
// leaves the recall outlet, and a deleted object is left out.
TEST_F(Preset, StoreAndRecallThroughTheBoxes) {
  t_object *p = patcher({preset(), rec("obj-2", 5, 0, 100), rec("obj-3", 7, 1, 140)});
  t_jpreset *x = presetbox(p);
  ASSERT_NE(x, nullptr);
  tap(x);
  send(x, "store", {yoltest::L(3)});
  EXPECT_EQ(jpreset_getslotcount(x), 3);
  EXPECT_EQ(records(x, 1), "(empty) 0");
  EXPECT_EQ(records(x, 2), "(empty) 0");
  // The box list runs from the back-most box, the one made last.
  EXPECT_EQ(records(x, 3), "5 @obj-3 presetrec set 7 5 @obj-2 presetrec int 5");
  send(x, "int", {yoltest::L(2)});
  EXPECT_EQ(x->p_current, 2);
  EXPECT_TRUE(g_preset_log.empty());
  value(p, "obj-2", 1);
  value(p, "obj-3", 2);
  send(x, "int", {yoltest::L(3)});
  EXPECT_EQ(g_preset_log, (V{"obj-3:set 7", "obj-2:int 5"}));
  EXPECT_EQ(x->p_current, 3);
  // The deleted box is never touched again (the sanitizer build would see it).
  g_preset_log.clear();
  jpatcher_deleteobj(p, box(p, "obj-3"));
  send(x, "float", {yoltest::F(3.9)});
  EXPECT_EQ(g_preset_log, V{"obj-2:int 5"});
  EXPECT_EQ(records(x, 3), "5 @null presetrec set 7 5 @obj-2 presetrec int 5");
  // Out of range, or while nothing is current; floats past every long too (a number box or an
  // expression may send one).
  for (t_atom_long n : {0, -1, 4, 2049}) send(x, "int", {yoltest::L(n)});
  for (double f : {1e30, -1e30, HUGE_VAL, std::nan("")}) send(x, "float", {yoltest::F(f)});
  send(x, "store", {yoltest::L(2049)});
  send(x, "store", {yoltest::L(-1)});
  EXPECT_EQ(jpreset_getslotcount(x), 3);
  EXPECT_EQ(g_preset_log, V{"obj-2:int 5"});
}

// "store" 0 and "clear": the current slot, slot 1 when there is none, -1 for every slot.
TEST_F(Preset, CurrentSlotAndClear) {
  t_object *p = patcher({preset(), rec("obj-2", 5)});
  t_jpreset *x = presetbox(p);
  send(x, "store", {yoltest::L(0)});  // no current slot: slot 1, which becomes current
  EXPECT_EQ(x->p_current, 1);
  EXPECT_EQ(records(x, 1), "5 @obj-2 presetrec int 5");
  send(x, "store", {yoltest::L(2)});
  send(x, "clear", {yoltest::L(-1)});
  EXPECT_EQ(records(x, 1), "(empty)");
  EXPECT_EQ(records(x, 2), "(empty)");
  EXPECT_EQ(x->p_current, 0);
  send(x, "store", {yoltest::L(1)});
  send(x, "store", {yoltest::L(2)});
  send(x, "clear", {yoltest::L(0)});  // no current slot: slot 1
  EXPECT_EQ(records(x, 1), "(empty)");
  EXPECT_EQ(records(x, 2), "5 @obj-2 presetrec int 5");
  EXPECT_EQ(x->p_current, 0);
  send(x, "int", {yoltest::L(2)});
  send(x, "clear", {yoltest::L(0)});  // the current slot
  EXPECT_EQ(records(x, 2), "(empty)");
  EXPECT_EQ(x->p_current, 0);
  send(x, "store", {yoltest::L(1)});
  send(x, "clearall");
  EXPECT_EQ(records(x, 1), "(empty)");
}

// The bubbles of a box: the grid that fits its rectangle, where each bubble lies and which bubble a
// point falls on (the margins map to the nearest edge bubble).
TEST_F(Preset, BubbleGrid) {
  t_object *p = patcher({preset(R"(, "bubblesize": 9, "spacing": 3, "margin": 3)")});
  t_jpreset *x = presetbox(p);
  const t_jpreset_grid g = jpreset_grid(x, 100, 40);
  EXPECT_EQ(g.columns, 8);
  EXPECT_EQ(g.rows, 3);
  const t_rect nine = jpreset_bubblerect(x, &g, 9);
  EXPECT_EQ(std::vector<double>({nine.x, nine.y, nine.width, nine.height}), std::vector<double>({3, 15, 9, 9}));
  EXPECT_EQ(jpreset_grid(x, 14, 40).columns, 0) << "too narrow for one step: no bubbles";
  const t_jpreset_grid none = jpreset_grid(x, 14, 40);
  EXPECT_EQ(jpreset_pt2index(x, &none, {5, 5}), 0);
  struct Case {
    t_pt pt;
    t_atom_long bubble;
  } cases[] = {{{4, 4}, 1}, {{0, 0}, 1}, {{16, 4}, 2}, {{4, 16}, 9}, {{99, 39}, 24}, {{-20, 30}, 17}, {{500, 0}, 8}};
  for (const Case &c : cases) EXPECT_EQ(jpreset_pt2index(x, &g, c.pt), c.bubble) << c.pt.x << "," << c.pt.y;
  // A box of any size (a saved one's numbers) gives at most 2,048 bubbles a side, and none for NaN.
  const t_jpreset_grid huge = jpreset_grid(x, 1e30, HUGE_VAL);
  EXPECT_EQ(huge.columns, 2048);
  EXPECT_EQ(huge.rows, 2048);
  EXPECT_EQ(jpreset_pt2index(x, &huge, {1e30, 1e30}), 2048 * 2048);
  EXPECT_EQ(jpreset_grid(x, std::nan(""), 40).columns, 0);
}

// A click recalls a stored slot and sends its number out of the recall outlet (an empty bubble does
// nothing); a shift-click shows the bubble clicked until the release, which stores it and sends its
// number out of the store outlet; a shift-option-click clears the slot. The views give the point in
// box coordinates and the modifier bits 2 shift, 8 option.
TEST_F(Preset, TheMouseRecallsStoresAndClears) {
  t_object *p = patcher({preset(R"(, "patching_rect": [10, 10, 100, 40], "bubblesize": 9, "spacing": 3, "margin": 3)"),
                         rec("obj-2", 5)});
  t_jpreset *x = presetbox(p);
  tap(x);
  auto mouse = [&](const char *what, t_pt pt, t_atom_long mods) {
    method m = object_getmethod(x, gensym(what));
    ASSERT_NE(m, nullptr) << what;
    selector_call<void (*)(t_object *, t_object *, t_pt, t_atom_long)>(m, reinterpret_cast<t_object *>(x), nullptr,
                                                                      pt, mods);
  };
  const t_pt second{16, 4};  // bubble 2
  mouse("mousedown", second, 0);
  mouse("mouseup", second, 0);
  EXPECT_TRUE(g_preset_log.empty()) << "an empty bubble recalls nothing";
  EXPECT_EQ(x->p_current, 0);

  mouse("mousedown", second, 2);
  EXPECT_EQ(jpreset_bubblestate(x, 2), 0) << "held: the clicked colours";
  EXPECT_EQ(records(x, 2), "(none)") << "nothing stored before the release";
  mouse("mouseup", second, 2);
  EXPECT_EQ(records(x, 2), "5 @obj-2 presetrec int 5");
  EXPECT_EQ(jpreset_bubblestate(x, 2), 2);

  value(p, "obj-2", 1);
  mouse("mousedown", second, 0);
  EXPECT_EQ(g_preset_log, (V{"recall outlet 2", "obj-2:int 5"}));
  EXPECT_EQ(jpreset_bubblestate(x, 2), 0) << "pressed";
  mouse("mouseup", second, 0);
  EXPECT_EQ(jpreset_bubblestate(x, 2), 1) << "the current slot";

  mouse("mousedown", second, 2 | 8);
  mouse("mouseup", second, 2 | 8);
  EXPECT_EQ(records(x, 2), "(empty)");
  EXPECT_EQ(jpreset_bubblestate(x, 2), 3);
  EXPECT_EQ(x->p_current, 0) << "the cleared slot was the current one";

  // The bubble under the mouse, and none once it left.
  mouse("mousemove", {4, 16}, 0);
  EXPECT_EQ(x->p_hover, 9);
  mouse("mouseleave", {4, 16}, 0);
  EXPECT_EQ(x->p_hover, 0);
}

// The outlets left to right and their assistance; the include outlet decides which objects a store
// takes, the exclude outlet which the box walk leaves out; object boxes are taken only through the
// include outlet.
TEST_F(Preset, IncludeAndExcludeOutlets) {
  t_object *p = patcher({preset(), rec("obj-2", 5), rec("obj-3", 6), obj("obj-4", "presetobj 9")});
  t_jpreset *x = presetbox(p);
  ASSERT_EQ(outlet_count(reinterpret_cast<t_object *>(x)), 4);
  char text[ASSIST_STRING_MAX];
  const char *expected[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                            "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
  for (t_atom_long i = 0; i < 4; ++i) {
    object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(i),
                  text);
    EXPECT_STREQ(text, expected[i]);
  }
  object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), text);
  EXPECT_STREQ(text, "Store or Recall Presets");

  send(x, "store", {yoltest::L(1)});  // the walk: both boxes, not the object box
  EXPECT_EQ(records(x, 1), "5 @obj-3 presetrec int 6 5 @obj-2 presetrec int 5");

  t_object *q = patcher({preset(), rec("obj-2", 5), rec("obj-3", 6)}, {cord("obj-1", 2, "obj-3")});
  x = presetbox(q);
  send(x, "store", {yoltest::L(1)});  // excluded
  EXPECT_EQ(records(x, 1), "5 @obj-2 presetrec int 5");

  q = patcher({preset(), rec("obj-2", 5), rec("obj-3", 6), obj("obj-4", "presetobj 9")},
              {cord("obj-1", 0, "obj-4"), cord("obj-1", 0, "obj-2")});
  x = presetbox(q);
  send(x, "store", {yoltest::L(1)});  // only what is connected, in connection order (the lower first)
  EXPECT_EQ(records(x, 1), "5 @obj-4 presetobj int 9 5 @obj-2 presetrec int 5");
  // Retyping makes a new object box: the recall leaves it alone.
  auto *ob = reinterpret_cast<t_jnewobj *>(box(q, "obj-4"));
  textfield_settext(ob->j_box.b_textfield, "presetobj 3");
  jnewobj_enter(ob);
  send(x, "int", {yoltest::L(1)});
  EXPECT_EQ(g_preset_log, V{"obj-2:int 5"});
  EXPECT_EQ(object_attr_getlong(jbox_get_object(box(q, "obj-4")), gensym("value")), 3);
}

// Records written with preset_store come back with their own selector.
TEST_F(Preset, RecordsFromAFormat) {
  t_object *p = patcher({preset(), rec("obj-2", 4, 2)});
  t_jpreset *x = presetbox(p);
  send(x, "store", {yoltest::L(1)});
  EXPECT_EQ(records(x, 1), "5 @obj-2 presetrec float 4.5");
  send(x, "int", {yoltest::L(1)});
  EXPECT_EQ(g_preset_log, V{"obj-2:float 4.5"});
  // An object as an argument is saved as "<invalid>": a saved form holds no objects.
  t_object *q = patcher({preset(), rec("obj-2", 0, 3)});
  send(presetbox(q), "store", {yoltest::L(1)});
  EXPECT_EQ(records(presetbox(q), 1), "5 @obj-2 presetrec set @obj-2");
  EXPECT_EQ(saved(presetbox(q)),
            R"({"preset_data" : [ {"number" : 1,"data" : [ 5, "obj-2", "presetrec", "set", "<invalid>" ]} ]})");
  // Outside a store the functions write nothing.
  preset_int(box(p, "obj-2"), 3);
  preset_store("ossl", box(p, "obj-2"), gensym("presetrec"), gensym("int"), static_cast<t_atom_long>(1));
  EXPECT_EQ(records(x, 1), "5 @obj-2 presetrec float 4.5");
}

// The saved form names objects by box id; a patcher written and read back holds box ids until its
// loadbang, the boxes after it, and recalls as before.
TEST_F(Preset, SavedFormAndReopening) {
  t_object *p = patcher({preset(), rec("obj-2", 5), rec("obj-3", 7, 1)});
  t_jpreset *x = presetbox(p);
  send(x, "store", {yoltest::L(2)});
  EXPECT_EQ(
      saved(x),
      R"({"preset_data" : [ {"number" : 2,"data" : [ 5, "obj-3", "presetrec", "set", 7, 5, "obj-2", "presetrec", "int", 5 ]} ]})");
  t_object *q = from(written(p));
  t_jpreset *y = presetbox(q);
  EXPECT_EQ(records(y, 2), "5 obj-3 presetrec set 7 5 obj-2 presetrec int 5");
  EXPECT_EQ(records(y, 1), "(empty) 0");
  object_method(q, gensym("loadbang"));
  EXPECT_EQ(records(y, 2), "5 @obj-3 presetrec set 7 5 @obj-2 presetrec int 5");
  send(y, "int", {yoltest::L(2)});
  EXPECT_EQ(g_preset_log, (V{"obj-3:set 7", "obj-2:int 5"}));

  // Through a file and the loader, whose load delivers the loadbang.
  g_preset_log.clear();
  t_object *r = own(patcherharness::load(save(p, "saved.yolpat")));
  ASSERT_NE(r, nullptr);
  send(presetbox(r), "int", {yoltest::L(2)});
  EXPECT_EQ(g_preset_log, (V{"obj-3:set 7", "obj-2:int 5"}));
  // A deleted object is saved as "<invalid>"; nothing stored writes nothing.
  jpatcher_deleteobj(p, box(p, "obj-3"));
  EXPECT_EQ(
      saved(x),
      R"({"preset_data" : [ {"number" : 2,"data" : [ 5, "<invalid>", "presetrec", "set", 7, 5, "obj-2", "presetrec", "int", 5 ]} ]})");
  send(x, "clearall");
  EXPECT_EQ(saved(x), "{}");
}

// Saved slots from damaged files: a walk ends at a record shorter than four atoms or running past
// the slot's end, records whose object is gone are skipped, entries without a usable number or
// data are left out, and the largest slot number bounds the slots made.
TEST_F(Preset, DamagedSavedSlots) {
  struct Case {
    const char *name;
    const char *data;
    V recalled;
  } const cases[] = {
      {"whole records",
       R"([5, "obj-2", "presetrec", "int", 1, 5, "obj-3", "presetrec", "set", 2])",
       {"obj-2:int 1", "obj-3:set 2"}},
      {"a length past the end",
       R"([5, "obj-2", "presetrec", "int", 1, 9, "obj-3", "presetrec", "set", 2])",
       {"obj-2:int 1"}},
      {"a length of 3", R"([3, "obj-2", "presetrec", 5, "obj-3", "presetrec", "set", 2])", {}},
      {"a length of 0", R"([0, 5, "obj-3", "presetrec", "set", 2])", {}},
      {"a negative length", R"([-4, "obj-2", "presetrec", "int", 1])", {}},
      {"a length that is no number", R"(["x", "obj-2", "presetrec", "int", 1])", {}},
      {"an unknown box and an invalid one",
       R"([5, "obj-9", "presetrec", "int", 1, 5, "<invalid>", "presetrec", "int", 1, 5, "obj-3", "presetrec", "int", 3])",
       {"obj-3:int 3"}},
      {"a class that changed",
       R"([5, "obj-2", "preset", "int", 1, 5, "obj-3", "presetrec", "int", 3])",
       {"obj-3:int 3"}},
      {"an object that is a number",
       R"([5, 12, "presetrec", "int", 1, 5, "obj-3", "presetrec", "int", 3])",
       {"obj-3:int 3"}},
      {"a selector that is a number",
       R"([5, "obj-2", "presetrec", 4, 1, 5, "obj-3", "presetrec", "int", 3])",
       {"obj-3:int 3"}},
      {"a record starting on the last atom", R"([5, "obj-2", "presetrec", "int", 1, 5])", {"obj-2:int 1"}},
      {"nothing", R"([])", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    g_preset_log.clear();
    t_object *p = patcher({preset(std::string(R"(, "preset_data": [{"number": 1, "data": )") + c.data + "}]"),
                           rec("obj-2", 0), rec("obj-3", 0)});
    t_jpreset *x = presetbox(p);
    object_method(p, gensym("loadbang"));
    send(x, "int", {yoltest::L(1)});
    EXPECT_EQ(g_preset_log, c.recalled);
    saved(x);  // the save walks the same records
  }
  // Entries without a number, with 0, past the largest slot or without data; slots not named stay.
  t_object *p = patcher({preset(
      R"(, "preset_data": [{"number": 2147483647, "data": [1]}, {"data": [1]}, {"number": 0, "data": [1]},)"
      R"( {"number": 3}, {"number": 2, "data": [0]}, 7])")});
  t_jpreset *x = presetbox(p);
  EXPECT_EQ(jpreset_getslotcount(x), 2);
  EXPECT_EQ(records(x, 2), "0");
}

// Preset files: "write" with a slot writes only that slot; "read" of a missing file, of an old text
// file and of a file that is not JSON posts its error and leaves the slots; entries the file does
// not name stay; without a file name the dialog answers (headless: cancel, nothing happens).
TEST_F(Preset, PresetFiles) {
  t_object *p = patcher({preset(), rec("obj-2", 5)});
  t_jpreset *x = presetbox(p);
  send(x, "store", {yoltest::L(1)});
  value(p, "obj-2", 6);
  send(x, "store", {yoltest::L(2)});
  const std::string file = tmp_.at("two.yolpresets");
  send(x, "write", {yoltest::L(2), yoltest::S(file.c_str())});
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n'; }),
             text.end());
  EXPECT_EQ(text, R"({"preset_data" : [ {"number" : 2,"data" : [ 5, "obj-2", "presetrec", "int", 6 ]} ]})");

  // Read into another patcher's box, which has a slot 3 of its own.
  t_object *q = patcher({preset(), rec("obj-2", 0)});
  t_jpreset *y = presetbox(q);
  send(y, "store", {yoltest::L(3)});
  send(y, "read", {yoltest::S(file.c_str())});
  EXPECT_EQ(records(y, 2), "5 @obj-2 presetrec int 6");
  EXPECT_EQ(records(y, 3), "5 @obj-2 presetrec int 0");
  send(y, "int", {yoltest::L(2)});
  EXPECT_EQ(g_preset_log, V{"obj-2:int 6"});

  struct Bad {
    const char *name;
    const char *file;
    const char *content;  // null: no such file
    const char *error;
  } const bad[] = {
      {"missing", "missing.yolpresets", nullptr, "preset: file %s not found"},
      {"old text", "old.txt", "1 0 3 0 0 0 int 5;\n", "importing old preset files not implemented"},
      {"not JSON", "broken.yolpresets", "{\"preset_data\": [", "preset: could not read broken.yolpresets"},
  };
  for (const Bad &b : bad) {
    SCOPED_TRACE(b.name);
    console.clear();
    std::string path = b.content ? tmp_.file(b.file, b.content) : tmp_.at(b.file);
    send(y, "read", {yoltest::S(path.c_str())});
    std::string expected = b.error;
    if (expected.find("%s") != std::string::npos) expected.replace(expected.find("%s"), 2, path);
    EXPECT_EQ(console.texts(POST_KIND_ERROR), V{expected});
    EXPECT_EQ(records(y, 2), "5 @obj-2 presetrec int 6");
    EXPECT_EQ(records(y, 3), "5 @obj-2 presetrec int 0");
  }
  // Without a name: the dialog, which answers cancel here.
  console.clear();
  send(y, "read");
  send(y, "write", {yoltest::L(2)});
  EXPECT_EQ(console.count(), 0u);
  EXPECT_EQ(records(y, 2), "5 @obj-2 presetrec int 6");
}

// A dialog that answers: "write" without a name saves where the dialog says, "read" reads it back.
TEST_F(Preset, FilesThroughTheDialogs) {
  static std::string folder;
  folder = tmp_.at();
  filedialog_setrunner([](const t_filedialog_request *r, t_filedialog_reply *reply) -> t_atom_long {
    strncpy_zero(reply->fr_folder, folder.c_str(), sizeof reply->fr_folder);
    strncpy_zero(reply->fr_name, r->fd_kind == FILEDIALOG_SAVE ? r->fd_defaultname : "untitled.yolpresets",
                 sizeof reply->fr_name);
    return 0;
  });
  t_object *p = patcher({preset(), rec("obj-2", 5)});
  t_jpreset *x = presetbox(p);
  send(x, "store", {yoltest::L(4)});
  send(x, "write");
  send(x, "clear", {yoltest::L(4)});
  send(x, "read");
  filedialog_setrunner(nullptr);
  EXPECT_EQ(records(x, 4), "5 @obj-2 presetrec int 5");
}

// An old-format patcher: "#N vpreset" and its "append" lines sent to "#X" give the next preset box
// its slots, which work after the loadbang; "stdargs" turns the box's atoms into its rectangle.
TEST_F(Preset, OldFormatSlots) {
  // Box 0 is the box made last (the preset box itself, which has no "int"); 1 is the recorder.
  const std::string file =
      "yol v2;\r#N vpatcher 10 10 300 300;\r#P user presetrec 40 40 20 20;\r#N vpreset 2;\r"
      "#X append 2 0 1 0 0 0 int 12 \\; 1 0 0 0 set 13 \\; 5 0 0 0 int 14 \\;;\r"
      "#P preset 10 10 60 20;\r#P pop;\r";
  t_object *q = own(patcherharness::load(tmp_.file("old2.pat", file)));
  ASSERT_NE(q, nullptr) << console.last();
  t_jpreset *x = nullptr;
  for (t_atom_long i = 0; i < jpatcher_getcount(reinterpret_cast<t_jpatcher *>(q)); ++i) {
    t_object *b = jpatcher_getnthobject(reinterpret_cast<t_jpatcher *>(q), i);
    if (object_classname(b) == gensym("preset")) x = reinterpret_cast<t_jpreset *>(b);
  }
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->p_bubblesize, 8);
  EXPECT_EQ(x->p_margin, 4);
  EXPECT_EQ(x->p_spacing, 2);
  EXPECT_EQ(x->p_box.b_patching_rect.x, 10);
  EXPECT_EQ(x->p_box.b_patching_rect.width, 60);
  send(x, "int", {yoltest::L(2)});
  EXPECT_EQ(g_preset_log, (V{"obj-1:int 12", "obj-1:set 13"}));
}

// Linked to a storage box: "store", "int" and "delete" go to it, its used slots are marked stored,
// its "slot_modified" marks them again, and the box saves the link instead of its slots.
TEST_F(Preset, LinkedToAStorageBox) {
  t_object *p =
      patcher({preset(R"(, "pattrstorage": "ps")"), rec("obj-2", 5),
               R"({"box": {"yolclass": "newobj", "id": "obj-3", "text": "pattrstorage", "varname": "ps"}})"});
  t_jpreset *x = presetbox(p);
  EXPECT_EQ(x->p_storage, nullptr);  // the link is made on the low-priority queue
  yol_tick();
  ASSERT_NE(x->p_storage, nullptr);
  EXPECT_EQ(x->p_pattrstorage, gensym("ps"));
  send(x, "store", {yoltest::L(2)});
  send(x, "int", {yoltest::L(2)});
  EXPECT_EQ(g_preset_log, (V{"store 2", "int 2"}));
  EXPECT_EQ(records(x, 2), "");  // stored, by the storage's slot list: nothing local
  send(x, "store", {yoltest::L(4)});
  EXPECT_EQ(records(x, 4), "");
  g_preset_log.clear();
  send(x, "clear", {yoltest::L(2)});
  EXPECT_EQ(records(x, 2), "(empty)");
  EXPECT_EQ(records(x, 4), "");
  send(x, "clear", {yoltest::L(-1)});
  send(x, "write", {yoltest::S("f.xml")});
  EXPECT_EQ(g_preset_log, (V{"delete 2", "delete", "write f.xml"}));
  EXPECT_EQ(records(x, 4), "(empty)");
  EXPECT_EQ(saved(x), R"({"pattrstorage" : "ps"})");
  // Unlinked: the local slots come back into use, and empty.
  object_attr_setsym(x, gensym("pattrstorage"), gensym(""));
  yol_tick();
  EXPECT_EQ(x->p_storage, nullptr);
  g_preset_log.clear();
  send(x, "store", {yoltest::L(1)});
  EXPECT_TRUE(g_preset_log.empty());
  EXPECT_EQ(records(x, 1), "5 @obj-2 presetrec int 5");
  // A name no box has stays unlinked.
  object_attr_setsym(x, gensym("pattrstorage"), gensym("nobody"));
  yol_tick();
  EXPECT_EQ(x->p_storage, nullptr);
}

// The storage box going first leaves the preset box unlinked, never attached to a freed box.
TEST_F(Preset, StorageBoxDeletedFirst) {
  t_object *p =
      patcher({preset(R"(, "pattrstorage": "ps")"),
               R"({"box": {"yolclass": "newobj", "id": "obj-3", "text": "pattrstorage", "varname": "ps"}})"});
  t_jpreset *x = presetbox(p);
  yol_tick();
  ASSERT_NE(x->p_storage, nullptr);
  jpatcher_deleteobj(p, box(p, "obj-3"));
  EXPECT_EQ(x->p_storage, nullptr);
  send(x, "store", {yoltest::L(1)});  // local again
  EXPECT_EQ(records(x, 1), "");
}

}  // namespace
}  // namespace presettest
