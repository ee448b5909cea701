// Binbufs: the compiled store, the text form both ways, message appends with their limits,
// deleting, and evaluation with dollar arguments.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/binbuf_internal.h"
#include "obj/class_internal.h"
#include "test_atoms.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_symbol.h"

using yoltest::DS;
using yoltest::F;
using yoltest::O;
using yoltest::L;
using yoltest::S;
using yoltest::T;

namespace {

// Checks binbufs by filling them from text, atom lists, files or binary images and comparing what
// comes back as atoms, as text or as messages delivered to a receiver. A small wrapper owns each
// binbuf and frees it at the end of its scope, and show() turns an atom list into one string that
// keeps atom types apart. Many tests go both ways, writing a form and reading it into a second
// binbuf, so that a change to the writer or the reader alone is noticed. Others feed in lists that
// are too long, missing files and damaged images, and check the answer, the console text and what
// is left in the binbuf.
struct Binbuf {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  ~Binbuf() { freeobject(reinterpret_cast<t_object *>(b)); }
  std::vector<t_atom> atoms() const {
    std::vector<t_atom> r;
    t_atom_long i = 0, o = 0;
    t_atom a;
    while (binbuf_getatom(b, &i, &o, &a) == 0) r.push_back(a);
    // The loop stops on the first nonzero answer, and the atom handed back with it must have type
    // 0.
    EXPECT_EQ(a.a_type, 0);
    return r;
  }
  std::string text() const {
    t_handle h = sysmem_newhandle(0);
    t_atom_long n = -1;
    EXPECT_EQ(binbuf_totext(b, h, &n), 0);
    // Built from the reported length and not up to a zero byte. n starts at -1 so that a call
    // which leaves it unset cannot pass for an empty text.
    std::string r(*h, static_cast<size_t>(n));
    sysmem_freehandle(h);
    return r;
  }
  void settext(const std::string &t, bool add = false) {
    // The calls take the address of a writable pointer, so they work on a copy and the caller's
    // string stays untouched.
    std::string copy = t;
    char *p = copy.data();
    EXPECT_EQ(add ? binbuf_addtext(b, &p, static_cast<t_atom_long>(copy.size()))
                  : binbuf_text(b, &p, static_cast<t_atom_long>(copy.size())),
              0);
  }
};

// The S: prefix tells a symbol from a separator or an argument of the same spelling: a separator
// shows as ";" and a symbol of that name as "S:;". Longs go through atom_string and appear as bare
// numbers.
std::string show(const std::vector<t_atom> &v) {
  std::string r;
  for (const t_atom &a : v) {
    if (!r.empty()) r += "|";
    switch (a.a_type) {
      case A_SEMI: r += ";"; break;
      case A_COMMA: r += ","; break;
      case A_DOLLAR:
        r += "$";
        r += std::to_string(a.a_w.w_long);
        break;
      case A_DOLLSYM: r += std::string("DS:") + a.a_w.w_sym->s_name; break;
      case A_SYM: r += std::string("S:") + a.a_w.w_sym->s_name; break;
      case A_FLOAT:
        r += "F:";
        r += std::to_string(a.a_w.w_float);
        break;
      default: r += std::string(atom_string(&a)); break;
    }
  }
  return r;
}

TEST(Binbuf, NewIsEmptyWithTheInitialLayout) {
  Binbuf x;
  ASSERT_NE(x.b, nullptr);
  EXPECT_EQ(binbuf_countatoms(x.b), 0);
  EXPECT_EQ(x.b->b_valueoffset, 4);
  // With no atoms there are no value bytes, so the end equals the start of the values.
  EXPECT_EQ(x.b->b_end, 4);
  EXPECT_EQ((*x.b->b_store)[0], 0);
  EXPECT_TRUE(x.atoms().empty());
  EXPECT_EQ(x.text(), "");
}

TEST(Binbuf, TextRoundTrip) {
  Binbuf x;
  x.settext("set 1 2.5;\rbang");
  EXPECT_EQ(show(x.atoms()), "S:set|1|F:2.500000|;|S:bang");
  EXPECT_EQ(x.text(), "set 1 2.5;\rbang");
  // The text read back gives the same atoms; the store keeps its invariants.
  Binbuf y;
  y.settext(x.text());
  EXPECT_EQ(show(y.atoms()), show(x.atoms()));
  // There must be room before the values for one type entry per atom and a closing 0.
  EXPECT_GE(x.b->b_valueoffset, x.b->b_count + 1);
  // Of the five atoms, set, 1, 2.5 and bang take 8 bytes of value each and the semicolon takes
  // none, which makes 32 bytes.
  EXPECT_EQ(x.b->b_end, x.b->b_valueoffset + 3 * 8 + 8);
}

TEST(Binbuf, AddtextKeepsSeparatorsAsSymbols) {
  Binbuf x;
  x.settext("first;");
  x.settext("a;b, c", true);
  // The semicolon after first came in by settext and is a separator. The one after a came in by
  // the adding call and is a symbol.
  EXPECT_EQ(show(x.atoms()), "S:first|;|S:a|S:;|S:b|S:,|S:c");
}

TEST(Binbuf, SymbolsAreEscapedAndQuoted) {
  struct Case {
    const char *sym;
    const char *text;
  } cases[] = {{"a b", "\"a b\""}, {"x;y", "x\\;y"}, {"$1", "\\$1"}, {"say \"hi", "\"say \\\"hi\""},
               {"a, b", "\"a, b\""}, {"back\\slash", "back\\\\slash"}, {"", "\"\""},
               {"tab\vvt", "\"tab\vvt\""}, {"$2x;y", "\\$2x\\;y"}};
  // Blanks lead to quotes, inside which a comma needs no backslash. Without blanks, separators and
  // a leading dollar before a digit are escaped one by one. Unescaped, $1 would read back as an
  // argument and x;y as three atoms.
  for (const Case &c : cases) {
    Binbuf x;
    t_atom a = S(c.sym);
    binbuf_insq(x.b, 1, &a, 0, 0);
    EXPECT_EQ(x.text(), c.text) << c.sym;
    Binbuf y;  // and the text reads back as the symbol
    y.settext(x.text());
    EXPECT_EQ(show(y.atoms()), "S:" + std::string(c.sym)) << c.sym;
  }
}

TEST(Binbuf, SeparatorsAndOtherAtomsInText) {
  Binbuf x;
  std::vector<t_atom> v = {S("a"), T(A_COMMA), L(2), T(A_SEMI), T(A_DOLLAR, 3), T(A_SEMI)};
  t_atom ds;
  ds.a_type = A_DOLLSYM;
  ds.a_w.w_sym = gensym("1-x");
  v.push_back(ds);
  v.push_back(T(A_COMMA));
  binbuf_insq(x.b, static_cast<t_atom_long>(v.size()), v.data(), 1, 0);
  // Separators are written directly after the atom before them. A semicolon brings its own return,
  // so the atom that follows gets no blank in front.
  EXPECT_EQ(x.text(), "a, 2;\r$3;\r$1-x,");
}

// A dollar symbol is never quoted: its blanks are escaped, so that its text reads back whole.
TEST(Binbuf, DollarSymbolsWithBlanksReadBackWhole) {
  Binbuf x;
  x.settext("$1-a\\ b $2-c\\\nd e");
  EXPECT_EQ(show(x.atoms()), "DS:1-a b|DS:2-c\nd|S:e");
  EXPECT_EQ(x.text(), "$1-a\\ b $2-c\\\nd e");
  Binbuf y;
  y.settext(x.text());
  EXPECT_EQ(show(y.atoms()), show(x.atoms()));
}

TEST(Binbuf, FloatText) {
  struct Case {
    double v;
    const char *on;
    const char *off;
  } cases[] = {{1.0, "1.", "1."},           {0.5, "0.5", "0.5"},         {2.129998, "2.13", "2.129998"},
               {3.999997, "4.", "3.999997"}, {-3.999997, "-4.", "-3.999997"}, {100.0, "100.", "100."},
               {5.100001, "5.1", "5.100001"}, {0.999997, "0.999997", "0.999997"}};
  // Whole floats keep their point, as in "1.", because "1" would read back as a long. Correction
  // turns 3.999997 into "4." but leaves 0.999997 alone.
  for (const Case &c : cases) {
    Binbuf x;
    t_atom a = F(c.v);
    binbuf_insq(x.b, 1, &a, 0, 0);
    // The flag is global and is read when the text is made, so one binbuf gives both forms. It is
    // left at 1 for the tests that follow.
    g_yol_floatcorrect = 1;
    EXPECT_EQ(x.text(), c.on) << c.v;
    g_yol_floatcorrect = 0;
    EXPECT_EQ(x.text(), c.off) << c.v;
    g_yol_floatcorrect = 1;
  }
}

TEST(Binbuf, SetAndAppendConvertSymbols) {
  Binbuf x;
  std::vector<t_atom> v = {S("old")};
  binbuf_set(x.b, nullptr, 1, v.data());
  v = {S(";"), S(","), S("$2"), S("$1-x"), S("$12"), S("a\\;b"), S("plain")};
  binbuf_set(x.b, nullptr, static_cast<t_atom_long>(v.size()), v.data());
  // Setting replaces the content, so old is gone. A dollar and one digit becomes an argument and
  // $1-x a dollar symbol, but $12 stays a plain symbol, and the backslash in a\;b is dropped.
  EXPECT_EQ(show(x.atoms()), ";|,|$2|DS:1-x|S:$12|S:a;b|S:plain");
  std::vector<t_atom> w = {S("more")};
  binbuf_append(x.b, nullptr, 1, w.data());
  // Seven atoms and one appended make 8: appending adds no semicolon.
  EXPECT_EQ(binbuf_countatoms(x.b), 8);
}

TEST(Binbuf, InsertTurnsPoundsIntoDollarsAndEndsWithASemicolon) {
  Binbuf x;
  std::vector<t_atom> v = {S("#1"), S("#2-x"), S("#12"), S("a")};
  binbuf_insert(x.b, nullptr, 4, v.data());
  EXPECT_EQ(show(x.atoms()), "$1|DS:2-x|S:#12|S:a|;");
  // A count of 0 adds nothing at all, not even the closing semicolon, so the count stays at 5.
  binbuf_insert(x.b, nullptr, 0, v.data());
  EXPECT_EQ(binbuf_countatoms(x.b), 5);
}

TEST(Binbuf, InsertCutsLongMessages) {
  Binbuf x;
  std::vector<t_atom> v(5000, L(7));
  yoltest::ConsoleCapture cap;
  binbuf_insert(x.b, nullptr, 5000, v.data());
  // Of the 5000 atoms 4096 are kept, and the semicolon is added after the cut. Index 4095 is
  // therefore the last 7.
  EXPECT_EQ(binbuf_countatoms(x.b), 4097);
  EXPECT_TRUE(cap.contains("message too long"));
  std::vector<t_atom> a = x.atoms();
  EXPECT_EQ(a.back().a_type, A_SEMI);
  EXPECT_EQ(a[4095].a_w.w_long, 7);
}

TEST(Binbuf, VinsertBuildsOneMessage) {
  Binbuf x;
  binbuf_vinsert(x.b, "lfsxo", static_cast<t_atom_long>(3), 1.5, gensym("s"), static_cast<void *>(nullptr));
  // The fourth atom is compared with its own text, so the check is that exactly one atom stands
  // between s and the semicolon.
  EXPECT_EQ(show(x.atoms()), "3|F:1.500000|S:s|" + std::string(atom_string(&x.atoms()[3])) + "|;");
  binbuf_version(x.b);
  EXPECT_EQ(binbuf_countatoms(x.b), 8);
  Binbuf y;
  yoltest::ConsoleCapture cap;
  std::string fmt(34, 'l');
  binbuf_vinsert(y.b, fmt.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34);
  // A format that is too long is refused as a whole. Nothing of it is stored, not even the first
  // atoms.
  EXPECT_EQ(binbuf_countatoms(y.b), 0);
  EXPECT_GE(cap.count(), 1u);
}

TEST(Binbuf, DeleteTheMiddleAtom) {
  Binbuf x;
  x.settext("a 1.5 b");
  // Takes out atom 1 up to but not including atom 2, together with value bytes 8 to 16, which hold
  // 1.5. The atom range and the byte range have to describe the same atoms, because the caller
  // supplies both.
  binbuf_delete(x.b, 1, 2, 8, 16);
  EXPECT_EQ(show(x.atoms()), "S:a|S:b");
  binbuf_delete(x.b, 0, 2, 0, 16);
  EXPECT_EQ(binbuf_countatoms(x.b), 0);
  EXPECT_TRUE(x.atoms().empty());
}

TEST(Binbuf, LoadableAndMiscFlags) {
  Binbuf x;
  x.settext("p a;");
  EXPECT_EQ(binbuf_misc(x.b), 3);
  EXPECT_EQ(binbuf_chkload(x.b), 0);
  // This text replaces the first one, so both calls below answer for the new content alone.
  x.settext("#N vpatcher");
  EXPECT_EQ(binbuf_chkload(x.b), 1);
  EXPECT_EQ(binbuf_misc(x.b), 0);
}

TEST(Binbuf, LargeTextSpansBatches) {
  std::string t;
  for (int i = 0; i < 5000; ++i) t += std::to_string(i) + (i % 10 == 9 ? ";\r" : " ");
  Binbuf x;
  x.settext(t);
  // 5000 numbers and a semicolon after each tenth one make 5500 atoms.
  EXPECT_EQ(binbuf_countatoms(x.b), 5500);
  // Both sides carry one extra blank at the end. What is compared is the whole of t with its
  // closing semicolon and return.
  EXPECT_EQ(x.text() + " ", t.substr(0, t.size() - 2) + ";\r ");
}

struct Receiver {
  t_object ob;
  // Owned by the test or by Named. It has to be set before the first message arrives, because
  // rcv_anything uses it unchecked.
  std::vector<std::string> *log;
};

// Logs one message as one string, the name first and each atom after a blank, for instance "go 9
// 0".
void *rcv_anything(Receiver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) r += std::string(" ") + atom_string(argv + i);
  x->log->push_back(r);
  return x;
}

