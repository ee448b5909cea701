// Calls by selector: plain words and doubles through object_method, attribute and decorator
// fallbacks, old-style objects and object boxes, typed calls and typed wrappers, the function a
// selector reaches, values, the box's "sendbox", deferred posts, the quick reference and the
// video/matrix extension's entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console_capture.h"
#include "obj/class_internal.h"
#include "obj/mess_internal.h"
#include "obj/obex_internal.h"
#include "once_a_process.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

using yoltest::ConsoleCapture;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

inline void *W(t_ptr_int v) { return reinterpret_cast<void *>(v); }
inline t_ptr_int I(void *p) { return reinterpret_cast<t_ptr_int>(p); }

// Shared record of which method ran and with what. The methods append to it and the tests compare
// the whole vector, so call order and stray extra calls both show. SetUp empties it for each
// fixture test.
std::vector<std::string> g_log;
// Every atom is written with a leading space, so a selector followed by this text reads like a
// typed message: "set" plus the atom 5 gives "set 5", and no atoms leaves the bare selector. An
// atom that is not a long, float or symbol appears as its type number in angle brackets. snprintf
// cuts an atom's text to fit the 64-byte buffer.
std::string str(t_atom_long argc, t_atom *argv) {
  std::string s;
  for (t_atom_long i = 0; i < argc; ++i) {
    char buf[64];
    if (argv[i].a_type == A_LONG)
      std::snprintf(buf, sizeof buf, " %d", static_cast<int>(argv[i].a_w.w_long));
    else if (argv[i].a_type == A_FLOAT)
      std::snprintf(buf, sizeof buf, " %g", static_cast<double>(argv[i].a_w.w_float));
    else if (argv[i].a_type == A_SYM)
      std::snprintf(buf, sizeof buf, " %s", argv[i].a_w.w_sym->s_name);
    else
      std::snprintf(buf, sizeof buf, " <%d>", argv[i].a_type);
    s += buf;
  }
  return s;
}

// The t_object must stay the first field, because the same address is used both as t_object * by
// the tests and as t_thing * by the methods.
struct t_thing {
  t_object ob;
  t_atom_long freed_mark;
};

// Counts runs of both thing_free and old_free. SetUp resets it, because the object TearDown frees
// after one test would otherwise be counted in the next.
int g_freed = 0;
void thing_free(t_thing *) { ++g_freed; }

t_ptr_int g_words[16];
// Keeps all sixteen arguments for later inspection and returns its own receiver, so a test can
// tell which object was reached when a call was forwarded. Tests that pass fewer arguments look
// just at the slots they filled.
void *thing_words(t_thing *x, t_ptr_int a0, t_ptr_int a1, t_ptr_int a2, t_ptr_int a3, t_ptr_int a4,
                  t_ptr_int a5, t_ptr_int a6, t_ptr_int a7, t_ptr_int a8, t_ptr_int a9, t_ptr_int a10,
                  t_ptr_int a11, t_ptr_int a12, t_ptr_int a13, t_ptr_int a14, t_ptr_int a15) {
  t_ptr_int w[16] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15};
  std::memcpy(g_words, w, sizeof w);
  return x;
}

// Integers and doubles interleaved, more integers than fit in registers.
std::string g_mixed;
// Eight word-sized arguments, counting the object, are mixed with eight doubles, so an argument
// put in the wrong class or position changes the printed line. The result 77 shows that an
// ordinary word comes back from such a call too.
void *thing_mixed(t_thing *, t_atom_long a, double d, t_symbol *s, double e, t_ptr_int b, t_ptr_int c,
                  t_ptr_int f, double g, t_ptr_int h, t_ptr_int i, double j, double k, double l, double m,
                  double n) {
  char buf[256];
  // Variable arguments are not converted to what the format names, so each integer is cast to the
  // exact type of its %d or %ld. The width of t_ptr_int compared with long depends on the
  // platform.
  std::snprintf(buf, sizeof buf, "%d %g %s %g %ld %ld %ld %g %ld %ld %g %g %g %g %g", static_cast<int>(a), d,
                s->s_name, e, static_cast<long>(b), static_cast<long>(c), static_cast<long>(f), g,
                static_cast<long>(h), static_cast<long>(i), j, k, l, m, n);
  g_mixed = buf;
  return W(77);
}

// std::to_string prints six decimals, which is why 0.125 is expected in the log as "float
// 0.125000".
void *thing_float(t_thing *, double f) {
  g_log.push_back("float " + std::to_string(f));
  return nullptr;
}
// Logs the selector it receives rather than a fixed name. One function can therefore serve "set",
// "list" and the method object "viaattr", and the log still tells which selector the dispatcher
// passed on.
void *thing_gimme(t_thing *, t_symbol *s, t_atom_long argc, t_atom *argv) {
  g_log.push_back(std::string(s->s_name) + str(argc, argv));
  return nullptr;
}
// The result atom and the returned code are kept different on purpose: for the argument 7 the atom
// gets 49 while the return value is 7, so a caller that confuses the two is caught. Without
// arguments v is -1 and the atom gets 1.
t_yol_err thing_back(t_thing *, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_atom_long v = argc > 0 ? atom_getlong(argv) : -1;
  atom_setlong(rv, v * v);
  return 7;
}
void *thing_cant(t_thing *, t_atom_long n) {
  g_log.push_back("cant " + std::to_string(n));
  return nullptr;
}
// Adding 1000 marks the route taken. An argument of 7 logs "cant 1007" through the typed wrapper
// and would log "cant 7" if the method were called directly.
void *thing_cant_wrapper(t_thing *x, t_atom_long n) { return thing_cant(x, n + 1000); }
// The return value 5 is neither success nor one of the error codes tested here, so seeing it shows
// that object_setvalueof passes the method's own result back.
t_ptr_int thing_setvalueof(t_thing *, t_atom_long argc, t_atom *argv) {
  g_log.push_back("setvalueof" + str(argc, argv));
  return 5;
}

