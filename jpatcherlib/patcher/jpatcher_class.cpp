// Registration of the class "jpatcher": its attributes in their order, with access flags, setters
// and inspector properties, and its messages. Messages that other parts of the model serve reach
// the function installed for them (jpatcher_setmessage) through a forwarding entry per message.
#include <array>
#include <cstring>
#include <utility>
#include <vector>

#include "obj/selectorcall.h"
#include "obj/wordcall.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_obj.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatchercontroller.h"
#include "yol/jvalues.h"

// Builds the "jpatcher" class once and keeps the tables that its listings and forwarded messages
// read at run time. jpatcher_initclass drives it: a small builder adds the attributes and notes
// their names in a shared list, then the messages are added, the class is registered and two hash
// tables are created. An attribute is served either by its struct field or by a getter and setter
// that call into the patcher's own functions. A forwarded message enters through a generated
// function that looks up its target in a static table at the moment of the call. Targets can
// therefore be installed or swapped before or after the class exists, and a change holds for all
// patchers.
YOL_BEGIN_C
t_class *g_jpatcher_class = nullptr;
// Both tables are created in jpatcher_initclass and stay null before that or when hashtab_new
// fails, so a user of them has to check.
t_hashtab *g_jpatcher_idtable = nullptr;
t_hashtab *g_jpatcher_nametable = nullptr;
// One colour shared by all patchers, which is why the "boguscolor" attribute has no offset. The
// same four numbers stand as text in that attribute's default in add_attributes, and the two have
// to be changed together.
t_jrgba g_jpatcher_boguscolor = {0.73, 0.62, 0.52, 0.35};
YOL_END_C

namespace {

using Getter = t_yol_err (*)(t_jpatcher *, t_object *, t_atom_long *, t_atom **);
using Setter = t_yol_err (*)(t_jpatcher *, t_object *, t_atom_long, t_atom *);

// Names of the attributes the class accepted, in the order they were added. AttrBuilder::add fills
// it, and both m_attr_getnames and jpatcher_getattrorder answer from it.
std::vector<t_symbol *> s_attrorder;

t_symbol *sym(const char *s) { return gensym(s); }

// ---- Getter helpers ------------------------------------------------------------------------------------

// One atom of the value, in the caller's buffer or a new one.
template <class V, class Set>
t_yol_err get_one(Set set, V v, t_atom_long *argc, t_atom **argv) {
  // atom_alloc looks at *argc and *argv to tell a caller's buffer from a request for new memory,
  // so both have to be initialised by the caller. On failure nothing is written to the atom.
  char alloc = 0;
  t_yol_err r = atom_alloc(argc, argv, &alloc);
  if (r != YOL_ERR_NONE) return r;
  set(*argv, v);
  return YOL_ERR_NONE;
}
t_yol_err get_long(t_atom_long v, t_atom_long *argc, t_atom **argv) { return get_one(atom_setlong, v, argc, argv); }
t_yol_err get_obj(void *v, t_atom_long *argc, t_atom **argv) { return get_one(atom_setobj, v, argc, argv); }
// A null symbol is replaced by sym("") here, so getters can pass on the result of a patcher call
// without a check of their own.
t_yol_err get_sym(t_symbol *v, t_atom_long *argc, t_atom **argv) {
  return get_one(atom_setsym, v ? v : sym(""), argc, argv);
}
// Copies n doubles into atoms. The loop is bounded by *argc as well as n, because the atom count
// granted by the allocation may be smaller than asked: with n = 4 and *argc = 2, just the first
// two values are written.
t_yol_err get_doubles(const double *v, t_atom_long n, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  t_yol_err r = atom_alloc_array(n, argc, argv, &alloc);
  if (r != YOL_ERR_NONE) return r;
  for (t_atom_long i = 0; i < n && i < *argc; ++i) atom_setfloat(*argv + i, v[i]);
  return YOL_ERR_NONE;
}

// ---- Getters -----------------------------------------------------------------------------------------------

// The answer of the patcher's own call as one atom.
template <auto Read>
t_yol_err g_long(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  return get_long(Read(x), ac, av);
}
template <auto Read>
t_yol_err g_obj(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  return get_obj(Read(x), ac, av);
}
template <auto Read>
t_yol_err g_sym(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  return get_sym(Read(x), ac, av);
}

// The cast brings the answer into 0 to 255, so a set high bit cannot turn up as a negative number:
// -1 would be reported as 255.
t_yol_err g_presentation(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  return get_long(static_cast<unsigned char>(jpatcher_getpresentation(x)), ac, av);
}
// Tries three sources in turn: the text that the associated object returns for "titleassoc", then
// the patcher's own title, then its name. The method is looked up before it is called, so an
// association that lacks it falls through to the title, as does one that returns null.
t_yol_err g_fulltitle(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  if (x->p_assoc && my_object_getmethod(x->p_assoc, sym("titleassoc"))) {
    auto *text = static_cast<const char *>(object_method(x->p_assoc, sym("titleassoc"), x));
    if (text) return get_sym(gensym(text), ac, av);
  }
  // Symbols are interned, so comparing addresses is enough to tell a blank title from a set one.
  t_symbol *t = x->p_title && x->p_title != sym("") ? x->p_title : x->p_name;
  return get_sym(t, ac, av);
}
// The rectangle starts zeroed and the result of jpatcher_getrect is not looked at, so a call that
// leaves it untouched yields four zeros rather than stray memory.
t_yol_err g_rect(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  t_rect r{};
  jpatcher_getrect(x, &r);
  const double v[4] = {r.x, r.y, r.width, r.height};
  return get_doubles(v, 4, ac, av);
}
// A missing parent class is answered as a null object atom, whereas the g_sym getters turn null
// into sym(""). A caller can thus tell "none" from a name.
t_yol_err g_parentclass(t_jpatcher *x, t_object *, t_atom_long *ac, t_atom **av) {
  t_symbol *s = jpatcher_getparentclass(x);
  return s ? get_sym(s, ac, av) : get_obj(nullptr, ac, av);
}
// Ignores the patcher and reads the shared global, so the answer is the same whichever patcher is
// asked.
t_yol_err g_boguscolor(t_jpatcher *, t_object *, t_atom_long *ac, t_atom **av) {
  const t_jrgba &c = g_jpatcher_boguscolor;
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  return get_doubles(v, 4, ac, av);
}

// ---- Setters -------------------------------------------------------------------------------------------------

t_yol_err s_unchanged(t_jpatcher *, t_object *, t_atom_long, t_atom *) { return YOL_ERR_NONE; }
// Read-only values that have no field of their own: nothing to set.
t_yol_err s_refused(t_jpatcher *, t_object *, t_atom_long, t_atom *) { return YOL_ERR_GENERIC; }

// Any nonzero number is stored as 1: a value of 5 switches presentation on just as 1 does. Without
// an atom the state is left alone and an error is returned.
t_yol_err s_presentation(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return YOL_ERR_GENERIC;
  jpatcher_setpresentation(x, atom_getlong(av) ? 1 : 0);
  return YOL_ERR_NONE;
}

t_yol_err s_title(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  // The atoms as one text of at most 511 characters. Symbols go in as they are: a title with a
  // blank, as a file gives it back, must not come back in quotes (and gain a pair at every save).
  char buf[512];
  // With no atoms atom_gettext is skipped, and this terminator is what makes buf a valid empty
  // text for gensym, so setting the title without arguments clears it.
  buf[0] = 0;
  char *text = buf;
  // Passing the size and the address of buf lets atom_gettext write into the stack buffer instead
  // of allocating one, so there is nothing to free afterwards.
  t_ptr_size size = sizeof buf;
  if (ac > 0 && av) atom_gettext(ac, av, &size, &text, ATOM_GETTEXT_SYM_NO_QUOTE);
  jpatcher_settitle(x, gensym(buf));
  return YOL_ERR_NONE;
}

// Unlike s_presentation, a call without atoms is not an error here: it counts as 0 and unlocks the
// background.
t_yol_err s_bglocked(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  jpatcher_setbglocked(x, ac > 0 && av ? atom_getlong(av) : 0);
  return YOL_ERR_NONE;
}

// All four numbers are needed at once: with three or fewer the rectangle stays as it was. The
// result of jpatcher_setrect is handed back, so a refusal there reaches the caller.
t_yol_err s_rect(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  if (ac < 4 || !av) return YOL_ERR_GENERIC;
  return jpatcher_setrect(x, atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2), atom_getfloat(av + 3));
}

