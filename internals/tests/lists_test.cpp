// The ordering and list objects made from typed text through the object maker: trigger, bangbang,
// pack, unpack, swap, fswap and bag, driven through their inlets and watched at their outlets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "typed_fixture.h"
#include "console_capture.h"
#include "obj/class_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_internals.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

// Every recorder in these tests appends here, so the entries show the order of messages across
// outlets and objects. The tag is only an outlet index; two objects in one test can both log under
// 0.
std::vector<std::string> g_log;

using internalstest::atom_text;

// Records what reaches it as "<tag>:int 3", "<tag>:float 2.5", "<tag>:bang", "<tag>:list 1 2",
// "<tag>:foo 1" (a message by its selector).
using internalstest::Rec;
void note(Rec *x, const std::string &s) { g_log.push_back(std::to_string(x->tag) + ":" + s); }
void *rec_int(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  return nullptr;
}
// The %g format drops trailing zeros, so 2.0 is logged as "float 2". Only the leading word then
// tells it from an integer, which is why the expected texts spell out the type.
void *rec_float(Rec *x, double f) {
  char b[64];
  std::snprintf(b, sizeof b, "float %g", f);
  note(x, b);
  return nullptr;
}
void *rec_bang(Rec *x) {
  note(x, "bang");
  return nullptr;
}
// A space goes before each atom, not between atoms. A message with an empty selector and the atoms
// 1 and a is therefore logged as " 1 a", and the expected texts must keep that leading space.
void *rec_any(Rec *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string t = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    t.push_back(' ');
    t.append(atom_text(argv[i]));
  }
  note(x, t);
  return nullptr;
}
// The static local builds the recorder class on the first call and hands the same class to every
// later test.
t_class *rec_class() {
  static t_class *c = internalstest::recorder_class("liststest_rec", sizeof(Rec), {.on_int = yol_method(rec_int), .on_float = yol_method(rec_float), .on_bang = yol_method(rec_bang), .on_any = yol_method(rec_any)});
  return c;
}

using V = std::vector<std::string>;

class ListsTest : public internalstest::TypedFixture {
 protected:
  static void SetUpTestSuite() {
    objmaker_init();
    internals_init();
    lists_init();  // also when the table's own set-up already ran
  }
  // The log is global, so entries left by a test that stopped at a failed ASSERT would otherwise
  // show up in the next one.
  void SetUp() override { g_log.clear(); }

  // Makes the object from typed text and connects a recorder (tag = outlet index) to every outlet.
  t_object *make(const char *text) { return make_recorded(rec_class(), text); }
  // Returns the entries and empties the log, so an expectation covers just what arrived since the
  // previous call. Several inputs can be sent first and checked together.
  static V log() {
    V l = g_log;
    g_log.clear();
    return l;
  }
};

TEST_F(ListsTest, TriggerFansOutRightToLeftConverting) {
  t_object *x = make("t b i f");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(object_classname(x), gensym("trigger"));
  EXPECT_EQ(outlet_count(x), 3);
  in(x, 0, ps_float, {F(2.7)});
  EXPECT_EQ(log(), (V{"2:float 2.7", "1:int 2", "0:bang"}));
  in(x, 0, ps_list, {S("x"), L(4)});  // a symbol first element converts to 0
  EXPECT_EQ(log(), (V{"2:float 0", "1:int 0", "0:bang"}));

  // Without arguments trigger gets two integer outlets, and the right one still fires first.
  t_object *d = make("trigger");
  ASSERT_NE(d, nullptr);
  in(d, 0, ps_int, {L(5)});
  EXPECT_EQ(log(), (V{"1:int 5", "0:int 5"}));

  // Constant arguments go out whatever comes in: the bang only sets them off, and foo leaves as a
  // bare message with that selector.
  t_object *c = make("t 3 foo 1.5");
  ASSERT_NE(c, nullptr);
  in(c, 0, ps_bang);
  EXPECT_EQ(log(), (V{"2:float 1.5", "1:foo", "0:int 3"}));
}