// Built on the first call and then shared by every test in the process, so changes made to this
// class would carry over from one test to the next. Tests that need to alter a class make their
// own. The shared pointer also lets a test compare an object's method object with the class's.
t_class *thing_class() {
  static t_class *c = [] {
    t_class *k = class_new("om_thing", nullptr, yol_method(thing_free), sizeof(t_thing), nullptr, 0);
    class_addmethod(k, yol_method(thing_words), "words", A_CANT, 0);
    class_addmethod(k, yol_method(thing_mixed), "mixed", A_CANT, 0);
    class_addmethod(k, yol_method(thing_float), "float", A_FLOAT, 0);
    class_addmethod(k, yol_method(thing_gimme), "set", A_GIMME, 0);
    class_addmethod(k, yol_method(thing_gimme), "list", A_GIMME, 0);
    class_addmethod(k, yol_method(thing_back), "back", A_GIMMEBACK, 0);
    class_addmethod(k, yol_method(thing_cant), "cant", A_CANT, 0);
    // The same function as "cant", but without a typed wrapper. The pair lets a test show that the
    // wrapper, not the function, decides whether a typed call is accepted.
    class_addmethod(k, yol_method(thing_cant), "bare", A_CANT, 0);
    class_addmethod(k, yol_method(thing_setvalueof), "setvalueof", A_CANT, 0);
    // Registered under a selector that already has a method. Lookups by object_getmethod still
    // give thing_cant, while typed calls take this wrapper with one A_LONG argument.
    class_addtypedwrapper(k, yol_method(thing_cant_wrapper), "cant", A_LONG, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return c;
}

// Gives each test a fresh om_thing object and puts the hooks back afterwards. Tests that need a
// hook copy saved_, change the fields they want and install the copy, so the other hooks keep
// working. TearDown frees the object first and restores the hooks second, which means a test's
// hooks are still active during that free.
class ObjMethod : public ::testing::Test {
 protected:
  void SetUp() override {
    obex_init();
    obex_gethooks(&saved_);
    g_log.clear();
    g_freed = 0;
    x_ = static_cast<t_object *>(object_alloc(thing_class()));
    ASSERT_NE(x_, nullptr);
  }
  void TearDown() override {
    // x_ is null when SetUp failed to allocate, since gtest runs TearDown even then, and also when
    // a test has already freed the object itself.
    if (x_) object_free(x_);
    obex_sethooks(&saved_);
  }
  t_object *x_ = nullptr;
  t_obex_hooks saved_{};
};

// ---- object_method ----

TEST_F(ObjMethod, SixteenWordsArriveUnchanged) {
  // The two extreme values check that nothing is narrowed on the way. On a 64-bit build, cutting
  // them to 32 bits would turn INTPTR_MIN into 0 and INTPTR_MAX into -1.
  EXPECT_EQ(object_method(x_, gensym("words"), W(1), W(-2), W(3), W(4), W(5), W(6), W(7), W(8), W(9), W(10),
                          W(11), W(12), W(13), W(INTPTR_MIN), W(15), W(INTPTR_MAX)),
            x_);
  const t_ptr_int expect[16] = {1, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, INTPTR_MIN, 15, INTPTR_MAX};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(g_words[i], expect[i]) << i;
}

TEST_F(ObjMethod, DoublesArriveAmongWords) {
  t_symbol *s = gensym("sym");
  // The first integer is cast to t_atom_long because a plain -3 would be an int, which may be
  // narrower than the parameter it has to fill. The doubles are all exact in binary and %g drops
  // trailing zeros, so 3.0 is expected as "3".
  EXPECT_EQ(I(object_method(x_, gensym("mixed"), static_cast<t_atom_long>(-3), 1.5, s, -2.25, W(10), W(11),
                            W(12), 3.0, W(13), W(14), 4.0, 5.0, 6.0, 7.0, 8.0)),
            77);
  EXPECT_EQ(g_mixed, "-3 1.5 sym -2.25 10 11 12 3 13 14 4 5 6 7 8");
  object_method(x_, gensym("float"), 0.125);  // a float method reached by selector
  EXPECT_EQ(g_log, (std::vector<std::string>{"float 0.125000"}));
}

TEST_F(ObjMethod, FreeAndMissingSelectorsAndBadCalls) {
  ConsoleCapture cap;
  EXPECT_EQ(object_method(x_, gensym("nosuch")), nullptr);
  EXPECT_EQ(object_method(nullptr, gensym("words")), nullptr);
  EXPECT_EQ(object_method(x_, nullptr), nullptr);
  // Zeroed apart from the message list, so the selector could be found if the list were consulted.
  // The refusal therefore comes from the check on the object and not from a failed lookup.
  t_thing dead{};
  dead.ob.o_messlist = x_->o_messlist;  // a record whose magic word is gone
  EXPECT_EQ(object_method(&dead, gensym("words")), nullptr);
  // Four calls that return null come before this, but just three warnings are expected: an unknown
  // selector on a valid object is silent. The texts stand in call order, so the first belongs to
  // the null object and the last to the dead record.
  EXPECT_EQ(cap.texts(POST_KIND_WARNING),
            (std::vector<std::string>{"method words called on invalid object", "trying to call NULL method",
                                      "method words called on invalid object"}));

  // Sending "free" really destroys the object and runs thing_free once. x_ has to be cleared
  // afterwards or TearDown would free it a second time.
  EXPECT_EQ(object_method(x_, gensym("free")), nullptr);
  EXPECT_EQ(g_freed, 1);
  x_ = nullptr;
}

// Old-style classes answer by their method list; "free" goes through freeobject.
t_messlist *s_oldclass = nullptr;
void *old_words(t_object *x, t_ptr_int a, double d) {
  g_log.push_back("old " + std::to_string(a) + " " + std::to_string(d));
  return x;
}
void old_free(t_object *) { ++g_freed; }
// addmess takes no class argument, so it has to follow the c_new whose class it extends.
void old_init(t_atom_long) {
  c_new(gensym("om_old"), yol_method(old_free), sizeof(t_object), 0, 0);
  addmess(yol_method(old_words), "words", A_CANT, 0);
}

// Old-style objects differ from class-based ones in two answers: a missing selector gives null
// instead of method_false, and "free" gives freeobject instead of object_free. This object is not
// the fixture's, so the "free" message at the end is also its cleanup.
TEST_F(ObjMethod, OldStyleObjects) {
  t_object *o = static_cast<t_object *>(obj_new(&s_oldclass, old_init));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(object_method(o, gensym("words"), W(4), 0.5), o);
  EXPECT_EQ(g_log, (std::vector<std::string>{"old 4 0.500000"}));
  EXPECT_EQ(object_method(o, gensym("nosuch")), nullptr);
  EXPECT_EQ(object_getmethod(o, gensym("words")), yol_method(old_words));
  EXPECT_EQ(object_getmethod(o, gensym("nosuch")), nullptr);
  EXPECT_EQ(object_getmethod(o, gensym("free")), yol_method(freeobject));
  EXPECT_EQ(object_method(o, gensym("free")), nullptr);
  EXPECT_EQ(g_freed, 1);
}

// An old object box hands what it lacks to the object it holds.
t_messlist *s_newobj = nullptr;
t_object *g_held = nullptr;
// No methods are added, so any selector sent to this box is one it lacks and has to be forwarded.
void newobj_init(t_atom_long) { c_new(gensym("newobj"), nullptr, sizeof(t_object), 0, 0); }
// Stands in for the hook that tells which object a box holds. It reads g_held on each call, so a
// test can change the contents without installing the hooks again.
t_object *box_object(t_object *) { return g_held; }

TEST_F(ObjMethod, ObjectBoxForwardsToTheObjectItHolds) {
  t_object *box = static_cast<t_object *>(obj_new(&s_newobj, newobj_init));
  ASSERT_NE(box, nullptr);
  t_obex_hooks h = saved_;
  h.box_object = box_object;
  obex_sethooks(&h);
  g_held = x_;
  // thing_words returns its receiver, so getting x_ back proves that the held object, and not the
  // box, was passed as the first argument.
  EXPECT_EQ(object_method(box, gensym("words"), W(9)), x_);
  EXPECT_EQ(g_words[0], 9);
  g_held = box;  // holding itself: no loop
  EXPECT_EQ(object_method(box, gensym("words"), W(9)), nullptr);
  g_held = nullptr;
  EXPECT_EQ(object_method(box, gensym("words"), W(9)), nullptr);
  freeobject(box);
}

// Attribute names answer as messages through the attribute layer's lookup.
std::vector<std::string> g_notes;
// A made-up address used just for comparison. The handlers here test it for equality and do not
// read through it, so it must not be handed to code that treats it as a real object.
t_object *g_attr = reinterpret_cast<t_object *>(0x1000);
// The attribute is inserted between the object and the caller's arguments: object_method(x_,
// "color", W(42)) arrives here as (x_, g_attr, 42). The log adds " attr" when that pointer is the
// expected one and " nox" when the object is missing.
t_yol_err attr_setter(t_object *x, t_object *attr, t_ptr_int n) {
  g_log.push_back("set " + std::to_string(n) + (attr == g_attr ? " attr" : "") + (x ? "" : " nox"));
  return 0;
}
t_yol_err attr_getter(t_object *, t_object *attr, t_atom_long *argc, t_atom **) {
  g_log.push_back(std::string("get") + (attr == g_attr ? " attr" : ""));
  *argc = 0;
  return 0;
}
// Hook that maps a message name to an accessor. Besides the function it reports the attribute to
// insert in the call and whether the access is a read; the caller uses that flag to decide about
// notifying. An unknown name is signalled by the null return, even though the attribute pointer
// has been filled in by then.
method attr_method(t_object *, t_symbol *s, t_object **attr, t_atom_long *get) {
  *attr = g_attr;
  if (s == gensym("color")) {
    *get = 0;
    return yol_method(attr_setter);
  }
  if (s == gensym("getcolor")) {
    *get = 1;
    return yol_method(attr_getter);
  }
  return nullptr;
}
t_yol_err notify(t_object *, t_symbol *msg, void *data) {
  g_notes.push_back(std::string(msg->s_name) + (data == g_attr ? " attr" : ""));
  return 0;
}

TEST_F(ObjMethod, AttributeMessagesAndTheirNotification) {
  t_obex_hooks h = saved_;
  h.attr_method = attr_method;
  h.notify = notify;
  obex_sethooks(&h);
  // SetUp does not clear g_notes, so the test does it before the first call that can notify.
  g_notes.clear();
  object_method(x_, gensym("color"), W(42));
  EXPECT_EQ(g_notes, (std::vector<std::string>{"attr_modified attr"}));
  t_atom_long n = 0;
  t_atom *av = nullptr;
  // The getter's two outputs are passed as the addresses of n and av, behind the attribute that
  // the dispatcher inserts.
  object_method(x_, gensym("getcolor"), &n, &av);
  EXPECT_EQ(g_notes.size(), 1u);  // reading notifies nobody
  EXPECT_EQ(g_log, (std::vector<std::string>{"set 42 attr", "get attr"}));
  // The class's own method wins; unknown names reach the attribute lookup and fall through.
  EXPECT_EQ(object_getmethod(x_, gensym("color")), yol_method(attr_setter));
  // The hook is still installed here, so this shows the order of the search: the class's methods
  // are tried before the attribute lookup.
  EXPECT_EQ(object_getmethod(x_, gensym("cant")), yol_method(thing_cant));
  // A class-based object answers an unknown selector with method_false, and so does a null object
  // below, so a caller cannot test for null to learn that a method is missing.
  EXPECT_EQ(object_getmethod(x_, gensym("nosuch")), yol_method(method_false));
  EXPECT_EQ(object_getmethod(x_, gensym("free")), yol_method(object_free));
  EXPECT_EQ(object_getmethod(nullptr, gensym("cant")), yol_method(method_false));
}

// A class whose decorator answers the object itself must not loop.
void *self_decorator(t_object *x, t_symbol *) { return x; }

// An object_reference has no "words" of its own, so the call goes on to the object its "decorator"
// method returns, which is x_. Cloning copies the pointer, not the object behind it, and freeing
// both references leaves that object alive.
TEST_F(ObjMethod, ReferencesForwardWhatTheirClassLacks) {
  t_object *ref = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("object_reference"), x_));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(object_method(ref, gensym("words"), W(5), W(6)), x_);
  EXPECT_EQ(g_words[0], 5);
  EXPECT_EQ(g_words[1], 6);
  EXPECT_EQ(object_method(ref, gensym("decorator")), x_);
  t_object *copy = static_cast<t_object *>(object_clone(ref));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(reinterpret_cast<t_object_reference *>(copy)->ref, x_);
  object_free(copy);
  object_free(ref);
  EXPECT_EQ(g_freed, 0);  // the referenced object stays

  t_class *c = class_new("om_selfdeco", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, yol_method(self_decorator), "decorator", A_CANT, 0);
  t_object *o = static_cast<t_object *>(object_alloc(c));
  // The decorator returns the very object that lacks "words", so forwarding to it would repeat the
  // same failed search without end. The expected result is null.
  EXPECT_EQ(object_method(o, gensym("words")), nullptr);
  // The object goes before its class, because freeing an object still needs the class it belongs
  // to.
  object_free(o);
  class_free(c);
}

