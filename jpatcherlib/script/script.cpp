// The patcher's "script" message: a patch building, naming, connecting, moving and freeing boxes
// of its own patcher by their scripting names (the commands are listed in jpatcher_script.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "obj/mess_internal.h"
#include "patcher/jpatcher_index.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_file.h"
#include "yol/jpatcher_script.h"

namespace {

t_symbol *sym(const char *s) { return gensym(s); }
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }

bool is_sym(const t_atom *a) { return atom_gettype(a) == A_SYM; }
bool is_long(const t_atom *a) { return atom_gettype(a) == A_LONG; }
bool is_float(const t_atom *a) { return atom_gettype(a) == A_FLOAT; }

// The arguments after the command, with the patcher and the hidden modifier.
struct Cmd {
  // The atoms in argv stay the caller's; a Cmd borrows them for the length of one command.
  t_object *p;
  bool hidden;
  t_atom_long argc;
  t_atom *argv;

  // True when the first atoms have exactly these types ('s' symbol, 'l' long).
  bool fits(const char *types) const {
    // Checks a prefix: too few atoms fail, extra ones are allowed. A float does not pass as 'l'.
    // The accessors below do no bounds check, so commands call this before they read an argument.
    t_atom_long i = 0;
    for (; types[i]; ++i) {
      if (i >= argc) return false;
      if (types[i] == 's' && !is_sym(argv + i)) return false;
      if (types[i] == 'l' && !is_long(argv + i)) return false;
    }
    return true;
  }
  t_symbol *s(t_atom_long i) const { return atom_getsym(argv + i); }
  t_atom_long l(t_atom_long i) const { return atom_getlong(argv + i); }
  // Looks up the exact name in this patcher; paths and instance suffixes are not resolved here.
  t_object *box(t_atom_long i) const { return jpatcher_getnamedbox(P(p), s(i)); }
};

// The atoms as text; false when they do not convert.
bool atoms_text(t_atom_long argc, t_atom *argv, std::string *out) {
  // atom_gettext allocates the buffer, so it is copied into *out and freed at once.
  char *text = nullptr;
  t_ptr_size size = 0;
  if (atom_gettext(argc, argv, &size, &text, 0) != YOL_ERR_NONE || !text) return false;
  *out = text;
  sysmem_freeptr(text);
  return true;
}

// Whether what a message answered is an object it made: a box of the patcher or the newest object
// the kernel recorded. The answer is only compared, never read: a method that answers nothing
// leaves any value behind, which may point anywhere.
bool made_object(t_object *patcher, void *r, t_object *newest) {
  // r must not be null here: if nothing was recorded, newest is null too and the two would compare
  // equal. cmd_new returns before this call in that case.
  return r == newest || jpatcher_hasbox(P(patcher), r);
}

t_outlet *box_outlet(t_object *box, t_atom_long n) {
  return static_cast<t_outlet *>(jbox_getoutlet(reinterpret_cast<t_jbox *>(box), static_cast<t_atom_long>(n)));
}

// ---- Creation ------------------------------------------------------------------------------------

void cmd_new(const Cmd &c) {
  // Arguments are the name, then a message to the patcher with its own arguments: "new foo newex
  // 10 20" sends "newex 10 20" and names the answer foo.
  if (!c.fits("ss")) return;
  t_jpatcher *x = P(c.p);
  t_symbol *name = c.s(0);
  t_symbol *pound_p = sym("#P");
  // Creating an object can run code that creates others, so the three pieces of global and patcher
  // state are saved here and put back after the message.
  void *savedp = pound_p->s_thing;
  t_object *savednewest = g_yol_newest;
  t_atom_long savedhide = x->p_hidenewboxes;
  pound_p->s_thing = reinterpret_cast<t_object *>(c.p);
  // Cleared so that an object recorded before this command cannot pass for the one made now.
  g_yol_newest = nullptr;
  // Without the modifier the patcher's current setting stays in force rather than being set to 0.
  if (c.hidden) x->p_hidenewboxes = 1;
  void *r = typedmess(c.p, c.s(1), c.argc - 2, c.argv + 2);
  // Must be read before the saved value is put back below.
  t_object *const newest = g_yol_newest;
  x->p_hidenewboxes = savedhide;
  g_yol_newest = savednewest;
  pound_p->s_thing = static_cast<t_object *>(savedp);
  if (!r) return;
  if (made_object(c.p, r, newest))
    jpatcher_forceboxname(c.p, static_cast<t_object *>(r), name);
  else
    error("instantiating object via scripting: name=%s", name->s_name);
}