t_yol_err s_bgcolor(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  // Components that were not given keep these starting values. Three atoms 0.2 0.4 0.6 give that
  // colour with alpha 1, a single 0.5 gives (0.5, 0, 0, 1), and no atoms at all give opaque black.
  t_jrgba c{0., 0., 0., 1.};
  double *v[4] = {&c.red, &c.green, &c.blue, &c.alpha};
  for (t_atom_long i = 0; i < 4 && i < ac && av; ++i) *v[i] = atom_getfloat(av + i);
  jpatcher_setbgcolor(x, &c);
  return YOL_ERR_NONE;
}

// Colour attributes with their own setters: the colour from three or four atoms, then the
// attribute's notification.
enum class ColourNotice { bgcolor, redraw, lines };
// Ties an attribute name to the struct field it writes and to the notice sent afterwards. The
// pointer to member lets s_colour serve several attributes with one function.
struct ColourField {
  const char *name;
  t_jrgba t_jpatcher::*field;
  ColourNotice notice;
};
// The names must match those registered with s_colour in add_attributes. An attribute given that
// setter without a row here would refuse each set with YOL_ERR_GENERIC.
const ColourField kColourFields[] = {
    {"editing_bgcolor", &t_jpatcher::p_editing_bgcolor, ColourNotice::bgcolor},
    {"edit_framecolor", &t_jpatcher::p_edit_framecolor, ColourNotice::redraw},
    {"default_plcolor", &t_jpatcher::p_default_plcolor, ColourNotice::lines},
    {"default_sigplcolor", &t_jpatcher::p_default_sigplcolor, ColourNotice::lines},
    {"default_matrixplcolor", &t_jpatcher::p_default_matrixplcolor, ColourNotice::lines},
    {"locked_iocolor", &t_jpatcher::p_locked_iocolor, ColourNotice::redraw},
    {"unlocked_iocolor", &t_jpatcher::p_unlocked_iocolor, ColourNotice::redraw},
};

// One setter for several attributes: the attribute object passed by the kernel is asked for its
// name, and the matching row gives the field. For "default_plcolor" that is p_default_plcolor,
// followed by jpatcher_notifylines.
t_yol_err s_colour(t_jpatcher *x, t_object *attr, t_atom_long ac, t_atom *av) {
  auto *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
  for (const ColourField &f : kColourFields) {
    if (gensym(f.name) != name) continue;
    // The field is written in place before the notice goes out, so a receiver that reads the
    // colour in response finds the new value.
    atoms_to_jrgba(ac, av, &(x->*f.field));
    switch (f.notice) {
      case ColourNotice::bgcolor: jpatcher_patchernotify(x, sym("bgcolor")); break;
      case ColourNotice::redraw: jpatcher_patchernotify(x, sym("redraw")); break;
      case ColourNotice::lines: jpatcher_notifylines(x); break;
    }
    return YOL_ERR_NONE;
  }
  return YOL_ERR_GENERIC;
}

// Writes the shared global, so the value read back through another patcher changes too. The redraw
// notice is sent to x alone.
t_yol_err s_boguscolor(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  atoms_to_jrgba(ac, av, &g_jpatcher_boguscolor);
  jpatcher_patchernotify(x, sym("redraw"));
  return YOL_ERR_NONE;
}

// A whole number of a grid atom: a value that is not a number counts as the most negative long.
double grid_value(const t_atom *a) {
  // Integers pass through as they are. The limits below apply to floats, where converting an
  // out-of-range double to an integer would be undefined behaviour.
  t_atom_long type = atom_gettype(a);
  if (type == A_LONG) return static_cast<double>(atom_getlong(a));
  if (type == A_FLOAT) {
    double f = atom_getfloat(a);
    // NaN is the one value that differs from itself. It fails both range comparisons below and
    // would otherwise reach the cast.
    if (f != f) return static_cast<double>(INT32_MIN);
    // Values beyond the 32-bit range are pinned to its ends, so 1e12 becomes 2147483647. What
    // remains is cut toward zero: 15.9 gives 15 and -3.7 gives -3.
    if (f >= 2147483647.) return 2147483647.;
    if (f <= -2147483648.) return -2147483648.;
    return static_cast<double>(static_cast<t_atom_long>(f));
  }
  return static_cast<double>(INT32_MIN);
}

t_yol_err s_gridsize(t_jpatcher *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (!x || !attr || ac < 1 || !av) return YOL_ERR_GENERIC;
  double gx = grid_value(av);
  // A single number sets a square grid: "15" gives 15 by 15, while "20 10.9" gives 20 by 10. Atoms
  // after the second are ignored.
  double gy = ac > 1 ? grid_value(av + 1) : gx;
  jpatcher_setgridsize(x, gx, gy);
  return YOL_ERR_NONE;
}