// ---- values ----

TEST_F(ObjMethod, ValuesAndTheDefaultGetvalueof) {
  t_atom av[2] = {L(1), S("x")};
  EXPECT_EQ(object_setvalueof(x_, 2, av), 5);
  EXPECT_EQ(g_log, (std::vector<std::string>{"setvalueof 1 x"}));
  // An empty atom list and a null atom pointer get the same error code; neither is treated as a
  // request to clear the value.
  EXPECT_EQ(object_setvalueof(x_, 0, av), YOL_ERR_INVALID_PTR);
  EXPECT_EQ(object_setvalueof(x_, 1, nullptr), YOL_ERR_INVALID_PTR);

  // Without a "getvalueof" method a class answers its name.
  t_atom_long n = 0;
  t_atom *out = nullptr;
  // A count of 0 with a null pointer asks the callee to allocate the atoms. The caller then owns
  // them and releases them with sysmem_freeptr.
  EXPECT_EQ(object_getvalueof(x_, &n, &out), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(out), gensym("object (om_thing)"));
  sysmem_freeptr(out);
  t_atom lent[3] = {};
  // On the way in the count is the capacity of the lent array, on the way out the number of atoms
  // written: 3 becomes 1. The pointer must come back unchanged, which shows that nothing was
  // allocated and there is nothing to free.
  n = 3;
  out = lent;
  EXPECT_EQ(object_getvalueof(x_, &n, &out), 0);
  EXPECT_EQ(out, lent);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(atom_getsym(lent), gensym("object (om_thing)"));
  EXPECT_EQ(object_getvalueof(x_, nullptr, &out), YOL_ERR_INVALID_PTR);
}

