// The patcher view without a display: creation and its holder, freeing, the attributes, the
// notifications of the patcher, activation, closing and the exported calls, with a recording holder
// (or the window object, which makes no window without a display).
#include <string>
#include <vector>

#include "view/patcherview_fixture.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_preferences.h"
#include "yol/ext_sysmem.h"
#include "yol/ext_yoldebug.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_lifecycle.h"
#include "yol/jpatcher_frame.h"
#include "yol/jtooltip.h"
#include "yol/jwind.h"

namespace {

using namespace pvtest;
using yoltest::F;
using yoltest::L;
using yoltest::O;
using yoltest::S;

// ---- An owner: a title, a name and a "dirty" of its own, and a "getrect" hook ----

struct t_pvowner {
  t_object ob;
  void *obex;
  t_symbol *title;
  t_symbol *name;
  char dirty;
  t_atom_long rects;  // "getrect" calls answered
};
t_atom_long pvowner_getrect(t_pvowner *x, t_object *, t_rect *r) {
  ++x->rects;
  *r = t_rect{5, 6, 7, 8};
  return 1;
}
t_object *pvowner_new() {
  static t_class *c = [] {
    t_class *k = class_new("pvowner", nullptr, nullptr, sizeof(t_pvowner), nullptr, 0);
    class_obexoffset_set(k, offsetof(t_pvowner, obex));
    class_addattr(k, attr_offset_new("title", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_pvowner, title)));
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_pvowner, name)));
    class_addattr(k, attr_offset_new("dirty", gensym("char"), 0, nullptr, nullptr, offsetof(t_pvowner, dirty)));
    class_addmethod(k, yol_method(pvowner_getrect), "getrect", A_CANT, 0);
    class_register(CLASS_NOBOX, k);
    return k;
  }();
  return static_cast<t_object *>(object_alloc(c));
}

// The debug value of that name; -1 when there is none.
t_atom_long debug_value(const char *name) {
  t_object *x = gensym("yoldebug")->s_thing;
  if (!x || !object_attr_get(x, gensym(name))) return -1;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(x, gensym(name), &ac, &av);
  const t_atom_long v = ac > 0 ? atom_getlong(av) : -1;
  if (av) sysmem_freeptr(av);
  return v;
}

void drain_queue() {
  for (int i = 0; i < 5; ++i) sched_dequeue();
}

class PatcherView : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    jpatcher_setsuppresssubpatchers(1);  // a new subpatcher would show itself
  }
  void TearDown() override {
    ViewFixture::TearDown();
    jpatcher_setsuppresssubpatchers(0);
  }
  // An "active" object whose outlet reaches a recorder at x.
  void activeObject(t_object *in, double x) {
    t_object *a = newobject_sprintf(in, "@yolclass newobj @text active @patching_rect %g 10 40 20", x);
    t_dictionary *d = dictionary_new();
    t_atom r[4] = {F(x), F(60), F(40), F(20)};
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_atom av[2] = {O(in), O(d)};
    t_object *rec = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("apirec"), 2, av));
    object_free(d);
    t_atom c[4] = {O(a), L(0), O(rec), L(0)};
    typedmess(in, gensym("connect"), 4, c);
  }
  // What the recorders heard.
  static std::vector<t_atom_long> heard() {
    std::vector<t_atom_long> v;
    for (const apitest::Received &r : apitest::received()) v.push_back(r.value);
    return v;
  }
  // A subpatcher box "p <name>" in the patcher, and its patcher.
  t_object *subpatcher(t_object *in, const char *name, t_object **box = nullptr) {
    t_object *b = newobject_sprintf(in, "@yolclass newobj @text \"p %s\" @patching_rect 10 10 40 20", name);
    if (box) *box = b;
    return b ? jbox_get_object(b) : nullptr;
  }
  static t_symbol *title(t_object *v) { return object_attr_getsym(v, gensym("title")); }
  static std::vector<double> rect(t_object *v, const char *attr) {
    t_rect r{};
    object_attr_get_rect(v, gensym(attr), &r);
    return {r.x, r.y, r.width, r.height};
  }
};

