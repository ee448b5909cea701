// Registration of the patcher class: attribute order, access, properties and aliases, the
// class-wide tables, and messages forwarded to the parts of the model that serve them.
#include <algorithm>
#include <set>

#include "patcher/jpatcher_internal.h"
#include "patcher_helpers.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"

using namespace patchertest;
using yoltest::F;
using yoltest::L;
using yoltest::S;

namespace {

// Checks what registering the patcher class leaves behind, partly on the class from
// jpatcher_class() and partly on a live patcher from make(). kOrder is the reference for both the
// listing and the visibility test, and properties are read back as atom arrays that each reader
// frees. The forwarding tests put small recording functions into the message table through
// jpatcher_setmessage, send a message to a patcher and then look at g_seen or the returned atom.
// That table is not tied to one patcher, so the functions found there are saved first and put back
// at the end.
class PatcherClass : public PatcherDocFixture {};

// Position matters: the listing test compares whole vectors, so a newly registered attribute must
// be added here at its place in the registration. The visibility test walks this list too, and a
// name left out here is not checked there.
const std::vector<std::string> kOrder = {
    "box", "locked", "presentation", "openinpresentation", "count", "fgcount", "bgcount", "numviews",
    "numwindowviews", "firstobject", "lastobject", "firstline", "firstview", "title", "fulltitle", "name",
    "filename", "filepath", "savefilepath", "pathname", "fileversion", "noedit", "collective", "cansave", "dirty",
    "bglocked", "savingdefault", "rect", "defrect", "openrect", "parentpatcher", "toppatcher", "yolclass",
    "parentclass", "controller", "bgcolor", "editing_bgcolor", "edit_framecolor", "default_plcolor",
    "default_sigplcolor", "default_matrixplcolor", "locked_iocolor", "unlocked_iocolor", "boguscolor", "gridsize",
    "gridonopen", "gridsnaponopen", "imprint", "defaultfocusbox", "enablehscroll", "enablevscroll",
    "boxanimatetime", "default_fontname", "fontname", "default_fontface", "fontface", "default_fontsize",
    "fontsize", "toolbarvisible", "toolbarheight", "toolbarid", "importing", "inlettargetwidth", "inletscaleratio",
    "inletinset", "globalpatchername"};

std::vector<std::string> names_of(t_atom_long n, t_symbol **v) {
  std::vector<std::string> out;
  for (t_atom_long i = 0; i < n; ++i) out.push_back(v[i]->s_name);
  return out;
}

TEST_F(PatcherClass, AttributesAreListedInRegistrationOrder) {
  t_symbol **order = nullptr;
  // This array is only read and not freed, unlike the one object_attr_getnames hands out below.
  t_atom_long n = jpatcher_getattrorder(&order);
  EXPECT_EQ(names_of(n, order), kOrder);

  // the kernel's own listing follows the same order, then the instance attributes
  t_jpatcher *p = make();
  // Added to this one object and not to the class, so it may appear only at the end of the
  // object's own listing.
  object_addattr_parse(&p->p_ob, "arguments", gensym("atom"), 0, "1 2");
  t_atom_long count = 0;
  t_symbol **names = nullptr;
  ASSERT_EQ(object_attr_getnames(&p->p_ob, &count, &names), YOL_ERR_NONE);
  std::vector<std::string> expected = kOrder;
  expected.push_back("arguments");
  EXPECT_EQ(names_of(count, names), expected);
  sysmem_freeptr(names);
}

TEST_F(PatcherClass, OnlyTheInspectorAttributesAreVisible) {
  // Every name in kOrder that is absent here must carry invisible = 1. For example "toolbarheight"
  // is not in the set, so count gives 0 and the test expects it to be invisible, while "title"
  // gives 1 and must be visible.
  const std::set<std::string> visible = {
      "openinpresentation", "title", "filepath", "openrect", "bgcolor", "editing_bgcolor", "edit_framecolor",
      "gridsize", "gridonopen", "gridsnaponopen", "imprint", "defaultfocusbox", "enablehscroll", "enablevscroll",
      "boxanimatetime", "default_fontname", "fontname", "default_fontface", "fontface", "default_fontsize",
      "fontsize", "toolbarvisible", "globalpatchername"};
  t_class *c = jpatcher_class();
  for (const std::string &name : kOrder) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // Stays false when the property cannot be read, so an attribute without an "invisible"
    // property counts as visible.
    bool invisible = false;
    if (class_attr_attr_getvalueof(c, gensym(name.c_str()), gensym("invisible"), &ac, &av) == YOL_ERR_NONE && av) {
      invisible = ac > 0 && atom_getlong(av) == 1;
      sysmem_freeptr(av);
    }
    EXPECT_EQ(invisible, visible.count(name) == 0) << name;
  }
}