// ---- typed calls ----

TEST_F(ObjMethod, TypedCallsPickTheSelectorFromTheAtoms) {
  // With a null selector the first atom decides. A leading symbol becomes the selector and is
  // removed, so {set, 5} runs "set" with one atom. A leading number means "list" and all atoms are
  // kept, so {3, 5} runs "list" with both. A selector given explicitly leaves the atoms as they
  // are.
  t_atom a[2] = {S("set"), L(5)};
  EXPECT_EQ(object_method_typed(x_, nullptr, 2, a, nullptr), 0);
  t_atom b[2] = {L(3), L(5)};
  EXPECT_EQ(object_method_typed(x_, nullptr, 2, b, nullptr), 0);
  t_atom c[1] = {F(2.5)};
  EXPECT_EQ(object_method_typed(x_, gensym("float"), 1, c, nullptr), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"set 5", "list 3 5", "float 2.500000"}));
}

TEST_F(ObjMethod, ResultAtomsAndRefusedKinds) {
  t_atom a[1] = {L(7)};
  // Starts with a recognisable symbol so that the checks can tell a written or cleared atom from
  // one left untouched.
  t_atom rv = S("stale");
  EXPECT_EQ(object_method_typed(x_, gensym("back"), 1, a, &rv), 7);
  EXPECT_EQ(rv.a_type, A_LONG);
  EXPECT_EQ(rv.a_w.w_long, 49);
  // An A_GIMMEBACK method needs somewhere to put its result, so without a result atom the expected
  // answer is the generic error and not the method's 7.
  EXPECT_EQ(object_method_typed(x_, gensym("back"), 1, a, nullptr), YOL_ERR_GENERIC);

  // A direct-call method without a typed wrapper is not called; with one, the wrapper is.
  rv = S("stale");
  EXPECT_EQ(object_method_typed(x_, gensym("bare"), 1, a, &rv), YOL_ERR_GENERIC);
  EXPECT_EQ(rv.a_type, A_NOTHING);  // cleared all the same
  EXPECT_EQ(object_method_typed(x_, gensym("cant"), 1, a, nullptr), 0);
  typedmess(x_, gensym("cant"), 1, a);
  EXPECT_EQ(g_log, (std::vector<std::string>{"cant 1007", "cant 1007"}));
  // object_method_typedfun takes the method object directly; a null one is refused, although the
  // object does have a method of the given name.
  EXPECT_EQ(object_method_typedfun(x_, nullptr, gensym("cant"), 1, a, nullptr), YOL_ERR_GENERIC);

  // Capturing starts here so that the comparison below covers the unknown selector alone and
  // nothing the earlier calls may have posted.
  ConsoleCapture cap;
  EXPECT_EQ(object_method_typed(x_, gensym("nosuch"), 0, nullptr, nullptr), YOL_ERR_GENERIC);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"doesn't understand \"nosuch\""}));
}

