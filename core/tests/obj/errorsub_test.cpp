// Error subscribers, the "error" object, and the calls kept from the older interface.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "obj/obex_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_errorsub.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {

using yoltest::ConsoleCapture;

// Drives the error reporting calls and checks what reaches subscribed objects. The recording
// handler turns a received message into text in g_got, and the tests compare that text after
// calling error or object_error, with console output captured alongside. The log and the flags are
// globals shared by handler and tests, so the fixture empties the log before a test starts, and a
// test unsubscribes a recorder before freeing it. The last test needs no subscriber: it checks the
// older calls by their return values, output arguments and posted texts.
struct Rec {
  t_object ob;
};

std::vector<std::string> g_got;
short g_lockout_seen = 0;

// Writes one space before each atom and none before the selector, so the spaces in the result
// count the atoms as long as no symbol holds a space. Floats go through std::to_string and get six
// decimals: 2.5 becomes "2.500000", while the integer 3 stays "3".
std::string atoms_text(t_symbol *s, t_atom_long argc, const t_atom *argv) {
  std::string t = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    t += " ";
    switch (argv[i].a_type) {
      case A_LONG: t += std::to_string(argv[i].a_w.w_long); break;
      case A_FLOAT: t += std::to_string(argv[i].a_w.w_float); break;
      case A_SYM: t += argv[i].a_w.w_sym->s_name; break;
      default: t += "?"; break;
    }
  }
  return t;
}

// While true, the handler raises an error of its own. SetUp does not reset it, so a test that sets
// it must clear it again.
bool g_echo = false;

void *rec_anything(Rec *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_got.push_back(atoms_text(s, argc, argv));
  if (g_echo) error("echo");  // an error raised while handling one
  // lockout_set returns the previous value, so setting 1 and then putting the old value back reads
  // the state without changing it.
  g_lockout_seen = lockout_set(1);
  lockout_set(g_lockout_seen);
  return nullptr;
}

// Registered classes outlast a single test, so the name is looked up first and a class is built
// only once per name. The name matters to the tests, because object_error puts it in front of its
// text, as in "foo: bad value 3".
t_class *rec_class(const char *name) {
  t_class *c = class_findbyname(gensym("nobox"), gensym(name));
  if (c) return c;
  c = class_new(name, nullptr, nullptr, sizeof(Rec), nullptr, 0);
  // Both selectors lead to the same handler, so "error" messages and ones with no method of their
  // own are logged alike.
  class_addmethod(c, yol_method(rec_anything), "anything", A_GIMME, 0);
  class_addmethod(c, yol_method(rec_anything), "error", A_GIMME, 0);
  class_register(gensym("nobox"), c);
  return c;
}

t_object *make_rec(const char *name) { return static_cast<t_object *>(object_alloc(rec_class(name))); }

// The layout of the "error" object: its outlet comes right after the header.
struct ErrorObj {
  t_object ob;
  void *outlet;
  t_atom_long listening;
};

// Creates the object by name with one integer argument, which sets whether it starts out
// listening: 0 is off, and 5 turns it on.
t_object *make_error(t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  return static_cast<t_object *>(newinstance(gensym("error"), 1, &a));
}

class ErrorSub : public ::testing::Test {
 protected:
  // Runs before each test of the fixture, so both init calls are repeated within one process.
  void SetUp() override {
    obex_init();
    errorsub_init();
    g_got.clear();
  }
};

TEST_F(ErrorSub, SubscribersGetNameAndAtomsUnderLockout) {
  ConsoleCapture cap;
  t_object *sub = make_rec("errsub_rec");
  t_object *foo = make_rec("foo");
  ASSERT_NE(error_subscribe(sub), nullptr);
  // Lockout is cleared first, so the 1 seen by the handler can only come from the dispatch. The
  // later lockout_set(before) does two jobs: it shows that the value is 0 again and puts back what
  // was there before the test.
  short before = lockout_set(0);
  object_error(foo, "bad value %d", 3);
  EXPECT_EQ(g_got, std::vector<std::string>{"error foo: bad value 3"});
  EXPECT_EQ(g_lockout_seen, 1);
  EXPECT_EQ(lockout_set(before), 0);  // restored after dispatch

  g_got.clear();
  error("plain %s 2.5", "words");
  ASSERT_EQ(g_got.size(), 1u);
  // Only the start is compared, because the float atom prints as "2.500000"; rfind with position 0
  // can match nowhere but at the beginning.
  EXPECT_EQ(g_got[0].rfind("error plain words 2.5", 0), 0u);

  // Subscribed twice: receives twice; unsubscribe removes one entry at a time.
  error_subscribe(sub);
  g_got.clear();
  error("x");
  EXPECT_EQ(g_got.size(), 2u);
  error_unsubscribe(sub);
  g_got.clear();
  error("x");
  EXPECT_EQ(g_got.size(), 1u);
  error_unsubscribe(sub);
  error_unsubscribe(sub);  // absent: nothing
  g_got.clear();
  error("x");
  EXPECT_TRUE(g_got.empty());
  object_free(sub);
  object_free(foo);
}