TEST_F(PatcherClass, AccessFlags) {
  t_jpatcher *p = make();
  struct Case {
    const char *name;
    bool usercanget, usercanset;
  };
  // The cases cover three combinations: "title" can be read and set by the user, "dirty" can only
  // be read, and "pathname" can be neither read nor set.
  const Case cases[] = {{"box", true, false},       {"locked", true, false},   {"presentation", true, true},
                        {"count", true, false},     {"pathname", false, false}, {"title", true, true},
                        {"dirty", true, false},     {"rect", true, true},      {"controller", true, false},
                        {"fontsize", true, true}};
  for (const Case &c : cases) {
    EXPECT_EQ(object_attr_usercanget(&p->p_ob, gensym(c.name)) != 0, c.usercanget) << c.name;
    EXPECT_EQ(object_attr_usercanset(&p->p_ob, gensym(c.name)) != 0, c.usercanset) << c.name;
  }
}

TEST_F(PatcherClass, AliasesShareTheFieldOfTheLongName) {
  t_jpatcher *p = make();
  // Written under the short name and read from the field of the long one, which fails if the alias
  // had storage of its own.
  object_attr_setfloat(p, gensym("fontsize"), 18);
  EXPECT_DOUBLE_EQ(p->p_default_fontsize, 18);
  object_attr_setsym(p, gensym("fontname"), gensym("Courier"));
  EXPECT_EQ(object_attr_getsym(p, gensym("default_fontname")), gensym("Courier"));
  object_attr_setlong(p, gensym("fontface"), 2);
  EXPECT_EQ(p->p_default_fontface, 2);
  t_class *c = jpatcher_class();
  for (auto [alias, target] : {std::pair{"fontname", "default_fontname"}, std::pair{"fontface", "default_fontface"},
                               std::pair{"fontsize", "default_fontsize"}}) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    // An alias is recorded as a property of the short name, holding one symbol that names the
    // target attribute.
    ASSERT_EQ(class_attr_attr_getvalueof(c, gensym(alias), gensym("alias"), &ac, &av), YOL_ERR_NONE) << alias;
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getsym(av), gensym(target));
    sysmem_freeptr(av);
  }
}

TEST_F(PatcherClass, PropertiesCarryTheirValues) {
  t_class *c = jpatcher_class();
  // Gives an empty vector when the property is missing, so a size of 0 below means "not set". The
  // atoms are copied out before the array is freed.
  auto prop = [&](const char *attr, const char *name) {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    std::vector<t_atom> out;
    if (class_attr_attr_getvalueof(c, gensym(attr), gensym(name), &ac, &av) == YOL_ERR_NONE && av) {
      out.assign(av, av + ac);
      sysmem_freeptr(av);
    }
    return out;
  };
  std::vector<t_atom> label = prop("openrect", "label");
  ASSERT_EQ(label.size(), 1u);
  EXPECT_EQ(atom_getsym(&label[0]), gensym("Fixed Initial Window Location"));
  std::vector<t_atom> faces = prop("default_fontface", "enumvals");
  ASSERT_EQ(faces.size(), 4u);
  EXPECT_EQ(atom_getsym(&faces[3]), gensym("bold italic"));
  std::vector<t_atom> sizes = prop("default_fontsize", "enumvals");
  ASSERT_EQ(sizes.size(), 16u);
  EXPECT_EQ(atom_getlong(&sizes[15]), 72);
  std::vector<t_atom> def = prop("edit_framecolor", "defaultname");
  ASSERT_EQ(def.size(), 4u);
  EXPECT_NEAR(atom_getfloat(&def[0]), 0.294, 1e-6);
  EXPECT_EQ(atom_gettype(&def[1]), A_FLOAT);  // typed as the attribute reports itself
  EXPECT_EQ(prop("default_fontname", "save").size(), 1u);
  EXPECT_EQ(prop("title", "save").size(), 0u);
}

TEST_F(PatcherClass, MessagesBeyondTheFirstAreUndocumented) {
  t_class *c = jpatcher_class();
  // Returns -1 when the class has no method object for the selector, which keeps a missing message
  // apart from a documented one (0).
  auto undocumented = [&](const char *sel) {
    t_object *mo = class_getmethod_object(c, gensym(sel));
    return mo ? object_attr_getlong(mo, gensym("undocumented")) : -1;
  };
  EXPECT_EQ(undocumented("noedit"), 0);
  for (const char *sel : {"assist", "dirty", "pop", "button", "preset", "settitle", "drag_folder_folder"})
    EXPECT_EQ(undocumented(sel), 1) << sel;
}

TEST_F(PatcherClass, ClassWideTables) {
  auto *names = static_cast<t_hashtab *>(object_findregistered(CLASS_NOBOX, gensym("__pattr_marker_tab")));
  EXPECT_NE(names, nullptr);
  // The registered name and the accessor must lead to the same table; two separate tables would
  // let names stored through one be missed through the other.
  EXPECT_EQ(names, jpatcher_getglobalnametable());
  ASSERT_NE(g_jpatcher_idtable, nullptr);
  EXPECT_EQ(g_jpatcher_idtable->slotcount, 197);
}