void cmd_newobject(const Cmd &c) {
  if (!c.fits("s")) return;
  std::string text;
  // The atoms are joined into one string because the call below takes the box description as text.
  if (!atoms_text(c.argc, c.argv, &text)) return;
  newobject_fromboxtext(c.p, text.c_str());
}

// Builds an attribute string from a name, an optional position and an optional object text.
// "newdefault osc 20 30 cycle~ 440" becomes: @yolclass newobj @varname osc @hidden 0
// @patching_position 20.000000 30.000000 @text "cycle~ 440".
void cmd_newdefault(const Cmd &c) {
  if (!c.fits("s")) return;
  constexpr size_t kMax = 4095;
  t_atom_long i = 1;
  bool haspos = false;
  double px = 0, py = 0;
  if (i < c.argc && (is_long(c.argv + i) || is_float(c.argv + i))) {
    // A position needs two numbers of the same type: 20 30 and 20. 30. pass, while a lone 20 or
    // the mix 20 30. makes no box.
    if (i + 1 >= c.argc || atom_gettype(c.argv + i) != atom_gettype(c.argv + i + 1)) return;
    haspos = true;
    px = atom_getfloat(c.argv + i);
    py = atom_getfloat(c.argv + i + 1);
    i += 2;
  }
  // The object text has to start with a symbol, its class; with no text at all the @text part is
  // left out.
  if (i < c.argc && !is_sym(c.argv + i)) return;
  std::string text = "@yolclass newobj @varname ";
  text += c.s(0)->s_name;
  text += c.hidden ? " @hidden 1" : " @hidden 0";
  if (haspos) {
    char buf[128];
    std::snprintf(buf, sizeof buf, " @patching_position %f %f", px, py);
    text += buf;
  }
  if (i < c.argc) {
    std::string cls;
    if (!atoms_text(c.argc - i, c.argv + i, &cls)) return;
    text += " @text \"";
    for (char ch : cls) {
      // An unescaped quote would end the quoted @text value early.
      if (ch == '"') text += '\\';
      text += ch;
    }
    text += '"';
  }
  if (text.size() > kMax) text.resize(kMax);
  // The text goes in as an argument, not as the format, so a percent sign in it stays literal.
  newobject_sprintf(c.p, "%s", text.c_str());
}

void cmd_class(const Cmd &c) {
  if (!c.fits("ss")) return;
  // The name is split off and everything after it, class and arguments, must equal the text of the
  // box.
  if (t_object *box = jpatcher_classintobox(c.p, c.argc - 1, c.argv + 1)) jpatcher_forceboxname(c.p, box, c.s(0));
}

void cmd_nth(const Cmd &c) {
  if (!c.fits("ssl")) return;
  // Two atoms, class and number, are passed on; anything after them is ignored.
  if (t_object *box = jpatcher_nthintobox(c.p, 2, c.argv + 1)) jpatcher_forceboxname(c.p, box, c.s(0));
}

// Replaces the box by a new object of the class: the new one is made by the patcher's message, its
// description taken and the new box freed; the patcher's "replace" rebuilds the old box from it.
void cmd_replace(const Cmd &c) {
  if (!c.fits("ss")) return;
  t_object *old = c.box(0);
  if (!old) return;
  // Logging has to start before the message, since the new box is taken from the log and not from
  // the message's answer.
  jpatcher_beginlognewobjects(c.p);
  typedmess(c.p, c.s(1), c.argc - 2, c.argv + 2);
  t_atom_long n = 0;
  t_atom *made = nullptr;
  // When nothing was made the old box stays as it was. Of several new objects the first is used.
  if (jpatcher_getnewobjects(c.p, &n, &made) == YOL_ERR_NONE && n > 0) {
    auto *fresh = static_cast<t_object *>(atom_getobj(made));
    if (fresh && fresh != old) {
      // The name leaves the old box before the new one gets it, and before the description is
      // taken, as the description is all that outlives the new box.
      jpatcher_deleteboxname(c.p, old);
      jpatcher_forceboxname(c.p, fresh, c.s(0));
      t_dictionary *d = dictionary_new();
      t_atom one;
      atom_setobj(&one, fresh);
      if (d) jpatcher_appendboxestodictionary(c.p, d, 1, &one);
      // Freed once described, so the patcher no longer holds it when the old box is rebuilt.
      jpatcher_deleteobj(c.p, fresh);
      if (d) {
        t_atom av[2];
        atom_setobj(av, d);
        atom_setobj(av + 1, old);
        typedmess(c.p, sym("replace"), 2, av);
        // The dictionary is made here and released here, after "replace" has used it.
        object_free(d);
      }
    }
  }
  // The array from the log is the caller's to free, even when the new object was not used.
  if (made) sysmem_freeptr(made);
  jpatcher_endlognewobjects(c.p);
}

