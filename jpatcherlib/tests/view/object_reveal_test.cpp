// Revealing an object's box and tingeing boxes, over views of a test class linked into a real
// patcher's view list: which view answers, what opens it and what the tinge is sent.
#include <string>
#include <vector>

#include "controller/controller_fixture.h"
#include "yol/ext_class.h"
#include "yol/jobject_reveal.h"
#include "yol/jbpatcher.h"
#include "yol/jpatcher.h"

namespace {

using ctltest::O;

// A view that records "vis" and "tinge" into one log, each line naming the view.
struct Log {
  std::vector<std::string> lines;
  std::vector<t_object *> tinged;  // the objects of the last tinge
};
// One log shared by the whole program, because the message functions below are plain functions
// that get no fixture; SetUp empties it before each test.
Log &log() {
  static Log l;
  return l;
}

struct View {
  // The object header stays the first member, because a View is handed around as a pointer to it
  // and cast back.
  t_object ob;
  const char *name;
};
t_class *g_view = nullptr;

void view_vis(View *x) { log().lines.push_back(std::string(x->name) + " vis"); }
void *view_tinge(View *x, t_atom_long count, t_atom *atoms, t_atom_long scroll, t_atom_long animate,
                 t_atom_long keep) {
  // The numbers follow the argument order, so "first tinge 2 1 1 0" reads as two objects, scroll
  // 1, animate 1, keep 0.
  log().lines.push_back(std::string(x->name) + " tinge " + std::to_string(count) + " " + std::to_string(scroll) +
                        " " + std::to_string(animate) + " " + std::to_string(keep));
  // Emptied on each call, so tinged describes the latest message while lines keeps growing until a
  // test resets the log.
  log().tinged.clear();
  for (t_atom_long i = 0; i < count; ++i) log().tinged.push_back(static_cast<t_object *>(atom_getobj(atoms + i)));
  return nullptr;
}

// An association that opens the view it is given (or none).
struct Assoc {
  t_object ob;
  t_object *opens;
};
t_class *g_assoc = nullptr;
void *assoc_open(Assoc *x, t_object *patcher) {
  // Logged before answering, so a test can tell an association that was asked and opened nothing
  // from one that was never asked.
  log().lines.push_back(std::string("openassoc ") + (patcher ? "patcher" : "null"));
  return x->opens;
}

class Reveal : public ctltest::ControllerFixture {
 protected:
  static void SetUpTestSuite() {
    ControllerFixture::SetUpTestSuite();
    g_view = class_new("revealtestview", nullptr, nullptr, sizeof(View), nullptr, 0);
    class_addmethod(g_view, yol_method(view_vis), "vis", 0);
    // A_CANT passes the arguments through as raw C values without type checking, so the sender's
    // arguments have to match view_tinge's parameter list exactly.
    class_addmethod(g_view, yol_method(view_tinge), "tinge", A_CANT, 0);
    class_register(CLASS_NOBOX, g_view);
    g_assoc = class_new("revealtestassoc", nullptr, nullptr, sizeof(Assoc), nullptr, 0);
    class_addmethod(g_assoc, yol_method(assoc_open), "openassoc", A_CANT, 0);
    class_register(CLASS_NOBOX, g_assoc);
  }
  void SetUp() override {
    ControllerFixture::SetUp();
    log() = {};
    box = obox("+ 1", 20, 20);
    other = obox("+ 2", 20, 80);
  }
  // The order matters: the patcher lets go of the association and of each view before that object
  // is freed, so it keeps no pointer to freed memory. The base comes last because p and jp() are
  // still needed here.
  void TearDown() override {
    object_method(p, gensym("setassoc"), nullptr);
    for (View *v : views) {
      jpatcher_unlinkview(jp(), &v->ob);
      object_free(v);
    }
    if (assoc) object_free(assoc);
    ControllerFixture::TearDown();
  }
  // With linked false the view is in no patcher's list, so it can be an answer only by way of an
  // association. Either way the fixture owns it and TearDown frees it.
  t_object *add_view(const char *name, bool linked = true) {
    auto *v = static_cast<View *>(object_alloc(g_view));
    v->name = name;
    if (linked) jpatcher_linkview(jp(), &v->ob);
    views.push_back(v);
    return &v->ob;
  }
  // Call it at most once in a test: only the latest association is remembered for freeing. To
  // change the answer later, set assoc->opens instead.
  void set_assoc(t_object *opens) {
    assoc = static_cast<Assoc *>(object_alloc(g_assoc));
    assoc->opens = opens;
    object_method(p, gensym("setassoc"), assoc);
  }
  t_object *obj(t_object *b) const { return jbox_get_object(b); }