t_mclass *rcv_class() {
  static t_mclass *k = [] {
    t_mclass *c = class_new_least("bbrcv", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod_least(c, yol_method(rcv_anything), "anything", A_GIMME, 0);
    return c;
  }();
  return k;
}

// A receiver bound to a name for the life of the fixture.
struct Named {
  std::vector<std::string> log;
  Receiver *r;
  t_symbol *name;
  explicit Named(const char *n) : r(static_cast<Receiver *>(object_alloc(rcv_class()))), name(gensym(n)) {
    r->log = &log;
    name->s_thing = &r->ob;
  }
  ~Named() {
    // The name is cleared before the object is freed, so that it does not go on pointing at freed
    // memory.
    name->s_thing = nullptr;
    object_free(r);
  }
};

TEST(Binbuf, EvalDeliversToNamedReceiversWithArguments) {
  t_mclass *k = rcv_class();
  std::vector<std::string> log1, log2;
  Receiver *r1 = static_cast<Receiver *>(object_alloc(k));
  Receiver *r2 = static_cast<Receiver *>(object_alloc(k));
  r1->log = &log1;
  r2->log = &log2;
  gensym("bb_r1")->s_thing = &r1->ob;
  gensym("bb_r2")->s_thing = &r2->ob;
  Binbuf x;
  // With the single argument 9, $1 gives 9, the missing $2 gives 0 and $1-x gives the symbol 9-x.
  // The first word of each message is looked up through the s_thing of its symbol.
  x.settext("bb_r1 go $1 $2;\rbb_r2 $1-x 5");
  t_atom arg = L(9);
  binbuf_eval(x.b, 1, &arg, nullptr);
  EXPECT_EQ(log1, std::vector<std::string>{"go 9 0"});
  EXPECT_EQ(log2, std::vector<std::string>{"9-x 5"});
  // A message store without a receiver name goes to the given receiver.
  Binbuf y;
  y.settext("hello $1");
  t_atom s = S("w");
  binbuf_eval(y.b, 1, &s, &r1->ob);
  EXPECT_EQ(log1.back(), "hello w");
  binbuf_eval_dynamic(y.b, 1, &s, &r1->ob, 0);
  EXPECT_EQ(log1.back(), "hello w");
  // Symbols outlive the test, so the bindings are removed before the receivers are freed.
  gensym("bb_r1")->s_thing = nullptr;
  gensym("bb_r2")->s_thing = nullptr;
  object_free(r1);
  object_free(r2);
}

TEST(Binbuf, SaveboxWritesOneConvertedLine) {
  Binbuf src, dst;
  std::vector<t_atom> v = {S("a b"), L(1), F(2.5f), T(A_SEMI), T(A_COMMA), T(A_DOLLAR, 3), DS("1-x"), S("x;y")};
  binbuf_insq(src.b, static_cast<t_atom_long>(v.size()), v.data(), 0, 0);
  // The 1 near the end makes the word hidden appear. Separators and dollar atoms of the source are
  // stored as symbols, since a real semicolon would end the line early, and x;y gets a backslash.
  binbuf_savebox(src.b, dst.b, gensym("newobj"), 10, 20, 30, 40, 1, 0);
  EXPECT_EQ(show(dst.atoms()),
            "S:#P|S:hidden|S:newobj|10|20|30|40|S:a b|1|F:2.500000|S:;|S:,|S:$3|S:$1-x|S:x\\;y|;");
  binbuf_savebox(nullptr, dst.b, gensym("c"), 1, 2, 3, 4, 0, 1);
  // dst now holds two lines, so the search from the end picks out the second. Without a source the
  // line ends right after the four numbers.
  EXPECT_EQ(show(dst.atoms()).substr(show(dst.atoms()).rfind("S:#P")), "S:#P|S:user|S:c|1|2|3|4|;");
  // A saved line reads back as the same line.
  Binbuf back;
  back.settext(dst.text());
  EXPECT_EQ(back.text(), dst.text());
}

TEST(Binbuf, SaveboxCutsLongSourcesAndDropsObjects) {
  yoltest::ConsoleCapture cap;
  Binbuf src, dst;
  std::vector<t_atom> v(5000, L(7));
  // An object atom has no place in a saved line. It is left out, and the text with binbuf_dump in
  // it is posted.
  v[0] = O(src.b);
  binbuf_insq(src.b, static_cast<t_atom_long>(v.size()), v.data(), 0, 0);
  binbuf_savebox(src.b, dst.b, gensym("c"), 1, 2, 3, 4, 0, 0);
  EXPECT_EQ(binbuf_countatoms(dst.b), 4097);  // cut by the insert, plus the semicolon
  // Two limits apply in turn: savebox cuts the source to its own buffer, and what remains, with
  // the leading atoms, is still too long for the insert.
  EXPECT_TRUE(cap.contains("binbuf_savebox: buffer truncated"));
  EXPECT_TRUE(cap.contains("message too long"));
  EXPECT_TRUE(cap.contains("binbuf_dump"));
}

TEST(Binbuf, TableHandlesBothWays) {
  yoltest::ConsoleCapture cap;
  Binbuf x;
  // -6 checks the sign and 70000 does not fit in 16 bits, so narrower words would show up as wrong
  // values.
  x.settext("table 5 -6 70000");
  t_handle h = nullptr;
  t_atom_long n = 0;
  ASSERT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("table")), 0);
  ASSERT_EQ(n, 3);
  ASSERT_EQ(sysmem_handlesize(h), 12u);
  t_int32 w[3];
  // The handle holds plain bytes, so the words are copied out and not read through a cast pointer.
  std::memcpy(w, *h, sizeof w);
  EXPECT_EQ(w[0], 5);
  EXPECT_EQ(w[1], -6);
  EXPECT_EQ(w[2], 70000);
  EXPECT_EQ(cap.count(), 0u);
  Binbuf y;
  binbuf_inshandle(y.b, h, 3);
  EXPECT_EQ(show(y.atoms()), "5|-6|70000");
  // Asks for 1000 words of a handle that holds 3. Three more atoms are added, which makes 6.
  binbuf_inshandle(y.b, h, 1000);  // never past the handle's words
  EXPECT_EQ(binbuf_countatoms(y.b), 6);
  sysmem_freehandle(h);

  // More longs than one run of appends.
  t_handle big = sysmem_newhandle(300 * sizeof(t_int32));
  for (t_int32 i = 0; i < 300; ++i) std::memcpy(*big + i * 4, &i, 4);
  Binbuf z;
  binbuf_inshandle(z.b, big, 300);
  auto zs = z.atoms();
  ASSERT_EQ(zs.size(), 300u);
  EXPECT_EQ(zs[299].a_w.w_long, 299);
  sysmem_freehandle(big);

  x.settext("table 1 two");
  // Reading stops at the first atom that is not a number. The call still succeeds with the one
  // value before it and only posts a warning.
  ASSERT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("table")), 0);
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(cap.contains("extra baggage after table"));
  sysmem_freehandle(h);
  x.settext("1 2");
  // Without the leading word table the answer is 1.
  EXPECT_EQ(binbuf_gethandle(x.b, &h, &n, gensym("table")), 1);
}