// ---- Cords ---------------------------------------------------------------------------------------

void connect_boxes(const Cmd &c, t_atom_long color, bool hidden) {
  t_object *src = c.box(0), *dst = c.box(2);
  if (!src || !dst) return;
  t_atom_long out = c.l(1);
  if (jpatcher_connectobj(c.p, src, out, dst, c.l(3), 0, color, hidden ? 1 : 0) == 0)
    if (t_outlet *o = box_outlet(src, out)) outlet_notify(o);
}

void cmd_connect(const Cmd &c) {
  if (c.fits("slsl")) connect_boxes(c, 0, c.hidden);
}

void cmd_connectcolor(const Cmd &c) {
  if (!c.fits("slsll")) return;
  t_atom_long color = c.l(4);
  // A negative color asks for a hidden cord: -1 gives color 0 and hidden. A color of 0 or more is
  // kept, and the cord is hidden only with the modifier.
  connect_boxes(c, color < 0 ? 0 : color, c.hidden || color < 0);
}

void cmd_disconnect(const Cmd &c) {
  if (!c.fits("slsl")) return;
  t_object *src = c.box(0), *dst = c.box(2);
  if (!src || !dst) return;
  t_atom av[4];
  atom_setobj(av, src);
  atom_setlong(av + 1, c.l(1));
  atom_setobj(av + 2, dst);
  atom_setlong(av + 3, c.l(3));
  // Here -1 is the failure value, unlike the connecting call, where 0 is success. The outlet is
  // told after the cord is gone.
  if (jpatcher_disconnect(c.p, sym("disconnect"), 4, av) == -1) return;
  if (t_outlet *o = box_outlet(src, c.l(1))) outlet_notify(o);
}

// ---- Boxes ---------------------------------------------------------------------------------------

void cmd_delete(const Cmd &c) {
  if (!c.fits("s")) return;
  t_object *box = c.box(0);
  if (!box) return;
  // The name goes first, while the box still exists; the pointer must not be used after the next
  // call.
  jpatcher_deleteboxname(c.p, box);
  jpatcher_deleteobj(c.p, box);
}

void cmd_send(const Cmd &c) {
  if (!c.fits("s")) return;
  // The atoms after the name are the message to pass on, and there may be none.
  if (t_object *box = c.box(0)) jpatcher_sendobj(c.p, box, c.argc - 1, c.argv + 1);
}

void cmd_sendbox(const Cmd &c) {
  if (!c.fits("s")) return;
  if (t_object *box = c.box(0)) jpatcher_sendbox(c.p, box, c.argc - 1, c.argv + 1);
}

void cmd_move(const Cmd &c) {
  if (!c.fits("sll")) return;
  t_object *box = c.box(0);
  t_rect r;
  // The current rectangle is read first so that changing x and y keeps the width and height.
  if (!box || jbox_get_patching_rect(box, &r) != YOL_ERR_NONE) return;
  r.x = static_cast<double>(c.l(1));
  r.y = static_cast<double>(c.l(2));
  jbox_set_patching_rect(box, &r);
}

void cmd_offset(const Cmd &c) {
  if (!c.fits("sll")) return;
  // The two numbers are distances to move by, where cmd_move takes them as a new position.
  if (t_object *box = c.box(0))
    jpatcher_movebox(c.p, box, sym("patching_rect"), static_cast<double>(c.l(1)), static_cast<double>(c.l(2)));
}

