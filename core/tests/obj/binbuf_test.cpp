// Binbufs: the compiled store, the text form both ways, message appends with their limits,
// deleting, and evaluation with dollar arguments.
#include <gtest/gtest.h>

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

using yoltest::F;
using yoltest::L;
using yoltest::S;
using yoltest::T;

namespace {

struct Binbuf {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  ~Binbuf() { freeobject(reinterpret_cast<t_object *>(b)); }
  std::vector<t_atom> atoms() const {
    std::vector<t_atom> r;
    t_atom_long i = 0, o = 0;
    t_atom a;
    while (binbuf_getatom(b, &i, &o, &a) == 0) r.push_back(a);
    EXPECT_EQ(a.a_type, 0);
    return r;
  }
  std::string text() const {
    t_handle h = sysmem_newhandle(0);
    t_atom_long n = -1;
    EXPECT_EQ(binbuf_totext(b, h, &n), 0);
    std::string r(*h, static_cast<size_t>(n));
    sysmem_freehandle(h);
    return r;
  }
  void settext(const std::string &t, bool add = false) {
    std::string copy = t;
    char *p = copy.data();
    EXPECT_EQ(add ? binbuf_addtext(b, &p, static_cast<t_atom_long>(copy.size()))
                  : binbuf_text(b, &p, static_cast<t_atom_long>(copy.size())),
              0);
  }
};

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
  EXPECT_GE(x.b->b_valueoffset, x.b->b_count + 1);
  EXPECT_EQ(x.b->b_end, x.b->b_valueoffset + 3 * 8 + 8);
}

TEST(Binbuf, AddtextKeepsSeparatorsAsSymbols) {
  Binbuf x;
  x.settext("first;");
  x.settext("a;b, c", true);
  EXPECT_EQ(show(x.atoms()), "S:first|;|S:a|S:;|S:b|S:,|S:c");
}

TEST(Binbuf, SymbolsAreEscapedAndQuoted) {
  struct Case {
    const char *sym;
    const char *text;
  } cases[] = {{"a b", "\"a b\""}, {"x;y", "x\\;y"}, {"$1", "\\$1"}, {"say \"hi", "\"say \\\"hi\""},
               {"a, b", "\"a, b\""}, {"back\\slash", "back\\\\slash"}};
  for (const Case &c : cases) {
    Binbuf x;
    t_atom a = S(c.sym);
    binbuf_insq(x.b, 1, &a, 0, 0);
    EXPECT_EQ(x.text(), c.text) << c.sym;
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
  EXPECT_EQ(x.text(), "a, 2;\r$3;\r$1-x,");
}

TEST(Binbuf, FloatText) {
  struct Case {
    double v;
    const char *on;
    const char *off;
  } cases[] = {{1.0, "1.", "1."},           {0.5, "0.5", "0.5"},         {2.129998, "2.13", "2.129998"},
               {3.999997, "4.", "3.999997"}, {-3.999997, "-4.", "-3.999997"}, {100.0, "100.", "100."},
               {5.100001, "5.1", "5.100001"}, {0.999997, "0.999997", "0.999997"}};
  for (const Case &c : cases) {
    Binbuf x;
    t_atom a = F(c.v);
    binbuf_insq(x.b, 1, &a, 0, 0);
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
  EXPECT_EQ(show(x.atoms()), ";|,|$2|DS:1-x|S:$12|S:a;b|S:plain");
  std::vector<t_atom> w = {S("more")};
  binbuf_append(x.b, nullptr, 1, w.data());
  EXPECT_EQ(binbuf_countatoms(x.b), 8);
}

TEST(Binbuf, InsertTurnsPoundsIntoDollarsAndEndsWithASemicolon) {
  Binbuf x;
  std::vector<t_atom> v = {S("#1"), S("#2-x"), S("#12"), S("a")};
  binbuf_insert(x.b, nullptr, 4, v.data());
  EXPECT_EQ(show(x.atoms()), "$1|DS:2-x|S:#12|S:a|;");
  binbuf_insert(x.b, nullptr, 0, v.data());
  EXPECT_EQ(binbuf_countatoms(x.b), 5);
}

TEST(Binbuf, InsertCutsLongMessages) {
  Binbuf x;
  std::vector<t_atom> v(5000, L(7));
  yoltest::ConsoleCapture cap;
  binbuf_insert(x.b, nullptr, 5000, v.data());
  EXPECT_EQ(binbuf_countatoms(x.b), 4097);
  EXPECT_TRUE(cap.contains("message too long"));
  std::vector<t_atom> a = x.atoms();
  EXPECT_EQ(a.back().a_type, A_SEMI);
  EXPECT_EQ(a[4095].a_w.w_long, 7);
}

TEST(Binbuf, VinsertBuildsOneMessage) {
  Binbuf x;
  binbuf_vinsert(x.b, "lfsxo", static_cast<t_atom_long>(3), 1.5, gensym("s"), static_cast<void *>(nullptr));
  EXPECT_EQ(show(x.atoms()), "3|F:1.500000|S:s|" + std::string(atom_string(&x.atoms()[3])) + "|;");
  binbuf_version(x.b);
  EXPECT_EQ(binbuf_countatoms(x.b), 8);
  Binbuf y;
  yoltest::ConsoleCapture cap;
  std::string fmt(34, 'l');
  binbuf_vinsert(y.b, fmt.c_str(), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34);
  EXPECT_EQ(binbuf_countatoms(y.b), 0);
  EXPECT_GE(cap.count(), 1u);
}

TEST(Binbuf, DeleteTheMiddleAtom) {
  Binbuf x;
  x.settext("a 1.5 b");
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
  x.settext("#N vpatcher");
  EXPECT_EQ(binbuf_chkload(x.b), 1);
  EXPECT_EQ(binbuf_misc(x.b), 0);
}

TEST(Binbuf, LargeTextSpansBatches) {
  std::string t;
  for (int i = 0; i < 5000; ++i) t += std::to_string(i) + (i % 10 == 9 ? ";\r" : " ");
  Binbuf x;
  x.settext(t);
  EXPECT_EQ(binbuf_countatoms(x.b), 5500);
  EXPECT_EQ(x.text() + " ", t.substr(0, t.size() - 2) + ";\r ");
}

struct Receiver {
  t_object ob;
  std::vector<std::string> *log;
};

void *rcv_anything(Receiver *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  std::string r = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) r += std::string(" ") + atom_string(argv + i);
  x->log->push_back(r);
  return x;
}

TEST(Binbuf, EvalDeliversToNamedReceiversWithArguments) {
  static t_mclass *k = [] {
    t_mclass *c = class_new_least("bbrcv", nullptr, nullptr, sizeof(Receiver), nullptr, 0);
    class_addmethod_least(c, yol_method(rcv_anything), "anything", A_GIMME, 0);
    return c;
  }();
  std::vector<std::string> log1, log2;
  Receiver *r1 = static_cast<Receiver *>(object_alloc(k));
  Receiver *r2 = static_cast<Receiver *>(object_alloc(k));
  r1->log = &log1;
  r2->log = &log2;
  gensym("bb_r1")->s_thing = &r1->ob;
  gensym("bb_r2")->s_thing = &r2->ob;
  Binbuf x;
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
  gensym("bb_r1")->s_thing = nullptr;
  gensym("bb_r2")->s_thing = nullptr;
  object_free(r1);
  object_free(r2);
}

}  // namespace
