// The inspector box without a display: which attributes get rows and in what order, the cells'
// texts, values, components, menus and colours, editing values (one undoable step for several
// boxes), the tools of the tool column, added attributes, and the choice of a category. Its data
// view is shown in a recording stand-in of a table.
#include "tools/inspector/inspector_fixture.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "yol/ext_atomconv.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchercontroller.h"

namespace insptest {
namespace {

using Inspector = InspectorFixture;

// The categories go "Behavior", "Color", "Value", then the rows without one. Within "Behavior" the
// orders are 1, 2, none, -1, -2. The rows without a category go by label: "Switch" (onoff),
// "shared", "title".
const std::vector<std::string> kThingRows = {"first", "second", "third", "minusone", "minustwo", "colour",
                                             "level", "mode",   "onoff", "shared",   "title"};

TEST_F(Inspector, RowsGoByCategoryThenOrderThenLabel) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  // Positive orders ascending, then none, then -1, -2; no category sorts last; "secret" is invisible.
  EXPECT_EQ(rows(), kThingRows);
}

// The last argument is the direction, 0 for descending and 1 for ascending. The reversal covers
// the whole list, so the rows without a category, last before, now come first.
TEST_F(Inspector, ADescendingSortReversesTheRows) {
  ASSERT_NE(inspect({inside(obox("insptest"))}), nullptr);
  jdataview_sort(dv(), gensym("tool"), 0);
  EXPECT_EQ(rows(), std::vector<std::string>(kThingRows.rbegin(), kThingRows.rend()));
  jdataview_sort(dv(), gensym("tool"), 1);
  EXPECT_EQ(rows(), kThingRows);
}

TEST_F(Inspector, AnObjectBoxListsItsObjectsRowsBeforeItsOwn) {
  t_object *box = obox("insptest");
  ASSERT_NE(inspect({box}), nullptr);
  std::vector<std::string> r = rows();
  // Checked with an assertion, since the range below would run past the end of a shorter list.
  ASSERT_GT(r.size(), kThingRows.size());
  EXPECT_EQ(std::vector<std::string>(r.begin(), r.begin() + static_cast<long>(kThingRows.size())),
            kThingRows);
  for (size_t i = 0; i < r.size(); ++i) {
    auto *e = static_cast<t_attreditor *>(jdataview_id2row(dv(), static_cast<t_atom_long>(i)));
    // The first eleven rows belong to the inner object and the rest to the box, with no mixing
    // where the two sets meet.
    EXPECT_EQ(e->objectrow != 0, i < kThingRows.size()) << r[i];
  }
  EXPECT_NE(row("varname"), nullptr) << "the box's own attributes follow";
  // The row edits the inner object although the inspector was given the box.
  EXPECT_EQ(row("first", true)->list->objects[0], inside(box));
}

TEST_F(Inspector, SeveralObjectsShowWhatAllHaveAndMayShare) {
  // "insptest2" has no "title" nor "onoff" and marks "shared" unique.
  ASSERT_NE(inspect({inside(obox("insptest")), inside(obox("insptest2"))}), nullptr);
  // "title" and "onoff" are missing from one object and "shared" is unique in one, so kThingRows
  // loses its last three entries.
  EXPECT_EQ(rows(), (std::vector<std::string>{"first", "second", "third", "minusone", "minustwo", "colour",
                                              "level", "mode"}));
  // One row stands for both objects; its list holds the two that an edit reaches.
  EXPECT_EQ(row("first")->list->count, 2);
}

// Made from box text alone, the inspector has nothing to inspect. The result may be null or
// another kind of box, so the test asks what it is and looks for the console's message.
TEST_F(Inspector, WithoutInspecteesNoInspectorIsMade) {
  t_object *box = newobject_sprintf(window, "@yolclass inspector @patching_rect 0 0 100 100");
  EXPECT_FALSE(is_inspector(box)) << "at most a placeholder box";
  EXPECT_TRUE(console.contains("no such object"));
}

TEST_F(Inspector, CellTextsAreCutToTheBuffer) {
  t_object *thing = inside(obox("insptest"));
  object_attr_setlong(thing, gensym("first"), 1234);
  ASSERT_NE(inspect({thing}), nullptr);
  t_attreditor *first = row("first");
  EXPECT_EQ(text("name", first), "E First");
  EXPECT_EQ(text("attrname", first), "first");
  EXPECT_EQ(text("value", first), "1234");
  // Three bytes hold two digits and the terminating zero.
  EXPECT_EQ(text("value", first, 3), "12");
  EXPECT_EQ(text("tool", first), "");
  t_atom_long length = 0;
  jdataview_getcelltextlength(dv(), gensym("name"), first, &length);
  // The seven characters of "E First", without the terminator.
  EXPECT_EQ(length, 7);
  // A value of four atoms into a buffer of one.
  t_atom a[4];
  // The capacity going in and the number written coming out: "colour" has four atoms, and just one
  // may be stored.
  t_atom_long n = 1;
  jdataview_getcellvalue(dv(), gensym("value"), row("colour"), &n, a);
  EXPECT_EQ(n, 1);
  n = 4;
  jdataview_getcellvalue(dv(), gensym("name"), first, &n, a);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(a), gensym("E First"));
  n = 8;
  jdataview_getcellmenu(dv(), gensym("value"), row("mode"), &n, a, nullptr);
  EXPECT_EQ(n, 3) << "the enum items, cut to the capacity of 4 atoms given";
}