TEST(Binbuf, LoadevalEvaluatesAllButTables) {
  Named r("bb_load");
  Binbuf x;
  x.settext("bb_load hi $1");
  t_atom args[2] = {L(0), L(4)};  // the caller's arguments as they are: $1 is args[1]
  // The message makes no object: whatever its method answers, nothing was loaded.
  EXPECT_EQ(binbuf_loadeval(x.b, 2, args, nullptr), nullptr);
  EXPECT_EQ(r.log, std::vector<std::string>{"hi 4"});
  x.settext("table 1 2;\rbb_load no");
  EXPECT_EQ(binbuf_loadeval(x.b, 0, nullptr, nullptr), nullptr);
  // The log keeps its one entry from before: a store that starts with table is not evaluated,
  // including the later message to bb_load.
  EXPECT_EQ(r.log.size(), 1u);
  x.settext("bb_load $1 $2");
  binbuf_fixfix(x.b, 3, 8);
  // The two numbers serve as $1 and $2. The message after the receiver's name starts with a
  // number, so it arrives under the name list.
  EXPECT_EQ(r.log.back(), "list 3 8");
}

TEST(Binbuf, Subset) {
  struct Case {
    const char *a, *b;
    t_atom_long in;
  } cases[] = {{"a 1 2.5 b ; c", "1 2.5 b", 1}, {"a 1 2.5 b ; c", "b ; c", 1}, {"a 1 2.5 b", "2.5 a", 0},
               {"x x y", "x y", 1},             {"a 1", "a 1 2", 0},          {"a 1", "", 0},
               {"1 2", "1 2.", 0},              {"$1 a", "a", 1}};
  // The second list must appear as one unbroken run in the same order. In "x x y" the match
  // starting at the first x fails and the search has to go on from the second. The long 2 and the
  // float 2. do not match.
  for (const Case &c : cases) {
    Binbuf a, b;
    a.settext(c.a);
    b.settext(c.b);
    EXPECT_EQ(binbuf_subset(a.b, b.b), c.in) << c.a << " / " << c.b;
  }
  EXPECT_EQ(binbuf_subset(nullptr, nullptr), 0);
}