t_yol_err s_toolbarvisible(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return YOL_ERR_GENERIC;
  x->p_toolbarvisible = static_cast<char>(atom_getlong(av));
  return YOL_ERR_NONE;
}

t_yol_err s_toolbarheight(t_jpatcher *x, t_object *, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return YOL_ERR_GENERIC;
  t_atom_long h = atom_getlong(av);
  // A negative height is stored as 0, so -10 and 0 have the same effect.
  x->p_toolbarheight = h < 0 ? 0 : h;
  return YOL_ERR_NONE;
}

// ---- Building the attribute table -------------------------------------------------------------------------

constexpr t_atom_long kReadOnly = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
// Adds a bar on reading by user messages to the two bars on setting. It is used for "pathname",
// which the program itself can still query.
constexpr t_atom_long kHiddenReadOnly = kReadOnly | ATTR_GET_OPAQUE_USER;

// Adds attributes to the class by chained calls. The property methods act on the attribute named
// by current, which add sets, so they have to follow the one, array or alias call they belong to.
// A new attribute started in between would receive them instead.
struct AttrBuilder {
  t_class *c;
  const char *current = nullptr;

  void add(t_object *attr) {
    if (!attr) return;
    auto *name = static_cast<t_symbol *>(object_method(attr, sym("getname")));
    // The name goes into the list after the class has accepted the attribute, so a refused one
    // does not appear in the listings.
    if (class_addattr(c, attr) == YOL_ERR_NONE && name) s_attrorder.push_back(name);
    // Keeps the symbol's own characters instead of a copy. Symbols live as long as the program, so
    // the pointer stays valid through the chain.
    current = name ? name->s_name : nullptr;
  }
  // One value at an offset (offset < 0: the attribute has its own getter and setter and no field).
  AttrBuilder &one(const char *name, const char *type, t_atom_long flags, Getter g, Setter s, t_ptr_int offset) {
    if (offset < 0 && !s) s = s_refused;
    add(attr_offset_new(name, gensym(type), flags, yol_method(g), yol_method(s),
                        offset < 0 ? 0 : offset));
    return *this;
  }
  // A fixed array of values at an offset.
  AttrBuilder &array(const char *name, const char *type, t_atom_long size, t_atom_long flags, Getter g, Setter s,
                     t_ptr_int offset) {
    // The same rule as in one(): offset -1 turns into 0 for the kernel, so a missing setter is
    // replaced by the refusing one.
    if (offset < 0 && !s) s = s_refused;
    add(attr_offset_array_new(name, gensym(type), size, flags, yol_method(g),
                              yol_method(s), 0, offset < 0 ? 0 : offset));
    return *this;
  }
  AttrBuilder &prop_sym(const char *prop, const char *value) {
    t_atom a;
    atom_setsym(&a, gensym(value));
    class_attr_addattr_atoms(c, current, prop, sym("symbol"), 0, 1, &a);
    return *this;
  }
  AttrBuilder &prop_long(const char *prop, t_atom_long value) {
    t_atom a;
    atom_setlong(&a, value);
    class_attr_addattr_atoms(c, current, prop, sym("long"), 0, 1, &a);
    return *this;
  }
  AttrBuilder &label(const char *t) { return prop_sym("label", t); }
  AttrBuilder &category(const char *t) { return prop_sym("category", t); }
  AttrBuilder &style(const char *t) { return prop_sym("style", t); }
  AttrBuilder &invisible() { return prop_long("invisible", 1); }
  AttrBuilder &save() { return prop_long("save", 1); }
  AttrBuilder &paint() { return prop_long("paint", 1); }
  // The items of a message text, each its own atom.
  AttrBuilder &enumvals(const char *text) {
    class_attr_addattr_parse(c, current, "enumvals", sym("atom"), 0, text);
    return *this;
  }
  // The default value, typed as the attribute reports its own type.
  AttrBuilder &defaultname(const char *text) {
    // The attribute is asked for its type so that the text is parsed to match. "1. 1. 1. 1." on a
    // float64 array becomes four doubles. The generic "atom" type is used if the attribute or its
    // type cannot be found.
    t_object *a = class_attr_get(c, gensym(current));
    auto *type = a ? static_cast<t_symbol *>(object_method(a, sym("gettype"))) : nullptr;
    class_attr_addattr_parse(c, current, "defaultname", type ? type : sym("atom"), 0, text);
    return *this;
  }
  // A clone of the attribute of the long name under a short name.
  AttrBuilder &alias(const char *shortname, const char *longname) {
    // The long name has to be registered already, otherwise there is nothing to clone and the call
    // does nothing.
    t_object *a = class_attr_get(c, gensym(longname));
    t_object *clone = a ? static_cast<t_object *>(object_clone(a)) : nullptr;
    if (!clone) return *this;
    // The rename has to come before add, which reads the name for the class, for the order list
    // and for current.
    object_method(clone, sym("setname"), gensym(shortname));
    add(clone);
    // add has made the clone current, so this property lands on the short name and points back to
    // the long one. For "fontname" it holds "default_fontname".
    return prop_sym("alias", longname);
  }
};

#define OFF(f) static_cast<t_ptr_int>(offsetof(t_jpatcher, f))