void cmd_size(const Cmd &c) {
  if (!c.fits("sll")) return;
  t_object *box = c.box(0);
  if (!box) return;
  t_size sz;
  sz.width = static_cast<double>(c.l(1));
  sz.height = static_cast<double>(c.l(2));
  jbox_set_patching_size(box, &sz);
}

void cmd_offsetfrom(const Cmd &c) {
  if (!c.fits("sslll")) return;
  t_object *box = c.box(0), *ref = c.box(1);
  t_rect r, rr;
  if (!box || !ref || jbox_get_patching_rect(box, &r) != YOL_ERR_NONE ||
      jbox_get_patching_rect(ref, &rr) != YOL_ERR_NONE)
    return;
  double dx = static_cast<double>(c.l(3)), dy = static_cast<double>(c.l(4));
  // Mode 0 measures from the reference's top left corner, other values from its bottom right. With
  // the reference at 100, 50 sized 60 by 20 and offsets 10, 5, the box lands at 110, 55 or at 170,
  // 75.
  if (c.l(2) == 0) {
    r.x = rr.x + dx;
    r.y = rr.y + dy;
  } else {
    r.x = rr.x + rr.width + dx;
    r.y = rr.y + rr.height + dy;
  }
  jbox_set_patching_rect(box, &r);
}

// Setter and value are template arguments, so each pair in the table becomes a plain function with
// the signature a Command holds.
template <t_yol_err (*Set)(t_object *, char), char V>
void cmd_flag(const Cmd &c) {
  if (!c.fits("s")) return;
  if (t_object *box = c.box(0)) Set(box, V);
}

template <t_yol_err (*Move)(t_jbox *)>
void cmd_restack(const Cmd &c) {
  if (!c.fits("s")) return;
  if (t_object *box = c.box(0)) Move(reinterpret_cast<t_jbox *>(box));
}

void cmd_background(const Cmd &c) {
  if (!c.fits("sl")) return;
  // Only the low eight bits of the number survive the casts: 1 stays 1, 256 becomes 0.
  if (t_object *box = c.box(0)) jbox_set_background(box, static_cast<char>(static_cast<t_int8>(c.l(1))));
}

struct Command {
  const char *name;
  void (*fn)(const Cmd &);
};

// To add a command, write a function taking a Cmd and list it here; jpatcher_script needs no
// change.
const Command kCommands[] = {
    {"new", cmd_new},
    {"newobject", cmd_newobject},
    {"newdefault", cmd_newdefault},
    {"class", cmd_class},
    {"nth", cmd_nth},
    {"connect", cmd_connect},
    {"connectcolor", cmd_connectcolor},
    {"disconnect", cmd_disconnect},
    {"delete", cmd_delete},
    {"send", cmd_send},
    {"sendbox", cmd_sendbox},
    {"move", cmd_move},
    {"offset", cmd_offset},
    {"size", cmd_size},
    {"offsetfrom", cmd_offsetfrom},
    {"hide", cmd_flag<jbox_set_hidden, 1>},
    {"show", cmd_flag<jbox_set_hidden, 0>},
    {"ignoreclick", cmd_flag<jbox_set_ignoreclick, 1>},
    {"respondtoclick", cmd_flag<jbox_set_ignoreclick, 0>},
    {"bringtofront", cmd_restack<jbox_bringtofront>},
    {"sendtoback", cmd_restack<jbox_sendtoback>},
    {"background", cmd_background},
    {"replace", cmd_replace},
};

}  // namespace

YOL_BEGIN_C

t_atom_long jpatcher_script(t_object *patcher, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!patcher || argc < 1 || !argv || !is_sym(argv)) return 0;
  bool hidden = false;
  // "hidden" is a prefix to any command, as in "hidden connect a 0 b 0". It is stripped so
  // commands see the same argument positions with or without it.
  if (atom_getsym(argv) == sym("hidden")) {
    hidden = true;
    ++argv;
    --argc;
    if (argc < 1 || !is_sym(argv)) return 0;
  }
  // Both sides are interned symbols, so the search compares pointers. An unknown command falls
  // through the loop without effect.
  t_symbol *command = atom_getsym(argv);
  for (const Command &c : kCommands)
    if (sym(c.name) == command) {
      c.fn(Cmd{patcher, hidden, argc - 1, argv + 1});
      break;
    }
  // The answer is 0 whether or not a command was found or succeeded.
  return 0;
}

YOL_END_C
