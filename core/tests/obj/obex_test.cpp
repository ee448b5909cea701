// Extension tables: where an object keeps one, the keys kept in its record, ownership of what is
// stored, the placeholder inlet, sticky tables, instance methods and the dumpout outlet.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/inlet_internal.h"
#include "obj/obex_internal.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_inlet.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::L;
using yoltest::S;

// A class for each place of the table.
struct t_inside {
  t_object ob;
  // The plain fields on both sides of the table pointer show up a write that missed its offset;
  // both must read 0 after allocation.
  t_atom_long a;
  t_hashtab *obex;  // the offset points here
  t_atom_long b;
};
struct t_tinyinside {
  // The header ends after the magic word, so the class's own data begins where a full t_object
  // goes on with its inlet and outlet fields.
  t_messlist *o_messlist;
  t_ptr_uint o_magic;
  t_hashtab *obex;
};

// Shared by the free functions below and cleared in SetUp. Tests compare the whole vector, so the
// order of the frees counts, and an extra one fails the test.
std::vector<std::string> g_log;

// Values that log their freeing.
struct t_value {
  t_object ob;
  // Not owned: the string has to outlive the object, since value_free still reads it. The tests
  // pass literals.
  const char *name;
};
void value_free(t_value *v) { g_log.push_back(std::string("free ") + v->name); }

// An owner whose free function looks at its table while it still exists.
void owner_free(t_object *x) {
  g_log.push_back(object_obex_get(x) ? "owner free, table there" : "owner free, no table");
}

void *in1(t_object *, t_atom_long) { return nullptr; }