// Wrappers are stored as message-list entries: a selector, a function and type codes ended by 0. A
// selector that has a method but no wrapper gives null, just as a null class does.
TEST_F(ObjMethod, TypedWrappersAreKeptPerSelector) {
  t_class *c = thing_class();
  t_messlist *w = class_typedwrapper_get(c, gensym("cant"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->m_sym, gensym("cant"));
  EXPECT_EQ(w->m_fun, yol_method(thing_cant_wrapper));
  EXPECT_EQ(w->m_type[0], A_LONG);
  EXPECT_EQ(w->m_type[1], 0);
  EXPECT_EQ(class_typedwrapper_get(c, gensym("bare")), nullptr);
  EXPECT_EQ(class_typedwrapper_get(nullptr, gensym("cant")), nullptr);
  EXPECT_EQ(class_addtypedwrapper(nullptr, yol_method(thing_cant), "x", 0), YOL_ERR_INVALID_PTR);

  // A later wrapper for the same selector replaces the first (which its table frees).
  t_class *k = class_new("om_wrapped", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  EXPECT_EQ(class_addtypedwrapper(k, yol_method(thing_cant), "go", A_LONG, 0), 0);
  // Eight codes are passed, one more than an entry keeps. The eighth is dropped so that slot 7 can
  // hold the closing 0 that marks the end of the list.
  EXPECT_EQ(class_addtypedwrapper(k, yol_method(thing_cant_wrapper), "go", A_LONG, A_LONG, A_LONG, A_LONG, A_LONG,
                                  A_LONG, A_LONG, A_LONG, 0),
            0);
  w = class_typedwrapper_get(k, gensym("go"));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->m_fun, yol_method(thing_cant_wrapper));
  EXPECT_EQ(w->m_type[6], A_LONG);  // seven codes kept, then 0
  EXPECT_EQ(w->m_type[7], 0);
  class_free(k);
}

// An attribute whose values go to a typed method: the method object is its own attribute "typedfun".
t_object *g_typedfun = nullptr;
// Hook that answers the attribute's own "typedfun" value. It writes straight into the storage argv
// points to, so it relies on the caller having lent room for one atom. While g_typedfun is null it
// reports failure, which the test uses for the case of a missing method object.
t_yol_err typedfun_getvalueof(t_object *, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  if (name != gensym("typedfun") || !g_typedfun) return -1;
  atom_setobj(*argv, g_typedfun);
  *argc = 1;
  return 0;
}

// The first call finds no method object, posts an error and still returns 0, so the console text
// is the sole sign of failure. Once one exists, the same call runs thing_gimme with the method
// object's name as its selector. A null attribute is reported through the return code instead.
TEST_F(ObjMethod, TypedfunSetterCallsTheAttributesMethodObject) {
  t_obex_hooks h = saved_;
  h.attr_getvalueof = typedfun_getvalueof;
  obex_sethooks(&h);
  t_object *attr = static_cast<t_object *>(object_alloc(thing_class()));  // any object stands in
  t_atom a[2] = {L(4), S("z")};
  ConsoleCapture cap;
  EXPECT_EQ(attr_typedfun_set(x_, attr, 2, a), 0);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), (std::vector<std::string>{"attr_typedfun_set: no method object"}));
  g_typedfun = &method_object_new(yol_method(thing_gimme), "viaattr", A_GIMME, 0)->ob;
  EXPECT_EQ(attr_typedfun_set(x_, attr, 2, a), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"viaattr 4 z"}));
  EXPECT_EQ(attr_typedfun_set(x_, nullptr, 2, a), YOL_ERR_INVALID_PTR);
  // The test owns the method object. The global is cleared right after the free so that the hook
  // cannot hand out the dead pointer.
  object_free(g_typedfun);
  g_typedfun = nullptr;
  object_free(attr);
}

// ---- instance methods ----

void *inst_method(t_object *) { return nullptr; }

// A method added to one object changes what object_getmethod_object finds for it and leaves the
// class's method object alone. Dispatch is separate: the typed call still goes through the class's
// wrapper and logs 1 + 1000. Unlike object_getmethod, this lookup returns null for an unknown
// selector.
TEST_F(ObjMethod, InstanceMethodObjectsComeFirst) {
  EXPECT_EQ(object_getmethod_object(x_, gensym("cant")),
            class_getmethod_object(thing_class(), gensym("cant")));
  EXPECT_NE(object_getmethod_object(x_, gensym("cant")), nullptr);
  EXPECT_EQ(object_addmethod(x_, yol_method(inst_method), "cant", A_LONG, 0), 0);
  t_object *mo = object_getmethod_object(x_, gensym("cant"));
  ASSERT_NE(mo, nullptr);
  EXPECT_NE(mo, class_getmethod_object(thing_class(), gensym("cant")));
  EXPECT_EQ(method_object_getmethod(reinterpret_cast<t_method_object *>(mo)), yol_method(inst_method));
  // Calls by selector still reach the class's method.
  t_atom a[1] = {L(1)};
  object_method_typed(x_, gensym("cant"), 1, a, nullptr);
  EXPECT_EQ(g_log, (std::vector<std::string>{"cant 1001"}));
  EXPECT_EQ(object_getmethod_object(x_, gensym("nosuch")), nullptr);
  EXPECT_EQ(object_getmethod_object(nullptr, gensym("cant")), nullptr);
}

// ---- the box ----

TEST_F(ObjMethod, SendboxReachesTheBox) {
  // The box is another om_thing, so its "set" method writes to the same log. x_ knows it through
  // the object stored under "#B", and until that is stored object_sendbox returns -1.
  t_object *box = static_cast<t_object *>(object_alloc(thing_class()));
  t_atom a[3] = {S("set"), L(1), S("two")};
  EXPECT_EQ(object_sendbox(x_, gensym("sendbox"), 3, a), -1);  // no box yet
  object_obex_store(x_, gensym("#B"), box);
  EXPECT_EQ(object_sendbox(x_, gensym("sendbox"), 3, a), 0);
  // The first atom is taken as the selector for the box and the remaining two as its arguments.
  EXPECT_EQ(g_log, (std::vector<std::string>{"set 1 two"}));
  // The first atom has to be usable as a selector. A number in that place is refused with -1, and
  // so is a call without any atoms.
  t_atom bad[2][1] = {{L(1)}, {S("")}};
  for (auto &b : bad) EXPECT_EQ(object_sendbox(x_, gensym("sendbox"), 1, b), -1);
  EXPECT_EQ(object_sendbox(x_, gensym("sendbox"), 0, a), -1);
  object_free(box);

  // Box classes answer "sendbox" with it.
  t_class *c = class_new("om_boxclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(CLASS_BOX, c);
  t_object *o = static_cast<t_object *>(object_alloc(c));
  t_object *box2 = static_cast<t_object *>(object_alloc(thing_class()));
  object_obex_store(o, gensym("#B"), box2);
  // The direct calls above logged the same text, so the log is emptied to make sure the line comes
  // from the inherited "sendbox".
  g_log.clear();
  typedmess(o, gensym("sendbox"), 3, a);
  EXPECT_EQ(g_log, (std::vector<std::string>{"set 1 two"}));
  object_free(o);
  object_free(box2);
}

// ---- posting ----

struct Deferred {
  t_object *x;
  method fn;
  t_symbol *s;
};
std::vector<Deferred> g_deferred;
// Records the call and returns without running it, which gives the test control over when the
// deferred work happens. The atoms are not kept, as the posts deferred here carry their text in
// the symbol.
t_yol_err defer_hook(t_object *x, method fn, t_symbol *s, t_atom_long, t_atom *) {
  g_deferred.push_back({x, fn, s});
  return 0;
}

TEST_F(ObjMethod, SymbolPostsAreNotFormats) {
  ConsoleCapture cap;
  // The percent signs must come out as they went in. If the symbol were used as a format, %s would
  // fetch an argument that was not passed.
  EXPECT_EQ(error_sym(x_, gensym("50% done %s")), 0);
  EXPECT_EQ(post_sym(x_, gensym("plain %d")), 0);
  EXPECT_EQ(error_sym(x_, nullptr), YOL_ERR_INVALID_PTR);
  auto lines = cap.lines();
  // Three calls but two lines: the null symbol returns an error code and posts nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "50% done %s");
  EXPECT_EQ(lines[0].kind, POST_KIND_ERROR);
  EXPECT_EQ(lines[0].object, x_);
  EXPECT_EQ(lines[1].text, "plain %d");
  EXPECT_EQ(lines[1].kind, POST_KIND_POST);

  // With a deferral service the post waits for it.
  t_obex_hooks h = saved_;
  h.defer = defer_hook;
  obex_sethooks(&h);
  g_deferred.clear();
  cap.clear();
  post_sym(x_, gensym("later"));
  EXPECT_EQ(cap.count(), 0u);
  ASSERT_EQ(g_deferred.size(), 1u);
  using Fn = void *(*)(t_object *, t_symbol *, t_atom_long, t_atom *);
  // The stored pointer has to get its real signature back before the call, since calling through a
  // different function type is undefined. Going by way of void (*)(void), the generic function
  // pointer form, avoids the compiler's warning about mismatched function casts.
  reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(g_deferred[0].fn))(g_deferred[0].x, g_deferred[0].s,
                                                                           0, nullptr);
  EXPECT_EQ(cap.texts(), (std::vector<std::string>{"later"}));
}