// The holder class is "jwind" unless the second atom names one; the holder gets the view and the
// atoms after the class name. Without a patcher there is no view.
TEST_F(PatcherView, CreationMakesTheHolderFromTheAtomsAfterThePatcher) {
  struct Case {
    std::vector<t_atom> more;
    const char *holderclass;
    size_t holderargs;
  } cases[] = {
      {{}, "jwind", 0},
      {{L(5), S("pvholder")}, "jwind", 0},  // a second atom that is no symbol: the rest is dropped
      {{S("pvholder"), L(7), S("a")}, "pvholder", 2},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.holderclass);
    t_object *v = makeView(patcher, k.more);
    ASSERT_NE(v, nullptr);
    t_patcherview *x = as_view(v);
    ASSERT_NE(x->holder, nullptr);
    EXPECT_EQ(object_classname(x->holder), gensym(k.holderclass));
    if (k.holderargs == 2) {
      const std::vector<t_atom> &args = *holder_of(v)->args;
      ASSERT_EQ(args.size(), 2u);
      EXPECT_EQ(atom_getlong(&args[0]), 7);
      EXPECT_EQ(atom_getsym(&args[1]), gensym("a"));
      EXPECT_EQ(holder_of(v)->view, v);
      EXPECT_TRUE(holder_of(v)->log->empty());  // a top-level patcher's window is not retained
    } else {
      EXPECT_EQ(reinterpret_cast<t_jwind *>(x->holder)->owner, v);
    }
    EXPECT_EQ(x->patcher, patcher);
    EXPECT_EQ(x->locked, 1);  // as the patcher
    EXPECT_EQ(x->listwindow, 1);
    EXPECT_EQ(x->findindex, -1);
    EXPECT_NE(x->component, nullptr);
    EXPECT_EQ(jpatcher_getnthview(jp(), jpatcher_getnumviews(jp()) - 1), v);
  }
  EXPECT_EQ(jpatcher_getnumviews(jp()), 3);

  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 0, nullptr), nullptr);
  t_atom wrong[] = {S("jpatcher")};
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, wrong), nullptr);
  t_atom none[] = {O(nullptr)};
  EXPECT_EQ(object_new_typed(CLASS_NOBOX, gensym("patcherview"), 1, none), nullptr);
  // A holder class that cannot be made leaves a working view without holder.
  t_object *v = makeView(patcher, {S("nosuchholder")});
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(as_view(v)->holder, nullptr);
  object_method(v, gensym("vis"));
  EXPECT_EQ(object_attr_getchar(v, gensym("visible")), 1);
}

// The view of a subpatcher retains its holder; the component shows the patcher's boxes and cords.
TEST_F(PatcherView, ASubpatchersHolderIsRetainedAndTheComponentShowsTheContents) {
  t_object *a = box(10), *b = box(100);
  connect(a, 0, b, 0);
  t_object *v = recordedView(patcher);
  PatcherComponent *c = as_view(v)->component;
  EXPECT_NE(c->boxComponentFromBox(a), nullptr);
  EXPECT_NE(c->boxComponentFromBox(b), nullptr);
  EXPECT_EQ(c->getCordComponents().size(), 1u);

  t_object *sub = subpatcher(patcher, "inner");
  ASSERT_NE(sub, nullptr);
  t_object *sv = recordedView(sub);
  ASSERT_NE(sv, nullptr);
  EXPECT_EQ(*holder_of(sv)->log, (std::vector<HolderCall>{{"retain", {}}}));
}

// "gridonopen" and "gridsnaponopen": 0 takes the preference, 1 is off, 2 is on.
TEST_F(PatcherView, TheGridFollowsThePatchersOpeningSettingOrThePreference) {
  struct Case {
    t_atom_long onopen;
    t_uint8 preference;
    char grid;
  } cases[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {2, 0, 1}};
  const t_uint8 showdefault = g_yol_gridshow_default, snapdefault = g_yol_gridsnap_default;
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.onopen << " " << int(k.preference));
    object_attr_setlong(patcher, gensym("gridonopen"), k.onopen);
    object_attr_setlong(patcher, gensym("gridsnaponopen"), k.onopen);
    g_yol_gridshow_default = g_yol_gridsnap_default = k.preference;
    t_object *v = recordedView(patcher);
    EXPECT_EQ(as_view(v)->grid, k.grid);
    EXPECT_EQ(as_view(v)->gridsnap, k.grid);
    object_free(v);
  }
  g_yol_gridshow_default = showdefault;
  g_yol_gridsnap_default = snapdefault;
}

