// Object prototypes without an "object-prototypes" folder: every lookup answers none, no class folder
// is made, nothing is posted, and "#XXX" still swallows its messages.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "files/path_internal.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_prototype.h"
#include "yol/ext_symbol.h"

namespace {

TEST(PrototypesWithoutAFolder, AnswerNoneAndMakeNoFolder) {
  path_init();
  yoltest::ConsoleCapture console;
  prototype_init5();
  prototype_init5();  // once
  t_symbol *c = gensym("toggle");
  EXPECT_EQ(prototype_count(c), 0);
  EXPECT_EQ(prototype_contains(c, gensym("big")), 0);
  short path = 7;
  t_atom_long n = 0;
  t_atom *av = nullptr;
  EXPECT_EQ(prototype_getlist(c, &path, &n, &av), -1);
  EXPECT_EQ(path, 7);
  t_dictionary *d = nullptr;
  EXPECT_EQ(prototype_getdictionary(nullptr, gensym("big"), &d), -1);
  t_binbuf *b = nullptr;
  EXPECT_EQ(prototype_getbinbuf(c, gensym("big"), &b), -1);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(prototype_getpath(c, 1), 0);
  prototype_updatelist(c);
  EXPECT_EQ(prototype_getpath(c, 0), 0);
  EXPECT_EQ(prototype_pathlookup(c, nullptr, nullptr, &path), -1);
  typedmess(gensym("#XXX")->s_thing, gensym("anything"), 0, nullptr);
  EXPECT_TRUE(console.texts().empty());
}

}  // namespace