struct Classes {
  t_class *inside, *inlet_held, *none, *tiny, *tinyinside, *value, *box, *ui;
};
// The classes are built once, on the first call, and then shared by the tests until the process
// ends, so a test must not change their flags or offsets. The first call comes from a test body,
// after SetUp has run obex_init.
const Classes &classes() {
  static const Classes k = [] {
    Classes c{};
    c.inside = class_new("ob_inside", nullptr, yol_method(owner_free), sizeof(t_inside), nullptr, 0);
    // The offset has to be set before the first object_alloc, because a table inside the instance
    // is made during allocation.
    class_obexoffset_set(c.inside, offsetof(t_inside, obex));
    // No offset is set for this class, so its table hangs on the first inlet instead of lying in
    // the instance.
    c.inlet_held = class_new("ob_inletheld", nullptr, yol_method(owner_free), sizeof(t_object), nullptr, 0);
    class_addmethod(c.inlet_held, yol_method(in1), "in1", A_LONG, 0);
    c.none = class_new("ob_none", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_obexoffset_set(c.none, -1);
    c.tiny = class_new("ob_tiny", nullptr, nullptr, sizeof(t_tinyinside), nullptr, 0);
    // Allocation needs the flag to know where the header stops, so it is set before an object
    // exists. The obex field is plain data for this class: with no offset set, nothing points to
    // it.
    c.tiny->c_tiny = 1;
    c.tinyinside = class_new("ob_tinyinside", nullptr, nullptr, sizeof(t_tinyinside), nullptr, 0);
    c.tinyinside->c_tiny = 1;
    class_obexoffset_set(c.tinyinside, offsetof(t_tinyinside, obex));
    c.value = class_new("ob_value", nullptr, yol_method(value_free), sizeof(t_value), nullptr, 0);
    c.box = class_new("ob_boxclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // Setting the flag by hand makes a box class without registering a name for it.
    c.box->c_flags |= CLASS_FLAG_BOX;
    c.ui = class_new("ob_uiclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    c.ui->c_flags |= CLASS_FLAG_BOX | CLASS_FLAG_USER_INTERFACE;
    return c;
  }();
  return k;
}

t_object *make(t_class *c) { return static_cast<t_object *>(object_alloc(c)); }
t_object *value(const char *name) {
  auto *v = static_cast<t_value *>(object_alloc(classes().value));
  // The class has no constructor, so the name is filled in here, before value_free can need it.
  v->name = name;
  return &v->ob;
}

class Obex : public ::testing::Test {
 protected:
  void SetUp() override {
    obex_init();
    g_log.clear();
  }
};

TEST_F(Obex, WhereTheTableLives) {
  const Classes &c = classes();
  // Inside the instance: made at allocation.
  auto *in = reinterpret_cast<t_inside *>(make(c.inside));
  ASSERT_NE(in->obex, nullptr);
  EXPECT_EQ(object_obex_get(in), in->obex);
  EXPECT_EQ(object_mobex_get(in), in->obex->mobex);
  // The bitwise or is 0 only if both fields are 0, so one check covers both neighbours of the
  // table pointer.
  EXPECT_EQ(in->a | in->b, 0);
  // A table inside the instance needs no placeholder, so the inlet list stays empty.
  EXPECT_EQ(in->ob.o_inlet, nullptr);

  // With the first inlet: made on first use, through a placeholder when there is no inlet.
  t_object *held = make(c.inlet_held);
  // Getting never creates a table; enforcing does, and a second enforce returns the same one.
  EXPECT_EQ(object_obex_get(held), nullptr);
  t_hashtab *t = object_obex_enforce(held);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(object_obex_enforce(held), t);
  ASSERT_NE(held->o_inlet, nullptr);
  EXPECT_EQ(obex_container_is(held->o_inlet), 1);
  EXPECT_EQ(held->o_inlet->i_owner, held);
  EXPECT_EQ(held->o_inlet->i_obex, t);

  // Nowhere: offsets below 0, and short headers with offset 0.
  t_object *none = make(c.none);
  t_object *tiny = make(c.tiny);
  for (t_object *x : {none, tiny}) {
    EXPECT_EQ(object_obex_enforce(x), nullptr);
    EXPECT_EQ(object_obex_store(x, gensym("k"), nullptr), YOL_ERR_GENERIC);
    // The table offered here belongs to "held". The set must fail, because a table taken by a
    // second object would be freed twice at the end.
    EXPECT_EQ(object_obex_set(x, t), YOL_ERR_GENERIC);
    EXPECT_EQ(object_obex_get(x), nullptr);
  }
  EXPECT_EQ(object_obex_set(nullptr, t), YOL_ERR_GENERIC);
  EXPECT_EQ(object_obex_get(nullptr), nullptr);

  // A short header with the table inside has one too, and frees it (the leak check watches).
  auto *ti = reinterpret_cast<t_tinyinside *>(make(c.tinyinside));
  EXPECT_NE(ti->obex, nullptr);
  object_obex_store(ti, gensym("v"), value("tiny's"));

  // The free order fixes the log: "none" and "tiny" have no free function and add no line, and the
  // value held by "ti" comes last because "ti" is freed last.
  for (void *x : {static_cast<void *>(in), static_cast<void *>(held), static_cast<void *>(none),
                  static_cast<void *>(tiny), static_cast<void *>(ti)})
    object_free(x);
  EXPECT_EQ(g_log,
            (std::vector<std::string>{"owner free, table there", "owner free, table there", "free tiny's"}));
}

TEST_F(Obex, AddingAnInletKeepsTheTableReachable) {
  t_object *x = make(classes().inlet_held);
  object_obex_store(x, gensym("thing"), value("thing"));
  t_hashtab *t = object_obex_get(x);
  ASSERT_NE(t, nullptr);
  // The real inlet takes over the table from the placeholder that the store above made. If the
  // table stayed behind, the lookup of "thing" would fail and its value would be lost.
  void *in = intin(x, 1);
  ASSERT_NE(in, nullptr);
  EXPECT_EQ(x->o_inlet, in);  // the placeholder is gone
  EXPECT_EQ(object_obex_get(x), t);
  t_object *v = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("thing"), &v), 0);
  ASSERT_NE(v, nullptr);
  // One inlet was added and the count is 2, so the count includes the object's own first inlet; a
  // placeholder still in the list would make it 3.
  EXPECT_EQ(inlet_count(x), 2);
  object_free(x);
  EXPECT_EQ(g_log, (std::vector<std::string>{"owner free, table there", "free thing"}));
}

TEST_F(Obex, OneTablePerObject) {
  t_object *x = make(classes().inlet_held);
  t_hashtab *mine = object_obex_enforce(x);
  // A table from obex_new belongs to the caller until a set succeeds. The set below is refused, so
  // the test frees it itself.
  t_hashtab *other = obex_new();
  ConsoleCapture cap;
  EXPECT_EQ(object_obex_set(x, other), YOL_ERR_GENERIC);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            (std::vector<std::string>{
                "object_obex_set_sneaky: already existing outlet object hashtab for ob_inletheld"}));
  EXPECT_EQ(object_obex_get(x), mine);
  EXPECT_EQ(object_obex_set(x, mine), 0);  // the same table again is fine
  obex_free(other);
  object_free(x);
}