// Each creation and free reports the count of live views as "patcherview_instances".
TEST_F(PatcherView, CreationAndFreeReportTheCountOfViews) {
  yoldebug_initclass();
  yoldebug_makeinstance();
  t_atom on = L(1);
  typedmess(gensym("yoldebug")->s_thing, gensym("enabledebug"), 1, &on);
  const t_atom_long before = patcherview_instances();
  t_object *v = recordedView(patcher);
  EXPECT_EQ(debug_value("patcherview_instances"), before + 1);
  t_object *w = recordedView(patcher);
  EXPECT_EQ(debug_value("patcherview_instances"), before + 2);
  object_free(v);
  EXPECT_EQ(debug_value("patcherview_instances"), before + 1);
  object_free(w);
  EXPECT_EQ(debug_value("patcherview_instances"), before);
  t_atom off = L(0);
  typedmess(gensym("yoldebug")->s_thing, gensym("enabledebug"), 1, &off);
}

// "patchernotify" "free" frees the view, which leaves its patcher; a first atom that is no symbol
// is ignored; a freed patcher frees all its views.
TEST_F(PatcherView, ThePatchersFreeNotificationFreesTheView) {
  t_object *v = recordedView(patcher);
  t_object *w = recordedView(patcher);
  const t_atom_long live = patcherview_instances();
  t_atom odd[] = {L(3), O(patcher)};
  typedmess(v, gensym("patchernotify"), 2, odd);
  t_atom freed[] = {S("free"), O(patcher)};
  typedmess(v, gensym("patchernotify"), 2, freed);
  EXPECT_EQ(patcherview_instances(), live - 1);
  EXPECT_EQ(jpatcher_getnumviews(jp()), 1);
  EXPECT_EQ(jpatcher_get_firstview(patcher), w);
  jpatcher_patchernotify(jp(), gensym("redraw"));  // reaches w alone

  t_object *p = newPatcher();
  recordedView(p);
  recordedView(p);
  object_free(p);
  EXPECT_EQ(patcherview_instances(), live - 1);
}

// The box and cord notifications reach the component; a box notification needs a box; "varname_set"
// and "varname_unset" change nothing.
TEST_F(PatcherView, BoxAndCordNotificationsReachTheComponent) {
  t_object *v = recordedView(patcher);
  PatcherComponent *c = as_view(v)->component;
  t_object *a = box(10), *b = box(100);
  EXPECT_NE(c->boxComponentFromBox(a), nullptr);
  connect(a, 0, b, 0);
  EXPECT_EQ(c->getCordComponents().size(), 1u);
  for (const char *s : {"varname_set", "varname_unset", "newobject"}) {
    t_atom av[] = {S(s), O(a)};
    typedmess(v, gensym("boxnotify"), 2, av);
  }
  t_atom nobox[] = {S("free"), L(1)};
  typedmess(v, gensym("boxnotify"), 2, nobox);
  t_atom notname[] = {L(1), O(a)};
  typedmess(v, gensym("boxnotify"), 2, notname);
  EXPECT_NE(c->boxComponentFromBox(a), nullptr);
  object_free(a);
  EXPECT_EQ(c->boxComponentFromBox(a), nullptr);
  EXPECT_TRUE(c->getCordComponents().empty());
}

