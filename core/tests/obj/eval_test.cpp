// Evaluation of message lists that name their receivers: semicolons, commas, dollar arguments and
// dollar symbols, from atoms (aeval) and from a compiled store (eval, eval_internal).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

using yoltest::L;
using yoltest::F;
using yoltest::S;
using yoltest::T;
using yoltest::DS;

namespace {

// Feeds message lists to two recording objects and compares what arrives with expected text. The
// fixture creates fresh receivers and ties them to the symbols r1 and r2 through s_thing, which is
// how a list finds them by name; each receiver writes to its own log. Lists go in either as atoms
// through aeval or as a hand-packed Store through eval and eval_internal, and reported errors are
// read from the console capture. The closing tests call getdollsym and ispound directly, without
// receivers.
struct Receiver {
  t_object ob;
  std::vector<std::string> *log;
};

// Every message a receiver gets, as "name: selector atoms...".
void *rcv_anything(Receiver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = std::string(object_classname(x)->s_name) + ": " + s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    r += " ";
    if (argv[i].a_type == A_FLOAT) r += std::to_string(argv[i].a_w.w_float);  // full precision
    else r += atom_string(argv + i);
  }
  x->log->push_back(r);
  return x;
}

// The static local builds the class once, on the first call, and later fixtures reuse it. Its name
// is the prefix of the log lines.
t_mclass *receiver_class() {
  static t_mclass *c = [] {
    t_mclass *k = class_new_least("evalrcv", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod_least(k, yol_method(rcv_anything), "anything", A_GIMME, 0);
    return k;
  }();
  return c;
}

const t_atom SEMI = T(A_SEMI);
const t_atom COMMA = T(A_COMMA);

// A compiled store made by hand: type bytes, a 0, padding up to the value offset, then the values.
class Store {
 public:
  // For ten atoms the type bytes and the closing 0 take 11 bytes, rounded up to 16; the extra byte
  // moves the values to offset 17. A reader therefore has to use the offset it is given and copy
  // values out, not load them through an aligned pointer.
  explicit Store(const std::vector<t_atom> &atoms) {
    for (const t_atom &a : atoms) types_.push_back(static_cast<char>(a.a_type));
    types_.push_back(0);
    offset_ = (types_.size() + 7) & ~static_cast<std::size_t>(7);
    types_.resize(offset_ + 1, 0x55);  // one byte more so the value area starts unaligned
    offset_ += 1;
    // Separators have a type byte but no value, so a value's index can be lower than its atom's
    // index.
    for (const t_atom &a : atoms) {
      switch (a.a_type) {
        // Floats are widened to double, which keeps value slots at eight bytes.
        case A_FLOAT: put(static_cast<double>(a.a_w.w_float)); break;
        case A_LONG:
        case A_DOLLAR: put(static_cast<t_ptr_int>(a.a_w.w_long)); break;
        case A_SYM:
        case A_DOLLSYM: put(a.a_w.w_sym); break;
        case A_OBJ: put(a.a_w.w_obj); break;
        default: break;
      }
    }
  }
  // A float value stored with more precision than a float atom holds.
  void set_double(std::size_t value_index, double d) { std::memcpy(&types_[offset_ + 8 * value_index], &d, 8); }
  // The pointer is valid while the Store lives; put, the only function that grows the vector, is
  // called just from the constructor.
  const char *data() const { return types_.data(); }
  t_ptr_size offset() const { return offset_; }

 private:
  template <class V>
  void put(V v) {
    // set_double finds a slot at 8 * value_index, which holds only if every value is exactly eight
    // bytes.
    static_assert(sizeof v == 8);
    const char *p = reinterpret_cast<const char *>(&v);
    types_.insert(types_.end(), p, p + sizeof v);
  }
  std::vector<char> types_;
  std::size_t offset_ = 0;
};

class Eval : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      r[i] = static_cast<Receiver *>(object_alloc(receiver_class()));
      ASSERT_NE(r[i], nullptr);
      // The handler writes through this pointer, so it must be set before any message is sent.
      r[i]->log = &log[i];
    }
    gensym("r1")->s_thing = &r[0]->ob;
    gensym("r2")->s_thing = &r[1]->ob;
  }
  void TearDown() override {
    // Symbols outlive the test, so they are cleared before the receivers are freed; otherwise r1
    // and r2 would still lead to dead objects.
    gensym("r1")->s_thing = nullptr;
    gensym("r2")->s_thing = nullptr;
    for (Receiver *x : r) object_free(x);
  }
  // The vectors are taken by value, so their storage is writable and lives for the whole call.
  // With no receiver given, the first atom names it, with or without a semicolon in front.
  void *run(std::vector<t_atom> atoms, std::vector<t_atom> args = {}, t_object *receiver = nullptr) {
    return aeval(static_cast<t_atom_long>(atoms.size()), atoms.data(), static_cast<t_atom_long>(args.size()),
                 args.data(), receiver);
  }
  void *run_compiled(const Store &st, std::vector<t_atom> args = {}, t_object *receiver = nullptr) {
    return eval(st.data(), st.offset(), static_cast<t_atom_long>(args.size()), args.data(), receiver);
  }

  Receiver *r[2] = {};
  std::vector<std::string> log[2];
  yoltest::ConsoleCapture cap;
};