// The order of these statements is the order in which the names are listed later, so moving an
// entry changes what the listings return. An offset of -1 marks a value that is computed or
// reached by a call; entries with OFF read or write the field directly wherever getter or setter
// is null.
void add_attributes(t_class *c) {
  AttrBuilder b{c};
  b.one("box", "object", kReadOnly, nullptr, nullptr, OFF(p_box)).invisible();
  // s_unchanged reports success and leaves the field as it is, where s_refused would return an
  // error. The locked state is not altered through this attribute.
  b.one("locked", "char", kReadOnly, nullptr, s_unchanged, OFF(p_locked)).invisible();
  b.one("presentation", "char", 0, g_presentation, s_presentation, -1).invisible();
  b.one("openinpresentation", "char", 0, nullptr, nullptr, OFF(p_openinpresentation))
      .category("View").style("onoff").label("Open in Presentation");
  b.one("count", "long", kReadOnly, g_long<jpatcher_getcount>, nullptr, -1).invisible();
  b.one("fgcount", "long", kReadOnly, g_long<jpatcher_getfgcount>, nullptr, -1).invisible();
  b.one("bgcount", "long", kReadOnly, g_long<jpatcher_getbgcount>, nullptr, -1).invisible();
  b.one("numviews", "long", kReadOnly, g_long<jpatcher_getnumviews>, nullptr, -1).invisible();
  b.one("numwindowviews", "long", kReadOnly, g_long<jpatcher_getnumwindowviews>, nullptr, -1).invisible();
  b.one("firstobject", "object", kReadOnly, g_obj<jpatcher_getfirstobject>, nullptr, -1).invisible();
  b.one("lastobject", "object", kReadOnly, g_obj<jpatcher_getlastobject>, nullptr, -1).invisible();
  b.one("firstline", "object", kReadOnly, g_obj<jpatcher_getfirstline>, nullptr, -1).invisible();
  b.one("firstview", "object", kReadOnly, g_obj<jpatcher_getfirstview>, nullptr, -1).invisible();
  // Reading takes the symbol straight from the field, while setting goes through s_title, which
  // joins the atoms into one symbol first.
  b.one("title", "symbol", 0, nullptr, s_title, OFF(p_title)).label("Title");
  b.one("fulltitle", "symbol", kReadOnly, g_fulltitle, nullptr, -1).invisible();
  b.one("name", "symbol", kReadOnly, nullptr, nullptr, OFF(p_name)).invisible();
  // Reading goes through jpatcher_getfilename, but the setter is null and the offset real, so a
  // set writes p_filename directly.
  b.one("filename", "symbol", 0, g_sym<jpatcher_getfilename>, nullptr, OFF(p_filename)).invisible();
  b.one("filepath", "symbol", kReadOnly, g_sym<jpatcher_getfilepath>, nullptr, -1).label("File Path");
  b.one("savefilepath", "symbol", kReadOnly, jpatcher_attrgetsavefilepath, nullptr, -1).invisible();
  b.one("pathname", "symbol", kHiddenReadOnly, g_sym<jpatcher_getpathname>, nullptr, -1).invisible();
  b.one("fileversion", "long", 0, nullptr, nullptr, OFF(p_fileversion)).invisible();
  b.one("noedit", "char", kReadOnly, nullptr, nullptr, OFF(p_noedit)).invisible();
  b.one("collective", "object", kReadOnly, nullptr, nullptr, OFF(p_collective)).invisible();
  b.one("cansave", "char", kReadOnly, nullptr, nullptr, OFF(p_cansave)).invisible();
  b.one("dirty", "char", kReadOnly, nullptr, s_unchanged, OFF(p_dirty)).invisible();
  b.one("bglocked", "char", 0, nullptr, s_bglocked, OFF(p_bglocked)).invisible();
  b.one("savingdefault", "char", 0, nullptr, nullptr, OFF(p_savingdefault)).invisible();
  // Has no field of its own here: both directions go through the patcher's rectangle calls.
  // "defrect" and "openrect" below are plain arrays in the struct.
  b.array("rect", "float64", 4, 0, g_rect, s_rect, -1).invisible();
  b.array("defrect", "float64", 4, 0, nullptr, nullptr, OFF(p_defrect)).invisible();
  b.array("openrect", "float64", 4, 0, nullptr, nullptr, OFF(p_openrect))
      .category("View").style("rect").label("Fixed Initial Window Location");
  b.one("parentpatcher", "object", kReadOnly, g_obj<jpatcher_getparentpatcher>, nullptr, -1).invisible();
  b.one("toppatcher", "object", kReadOnly, g_obj<jpatcher_gettoppatcher>, nullptr, -1).invisible();
  b.one("yolclass", "object", kReadOnly, g_sym<jpatcher_getyolclass>, nullptr, -1).invisible();
  b.one("parentclass", "object", kReadOnly, g_parentclass, nullptr, -1).invisible();
  b.one("controller", "object", kReadOnly, nullptr, nullptr, OFF(p_controller)).invisible();
  b.array("bgcolor", "float64", 4, 0, nullptr, s_bgcolor, OFF(p_bgcolor))
      .category("Color").style("rgba").label("Background Color").defaultname("1. 1. 1. 1.");
  b.array("editing_bgcolor", "float64", 4, 0, nullptr, s_colour, OFF(p_editing_bgcolor))
      .category("Color").style("rgba").label("Unlocked Background Color").defaultname("1. 1. 1. 1.");
  b.array("edit_framecolor", "float64", 4, 0, nullptr, s_colour, OFF(p_edit_framecolor))
      .category("Color").style("rgba").label("Text Editing Frame Color").defaultname("0.294 0. 0.509 0.15");
  b.array("default_plcolor", "float64", 4, 0, nullptr, s_colour, OFF(p_default_plcolor))
      .category("Color").style("rgba").label("Default Patchline Color").defaultname("0. 0. 0. 1.").invisible();
  b.array("default_sigplcolor", "float64", 4, 0, nullptr, s_colour, OFF(p_default_sigplcolor))
      .category("Color").style("rgba").label("Default Signal Patchline Color").defaultname("0.854 1. 0.514 1.")
      .invisible();
  b.array("default_matrixplcolor", "float64", 4, 0, nullptr, s_colour, OFF(p_default_matrixplcolor))
      .category("Color").style("rgba").label("Default Matrix Patchline Color").defaultname("0.5 0.9 .5 1.")
      .invisible();
  b.array("locked_iocolor", "float64", 4, 0, nullptr, s_colour, OFF(p_locked_iocolor))
      .category("Color").style("rgba").label("Locked Inlet Outlet Color").defaultname(".45 .45 .45 1.").invisible();
  b.array("unlocked_iocolor", "float64", 4, 0, nullptr, s_colour, OFF(p_unlocked_iocolor))
      .category("Color").style("rgba").label("Unlocked Inlet Outlet Color").defaultname(".33 .33 .33 1.")
      .invisible();
  // The default repeats the starting value of g_jpatcher_boguscolor, which g_boguscolor and
  // s_boguscolor read and write.
  b.array("boguscolor", "float64", 4, 0, g_boguscolor, s_boguscolor, -1)
      .category("Color").style("rgba").label("Bogus Object Color").defaultname("0.73 0.62 0.52 0.35").invisible();
  b.array("gridsize", "float64", 2, 0, nullptr, s_gridsize, OFF(p_gridsize)).category("Editing").label("Grid Size");
  // With style "enumindex" the stored number is the position in the list: 0 is default, 1 off and
  // 2 on. Reordering the words would change the meaning of values already saved.
  b.one("gridonopen", "char", 0, nullptr, nullptr, OFF(p_gridonopen))
      .category("View").style("enumindex").enumvals("default off on").label("Show Grid on Open");
  b.one("gridsnaponopen", "char", 0, nullptr, nullptr, OFF(p_gridsnaponopen))
      .category("View").style("enumindex").enumvals("default off on").label("Snap to Grid on Open");
  b.one("imprint", "char", 0, nullptr, nullptr, OFF(p_imprint))
      .category("Editing").style("onoff").label("Save Default-Valued Object Attributes");
  b.one("defaultfocusbox", "symbol", 0, nullptr, nullptr, OFF(p_defaultfocusbox))
      .label("Default Focus Box").style("text_onesymbol").category("View");
  b.one("enablehscroll", "char", 0, nullptr, nullptr, OFF(p_enablehscroll))
      .category("View").style("onoff").label("Show Horizontal Scrollbar");
  b.one("enablevscroll", "char", 0, nullptr, nullptr, OFF(p_enablevscroll))
      .category("View").style("onoff").label("Show Vertical Scrollbar");
  b.one("boxanimatetime", "long", 0, nullptr, nullptr, OFF(p_boxanimatetime))
      .category("Editing").label("Box Animate Time");
  b.one("default_fontname", "symbol", 0, nullptr, nullptr, OFF(p_default_fontname))
      .save().paint().style("font").label("Default Font Name").category("Font");
  // The alias is made after the long name has its properties, since the clone is taken from the
  // attribute as it stands at this point. The same holds for the two aliases below.
  b.alias("fontname", "default_fontname");
  // The value is an index again: 0 regular, 1 bold, 2 italic, 3 bold italic.
  b.one("default_fontface", "long", 0, nullptr, nullptr, OFF(p_default_fontface))
      .save().paint().style("enumindex").enumvals("regular bold italic \"bold italic\"")
      .label("Default Font Style").category("Font");
  b.alias("fontface", "default_fontface");
  // Style "enum" instead of "enumindex": the listed sizes are the values themselves, so choosing
  // 12 stores 12 and not its position.
  b.one("default_fontsize", "float64", 0, nullptr, nullptr, OFF(p_default_fontsize))
      .save().paint().style("enum").enumvals("8 9 10 11 12 13 14 16 18 20 24 30 36 48 64 72")
      .label("Default Font Size").category("Font");
  b.alias("fontsize", "default_fontsize");
  b.one("toolbarvisible", "char", 0, nullptr, s_toolbarvisible, OFF(p_toolbarvisible))
      .style("onoff").label("Show Toolbar on Open").category("View");
  b.one("toolbarheight", "long", 0, nullptr, s_toolbarheight, OFF(p_toolbarheight))
      .label("Toolbar height").category("View").invisible();
  b.one("toolbarid", "symbol", 0, nullptr, nullptr, OFF(p_toolbarid)).label("Toolbar ID").category("View").invisible();
  b.one("importing", "char", 0, nullptr, nullptr, OFF(p_importing)).invisible();
  b.one("inlettargetwidth", "float64", 0, nullptr, nullptr, OFF(p_inlettargetwidth))
      .paint().label("Inlet/Outlet Width").invisible();
  b.one("inletscaleratio", "float64", 0, nullptr, nullptr, OFF(p_inletscaleratio))
      .paint().label("Inlet/Outlet Scale Ratio").invisible();
  b.one("inletinset", "float64", 0, nullptr, nullptr, OFF(p_inletinset)).paint().label("Inlet/Outlet Inset").invisible();
  b.one("globalpatchername", "symbol", 0, nullptr, nullptr, OFF(p_globalpatchername))
      .save().label("Global Patcher Name");
}