TEST(Binbuf, PrintPostsEightAtomsALine) {
  yoltest::ConsoleCapture cap;
  Binbuf x;
  x.settext("a 1 2 3 4 5 6 7 8 9");
  binbuf_print(x.b);
  // Ten atoms give a full line of eight and a line with the remaining two.
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"prbuf:", "a 1 2 3 4 5 6 7", "8 9"}));
}

TEST(Binbuf, CopyfromTakesTheRest) {
  Binbuf x;
  x.settext("a 1.5 b c");
  t_atom_long i = 0, o = 0;
  t_atom a;
  // Reading one atom moves i and o past a, so the copy below starts at 1.5.
  binbuf_getatom(x.b, &i, &o, &a);
  t_binbuf *c = binbuf_copyfrom(x.b, i, o, i);
  ASSERT_NE(c, nullptr);
  Binbuf wrap;
  // The copy goes into the wrapper and the wrapper's own empty binbuf comes out into c, so each of
  // the two is freed once.
  std::swap(wrap.b, c);
  freeobject(reinterpret_cast<t_object *>(c));
  EXPECT_EQ(show(wrap.atoms()), "F:1.500000|S:b|S:c");
  // A value offset beyond the store reads nothing rather than past it.
  i = 1;
  o = 1000;
  EXPECT_EQ(binbuf_getatom(x.b, &i, &o, &a), 1);
  EXPECT_EQ(a.a_type, 0);
}

