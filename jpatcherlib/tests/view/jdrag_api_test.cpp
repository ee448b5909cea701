// The drag-and-drop functions of the plug-in interface through the API framework, as plug-ins
// reach them: each of the eleven is bound to the real function.
#include "bundle_internal.h"
#include "graphics/api_fixture.h"
#include "view/box_fixture.h"
#include "view/drag_testclass.h"
#include "yol/jdrag.h"
#include "yol/jpatcher.h"

namespace {

using graphicstest::api;
using namespace dragtest;

// Looks up eleven drag functions by name through the loaded framework and calls each one on a real
// drag object, so a name bound to a placeholder shows up in a wrong result or in the console. The
// drag is built and inspected with direct calls, and both ways work on the same object. The calls
// build on each other: a source, then actions, then a drop that gives the location, then new boxes
// in the view.
class JdragApi : public boxtest::BoxFixture {};

TEST_F(JdragApi, TheElevenFunctionsAreBound) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  jdrag_initclass();
  register_classes();
  yoltest::StandinView *v = makeView();
  t_object *anchor = testbox(100, 100, 40, 20);
  // In a locked patcher a box offers only to read the item, so the patcher is unlocked to get the
  // connect action expected below.
  reinterpret_cast<t_jpatcher *>(patcher)->p_locked = 0;
  Item *item = make_item("noise.txt", "file");
  t_jdrag *d = jdrag_new();
  jdrag_addsource(d, &item->ob, nullptr);

  // The lookup goes by name alone, so the function type written here decides how the arguments are
  // passed and has to match the real function.
  auto add = api<void (*)(t_jdrag *, t_object *, t_symbol *, const char *, void *)>("jdrag_add");
  auto box_add = api<void (*)(t_jdrag *, t_object *, t_symbol *)>("jdrag_box_add");
  auto object_add = api<void (*)(t_jdrag *, t_object *, t_symbol *)>("jdrag_object_add");
  auto getobject = api<t_object *(*)(t_jdrag *, t_atom_long)>("jdrag_getobject");
  auto getitemstring =
      api<const char *(*)(t_jdrag *, t_atom_long, t_atom_long, t_atom_long)>("jdrag_getitemstring");
  auto matchdragrole = api<t_atom_long (*)(t_jdrag *, t_symbol *, t_atom_long)>("jdrag_matchdragrole");
  auto getlocation = api<void (*)(t_jdrag *, t_atom_long, double *, double *)>("jdrag_getlocation");
  auto setboxlocation = api<void (*)(t_jdrag *, t_object *)>("jdrag_setboxlocation");
  auto createobject = api<t_object *(*)(t_jdrag *, t_object *, t_dictionary *)>("jdrag_createobject");
  auto createnewobj =
      api<t_object *(*)(t_jdrag *, t_object *, const char *, const char *)>("jdrag_createnewobj");
  auto createmessage =
      api<t_object *(*)(t_jdrag *, t_object *, t_symbol *, t_atom_long, t_atom *)>("jdrag_createmessage");

  add(d, &item->ob, gensym("act_a"), "first", nullptr);
  box_add(d, anchor, gensym("read"));
  object_add(d, anchor, gensym("read"));
  // Stops the test here if actions are missing, since the next checks dereference actions 2 and 3.
  ASSERT_GE(jdrag_actioncount(d), 4);
  EXPECT_STREQ(jdrag_getaction(d, 2)->a_description,
               "Connect a message box containing 'read noise.txt' to this object");
  EXPECT_STREQ(jdrag_getaction(d, 3)->a_description, "Read noise.txt into this object");
  EXPECT_EQ(getobject(d, 0), &item->ob);
  EXPECT_STREQ(getitemstring(d, 0, 0, 0), "noise.txt");
  EXPECT_EQ(matchdragrole(d, gensym("file"), 0), 1);
  // The drop at 30.5, 60.5 is read back as 30 and 60, without the fractions.
  jdrag_process_drop(d, nullptr, &v->ob, gensym("dropaction"), 30.5, 60.5);
  double x = 0, y = 0;
  getlocation(d, 0, &x, &y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 60);
  setboxlocation(d, anchor);
  t_dictionary *box = dictionary_sprintf("@yolclass newobj @text \"+ 1\"");
  t_object *made = createobject(d, &v->ob, box);
  ASSERT_NE(made, nullptr);
  t_rect r = {};
  jbox_get_patching_rect(made, &r);
  EXPECT_EQ(r.y, 60);  // 40 above the anchor
  EXPECT_NE(createnewobj(d, &v->ob, "+", "2"), nullptr);
  EXPECT_NE(createmessage(d, &v->ob, gensym("bang"), 0, nullptr), nullptr);  // a placeholder here
  // This comes after all eleven calls, so a message from any of them is still caught.
  EXPECT_FALSE(console.contains("not implemented")) << ::testing::PrintToString(console.texts());
  object_free(d);
  object_free(item);
  // The lock goes back to 1 and the main bundle path is cleared, as the path was set outside the
  // fixture and would outlast this test.
  reinterpret_cast<t_jpatcher *>(patcher)->p_locked = 1;
  bundle_setmainpath(nullptr);
}

}  // namespace