#undef OFF

// ---- Messages served here ---------------------------------------------------------------------------------

void m_nothing(t_jpatcher *) {}
void m_snaptogrid_notify(t_jpatcher *x) { jpatcher_patchernotify(x, sym("snaptogrid")); }
void m_clean(t_jpatcher *x) { object_attr_setchar(x, sym("dirty"), 0); }
// Goes to the same call as the "bglocked" attribute, so message and attribute cannot drift apart.
void m_setbglock(t_jpatcher *x, t_atom_long v) { jpatcher_setbglocked(x, v); }
// Stands in for "origin" until a function is installed: the two numbers are accepted and dropped.
void m_origin(t_jpatcher *, t_atom_long, t_atom_long) {}
void *m_getnthview(t_jpatcher *x, t_atom_long n) { return jpatcher_getnthview(x, n); }
// Fallback for "pop". The message is declared A_DEFLONG, so leaving out the argument gives show =
// 0.
void *m_pop_least(t_jpatcher *x, t_atom_long show) { return jpatcher_pop_least(x, show); }
// Answers through the pointer argument instead of a return value. Together with m_setnextloadbang
// it reads and writes the link p_nextloadbang until other functions are installed for the two
// messages.
void m_getnextloadbang(t_jpatcher *x, t_object **next) {
  if (next) *next = reinterpret_cast<t_object *>(x->p_nextloadbang);
}
void m_setnextloadbang(t_jpatcher *x, t_object *next) { x->p_nextloadbang = reinterpret_cast<t_jpatcher *>(next); }

// The class's attribute names in registration order, then the instance attributes it lacks.
t_yol_err m_attr_getnames(t_jpatcher *x, t_atom_long *argc, t_symbol ***argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  // Works on a copy, so names found on one instance do not enter the class-wide list.
  std::vector<t_symbol *> names = s_attrorder;
  t_object *t = nullptr;
  // Attributes added to a single object are kept in a hash table in its obex under "attributes".
  // An object without such a table gets the class names alone.
  if (object_obex_lookup(x, sym("attributes"), &t) == YOL_ERR_NONE && t) {
    t_atom_long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(reinterpret_cast<t_hashtab *>(t), &n, &keys);
    // An instance attribute may carry the name of a class attribute. Those are skipped, since the
    // name is in the list already and would come out twice.
    for (t_atom_long i = 0; i < n; ++i)
      if (!class_attr_get(g_jpatcher_class, keys[i])) names.push_back(keys[i]);
    // hashtab_getkeys allocates the key array for the caller, so it has to be released here. The
    // symbols in it live on.
    if (keys) sysmem_freeptr(keys);
  }
  *argc = static_cast<t_atom_long>(names.size());
  *argv = nullptr;
  // No names counts as success with a count of 0 and a null array, and so avoids an allocation of
  // zero bytes.
  if (names.empty()) return YOL_ERR_NONE;
  *argv = static_cast<t_symbol **>(sysmem_newptr(sizeof(t_symbol *) * names.size()));
  if (!*argv) {
    *argc = 0;
    // The count is reset before this return, so a caller that looks at the count alone does not
    // walk a null array.
    return YOL_ERR_OUT_OF_MEM;
  }
  std::memcpy(*argv, names.data(), sizeof(t_symbol *) * names.size());
  return YOL_ERR_NONE;
}

