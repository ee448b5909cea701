// What the inspector's tests share: object classes whose attributes carry the metadata the
// inspector reads, object boxes of them in a patcher, an inspector box on some of them with its
// data view shown in a recording stand-in of a table, and readers of its rows and cells.
#ifndef YOL_JPATCHERLIB_TESTS_TOOLS_INSPECTOR_FIXTURE_H
#define YOL_JPATCHERLIB_TESTS_TOOLS_INSPECTOR_FIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "console_capture.h"
#include "dataview/dataview_fixture.h"
#include "obj/class_internal.h"
#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_internals.h"
#include "yol/ext_jpatcherlib.h"
#include "yol/ext_object.h"
#include "yol/ext_yolapp.h"
#include "yol/jbox.h"
#include "yol/jinspector.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcherlib_ui.h"

namespace insptest {

// An object of the classes "insptest" and "insptest2" (the second lacks some attributes and marks
// "shared" unique).
struct Thing {
  // The header comes first, since the tests cast between Thing * and t_object *.
  t_object ob;
  // make_thing hands this field's offset to the class.
  void *obex;
  // Each is read and written as a "long" attribute through its offset, so the field type must keep
  // matching that attribute type.
  t_atom_long first, second, third, minusone, minustwo;
  double level;
  t_symbol *mode;
  t_symbol *title;
  t_atom_long shared;
  double colour[4];
  t_atom_long secret;
  t_atom_long onoff;
};

// Returns the slot itself, so SetUpTestSuite can fill it and thing_new can read it. The index must
// be 0 or 1.
inline t_class *&thing_class(int which) {
  static t_class *c[2] = {nullptr, nullptr};
  return c[which];
}

// Both classes share this constructor, so the creator name picks the class: "insptest2" takes slot
// 1, any other name slot 0. The slots must be filled before a box is made.
inline void *thing_new(t_symbol *s, t_atom_long, t_atom *) {
  t_class *c = thing_class(s == gensym("insptest2") ? 1 : 0);
  auto *x = static_cast<Thing *>(object_alloc(c));
  // The commas keep the three assignments under the one null check.
  if (x) x->mode = gensym("b"), x->title = gensym("hello"), x->level = 0.5;
  return x;
}

// Adds a "long" attribute at the offset. A null label, category or order leaves that metadata out,
// which is how "third" gets no order.
inline void long_attr(t_class *c, const char *name, size_t offset, const char *label, const char *category,
                      const char *order) {
  class_addattr(c,
                attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, static_cast<t_ptr_int>(offset)));
  // The label is set as one atom because it may hold spaces: parsed as text, "A Third" would fall
  // apart into two atoms, as "a b c" becomes three enum values below.
  if (label) {
    t_atom a;
    atom_setsym(&a, gensym(label));
    class_attr_addattr_atoms(c, name, "label", gensym("symbol"), 0, 1, &a);
  }
  if (category) class_attr_addattr_parse(c, name, "category", gensym("symbol"), 0, category);
  if (order) class_attr_addattr_parse(c, name, "order", gensym("long"), 0, order);
}