// Follows one attribute through the tool commands: frozen at 7, changed to 9, set back to 7 and
// unfrozen. The label carries the frozen value in braces until the last step.
TEST_F(Inspector, AFrozenAttributeShowsItsFrozenValueInTheLabel) {
  t_object *thing = inside(obox("insptest"));
  object_attr_setlong(thing, gensym("second"), 7);
  ASSERT_NE(inspect({thing}), nullptr);
  // Freezing is offered only with objtype on.
  object_attr_setlong(insp(), gensym("objtype"), 1);
  t_attreditor *second = row("second");
  // Setting a tool cell's value runs the command of that index, as choosing it from the menu does.
  // The vector is a temporary, and its data lasts until the call returns.
  jdataview_setcellvalue(dv(), gensym("tool"), second, 1,
                         std::vector<t_atom>{[] {
                           t_atom a;
                           atom_setlong(&a, 5);  // "Freeze Attribute"
                           return a;
                         }()}
                             .data());
  EXPECT_EQ(text("name", second), "C Second {7}");
  t_jrgba c{};
  jdataview_getcelltextcolor(dv(), gensym("name"), second, &c);
  EXPECT_NEAR(c.red, 57 / 255., 1e-9);
  EXPECT_NEAR(c.blue, 157 / 255., 1e-9);
  // "Set to Frozen Value" is offered once the value leaves it; "Unfreeze" while frozen.
  EXPECT_FALSE(toolmenu(second)[2]);
  EXPECT_TRUE(toolmenu(second)[6]);
  object_attr_setlong(thing, gensym("second"), 9);
  EXPECT_TRUE(toolmenu(second)[2]);
  // The frozen value is written over the 9, and the attribute stays frozen until command 6.
  inspector_runtool(insp(), second, 2);
  EXPECT_EQ(value(thing, "second"), 7);
  inspector_runtool(insp(), second, 6);
  EXPECT_EQ(text("name", second), "C Second");
  EXPECT_FALSE(toolmenu(second)[6]);
}

TEST_F(Inspector, ValueCellsAskForTheComponentOfTheirStyle) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  // The styles "rgba", "onoff" and "enum" each have a component of their own. "level", "first" and
  // "title" share kind 2, and their options tell the float, the integer and the symbol apart.
  struct Case {
    const char *attr;
    t_atom_long kind, options;
  } const cases[] = {
      {"colour", 4, 0},  {"onoff", 1, 0},   {"mode", 5, 0},
      {"level", 2, 256}, {"first", 2, 512}, {"title", 2, 0},
  };
  t_object *value = jdataview_getnamedcolumn(dv(), gensym("value"));
  for (const Case &c : cases) {
    // Starts at -1, so that a call that leaves options unset fails the comparison with 0.
    t_atom_long options = -1;
    const t_atom_long kind =
        jdataview_getcellcomponent(dv(), jcolumn_getid(value), jdataview_row2id(dv(), row(c.attr)), &options);
    EXPECT_EQ(kind, c.kind) << c.attr;
    EXPECT_EQ(options, c.options) << c.attr;
  }
  // A disabled attribute: its component disabled, its label grey.
  object_attr_setdisabled(thing, gensym("first"), 1);
  t_atom_long options = 0;
  jdataview_getcellcomponent(dv(), jcolumn_getid(value), jdataview_row2id(dv(), row("first")), &options);
  EXPECT_EQ(options, 512 | JCOLUMN_DISABLED);
  t_jrgba c{};
  jdataview_getcelltextcolor(dv(), gensym("name"), row("first"), &c);
  EXPECT_NEAR(c.red, 0.6, 1e-9);
  // Names of class attributes are not edited; the tool cell is a command menu.
  t_object *name = jdataview_getnamedcolumn(dv(), gensym("name"));
  // Id 0 is the row "first", an attribute of the class.
  EXPECT_EQ(jdataview_getcellcomponent(dv(), jcolumn_getid(name), 0, &options), 0);
  t_object *tool = jdataview_getnamedcolumn(dv(), gensym("tool"));
  EXPECT_EQ(jdataview_getcellcomponent(dv(), jcolumn_getid(tool), 0, &options), 5);
  EXPECT_EQ(options, 13);
}