// Text files in a folder of their own, removed at the end.
struct TempDir {
  std::string dir;
  TempDir() {
    char t[] = "/tmp/binbuf_test_XXXXXX";
    // mkdtemp fills in the X characters of t itself, so t holds the real path afterwards. On
    // failure dir stays empty, which the destructor checks before it removes anything.
    dir = mkdtemp(t) ? t : "";
  }
  ~TempDir() {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
  }
  std::string file(const char *n) const { return dir + "/" + n; }
};

TEST(Binbuf, WriteAndReadTextFiles) {
  TempDir td;
  ASSERT_FALSE(td.dir.empty());
  Binbuf x;
  x.settext("set 1 2.5;\rbang \"a b\"");
  std::string name = td.file("msgs.txt");
  ASSERT_EQ(binbuf_write(x.b, name.c_str(), 0, 0), 0);
  FILE *f = std::fopen(name.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char buf[64] = {};
  size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  EXPECT_EQ(std::string(buf, n), "set 1 2.5;\nbang \"a b\"");  // line feeds in the file
  Binbuf y;
  y.settext("old");
  ASSERT_EQ(binbuf_read(y.b, name.c_str(), 0, 0), 0);
  // The reader turns line feeds back into returns, so the texts match although the bytes in the
  // file differ.
  EXPECT_EQ(y.text(), x.text());

  char **h = nullptr;
  t_atom_long size = 0;
  ASSERT_EQ(readtohandle(name.c_str(), 0, &h, &size), 0);
  // readtohandle does no such conversion and gives the bytes of the file as they are.
  EXPECT_EQ(std::string(*h, static_cast<size_t>(size)), std::string(buf, n));
  read_dispose(h);
}

TEST(Binbuf, FileErrorsArePostedAndReturned) {
  yoltest::ConsoleCapture cap;
  TempDir td;
  std::string missing = td.file("missing.txt");
  Binbuf y;
  y.settext("keep");
  t_atom_long err = binbuf_read(y.b, missing.c_str(), 0, 0);
  EXPECT_NE(err, 0);
  // The binbuf is emptied even when the file cannot be read, so the old content is lost.
  EXPECT_EQ(binbuf_countatoms(y.b), 0);
  EXPECT_TRUE(cap.contains(missing + ": can't load, error " + std::to_string(err)));
  // The pointer and the size start with odd values, so the null below must have been written by
  // the failing call.
  char **h = reinterpret_cast<char **>(1);
  t_atom_long size = 5;
  EXPECT_EQ(readtohandle(missing.c_str(), 0, &h, &size), 1);
  EXPECT_EQ(h, nullptr);
  EXPECT_TRUE(cap.contains(missing + ": can't open"));
  std::string nodir = td.file("no/such/dir.txt");
  // Folders on the way are not created, so the write fails.
  EXPECT_EQ(binbuf_write(y.b, nodir.c_str(), 0, 0), 1);
  EXPECT_TRUE(cap.contains(nodir + ": error "));
}

std::string binary_of(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  EXPECT_EQ(binbuf_writetohandle(b, h), 0);
  std::string r(*h, sysmem_handlesize(h));
  sysmem_freehandle(h);
  return r;
}

TEST(Binbuf, BinaryFormBytes) {
  using namespace std::string_literals;
  struct Case {
    std::vector<t_atom> atoms;
    // The pieces are split after a hex escape because it would otherwise take in the following f
    // or 1 as another digit. The s suffix keeps the bytes after an embedded zero. A symbol's name
    // is written at its first use only. A long of 15 fits into its code byte, 255 takes one more
    // byte, 256 two and 40000 four.
    std::string bytes;  // after the header
  } cases[] = {
      {{S("foo"), L(1), S("foo"), L(300), L(-2), F(2.5), T(A_SEMI)},
       "\x70" "foo\0" "\x51\x70\x12\x2C\x01\x12\xFE\xFF\x24\x00\x00\x20\x40\xA0"s},
      {{L(15), L(16), L(255), L(256), L(40000), L(-40000)},
       "\x5F\x11\x10\x11\xFF\x12\x00\x01\x14\x40\x9C\x00\x00\x14\xC0\x63\xFF\xFF"s},
      {{T(A_DOLLAR, 1), DS("1-freq"), T(A_COMMA), DS("1-freq")}, "\xC1\x90" "1-freq\0" "\xB0\x90"s},
  };
  for (const Case &c : cases) {
    Binbuf x;
    binbuf_insq(x.b, static_cast<t_atom_long>(c.atoms.size()), const_cast<t_atom *>(c.atoms.data()), 0, 0);
    std::string img = binary_of(x.b);
    EXPECT_EQ(img, "\x02\x00\x00\x00"s + c.bytes);
    // And back.
    Binbuf y;
    t_handle h = sysmem_newhandle(img.size());
    std::memcpy(*h, img.data(), img.size());
    EXPECT_EQ(binbuf_newread(y.b, "img", h, static_cast<t_atom_long>(img.size())), 0);
    EXPECT_EQ(show(y.atoms()), show(x.atoms()));
    sysmem_freehandle(h);
  }
}

TEST(Binbuf, BinaryManySymbolsAndBadImages) {
  using namespace std::string_literals;
  Binbuf x;
  std::string t;
  for (int i = 0; i < 1500; ++i) {
    t += 's';
    t += std::to_string(i);
    t += ' ';
  }
  // Names the first and the last of the 1500 symbols again, so the reader has to find earlier
  // symbols at both ends of a long table.
  t += "s0 s1499";
  x.settext(t);
  std::string img = binary_of(x.b);
  t_handle h = sysmem_newhandle(img.size());
  std::memcpy(*h, img.data(), img.size());
  Binbuf y;
  ASSERT_EQ(binbuf_newread(y.b, "many", h, static_cast<t_atom_long>(img.size())), 0);
  EXPECT_EQ(y.text(), x.text());
  sysmem_freehandle(h);

  yoltest::ConsoleCapture cap;
  // The first image has a different leading byte and the second ends inside the four-byte header.
  // Both are refused with 1, and the old content is dropped.
  for (const std::string &bad : {"\x04\x00\x00\x00\x51"s, "\x02\x00"s}) {
    t_handle hb = sysmem_newhandle(bad.size());
    std::memcpy(*hb, bad.data(), bad.size());
    y.settext("keep");
    EXPECT_EQ(binbuf_newread(y.b, "bad", hb, static_cast<t_atom_long>(bad.size())), 1);
    EXPECT_EQ(binbuf_countatoms(y.b), 0);
    sysmem_freehandle(hb);
  }
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"bad: error reading file", "bad: error reading file"}));
  // A bad code byte ends the atoms read so far; a size beyond the handle is never read.
  std::string odd = "\x02\x00\x00\x00\x51\x00\x52"s;
  t_handle ho = sysmem_newhandle(odd.size());
  std::memcpy(*ho, odd.data(), odd.size());
  EXPECT_EQ(binbuf_newread(y.b, "odd", ho, 1000), 0);
  // 51 gives the long 1 and the zero byte stops the reading, so the 52 behind it never becomes a
  // 2. The call still answers 0, and the claimed size of 1000 is held to the handle's 7 bytes.
  EXPECT_EQ(show(y.atoms()), "1");
  EXPECT_TRUE(cap.contains("bad file byte 0"));
  sysmem_freehandle(ho);
}