// Outlet 2 is the "#1" entry, outlet 1 the symbol entry and outlet 0 the list entry. For the list
// 1 a, "#1" sends just its leading number as an int, while the other two send both atoms. A list
// led by a symbol leaves "#1" whole, and a named message such as foo 1 passes unchanged through
// all three.
TEST_F(ListsTest, TriggerListSymbolAndPassThroughEntries) {
  t_object *x = make("t l s #1");
  ASSERT_NE(x, nullptr);
  struct Case {
    const char *sel;
    std::vector<t_atom> args;
    V out;
  } cases[] = {
      {"int", {L(4)}, {"2:int 4", "1:", "0:list 4"}},
      {"float", {F(0.5)}, {"2:float 0.5", "1:", "0:list 0.5"}},
      {"list", {L(1), S("a")}, {"2:int 1", "1: 1 a", "0:list 1 a"}},
      {"list", {F(2.5), L(3)}, {"2:float 2.5", "1: 2.5 3", "0:list 2.5 3"}},
      {"list", {S("a"), L(3)}, {"2: a 3", "1: a 3", "0:list a 3"}},
      {"bang", {}, {"2:bang", "1:bang", "0:bang"}},
      {"foo", {L(1)}, {"2:foo 1", "1:foo 1", "0:foo 1"}},
      {"foo", {}, {"2:foo", "1:foo", "0:foo"}},
  };
  for (Case &k : cases) {
    in(x, 0, k.sel, k.args);
    EXPECT_EQ(log(), k.out) << k.sel;
  }
}

TEST_F(ListsTest, TriggerAssistance) {
  t_object *x = make("t 3 2.5 foo i f s l b #2");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(assist(x, 1, 0), "Message to be Fanned to Multiple Outputs");
  const char *want[] = {"Output Order 9 (3)",      "Output Order 8 (2.500000)", "Output Order 7 (foo)",
                        "Output Order 6 (int)",    "Output Order 5 (float)",    "Output Order 4 (symbol)",
                        "Output Order 3 (list)",   "Output Order 2 (bang)",     "Output Order 1 (anything)"};
  // The order number counts from the right, because the rightmost outlet fires first: of nine
  // outlets, outlet 0 is order 9 and outlet 8 is order 1. The constant 2.5 is shown with six
  // decimals.
  for (t_atom_long i = 0; i < 9; ++i) EXPECT_EQ(assist(x, 2, i), want[i]);
}

TEST_F(ListsTest, BangbangCountsAndOrder) {
  struct Case {
    const char *text;
    t_atom_long outlets;
  } cases[] = {{"bangbang", 2}, {"b 0", 2}, {"b 3", 3}, {"bangbang 40", 40}, {"b 41", 40}};
  // The count is held to a range: 0 falls back to the default of 2, and 41 is cut to 40.
  for (const Case &k : cases) {
    t_object *x = make(k.text);
    ASSERT_NE(x, nullptr) << k.text;
    EXPECT_EQ(outlet_count(x), k.outlets) << k.text;
  }
  t_object *x = make("b 3");
  in(x, 0, ps_int, {L(1)});
  in(x, 0, "anything", {L(1)});
  EXPECT_EQ(log(), (V{"2:bang", "1:bang", "0:bang", "2:bang", "1:bang", "0:bang"}));
  EXPECT_EQ(assist(x, 1, 0), "Any Message, Repeated as One or More bangs");
  EXPECT_EQ(assist(x, 2, 2), "First bang Output");
  EXPECT_EQ(assist(x, 2, 1), "bang Output After Right Outlet");
  EXPECT_EQ(assist(x, 2, 0), "Last bang Output");
}