// The value the object has when the inspector is made, here 3, is what Revert goes back to. The
// attribute must therefore be set before inspect is called.
TEST_F(Inspector, RevertIsOfferedOnlyWhileTheValueDiffers) {
  t_object *thing = inside(obox("insptest"));
  object_attr_setlong(thing, gensym("first"), 3);
  ASSERT_NE(inspect({thing}), nullptr);
  t_attreditor *first = row("first");
  EXPECT_FALSE(toolmenu(first)[0]);
  t_atom a;
  atom_setlong(&a, 11);
  // A cell edit is a begin, any number of values and an end; the undo step spans the whole.
  jdataview_begincellchange(dv(), gensym("value"), first);
  jdataview_setcellvalue(dv(), gensym("value"), first, 1, &a);
  jdataview_endcellchange(dv(), gensym("value"), first);
  EXPECT_EQ(value(thing, "first"), 11);
  EXPECT_TRUE(toolmenu(first)[0]);
  // Runs the command with no cell edit open; with the value back at 3 the item is disabled again.
  inspector_runtool(insp(), first, 0);
  EXPECT_EQ(value(thing, "first"), 3);
  EXPECT_FALSE(toolmenu(first)[0]);
  EXPECT_FALSE(toolmenu(first)[5]) << "freezing is offered only with objtype";
}

TEST_F(Inspector, OneEditOfSeveralBoxesIsOneUndoableStep) {
  t_object *a = obox("insptest"), *b = obox("insptest");
  ASSERT_NE(inspect({a, b}, 1), nullptr);
  // The undo history is that of the patcher holding the inspected boxes, not of the window holding
  // the inspector.
  t_object *controller = jpatcher_get_controller(patcher);
  struct Case {
    const char *attr;
    bool objectrow;
    std::vector<t_object *> targets;
  } const cases[] = {{"hidden", false, {a, b}}, {"first", true, {inside(a), inside(b)}}};
  for (const Case &c : cases) {
    t_attreditor *r = row(c.attr, c.objectrow);
    ASSERT_NE(r, nullptr) << c.attr;
    t_atom on;
    atom_setlong(&on, 1);
    jdataview_begincellchange(dv(), gensym("value"), r);
    jdataview_setcellvalue(dv(), gensym("value"), r, 1, &on);
    jdataview_endcellchange(dv(), gensym("value"), r);
    for (t_object *o : c.targets) EXPECT_EQ(value(o, c.attr), 1) << c.attr;
    // Asserted first, as there would be no step to undo.
    ASSERT_NE(jpatchercontroller_topundoname(controller), nullptr);
    EXPECT_STREQ(jpatchercontroller_topundoname(controller), "Attribute Change");
    // A single undo has to bring both targets back to 0, which it could not if each box had a step
    // of its own. It also leaves the next case starting from the same state.
    jpatchercontroller_undo(controller);
    for (t_object *o : c.targets) EXPECT_EQ(value(o, c.attr), 0) << c.attr << " after undo";
  }
  EXPECT_EQ(value(a, "editactive"), 0) << "the edit mark is cleared at the end";
}

