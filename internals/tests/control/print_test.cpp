// print: what it posts, and the name the console shows for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/console.h"
#include "test_atoms.h"
#include "typed_fixture.h"
#include "yol/ext_internals.h"
#include "yol/ext_mess.h"

namespace {

// Objects made here are entered in the fixture's made_ list, so the tests don't free them
// themselves.
struct PrintTest : internalstest::TypedFixture {
  static void SetUpTestSuite() { internals_init(); }
  t_object *make(const char *text) {
    t_object *x = typed(text);
    made_.push_back(x);
    return x;
  }
};

TEST_F(PrintTest, PostsEachKindOfMessageUnderItsName) {
  t_object *p = make("print foo");
  ASSERT_TRUE(p);
  // Capturing starts once the object exists, so the list below holds only what the six messages
  // post.
  yoltest::ConsoleCapture console;
  typedmess(p, gensym("bang"), 0, nullptr);
  t_atom a[3];
  atom_setlong(&a[0], 7);
  typedmess(p, gensym("int"), 1, a);
  atom_setfloat(&a[0], 2.5);
  typedmess(p, gensym("float"), 1, a);
  atom_setlong(&a[0], 1);
  atom_setfloat(&a[1], 2.5);
  atom_setsym(&a[2], gensym("x"));
  typedmess(p, gensym("list"), 3, a);
  atom_setlong(&a[0], 1);
  atom_setlong(&a[1], 2);
  typedmess(p, gensym("bar"), 2, a);
  typedmess(p, gensym("alone"), 0, nullptr);
  // "int", "float" and "list" post their values without the selector, while other names come
  // first, as in "bar 1 2". A lone float has six decimals, but inside a list the same 2.5 is
  // written short.
  EXPECT_EQ(console.texts(),
            (std::vector<std::string>{"bang", "7", "2.500000", "1 2.5 x", "bar 1 2", "alone"}));
  for (const auto &line : console.lines()) EXPECT_EQ(line.object, p);
  EXPECT_STREQ(console_objectname(p), "foo");
}

TEST_F(PrintTest, ConsoleNameOfNumbersAndTheDefault) {
  // The argument here is a number, not a symbol, and still has to come back as text.
  EXPECT_STREQ(console_objectname(make("print 7")), "7");
  EXPECT_STREQ(console_objectname(make("print")), "print");  // the console's default: the class name
}

}  // namespace