  t_object *box = nullptr, *other = nullptr;
  std::vector<View *> views;
  Assoc *assoc = nullptr;
};

TEST_F(Reveal, NothingWithoutAPatcher) {
  EXPECT_EQ(object_reveal(nullptr, 1), nullptr);
  t_object *loose = add_view("loose", false);  // in no patcher
  EXPECT_EQ(object_reveal(loose, 1), nullptr);
  object_show(1, &loose);
  object_show_ifvisible(0, nullptr);
  EXPECT_TRUE(log().lines.empty());
}

TEST_F(Reveal, TheFirstViewShowsTheObjectOrItsBox) {
  t_object *first = add_view("first");
  // Linked only to show that it stays silent: a "second vis" line would break the exact comparison
  // of the log below.
  add_view("second");
  EXPECT_EQ(object_reveal(obj(box), 0), first);
  EXPECT_TRUE(log().lines.empty()) << "without show nothing opens";
  EXPECT_EQ(object_reveal(box, 1), first) << "the box leads to its object's patcher";
  EXPECT_EQ(log().lines, std::vector<std::string>{"first vis"});
}

TEST_F(Reveal, WithoutAViewThePatcherIsShown) {
  // The patcher's "vis" makes no view while no view class is registered: nothing to answer.
  EXPECT_EQ(object_reveal(obj(box), 1), nullptr);
  EXPECT_EQ(object_reveal(obj(box), 0), nullptr);
  t_object *o = obj(box);
  object_show(1, &o);
  object_show_ifvisible(1, &o);
  EXPECT_TRUE(log().lines.empty());
}

TEST_F(Reveal, AnAssociationThatOpensTakesTheShow) {
  t_object *first = add_view("first");
  t_object *elsewhere = add_view("elsewhere", false);
  set_assoc(elsewhere);
  EXPECT_EQ(object_reveal(obj(box), 0), first) << "not asked without show";
  EXPECT_TRUE(log().lines.empty());
  EXPECT_EQ(object_reveal(obj(box), 1), elsewhere);
  // The exact match also proves that the linked view got no "vis" once the association had
  // answered.
  EXPECT_EQ(log().lines, std::vector<std::string>{"openassoc patcher"});
  // One that opens nothing leaves the showing to the view.
  assoc->opens = nullptr;
  log() = {};
  EXPECT_EQ(object_reveal(obj(box), 1), first);
  EXPECT_EQ(log().lines, (std::vector<std::string>{"openassoc patcher", "first vis"}));
}

TEST_F(Reveal, ShowOpensAndTingesEveryObject_IfVisibleOnlyTinges) {
  add_view("first");
  // Mixes an object taken out of its box with a box itself; both have to arrive in the tinge just
  // as they were passed.
  t_object *objs[2] = {obj(box), other};
  object_show(2, objs);
  // Two objects in one patcher give a single "vis", sent before a single tinge that carries both.
  EXPECT_EQ(log().lines, (std::vector<std::string>{"first vis", "first tinge 2 1 1 0"}));
  EXPECT_EQ(log().tinged, (std::vector<t_object *>{objs[0], objs[1]}));
  log() = {};
  object_show_ifvisible(1, objs + 1);
  EXPECT_EQ(log().lines, std::vector<std::string>{"first tinge 1 1 1 0"});
  EXPECT_EQ(log().tinged, std::vector<t_object *>{other});
}


TEST_F(Reveal, InsideABoxOnlyShowingOpensAView) {
  // A patcher shown only inside its "bpatcher" box: revealing without show opens nothing.
  t_dictionary *inner = dictionary_new();
  dictionary_appendsym(inner, gensym("yolclass"), gensym("bpatcher"));
  t_atom r[4];
  // Gives the rectangle 100, 100, 80, 80: position first, then size.
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, i < 2 ? 100.0 : 80.0);
  dictionary_appendatoms(inner, gensym("patching_rect"), 4, r);
  dictionary_appendlong(inner, gensym("embed"), 1);  // made from nothing: an empty patcher inside
  t_dictionary *outer = dictionary_new();
  dictionary_appenddictionary(outer, gensym("box"), reinterpret_cast<t_object *>(inner));
  t_atom a = O(outer), rv;
  jpatcher_newobject(p, gensym("newobject"), 1, &a, &rv);
  // Only outer is freed, since inner was put into it; the new box is read from rv afterwards.
  object_free(outer);
  t_object *bbox = static_cast<t_object *>(atom_getobj(&rv));
  ASSERT_NE(bbox, nullptr);
  t_object *inside = jbpatcher_getpatcher(reinterpret_cast<t_jbpatcher *>(bbox));
  ASSERT_NE(inside, nullptr);
  auto *ip = reinterpret_cast<t_jpatcher *>(inside);
  // Without this the checks below could pass on an ordinary patcher and prove nothing about one
  // inside a box.
  ASSERT_TRUE(jpatcher_containedwithin(ip, gensym("bpatcher"), 0));
  t_object *opens = add_view("opened", false);
  // Kept so it can be put back at the end; TearDown resets the association of p only, not that of
  // this inner patcher.
  t_object *prev_assoc = nullptr;
  object_method(inside, gensym("getassoc"), &prev_assoc);
  auto *as = static_cast<Assoc *>(object_alloc(g_assoc));
  as->opens = opens;
  object_method(inside, gensym("setassoc"), as);
  t_dictionary *entry = box_entry("+ 3", 10, 10);
  t_atom e = O(entry);
  jpatcher_newobject(inside, gensym("newobject"), 1, &e, &rv);
  object_free(entry);
  t_object *thing = jbox_get_object(static_cast<t_object *>(atom_getobj(&rv)));
  ASSERT_NE(thing, nullptr);
  const t_atom_long views_before = jpatcher_getnumviews(ip);
  // Compared with whatever the list holds first, so the check stands whether or not the inner
  // patcher has a view yet.
  EXPECT_EQ(object_reveal(thing, 0), jpatcher_getfirstview(ip));
  object_show_ifvisible(1, &thing);
  // An empty log also shows that the association was not even asked, as assoc_open writes a line
  // on every call.
  EXPECT_TRUE(log().lines.empty()) << "nothing opened without show";
  EXPECT_EQ(jpatcher_getnumviews(ip), views_before);
  EXPECT_EQ(object_reveal(thing, 1), opens) << "with show the association opens it";
  // Put back before the free, so that the inner patcher is never left pointing at the freed
  // association.
  object_method(inside, gensym("setassoc"), prev_assoc);
  object_free(as);
}

}  // namespace