// Whatever happens while a value is being edited (text pasted into the cell, a tool run from the
// menu, the inspector rebuilt), the edit's transaction is closed once and the boxes' edit mark
// cleared.
TEST_F(Inspector, AnEditInProgressEndsWithItsTransactionClosed) {
  // The ways an edit is interrupted: a paste into the cell, a tool command, and the inspector
  // going away before the edit ends.
  enum class During { PasteText, Revert, FreeInspector };
  for (During during : {During::PasteText, During::Revert, During::FreeInspector}) {
    SCOPED_TRACE(static_cast<int>(during));
    // No inspector is left on the old patcher's boxes here: the end of each round deletes it. The
    // last patcher made is freed by TearDown.
    object_free(patcher);  // each case with an undo history of its own
    patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    t_object *box = obox("insptest");
    // Set before the inspector is made, so that Revert has 3 to go back to.
    object_attr_setlong(inside(box), gensym("first"), 3);
    ASSERT_NE(inspect({box}, 1), nullptr);
    t_object *controller = jpatcher_get_controller(patcher);
    t_attreditor *first = row("first", true);
    ASSERT_NE(first, nullptr);
    t_atom a;
    atom_setlong(&a, 11);
    jdataview_begincellchange(dv(), gensym("value"), first);
    // The mark sits on the box, although the edited attribute belongs to the object inside.
    EXPECT_EQ(value(box, "editactive"), 1);
    jdataview_setcellvalue(dv(), gensym("value"), first, 1, &a);
    if (during == During::PasteText) {
      auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
      ASSERT_NE(cb, nullptr);
      const char *text = "12";
      // The 2 is the length of the text in bytes. The numbers are cast to pointers because
      // object_method passes its arguments pointer-sized.
      object_method(cb, gensym("setdata"), reinterpret_cast<void *>(static_cast<t_ptr_int>(2)),
                    reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), text);
      object_free(cb);
      // Only how the edit ends is checked for this case, not the value it leaves.
      inspector_pasteattribute(insp(), first);
    } else if (during == During::Revert) {
      // Runs between the begin and the end of the edit, so it must get on with the transaction
      // already open.
      inspector_runtool(insp(), first, 0);
      EXPECT_EQ(value(inside(box), "first"), 3);
    }
    if (during == During::FreeInspector) {
      // The data view goes with the inspector, so no end of the edit can follow; freeing has to
      // close the transaction itself.
      jpatcher_deleteobj(window, inspector);
      inspector = nullptr;
    } else {
      // The table still reports the end of its edit after a paste or a revert. If the transaction
      // was closed by then, this must not close another.
      jdataview_endcellchange(dv(), gensym("value"), first);
    }
    EXPECT_EQ(jpatchercontroller_toptransaction(controller), nullptr) << "no transaction is left open";
    EXPECT_EQ(value(box, "editactive"), 0);
    const char *undo = jpatchercontroller_topundoname(controller);
    // In each of the three cases the change is left as a named step that can be undone.
    EXPECT_STREQ(undo ? undo : "", "Attribute Change");
    // Deleted before the next round frees the patcher with the inspected box.
    if (inspector) jpatcher_deleteobj(window, inspector);
    inspector = nullptr;
  }
}

// The row's editor outlives the renaming: the pointer taken here is found again under "answer",
// with the value 42 moved to the new name.
TEST_F(Inspector, AddedAttributesAreNumberedAndKeepTheirValueWhenRenamed) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  EXPECT_EQ(inspector_addattr(insp()), gensym("untitled_attr_1"));
  EXPECT_EQ(inspector_addattr(insp()), gensym("untitled_attr_2"));
  t_attreditor *added = row("untitled_attr_1");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(jdataview_row2id(dv(), added) >= 0, true);
  t_atom_long options = 0;
  t_object *name = jdataview_getnamedcolumn(dv(), gensym("name"));
  // The name cell of an added attribute can be edited, unlike that of a class attribute, for which
  // the component is 0.
  EXPECT_EQ(jdataview_getcellcomponent(dv(), jcolumn_getid(name), jdataview_row2id(dv(), added), &options),
            2);
  EXPECT_EQ(options, 1);
  object_attr_setlong(thing, gensym("untitled_attr_1"), 42);
  t_atom s;
  // A name the object has already, even one it does not show, is refused: nothing is hidden or lost.
  atom_setsym(&s, gensym("secret"));
  jdataview_setcellvalue(dv(), gensym("name"), added, 1, &s);
  EXPECT_EQ(row("untitled_attr_1"), added);
  EXPECT_EQ(value(thing, "untitled_attr_1"), 42);
  // Had the renaming gone through, an attribute of the object would stand before the class's one
  // of the same name, and this write would miss the field.
  object_attr_setlong(thing, gensym("secret"), 5);
  EXPECT_EQ(reinterpret_cast<Thing *>(thing)->secret, 5) << "the class's attribute still sets its field";
  atom_setsym(&s, gensym("answer"));
  jdataview_setcellvalue(dv(), gensym("name"), added, 1, &s);
  EXPECT_EQ(row("untitled_attr_1"), nullptr);
  EXPECT_EQ(row("answer"), added);
  // Renamed, not copied: the object no longer has the old name.
  EXPECT_EQ(object_attr_get(thing, gensym("untitled_attr_1")), nullptr);
  EXPECT_EQ(value(thing, "answer"), 42);
  EXPECT_EQ(text("value", added), "42");
  // Takes the attribute off the object as well as its row off the table; added is not used after
  // this.
  inspector_removeattr(insp(), added);
  EXPECT_EQ(row("answer"), nullptr);
  EXPECT_EQ(object_attr_get(thing, gensym("answer")), nullptr);
}