TEST_F(ErrorSub, ErrorRaisedBySubscriberIsNotOfferedAgain) {
  ConsoleCapture cap;
  t_object *sub = make_rec("errsub_rec");
  error_subscribe(sub);
  g_echo = true;
  error("first");
  g_echo = false;
  EXPECT_EQ(g_got, std::vector<std::string>{"error first"});
  EXPECT_TRUE(cap.contains("echo"));  // still posted
  // Delivery must work again once the first dispatch has ended: this message is the second entry,
  // since "echo" never became one.
  error("second");
  EXPECT_EQ(g_got.size(), 2u);
  error_unsubscribe(sub);
  object_free(sub);
}

TEST_F(ErrorSub, LongTextIsCutAtTheAtomLimit) {
  ConsoleCapture cap;
  t_object *sub = make_rec("errsub_rec");
  t_object *foo = make_rec("foo");
  error_subscribe(sub);
  std::string text;
  // 300 separate numbers are more than the atom limit, so the delivered message must be shorter
  // than the text.
  for (int i = 0; i < 300; ++i) text += "1 ";
  object_error(foo, "%s", text.c_str());
  ASSERT_EQ(g_got.size(), 1u);
  size_t words = 0;
  // Counts atoms by the single space that atoms_text puts before each of them.
  for (char ch : g_got[0]) words += ch == ' ';
  EXPECT_EQ(words, static_cast<size_t>(ERRORSUB_MAXATOMS));  // "error" then 262 atoms
  error_unsubscribe(sub);
  object_free(sub);
  object_free(foo);
}

TEST_F(ErrorSub, ErrorObjectListensAndOutputs) {
  ConsoleCapture cap;
  t_object *x = make_error(0);
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("error"));
  t_object *rec = make_rec("errsub_rec");
  // The recorder is connected to the outlet and is not itself subscribed, so g_got shows only what
  // the error object passes on.
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(reinterpret_cast<ErrorObj *>(x)->outlet), rec), 0);
  t_object *foo = make_rec("foo");

  object_error(foo, "bad value %d", 3);
  EXPECT_TRUE(g_got.empty());  // not listening

  t_atom one;
  atom_setlong(&one, 1);
  typedmess(x, gensym("int"), 1, &one);
  typedmess(x, gensym("int"), 1, &one);  // unchanged: still subscribed once
  object_error(foo, "bad value %d", 3);
  EXPECT_EQ(g_got, std::vector<std::string>{"error foo: bad value 3"});

  t_atom zero;
  atom_setfloat(&zero, 0.7);  // truncated toward zero: off
  typedmess(x, gensym("float"), 1, &zero);
  g_got.clear();
  error("quiet");
  EXPECT_TRUE(g_got.empty());

  char dst[ASSIST_STRING_MAX];
  // The assist method takes plain C arguments, so the integers are passed as pointer-sized values:
  // 1 asks about an inlet, 2 about an outlet, and the 0 is the index of the first one.
  object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(1), reinterpret_cast<void *>(0), dst);
  EXPECT_STREQ(dst, " 1 Turns Error Listening On, 0 Turns It Off");
  object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(2), reinterpret_cast<void *>(0), dst);
  EXPECT_STREQ(dst, " Error Message Output");

  // Made listening from its argument; freeing it unsubscribes.
  t_object *y = make_error(5);
  ASSERT_NE(y, nullptr);
  // The argument 5 is stored as 1: listening keeps on or off, not the number given.
  EXPECT_EQ(reinterpret_cast<ErrorObj *>(y)->listening, 1);
  freeobject(y);
  error("after free");  // must not reach the freed object
  freeobject(x);
  object_free(rec);
  object_free(foo);
}