// "enablehscroll" takes an integer only and leaves the vertical bar as stored; "hasvertscroll" is
// the other name of "enablevscroll".
TEST_F(PatcherView, TheScrollBarSettersTakeIntegersOnly) {
  t_object *v = recordedView(patcher);
  juce::Viewport &vp = as_view(v)->component->getViewport();
  t_atom zero = L(0), fzero = F(0.0), sym = S("0");
  EXPECT_NE(object_attr_setvalueof(v, gensym("enablehscroll"), 1, &fzero), 0);
  EXPECT_NE(object_attr_setvalueof(v, gensym("enablehscroll"), 1, &sym), 0);
  EXPECT_NE(object_attr_setvalueof(v, gensym("enablehscroll"), 0, nullptr), 0);
  EXPECT_EQ(as_view(v)->enablehscroll, 1);
  EXPECT_TRUE(vp.isHorizontalScrollBarShown());
  EXPECT_EQ(object_attr_setvalueof(v, gensym("enablehscroll"), 1, &zero), 0);
  EXPECT_EQ(as_view(v)->enablehscroll, 0);
  EXPECT_EQ(as_view(v)->enablevscroll, 1);
  EXPECT_FALSE(vp.isHorizontalScrollBarShown());
  EXPECT_TRUE(vp.isVerticalScrollBarShown());
  EXPECT_EQ(object_attr_setvalueof(v, gensym("hasvertscroll"), 1, &zero), 0);
  EXPECT_FALSE(vp.isVerticalScrollBarShown());
  EXPECT_EQ(object_attr_getchar(v, gensym("enablevscroll")), 0);
}

// The title: the owner's, the view's own, else "[name]" for a subpatcher that may not be changed in
// place, the window title in a locked view, and "sub patch" for an empty name.
TEST_F(PatcherView, TheTitleIsBuiltFromThePatchersWindowTitle) {
  t_object *foo = subpatcher(patcher, "foo");
  ASSERT_NE(foo, nullptr);
  t_object *v = recordedView(foo);
  EXPECT_EQ(title(v), gensym("[foo]"));
  jpatcher_setname_atoms(reinterpret_cast<t_jpatcher *>(foo), nullptr, 0, nullptr);
  EXPECT_EQ(title(v), gensym("[sub patch]"));
  reinterpret_cast<t_jpatcher *>(foo)->p_modsallowed = 1;
  EXPECT_EQ(title(v), gensym(""));  // a locked view shows the window title itself
  object_attr_setchar(v, gensym("presentation"), 1);
  EXPECT_EQ(title(v), gensym("sub patch"));
  EXPECT_EQ(object_attr_getchar(v, gensym("titleoverride")), 0);

  object_attr_setsym(patcher, gensym("title"), gensym("Top"));
  t_object *top = recordedView(patcher);
  EXPECT_EQ(title(top), gensym("Top"));
  EXPECT_EQ(object_attr_getchar(top, gensym("titleoverride")), 1);
  object_attr_setsym(top, gensym("title"), gensym("Mine"));
  EXPECT_EQ(title(top), gensym("Mine"));
}

// "fonttarget" with nothing selected and nothing edited is the patcher; otherwise the selection.
TEST_F(PatcherView, TheFontTargetOfAnEmptySelectionIsThePatcher) {
  t_object *a = box(10);
  t_object *v = recordedView(patcher);
  EXPECT_EQ(object_attr_getobj(v, gensym("fonttarget")), patcher);
  t_atom sel = O(a);
  object_attr_setvalueof(v, gensym("selectedboxes"), 1, &sel);
  EXPECT_EQ(object_attr_getobj(v, gensym("fonttarget")), a);
  EXPECT_EQ(object_attr_getobj(v, gensym("selectedboxes")), a);
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  object_attr_getvalueof(v, gensym("editbox"), &ac, &av);
  EXPECT_EQ(ac, 0);
  if (av) sysmem_freeptr(av);
}