TEST_F(Obex, RecordKeysAndTableKeys) {
  t_object *x = make(classes().inlet_held);
  t_object *patcher = value("patcher");
  t_object *box = value("box");
  // The record keeps "attributes" as a hashtab pointer, so the value stored under that key has to
  // be a real hashtab. Storing it hands it to the table, and it goes when the object is freed.
  t_object *attrs = reinterpret_cast<t_object *>(hashtab_new(13));
  t_object *kept = value("kept");
  t_object *owned = value("owned");
  // Starts as a non-null value that points nowhere, so that the check after the failed lookup
  // proves null was written.
  t_object *v = reinterpret_cast<t_object *>(1);
  EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &v), YOL_ERR_GENERIC);  // no table yet
  EXPECT_EQ(v, nullptr);

  EXPECT_EQ(object_obex_store(x, gensym("#P"), patcher), 0);
  EXPECT_EQ(object_obex_store(x, gensym("#B"), box), 0);
  EXPECT_EQ(object_obex_store(x, gensym("attributes"), attrs), 0);
  // CONTAINER_FLAG_REF stores the value without handing over ownership, which is why the test
  // frees "kept" itself at the end.
  EXPECT_EQ(object_obex_storeflags(x, gensym("kept"), kept, CONTAINER_FLAG_REF), 0);
  EXPECT_EQ(object_obex_store(x, gensym("owned"), owned), 0);
  t_hashtab *t = object_obex_get(x);
  t_mobex *m = object_mobex_get(x);
  ASSERT_TRUE(t && m);
  EXPECT_EQ(m->patcher, patcher);
  EXPECT_EQ(m->box, box);
  EXPECT_EQ(m->attributes, reinterpret_cast<t_hashtab *>(attrs));
  // The notify field starts out holding a marker number cast to a function pointer, not an address
  // that can be called.
  EXPECT_EQ(m->notify, reinterpret_cast<method>(static_cast<t_ptr_int>(OBEX_NOTIFY_UNKNOWN)));

  // "#P" and "#B" are answered from the record only.
  EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &v), 0);
  EXPECT_EQ(v, patcher);
  // Asking the hashtab directly goes past the record. "#P" is missing there, while "attributes" is
  // in both places: the record has a quick copy of the pointer and the table has the entry.
  t_object *raw = nullptr;
  EXPECT_EQ(hashtab_lookup(t, gensym("#P"), &raw), YOL_ERR_GENERIC);
  EXPECT_EQ(hashtab_lookup(t, gensym("attributes"), &raw), 0);
  EXPECT_EQ(object_obex_lookup(x, gensym("kept"), &v), 0);
  EXPECT_EQ(v, kept);
  EXPECT_EQ(object_obex_lookup(x, gensym("absent"), &v), YOL_ERR_GENERIC);
  EXPECT_EQ(v, nullptr);
  // Without a place for the result the lookup fails even though the key exists.
  EXPECT_EQ(object_obex_lookup(x, gensym("kept"), nullptr), YOL_ERR_GENERIC);

  // Chucking takes a value out without freeing it.
  EXPECT_EQ(object_obex_chuck(x, gensym("owned")), 0);
  EXPECT_EQ(object_obex_lookup(x, gensym("owned"), &v), YOL_ERR_GENERIC);
  // After the chuck nobody owns the value. Storing it under a new key gives it back to the table,
  // which then frees it exactly once.
  EXPECT_EQ(object_obex_store(x, gensym("owned2"), owned), 0);

  // Freeing the object frees what the table owns: not the patcher, the box or "kept".
  object_free(x);
  EXPECT_EQ(g_log, (std::vector<std::string>{"owner free, table there", "free owned"}));
  for (t_object *o : {patcher, box, kept}) object_free(o);
}