// Choosing a category filters the rows and keeps their sorting, so each list is a run out of
// kThingRows.
TEST_F(Inspector, ACategoryShowsItsRowsInOrder) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  inspector_selectcategory(insp(), gensym("Behavior"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"first", "second", "third", "minusone", "minustwo"}));
  inspector_selectcategory(insp(), gensym("Value"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"level", "mode"}));
  inspector_selectcategory(insp(), gensym("insptest"));
  EXPECT_EQ(rows(), kThingRows) << "the class name shows every row of its objects";
  // The rows are narrowed first; after the class name they were complete already, and choosing
  // "All" would show no change.
  inspector_selectcategory(insp(), gensym("Value"));
  inspector_selectcategory(insp(), gensym("All"));
  EXPECT_EQ(rows(), kThingRows);
  // The choice is kept for the class and on the single inspectee.
  EXPECT_EQ(inspector_tabforclass(gensym("insptest")), gensym("All"));
  EXPECT_EQ(object_obex_lookup_symbol(thing, gensym("inspector_tab")), gensym("All"));
}

// The attributes are set on the inspector box and read back from its data view, so each check
// covers the passing on from one to the other.
TEST_F(Inspector, TheTableFollowsTheBoxsFontAndColours) {
  ASSERT_NE(inspect({inside(obox("insptest"))}), nullptr);
  object_attr_setsym(insp(), gensym("fontname"), gensym("Courier"));
  object_attr_setfloat(insp(), gensym("fontsize"), 17);
  EXPECT_EQ(jdataview_getfontname(dv()), gensym("Courier"));
  EXPECT_EQ(jdataview_getfontsize(dv()), 17);
  // The box's background becomes the first row colour; green is compared because it differs from
  // the other parts.
  object_attr_setparse(inspector, gensym("brgba"), "0.5 0.4 0.3 1.");
  t_jrgba c{};
  jdataview_getrowcolor1(dv(), &c);
  EXPECT_NEAR(c.green, 0.4, 1e-6);
  object_attr_setlong(insp(), gensym("top_inset"), 2);
  t_atom_long top = 0, bottom = -1;
  jdataview_getrowinset(dv(), &top, &bottom);
  EXPECT_EQ(top, 2);
  EXPECT_EQ(bottom, 0);
  object_attr_setfloat(insp(), gensym("name_width"), 222);
  EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv(), gensym("name"))), 222);
  // Numbers past a window's width, below 0 or none at all give a width a column can have.
  for (const auto &[v, width] : {std::pair{1e30, 32767}, {-1e30, 0}, {std::nan(""), 0}, {HUGE_VAL, 32767}}) {
    // Converting a double that an integer cannot hold is undefined in C++, so the width must be
    // limited before it is converted: 1e30 and infinity end at 32767, -1e30 and a NaN at 0.
    object_attr_setfloat(insp(), gensym("name_width"), v);
    EXPECT_EQ(jcolumn_getwidth(jdataview_getnamedcolumn(dv(), gensym("name"))), width) << v;
  }
}