// Without a window the rectangle is the patcher's default one; the holder's answer is taken when it
// has one, and "rect" and "windowrect" go to the holder unchanged without a toolbar.
TEST_F(PatcherView, TheRectanglesGoThroughTheHolder) {
  t_rect def{30, 40, 320, 240};
  object_attr_set_rect(patcher, gensym("defrect"), &def);
  t_object *v = recordedView(patcher);
  EXPECT_EQ(rect(v, "rect"), (std::vector<double>{30, 40, 320, 240}));
  holder_of(v)->answersrect = 1;
  holder_of(v)->rect = t_rect{1, 2, 3, 4};
  EXPECT_EQ(rect(v, "rect"), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(rect(v, "windowrect"), (std::vector<double>{1, 2, 3, 4}));
  t_atom r[] = {F(10), F(20), F(300), F(200)};
  EXPECT_NE(object_attr_setvalueof(v, gensym("rect"), 3, r), 0);
  EXPECT_EQ(object_attr_setvalueof(v, gensym("rect"), 4, r), 0);
  EXPECT_EQ(object_attr_setvalueof(v, gensym("windowrect"), 4, r), 0);
  EXPECT_EQ(*holder_of(v)->log,
            (std::vector<HolderCall>{{"setrect", {10, 20, 300, 200}}, {"setrect", {10, 20, 300, 200}}}));
}

// Activation: a deferred call of "int" on the "active" objects of the view's own patcher; nothing
// during a "window" "exec" rebuild (and the skip is cleared), nothing once the view closed.
TEST_F(PatcherView, ActivationReachesTheActiveObjectsOfThePatcherLater) {
  activeObject(patcher, 100);
  t_object *sub = subpatcher(patcher, "inner");
  activeObject(sub, 200);
  t_object *v = recordedView(patcher);
  object_method(v, gensym("activate"), reinterpret_cast<void *>(t_ptr_int{-1}));
  EXPECT_TRUE(heard().empty());
  drain_queue();
  EXPECT_EQ(heard(), std::vector<t_atom_long>{1});
  object_method(v, gensym("activate"), nullptr);
  drain_queue();
  EXPECT_EQ(heard(), (std::vector<t_atom_long>{1, 0}));
  // Two changes in one turn: each broadcast sends the state it was given.
  object_method(v, gensym("activate"), reinterpret_cast<void *>(t_ptr_int{1}));
  object_method(v, gensym("activate"), nullptr);
  drain_queue();
  EXPECT_EQ(heard(), (std::vector<t_atom_long>{1, 0, 1, 0}));
  apitest::received().clear();

  as_view(v)->skipactivate = 1;
  object_method(v, gensym("activate"), reinterpret_cast<void *>(t_ptr_int{1}));
  drain_queue();
  EXPECT_TRUE(heard().empty());
  EXPECT_EQ(as_view(v)->skipactivate, 0);
  EXPECT_EQ(as_view(v)->active, 1);

  object_method(v, gensym("activate"), reinterpret_cast<void *>(t_ptr_int{1}));
  as_view(v)->closing = 1;
  drain_queue();
  EXPECT_TRUE(heard().empty());
}

// Showing and hiding: the holder hears "vis" with the front flag and "invis"; hiding tells the patcher
// "closebang" unless the window is being rebuilt.
TEST_F(PatcherView, ShowingAndHidingReachTheHolder) {
  t_object *v = recordedView(patcher);
  object_method(v, gensym("makevisible"));
  object_method(v, gensym("vis"));
  EXPECT_EQ(object_attr_getchar(v, gensym("visible")), 1);
  as_view(v)->recreating = 1;
  object_method(v, gensym("invis"));
  object_method(v, gensym("invis"));  // hidden already: nothing
  EXPECT_EQ(object_attr_getchar(v, gensym("visible")), 0);
  t_atom on = L(1);
  object_attr_setvalueof(v, gensym("visible"), 1, &on);
  EXPECT_EQ(*holder_of(v)->log,
            (std::vector<HolderCall>{{"vis", {0}}, {"vis", {1}}, {"invis", {}}, {"vis", {1}}}));
  EXPECT_NE(object_attr_setvalueof(v, gensym("visible"), 0, nullptr), 0);
  EXPECT_NE(object_attr_setvalueof(v, gensym("locked"), 0, nullptr), 0);
  t_atom off = L(0);
  EXPECT_EQ(object_attr_setvalueof(v, gensym("locked"), 1, &off), 0);
  EXPECT_EQ(object_attr_getchar(v, gensym("locked")), 1);  // views keep their lock
}

// "close" of the patcher's only view frees a patcher that nothing holds; a subpatcher held by its
// box, or a patcher with an associated object, keeps living, and only the view goes.
TEST_F(PatcherView, CloseFreesThePatcherOnlyWhenNothingHoldsIt) {
  t_object *subbox = nullptr;
  t_object *sub = subpatcher(patcher, "inner", &subbox);
  t_object *sv = recordedView(sub);
  const t_atom_long live = patcherview_instances();
  object_method(sv, gensym("close"));
  EXPECT_EQ(patcherview_instances(), live - 1);
  EXPECT_EQ(jbox_get_object(subbox), sub);
  EXPECT_EQ(jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(sub)), 0);

  t_object *held = newPatcher();
  reinterpret_cast<t_jpatcher *>(held)->p_assoc = patcher;
  t_object *hv = recordedView(held);
  object_method(hv, gensym("close"));
  EXPECT_EQ(jpatcher_getnumviews(reinterpret_cast<t_jpatcher *>(held)), 0);
  reinterpret_cast<t_jpatcher *>(held)->p_assoc = nullptr;
  object_free(held);

  yoldebug_initclass();
  yoldebug_makeinstance();
  t_atom on = L(1), off = L(0);
  typedmess(gensym("yoldebug")->s_thing, gensym("enabledebug"), 1, &on);
  t_object *alone = newPatcher();
  const t_atom_long patchers = debug_value("jpatcher_instances");
  t_object *a1 = recordedView(alone);
  t_object *a2 = recordedView(alone);
  object_method(a1, gensym("close"));  // another view is left: the patcher stays
  EXPECT_EQ(jpatcher_get_firstview(alone), a2);
  EXPECT_EQ(debug_value("jpatcher_instances"), patchers);
  object_method(a2, gensym("close"));
  EXPECT_EQ(patcherview_instances(), live - 1);
  EXPECT_EQ(debug_value("jpatcher_instances"), patchers - 1);
  typedmess(gensym("yoldebug")->s_thing, gensym("enabledebug"), 1, &off);
}