TEST_F(Obex, BoxClassesLearnTheirPatcherAndBox) {
  t_object *patcher = value("patcher");
  t_object *box = value("box");
  // Allocation reads the current patcher and box from these two global symbols, so they are set
  // just before the objects are made and reset right after. Left set, they would hand freed
  // pointers to objects made by later tests.
  gensym("#P")->s_thing = patcher;
  gensym("#B")->s_thing = box;
  t_object *x = make(classes().box);
  t_object *ui = make(classes().ui);
  t_object *plain = make(classes().inlet_held);
  gensym("#P")->s_thing = nullptr;
  gensym("#B")->s_thing = nullptr;

  t_object *v = nullptr;
  EXPECT_EQ(object_obex_lookup(x, gensym("#P"), &v), 0);
  EXPECT_EQ(v, patcher);
  EXPECT_EQ(object_obex_lookup(x, gensym("#B"), &v), 0);
  EXPECT_EQ(v, box);
  EXPECT_EQ(object_obex_lookup(ui, gensym("#P"), &v), 0);
  EXPECT_EQ(v, patcher);
  EXPECT_EQ(object_obex_lookup(ui, gensym("#B"), &v), 0);
  // The lookup succeeds with a null value, so a caller has to check the value as well as the
  // return code.
  EXPECT_EQ(v, nullptr);  // user-interface objects are their own box
  EXPECT_EQ(object_obex_get(plain), nullptr);

  for (t_object *o : {x, ui, plain, patcher, box}) object_free(o);
  EXPECT_EQ(g_log, (std::vector<std::string>{"owner free, no table", "free patcher", "free box"}));
}

TEST_F(Obex, ABadTableIsLeftAlone) {
  auto *in = reinterpret_cast<t_inside *>(make(classes().inside));
  t_hashtab *real = in->obex;
  // Zeroed and on the stack, so it has no valid header. Freeing must notice that before it touches
  // the heap, yet it still returns 0, so the return code does not tell whether a table was freed.
  t_hashtab fake{};
  in->obex = &fake;
  EXPECT_EQ(object_obex_free(in), 0);
  EXPECT_EQ(in->obex, &fake);  // neither freed nor forgotten
  // The real table goes back in before the next free, or it would leak.
  in->obex = real;
  EXPECT_EQ(object_obex_free(in), 0);
  EXPECT_EQ(in->obex, nullptr);
  EXPECT_EQ(object_obex_free(in), 0);  // nothing left
  object_free(in);
}