// Both classes lay out their objects as a Thing. With full false, "title" and "onoff" are not
// registered and "shared" is marked unique, so the two classes differ just where the tests of
// several inspectees look.
inline t_class *make_thing(const char *classname, bool full) {
  t_class *c = class_new(classname, yol_method(thing_new), nullptr, sizeof(Thing), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(Thing, obex)));
  // The "Behavior" attributes in a mixed declaration order; their labels sort the other way.
  long_attr(c, "third", offsetof(Thing, third), "A Third", "Behavior", nullptr);
  // By declaration or by label the five would come out third, minustwo, second, minusone, first.
  // By order they are first, second, third, minusone, minustwo, so a sort that ignores "order"
  // cannot pass.
  long_attr(c, "minustwo", offsetof(Thing, minustwo), "B Minus Two", "Behavior", "-2");
  long_attr(c, "second", offsetof(Thing, second), "C Second", "Behavior", "2");
  long_attr(c, "minusone", offsetof(Thing, minusone), "D Minus One", "Behavior", "-1");
  long_attr(c, "first", offsetof(Thing, first), "E First", "Behavior", "1");
  class_addattr(c, attr_offset_new("level", gensym("float64"), 0, nullptr, nullptr, offsetof(Thing, level)));
  class_attr_addattr_parse(c, "level", "label", gensym("symbol"), 0, "Level");
  class_attr_addattr_parse(c, "level", "category", gensym("symbol"), 0, "Value");
  class_addattr(c, attr_offset_new("mode", gensym("symbol"), 0, nullptr, nullptr, offsetof(Thing, mode)));
  // The three values become the items of the cell's menu; thing_new starts at the middle one, "b".
  class_attr_addattr_parse(c, "mode", "style", gensym("symbol"), 0, "enum");
  class_attr_addattr_parse(c, "mode", "enumvals", gensym("atom"), 0, "a b c");
  class_attr_addattr_parse(c, "mode", "category", gensym("symbol"), 0, "Value");
  // The mark does not move the row within its category: kThingRows still has "level" before
  // "mode".
  class_attr_addattr_parse(c, "mode", "category_first", gensym("long"), 0, "1");
  // No count field is named (the 0 before the offset), so the value is a fixed four doubles.
  class_addattr(c, attr_offset_array_new("colour", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         static_cast<t_ptr_int>(offsetof(Thing, colour))));
  class_attr_addattr_parse(c, "colour", "style", gensym("symbol"), 0, "rgba");
  class_attr_addattr_parse(c, "colour", "category", gensym("symbol"), 0, "Color");
  // Without a row but still an attribute of the object, which the renaming test needs as a name
  // already taken.
  class_addattr(c, attr_offset_new("secret", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, secret)));
  class_attr_addattr_parse(c, "secret", "invisible", gensym("long"), 0, "1");
  if (full) {
    class_addattr(c, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(Thing, title)));
    // No category, like "title" and "shared". Its label "Switch" puts it before "shared" in
    // kThingRows; with case ignored it would come after.
    class_addattr(c, attr_offset_new("onoff", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, onoff)));
    class_attr_addattr_parse(c, "onoff", "style", gensym("symbol"), 0, "onoff");
    class_attr_addattr_parse(c, "onoff", "label", gensym("symbol"), 0, "Switch");
  }
  class_addattr(c, attr_offset_new("shared", gensym("long"), 0, nullptr, nullptr, offsetof(Thing, shared)));
  // One class marking it unique is enough to drop the row when objects of both are inspected.
  if (!full) class_attr_addattr_parse(c, "shared", "unique", gensym("long"), 0, "1");
  class_register(CLASS_BOX, c);
  // Lets an object box make the object from its text, and passes this name on to thing_new.
  objmaker_addmess(yol_method(thing_new), classname, A_GIMME, 0);
  return c;
}

// The inspected boxes live in patcher, the inspector box in window. inspect makes the inspector
// and shows its data view, which asks the component maker for a table; the maker appends it to
// components, and table then points at the newest.
class InspectorFixture : public ::testing::Test {
 protected:
  // Runs once for each suite that uses the fixture (Inspector, InspectorPaint), so the classes are
  // made only while their slots are empty.
  static void SetUpTestSuite() {
    jpatcherlib_ui_install();
    yolapp_receiver_init();
    internals_init();
    jpatcherlib_init();
    dataviewtest::view_class();
    if (!thing_class(0)) thing_class(0) = make_thing("insptest", true);
    if (!thing_class(1)) thing_class(1) = make_thing("insptest2", false);
  }
  void SetUp() override {
    s_current = this;
    // A chosen category is remembered for the class, so one test's choice would otherwise decide
    // the rows of the next.
    inspector_forgettabs();
    // The lambda captures nothing and finds the running test through s_current, which therefore
    // has to be set first.
    jdataview_setcomponentmaker([](t_object *owner) -> t_jdataview_component * {
      s_current->components.push_back(
          std::make_unique<dataviewtest::RecordingComponent>(owner, &s_current->log));
      return s_current->components.back().get();
    });
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    window = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(window, nullptr);
  }
  // The window goes first, so that the inspector is gone before the boxes it inspects. This also
  // runs when an assertion in SetUp fails, hence the null checks. A test that inspects an object
  // of its own must delete the inspector before freeing that object.
  void TearDown() override {
    if (window) object_free(window);
    if (patcher) object_free(patcher);
    for (dataviewtest::View *v : views) object_free(v);
    jdataview_setcomponentmaker(nullptr);
    s_current = nullptr;
  }