// The drawing context is null outside painting; a null view cannot take one.
TEST_F(PatcherView, TheDrawingContextIsKeptOnlyWhileAPaintSetsIt) {
  t_object *v = recordedView(patcher);
  EXPECT_EQ(patcherview_get_jgraphics(v), nullptr);
  EXPECT_EQ(patcherview_get_jgraphics(nullptr), nullptr);
  EXPECT_EQ(patcherview_set_jgraphics(nullptr, nullptr), -1);
  auto *g = reinterpret_cast<struct _jgraphics *>(0x10);
  EXPECT_EQ(patcherview_set_jgraphics(v, g), 0);
  EXPECT_EQ(patcherview_get_jgraphics(v), g);
  EXPECT_EQ(patcherview_set_jgraphics(v, nullptr), 0);
  EXPECT_EQ(patcherview_get_jgraphics(v), nullptr);
  EXPECT_FALSE(object_attr_usercanset(v, gensym("jgraphics")));
}

// An owner answers first: its title, name and "dirty" are the view's, and its "getrect" hook gives
// the rectangle; without them the patcher's are taken.
TEST_F(PatcherView, TheOwnerAnswersBeforeThePatcher) {
  object_attr_setsym(patcher, gensym("title"), gensym("Patch"));
  t_object *v = recordedView(patcher);
  t_object *owner = pvowner_new();
  auto *o = reinterpret_cast<t_pvowner *>(owner);
  o->title = gensym("Inspector");
  o->name = gensym("inspected");
  o->dirty = 1;
  EXPECT_EQ(object_attr_getchar(v, gensym("dirty")), 0);
  EXPECT_EQ(title(v), gensym("Patch"));
  object_attr_setobj(v, gensym("owner"), owner);
  EXPECT_EQ(title(v), gensym("Inspector"));
  EXPECT_EQ(object_attr_getsym(v, gensym("name")), gensym("inspected"));
  EXPECT_EQ(object_attr_getchar(v, gensym("dirty")), 1);
  EXPECT_EQ(object_attr_getchar(v, gensym("titleoverride")), 1);
  EXPECT_EQ(rect(v, "rect"), (std::vector<double>{5, 6, 7, 8}));
  EXPECT_EQ(o->rects, 1);
  object_attr_setobj(v, gensym("owner"), nullptr);
  object_free(owner);
}