// What installed message functions saw.
struct Seen {
  t_jpatcher *x = nullptr;
  t_symbol *s = nullptr;
  // Starts at -1 because 0 is a valid argument count; a value of -1 after a call means the gimme
  // function did not run.
  t_atom_long argc = -1;
  double d = 0;
} g_seen;

void seen_gimme(t_jpatcher *x, t_symbol *s, t_atom_long argc, t_atom *) {
  g_seen.x = x;
  g_seen.s = s;
  g_seen.argc = argc;
}
// Takes its factor as a plain double rather than as an atom, so it shows whether the forwarding
// keeps floating-point arguments intact.
void seen_scale(t_jpatcher *x, double factor) {
  g_seen.x = x;
  g_seen.d = factor;
}
// Answers through rv with ten times the argument count, so the test can tell that both the count
// and the result made the trip.
t_yol_err seen_back(t_jpatcher *x, t_symbol *, t_atom_long argc, t_atom *, t_atom *rv) {
  g_seen.x = x;
  atom_setlong(rv, argc * 10);
  return YOL_ERR_NONE;
}

TEST_F(PatcherClass, ForwardedMessagesReachTheInstalledFunction) {
  t_jpatcher *p = make();
  // Saved before anything is replaced, since a linked part of the model may already serve these
  // messages and later tests rely on it.
  method saved_script = jpatcher_getmessage(gensym("script"));
  method saved_scale = jpatcher_getmessage(gensym("scale"));
  method saved_newobject = jpatcher_getmessage(gensym("newobject"));

  ASSERT_EQ(jpatcher_setmessage("script", yol_method(seen_gimme)), YOL_ERR_NONE);
  ASSERT_EQ(jpatcher_setmessage("scale", yol_method(seen_scale)), YOL_ERR_NONE);
  ASSERT_EQ(jpatcher_setmessage("newobject", yol_method(seen_back)), YOL_ERR_NONE);
  // Only names set aside for forwarding are accepted; an unknown name is refused instead of being
  // added.
  EXPECT_EQ(jpatcher_setmessage("not_a_patcher_message", yol_method(seen_gimme)), YOL_ERR_GENERIC);
  EXPECT_EQ(jpatcher_setmessage("dirty", yol_method(seen_gimme)), YOL_ERR_GENERIC);  // served here

  // Cleared before each call so that a value left from an earlier one cannot pass the checks.
  g_seen = Seen{};
  // The first atom is an ordinary argument of "script"; the selector the function receives is
  // still "script", not "newobject".
  t_atom av[3] = {S("newobject"), S("toggle"), L(4)};
  EXPECT_EQ(object_method_typed(p, gensym("script"), 3, av, nullptr), YOL_ERR_NONE);
  EXPECT_EQ(g_seen.x, p);
  EXPECT_EQ(g_seen.s, gensym("script"));
  EXPECT_EQ(g_seen.argc, 3);

  g_seen = Seen{};
  object_method(p, gensym("scale"), 1.5);  // a double passes through
  EXPECT_EQ(g_seen.x, p);
  EXPECT_DOUBLE_EQ(g_seen.d, 1.5);

  t_atom rv;
  // Only the first two of the three atoms are passed, so seen_back stores 2 * 10 = 20.
  EXPECT_EQ(object_method_typed(p, gensym("newobject"), 2, av, &rv), YOL_ERR_NONE);
  EXPECT_EQ(atom_getlong(&rv), 20);

  jpatcher_setmessage("script", saved_script);
  jpatcher_setmessage("scale", saved_scale);
  jpatcher_setmessage("newobject", saved_newobject);
}

TEST_F(PatcherClass, MessagesWithoutAnInstalledFunctionDoNothing) {
  t_jpatcher *p = make();
  for (const char *sel : {"write", "loadbang", "dispose", "vis", "front"}) {
    if (jpatcher_getmessage(gensym(sel))) continue;  // served by a part of the model that is linked
    // An untyped call to a forwarded message with no function behind it returns null.
    EXPECT_EQ(object_method(p, gensym(sel)), nullptr) << sel;
  }
  t_atom av[2] = {L(1), L(2)};
  EXPECT_EQ(object_method_typed(p, gensym("origin"), 2, av, nullptr), YOL_ERR_NONE);
  // Passes a count of 1, so only the first atom, L(1), is used and p_bglocked becomes 1.
  object_method_typed(p, gensym("setbglock"), 1, av, nullptr);
  EXPECT_EQ(p->p_bglocked, 1);
}

TEST_F(PatcherClass, LoadQueueLinksHaveDefaults) {
  t_jpatcher *a = make(), *b = make();
  object_method(a, gensym("setnextloadbang"), b);
  t_object *next = nullptr;
  // The answer comes back through the pointer argument, not as the return value.
  object_method(a, gensym("getnextloadbang"), &next);
  EXPECT_EQ(next, &b->p_ob);
  // Unlinks the two again, so a does not keep a pointer to b after the test.
  object_method(a, gensym("setnextloadbang"), nullptr);
}

}  // namespace