using Log = std::vector<std::string>;

TEST_F(Eval, SemicolonNamesTheReceiverAndCommaKeepsIt) {
  // ; r1 set 5, bang
  EXPECT_EQ(run({SEMI, S("r1"), S("set"), L(5), COMMA, S("bang")}), r[0]);
  EXPECT_EQ(log[0], (Log{"evalrcv: set 5", "evalrcv: bang"}));
  EXPECT_EQ(cap.count(), 0u);

  // A given receiver takes the atoms before the first semicolon; then r2 is named.
  run({L(1), L(2), SEMI, S("r2"), F(1.5)}, {}, &r[0]->ob);
  EXPECT_EQ(log[0].back(), "evalrcv: list 1 2");
  EXPECT_EQ(log[1], (Log{"evalrcv: float 1.500000"}));
  run({L(7), COMMA, S("hello")}, {}, &r[1]->ob);
  EXPECT_EQ(log[1], (Log{"evalrcv: float 1.500000", "evalrcv: int 7", "evalrcv: hello"}));
}

TEST_F(Eval, DollarArguments) {
  // Two arguments: $1 and $2 exist, $3 does not and is sent as the symbol $3.
  std::vector<t_atom> args = {L(0), S("a"), F(2.5)};
  // $1 reads args[1], so args[0] is only a filler here. As a dollar atom, $0 is out of range even
  // though args[0] exists, and is sent on as the symbol $0.
  run({S("r1"), S("m"), T(A_DOLLAR, 1), T(A_DOLLAR, 2), T(A_DOLLAR, 3), T(A_DOLLAR, 0)}, args);
  EXPECT_EQ(log[0], (Log{"evalrcv: m a 2.500000 $3 $0"}));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"\"$\" variable out of range (3)",
                                                                   "\"$\" variable out of range (0)"}));

  cap.clear();
  // Inside a dollar symbol, 0 is valid and gives args[0], here 42. The digit is replaced and the
  // rest kept: "1-foo" becomes "7-foo" and "2x" becomes "bx". With no ninth argument, "9y" keeps
  // its text and is reported.
  run({S("r1"), DS("1-foo"), DS("2x"), DS("0"), DS("9y")}, {L(42), L(7), S("b")});
  EXPECT_EQ(log[0].back(), "evalrcv: 7-foo bx 42 9y");
  EXPECT_EQ(cap.texts(), std::vector<std::string>{"\"$\" symbol variable out of range"});

  // #i and #f placeholders become numbers.
  run({S("r1"), S("p"), S("#i1"), S("#f2"), S("#x1"), S("#i0")});
  EXPECT_EQ(log[0].back(), "evalrcv: p 0 0.000000 #x1 #i0");
}

TEST_F(Eval, ReceiversNamedByArguments) {
  std::vector<t_atom> args = {L(0), S("r2"), L(3), S("nobody")};
  // $1 is r2 and works; $2 is the number 3, $3 names nothing and $5 does not exist. These three
  // failures each post an error, and the walk goes on, as "again" reaching r2 through the dollar
  // symbol proves.
  run({T(A_DOLLAR, 1), S("bang"), SEMI, T(A_DOLLAR, 2), S("x"), SEMI, T(A_DOLLAR, 3), S("y"), SEMI,
       T(A_DOLLAR, 5), S("z"), SEMI, DS("1"), S("again")},
      args);
  EXPECT_EQ(log[1], (Log{"evalrcv: bang", "evalrcv: again"}));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"3: not a symbol", "nobody: no such object",
                                                                   "$5: argument out of range"}));
  cap.clear();
  run({DS("7q"), S("x"), SEMI, L(4), S("y"), SEMI, S("nobody"), S("z")}, args);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"$7q: argument out of range", "4: not a symbol",
                                                                   "nobody: no such object"}));
}

TEST_F(Eval, AbandonedMessagesSkipToTheNextSeparator) {
  t_atom obj;
  atom_setobj(&obj, r[1]);
  // A failed receiver skips its message; a bad atom abandons only its own message.
  run({SEMI, S("nobody"), S("set"), L(5), SEMI, S("r1"), S("a"), obj, L(1), COMMA, S("b"), SEMI, S("r1"),
       T(A_DOLLAR, 1), L(2)},
      {L(0), obj});
  EXPECT_EQ(log[0], (Log{"evalrcv: b"}));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"nobody: no such object", "bad argument (4)",
                                                                   "badly formed message"}));
  // The walk ends at an atom of type 0.
  run({S("r1"), S("c"), T(A_NOTHING), S("d")});
  EXPECT_EQ(log[0].back(), "evalrcv: c");
}