// Setting the visible canvas rectangle zooms so that it fills the view, the scroll bars taken off
// where it does not cover the span, but never below 100% when it would fit at 100% without them;
// the view then shows the rectangle's top-left corner.
TEST_F(PatcherView, TheVisibleCanvasRectangleZoomsToFillTheView) {
  box(10, 10);
  box(700, 500);  // the span is larger than any rectangle asked for
  t_object *v = recordedView(patcher);
  PatcherComponent *c = as_view(v)->component;
  c->setSize(300, 200);
  c->doUpdateBounds();
  juce::Viewport &vp = c->getViewport();
  const double W = vp.getWidth(), H = vp.getHeight(), t = vp.getScrollBarThickness();
  const std::vector<double> span = rect(v, "viewspan");
  ASSERT_GT(span[2], W);
  struct Case {
    const char *what;
    t_rect r;
    double zoom;
  } cases[] = {
      {"the whole span", {span[0], span[1], span[2], span[3]}, std::min(W / span[2], H / span[3])},
      {"half the view", {50, 40, W / 2, H / 2}, std::min((W - t) / (W / 2), (H - t) / (H / 2))},
      {"fits only without bars", {0, 0, W - t / 2, H - t / 2}, 1.0},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    object_attr_setfloat(v, gensym("zoomfactor"), 1.0);
    t_atom r[] = {F(k.r.x), F(k.r.y), F(k.r.width), F(k.r.height)};
    EXPECT_EQ(object_attr_setvalueof(v, gensym("visiblecanvasrect"), 4, r), 0);
    EXPECT_NEAR(object_attr_getfloat(v, gensym("zoomfactor")), k.zoom, 1e-6);  // kept as a float
    const std::vector<double> shown = rect(v, "visiblecanvasrect");
    if (k.r.x > span[0]) {
      EXPECT_NEAR(shown[0], k.r.x, 1.0);
      EXPECT_NEAR(shown[1], k.r.y, 1.0);
    }
  }
  t_atom three[] = {F(0), F(0), F(10)};
  EXPECT_NE(object_attr_setvalueof(v, gensym("visiblecanvasrect"), 3, three), 0);
}

// What the view hands on: "moveifoffdisplay", "imbed" and "unimbed" to the holder, the patcher's
// "toolbarvisible" to its own attribute; "subpatcher" 0 is the patcher; "hidewindow" keeps the
// rectangle as the patcher's default one.
TEST_F(PatcherView, TheViewHandsOnToItsHolderAndPatcher) {
  t_object *v = recordedView(patcher);
  t_pvholder *h = holder_of(v);
  object_method(v, gensym("moveifoffdisplay"));
  for (const char *s : {"imbed", "unimbed"}) {
    t_atom av[] = {yoltest::S(s), O(patcher)};
    typedmess(v, gensym("patchernotify"), 2, av);
  }
  EXPECT_EQ(*h->log, (std::vector<HolderCall>{{"moveifoffdisplay", {}}, {"imbed", {}}, {"unimbed", {}}}));
  t_atom_long index = 0;  // asked as the patcher walks ask, the index by address
  EXPECT_EQ(object_subpatcher(v, &index, nullptr), patcher);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(object_subpatcher(v, &index, nullptr), nullptr);

  object_attr_setchar(patcher, gensym("toolbarvisible"), 0);
  t_atom tb[] = {yoltest::S("toolbarvisible"), O(patcher)};
  typedmess(v, gensym("patchernotify"), 2, tb);
  EXPECT_EQ(as_view(v)->toolbarvisible, 0);

  h->answersrect = 1;
  h->rect = t_rect{11, 22, 333, 244};
  object_method(v, gensym("hidewindow"));  // hidden: nothing
  t_rect def{};
  object_attr_get_rect(patcher, gensym("defrect"), &def);
  EXPECT_NE(def.width, 333);
  object_method(v, gensym("vis"));
  object_method(v, gensym("hidewindow"));
  object_attr_get_rect(patcher, gensym("defrect"), &def);
  EXPECT_EQ((std::vector<double>{def.x, def.y, def.width, def.height}), (std::vector<double>{11, 22, 333, 244}));
  EXPECT_EQ(as_view(v)->visible, 0);
}