TEST_F(Obex, StickyTables) {
  t_object *x = make(classes().inlet_held);
  // The key in the object's table under which the inner table is kept; the first object_sticky
  // call makes that table.
  t_symbol *k = gensym("stickies");
  EXPECT_EQ(object_sticky(x, k, gensym("a"), value("a")), 0);
  EXPECT_EQ(object_sticky(x, k, gensym("b"), value("b")), 0);
  EXPECT_EQ(object_sticky(x, k, gensym("a"), value("a2")), 0);  // replaces and frees "a"
  // Both refused calls pass the object itself as the value; if one were accepted, the object's own
  // table would come to own the object.
  EXPECT_EQ(object_sticky(nullptr, k, gensym("a"), x), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(object_sticky(x, k, nullptr, x), YOL_ERR_INVALID_PTR);
  t_object *table = nullptr;
  ASSERT_EQ(object_obex_lookup(x, k, &table), 0);
  EXPECT_EQ(hashtab_getsize(reinterpret_cast<t_hashtab *>(table)), 2);

  EXPECT_EQ(object_sticky_clear(x, k, gensym("b")), 0);
  EXPECT_EQ(object_sticky_clear(x, k, gensym("b")), YOL_ERR_GENERIC);
  EXPECT_EQ(object_sticky_clear(x, gensym("nothere"), nullptr), YOL_ERR_GENERIC);
  // "all" is a special name that removes the whole inner table with what is left in it, here "a2",
  // so the key itself is gone afterwards.
  EXPECT_EQ(object_sticky_clear(x, k, gensym("all")), 0);
  EXPECT_EQ(object_obex_lookup(x, k, &table), YOL_ERR_GENERIC);
  EXPECT_EQ(g_log, (std::vector<std::string>{"free a", "free b", "free a2"}));
  object_free(x);
}

void *inst_m(t_object *) { return nullptr; }

TEST_F(Obex, InstanceMethods) {
  t_object *x = make(classes().inlet_held);
  EXPECT_EQ(object_chuckmethod(x, gensym("m")), YOL_ERR_GENERIC);  // no table
  EXPECT_EQ(object_addmethod(x, yol_method(inst_m), "m", A_LONG, A_SYM, 0), 0);
  EXPECT_EQ(object_deletemethod(x, gensym("other")), YOL_ERR_GENERIC);
  t_object *mo = object_getmethod_object(x, gensym("m"));
  ASSERT_NE(mo, nullptr);
  t_messlist *e = method_object_getmesslist(reinterpret_cast<t_method_object *>(mo));
  EXPECT_EQ(e->m_sym, gensym("m"));
  EXPECT_EQ(e->m_fun, yol_method(inst_m));
  EXPECT_EQ(e->m_type[0], A_LONG);
  EXPECT_EQ(e->m_type[1], A_SYM);
  // The type list ends with 0, as it does in a class's message list.
  EXPECT_EQ(e->m_type[2], 0);
  EXPECT_EQ(object_method(x, gensym("m")), nullptr);  // calls by selector look at the class only

  // The chuck leaves the method object alive and without an owner, so the same pointer can be
  // stored again below. The delete after that leaves the test nothing to free.
  EXPECT_EQ(object_chuckmethod(x, gensym("m")), 0);
  EXPECT_EQ(object_getmethod_object(x, gensym("m")), nullptr);
  EXPECT_EQ(object_addmethod_object(x, mo), 0);  // stored back under its own name
  EXPECT_EQ(object_getmethod_object(x, gensym("m")), mo);
  EXPECT_EQ(object_deletemethod(x, gensym("m")), 0);
  EXPECT_EQ(object_getmethod_object(x, gensym("m")), nullptr);
  EXPECT_EQ(object_addmethod(nullptr, yol_method(inst_m), "m", 0), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(object_deletemethod(x, nullptr), YOL_ERR_INVALID_PTR);
  object_free(x);
}

// A receiver of the dumpout outlet.
std::string g_dumped;
// Writes the selector and then each atom as an integer, so "size" with 1 and 2 gives "size 1 2".
void *dump_anything(t_object *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_dumped = s->s_name;
  for (t_atom_long i = 0; i < argc; ++i) {
    g_dumped += ' ';
    g_dumped += std::to_string(atom_getlong(argv + i));
  }
  return nullptr;
}

TEST_F(Obex, DumpoutSendsThroughTheStoredOutlet) {
  g_dumped.clear();
  t_class *rc = class_new("ob_dumpreceiver", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(rc, yol_method(dump_anything), "anything", A_GIMME, 0);
  t_object *r = make(rc);
  t_object *x = make(classes().inlet_held);
  t_atom av[2] = {L(1), L(2)};
  object_obex_dumpout(x, gensym("size"), 2, av);  // no outlet: nothing
  EXPECT_EQ(g_dumped, "");
  void *out = outlet_new(x, nullptr);
  ASSERT_EQ(outlet_add(static_cast<t_outlet *>(out), r), 0);
  // The outlet already belongs to the object's outlet list. Stored without the reference flag, it
  // would be freed by the table and by that list.
  object_obex_storeflags(x, gensym("dumpout"), static_cast<t_object *>(out), CONTAINER_FLAG_REF);
  object_obex_dumpout(x, gensym("size"), 2, av);
  EXPECT_EQ(g_dumped, "size 1 2");
  object_free(x);  // the outlet goes with its owner, not with the table
  object_free(r);
  // Freed after its last object, because freeing an object still needs its class.
  class_free(rc);
}

}  // namespace