// The argument before the colour picks the stripe, 0 or 1. With category colours on, a category
// has two shades, such as a green of 227 and of 218 for "Behavior".
TEST_F(Inspector, CategoryColoursStripeTheRows) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  t_jrgba c{};
  jdataview_getcellcolor(dv(), gensym("value"), row("first"), 1, &c);
  EXPECT_EQ(c.red, insp()->rowcolor2.red) << "without category colours the box's stripes";
  object_attr_setlong(insp(), gensym("catcolors"), 1);
  jdataview_getcellcolor(dv(), gensym("value"), row("first"), 1, &c);  // "Behavior": index 2
  EXPECT_NEAR(c.green, 218 / 255., 1e-9);
  jdataview_getcellcolor(dv(), gensym("value"), row("first"), 0, &c);
  EXPECT_NEAR(c.green, 227 / 255., 1e-9);
  // A row without a category still gets a colour.
  jdataview_getcellcolor(dv(), gensym("value"), row("title"), 1, &c);
  EXPECT_NEAR(c.red, 0.94, 1e-9);
  jdataview_getcellcolor(dv(), gensym("value"), row("level"), 0, &c);  // "Value" has no index: 31
  EXPECT_EQ(c.red, 1.0);
}

// Both inspectees are in one patcher, and deleting one box must take it out of the inspector's
// lists before they are read again.
TEST_F(Inspector, AFreedInspecteeEmptiesTheTable) {
  t_object *a = obox("insptest"), *b = obox("insptest");
  // Only b has a 5, so the text read at the end shows that the rows have let go of a.
  object_attr_setlong(inside(b), gensym("first"), 5);
  ASSERT_NE(inspect({a, b}), nullptr);
  ASSERT_GT(jdataview_getnumrows(dv()), 0);
  jpatcher_deleteobj(patcher, a);
  // The table has no rows, yet row still finds the editors, each now with the one object left.
  EXPECT_EQ(jdataview_getnumrows(dv()), 0);
  EXPECT_EQ(insp()->inspectees->count, 1);
  // The list of boxes and the list of the objects inside them each lose their entry.
  EXPECT_EQ(insp()->inner->count, 1);
  EXPECT_EQ(row("first", true)->list->count, 1);
  EXPECT_EQ(text("value", row("first", true)), "5") << "the rows read the objects left";
}

TEST_F(Inspector, CluesNameTheAttributeAndItsDescription) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  struct Clue {
    // Copies, so that the results can be compared after the next call.
    std::string head, text;
    char reference;
  };
  // Asks the inspector for the clue of a cell. The texts start null and come back as empty strings
  // if they stay so; the flags start at -1, so that one left unset fails its check.
  auto clue = [this](const char *column, t_attreditor *r) {
    char *head = nullptr, *text = nullptr;
    char reference = -1, second = -1;
    object_method(insp(), gensym("cell_clue"), gensym(column), r, &head, &text, &reference, &second);
    EXPECT_EQ(second, 0);
    return Clue{head ? head : "", text ? text : "", reference};
  };
  Clue c = clue("tool", row("first"));
  // The tool cell's clue does not depend on the row: a fixed pair of names, to be looked up
  // (reference 1).
  EXPECT_EQ(c.head, "inspector");
  EXPECT_EQ(c.text, "toolcell");
  EXPECT_EQ(c.reference, 1);
  c = clue("value", row("first"));
  // The name and value cells give text to show as it is (reference 0): the label, and a stock
  // sentence where no description is found.
  EXPECT_EQ(c.head, "E First");
  EXPECT_EQ(c.text, "No reference description available");
  EXPECT_EQ(c.reference, 0);
  object_attr_setsym(insp(), gensym("clueclass"), gensym("yol"));
  object_attr_setlong(insp(), gensym("cluelookupattr"), 1);
  // With a class named and the lookup switched on, the same row gives the class and the
  // attribute's own name in place of the label and the sentence.
  c = clue("name", row("first"));
  EXPECT_EQ(c.head, "yol");
  EXPECT_EQ(c.text, "first");
  EXPECT_EQ(c.reference, 1);
}