// The tooltip calls drive the shared tooltip window.
TEST_F(PatcherView, TheTooltipCallsDriveTheSharedWindow) {
  EXPECT_EQ(patcherview_get_tooltip_tracking(), 0);
  patcherview_start_tooltip_tracking();
  EXPECT_EQ(patcherview_get_tooltip_tracking(), 1);
  patcherview_set_tooltip_tracking(0);
  EXPECT_EQ(patcherview_get_tooltip_tracking(), 0);
  patcherview_set_tooltip_tracking(1);
  patcherview_stop_tooltip_tracking();
  EXPECT_EQ(patcherview_get_tooltip_tracking(), 0);
  EXPECT_FALSE(TrackingTooltipWindow::getShared().isTracking());
}

// A window view has a frame (a view held otherwise has none); the find bar's simple messages reach
// the frame's bar: its text (a new copy out), flags, labels and enablement, and "finddoneclicked"
// closes it. Without a frame they do nothing.
TEST_F(PatcherView, TheFindBarsMessagesGoThroughTheFrame) {
  t_object *v = makeView(patcher);
  ASSERT_NE(as_view(v)->frame, nullptr);
  EXPECT_EQ(as_view(recordedView(patcher))->frame, nullptr);
  FindComponent *bar = as_view(v)->frame->getFindComponent();
  EXPECT_EQ(bar->getFindMaster(), v);
  object_method(v, gensym("setfindtext"), const_cast<char *>("fo\xc3\xb6"));
  EXPECT_EQ(bar->getFindText(), juce::String::fromUTF8("fo\xc3\xb6"));
  char *text = nullptr;
  object_method(v, gensym("getfindtext"), &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "fo\xc3\xb6");
  sysmem_freeptr(text);
  object_method(v, gensym("setfindflags"), reinterpret_cast<void *>(t_ptr_int{0x20003}));
  t_uint32 flags = 0;
  object_method(v, gensym("getfindflags"), &flags);
  EXPECT_EQ(flags, 0x20003u);
  object_method(v, gensym("setfindresult1text"), const_cast<char *>("3 matches"));
  object_method(v, gensym("setfindresult2text"), const_cast<char *>("(2 in a subpatcher)"));
  EXPECT_EQ(bar->getResults1().getText(), "3 matches");
  EXPECT_EQ(bar->getResults2().getText(), "(2 in a subpatcher)");
  object_method(v, gensym("setfindenablement"), nullptr);
  EXPECT_FALSE(bar->getNextButton().isEnabled());
  object_method(v, gensym("setfindenablement"), reinterpret_cast<void *>(t_ptr_int{3}));
  EXPECT_TRUE(bar->getNextButton().isEnabled());
  as_view(v)->frame->setFindVisible(true, true);
  as_view(v)->findvisible = 1;
  object_method(v, gensym("finddoneclicked"));
  EXPECT_FALSE(as_view(v)->frame->isFindVisible());
  EXPECT_EQ(as_view(v)->findvisible, 0);
  EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(v, gensym("find_enableselectall"))), 1);
}

// "okclose" answers 3 (close without asking) while another window shows the patcher; "forbidclose"
// asks the patcher only for its last view; "refcountoverride" is whether the patcher may be changed
// in place.
TEST_F(PatcherView, TheWindowsCloseQuestionsCountThePatchersWindows) {
  auto okclose = [](t_object *v) {
    short answer = -1;
    object_method(v, gensym("okclose"), const_cast<char *>("Save?"), &answer);
    return answer;
  };
  auto ask = [](t_object *v, const char *m) {
    return static_cast<t_atom_long>(reinterpret_cast<t_ptr_int>(object_method(v, gensym(m))));
  };
  t_object *v = makeView(patcher);
  recordedView(patcher);  // not a window
  EXPECT_EQ(okclose(v), 0);
  EXPECT_EQ(ask(v, "forbidclose"), 0);
  t_object *w = makeView(patcher);
  EXPECT_EQ(okclose(v), 3);
  EXPECT_EQ(okclose(w), 3);
  EXPECT_EQ(ask(v, "refcountoverride"), 0);
  jp()->p_modsallowed = 1;
  EXPECT_EQ(ask(v, "refcountoverride"), 1);
}

}  // namespace
