// Placeholders: the object an object box holds when its text makes nothing, and the box that
// stands in for a box class missing here.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "objectbox_fixture.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_inlet.h"
#include "yol/ext_linklist.h"
#include "yol/ext_outlet.h"

namespace {

using objectboxtest::ObjectBoxFixture;

// Checks what stands in a patcher when a box's text or class cannot be resolved. Some tests make
// an object box, take the object it holds from b_firstin and grow its inlets and outlets, either
// by asking for one directly or by connecting cords. Others build a juibogus from a dictionary,
// directly or through the patcher's newobject message, and compare what it saves with what went
// in. All share the fixture's patcher and console, so tests that judge console output clear it
// first.
class Placeholder : public ObjectBoxFixture {};

TEST_F(Placeholder, GrowsInletsAndOutletsForCordsWithinBounds) {
  t_jnewobj *x = objbox("nosuchclass 1 2");
  ASSERT_NE(x, nullptr);
  t_jbox *b = &x->j_box;
  t_object *o = b->b_firstin;
  ASSERT_NE(o, nullptr);
  // The arguments 1 2 give the placeholder no inlets or outlets; it starts with none and gets them
  // only on demand.
  EXPECT_EQ(object_classname(o), gensym("jbogus"));
  EXPECT_EQ(jbox_numinlets(b), 0);
  EXPECT_EQ(jbox_numoutlets(b), 0);

  // A cord from outlet 3 gives four outlets; one into inlet 2 gives three proxy inlets.
  void *out3 = jbogus_makeoutlet(b, 3);
  EXPECT_NE(out3, nullptr);
  // Indexes count from zero, so asking for outlet 3 must also make 0, 1 and 2, and the pointer
  // handed back is the last of the four.
  EXPECT_EQ(outlet_count(o), 4);
  EXPECT_EQ(out3, outlet_nth(o, 3));
  EXPECT_EQ(jbox_numoutlets(b), 4);
  void *in2 = jbogus_makeinlet(b, 2);
  EXPECT_NE(in2, nullptr);
  EXPECT_EQ(inlet_count(o), 3);
  EXPECT_EQ(jbox_numinlets(b), 3);
  EXPECT_EQ(in2, jbox_getinlet(b, 2));
  // Asking again for an existing one grows nothing.
  EXPECT_EQ(jbogus_makeoutlet(b, 1), outlet_nth(o, 1));
  EXPECT_EQ(jbogus_makeinlet(b, 0), jbox_getinlet(b, 0));
  EXPECT_EQ(outlet_count(o), 4);
  EXPECT_EQ(inlet_count(o), 3);

  // Indexes read from a file are bounded: negative or absurd ones make nothing.
  for (t_atom_long bad : {-1, -100000, static_cast<t_atom_long>(JBOGUS_MAXIO), 2000000000}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(jbogus_makeinlet(b, bad), nullptr);
    EXPECT_EQ(jbogus_makeoutlet(b, bad), nullptr);
  }
  EXPECT_EQ(outlet_count(o), 4);
  EXPECT_EQ(inlet_count(o), 3);
  // The highest index accepted. With JBOGUS_MAXIO refused in the loop above, this pins both sides
  // of the bound.
  EXPECT_NE(jbogus_makeoutlet(b, JBOGUS_MAXIO - 1), nullptr);
  EXPECT_EQ(outlet_count(o), JBOGUS_MAXIO);
  EXPECT_EQ(jbogus_makeinlet(nullptr, 0), nullptr);
  EXPECT_EQ(jbogus_makeoutlet(nullptr, 0), nullptr);
}

TEST_F(Placeholder, CordsFromAFileGrowItWithinBounds) {
  t_jnewobj *x = objbox("nosuchclass");
  t_jnewobj *y = objbox("+ 1");
  ASSERT_TRUE(x && y);
  // Only x is a placeholder: as a source it grows outlets 0 to 2, as a destination inlets 0 and 1.
  // The + object already has the inlet and outlet used here.
  EXPECT_NE(connect(&x->j_box, 2, &y->j_box, 0), nullptr) << console.last();
  EXPECT_NE(connect(&y->j_box, 0, &x->j_box, 1), nullptr) << console.last();
  t_object *o = x->j_box.b_firstin;
  EXPECT_EQ(outlet_count(o), 3);
  EXPECT_EQ(inlet_count(o), 2);
  // A damaged file naming absurd inlet and outlet numbers makes no cords and grows nothing.
  EXPECT_EQ(connect(&x->j_box, 2000000000, &y->j_box, 0), nullptr);
  EXPECT_EQ(connect(&y->j_box, 0, &x->j_box, 2000000000), nullptr);
  EXPECT_EQ(connect(&x->j_box, -4, &y->j_box, 0), nullptr);
  EXPECT_EQ(outlet_count(o), 3);
  EXPECT_EQ(inlet_count(o), 2);
  // The two good cords are the only lines; a refused connection must not leave one behind in the
  // patcher's list.
  EXPECT_EQ(linklist_getsize(jp()->p_lines), 2);
}

TEST_F(Placeholder, OnlyGrowsPlaceholders) {
  t_jnewobj *x = objbox("+ 5");
  ASSERT_NE(x, nullptr);
  // Both indexes lie beyond what + has (one outlet, two inlets). An object of a real class must be
  // refused and keep its own counts.
  EXPECT_EQ(jbogus_makeoutlet(&x->j_box, 3), nullptr);
  EXPECT_EQ(outlet_count(x->j_box.b_firstin), 1);
  EXPECT_EQ(jbogus_makeinlet(&x->j_box, 5), nullptr);
  EXPECT_EQ(jbox_numinlets(&x->j_box), 2);
}

TEST_F(Placeholder, AcceptsEveryMessageSilently) {
  t_jnewobj *x = objbox("nosuchclass");
  ASSERT_NE(x, nullptr);
  t_object *o = x->j_box.b_firstin;
  // Asking for inlet 1 makes inlets 0 and 1, so the loop below has a proxy to send to as well as
  // the object.
  jbogus_makeinlet(&x->j_box, 1);
  // Drops whatever making the box posted, so the final count covers only the messages sent below.
  console.clear();
  t_atom a[2];
  atom_setlong(a, 1);
  atom_setfloat(a + 1, 2.5);
  for (t_object *to : {o, static_cast<t_object *>(inlet_nth(o, 1))}) {
    typedmess(to, gensym("int"), 1, a);
    typedmess(to, gensym("float"), 1, a + 1);
    typedmess(to, gensym("bang"), 0, nullptr);
    typedmess(to, gensym("list"), 2, a);
    typedmess(to, gensym("whatever"), 2, a);
  }
  EXPECT_EQ(console.count(), 0u) << console.last();
}

TEST_F(Placeholder, HelpNameIsTheFirstWordOfItsBox) {
  struct Case {
    const char *text;
    const char *help;
  } cases[] = {{"nosuchclass 1 2", "nosuchclass"}, {"  spaced\tout", "spaced"}};
  // The second text has leading spaces and a tab after its first word, so the name must skip the
  // former and end at the latter.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    t_jnewobj *x = objbox(c.text);
    ASSERT_NE(x, nullptr);
    char buf[256] = {};
    jbogus_helpname(reinterpret_cast<t_jbogus *>(x->j_box.b_firstin), buf);
    EXPECT_STREQ(buf, c.help);
  }
  // Without a box: "jbogus".
  gensym("#B")->s_thing = nullptr;
  // The constructor gets no box as an argument. Clearing #B above matters because a box still
  // bound there could be taken as the owner.
  auto *lone = static_cast<t_jbogus *>(jbogus_new());
  ASSERT_NE(lone, nullptr);
  char buf[256] = {};
  jbogus_helpname(lone, buf);
  EXPECT_STREQ(buf, "jbogus");
  // No box holds this object, so the test frees it itself.
  object_free(lone);
}