TEST_F(Eval, MessagesAreLimitedTo4096Atoms) {
  std::vector<t_atom> atoms = {S("r1"), S("big")};
  atoms.resize(2 + 4095, L(1));  // selector and 4,095 atoms: 4,096
  atoms.push_back(SEMI);
  atoms.push_back(S("r1"));
  atoms.push_back(S("huge"));
  atoms.resize(atoms.size() + 4096, L(2));  // 4,097
  atoms.push_back(COMMA);
  atoms.push_back(S("after"));
  run(atoms);
  // The message that is one atom too long is dropped whole, not shortened. Its receiver survives,
  // so "after" still reaches r1 behind the comma.
  ASSERT_EQ(log[0].size(), 2u);
  EXPECT_EQ(log[0][0].substr(0, 15), "evalrcv: big 1 ");
  EXPECT_EQ(log[0][1], "evalrcv: after");
  EXPECT_TRUE(cap.contains("Message stack overflow"));
}

TEST_F(Eval, CompiledStore) {
  Store st({S("r1"), S("set"), L(-5), T(A_DOLLAR, 1), COMMA, S("bang"), SEMI, S("r2"), F(0.0), L(3)});
  // Value 6 is the 0.0: r1, set, -5, $1, bang and r2 take slots 0 to 5, and the comma and
  // semicolon take none.
  st.set_double(6, 0.1);  // narrowed to a float atom
  EXPECT_EQ(run_compiled(st, {L(0), S("arg")}), r[1]);
  EXPECT_EQ(log[0], (Log{"evalrcv: set -5 arg", "evalrcv: bang"}));
  ASSERT_EQ(log[1].size(), 1u);
  EXPECT_EQ(log[1][0], "evalrcv: list " + std::to_string(0.1f) + " 3");
  EXPECT_EQ(cap.count(), 0u);
}

TEST_F(Eval, CompiledStoreDiffersInItsReports) {
  t_atom obj;
  atom_setobj(&obj, r[1]);
  Store st({S("r1"), S("a"), S("#i1"), T(A_DOLLAR, 4), DS("5z"), SEMI, S("r1"), S("b"), obj, COMMA, S("c")});
  run_compiled(st, {L(0), L(1)});
  // Unlike aeval, this path keeps #i1 as text, leaves the number out of range errors, and puts the
  // receiver's class name in the bad argument report.
  EXPECT_EQ(log[0], (Log{"evalrcv: a #i1 $4 5z", "evalrcv: c"}));
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"\"$\" variable out of range",
                                                                   "\"$\" variable out of range",
                                                                   "evalrcv: bad argument"}));
}

TEST_F(Eval, CallerBufferCapacity) {
  Store st({S("r1"), S("a"), L(1), L(2), SEMI, S("r1"), S("b"), L(1), L(2), L(3)});
  t_atom buf[3];
  // The capacity counts the selector: "a 1 2" fills the three atoms exactly, while "b 1 2 3" needs
  // four and is dropped.
  eval_internal(st.data(), st.offset(), 0, nullptr, nullptr, buf, 3);
  EXPECT_EQ(log[0], (Log{"evalrcv: a 1 2"}));
  EXPECT_TRUE(cap.contains("Message stack overflow"));
}

TEST(DollarSymbol, StandsForTheArgumentText) {
  t_atom args[] = {L(0), L(7), F(1.0), S("name")};
  EXPECT_EQ(getdollsym(gensym("1-foo"), 4, args), gensym("7-foo"));
  // A float argument is written with two decimals, so 1.0 gives "1.00".
  EXPECT_EQ(getdollsym(gensym("2"), 4, args), gensym("1.00"));
  EXPECT_EQ(getdollsym(gensym("3.x"), 4, args), gensym("name.x"));
  EXPECT_EQ(getdollsym(gensym("0"), 4, args), gensym("0"));
  // Four arguments cover the indices 0 to 3, so 4 gives null; so do a name that does not start
  // with a digit and an empty argument list.
  EXPECT_EQ(getdollsym(gensym("4"), 4, args), nullptr);
  EXPECT_EQ(getdollsym(gensym("x1"), 4, args), nullptr);
  EXPECT_EQ(getdollsym(gensym("1"), 0, args), nullptr);

  // A long argument must come through whole, with the tail still attached.
  std::string longname(2000, 'n');
  t_atom big = S(longname.c_str());
  EXPECT_EQ(getdollsym(gensym("0-tail"), 1, &big), gensym((longname + "-tail").c_str()));
}

TEST(Pound, HashAndOneDigit) {
  struct Case {
    t_atom a;
    t_atom_long expected;
  };
  // Just a hash sign and exactly one digit count: "#12" has one digit too many, and L(1) is no
  // symbol at all.
  const Case cases[] = {{S("#0"), 1}, {S("#9"), 1}, {S("#"), 0}, {S("#a"), 0}, {S("#12"), 0}, {S("1"), 0}, {L(1), 0}};
  for (const Case &c : cases) EXPECT_EQ(ispound(&c.a), c.expected) << atom_string(&c.a);
  EXPECT_EQ(ispound(nullptr), 0);
}

}  // namespace