// A name reads back as long as the symbol table keeps names, which is what the writer wrote; one
// longer still keeps what the symbol table would keep of it.
TEST(Binbuf, BinaryImageKeepsLongNamesWhole) {
  using namespace std::string_literals;
  // The atoms read from an image.
  auto read = [](const std::string &image) {
    t_handle h = sysmem_newhandle(image.size());
    std::memcpy(*h, image.data(), image.size());
    Binbuf y;
    EXPECT_EQ(binbuf_newread(y.b, "long", h, static_cast<t_atom_long>(image.size())), 0);
    sysmem_freehandle(h);
    return y.atoms();
  };
  const std::string longest(32767, 'n');
  for (const std::string &name : {std::string(5000, 'm'), longest}) {
    Binbuf x;
    t_atom a[2];
    atom_setsym(a, gensym(name.c_str()));
    atom_setlong(a + 1, 3);
    binbuf_insert(x.b, nullptr, 2, a);
    const std::vector<t_atom> back = read(binary_of(x.b));
    // The insert also added a semicolon, so more than two atoms may come back.
    ASSERT_GE(back.size(), 2u);
    // gensym gives one symbol per name, so equal pointers mean that the whole name matched.
    EXPECT_EQ(back[0].a_w.w_sym, gensym(name.c_str())) << name.size() << " bytes";
    EXPECT_EQ(back[1].a_w.w_long, 3);
  }
  const std::vector<t_atom> back = read("\x02\x00\x00\x00\x70"s + std::string(40000, 'n') + "\x00\x51"s);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::string(back[0].a_w.w_sym->s_name), longest);
  // The reader must skip the rest of the 40000 bytes up to the zero. If it stopped at 32767, the
  // remaining letters would be taken for codes and this 1 would be lost.
  EXPECT_EQ(back[1].a_w.w_long, 1);
}