  // An object box of the text in the test patcher.
  t_object *obox(const char *text) {
    char boxtext[256];
    std::snprintf(boxtext, sizeof boxtext, "@yolclass newobj @text \"%s\" @patching_rect 20 20 60 20", text);
    // Passed as an argument, not as the format, so a percent sign in the text stays as it is.
    return newobject_sprintf(patcher, "%s", boxtext);
  }
  static t_object *inside(t_object *box) { return jbox_get_object(box); }

  // An inspector box on the objects in the window patcher, its data view shown in a stand-in table.
  t_jinspector *inspect(std::vector<t_object *> objects, t_atom_long boxtarget = 0) {
    // Each call replaces inspector; a test that makes several deletes the earlier one first.
    inspector = inspector_makeinspector(nullptr, window, static_cast<t_atom_long>(objects.size()),
                                        objects.data(), t_jrgba{0.94, 0.94, 0.94, 1}, 0, boxtarget);
    if (!inspector) return nullptr;
    return show_table(reinterpret_cast<t_jinspector *>(inspector));
  }
  // The inspector's data view shown in a stand-in table (table).
  t_jinspector *show_table(t_jinspector *x) {
    auto *v = static_cast<dataviewtest::View *>(object_alloc(dataviewtest::view_class()));
    v->log = &log;
    views.push_back(v);
    // Showing the view runs the component maker, so components.back() is this view's table only
    // after this call.
    jdataview_patchervis(x->dv, &v->ob);
    table = components.back().get();
    return x;
  }

  // Needs an inspector: not to be called once a test has deleted it and set the pointer to null.
  t_object *dv() const { return reinterpret_cast<t_jinspector *>(inspector)->dv; }
  t_jinspector *insp() const { return reinterpret_cast<t_jinspector *>(inspector); }

  // The rows of the data view, in display order, by attribute name.
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    // Ids count display positions: after a descending sort, id 0 is the last row of the ascending
    // order.
    for (t_atom_long i = 0; i < jdataview_getnumrows(dv()); ++i)
      out.emplace_back(static_cast<t_attreditor *>(jdataview_id2row(dv(), i))->name->s_name);
    return out;
  }
  // An object box can have two rows of one name, the inner object's and its own; objectrow picks
  // the inner object's. Null when there is no such row.
  t_attreditor *row(const char *name, bool objectrow = false) const {
    return inspector_row(insp(), gensym(name), objectrow);
  }
  std::string text(const char *column, t_attreditor *r, t_atom_long size = 512) const {
    // At least one zeroed byte, so the result is a string even for size 0.
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 1), 0);
    jdataview_getcelltext(dv(), gensym(column), r, buf.data(), size);
    return buf.data();
  }
  // One flag for each menu item, at the index that inspector_runtool takes: 0 reverts, 2 sets the
  // frozen value, 3 the named default, 5 freezes, 6 unfreezes. Empty when no flags are given.
  std::vector<bool> toolmenu(t_attreditor *r) const {
    t_atom items[16];
    // The capacity going in, the number of items coming out.
    t_atom_long n = 16;
    char *enabled = nullptr;
    jdataview_getcellmenu(dv(), gensym("tool"), r, &n, items, &enabled);
    std::vector<bool> out;
    for (t_atom_long i = 0; enabled && i < n; ++i) out.push_back(enabled[i] != 0);
    if (enabled) sysmem_freeptr(enabled);
    return out;
  }
  // The selection holds an id, which a later sort gives to another row, so sort first and select
  // afterwards.
  void select(t_attreditor *r) { table->selection = {jdataview_row2id(dv(), r)}; }

  static InspectorFixture *s_current;
  yoltest::ConsoleCapture console;
  t_object *patcher = nullptr, *window = nullptr, *inspector = nullptr;
  // Declared before components, which hold its address, so that it is destroyed after them.
  dataviewtest::Log log;
  // Held by pointer, so that the tables stay where they are when the vector grows.
  std::vector<std::unique_ptr<dataviewtest::RecordingComponent>> components;
  std::vector<dataviewtest::View *> views;
  dataviewtest::RecordingComponent *table = nullptr;
};

// Inline, so that several test files can include this header without defining it twice.
inline InspectorFixture *InspectorFixture::s_current = nullptr;

inline t_atom_long value(t_object *o, const char *name) { return object_attr_getlong(o, gensym(name)); }

}  // namespace insptest

#endif
