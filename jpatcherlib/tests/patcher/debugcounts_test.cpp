// The counts of live patchers and boxes reach the debug value object, and their byte counts only
// while it collects.
#include <string>

#include "patcher_helpers.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"

using namespace patchertest;

namespace {

// The stored value as a number; -1 when the object has none of that name.
long stored(const char *name) {
  t_object *x = gensym("yoldebug")->s_thing;
  if (!x || !object_attr_get(x, gensym(name))) return -1;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, gensym(name), &ac, &av);
  const long v = ac > 0 ? static_cast<long>(atom_getlong(av)) : -1;
  if (av) sysmem_freeptr(av);
  return v;
}

void enable(t_atom_long on) {
  t_atom a;
  atom_setlong(&a, on);
  typedmess(gensym("yoldebug")->s_thing, gensym("enabledebug"), 1, &a);
}

class DebugCounts : public PatcherDocFixture {};

TEST_F(DebugCounts, PatchersAndBoxesReportTheirCounts) {
  yoldebug_initclass();
  yoldebug_makeinstance();
  const long kept = stored("jpatcher_instances");  // none in a fresh process
  t_jpatcher *p = make();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(stored("jpatcher_instances"), kept);  // not collecting yet

  enable(1);
  t_jpatcher *q = make();
  const long patchers = stored("jpatcher_instances");
  EXPECT_GE(patchers, 2);
  EXPECT_GT(stored("jpatcher_bytecount"), 0);
  t_object *box = newobject_sprintf(&q->p_ob, "@yolclass newobj @text \"+ 1\" @patching_rect 10 10 40 22");
  ASSERT_NE(box, nullptr);
  const long boxes = stored("jbox_instances");
  const long bytes = stored("jbox_bytecount");
  EXPECT_GE(boxes, 1);
  EXPECT_GT(bytes, 0);

  enable(0);
  object_free(box);  // off again: nothing more is kept
  EXPECT_EQ(stored("jbox_instances"), boxes);
  enable(1);
  t_object *again = newobject_sprintf(&q->p_ob, "@yolclass newobj @text \"+ 2\" @patching_rect 10 40 40 22");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(stored("jbox_instances"), boxes);  // one freed, one made
  EXPECT_EQ(stored("jbox_bytecount"), bytes);
  enable(0);  // the process's debug object collects no more
}

}  // namespace
