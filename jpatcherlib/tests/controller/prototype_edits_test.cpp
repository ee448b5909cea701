// Object prototypes applied to boxes: a prototype of the current kind and one of the older text kind
// replace a box in one undo step named after the prototype; the prototype names of the selected
// box's class listed in a menu command. An object box's prototypes are those of its object's class
// (here "+").
#include "controller_fixture.h"
#include "files/path_internal.h"
#include "menus/menus_fixture.h"
#include "temp_tree.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_filetype.h"
#include "yol/ext_path.h"
#include "yol/ext_prototype.h"
#include "yol/jmenu.h"
#include "yol/jpatchercontroller.h"

namespace ctltest {
namespace {

yoltest::TempTree &tree() {
  static yoltest::TempTree t("yolprotoedit");
  return t;
}

class ApplyPrototype : public ControllerFixture {
 protected:
  static void SetUpTestSuite() {
    ControllerFixture::SetUpTestSuite();
    tree().dir("object-prototypes/+");
    tree().file(
        "object-prototypes/+/seven.yolproto",
        R"({"boxes": [{"box": {"yolclass": "newobj", "text": "+ 7", "patching_rect": [10, 10, 60, 22]}}]})");
    tree().file("object-prototypes/+/nine.txt", "#P newex 10 10 50 196617 + 9;\r");
    tree().file("object-prototypes/+/empty.txt", "\r");
    t_fsref ref;
    fsref_fromnative(&ref, tree().at().c_str());
    path_addpath(path_fromfsref(&ref), 1, 0);
    fileformat_add(gensym(".yolproto"), gensym("JSON"), 0, gensym(""), nullptr);  // as the program's files do
    prototype_init5();
  }
};

TEST_F(ApplyPrototype, ReplacesTheBoxInOneUndoStepNamedAfterThePrototype) {
  t_object *box = obox("+ 5", 100, 100);
  t_object *after = obox("* 2", 100, 150);
  cord(box, 0, after, 0);
  const std::string before = saved();
  struct Row {
    const char *prototype, *text;
  } const rows[] = {{"seven", "+ 7"}, {"nine", "+ 9"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.prototype);
    t_object *target = nth(0) == after ? nth(1) : nth(0);
    ASSERT_EQ(jpatchercontroller_applyboxprototype(c, target, gensym(r.prototype), 0), 0);
    EXPECT_EQ(undoname(), std::string("Apply Prototype (") + r.prototype + ")");
    EXPECT_EQ(nboxes(), 2);
    EXPECT_EQ(ncords(), 1);  // the cord goes on from the new box
    EXPECT_NE(saved().find(std::string("\"text\" : \"") + r.text + "\""), std::string::npos) << saved();
    object_method(c, gensym("undo"));
    EXPECT_EQ(saved(), before) << diff(saved(), before);
    box = nth(0) == after ? nth(1) : nth(0);
  }
  // No such prototype, one that gives no box: nothing happens.
  const t_atom_long steps = undos();
  EXPECT_EQ(jpatchercontroller_applyboxprototype(c, box, gensym("nosuch"), 0), -1);
  EXPECT_EQ(jpatchercontroller_applyboxprototype(c, box, gensym("empty"), 0), -1);
  EXPECT_EQ(undos(), steps);
  EXPECT_EQ(saved(), before);
}

TEST_F(ApplyPrototype, TheSelectedBoxsClassListsItsPrototypes) {
  jmenu_init();
  menutest::Bound owner;
  t_jcommand *command = menutest::MenuTest::cmd("ap_listprototypes", "Prototypes", "window", 0, "",
                                                "listprototypes", "ap_nolister");
  t_jmenu *m = menutest::MenuTest::menu("ap_menu", {"ap_listprototypes"});
  t_object *other = obox("- 1", 10, 10);
  t_object *box = obox("+ 5", 100, 100);  // before the other in the box list
  yoltest::RecordingView *v = use_view();
  linklist_append(jp()->p_views, v);
  EXPECT_EQ(patcher_firstselected(p), nullptr);
  EXPECT_EQ(patcher_listprototypes(p, m, command), 0);
  EXPECT_EQ(menutest::MenuTest::texts(m->native), std::vector<std::string>{});  // no selection: cleared
  t_atom sel[2] = {O(box), O(other)};
  object_attr_setvalueof(&v->ob, gensym("selectedboxes"), 2, sel);
  EXPECT_EQ(patcher_firstselected(p), box);  // the first in the box list
  EXPECT_EQ(patcher_listprototypes(p, m, command), 0);
  std::vector<std::string> names = menutest::MenuTest::texts(m->native);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"empty", "nine", "seven"}));
  EXPECT_EQ(object_attr_getsym(command, gensym("classname")), gensym("+"));
  EXPECT_EQ(prototype_enumerate(gensym("nosuchclass"), m, command), -1);
  linklist_chuckobject(jp()->p_views, v);
}

}  // namespace
}  // namespace ctltest