// ---- sorting and the quick reference ----

TEST(Quickref, SortingAndArgumentStrings) {
  // The order is by byte value, not alphabetical: "B" (66) comes before "a" (97), and a shorter
  // name comes before a longer one that starts with it, so "a" precedes "ab".
  t_symbol *v[] = {gensym("b"), gensym("B"), gensym("ab"), gensym("a"), gensym("")};
  EXPECT_EQ(symbolarray_sort(5, v), 0);
  std::vector<std::string> got;
  for (t_symbol *s : v) got.push_back(s->s_name);
  EXPECT_EQ(got, (std::vector<std::string>{"", "B", "a", "ab", "b"}));
  EXPECT_EQ(symbolarray_sort(0, nullptr), 0);
  t_symbol *a = gensym("a"), *b = gensym("b");
  // Takes pointers to symbol pointers and gives a yes or no answer: 1 when the first does not sort
  // after the second, equal names included, and 0 otherwise. That is not the negative, zero or
  // positive result a qsort comparison returns.
  EXPECT_EQ(quickref_symcompare(&a, &b), 1);
  EXPECT_EQ(quickref_symcompare(&a, &a), 1);
  EXPECT_EQ(quickref_symcompare(&b, &a), 0);

  // A code without a readable name, such as A_OBJ, is left out together with its comma, but the
  // brackets remain: alone it gives "[]", while an empty code list gives no brackets at all.
  struct Case {
    std::vector<char> codes;
    const char *text;
  } const cases[] = {
      {{}, ""},
      {{A_LONG, A_FLOAT}, "[int, float]"},
      {{A_SYM, A_DEFSYM, A_DEFLONG, A_DEFFLOAT, A_GIMME}, "[symbol, symbol, int [0], float [0.0], variable]"},
      {{A_LONG, A_OBJ, A_FLOAT}, "[int, float]"},
      {{A_OBJ}, "[]"},
  };
  for (const Case &c : cases) {
    // Zero-filled so that the codes copied in are followed by the 0 that ends the list. Each case
    // must therefore stay shorter than MSG_MAXARG.
    char types[MSG_MAXARG] = {};
    for (std::size_t i = 0; i < c.codes.size(); ++i) types[i] = c.codes[i];
    char out[128];
    quickref_argstring(types, out, sizeof out);
    EXPECT_STREQ(out, c.text);
  }
}

// Fills entries that are listed or looked up by these tests but not run, so one function can stand
// behind all of them.
void *q_method(t_object *) { return nullptr; }

// Messages: "bang", "int", "float", "list" and "anything" first, then the others by name, as the
// reference pages order them; the byte order of the lines' texts would put "anything" first.
TEST(Quickref, MessagesAreSortedOncePerSelectorAndCapped) {
  obex_init();
  t_class *c = class_new("om_quick", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, yol_method(q_method), "zed", 0);
  class_addmethod(c, yol_method(q_method), "anything", A_GIMME, 0);
  class_addmethod(c, yol_method(q_method), "int", A_LONG, 0);
  class_addmethod(c, yol_method(q_method), "apple", A_SYM, 0);
  class_addmethod(c, yol_method(q_method), "list", A_GIMME, 0);
  class_addmethod(c, yol_method(q_method), "bang", 0);
  class_addmethod(c, yol_method(q_method), "bang", A_LONG, 0);  // a second entry of a selector stays hidden
  class_addmethod(c, yol_method(q_method), "float", A_FLOAT, 0);
  // A_CANT methods cannot be typed by a user, so "peek" is absent from the expected lines.
  class_addmethod(c, yol_method(q_method), "peek", A_CANT, 0);
  t_object *x = static_cast<t_object *>(object_alloc(c));
  t_symbol *items[QUICKREF_MAXITEMS];
  t_atom_long n = 0;
  EXPECT_EQ(object_obex_quickref(x, &n, items), 0);
  std::vector<std::string> got;
  for (t_atom_long i = 0; i < n; ++i) got.push_back(items[i]->s_name);
  // Each line is four spaces, the name, one space and the argument text, so methods without
  // arguments end in a space. The plain quick reference puts an empty line before the heading; the
  // extended one checked further down starts with the heading itself.
  EXPECT_EQ(got, (std::vector<std::string>{"", "Messages:", "    bang ", "    int [int]", "    float [float]",
                                           "    list [variable]", "    anything [variable]",
                                           "    apple [symbol]", "    zed "}));
  EXPECT_EQ(object_obex_quickref_extended(x, 0, nullptr, items), YOL_ERR_INVALID_PTR);
  object_free(x);
  class_free(c);

  t_class *big = class_new("om_quickbig", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // Starting at 1000 gives all names the same length, so sorting by bytes equals sorting by
  // number. The heading takes item 0, so item i is m(999 + i): item 1 is m1000 and item 255 is
  // m1254. With 300 methods the list must stop at QUICKREF_MAXITEMS without writing past the
  // array.
  for (int i = 0; i < 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "m%d", 1000 + i);
    class_addmethod(big, yol_method(q_method), name, 0);
  }
  x = static_cast<t_object *>(object_alloc(big));
  EXPECT_EQ(object_obex_quickref_extended(x, 0, &n, items), 0);
  EXPECT_EQ(n, QUICKREF_MAXITEMS);
  EXPECT_STREQ(items[0]->s_name, "Messages:");
  EXPECT_STREQ(items[1]->s_name, "    m1000 ");
  EXPECT_STREQ(items[255]->s_name, "    m1254 ");
  object_free(x);
  class_free(big);
}