TEST(Binbuf, BinaryImageCutInsideAnAtomIsRefused) {
  using namespace std::string_literals;
  yoltest::ConsoleCapture cap;
  Binbuf y;
  // The first image ends after one of the two bytes of a long, the second inside a name with no
  // closing zero. Unlike a bad code byte, this drops the atoms already read, such as the 1 in the
  // first image.
  for (const std::string &cut : {"\x02\x00\x00\x00\x51\x12\x2C"s, "\x02\x00\x00\x00\x70" "fo"s}) {
    t_handle h = sysmem_newhandle(cut.size());
    std::memcpy(*h, cut.data(), cut.size());
    EXPECT_EQ(binbuf_newread(y.b, "cut", h, static_cast<t_atom_long>(cut.size())), 1);
    EXPECT_EQ(binbuf_countatoms(y.b), 0);
    sysmem_freehandle(h);
  }
  EXPECT_TRUE(cap.contains("binary file ends inside an atom"));
  EXPECT_TRUE(cap.contains("cut: error reading file"));
}

TEST(Binbuf, BinaryFiles) {
  TempDir td;
  yoltest::ConsoleCapture cap;
  Binbuf x;
  x.settext("#N vpatcher 10 20;\r#P newex 1 2 3 4 $1-x;");
  std::string name = td.file("p.ylb");
  ASSERT_EQ(binbuf_write(x.b, name.c_str(), 0, 1), 0);
  Binbuf y;
  ASSERT_EQ(binbuf_read(y.b, name.c_str(), 0, 1), 0);
  EXPECT_EQ(y.text(), x.text());
  // A text file is no binary atom file.
  std::string txt = td.file("t.txt");
  ASSERT_EQ(binbuf_write(x.b, txt.c_str(), 0, 0), 0);
  // A wrong file kind answers -1 and empties y, while a file that cannot be opened answers 1
  // below.
  EXPECT_EQ(binbuf_read(y.b, txt.c_str(), 0, 1), -1);
  EXPECT_TRUE(cap.contains(txt + ": bad magic number"));
  EXPECT_EQ(binbuf_countatoms(y.b), 0);
  EXPECT_EQ(binbuf_read(y.b, td.file("none").c_str(), 0, 1), 1);
  EXPECT_TRUE(cap.contains(td.file("none") + ": error "));
}

}  // namespace
