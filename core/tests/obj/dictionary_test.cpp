/*
 * Checks an ordered, keyed dictionary from the outside: appending, typed reading, deleting,
 * walking, copying, and its exchange with attributes, box text and argument replacement. Most
 * tests run on a fixture that makes one dictionary before the test and frees it afterwards, so
 * values handed over to that dictionary must not be freed by the test, while references and
 * refused values must. Two helpers turn a dictionary into plain vectors, one of keys in entry
 * order and one of a key's atoms, and the expectations are mostly written against those. The
 * attribute tests share one class per process together with its prototype dictionary, so a test
 * that fills the prototype has to empty it again. A hash table holding the same keys serves as the
 * reference for the order in which keys are listed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/attr_internal.h"
#include "obj/dictionary_internal.h"
#include "once_a_process.h"
#include "test_atoms.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::S;

t_object *ob(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }
t_dictionary *dict(t_object *o) { return reinterpret_cast<t_dictionary *>(o); }

// Keys in entry order.
std::vector<std::string> keys_of(t_dictionary *d) {
  std::vector<std::string> out;
  // The walk relies on dictionary_keyatindex giving null for the first index past the end, so an
  // empty dictionary yields an empty vector.
  for (t_atom_long i = 0; t_symbol *k = dictionary_keyatindex(d, i); ++i) out.push_back(k->s_name);
  return out;
}

// Copies the atoms out, so the result stays valid when the entry later changes or goes away. A
// failed lookup gives an empty vector, which a caller can't tell from an entry without atoms.
std::vector<t_atom> atoms_of(t_dictionary *d, const char *key) {
  t_atom_long n = 0;
  t_atom *av = nullptr;
  if (dictionary_getatoms(d, gensym(key), &n, &av) != 0) return {};
  return std::vector<t_atom>(av, av + n);
}

// TearDown frees whatever d points to at that moment. A test that frees d itself must therefore
// put a new dictionary in its place before it ends.
struct Dict : ::testing::Test {
  t_dictionary *d = nullptr;
  void SetUp() override {
    d = dictionary_new();
    ASSERT_NE(d, nullptr);
  }
  void TearDown() override { object_free(d); }
};

TEST_F(Dict, ReappendMovesKeyLastAndReplacesValue) {
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendlong(d, gensym("b"), 2);
  dictionary_appendlong(d, gensym("a"), 3);
  // Three appends leave two entries: the second "a" replaces the first and takes the last place,
  // so "b" moves up to index 0.
  ASSERT_EQ(dictionary_getentrycount(d), 2);
  EXPECT_EQ(dictionary_keyatindex(d, 0), gensym("b"));
  EXPECT_EQ(dictionary_keyatindex(d, 1), gensym("a"));
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(d, gensym("a"), &v), 0);
  EXPECT_EQ(v, 3);
}

TEST_F(Dict, TypedReadersAndDefaults) {
  dictionary_appendfloat(d, gensym("f"), 2.5);
  dictionary_appendsym(d, gensym("s"), gensym("hello"));
  dictionary_appendlong(d, gensym("l"), 7);
  double f = 0;
  EXPECT_EQ(dictionary_getfloat(d, gensym("f"), &f), 0);
  EXPECT_DOUBLE_EQ(f, 2.5);
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("s"), &s), 0);
  EXPECT_EQ(s, gensym("hello"));
  // The entry holds a long, so the symbol read fails, yet s is still overwritten and no longer
  // holds "hello". Callers can't count on an old value surviving a failed read of the wrong type.
  EXPECT_NE(dictionary_getsym(d, gensym("l"), &s), 0);
  EXPECT_EQ(s, gensym(""));
  t_atom_long l = 0;
  // For a missing key the return value is still an error while the default is stored. The two
  // answers are separate: the code tells whether the entry was found, the output can be used
  // either way.
  EXPECT_NE(dictionary_getdeflong(d, gensym("missing"), &l, 42), 0);
  EXPECT_EQ(l, 42);
  EXPECT_NE(dictionary_getdeffloat(d, gensym("missing"), &f, 1.5), 0);
  EXPECT_DOUBLE_EQ(f, 1.5);
  EXPECT_NE(dictionary_getdefsym(d, gensym("missing"), &s, gensym("x")), 0);
  EXPECT_EQ(s, gensym("x"));
  const char *t = nullptr;
  EXPECT_NE(dictionary_getdefstring(d, gensym("missing"), &t, "dflt"), 0);
  EXPECT_STREQ(t, "dflt");
  EXPECT_EQ(dictionary_hasentry(d, gensym("l")), 1);
  EXPECT_EQ(dictionary_hasentry(d, gensym("missing")), 0);
}

TEST_F(Dict, NestedDictionaryOwnershipAndFreeModes) {
  t_dictionary *inner = dictionary_new();
  dictionary_appendlong(inner, gensym("k"), 1);
  ASSERT_EQ(dictionary_appenddictionary(d, gensym("x"), reinterpret_cast<t_object *>(inner)), 0);
  // Same object again under its own key: stays alive.
  ASSERT_EQ(dictionary_appenddictionary(d, gensym("x"), reinterpret_cast<t_object *>(inner)), 0);
  EXPECT_EQ(dictionary_entryisdictionary(d, gensym("x")), 1);
  t_object *o = nullptr;
  EXPECT_EQ(dictionary_getdictionary(d, gensym("x"), &o), 0);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(o), gensym("k"), &v), 0);
  EXPECT_EQ(v, 1);
  // A null value is refused rather than stored as an empty entry.
  EXPECT_NE(dictionary_appenddictionary(d, gensym("y"), nullptr), 0);

  // Chuck hands the value back alive; a reference entry survives the dictionary.
  t_dictionary *kept = dictionary_new();
  dictionary_appenddictionary(d, gensym("c"), reinterpret_cast<t_object *>(kept));
  // Chucking removes the entry without freeing its value, so ownership of kept returns to the
  // test, which frees it at the end.
  EXPECT_EQ(dictionary_chuckentry(d, gensym("c")), 0);
  EXPECT_EQ(dictionary_hasentry(d, gensym("c")), 0);
  t_dictionary *ref = dictionary_new();
  // The last argument, 1, makes the entry a reference: freeing d leaves ref alone, and the test
  // remains its owner.
  dictionary_appendobject_flags(d, gensym("r"), reinterpret_cast<t_object *>(ref), 1);
  object_free(d);
  // TearDown will free d again, so it needs a live dictionary here.
  d = dictionary_new();
  dictionary_appendlong(ref, gensym("alive"), 1);  // still usable under the sanitizer
  object_free(ref);
  object_free(kept);
}

TEST_F(Dict, AtomsAreHandedOutInPlace) {
  t_atom one;
  atom_setlong(&one, 5);
  ASSERT_EQ(dictionary_appendatoms(d, gensym("a"), 1, &one), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("a")), 1);
  t_atom_long n = 0;
  t_atom *av = nullptr, *av2 = nullptr;
  EXPECT_EQ(dictionary_getatoms(d, gensym("a"), &n, &av), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(av), 5);
  t_atom def;
  // Despite its name this call hands out the entry's own storage, as the comparison of av2 with av
  // shows. The caller must not free it, and writing through it would change the entry.
  EXPECT_EQ(dictionary_copydefatoms(d, gensym("a"), &n, &av2, &def), 0);
  EXPECT_EQ(av2, av);
  // A marker value: for a missing key the pointer is set to the default atom but the count is left
  // as it was, so a caller has to set the count beforehand.
  n = 9;
  EXPECT_NE(dictionary_getdefatoms(d, gensym("missing"), &n, &av2, &def), 0);
  EXPECT_EQ(av2, &def);
  EXPECT_EQ(n, 9);
}

TEST_F(Dict, StringValuesConvertOnTypedRead) {
  dictionary_appendstring(d, gensym("s"), "$3");
  const char *t = nullptr;
  EXPECT_EQ(dictionary_getstring(d, gensym("s"), &t), 0);
  EXPECT_STREQ(t, "$3");
  t_atom a;
  // Reading the entry as an atom parses the text, so "$3" becomes a dollar atom with the number 3.
  // The entry itself is converted by this, and so it no longer counts as a string below.
  EXPECT_EQ(dictionary_getatom(d, gensym("s"), &a), 0);
  EXPECT_EQ(a.a_type, A_DOLLAR);
  EXPECT_EQ(a.a_w.w_long, 3);
  EXPECT_EQ(dictionary_entryisstring(d, gensym("s")), 0);

  // Asking whether there is an entry leaves a string as it is; dictionary_hasentry converts it.
  dictionary_appendstring(d, gensym("k"), "kept");
  EXPECT_EQ(dictionary_contains(d, gensym("k")), 1);
  EXPECT_EQ(dictionary_contains(d, gensym("none")), 0);
  // Many keys at once, in a dictionary scanned and in one with an index, the same way.
  for (int more : {0, 12}) {
    // The first round adds nothing and searches just "s" and "k"; the second adds n0 to n11, which
    // makes 14 entries.
    for (int i = 0; i < more; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "n%d", i);
      dictionary_appendlong(d, gensym(key), i);
    }
    // A null key in the middle of the list must be answered with false and must not end the
    // search, since "s" after it is still expected to be found.
    t_symbol *const keys[] = {gensym("k"), gensym("none"), nullptr, gensym("s"), gensym(more ? "n11" : "n0")};
    // The presets are the opposite of the first round's answers, so a slot that the call leaves
    // unwritten shows up as a failure.
    bool has[5] = {false, true, true, false, true};
    dictionary_containseach(d, keys, 5, has);
    EXPECT_TRUE(has[0] && !has[1] && !has[2] && has[3]) << more;
    EXPECT_EQ(has[4], more > 0);
  }
  // Still a string after all the lookups above. The order matters, because the dictionary_hasentry
  // call that follows converts the entry for good.
  EXPECT_EQ(dictionary_entryisstring(d, gensym("k")), 1);
  EXPECT_EQ(dictionary_hasentry(d, gensym("k")), 1);
  EXPECT_EQ(dictionary_entryisstring(d, gensym("k")), 0);

  dictionary_appendstring(d, gensym("w"), "two words");
  t_symbol *s = nullptr;
  EXPECT_EQ(dictionary_getsym(d, gensym("w"), &s), 0);
  EXPECT_STREQ(s->s_name, "two words");
}

// A kept string whose symbol exists reads as the atom its text stands for, as any string does: the
// symbol itself, except for ";", ",", "$1" and a local name (rewritten while local names are on).
TEST_F(Dict, KeptStringsWithTheirSymbolReadAsTheirText) {
  // The context is process-wide state, so the former setting is kept and put back at the end. With
  // the number 7 set, the local name "---x" is rewritten to "007x".
  const short was = utils_usecontext(1);
  utils_setcontext(nullptr, 7);
  struct Case {
    const char *text;
    short type;
    const char *sym;
  } cases[] = {{"plain", A_SYM, "plain"}, {";", A_SEMI, nullptr}, {",", A_COMMA, nullptr},
               {"$1", A_DOLLAR, nullptr},   {"---x", A_SYM, "007x"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // Called only for its side effect: the symbol must exist before the string is kept, as that is
    // the case under test.
    gensym(c.text);
    t_atom kept;
    ASSERT_EQ(dictionary_keepstring(&kept, c.text, std::strlen(c.text)), 0);
    ASSERT_EQ(dictionary_appendatom_flags(d, gensym("k"), &kept, 0), 0);
    t_atom a;
    ASSERT_EQ(dictionary_getatom(d, gensym("k"), &a), 0);
    EXPECT_EQ(a.a_type, c.type);
    if (c.sym) {
      EXPECT_STREQ(atom_getsym(&a)->s_name, c.sym);
    }
    if (c.type == A_DOLLAR) {
      EXPECT_EQ(a.a_w.w_long, 1);
    }
  }
  utils_usecontext(was);
  utils_setcontext(nullptr, 0);
}

TEST_F(Dict, DollarArgumentAboveNineKeepsItsNumber) {
  t_atom a;
  a.a_type = A_DOLLAR;
  // Two digits on purpose: turning the atom into text has to write the whole number, not a single
  // character after the dollar sign.
  a.a_w.w_long = 12;
  dictionary_appendatom(d, gensym("d"), &a);
  const char *t = nullptr;
  EXPECT_EQ(dictionary_getstring(d, gensym("d"), &t), 0);
  EXPECT_STREQ(t, "$12");
}

TEST_F(Dict, KeysAndDeletion) {
  t_atom_long n = 5;
  // Both outputs start with junk, a count of 5 and a non-null address, so the checks prove that an
  // empty dictionary really writes 0 and null instead of leaving them alone.
  t_symbol **keys = reinterpret_cast<t_symbol **>(&n);
  EXPECT_EQ(dictionary_getkeys(d, &n, &keys), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(keys, nullptr);
  dictionary_appendlong(d, gensym("a"), 1);
  dictionary_appendlong(d, gensym("b"), 1);
  EXPECT_EQ(dictionary_getkeys(d, &n, &keys), 0);
  EXPECT_EQ(n, 2);
  dictionary_freekeys(d, n, keys);
  EXPECT_EQ(dictionary_deleteentry(d, gensym("a")), 0);
  // Deleting the same key twice reports an error the second time and leaves "b" untouched, so the
  // count stays at 1.
  EXPECT_NE(dictionary_deleteentry(d, gensym("a")), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 1);
  EXPECT_EQ(dictionary_clear(d), 0);
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  EXPECT_NE(dictionary_appendatom(d, gensym("z"), nullptr), 0);
}

TEST_F(Dict, FailedAppendLeavesTheOldEntry) {
  dictionary_appendlong(d, gensym("a"), 1);
  // A dictionary offered as an atom array is refused. A refused value isn't taken over, so the
  // test still owns it and frees it at the end.
  t_dictionary *notarray = dictionary_new();
  EXPECT_NE(dictionary_appendatom(d, gensym("a"), nullptr), 0);
  EXPECT_NE(dictionary_appendatomarray(d, gensym("a"), ob(notarray)), 0);
  t_atom_long v = 0;
  // The old value is still there, so the new value has to be checked before the entry under the
  // same key is removed.
  EXPECT_EQ(dictionary_getlong(d, gensym("a"), &v), 0);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(dictionary_getentrycount(d), 1);
  object_free(notarray);
}

// Keys come out slot by slot, as a hash table of the same keys gives them, whatever the entry order.
TEST_F(Dict, KeysComeInTableOrder) {
  t_hashtab *h = hashtab_new(0);
  hashtab_flags(h, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  char name[16];
  for (int i = 0; i < 300; ++i) {
    // Steps 0 to 199 create k0 to k199, and steps 200 to 299 append k0 to k99 again. That leaves
    // 200 keys with k99 as the last entry, at index 199.
    std::snprintf(name, sizeof name, "k%d", i % 200);  // the last 100 re-append existing keys
    dictionary_appendlong(d, gensym(name), i);
    hashtab_store(h, gensym(name), nullptr);
  }
  t_atom_long n1 = 0, n2 = 0;
  t_symbol **k1 = nullptr, **k2 = nullptr;
  ASSERT_EQ(dictionary_getkeys(d, &n1, &k1), 0);
  ASSERT_EQ(hashtab_getkeys(h, &n2, &k2), 0);
  ASSERT_EQ(n1, 200);
  ASSERT_EQ(n1, n2);
  // Symbols are unique per name, so comparing the pointers compares the keys.
  EXPECT_TRUE(std::equal(k1, k1 + n1, k2));
  EXPECT_EQ(dictionary_keyatindex(d, 199), gensym("k99"));  // re-appended keys went last
  dictionary_freekeys(d, n1, k1);
  sysmem_freeptr(k2);
  object_free(h);
}

TEST_F(Dict, CopyAtomsIntoCallerOrNewArray) {
  t_atom in[3] = {L(1), F(2.5), S("x")};
  dictionary_appendatoms(d, gensym("a"), 3, in);
  t_atom buf[3];
  // The count works in both directions: going in it gives the room in the caller's array, here 3,
  // and coming out it gives the number of atoms.
  t_atom_long n = 3;
  t_atom *av = buf;
  ASSERT_EQ(dictionary_copyatoms(d, gensym("a"), &n, &av), 0);
  EXPECT_EQ(av, buf);
  EXPECT_EQ(atom_getsym(&buf[2]), gensym("x"));
  // Zero room and a null pointer ask the call to allocate the array itself. The caller then owns
  // it and releases it with sysmem_freeptr.
  n = 0;
  av = nullptr;
  ASSERT_EQ(dictionary_copyatoms(d, gensym("a"), &n, &av), 0);
  ASSERT_EQ(n, 3);
  EXPECT_NE(av, atoms_of(d, "a").data());
  EXPECT_DOUBLE_EQ(atom_getfloat(&av[1]), 2.5);
  sysmem_freeptr(av);
  EXPECT_NE(dictionary_copyatoms(d, gensym("missing"), &n, &av), 0);
}

TEST_F(Dict, AppendBinbufTakesAllAtoms) {
  t_binbuf *b = static_cast<t_binbuf *>(binbuf_new());
  char text[] = "a 1 2.5";
  char *tp = text;
  binbuf_text(b, &tp, static_cast<t_atom_long>(std::strlen(text)));
  ASSERT_EQ(dictionary_appendbinbuf(d, gensym("b"), b), 0);
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("b")), 1);
  std::vector<t_atom> v = atoms_of(d, "b");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(atom_getsym(&v[0]), gensym("a"));
  EXPECT_EQ(atom_getlong(&v[1]), 1);
  // An empty binbuf is refused and leaves no entry behind, so the key "e" must stay unknown.
  binbuf_clear(b);
  EXPECT_NE(dictionary_appendbinbuf(d, gensym("e"), b), 0);
  EXPECT_EQ(dictionary_hasentry(d, gensym("e")), 0);
  object_free(b);
}

// Both walks: the one handing out entry objects and the kernel's own that hands out transient
// entries.
TEST_F(Dict, FunallVisitsEntryOrderAndToleratesRemoval) {
  // Both functions have the same signature, which lets one loop run the same checks over each.
  for (auto walk : {dictionary_funall, dictionary_funall_transient}) {
    t_dictionary *w = dictionary_new();
    for (const char *k : {"a", "b", "c"}) dictionary_appendsym(w, gensym(k), gensym(k));
    dictionary_appendstring(w, gensym("s"), "some text");
    struct Ctx {
      t_dictionary *d;
      std::vector<std::string> seen;
    } ctx{w, {}};
    walk(
        w,
        [](t_dictionary_entry *e, void *arg) -> t_ptr_int {
          auto *c = static_cast<Ctx *>(arg);
          t_atom v;
          dictionary_entry_getvalue(e, &v);
          // A string value may arrive still as a string object, so it can't be read as a symbol
          // without looking first. The text is copied into seen, and no entry pointer is kept past
          // the callback.
          const char *text = atomisstring(&v) ? string_getptr(reinterpret_cast<t_string *>(v.a_w.w_obj))
                                              : atom_getsym(&v)->s_name;
          c->seen.push_back(std::string(dictionary_entry_getkey(e)->s_name) + "=" + text);
          // Removes the entry that would come next, while the walk still stands on "a". The walk
          // must find its way on to "c" without touching the removed one.
          if (dictionary_entry_getkey(e) == gensym("a")) dictionary_deleteentry(c->d, gensym("b"));
          return 0;
        },
        &ctx);
    EXPECT_EQ(ctx.seen, (std::vector<std::string>{"a=a", "c=c", "s=some text"}));
    EXPECT_EQ(keys_of(w), (std::vector<std::string>{"a", "c", "s"}));
    object_free(w);
  }
}

// During a walk, an entry appended again goes last and is visited there once more, a new key is
// visited too, and the entries handed out answer their class's messages.
TEST_F(Dict, FunallSeesEntriesMovedOrAddedDuringTheWalk) {
  for (const char *k : {"a", "b", "c"}) dictionary_appendlong(d, gensym(k), 1);
  struct Ctx {
    t_dictionary *d;
    std::vector<std::string> seen;
  } ctx{d, {}};
  dictionary_funall(
      d,
      [](t_dictionary_entry *e, void *arg) -> t_ptr_int {
        auto *c = static_cast<Ctx *>(arg);
        auto *key = static_cast<t_symbol *>(object_method(e, gensym("getkey")));
        t_atom v;
        object_method(e, gensym("getvalue"), &v);
        c->seen.push_back(std::string(key->s_name) + "=" + std::to_string(atom_getlong(&v)));
        // The test for the value 1 ends the walk: the second visit to "a" finds 2 and appends
        // nothing. Without it each visit would put "a" last again and the walk would never finish.
        if (key == gensym("a") && atom_getlong(&v) == 1) dictionary_appendlong(c->d, gensym("a"), 2);
        if (key == gensym("c")) dictionary_appendlong(c->d, gensym("d"), 3);
        return 0;
      },
      &ctx);
  // "a" is seen with 1 and moved behind "c" with 2; "c" then adds "d" behind that. So the walk
  // goes a, b, c, then a once more, then d.
  EXPECT_EQ(ctx.seen, (std::vector<std::string>{"a=1", "b=1", "c=1", "a=2", "d=3"}));
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"b", "c", "a", "d"}));
}

// Appends, re-appends, deletions and chucks of many keys, checked against a model of the entry
// order and against a hash table of the same keys for the table order of the keys.
TEST_F(Dict, ManyKeysComeAndGoAsTheModelSays) {
  t_hashtab *h = hashtab_new(0);
  hashtab_flags(h, CONTAINER_FLAG_DATA | CONTAINER_FLAG_SILENT);
  std::vector<std::pair<std::string, t_atom_long>> model;
  // Looks the key up afresh on each call, because erasing from or adding to the vector invalidates
  // iterators obtained earlier.
  auto at = [&](const std::string &k) {
    return std::find_if(model.begin(), model.end(), [&](const auto &e) { return e.first == k; });
  };
  // A fixed seed gives the same sequence of operations on each run with the same C library, so a
  // failure can be reproduced.
  srand(26);
  char name[16];
  for (int step = 0; step < 6000; ++step) {
    std::snprintf(name, sizeof name, "m%d", rand() % 400);
    const std::string k = name;
    // Out of ten values, 0 to 5 append, 6 chucks, 7 and 8 delete, and 9 only reads. Appends
    // outweigh removals, so the dictionary fills up while keys still keep leaving it.
    const int op = rand() % 10;
    if (op < 6) {
      dictionary_appendlong(d, gensym(name), step);
      // This has to come before the model is changed, since the model tells whether the key is
      // new. A key appended again changes only the entry order, so the hash table is left alone.
      if (at(k) == model.end()) hashtab_store(h, gensym(name), nullptr);
      if (at(k) != model.end()) model.erase(at(k));
      model.emplace_back(k, step);
    } else if (op < 9) {
      const bool there = at(k) != model.end();
      EXPECT_EQ(op == 6 ? dictionary_chuckentry(d, gensym(name)) : dictionary_deleteentry(d, gensym(name)),
                there ? 0 : -1);
      if (there) {
        model.erase(at(k));
        hashtab_delete(h, gensym(name));
      }
    } else {
      // Stored values are step numbers and never negative, so -1 can't be mistaken for one. On a
      // missing key the read has to leave v at this preset.
      t_atom_long v = -1;
      const bool there = at(k) != model.end();
      EXPECT_EQ(dictionary_getlong(d, gensym(name), &v), there ? 0 : -1) << k;
      EXPECT_EQ(v, there ? at(k)->second : -1);
    }
    // The full comparison is costly, so it runs only at steps 499, 999 and so on up to 5999,
    // twelve times in all.
    if (step % 500 != 499) continue;
    ASSERT_EQ(dictionary_getentrycount(d), static_cast<t_atom_long>(model.size()));
    std::vector<std::string> order;
    for (const auto &e : model) order.push_back(e.first);
    EXPECT_EQ(keys_of(d), order);
    t_atom_long n1 = 0, n2 = 0;
    t_symbol **k1 = nullptr, **k2 = nullptr;
    dictionary_getkeys(d, &n1, &k1);
    hashtab_getkeys(h, &n2, &k2);
    ASSERT_EQ(n1, n2);
    EXPECT_TRUE(std::equal(k1, k1 + n1, k2));
    dictionary_freekeys(d, n1, k1);
    // An empty table may give no key array, so there is something to free only when k2 is set.
    if (k2) sysmem_freeptr(k2);
  }
  object_free(h);
}

// An atom handed out in place stays where it is while other keys come and go around it.
TEST_F(Dict, AtomsHandedOutStayWhereTheyAreWhileOtherEntriesChange) {
  dictionary_appendlong(d, gensym("here"), 41);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("here"), &n, &av), 0);
  char name[16];
  for (int i = 0; i < 3000; ++i) {
    std::snprintf(name, sizeof name, "o%d", i);
    dictionary_appendlong(d, gensym(name), i);
    // Removes every third key right after adding it, so that entries both come and go while av is
    // held.
    if (i % 3 == 0) dictionary_deleteentry(d, gensym(name));
  }
  EXPECT_EQ(atom_getlong(av), 41);
  t_atom *again = nullptr;
  ASSERT_EQ(dictionary_getatoms(d, gensym("here"), &n, &again), 0);
  EXPECT_EQ(again, av);
  // 3000 keys are added and the 1000 with i divisible by 3 are removed again; with "here" that
  // leaves 2001.
  EXPECT_EQ(dictionary_getentrycount(d), 2001);
}

TEST_F(Dict, ClassMessagesReachTheCalls) {
  t_atom a = L(4);
  object_method(d, gensym("appendatom"), gensym("k"), &a);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(d, gensym("getentrycount"))), 1);
  // The original is marked read-only before cloning, so the test also covers that a clone can be
  // made from such a dictionary and read.
  object_method(d, gensym("readonly"), static_cast<t_ptr_int>(1));
  auto *c = static_cast<t_dictionary *>(object_clone(ob(d)));
  ASSERT_NE(c, nullptr);
  t_atom_long v = 0;
  EXPECT_EQ(dictionary_getlong(c, gensym("k"), &v), 0);
  EXPECT_EQ(v, 4);
  object_free(c);
  EXPECT_EQ(object_classname(ob(d)), gensym("dictionary"));
}

TEST(DictLife, InstanceCountFollowsNewAndFree) {
  // Only differences are checked, because other dictionaries, such as class prototypes, may be
  // alive in the same process.
  t_atom_long before = dictionary_instancecount();
  t_dictionary *a = dictionary_new();
  t_dictionary *b = dictionary_new();
  dictionary_appenddictionary(a, gensym("b"), ob(b));
  EXPECT_EQ(dictionary_instancecount(), before + 2);
  object_free(a);  // frees b with it
  EXPECT_EQ(dictionary_instancecount(), before);
}

// ---- copies ----

t_class *plain_class() {
  // The lambda runs once, on the first call, so the class is registered a single time however many
  // tests ask for it.
  static t_class *c = [] {
    t_class *k = class_new("dt_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Objects of other classes that carry the names "dictionary", "atomarray" or "string" are plain
// objects here: nothing reads them as the kernel's records.
TEST_F(Dict, ImpostorClassesAreNotTakenForKernelRecords) {
  for (const char *name : {"dictionary", "atomarray", "string"}) {
    t_class *k = class_new(name, nullptr, nullptr, sizeof(t_object) + sizeof(void *), nullptr, 0);
    auto *o = static_cast<t_object *>(object_alloc(k));
    // Both typed appends fail and leave o with the test. The untyped append below then takes it
    // over, so it is freed with the entry and not by hand.
    EXPECT_NE(dictionary_appenddictionary(d, gensym("x"), o), 0);
    EXPECT_NE(dictionary_appendatomarray(d, gensym("x"), o), 0);
    ASSERT_EQ(dictionary_appendobject(d, gensym(name), o), 0);
    EXPECT_EQ(dictionary_entryisdictionary(d, gensym(name)), 0);
    EXPECT_EQ(dictionary_entryisatomarray(d, gensym(name)), 0);
    EXPECT_EQ(dictionary_entryisstring(d, gensym(name)), 0);
    t_atom_long n = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(dictionary_getatoms(d, gensym(name), &n, &av), 0);
    // The object counts as one plain atom. Were it taken for an atom array, its memory would be
    // read as a count and a pointer that aren't there.
    EXPECT_EQ(n, 1);
    ConsoleCapture cap;
    dictionary_dump(d, 1, 0);
    dictionary_deleteentry(d, gensym(name));  // frees the object as a plain object
  }
}

TEST_F(Dict, CloneCopiesOwnedValuesAndSharesReferences) {
  t_atom in[2] = {L(1), L(2)};
  dictionary_appendatoms(d, gensym("arr"), 2, in);
  t_dictionary *shared = dictionary_new();
  dictionary_appendobject_flags(d, gensym("ref"), ob(shared), 1);
  dictionary_appendstring(d, gensym("s"), "some text");
  dictionary_appendlong(d, gensym("n"), 5);
  dictionary_appendobject(d, gensym("plain"), static_cast<t_object *>(object_alloc(plain_class())));

  t_dictionary *c = dictionary_clone(d);
  ASSERT_NE(c, nullptr);
  // The clone must have the same keys in the same order, even though one of the values can't be
  // cloned.
  EXPECT_EQ(keys_of(c), keys_of(d));
  t_object *a1 = nullptr, *a2 = nullptr;
  dictionary_getatomarray(d, gensym("arr"), &a1);
  dictionary_getatomarray(c, gensym("arr"), &a2);
  // Owned arrays are duplicated. If both dictionaries pointed to one array, freeing the clone
  // would leave the original with a dangling pointer.
  EXPECT_NE(a1, a2);
  std::vector<t_atom> v = atoms_of(c, "arr");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(atom_getlong(&v[1]), 2);
  t_object *r = nullptr;
  dictionary_getobject(c, gensym("ref"), &r);
  EXPECT_EQ(r, ob(shared));
  EXPECT_EQ(dictionary_entryisstring(c, gensym("s")), 1);
  t_atom p;
  ASSERT_EQ(dictionary_getatom(c, gensym("plain"), &p), 0);  // not clonable: a null object atom
  EXPECT_EQ(p.a_type, A_OBJ);
  EXPECT_EQ(p.a_w.w_obj, nullptr);
  // The clone's entry for "ref" has to stay a reference too, or this call would free shared while
  // d and the test still use it.
  object_free(c);
  dictionary_appendlong(shared, gensym("alive"), 1);  // a reference survives the copy's free

  // copyunique adds only the missing keys; copyentries only the listed ones.
  t_dictionary *u = dictionary_new();
  dictionary_appendlong(u, gensym("n"), 9);
  EXPECT_EQ(dictionary_copyunique(u, d), 0);
  t_atom_long n = 0;
  dictionary_getlong(u, gensym("n"), &n);
  EXPECT_EQ(n, 9);
  // The five keys are "n", which keeps its 9, and the four that were missing: "arr", "ref", "s"
  // and "plain".
  EXPECT_EQ(dictionary_getentrycount(u), 5);
  t_dictionary *e = dictionary_new();
  // The list ends at the null pointer. The unknown name is skipped without an error, and the
  // result follows the source's entry order, so "s" comes before "n" although it is listed after
  // it.
  t_symbol *wanted[] = {gensym("n"), gensym("s"), gensym("nokey"), nullptr};
  EXPECT_EQ(dictionary_copyentries(d, e, wanted), 0);
  EXPECT_EQ(keys_of(e), (std::vector<std::string>{"s", "n"}));
  object_free(u);
  object_free(e);
  // d still holds a reference to shared at this point. TearDown frees d later, which is fine only
  // because a reference entry doesn't free its value.
  object_free(shared);
}

// ---- classes and attributes ----

struct t_thing {
  // The attributes reach these fields by offset, so the field types must agree with the types
  // named in thing_class. Each array has room for 4 values, and its count field tells how many are
  // in use.
  t_object ob;
  t_atom_long level;
  t_atom_long onoff;
  double color[4];
  t_atom_long colorcount;
  t_symbol *name;
  t_atom_long arr[4];
  t_atom_long arrcount;
};

t_class *thing_class() {
  static t_class *c = [] {
    // The attribute classes have to be set up before the first attr_offset_new below, and both
    // calls run just once as part of the static initializer.
    attr_init();
    attrargs_init();
    t_class *k = class_new("dt_thing", nullptr, nullptr, sizeof(t_thing), nullptr, 0);
    t_symbol *lng = gensym("long");
    class_addattr(k, attr_offset_new("level", lng, 0, nullptr, nullptr, offsetof(t_thing, level)));
    class_addattr(k, attr_offset_new("onoff", lng, 0, nullptr, nullptr, offsetof(t_thing, onoff)));
    class_addattr(k, attr_offset_array_new("color", gensym("float64"), 4, 0, nullptr, nullptr,
                                           offsetof(t_thing, colorcount), offsetof(t_thing, color)));
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_thing, name)));
    class_addattr(k, attr_offset_array_new("arr", lng, 4, 0, nullptr, nullptr, offsetof(t_thing, arrcount),
                                           offsetof(t_thing, arr)));
    // The style decides which dictionary entries count as fitting when attributes are applied.
    // "level", "name" and "arr" get none and are matched by atom type instead.
    t_atom st = S("onoff");
    class_attr_addattr_atoms(k, "onoff", "style", gensym("symbol"), 0, 1, &st);
    st = S("rgba");
    class_attr_addattr_atoms(k, "color", "style", gensym("symbol"), 0, 1, &st);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

struct DictAttr : Dict {
  t_thing *x = nullptr;
  void SetUp() override {
    Dict::SetUp();
    x = static_cast<t_thing *>(object_alloc(thing_class()));
    ASSERT_NE(x, nullptr);
    // Gives the symbol attribute a real symbol from the start, as applying an entry by type
    // compares it with the current value.
    x->name = gensym("");
  }
  void TearDown() override {
    object_free(x);
    Dict::TearDown();
  }
  t_object *xo() { return &x->ob; }
};

TEST_F(DictAttr, PrototypeDefaultsAndGetAttribute) {
  EXPECT_EQ(dictionary_prototypefromclass(nullptr), nullptr);
  t_dictionary *proto = dictionary_prototypefromclass(thing_class());
  ASSERT_NE(proto, nullptr);
  // The class keeps one prototype and returns the same object each time. It belongs to the class,
  // so the test may fill it but must not free it.
  EXPECT_EQ(dictionary_prototypefromclass(thing_class()), proto);
  dictionary_appendlong(proto, gensym("level"), 7);
  t_atom in[1] = {L(3)};
  dictionary_appendatoms(proto, gensym("arr"), 1, in);

  dictionary_appendlong(d, gensym("onoff"), 1);
  EXPECT_EQ(dictionary_copyunique_defaults(d, thing_class()), 0);
  // "onoff" was there already and keeps its place; the two defaults follow it in the prototype's
  // order.
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"onoff", "level", "arr"}));
  t_object *a1 = nullptr, *a2 = nullptr;
  dictionary_getatomarray(proto, gensym("arr"), &a1);
  dictionary_getatomarray(d, gensym("arr"), &a2);
  EXPECT_NE(a1, a2);  // cloned
  ASSERT_NE(a2, nullptr);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(a2), &n, &av);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getlong(av), 3);
  t_object *again = nullptr;
  dictionary_getatomarray(d, gensym("arr"), &again);
  EXPECT_EQ(again, a2);  // the copy is one array, whenever it is asked for

  // The value comes from the dictionary, else from the class prototype.
  EXPECT_EQ(dictionary_getattribute(d, gensym("onoff"), gensym("onoff"), xo()), 0);
  EXPECT_EQ(x->onoff, 1);
  // With no dictionary at all the lookup goes straight to the prototype, which holds 7 for this
  // key.
  EXPECT_EQ(dictionary_getattribute(nullptr, gensym("level"), gensym("level"), xo()), 0);
  EXPECT_EQ(x->level, 7);
  // The key is in neither the dictionary nor the prototype, so there is nothing to set, although
  // the attribute itself exists.
  EXPECT_NE(dictionary_getattribute(d, gensym("nokey"), gensym("level"), xo()), 0);
  EXPECT_NE(dictionary_getattribute(d, gensym("level"), gensym("level"), nullptr), 0);

  // Constructor dictionaries of object extensions get the same defaults.
  t_dictionary *c = class_cloneprototype(thing_class());
  ASSERT_NE(c, nullptr);
  // The two entries are "level" and "arr" from the prototype. Unlike the prototype, this copy
  // belongs to the caller and is freed here.
  EXPECT_EQ(dictionary_getentrycount(c), 2);
  object_free(c);
  // The class and its prototype outlive this test, so defaults left in it would reach later tests
  // that use the same class.
  dictionary_clear(proto);
}

TEST_F(DictAttr, RegistrationBuildsThePrototypeFromAttributeDefaults) {
  YOLTEST_ONCE_A_PROCESS("its class is registered by name");
  thing_class();  // the attribute classes exist
  struct t_gain {
    t_object ob;
    double gain;
    t_atom_long plain;
  };
  t_class *k = class_new("dt_gain", nullptr, nullptr, sizeof(t_gain), nullptr, 0);
  class_addattr(k, attr_offset_new("gain", gensym("float64"), 0, nullptr, nullptr, offsetof(t_gain, gain)));
  class_addattr(k, attr_offset_new("plain", gensym("long"), 0, nullptr, nullptr, offsetof(t_gain, plain)));
  t_atom def = F(0.5);
  // The default must be attached before class_register, because registration is the step that
  // reads the defaults into the prototype.
  ASSERT_EQ(class_attr_addattr_atoms(k, "gain", "default", gensym("float64"), 0, 1, &def), 0);
  ASSERT_EQ(class_register(CLASS_NOBOX, k), 0);
  auto *proto = static_cast<t_dictionary *>(class_extra_lookup(k, gensym("prototype")));
  ASSERT_NE(proto, nullptr);
  // "plain" was given no default, so it must be absent rather than present with a zero.
  EXPECT_EQ(keys_of(proto), std::vector<std::string>{"gain"});
  double g = 0;
  EXPECT_EQ(dictionary_getfloat(proto, gensym("gain"), &g), 0);
  EXPECT_DOUBLE_EQ(g, 0.5);
}

TEST_F(DictAttr, AppendAttributeKeepsArrayAttributesAsArrays) {
  x->level = 12;
  x->arr[0] = 5;
  // One element is enough to tell the cases apart: "ar" must still be stored as an array of one,
  // while the scalar "level" becomes a plain long.
  x->arrcount = 1;
  EXPECT_EQ(dictionary_appendattribute(d, gensym("lv"), gensym("level"), xo()), 0);
  EXPECT_EQ(dictionary_appendattribute(d, gensym("ar"), gensym("arr"), xo()), 0);
  EXPECT_EQ(dictionary_appendattribute_frozen(d, gensym("fz"), gensym("level"), 1, xo()), 0);
  // An unknown attribute fails before anything is stored, so no entry "no" may exist afterwards.
  EXPECT_NE(dictionary_appendattribute(d, gensym("no"), gensym("nosuch"), xo()), 0);
  t_atom a;
  dictionary_getatom(d, gensym("lv"), &a);
  EXPECT_EQ(a.a_type, A_LONG);
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("ar")), 1);
  EXPECT_EQ(atoms_of(d, "ar").size(), 1u);
  t_atom_long v = 0;
  dictionary_getlong(d, gensym("fz"), &v);
  EXPECT_EQ(v, 12);
  EXPECT_EQ(dictionary_hasentry(d, gensym("no")), 0);
}

TEST_F(DictAttr, ApplyAttributesPicksTheNamedOrAFittingEntry) {
  dictionary_appendlong(d, gensym("onoff"), 1);
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("onoff")), 0);
  EXPECT_EQ(x->onoff, 1);
  dictionary_clear(d);

  // onoff style: a long not above 1.
  dictionary_appendlong(d, gensym("big"), 5);
  dictionary_appendfloat(d, gensym("flt"), 0.5);
  // No entry is named "onoff" and neither fits: "big" is 5, above the limit, and "flt" is not a
  // long. Once "zero" is added, it is picked and turns the 1 set above into 0.
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("onoff")), -1);
  dictionary_appendlong(d, gensym("zero"), 0);
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("onoff")), 0);
  EXPECT_EQ(x->onoff, 0);
  dictionary_clear(d);

  // rgba style: four values, the first a float, none above 1.
  x->colorcount = 4;
  // Only the third array fits. The first has a 2.0 in it and the second begins with a long; the
  // third ends with a long, which is allowed because only the first value has to be a float.
  t_atom too_bright[4] = {F(0.5), F(0.5), F(2.0), F(1.0)};
  t_atom long_first[4] = {L(0), F(0.5), F(0.5), F(1.0)};
  t_atom ok[4] = {F(0.1), F(0.2), F(0.3), L(1)};
  dictionary_appendatoms(d, gensym("c1"), 4, too_bright);
  dictionary_appendatoms(d, gensym("c2"), 4, long_first);
  dictionary_appendatoms(d, gensym("c3"), 4, ok);
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("color")), 0);
  // Compared with the float constant, because the value has passed through single precision. The
  // double 0.3 differs from it by about 1e-8 and would fail.
  EXPECT_DOUBLE_EQ(x->color[2], 0.3f);
  dictionary_clear(d);

  // No style: the atom types must match the current value (long and float count alike).
  dictionary_appendlong(d, gensym("num"), 3);
  dictionary_appendsym(d, gensym("word"), gensym("hello"));
  // The attribute holds a symbol, so "num" is passed over though it comes first, and "word" is
  // taken.
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("name")), 0);
  EXPECT_EQ(x->name, gensym("hello"));
  x->level = 1;
  dictionary_clear(d);
  // A float is accepted for the long attribute, since both count as numbers, and it is converted
  // on the way in.
  dictionary_appendfloat(d, gensym("f"), 4.0);
  EXPECT_EQ(dictionary_applyattributes(d, xo(), gensym("level")), 0);
  EXPECT_EQ(x->level, 4);
}

// ---- text ----

TEST(DictText, FromTextGroupsAttributeArguments) {
  t_dictionary *d = dictionary_fromtext("9 @a 1 @b 2 3 @c");
  ASSERT_NE(d, nullptr);
  // The 9 stands before the first attribute name and is dropped. "@c" has no arguments and makes
  // no entry. "@a" has one and is stored as a single value, "@b" has two and becomes an array.
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"a", "b"}));
  t_atom_long a = 0;
  dictionary_getlong(d, gensym("a"), &a);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(dictionary_entryisatomarray(d, gensym("b")), 1);
  EXPECT_EQ(atoms_of(d, "b").size(), 2u);
  object_free(d);

  d = dictionary_fromtext("no attributes here");
  ASSERT_NE(d, nullptr);
  // Text without attribute names gives an empty dictionary, not null, so callers must look at the
  // entry count.
  EXPECT_EQ(dictionary_getentrycount(d), 0);
  object_free(d);

  d = dictionary_sprintf("@n %d @s %s", 4, "hi");
  t_symbol *s = nullptr;
  dictionary_getsym(d, gensym("s"), &s);
  EXPECT_EQ(s, gensym("hi"));
  object_free(d);
}

TEST(DictText, FromBoxText) {
  t_dictionary *d = dictionary_fromboxtext("print \"hi\"");
  ASSERT_NE(d, nullptr);
  // The text doesn't begin with "newobj", so the whole of it, quotes included, becomes the "text"
  // of a box of that class.
  EXPECT_EQ(keys_of(d), (std::vector<std::string>{"yolclass", "text"}));
  t_symbol *s = nullptr;
  dictionary_getsym(d, gensym("yolclass"), &s);
  EXPECT_EQ(s, gensym("newobj"));
  dictionary_getsym(d, gensym("text"), &s);
  EXPECT_STREQ(s->s_name, "print \"hi\"");
  object_free(d);

  // Here the first word names the class itself and the attributes supply the rest, so "text" is
  // just "abc" and the rectangle keeps its four numbers.
  d = dictionary_fromboxtext("newobj @text abc @patching_rect 1 2 3 4");
  dictionary_getsym(d, gensym("yolclass"), &s);
  EXPECT_EQ(s, gensym("newobj"));
  dictionary_getsym(d, gensym("text"), &s);
  EXPECT_EQ(s, gensym("abc"));
  EXPECT_EQ(atoms_of(d, "patching_rect").size(), 4u);
  object_free(d);

  // Long texts are cut inside the buffer, quotes included.
  for (char c : {'x', '"'}) {
    // The bounds are loose on purpose: 6000 characters go in, and the test asks only that a good
    // part of them is kept and that the result stays below 4096.
    std::string big(6000, c);
    d = dictionary_fromboxtext(big.c_str());
    ASSERT_NE(d, nullptr);
    const char *t = nullptr;
    dictionary_getstring(d, gensym("text"), &t);
    EXPECT_GT(std::strlen(t), 1000u);
    EXPECT_LT(std::strlen(t), 4096u);
    object_free(d);
  }
}

// A patcher stand-in: "newobject" records the box dictionary and answers a new object.
struct t_fakepatcher {
  // log is a pointer and not a string, because object_alloc hands out raw memory and runs no C++
  // constructor. The string lives in the test and must outlive the object.
  t_object ob;
  t_atom_long fail;
  std::string *log;
};

t_yol_err fake_newobject(t_fakepatcher *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  // The flag is checked first, so a test can force a failure whatever the arguments are. A first
  // argument that isn't a dictionary is an error too.
  if (x->fail || argc < 1 || !atomisdictionary(argv)) return -1;
  t_dictionary *outer = dict(argv->a_w.w_obj);
  t_object *box = nullptr;
  // The box may come wrapped under the key "box" or bare. Without that key the outer dictionary is
  // itself taken as the box.
  if (dictionary_getdictionary(outer, gensym("box"), &box) != 0) box = ob(outer);
  t_symbol *cls = nullptr, *text = nullptr;
  dictionary_getsym(dict(box), gensym("yolclass"), &cls);
  dictionary_getsym(dict(box), gensym("text"), &text);
  *x->log = std::string(cls->s_name) + "|" + text->s_name;
  // Any new object will do as the answer, and a dictionary is handy. It passes to the caller, and
  // the test frees it.
  atom_setobj(rv, dictionary_new());
  return 0;
}

TEST(DictNewobject, BoxesAreMadeThroughThePatcher) {
  static t_class *c = [] {
    t_class *k = class_new("dt_patcher", nullptr, nullptr, sizeof(t_fakepatcher), nullptr, 0);
    class_addmethod(k, yol_method(fake_newobject), "newobject", A_GIMMEBACK, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  std::string log;
  auto *p = static_cast<t_fakepatcher *>(object_alloc(c));
  // Must be set before the first "newobject" message, since the method writes through this pointer
  // without checking it.
  p->log = &log;
  t_object *o = newobject_fromboxtext(&p->ob, "metro 100");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(log, "newobj|metro 100");
  object_free(o);
  o = newobject_sprintf(&p->ob, "@yolclass %s @text %s", "toggle", "t");
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(log, "toggle|t");
  object_free(o);
  // With the patcher failing, the caller has to answer null rather than an object that was never
  // made.
  p->fail = 1;
  EXPECT_EQ(newobject_fromboxtext(&p->ob, "metro"), nullptr);
  EXPECT_EQ(newobject_fromdictionary(nullptr, nullptr), nullptr);
  object_free(p);
}

TEST_F(Dict, ReplaceArgsKeepsTheTextAsWritten) {
  t_atom in[3] = {S("#1"), L(5), S("#2")};
  dictionary_appendatoms(d, gensym("args"), 3, in);
  dictionary_appendstring(d, gensym("str"), "#2");
  t_atom args[3] = {S("self"), L(10), S("x")};
  t_atom_long oc = 0;
  t_atom *ov = nullptr;
  // The number after "#" is the index into args: "#1" becomes args[1], which is 10, and "#2"
  // becomes args[2], "x". The result 1 says that something was replaced; oc and ov receive a copy
  // of the atoms as they were, which the caller frees.
  ASSERT_EQ(dictionary_replaceargs(d, gensym("args"), 3, args, '#', 0, &oc, &ov), 1);
  std::vector<t_atom> now = atoms_of(d, "args");
  EXPECT_EQ(atom_getlong(&now[0]), 10);
  EXPECT_EQ(atom_getsym(&now[2]), gensym("x"));
  ASSERT_EQ(oc, 3);
  EXPECT_EQ(atom_getsym(&ov[0]), gensym("#1"));
  sysmem_freeptr(ov);

  // A string value: the copy holds its text as a symbol.
  ASSERT_EQ(dictionary_replaceargs(d, gensym("str"), 3, args, '#', 0, &oc, &ov), 1);
  ASSERT_EQ(oc, 1);
  EXPECT_EQ(ov[0].a_type, A_SYM);
  EXPECT_EQ(atom_getsym(&ov[0]), gensym("#2"));
  sysmem_freeptr(ov);
  // Without out pointers the old string is freed all the same (the sanitizer checks).
  dictionary_appendstring(d, gensym("str2"), "#1");
  EXPECT_EQ(dictionary_replaceargs(d, gensym("str2"), 3, args, '#', 0, nullptr, nullptr), 1);

  dictionary_appendlong(d, gensym("plain"), 3);
  // Marker values again: when nothing is replaced, both outputs must be reset. Left as it was, ov
  // would point to the local args array, and a caller that frees it would free stack memory.
  oc = 7;
  ov = args;
  EXPECT_EQ(dictionary_replaceargs(d, gensym("plain"), 3, args, '#', 0, &oc, &ov), 0);
  EXPECT_EQ(oc, 0);
  EXPECT_EQ(ov, nullptr);
  EXPECT_EQ(dictionary_replaceargs(d, gensym("missing"), 3, args, '#', 0, &oc, &ov), 0);
}

TEST_F(Dict, DumpPostsEntriesAndRecurses) {
  dictionary_appendlong(d, gensym("n"), 1);
  t_dictionary *sub = dictionary_new();
  dictionary_appendlong(sub, gensym("k"), 2);
  dictionary_appenddictionary(d, gensym("sub"), ob(sub));
  t_dictionary *inner = dictionary_new();
  t_atom in[2] = {L(3), yoltest::O(inner)};
  dictionary_appendatoms(d, gensym("arr"), 2, in);
  // Built from the constant, so the expected lines follow the type's number instead of repeating
  // it.
  const std::string obj = std::to_string(A_OBJ);
  {
    // The inner block ends this capture before the second one starts, so the two dumps are counted
    // separately.
    ConsoleCapture cap;
    EXPECT_EQ(dictionary_dump(d, 1, 0), 0);
    // Each nested dictionary is printed between begin and end lines right after the entry that
    // holds it, including one inside an array. The innermost is empty and prints only that pair.
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{
                               "key: n, type 1, value 1",
                               "key: sub, type " + obj + ", value dictionary",
                               "--begin--",
                               "key: k, type 1, value 2",
                               "--end--",
                               "key: arr, type " + obj + ", value atomarray",
                               "-> atomarray (2 items)",
                               "0: 3",
                               "1: dictionary",
                               "--begin--",
                               "--end--",
                           }));
  }
  ConsoleCapture cap;
  dictionary_dump(d, 0, 0);
  // With 0 as the second argument the dump doesn't descend, so there is one line for each of the
  // three top-level entries.
  EXPECT_EQ(cap.count(), 3u);
}

}  // namespace