// The metadata is changed on the object while the inspector shows it; nothing here asks for a
// rebuild, so the inspector has to follow by itself.
TEST_F(Inspector, AnAttributeMadeInvisibleLosesItsRowAndGetsItBack) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  object_attr_setinvisible(thing, gensym("level"), 1);
  EXPECT_EQ(row("level"), nullptr);
  // The table is read too, since a row could be gone from the lookup and still be displayed.
  const std::vector<std::string> shown = rows();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "level"), 0);
  object_attr_setinvisible(thing, gensym("level"), 0);
  // Looked up again by name: the row need not be the same editor as before.
  ASSERT_NE(row("level"), nullptr);
  EXPECT_GE(jdataview_row2id(dv(), row("level")), 0);
}

// A parameter's attributes are not shown while its parameter is switched off.
struct Param {
  // First for the same reason as in Thing: the object is allocated as a Param and inspected
  // through its header.
  t_object ob;
  void *obex;
  t_atom_long enable, range, plain;
};
// Made at the first call and kept. The class is in CLASS_NOBOX, as its objects come straight from
// object_alloc and not from box text.
t_class *param_class() {
  static t_class *c = [] {
    t_class *k = class_new("inspparam", nullptr, nullptr, sizeof(Param), nullptr, 0);
    class_obexoffset_set(k, static_cast<t_atom_long>(offsetof(Param, obex)));
    const struct {
      const char *name;
      size_t offset;
    } attrs[] = {{"parameter_enable", offsetof(Param, enable)},
                 {"range", offsetof(Param, range)},
                 {"plain", offsetof(Param, plain)}};
    // "plain" gets no category below, which makes it the row that stays whatever the switch says.
    for (const auto &a : attrs)
      class_addattr(k, attr_offset_new(a.name, gensym("long"), 0, nullptr, nullptr, a.offset));
    class_attr_addattr_parse(k, "parameter_enable", "category", gensym("symbol"), 0, "Parameter");
    class_attr_addattr_parse(k, "range", "category", gensym("symbol"), 0, "Parameter");
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Starts with the switch at 0: "range" shares the category of "parameter_enable" and is left out,
// while the switch itself stays visible so that it can be turned on.
TEST_F(Inspector, ASwitchedOffParameterHidesItsAttributes) {
  auto *p = static_cast<Param *>(object_alloc(param_class()));
  ASSERT_NE(inspect({&p->ob}), nullptr);
  inspector_selectcategory(insp(), gensym("All"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"parameter_enable", "plain"}));
  // Written straight into the field, which tells nobody, so the category is chosen again to build
  // the rows anew.
  p->enable = 1;
  inspector_selectcategory(insp(), gensym("All"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"parameter_enable", "range", "plain"}));
  // The object belongs to the test and is freed below, so the inspector that lists it goes first.
  jpatcher_deleteobj(window, inspector);
  inspector = nullptr;
  object_free(&p->ob);
}

// What the clipboard holds comes from outside: only an "attributes" dictionary with a value that
// fits changes the attribute, anything else leaves it.
TEST_F(Inspector, PastingTakesOnlyAnAttributeThatFits) {
  t_object *thing = inside(obox("insptest"));
  ASSERT_NE(inspect({thing}), nullptr);
  t_attreditor *first = row("first");
  // The refusals go from no dictionary at all to entries that do not suit a single integer: a list
  // of three and a nested dictionary. The name need not match, as "anything" shows.
  struct Case {
    const char *clipboard;
    t_atom_long expected;
  } const cases[] = {
      {"just text", 4},
      {"{\"attributes\": ", 4},                         // cut short
      {"{\"attributes\": 5}", 4},                       // not a dictionary
      {"{\"attributes\": {}}", 4},                      // nothing in it
      {"{\"attributes\": {\"other\": [1, 2, 3]}}", 4},  // nothing that fits
      {"{\"attributes\": {\"first\": {\"deep\": 1}}}", 4},
      {"{\"attributes\": {\"first\": 12}}", 12},
      {"{\"attributes\": {\"anything\": 13}}", 13},  // the first entry that fits
  };
  for (const Case &c : cases) {
    // Set to 4 before each case, a number no accepted text holds, so that 4 afterwards means the
    // paste changed nothing.
    object_attr_setlong(thing, gensym("first"), 4);
    auto *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
    ASSERT_NE(cb, nullptr);
    // The length is in bytes and leaves out the terminator.
    object_method(cb, gensym("setdata"),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(std::strlen(c.clipboard))),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), c.clipboard);
    object_free(cb);
    inspector_pasteattribute(insp(), first);
    EXPECT_EQ(value(thing, "first"), c.expected) << c.clipboard;
    // A refused paste must not leave an edit open either.
    EXPECT_EQ(insp()->inchange, 0);
  }
  // What was copied pastes back.
  object_attr_setlong(thing, gensym("first"), 21);
  inspector_copyattribute(first);
  // Changed between copying and pasting, so that the 21 can come only from the clipboard.
  object_attr_setlong(thing, gensym("first"), 1);
  inspector_pasteattribute(insp(), first);
  EXPECT_EQ(value(thing, "first"), 21);
}