// ---- Forwarded messages -------------------------------------------------------------------------------------

struct Forward {
  const char *selector;
  int type;          // the declared argument type (A_NOTHING for none)
  int type2;         // a second declared type, or A_NOTHING
  method fallback;   // what runs while nothing is installed, or null
  method installed;  // set by jpatcher_setmessage
};

// These macros write the usual rows: one argument type, two types, or one type with a fallback.
// "origin" needs two types and a fallback, so its row is spelled out in the table.
#define FWD(sel, t) {sel, t, A_NOTHING, nullptr, nullptr}
#define FWD2(sel, t, u) {sel, t, u, nullptr, nullptr}
#define FWDF(sel, t, f) {sel, t, A_NOTHING, yol_method(f), nullptr}

// Every message whose behaviour lives elsewhere, in the class's order. Own messages are marked
// with a null selector position in kOrder below.
Forward s_forward[] = {
    FWD("noedit", A_CANT), FWD("imbed", A_CANT), FWD("allowmod", A_CANT), FWD("moveboxes", A_GIMME),
    FWD("sizeboxes", A_GIMME), FWD("script", A_GIMME), FWD("write", A_NOTHING), FWD("writeas", A_NOTHING),
    FWD("dispose", A_NOTHING), FWD("patcher", A_GIMME), FWD("p", A_GIMME), FWD("frontcoll", A_CANT),
    FWD("wclose", A_NOTHING), FWD("path", A_NOTHING), FWD("fullscreen", A_LONG), FWD("topmost", A_LONG),
    FWD("savewindow", A_CANT), FWDF("getnextloadbang", A_CANT, m_getnextloadbang),
    FWDF("setnextloadbang", A_CANT, m_setnextloadbang), FWD("loadbang", A_NOTHING), FWD("closebang", A_NOTHING),
    FWD("filename", A_CANT), FWD("brgb", A_GIMME), FWD("brgba", A_GIMME), FWD("newobject", A_GIMMEBACK),
    FWD("newpatchline", A_GIMMEBACK), FWD("connect", A_GIMME), FWD("disconnect", A_GIMME), FWD("remove", A_GIMME),
    FWD("replace", A_GIMME), FWD("deleteobj", A_CANT), FWD("grabfocus", A_GIMME), FWD("mousedoubleclick", A_CANT),
    FWD("dblclick", A_CANT), FWD("bringtofront", A_GIMME), FWD("sendtoback", A_GIMME),
    FWD("bringforward", A_GIMME), FWD("sendbackward", A_GIMME), FWD("includebg", A_GIMME),
    FWD("excludebg", A_GIMME), FWD("appendtodictionary", A_CANT), FWD("vis", A_CANT), FWD("ownervis", A_CANT),
    FWD("front", A_NOTHING), FWD("frontnocheck", A_NOTHING), FWD("scale", A_CANT), FWD("scalefonts", A_FLOAT),
    FWD("button", A_GIMME), FWD("toggle", A_GIMME), FWD("slider", A_GIMME), FWD("message", A_GIMME),
    FWD("newobj", A_GIMME), FWD("newex", A_GIMME), FWD("comment", A_GIMME), FWD("number", A_GIMME),
    FWD("flonum", A_GIMME), FWD("inlet", A_GIMME), FWD("outlet", A_GIMME), FWD("user", A_GIMME),
    FWD("bpatcher", A_GIMME), FWD("vpicture", A_GIMME), FWD("preset", A_GIMME), FWD("objectname", A_GIMME),
    FWD("window", A_GIMME), FWD("hidden", A_GIMME), FWD("fasten", A_GIMME), FWDF("pop", A_DEFLONG, m_pop_least),
    FWD("lcolor", A_LONG), FWD("getlinecount", A_NOTHING), FWD("background", A_NOTHING),
    {"origin", A_LONG, A_LONG, yol_method(m_origin), nullptr}, FWD("noclick", A_NOTHING),
    FWD("dumpboxes", A_CANT), FWD("iterate", A_CANT), FWD("traverse", A_CANT), FWD("traverseunique", A_CANT),
    FWD("traverseclear", A_CANT), FWD("getparent", A_CANT), FWD("getvnewobj", A_CANT), FWD("getname", A_CANT),
    FWD("getcompiledflag", A_CANT), FWD("setcompiledflag", A_CANT), FWD("getfreed", A_CANT),
    FWD("getlocked", A_CANT), FWD("getvnewobjparent", A_CANT), FWD("getassoc", A_CANT), FWD("setassoc", A_CANT),
    FWD("subpatcher", A_CANT), FWD("extension", A_CANT), FWD("acceptsdrag", A_CANT), FWD("dragenter", A_CANT),
    FWD("dragmove", A_CANT), FWD("dragexit", A_CANT), FWD("dragdrop", A_CANT), FWD("notify", A_CANT),
    FWD("getboxnames", A_CANT), FWD("pupdate", A_CANT), FWD("setclass", A_CANT), FWD("addpvar", A_CANT),
    FWD("deletepvar", A_CANT), FWD("makeview", A_CANT), FWD("inspector_rect", A_CANT),
    FWD("inspector_color", A_CANT), FWD("inspector_title", A_CANT), FWD("inspector_customize", A_CANT),
    FWD("inspector_fontattr", A_CANT), FWD("contextmenu", A_CANT), FWD("setrock", A_CANT), FWD("find", A_CANT),
    FWD2("offset", A_LONG, A_LONG), FWD("border", A_LONG), FWD("openoriginal", A_CANT),
    FWD("listfiles", A_NOTHING), FWD("helpname", A_NOTHING), FWD("selectbox", A_GIMME),
    FWD("drag_attr_dollarargs", A_CANT), FWD("drag_attr_values", A_CANT), FWD("drag_patcher_abstraction", A_CANT),
    FWD("drag_patcher_subpatcher", A_CANT), FWD("drag_patcher_insert", A_CANT),
    FWD("drag_patcher_bpatcher", A_CANT), FWD("drag_patcher_open", A_CANT), FWD("drag_object_new", A_CANT),
    FWD("drag_prototype", A_CANT), FWD("drag_clipping_patcher", A_CANT), FWD("drag_cliping_bpatcher", A_CANT),
    FWD("drag_clipping_open", A_CANT), FWD("drag_file_message", A_CANT), FWD("drag_image_fpic", A_CANT),
    FWD("drag_image_embedded", A_CANT), FWD("drag_audiofile_sfplay", A_CANT),
    FWD("drag_audiofile_buffer", A_CANT), FWD("drag_audioplugin_vst", A_CANT), FWD("drag_movie_imovie", A_CANT),
    FWD("drag_movie_qtmovie", A_CANT), FWD("drag_javascript_jsui", A_CANT), FWD("drag_javascript_js", A_CANT),
    FWD("drag_text_text", A_CANT), FWD("drag_shader_shader", A_CANT), FWD("drag_shader_slab", A_CANT),
    FWD("drag_webpage_jweb", A_CANT), FWD("drag_folder_umenu", A_CANT), FWD("drag_folder_folder", A_CANT),
};