TEST(OldCalls, TablesStringsBoxesAndGoneCalls) {
  obex_init();
  // Marker values that are never followed as pointers or sizes; a failed lookup must leave both
  // outputs as they were.
  t_atom_long **h = reinterpret_cast<t_atom_long **>(0x1);
  t_atom_long size = 77;
  EXPECT_EQ(table_get(gensym("errsub_nothing"), &h, &size), -1);
  EXPECT_EQ(h, reinterpret_cast<t_atom_long **>(0x1));
  EXPECT_EQ(size, 77);
  EXPECT_EQ(table_dirty(gensym("errsub_nothing")), -1);
  EXPECT_EQ(tabfromhandle(nullptr, 0), nullptr);

  // A block of two strings: "ab", "xyz".
  const unsigned char block_bytes[] = {0, 0, 2, 'a', 'b', 3, 'x', 'y', 'z'};
  unsigned char block[sizeof block_bytes];
  std::memcpy(block, block_bytes, sizeof block);
  // The first two bytes of the block are a 16-bit count in the machine's own byte order, so it is
  // copied over the two zeros instead of being spelled out as bytes. Each string after it is a
  // length byte and its characters: 2 "ab", 3 "xyz".
  t_int16 count = 2;
  std::memcpy(block, &count, sizeof count);
  sysres_addstring(block, 3001);
  char dst[256];
  // Index 2 gives the second string, so counting starts at 1, and 0 also answers the first. Index
  // 3 is past the end: it returns -1 and empties dst, which held "junk" to make that visible.
  EXPECT_EQ(sysres_getstring(3001, 0, dst), 0);
  EXPECT_STREQ(dst, "ab");
  EXPECT_EQ(sysres_getstring(3001, 2, dst), 0);
  EXPECT_STREQ(dst, "xyz");
  std::strcpy(dst, "junk");
  EXPECT_EQ(sysres_getstring(3001, 3, dst), -1);
  EXPECT_STREQ(dst, "");
  std::strcpy(dst, "junk");
  EXPECT_EQ(sysres_getstring(3002, 1, dst), -1);
  EXPECT_STREQ(dst, "");
  sysres_addstring(nullptr, 3001);

  // patchbox: 10, "a", 30 gives 50, 50, 30; numbers are 16-bit.
  static t_atom_long got[8];
  auto maker = [](void *, t_atom_long x, t_atom_long y, t_atom_long w, t_atom_long a4, t_atom_long a5,
                  t_atom_long a6, t_atom_long a7, t_atom_long a8) -> void * {
    t_atom_long v[8] = {x, y, w, a4, a5, a6, a7, a8};
    std::memcpy(got, v, sizeof v);
    return got;
  };
  t_atom av[4];
  atom_setlong(&av[0], 10);
  atom_setsym(&av[1], gensym("a"));
  atom_setlong(&av[2], 30);
  atom_setlong(&av[3], 70000);
  EXPECT_EQ(patchbox(nullptr, maker, 4, av, 99), got);
  EXPECT_EQ(got[0], 50);
  EXPECT_EQ(got[1], 50);
  EXPECT_EQ(got[2], 30);
  // 70000 does not fit in 16 bits and wraps to 70000 - 65536 = 4464. lpatchbox below passes the
  // full value. Positions without an atom arrive as 0.
  EXPECT_EQ(got[3], static_cast<t_int16>(70000));
  EXPECT_EQ(got[4], 0);
  lpatchbox(nullptr, maker, 4, av, 99);
  EXPECT_EQ(got[3], 70000);
  patchbox(nullptr, maker, 0, nullptr, 99);
  // With no atoms at all, the width falls back to the default given as the last argument.
  EXPECT_EQ(got[2], 99);

  // Capturing starts here, so the comparison below sees just the six messages of these calls, in
  // call order.
  ConsoleCapture cap;
  EXPECT_EQ(ed_new(nullptr), nullptr);
  ed_vis(nullptr);
  EXPECT_EQ(off_new(nullptr), nullptr);
  off_tooff(nullptr);
  EXPECT_EQ(rescopy(static_cast<t_int32>(0x54455854), 5), 0);  // 'TEXT'
  EXPECT_EQ(resnamecopy(static_cast<t_int32>(0x54455854), "nm"), 0);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"ed_new: no longer supported", "ed_vis: no longer supported",
                                                    "off_new: not supported", "off_tooff: not supported",
                                                    "rescopy is no longer supported (called with TEXT 5)",
                                                    "resnamecopy is no longer supported (called with TEXT nm)"}));
}

}  // namespace