// A box entry of a class missing here, as a file would hold it.
t_dictionary *missing_entry() {
  // The caller owns the result. custom_setting mixes numbers and a symbol to show that a list of
  // several types survives.
  return dictionary_fromtext(
      "@patching_rect 30. 40. 120. 60. @id obj-7 @numinlets 2 @numoutlets 1 @parameter_enable 1 "
      "@outlettype signal @custom_setting 3 4 five @fontsize 13.");
}

TEST_F(Placeholder, MissingBoxClassKeepsEveryEntryAndWritesItBack) {
  t_dictionary *d = missing_entry();
  dictionary_appendsym(d, gensym("realclass"), gensym("fancyslider"));
  auto *u = reinterpret_cast<t_juibogus *>(make("juibogus", d));
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->u_realclass, gensym("fancyslider"));
  // Unlike jbogus, which sits inside an object box, this placeholder is itself the box, so its
  // first inlet object is itself.
  EXPECT_EQ(u->u_box.b_firstin, reinterpret_cast<t_object *>(u));
  u->u_box.b_bogus = 1;  // what the patcher sets on a placeholder it makes
  t_symbol *pn = nullptr;
  object_method(u, gensym("postname"), &pn);
  EXPECT_EQ(pn, gensym("fancyslider"));
  t_rect r{};
  jbox_getrect(&u->u_box, gensym("patching_rect"), &r);
  EXPECT_DOUBLE_EQ(r.x, 30.);
  EXPECT_DOUBLE_EQ(r.width, 120.);

  // Freeing the dictionary before saving shows that the box does not lean on it. The fresh copy
  // also lacks realclass, so the loop below does not ask for that key in the output.
  object_free(d);
  d = missing_entry();  // the constructor may add keys to the dictionary it reads
  t_dictionary *out = saved(reinterpret_cast<t_object *>(u));
  EXPECT_EQ(string_of(out, "yolclass"), "fancyslider");
  // Every key read comes back with its value.
  t_atom_long n = 0;
  t_symbol **keys = nullptr;
  ASSERT_EQ(dictionary_getkeys(d, &n, &keys), 0);
  for (t_atom_long i = 0; i < n; ++i) {
    t_symbol *k = keys[i];
    SCOPED_TRACE(k->s_name);
    ASSERT_TRUE(dictionary_hasentry(out, k));
    t_atom_long ac1 = 0, ac2 = 0;
    t_atom *av1 = nullptr, *av2 = nullptr;
    dictionary_getatoms(d, k, &ac1, &av1);
    dictionary_getatoms(out, k, &ac2, &av2);
    // Must stop the test on a mismatch, as the loop below indexes both lists by the first one's
    // length.
    ASSERT_EQ(ac1, ac2);
    for (t_atom_long j = 0; j < ac1; ++j) {
      // Symbols are compared by identity, numbers as doubles, so a 3 that comes back as 3.0 still
      // passes.
      if (atom_gettype(av1 + j) == A_SYM) EXPECT_EQ(atom_getsym(av1 + j), atom_getsym(av2 + j));
      else EXPECT_DOUBLE_EQ(atom_getfloat(av1 + j), atom_getfloat(av2 + j));
    }
  }
  dictionary_freekeys(d, n, keys);
  object_free(out);
  object_free(d);
}