// Attribute lines, with stand-in attribute objects that answer the attribute messages.
struct t_fakeattr {
  t_object ob;
  const char *type;
  t_ptr_int size, canget, canset, invisible, jboxattr;
  const char *text;
  const char *style;
};
void *fa_gettype(t_fakeattr *a) { return gensym(a->type); }
void *fa_getsize(t_fakeattr *a) { return W(a->size); }
void *fa_canget(t_fakeattr *a) { return W(a->canget); }
void *fa_canset(t_fakeattr *a) { return W(a->canset); }
// Answers just when asked with limits of 4 atoms and 32 characters. Other limits would leave the
// outputs unset, and the "(val = ...)" parts would disappear from the expected lines, so the
// limits are tested indirectly. The text is copied with its closing zero into sysmem memory that
// passes to the caller.
void *fa_gettext(t_fakeattr *a, t_object *, t_ptr_size *size, char **text, t_ptr_int maxatoms,
                 t_ptr_int maxchars, t_ptr_int) {
  if (!a->text || maxatoms != 4 || maxchars != 32) return nullptr;
  *size = std::strlen(a->text) + 1;
  *text = static_cast<char *>(sysmem_newptr(*size));
  std::memcpy(*text, a->text, *size);
  return nullptr;
}
t_class *fakeattr_class() {
  static t_class *c = [] {
    t_class *k = class_new("om_fakeattr", nullptr, nullptr, sizeof(t_fakeattr), nullptr, 0);
    class_addmethod(k, yol_method(fa_gettype), "gettype", A_CANT, 0);
    class_addmethod(k, yol_method(fa_getsize), "getsize", A_CANT, 0);
    class_addmethod(k, yol_method(fa_canget), "usercanget", A_CANT, 0);
    class_addmethod(k, yol_method(fa_canset), "usercanset", A_CANT, 0);
    class_addmethod(k, yol_method(fa_gettext), "gettext", A_CANT, 0);
    return k;
  }();
  return c;
}
// Runs parallel to kAttrNames and to the shapes table in the test: index i in all three describes
// the same attribute, so entries must be added or moved in all of them together.
std::vector<t_fakeattr *> g_attrs;
const char *const kAttrNames[] = {"zeta", "alpha", "beta", "hidden", "mode", "boxy", "secret"};
// The name array is allocated anew for every request and handed to the caller. The names are
// deliberately not in alphabetical order, so the sorted lines show that the quick reference does
// the sorting.
t_yol_err fa_getnames(t_object *, t_atom_long *count, t_symbol ***names) {
  *count = 7;
  *names = static_cast<t_symbol **>(sysmem_newptr(7 * sizeof(t_symbol *)));
  for (int i = 0; i < 7; ++i) (*names)[i] = gensym(kAttrNames[i]);
  return 0;
}
t_object *fa_get(t_object *, t_symbol *name) {
  for (int i = 0; i < 7; ++i)
    if (name == gensym(kAttrNames[i])) return g_attrs[i] ? &g_attrs[i]->ob : nullptr;
  return nullptr;
}
// Values of the attributes' own attributes, and the owner's "mode".
t_yol_err fa_getvalueof(t_object *o, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  // Stores one atom either in the space the caller lent or, when the count is below 1 or the
  // pointer is null, in a new sysmem block. In both cases the count becomes 1.
  auto one = [&](t_atom a) {
    if (*argc < 1 || !*argv) *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    (*argv)[0] = a;
    *argc = 1;
    return static_cast<t_yol_err>(0);
  };
  // Objects of another class are taken to be the owner, whose "mode" is 1. As an index into the
  // enumvals below, {off, on}, that selects "on", which gives the line "(val = 1 [on])".
  if (ob_class(o) != fakeattr_class()) return name == gensym("mode") ? one(L(1)) : -1;
  auto *a = reinterpret_cast<t_fakeattr *>(o);
  if (name == gensym("invisible")) return one(L(static_cast<t_atom_long>(a->invisible)));
  if (name == gensym("jboxattr")) return one(L(static_cast<t_atom_long>(a->jboxattr)));
  if (name == gensym("style") && a->style) return one(S(a->style));
  if (name == gensym("enumvals") && a->style) {
    *argv = static_cast<t_atom *>(sysmem_newptr(2 * sizeof(t_atom)));
    (*argv)[0] = S("off");
    (*argv)[1] = S("on");
    *argc = 2;
    return 0;
  }
  return -1;
}