// A dragged row is the row's editor; dropped, it sets its attribute by message ("name $1"), and an
// object box's own attributes are sent to the box.
TEST_F(Inspector, ARowIsDraggedAsItsAttribute) {
  t_object *box = obox("insptest");
  ASSERT_NE(inspect({box}), nullptr);
  t_attreditor *first = row("first", true), *varname = row("varname");
  // The editor itself is the dragged object, so the methods below are called on the row.
  EXPECT_EQ(jdataview_getrowobject(dv(), first), &first->ob);
  EXPECT_EQ(object_attr_getsym(first, gensym("dragrole")), gensym("attribute"));
  EXPECT_EQ(object_method(first, gensym("getmsgname")), gensym("first"));
  // Starts at -1, so that each answer is seen to be written: 1 for the box's own "varname", 0 for
  // the inner object's "first".
  t_atom_long flag = -1;
  object_method(varname, gensym("sendboxattr"), &flag);
  EXPECT_EQ(flag, 1);
  object_method(first, gensym("sendboxattr"), &flag);
  EXPECT_EQ(flag, 0);
  // The window patcher has been given no "droprole", so the drop does nothing and returns null.
  EXPECT_EQ(object_method(first, gensym("dropaction"), window, nullptr, 0.0, 0.0), nullptr)
      << "a target without a drop role takes nothing";
}

// Dropped into a patcher, a row makes the message box that sets its attribute: by the message the
// attribute names ("bordercolor" for an object box's "color"), its text kept whole whatever the name.
TEST_F(Inspector, ADroppedRowMakesTheMessageThatSetsItsAttribute) {
  t_object *box = obox("insptest");
  ASSERT_NE(inspect({box}), nullptr);
  t_object *target = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 0, nullptr));
  ASSERT_NE(target, nullptr);
  // The role is added to this one patcher as an attribute of its own and must be there before the
  // drop, which is declined without it.
  t_object *role = attribute_new("droprole", gensym("symbol"), 0, nullptr, nullptr);
  ASSERT_EQ(object_addattr(target, role), 0);
  object_attr_setsym(target, gensym("droprole"), gensym("patcher"));
  // The pointer stays good through the renaming below, as the row keeps its editor.
  t_attreditor *added = row(inspector_addattr(insp())->s_name);
  t_atom quote;
  // A quote inside the name would end the text early if it were put unescaped into the quoted text
  // a box is made from.
  atom_setsym(&quote, gensym("say\"it"));
  jdataview_setcellvalue(dv(), gensym("name"), added, 1, &quote);
  struct Case {
    t_attreditor *row;
    const char *text;
  } const cases[] = {{row("color"), "bordercolor $1"}, {added, "say\"it $1"}};
  for (const Case &c : cases) {
    ASSERT_NE(c.row, nullptr) << c.text;
    EXPECT_NE(object_method(c.row, gensym("dropaction"), target, nullptr, 10.0, 10.0), nullptr);
    std::vector<std::string> texts;  // the boxes' texts (the message class may be missing here)
    // Walks every box of the target, passing over those without a text.
    for (t_object *b = jpatcher_get_firstobject(target); b; b = jbox_get_nextobject(b))
      if (t_symbol *text = object_attr_getsym(b, gensym("text"))) texts.emplace_back(text->s_name);
    // The boxes of earlier drops stay, so one is expected after the first case and two after the
    // second.
    ASSERT_EQ(texts.size(), static_cast<size_t>(&c - cases + 1)) << "one box for each drop";
    // Searched for, so that the test does not depend on where in the patcher's order a new box
    // goes.
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end()) << c.text;
  }
  // The test's own patcher, unknown to TearDown; the message boxes go with it.
  object_free(target);
}

}  // namespace
}  // namespace insptest
