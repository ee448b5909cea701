// The About window's object without a display: the patcher's attribute text for a work area, the
// patcher it builds (locked, titled with one blank, the version comment and no picture where the
// search path has none), one object for the program whose patcher is built again once freed, and
// its answers to the menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "obj/selectorcall.h"
#include "patcher_fixture.h"
#include "sysabout.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

namespace {

class About : public patchertest::PatcherFixture {};

TEST_F(About, ThePatcherIsCentredOnTheWorkArea) {
  struct Case {
    t_rect work;
    const char *text;
  } cases[] = {
      {{0, 20, 800, 580}, "@defrect 115.000000 67.000000 570.000000 486.000000"},
      {{0, 0, 400, 300}, "@defrect -85.000000 -93.000000 570.000000 486.000000"},  // smaller than the window
      {{}, "@defrect -285.000000 -243.000000 570.000000 486.000000"},              // no display
  };
  for (const Case &c : cases) {
    char text[256];
    sysabout_attrtext(&c.work, text, sizeof text);
    EXPECT_EQ(std::string(text), std::string(c.text) + " @presentation 0 @noedit 1 @toolbarid \"\"");
  }
}

std::vector<std::string> box_classes(t_object *patcher) {
  std::vector<std::string> out;
  for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
    out.push_back(jbox_get_yolclass(b)->s_name);
  return out;
}

TEST_F(About, OneObjectShowsAPatcherBuiltAgainOnceItWasFreed) {
  EXPECT_EQ(sysabout_get(), nullptr);
  sysabout_show(1);
  t_sysabout *about = sysabout_get();
  ASSERT_NE(about, nullptr);
  auto *first = reinterpret_cast<t_object *>(about->patcher);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(object_attr_getsym(first, gensym("title")), gensym(" "));
  EXPECT_EQ(object_attr_getchar(first, gensym("locked")), 1);
  // The version (none without the program's application object) and, without the picture on the
  // search path, nothing over it.
  EXPECT_EQ(box_classes(first), std::vector<std::string>{"comment"});

  sysabout_show(1);  // shown again: the same patcher
  EXPECT_EQ(sysabout_get(), about);
  EXPECT_EQ(reinterpret_cast<t_object *>(about->patcher), first);

  // Another object's "free" changes nothing; the patcher's own clears it, and the next show builds
  // a new one for the same object.
  t_atom none;
  atom_setlong(&none, 0);
  object_method(about, gensym("notify"), gensym("x"), gensym("free"), &none, nullptr);
  EXPECT_EQ(reinterpret_cast<t_object *>(about->patcher), first);
  object_free(first);
  EXPECT_EQ(about->patcher, nullptr);
  sysabout_show(1);
  EXPECT_EQ(sysabout_get(), about);
  EXPECT_NE(about->patcher, nullptr);

  // The menus ask it whether a command aimed at its window is enabled: handled, and no.
  t_atom_long handled = 0;
  method update = object_getmethod(about, gensym("updatecommand"));
  ASSERT_NE(update, nullptr);
  const t_atom_long enabled =
      selector_call<t_atom_long (*)(t_sysabout *, t_symbol *, t_atom_long *)>(update, about, gensym("copy"), &handled);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(enabled, 0);
}

}  // namespace