TEST_F(ListsTest, PackCombinesTypedSlots) {
  t_object *x = make("pack 0 0.5 foo");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 3);
  EXPECT_EQ(outlet_count(x), 1);
  in(x, 2, ps_symbol, {S("bar")});
  in(x, 0, ps_int, {L(1)});
  EXPECT_EQ(log(), V{"0:list 1 0.5 bar"});
  // The set message fills the slots from the left without sending. Two atoms replace slots 0 and
  // 1, and slot 2 keeps bar, as the following bang shows.
  in(x, 0, ps_set, {L(7), L(8)});
  EXPECT_EQ(log(), V{});
  in(x, 0, ps_bang);
  EXPECT_EQ(log(), V{"0:list 7 8 bar"});
  // Conversions per slot; the right inlets only store.
  in(x, 1, ps_int, {L(3)});
  in(x, 2, ps_float, {F(1.0)});        // a number into a symbol slot: the empty symbol
  in(x, 0, ps_float, {F(-2.9)});       // truncated
  in(x, 1, ps_list, {F(9.5), L(4)});   // fills slots 1 and 2
  in(x, 0, ps_list, {F(5.9), S("q")}); // a symbol into a float slot gives 0
  in(x, 1, ps_symbol, {S("z")});       // a symbol into a number slot gives 0
  in(x, 0, "go", {L(2), S("w")});      // slot 0 is a number slot: 0, then slots 1, 2
  in(x, 0, ps_list, {L(1), L(2), L(3), L(4)});  // extra atoms ignored
  // Four lines for the four messages into the left inlet; the four into the right inlets add none.
  // The slots start at 7 8 bar. The 3 and the emptied symbol slot appear in the first line, where
  // the trailing blank is that empty symbol. In the second line, q has replaced the 9.5 stored
  // just before by 0.
  EXPECT_EQ(log(), (V{"0:list -2 3 ", "0:list 5 0 ", "0:list 0 2 w", "0:list 1 2 "}));
  // Elements count from 1 and leave with the type of their slot. With three slots, 4 and 0 are
  // both out of range and send nothing.
  in(x, 0, "nth", {L(2)});
  in(x, 0, "nth", {L(1)});
  in(x, 0, "nth", {L(4)});
  in(x, 0, "nth", {L(0)});
  EXPECT_EQ(log(), (V{"0:float 2", "0:int 1"}));
  EXPECT_EQ(assist(x, 1, 0), "int to be Element 1 In List, Causes Output");
  EXPECT_EQ(assist(x, 1, 1), "float to be Element 2 In List");
  EXPECT_EQ(assist(x, 1, 2), "symbol to be Element 3 In List");
  EXPECT_EQ(assist(x, 2, 0), "Combined list from Inputs");
}

TEST_F(ListsTest, PackLedBySymbolSendsAMessage) {
  // When slot 0 holds a symbol, that symbol becomes the selector, so the output is the message
  // "foo 1" and not a list starting with foo.
  t_object *x = make("pack foo 1");
  ASSERT_NE(x, nullptr);
  in(x, 0, ps_bang);
  in(x, 0, "bar", {L(5)});  // the selector fills the symbol slot
  EXPECT_EQ(log(), (V{"0:foo 1", "0:bar 5"}));
  // "list 1 2" and "pack" with no arguments make the same two-slot pack.
  t_object *l = make("list 1 2");
  t_object *p = make("pack");
  ASSERT_TRUE(l && p);
  EXPECT_EQ(object_classname(l), gensym("pack"));
  in(l, 0, ps_bang);
  // The right inlet has to be filled first, since the left one sends at once.
  in(p, 1, ps_int, {L(6)});
  in(p, 0, ps_int, {L(5)});
  EXPECT_EQ(log(), (V{"0:list 1 2", "0:list 5 6"}));
}

TEST_F(ListsTest, PackSendAndBagSendReachTheBoundObject) {
  t_object *dst = make("unpack 0 0");
  t_object *x = make("pack 3 4");
  ASSERT_TRUE(dst && x);
  // The send message finds its target through the symbol's s_thing, so binding the unpack by hand
  // is enough. Its recorders then show what arrived, right outlet first: 4, then 3. The unbound
  // name adds no entry.
  gensym("liststest_dst")->s_thing = dst;
  in(x, 0, "send", {S("liststest_dst")});
  in(x, 0, "send", {S("liststest_unbound")});
  EXPECT_EQ(log(), (V{"1:int 4", "0:int 3"}));
  t_object *b = make("bag");
  ASSERT_NE(b, nullptr);
  in(b, 1, ps_int, {L(1)});
  in(b, 0, ps_int, {L(7)});
  in(b, 0, ps_int, {L(8)});
  // Without a second argument the stored items go to the target one by one, newest first. Each is
  // a single int for unpack, so it appears at its outlet 0. Adding length sends the count 2 in
  // place of the items.
  in(b, 0, "send", {S("liststest_dst")});
  in(b, 0, "send", {S("liststest_dst"), S("length")});
  EXPECT_EQ(log(), (V{"0:int 8", "0:int 7", "0:int 2"}));
  {
    yoltest::ConsoleCapture cap;
    in(x, 0, "send");
    in(b, 0, "send", {L(1)});
    EXPECT_EQ(cap.texts(POST_KIND_ERROR),
              (V{"missing or incorrect arguments to send", "missing or incorrect arguments to send"}));
  }
  // gensym returns the same symbol for as long as the program runs, so a binding left here would
  // still point at the unpack after it is gone.
  gensym("liststest_dst")->s_thing = nullptr;
}