TEST_F(Placeholder, PatcherMakesOneForAMissingClassAndSaysSo) {
  t_dictionary *box = missing_entry();
  dictionary_appendsym(box, gensym("yolclass"), gensym("fancyslider"));
  t_dictionary *wrap = dictionary_new();
  // From here wrap owns box, so freeing wrap releases both.
  dictionary_appenddictionary(wrap, gensym("box"), reinterpret_cast<t_object *>(box));
  t_atom a, rv;
  atom_setobj(&a, wrap);
  // Starting from a null object makes a call that sets no result fail the assertion below instead
  // of reading an unset atom.
  atom_setobj(&rv, nullptr);
  console.clear();
  object_method_typed(patcher_, gensym("newobject"), 1, &a, &rv);
  object_free(wrap);
  auto *u = static_cast<t_juibogus *>(atom_getobj(&rv));
  ASSERT_NE(u, nullptr) << console.last();
  EXPECT_EQ(object_classname(u), gensym("juibogus"));
  EXPECT_EQ(u->u_realclass, gensym("fancyslider"));
  // The patcher sets this mark; the test above, which calls the constructor without it, has to set
  // it by hand.
  EXPECT_EQ(u->u_box.b_bogus, 1);
  EXPECT_TRUE(console.contains("fancyslider: no such object")) << console.last();
  t_dictionary *out = saved(reinterpret_cast<t_object *>(u));
  EXPECT_EQ(string_of(out, "yolclass"), "fancyslider");
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  ASSERT_EQ(dictionary_getatoms(out, gensym("custom_setting"), &ac, &av), 0);
  EXPECT_EQ(ac, 3);
  object_free(out);
}

TEST_F(Placeholder, MissingBoxClassWithoutDictionaryMakesNothing) {
  t_atom a;
  atom_setlong(&a, 3);
  // A lone number and an empty argument list both lack the dictionary the constructor needs.
  EXPECT_EQ(juibogus_new(gensym("juibogus"), 1, &a), nullptr);
  EXPECT_EQ(juibogus_new(gensym("juibogus"), 0, nullptr), nullptr);
}

}  // namespace