#undef FWD
#undef FWD2
#undef FWDF

// Sizes the entry and symbol arrays as well as the generated functions, so a row added to
// s_forward gets its entry and symbol without further changes.
constexpr size_t kForwardCount = sizeof s_forward / sizeof *s_forward;

// The entry of forwarded message I: the caller's words and doubles go on to the installed
// function in the same places (the rule of the kernel's calls by selector).
template <size_t I>
YOL_CALL_BY_SELECTOR void *forward_entry(void *x, void *w0, void *w1, void *w2, void *w3, void *w4, void *w5, void *w6, void *w7,
                    void *w8, void *w9, void *w10, void *w11, void *w12, void *w13, void *w14, void *w15, double d0,
                    double d1, double d2, double d3, double d4, double d5, double d6, double d7) {
  // The target is looked up at each call, not when the class is built, so a function set by
  // jpatcher_setmessage takes effect with the next message. An installed function takes precedence
  // over the fallback.
  method f = s_forward[I].installed ? s_forward[I].installed : s_forward[I].fallback;
  // A message with neither target is accepted quietly and returns null. The sender gets no error.
  if (!f) return nullptr;
  using Fn = void *(*)(void *, YOL_WORDCALL_PARAMS);
  // The step through void (*)(void) is the generic function pointer type that compilers accept in
  // such casts without a mismatch warning. The call itself passes on the receiver, sixteen words
  // and eight doubles unchanged, and the target picks up those it declares.
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(f))(x, w0, w1, w2, w3, w4, w5, w6, w7, w8, w9, w10,
                                                                    w11, w12, w13, w14, w15, d0, d1, d2, d3, d4, d5,
                                                                    d6, d7);
}

// A class method is not told which selector called it, so there is one function per row with the
// row number built in. Element i of the result leads to s_forward[i].
template <size_t... I>
std::array<method, sizeof...(I)> make_entries(std::index_sequence<I...>) {
  return {yol_method(&forward_entry<I>)...};
}

// Built at the first call and kept from then on. The position is the link between this array,
// forward_symbols and s_forward, so the three have to stay in the same order.
const std::array<method, kForwardCount> &forward_entries() {
  static const std::array<method, kForwardCount> entries = make_entries(std::make_index_sequence<kForwardCount>{});
  return entries;
}

// The table's selectors as symbols, interned once (symbols live as long as the program): a search
// compares addresses.
const std::array<t_symbol *, kForwardCount> &forward_symbols() {
  static const std::array<t_symbol *, kForwardCount> symbols = [] {
    std::array<t_symbol *, kForwardCount> a{};
    // Runs at the first search and not while the program loads, so gensym is not called during
    // static initialisation.
    for (size_t i = 0; i < kForwardCount; ++i) a[i] = gensym(s_forward[i].selector);
    return a;
  }();
  return symbols;
}

// Returns the row for a selector, or null for a null or unknown symbol. The pointer leads into
// s_forward itself, so jpatcher_setmessage can write through it. If a selector stood twice, the
// first row would win.
Forward *find_forward(t_symbol *s) {
  if (!s) return nullptr;
  const std::array<t_symbol *, kForwardCount> &symbols = forward_symbols();
  for (size_t i = 0; i < kForwardCount; ++i)
    if (symbols[i] == s) return &s_forward[i];
  return nullptr;
}

void add_forward(t_class *c, const char *selector) {
  Forward *f = find_forward(gensym(selector));
  // A selector that has no row is passed over without a word, so a misspelt name in the lists
  // below leaves the message out of the class.
  if (!f) return;
  // The distance from the start of the table is the row number, which picks the matching entry
  // function.
  size_t i = static_cast<size_t>(f - s_forward);
  // The argument types form a list ended by 0, so the number of types decides the form of the
  // call. "origin" passes A_LONG, A_LONG, 0, "fullscreen" passes A_LONG, 0, and "write" just the
  // 0.
  if (f->type2 != A_NOTHING)
    class_addmethod(c, forward_entries()[i], selector, f->type, f->type2, 0);
  else if (f->type != A_NOTHING)
    class_addmethod(c, forward_entries()[i], selector, f->type, 0);
  else
    class_addmethod(c, forward_entries()[i], selector, 0);
}