TEST_F(ListsTest, UnpackSplitsRightToLeft) {
  t_object *x = make("unpack 0 0");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(outlet_count(x), 2);
  in(x, 0, ps_list, {F(1.7), S("x")});
  EXPECT_EQ(log(), (V{"1:int 0", "0:int 1"}));
  t_object *y = make("unpack 0 0 0");
  ASSERT_NE(y, nullptr);
  // The selector counts as the first element: go leaves outlet 0 as a message and 1 goes to outlet
  // 1. Nothing was given for the third outlet, so it stays silent.
  in(y, 0, "go", {L(1)});
  EXPECT_EQ(log(), (V{"1:int 1", "0:go"}));
  t_object *z = make("unpack f s 2");
  ASSERT_NE(z, nullptr);
  // The 9 has no slot and is ignored. The values are kept: after the one-element list changes slot
  // 0 to 0, the bang sends 6, 4.5 and 0 again.
  in(z, 0, ps_list, {L(3), F(4.5), F(6.5), L(9)});  // a symbol slot keeps the atom's own type
  in(z, 0, ps_list, {S("a")});                      // only slot 0
  in(z, 0, ps_bang);
  in(z, 0, ps_int, {L(2)});
  EXPECT_EQ(log(), (V{"2:int 6", "1:float 4.5", "0:float 3", "0:float 0", "2:int 6", "1:float 4.5", "0:float 0",
                      "0:float 2"}));
  t_object *d = make("unpack");
  ASSERT_NE(d, nullptr);
  in(d, 0, ps_bang);
  in(d, 0, ps_float, {F(NAN)});
  in(d, 0, ps_float, {F(1e12)});
  // Conversion to an integer slot saturates instead of wrapping: 1e12 becomes the largest 32-bit
  // value, and NaN becomes the smallest.
  EXPECT_EQ(log(), (V{"1:int 0", "0:int 0", "0:int -2147483648", "0:int 2147483647"}));
  EXPECT_EQ(assist(z, 1, 0), "List to be Unpacked");
  EXPECT_EQ(assist(z, 2, 2), "Element 3 of List");
}

TEST_F(ListsTest, SwapAndFswapExchange) {
  t_object *x = make("swap 3");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  EXPECT_EQ(outlet_count(x), 2);
  in(x, 0, ps_int, {L(1)});
  // The left value leaves on the right outlet first, then the stored right value on the left
  // outlet.
  EXPECT_EQ(log(), (V{"1:int 1", "0:int 3"}));
  in(x, 0, ps_float, {F(-4.8)});
  in(x, 1, ps_int, {L(9)});
  in(x, 0, ps_bang);
  EXPECT_EQ(log(), (V{"1:int -4", "0:int 3", "1:int -4", "0:int 9"}));

  t_object *f = make("fswap");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(object_classname(f), gensym("swap"));
  in(f, 0, ps_int, {L(2)});
  EXPECT_EQ(log(), (V{"1:float 2", "0:int 0"}));

  // The argument sets the type of the right value only. The left value is still an integer here,
  // so 2.5 comes out as 2 while 0.5 and 0.25 keep their fractions.
  t_object *g = make("swap 0.5");
  ASSERT_NE(g, nullptr);
  in(g, 0, ps_float, {F(2.5)});
  in(g, 1, ps_float, {F(0.25)});
  in(g, 0, ps_bang);
  EXPECT_EQ(log(), (V{"1:int 2", "0:float 0.5", "1:int 2", "0:float 0.25"}));
  {
    yoltest::ConsoleCapture cap;
    // A surplus argument is reported, yet the object is still made.
    EXPECT_NE(make("swap 1 2"), nullptr);
    EXPECT_TRUE(cap.contains("swap: too many arguments"));
  }
  EXPECT_EQ(assist(x, 1, 0), " Sets Value for Right Outlet, Causes Output");
  EXPECT_EQ(assist(x, 2, 1), " Value From Left Inlet");
}

