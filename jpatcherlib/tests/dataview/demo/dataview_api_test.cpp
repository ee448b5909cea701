// The data view through the API framework, as plug-ins reach it: every data view and column name of
// the export list is bound to the kernel's function, and calls through the framework build a data
// view and answer as the kernel does.
#include <cstring>
#include <string>

#include "bundle_internal.h"
#include "graphics/api_fixture.h"
#include "macho/machoglue_internal.h"
#include "patcher_fixture.h"
#include "yol/ext_bundle.h"
#include "yol/ext_machoglue.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jdataview.h"

namespace {

using graphicstest::api;

class DataViewApi : public patchertest::PatcherFixture {};

TEST_F(DataViewApi, EveryDataViewAndColumnNameIsBoundToTheKernel) {
  int names = 0;
  for (const t_machoglue_entry &e : machoglue_entries) {
    const std::string name = machoglue_names[e.name];
    if (name.rfind("jdataview_", 0) != 0 && name.rfind("jcolumn_", 0) != 0) continue;
    ++names;
    EXPECT_EQ(e.implemented, 1) << name;
  }
  EXPECT_EQ(names, 79);
}

TEST_F(DataViewApi, CallsThroughTheFrameworkReachTheDataView) {
  bundle_setmainpath(YOL_TEST_APP_BUNDLE);
  machoglue_init();
  ASSERT_NE(machoglue_framework(), nullptr);
  console.clear();
  t_object *dv = api<t_object *(*)(void)>("jdataview_new")();
  ASSERT_NE(dv, nullptr);
  auto addcolumn = api<t_object *(*)(t_object *, t_symbol *, t_symbol *, t_atom_long)>("jdataview_addcolumn");
  t_object *b = addcolumn(dv, gensym("b"), nullptr, 1);
  t_object *a = addcolumn(dv, gensym("a"), gensym("b"), 1);
  EXPECT_EQ(api<t_object *(*)(t_object *, t_atom_long)>("jdataview_getnthcolumn")(dv, 0), a);
  EXPECT_EQ(api<t_atom_long (*)(t_object *)>("jdataview_getnumcolumns")(dv), 2);
  api<void (*)(t_object *, t_atom_long)>("jcolumn_setwidth")(b, 90);
  EXPECT_EQ(jcolumn_getwidth(b), 90);
  void *rows[] = {&dv, &a, &b};
  api<void (*)(t_object *, t_atom_long, void **)>("jdataview_addrows")(dv, 3, rows);
  EXPECT_EQ(api<t_atom_long (*)(t_object *, void *)>("jdataview_row2id")(dv, &b), 2);
  api<void (*)(t_object *, double)>("jdataview_setfontsize")(dv, 11.5);
  EXPECT_EQ(api<double (*)(t_object *)>("jdataview_getfontsize")(dv), 11.5);
  object_free(dv);
  EXPECT_EQ(console.count(), 0u);  // no "not implemented"
  bundle_setmainpath(nullptr);
}

}  // namespace