TEST(Quickref, AttributeLines) {
  obex_init();
  t_obex_hooks saved;
  obex_gethooks(&saved);
  t_obex_hooks h = saved;
  h.attr_getnames = fa_getnames;
  h.attr_get = fa_get;
  h.attr_getvalueof = fa_getvalueof;
  obex_sethooks(&h);
  struct Shape {
    const char *type;
    t_ptr_int size, canget, canset, invisible, jboxattr;
    const char *text, *style;
  } const shapes[] = {
      {"symbol", 1, 0, 1, 0, 0, nullptr, nullptr},       // zeta: write-only
      {"long", 1, 1, 1, 0, 0, "3", nullptr},             // alpha
      {"float32", 4, 1, 0, 0, 0, "1. 2. ...", nullptr},  // beta: read-only array
      {"long", 1, 1, 1, 1, 0, "9", nullptr},             // hidden
      {"char", 1, 1, 1, 0, 0, "1", "enumindex"},         // mode
      {"float64", 1, 1, 1, 0, 1, "0.5", nullptr},        // boxy: a box attribute
      {"atom", 1, 0, 0, 0, 0, nullptr, nullptr},         // secret: neither
  };
  g_attrs.clear();
  for (const Shape &s : shapes) {
    auto *a = static_cast<t_fakeattr *>(object_alloc(fakeattr_class()));
    a->type = s.type;
    a->size = s.size;
    a->canget = s.canget;
    a->canset = s.canset;
    a->invisible = s.invisible;
    a->jboxattr = s.jboxattr;
    a->text = s.text;
    a->style = s.style;
    g_attrs.push_back(a);
  }
  t_class *c = class_new("om_quickattr", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  t_object *x = static_cast<t_object *>(object_alloc(c));
  t_symbol *items[QUICKREF_MAXITEMS];
  t_atom_long n = 0;
  // Runs the query again with the given flags, reusing x, n and items, and copies the names out so
  // that the results of two queries can be compared independently.
  auto lines = [&](t_atom_long flags) {
    object_obex_quickref_extended(x, flags, &n, items);
    std::vector<std::string> got;
    for (t_atom_long i = 0; i < n; ++i) got.push_back(items[i]->s_name);
    return got;
  };
  // Without flags just alpha, mode and zeta remain. beta and secret cannot be set by the user,
  // hidden is invisible and boxy is a box attribute. zeta can be set but not read, so it shows
  // "(set)" in place of a value.
  EXPECT_EQ(lines(0), (std::vector<std::string>{"Attributes:", "    alpha [int] (val = 3)",
                                                "    mode [int] (val = 1 [on])", "    zeta [symbol] (set)",
                                                "Messages:"}));
  // The two flags bring back beta, secret and boxy, while hidden stays out because no flag here
  // asks for invisible attributes. beta's size of 4 turns its type into "float array[4]", and
  // secret, which can be neither read nor set, is marked "(get)" without a value.
  EXPECT_EQ(lines(QUICKREF_UNSETTABLE | QUICKREF_JBOXATTR),
            (std::vector<std::string>{"Attributes:", "    alpha [int] (val = 3)",
                                      "    beta [float array[4]] (val = 1. 2. ...) (get)",
                                      "    boxy [float] (val = 0.5)", "    mode [int] (val = 1 [on])",
                                      "    secret [atom] (get)", "    zeta [symbol] (set)", "Messages:"}));
  object_free(x);
  class_free(c);
  for (t_fakeattr *a : g_attrs) object_free(a);
  obex_sethooks(&saved);
}

// ---- the video/matrix extension ----

std::string g_pel;
// Plays the extension's general dispatcher: it receives the selector itself, followed by the
// caller's arguments, and logs all of them so that the test can check the hand-over.
void *pel_method(t_object *, t_symbol *s, t_ptr_int a, double d) {
  g_pel = std::string(s->s_name) + " " + std::to_string(a) + " " + std::to_string(d);
  return W(3);
}
void *pel_other(t_object *) { return nullptr; }
// Gives pel_other for any selector, so a lookup answered by the extension can be told from one
// answered by the class, which would give q_method.
method pel_getmethod(t_object *, t_symbol *) { return yol_method(pel_other); }

TEST(Pel, EntryPointsBindOnceAllTenAreThere) {
  // Binding cannot be undone within a process. On a repeated run the first check, which expects
  // obex_pel_init to return 0, would find the entry points already bound.
  YOLTEST_ONCE_A_PROCESS("the extension's entry points bind once");
  obex_init();
  t_class *pc = class_new("om_pelclass", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(pc, yol_method(q_method), "words", A_CANT, 0);
  const t_uint32 tag = CLASS_TAG_PEL;
  // The class is marked as the extension's by writing the tag over the type codes of its first
  // message entry, so at least one method must have been added before. memcpy copies the four
  // bytes without requiring the char array to be aligned for a t_uint32.
  std::memcpy(pc->c_messlist[0].m_type, &tag, sizeof tag);
  t_object *po = static_cast<t_object *>(object_alloc(pc));

  // Unbound: the object is treated like an old-style one.
  EXPECT_EQ(obex_pel_init(), 0);
  EXPECT_EQ(obex_pel_entrypoints(), nullptr);
  EXPECT_EQ(object_getmethod(po, gensym("words")), yol_method(q_method));

  t_class *ext = class_new("om_pelmor", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  const char *names[10] = {"exp_pel_object_method",         "exp_pel_object_getmethod",
                           "exp_pel_object_findregistered", "exp_yol_pel_obex_pelob_get",
                           "exp_yol_pel_method_is_attr",    "exp_yol_pel_obex_attrlist_get",
                           "exp_pel_mop_ioproc_tosym",      "exp_yol_pel_classex_get",
                           "exp_yol_defer_method",          "exp_yol_pel_usurp_method"};
  class_addmethod(ext, yol_method(pel_method), names[0], A_CANT, 0);
  class_addmethod(ext, yol_method(pel_getmethod), names[1], A_CANT, 0);
  // Stops at index 8 and leaves the tenth name out, so the next attempt to bind sees an incomplete
  // set.
  for (int i = 2; i < 9; ++i) class_addmethod(ext, yol_method(pel_other), names[i], A_CANT, 0);
  t_object *pelmor = static_cast<t_object *>(object_alloc(ext));
  // The extension object is found through the s_thing of the symbol "pelmor", so that has to be
  // set before obex_pel_init is called.
  gensym("pelmor")->s_thing = pelmor;
  EXPECT_EQ(obex_pel_init(), 0);  // nine of ten
  object_free(pelmor);            // before its class changes
  class_addmethod(ext, yol_method(pel_other), names[9], A_CANT, 0);
  pelmor = static_cast<t_object *>(object_alloc(ext));
  gensym("pelmor")->s_thing = pelmor;
  EXPECT_EQ(obex_pel_init(), 1);
  ASSERT_NE(obex_pel_entrypoints(), nullptr);
  // usurp_method is the name added last, so finding pel_other here confirms that the table was
  // filled after the set became complete.
  EXPECT_EQ(obex_pel_entrypoints()->usurp_method, yol_method(pel_other));

  // The class has no method "anything", yet the call succeeds: once bound, calls to a tagged
  // object go to exp_pel_object_method with the selector in front of the arguments, and its
  // result, 3, comes back.
  EXPECT_EQ(I(object_method(po, gensym("anything"), W(12), 0.25)), 3);
  EXPECT_EQ(g_pel, "anything 12 0.250000");
  // The same lookup gave q_method before binding. The extension's answer now takes precedence over
  // the class's own entry.
  EXPECT_EQ(object_getmethod(po, gensym("words")), yol_method(pel_other));
  // The quick reference asks the extension for the object's own record through the extension's
  // method (whatever type it was written with).
  t_atom_long n = 0;
  t_symbol *items[QUICKREF_MAXITEMS];
  EXPECT_EQ(object_obex_quickref(po, &n, items), 0);

  // Once bound it stays bound.
  gensym("pelmor")->s_thing = nullptr;
  object_free(pelmor);
  // The symbol no longer points to anything and the extension object is gone, so the 1 comes from
  // what was stored at the first successful binding.
  EXPECT_EQ(obex_pel_init(), 1);
  object_free(po);
}

}  // namespace