TEST_F(ListsTest, BagAddsRemovesAndDumps) {
  t_object *x = make("bag");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(inlet_count(x), 2);
  in(x, 0, ps_int, {L(4)});  // the flag starts at remove: nothing
  in(x, 1, ps_int, {L(1)});
  in(x, 0, ps_int, {L(4)});
  in(x, 0, ps_int, {L(4)});  // no duplicates without an argument
  in(x, 0, ps_int, {L(5)});
  in(x, 0, "length");
  in(x, 0, ps_bang);
  EXPECT_EQ(log(), (V{"0:int 2", "0:int 5", "0:int 4"}));
  in(x, 0, "cut");
  in(x, 0, ps_bang);
  // The cut message sends the oldest item, 4, and removes it, so the bang afterwards finds only 5.
  // On an empty bag, as further down, it sends nothing.
  EXPECT_EQ(log(), (V{"0:int 4", "0:int 5"}));
  in(x, 0, ps_list, {F(6.9), L(1)});  // spread: 1 to the right, then 6 (truncated) to the left
  in(x, 1, ps_int, {L(0)});
  in(x, 0, ps_int, {L(5)});  // removed
  in(x, 0, ps_bang);
  in(x, 0, "clear");
  in(x, 0, "cut");
  in(x, 0, "length");
  EXPECT_EQ(log(), (V{"0:int 6", "0:int 0"}));

  // With duplicates allowed, one remove message takes out one copy: of 3, 3 and 2, a single 3 and
  // the 2 remain.
  t_object *d = make("bag dups");
  ASSERT_NE(d, nullptr);
  in(d, 1, ps_int, {L(1)});
  in(d, 0, ps_int, {L(3)});
  in(d, 0, ps_int, {L(3)});
  in(d, 0, ps_int, {L(2)});
  in(d, 1, ps_int, {L(0)});
  in(d, 0, ps_int, {L(3)});  // the newest 3 goes
  in(d, 0, ps_bang);
  EXPECT_EQ(log(), (V{"0:int 2", "0:int 3"}));
  EXPECT_EQ(assist(d, 1, 0), " list Adds Items, bang Dumps Items");
  EXPECT_EQ(assist(d, 2, 0), " Output for Items When bang is Received");
}

// A receiver that clears the bag while it is being dumped must not break the dump.
t_object *g_bag = nullptr;
// Calls back into the bag while the bag is still inside its own bang. The value is logged before
// the clear, so the log shows each one delivered.
void *clearing_int(Rec *x, t_atom_long n) {
  note(x, "int " + std::to_string(n));
  typedmess(g_bag, gensym("clear"), 0, nullptr);
  return nullptr;
}

TEST_F(ListsTest, BagDumpSurvivesAReceiverClearingIt) {
  static t_class *k = [] {
    t_class *c = class_new("liststest_clearer", nullptr, nullptr, sizeof(Rec), nullptr, 0);
    class_addmethod(c, yol_method(clearing_int), "int", A_LONG, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  // Uses typed() rather than make(), which would also connect the ordinary recorders. The bag, the
  // receiver and the cord are therefore entered in the fixture's lists by hand.
  t_object *b = typed("bag");
  ASSERT_NE(b, nullptr);
  made_.push_back(b);
  Rec *r = static_cast<Rec *>(object_alloc(k));
  made_.push_back(&r->ob);
  t_outlet *o = static_cast<t_outlet *>(outlet_nth(b, 0));
  outlet_add(o, &r->ob);
  cords_.push_back({o, &r->ob});
  g_bag = b;
  in(b, 1, ps_int, {L(1)});
  for (t_atom_long v : {1, 2, 3}) in(b, 0, ps_int, {L(v)});
  in(b, 0, ps_bang);
  // The first value, 3, already triggers the clear, yet 2 and 1 must still arrive. The length of 0
  // afterwards shows that the clear did take effect.
  EXPECT_EQ(log(), (V{"0:int 3", "0:int 2", "0:int 1"}));
  in(b, 0, "length");
  EXPECT_EQ(log(), V{"0:int 0"});
}

}  // namespace