// Registers the messages in the class's order: own ones directly, the others forwarded.
void add_messages(t_class *c) {
  // Has to stay ahead of the sticky call below, or this message would be marked undocumented as
  // well.
  add_forward(c, "noedit");
  t_atom one;
  atom_setlong(&one, 1);
  // From here on the methods added receive an "undocumented" attribute of value 1, until
  // class_sticky_clear ends it. Moving a registration across either call changes its marking.
  class_sticky(c, sym("sticky_method"), sym("undocumented"),
               attribute_new_atoms("undocumented", sym("long"), 0, 1, &one));
  class_addmethod(c, yol_method(m_nothing), "assist", A_CANT, 0);
  for (const char *s : {"imbed", "allowmod", "moveboxes", "sizeboxes"}) add_forward(c, s);
  class_addmethod(c, yol_method(m_snaptogrid_notify), "snaptogrid_notify", A_CANT, 0);
  add_forward(c, "script");
  class_addmethod(c, yol_method(jpatcher_dirty), "dirty", 0);
  class_addmethod(c, yol_method(m_clean), "clean", 0);
  // The sequence in these lists is the order of registration, whatever the order of rows in
  // s_forward. Outside the "drag_" group, a new row there becomes a message when its selector is
  // also named in this function.
  for (const char *s : {"write", "writeas", "dispose", "patcher", "p", "frontcoll", "wclose", "path", "fullscreen",
                        "topmost", "savewindow", "getnextloadbang", "setnextloadbang", "loadbang", "closebang",
                        "filename", "brgb", "brgba", "newobject", "newpatchline", "connect", "disconnect", "remove",
                        "replace", "deleteobj", "grabfocus", "mousedoubleclick", "dblclick", "bringtofront",
                        "sendtoback", "bringforward", "sendbackward", "includebg", "excludebg", "appendtodictionary",
                        "vis", "ownervis", "front", "frontnocheck", "scale", "scalefonts", "button", "toggle",
                        "slider", "message", "newobj", "newex", "comment", "number", "flonum", "inlet", "outlet",
                        "user", "bpatcher", "vpicture", "preset", "objectname", "window", "hidden", "fasten", "pop",
                        "lcolor", "getlinecount", "background", "origin", "noclick"})
    add_forward(c, s);
  class_addmethod(c, yol_method(m_setbglock), "setbglock", A_LONG, 0);
  for (const char *s : {"dumpboxes", "iterate", "traverse", "traverseunique", "traverseclear", "getparent",
                        "getvnewobj", "getname", "getcompiledflag", "setcompiledflag", "getfreed", "getlocked",
                        "getvnewobjparent", "getassoc", "setassoc", "subpatcher"})
    add_forward(c, s);
  // Registered as A_CANT, so it is called from code with a ready symbol. Setting the "title"
  // attribute takes atoms and reaches the same function through s_title.
  class_addmethod(c, yol_method(jpatcher_settitle), "settitle", A_CANT, 0);
  for (const char *s : {"extension", "acceptsdrag", "dragenter", "dragmove", "dragexit", "dragdrop", "notify"})
    add_forward(c, s);
  class_addmethod(c, yol_method(jpatcher_patchernotify), "patchernotify", A_CANT, 0);
  class_addmethod(c, yol_method(jpatcher_linefromobjects), "linefromobjects", A_CANT, 0);
  add_forward(c, "getboxnames");
  class_addmethod(c, yol_method(jpatcher_getnamedbox), "getnamedbox", A_CANT, 0);
  for (const char *s : {"pupdate", "setclass", "addpvar", "deletepvar", "makeview", "inspector_rect",
                        "inspector_color", "inspector_title", "inspector_customize", "inspector_fontattr",
                        "contextmenu", "setrock", "find", "offset", "border", "openoriginal", "listfiles", "helpname"})
    add_forward(c, s);
  class_addmethod(c, yol_method(m_getnthview), "getnthview", 0);
  add_forward(c, "selectbox");
  // These are taken in table order, so new "drag_" rows are picked up without being named here.
  // The underscore is part of the test: "dragenter" and "dragmove" do not match and are registered
  // by name above.
  for (const Forward &f : s_forward)
    if (std::strncmp(f.selector, "drag_", 5) == 0) add_forward(c, f.selector);
  // Passing null in place of a name ends all the sticky attributes for methods, so "attr_getnames"
  // below is added unmarked.
  class_sticky_clear(c, sym("sticky_method"), nullptr);
  // The kernel's attribute listing asks the class for the names in registration order.
  class_addmethod(c, yol_method(m_attr_getnames), "attr_getnames", A_CANT, 0);
}

// Runs at quit, and is installed by jpatcher_initclass when the name table could be created. The
// open parameter list matches the general method type.
void free_nametable(void *, ...) {
  release(g_jpatcher_nametable, object_free);
}

}  // namespace

YOL_BEGIN_C

t_class *jpatcher_class(void) { return g_jpatcher_class; }

// Lends the internal list instead of copying it: the caller must not free it or hold on to it
// across a rebuild of the list. Passing null for names asks for the count alone. The names of
// instance attributes are not included, unlike in m_attr_getnames.
t_atom_long jpatcher_getattrorder(t_symbol ***names) {
  if (names) *names = s_attrorder.empty() ? nullptr : s_attrorder.data();
  return static_cast<t_atom_long>(s_attrorder.size());
}

// May be called before the class exists, since the table is static and needs no class. The
// function serves all patchers. Passing null removes it and brings back the row's fallback, if it
// has one. An unknown selector is an error and changes nothing.
t_yol_err jpatcher_setmessage(const char *selector, method fn) {
  Forward *f = selector ? find_forward(gensym(selector)) : nullptr;
  if (!f) return YOL_ERR_GENERIC;
  f->installed = fn;
  return YOL_ERR_NONE;
}

// Reports the installed function and not the fallback, so null may mean an unknown selector or one
// with nothing installed. "pop" gives null at first although it is served by m_pop_least.
method jpatcher_getmessage(t_symbol *selector) {
  Forward *f = find_forward(selector);
  return f ? f->installed : nullptr;
}

// Has external linkage and so checks its pointers itself, unlike the getters above that are
// reached through the attribute table.
t_yol_err jpatcher_attrgetsavefilepath(t_jpatcher *x, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!x || !argc || !argv) return YOL_ERR_INVALID_PTR;
  return get_sym(jpatcher_getsavefilepath(x), argc, argv);
}

void jpatcher_initclass(void) {
  // Makes repeated calls do nothing once the class stands. If class_new fails the global stays
  // null, and a later call tries again from the start.
  if (g_jpatcher_class) return;
  jpatchercontroller_initclass();
  t_class *c = class_new("jpatcher", yol_method(jpatcher_new), yol_method(jpatcher_free),
                         sizeof(t_jpatcher), nullptr, A_GIMME, 0);
  if (!c) return;
  // Tells the class where in the struct an object keeps its obex. The lookup of instance
  // attributes in m_attr_getnames relies on it, and it is set before attributes and messages are
  // added.
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_jpatcher, p_obex)));
  // The builder appends, so the list has to be empty before a build, or names could stand in it
  // twice.
  s_attrorder.clear();
  add_attributes(c);
  add_messages(c);
  class_register(CLASS_NOBOX, c);
  // Set after registration, so jpatcher_class gives either null or a class with its attributes and
  // messages in place.
  g_jpatcher_class = c;

  g_jpatcher_nametable = hashtab_new(0);
  if (g_jpatcher_nametable) {
    // The table holds references and does not own its entries, so freeing it at quit leaves the
    // stored objects alone.
    hashtab_flags(g_jpatcher_nametable, CONTAINER_FLAG_REF);
    // Registered under a fixed name, so other code can find the table by that name without the
    // global. The name must stay the same for such lookups to work.
    object_register(CLASS_NOBOX, gensym("__pattr_marker_tab"), g_jpatcher_nametable);
    quittask_install(yol_method(free_nametable), nullptr);
  }
  // The argument is the number of slots, and the 0 above leaves that to the default. The entries
  // here are references as well.
  g_jpatcher_idtable = hashtab_new(197);
  if (g_jpatcher_idtable) hashtab_flags(g_jpatcher_idtable, CONTAINER_FLAG_REF);
}

// A second name for the same step. The guard in jpatcher_initclass lets both be called in either
// order with one class as the result.
void jpatcher_classinit(void) { jpatcher_initclass(); }

YOL_END_C
