// The patcher's window, holder, inspector, search, file-listing and message-bar messages.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "lifecycle/lifecycle_internal.h"
#include "obj/class_internal.h"
#include "obj/strings_internal.h"
#include "patcher/jpatcher_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_fontmap.h"
#include "yol/ext_msgstack.h"
#include "yol/ext_obj.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jtextfield.h"
#include "yol/jvalues.h"
#include "patcher/jpatcher_index.h"

using namespace lifecycle;

namespace {

// Handlers that let a patcher move its window, deal with the box that holds it, answer its
// inspector, search its boxes and list its files. The install function at the end binds them to
// selectors and is called by the lifecycle set-up. Window requests go to the first view; without
// one, a "window" message is queued on the patcher and replayed when it is shown. Showing and
// disposing are deferred, so their work happens after the message has returned. Searches and
// listings walk the box tree, while the error calls share the patcher's p_obtrusiveerrors list
// with the code that appends to it.
t_atom_long s_untitled = 0;  // the least untitled-name counter, while the window layer is missing

// Gives null when the box or its text field is missing, which matches() takes as no match and the
// description as no arguments.
const char *box_text(t_object *box) {
  auto *b = reinterpret_cast<t_jbox *>(box);
  return b && b->b_textfield ? textfield_getptr(b->b_textfield) : nullptr;
}

// The parameters of these three follow what defer_low passes on. The senders queue a null symbol
// and no atoms, so just the patcher is used.
void front_now(t_jpatcher *x, t_symbol *, short, t_atom *) { jpatcher_vis(x); }
// The 0 leaves the window where it is, where jpatcher_vis passes 1 to have an off-screen window
// moved back.
void frontnocheck_now(t_jpatcher *x, t_symbol *, short, t_atom *) { jpatcher_vis_imp(x, 0); }
void dispose_now(t_jpatcher *x, t_symbol *, short, t_atom *) {
  if (!x) return;
  // A held patcher has to go by way of its box: freed alone, it would leave the box pointing at a
  // dead object.
  if (x->p_box)
    object_free(x->p_box);  // the box frees the patcher it holds
  else
    object_free(x);
}

// The text of atoms, at most 511 characters.
t_symbol *atoms_text(t_atom_long argc, t_atom *argv) {
  char buf[512];
  // Starts as an empty string, so that no atoms, or a null argv, give the empty symbol and not
  // stray bytes.
  buf[0] = 0;
  char *text = buf;
  t_ptr_size size = sizeof buf;
  if (argc > 0 && argv) atom_gettext(argc, argv, &size, &text, 0);
  return gensym(buf);
}

// An array of atoms that starts with room for 4 and doubles when full.
struct Growable {
  // There is no destructor: whoever ends up with this array frees it with sysmem_freeptr.
  t_atom *atoms = nullptr;
  t_atom_long size = 0, room = 0;
  // Turns false at the first failed allocation and stays so; add() then refuses further requests,
  // which lets a caller test once after a whole walk.
  bool ok = true;
  t_atom *add() {
    if (!ok) return nullptr;
    // The fifth add finds size and room both at 4 and asks for 8, the ninth asks for 16.
    if (size == room) {
      t_atom_long more = room ? room * 2 : 4;
      void *p = atoms ? sysmem_resizeptr(atoms, sizeof(t_atom) * static_cast<t_ptr_size>(more))
                      : sysmem_newptr(sizeof(t_atom) * static_cast<t_ptr_size>(more));
      // The fields keep the block and size they had, so jpatcher_find can still free what was
      // gathered.
      if (!p) {
        ok = false;
        return nullptr;
      }
      atoms = static_cast<t_atom *>(p);
      room = more;
    }
    // The slot is not initialised, and its address holds only until a later add has to grow the
    // array.
    return atoms + size++;
  }
};

// A text of the search as it is compared: at most 2047 bytes (a longer one is cut), lowered unless
// the search is case-sensitive. It lives on the stack, so that a search allocates nothing per box.
struct FindText {
  char s[2048];
  FindText(const char *from, t_atom_long flags) {
    size_t n = 0;
    const bool lower = !(flags & JPATCHER_FIND_CASE);
    // A null source leaves n at 0 and gives the empty text. The bound keeps the last of the 2048
    // bytes for the closing zero.
    for (; from && from[n] && n < sizeof s - 1; ++n) {
      const char c = from[n];
      // Just the ASCII letters A to Z are lowered. Bytes of other characters are compared as they
      // are, so an accented capital does not match its small form.
      s[n] = lower && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    s[n] = 0;
  }
};

// The candidate gets the same cut and lowering as the wanted text, so both must be built from the
// same flags. Wanted "Metro" finds "metro" and "qmetro", but with JPATCHER_FIND_WHOLE it finds
// just the first.
bool matches(const char *candidate, const FindText &text, t_atom_long flags) {
  if (!candidate || !*candidate) return false;
  const FindText c(candidate, flags);
  return (flags & JPATCHER_FIND_WHOLE) ? std::strcmp(c.s, text.s) == 0 : std::strstr(c.s, text.s) != nullptr;
}

// A file of the patcher's listing: a patcher with a file, or an object whose class came from one.
struct Listed {
  // Borrowed from the patcher tree; an entry lives no longer than one jpatcher_listfiles call.
  t_object *object;
  bool patcher;
  std::string key;  // the patcher's name or the class name
};

void post_listed(const Listed &e) {
  char buf[MAX_PATH_CHARS];
  buf[0] = 0;
  if (!e.patcher) {
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.ylo", e.key.c_str());
    // A class records just its folder, so the file name is built from the class name: "foo" gives
    // "foo.ylo". If folder and file cannot be joined into a path, the bare file name is posted.
    if (path_topathname(static_cast<short>(class_getpath(object_class(e.object))), file, buf) != 0)
      std::snprintf(buf, sizeof buf, "%s", file);
    object_post(e.object, "%s", buf);
    return;
  }
  auto *p = reinterpret_cast<t_jpatcher *>(e.object);
  // A converted patcher has its file in p_sourcefilename (see jpatcher_filename), which therefore
  // serves when p_filename is blank.
  t_symbol *file = !blank(p->p_filename) ? p->p_filename : p->p_sourcefilename;
  if (blank(file)) return;
  t_symbol *folder = jpatcher_getpathname(p);
  object_post(e.object, "%s/%s", blank(folder) ? "" : folder->s_name, file->s_name);
}

}  // namespace

YOL_BEGIN_C

// ---- Window and holder messages ------------------------------------------------------------------

void jpatcher_front(t_jpatcher *x) {
  // Queued and not run here, so making the view and running its waiting messages happens once the
  // current message has returned.
  if (x) defer_low(x, yol_method(front_now), nullptr, 0, nullptr);
}

void jpatcher_frontnocheck(t_jpatcher *x) {
  if (x) defer_low(x, yol_method(frontnocheck_now), nullptr, 0, nullptr);
}

void jpatcher_write(t_jpatcher *) {}

void jpatcher_dispose(t_jpatcher *x) {
  // The message may come from an object inside this very patcher. Freeing at once would pull that
  // object away while its send is still running.
  if (x) defer_low(x, yol_method(dispose_now), nullptr, 0, nullptr);
}

void jpatcher_setname_atoms(t_jpatcher *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x) return;
  // All the atoms become one name, so "patcher my synth" names it "my synth", and the message
  // alone gives the empty name. The notice comes after the change, so that listeners read the new
  // name.
  x->p_name = atoms_text(argc, argv);
  jpatcher_patchernotify(x, sym("title"));
}

void jpatcher_fullscreen(t_jpatcher *x, t_atom_long on) {
  // Without a view this request is dropped, as are topmost and savewindow below; it is not queued
  // the way jpatcher_window does it.
  if (t_object *v = jpatcher_getfirstview(x)) object_method(v, sym("fullscreen"), x, static_cast<t_ptr_int>(on));
}

void jpatcher_topmost(t_jpatcher *x, t_atom_long on) {
  if (t_object *v = jpatcher_getfirstview(x)) object_method(v, sym("topmost"), x, static_cast<t_ptr_int>(on));
}

void jpatcher_savewindow(t_jpatcher *x, void *a, void *b) {
  if (t_object *v = jpatcher_getfirstview(x)) object_method(v, sym("savewindow"), a, b);
}

void jpatcher_path(t_jpatcher *x) {
  if (!x) return;
  // The symbol holds the address of a variable that in turn holds the outlet. Both levels are
  // tested below, since either may be empty.
  auto *place = reinterpret_cast<void **>(sym("g_thispatcher_out2")->s_thing);
  // A p_path of 0 is taken as having no folder to report, so a patcher embedded in another one
  // sends nothing.
  if (!place || !*place || blank(x->p_filename) || x->p_path == 0) return;
  char buf[MAX_PATH_CHARS];
  buf[0] = 0;
  if (path_topathname(static_cast<short>(x->p_path), nullptr, buf) != 0) return;
  path_finalseparator(buf, 0);
  // The path travels as the selector itself, with no arguments, so spaces in it do not split it.
  outlet_anything(static_cast<t_outlet *>(*place), gensym(buf), 0, nullptr);
}

void jpatcher_imbed(t_jpatcher *x, t_object *box) {
  if (!x) return;
  // Naming the same box again passes, and so does a first holder. A null box counts as a change
  // too, so the holder cannot be cleared this way unless p_modsallowed is set.
  if (x->p_box && x->p_box != box && !x->p_modsallowed) {
    error("patcher: already in a box");
    return;
  }
  x->p_box = box;
  // Subpatchers inside are held by their own boxes: only the other objects hear of the holder.
  for (t_object *b : items(x->p_boxes)) {
    t_object *o = box_object(b);
    if (o && !is_patcher(o) && my_object_getmethod(o, sym("imbed"))) object_method(o, sym("imbed"), box);
  }
  jpatcher_patchernotify(x, sym("imbed"));
  // A ban on editing passes from the outer patcher inward. A patcher already marked keeps its
  // mark, even when the outer one may be edited.
  if (box && !x->p_noedit)
    if (t_jpatcher *outer = reinterpret_cast<t_jbox *>(box)->b_patcher) x->p_noedit = outer->p_noedit;
}

void jpatcher_offset(t_jpatcher *x, t_atom_long dx, t_atom_long dy) {
  // The box is asked for the attribute first because holders differ: one without "offset" makes
  // this a message with no effect. jpatcher_border works the same way.
  if (!x || !x->p_box || !object_attr_get(x->p_box, sym("offset"))) return;
  t_atom a[2];
  atom_setlong(a, dx);
  atom_setlong(a + 1, dy);
  object_attr_setvalueof(x->p_box, sym("offset"), 2, a);
}

void jpatcher_border(t_jpatcher *x, t_atom_long border) {
  if (!x || !x->p_box || !object_attr_get(x->p_box, sym("border"))) return;
  t_atom a;
  atom_setlong(&a, border);
  object_attr_setvalueof(x->p_box, sym("border"), 1, &a);
}

// Colours the cord connected last: 1 is a fixed grey, 0 and below give the patcher's default cord
// colour, and 2 and above are looked up by index.
void jpatcher_lcolor(t_jpatcher *x, t_atom_long n) {
  if (!x) return;
  t_object *line = jpatcher_get_lastconnected(obj(x));
  // Only a cord the patcher still has (the last one may have been deleted since).
  if (!jpatcher_hasline(x, line)) return;
  t_jrgba c;
  if (n == 1)
    c = t_jrgba{0.6667, 0.6667, 0.6667, 1.};
  else if (n < 1)
    c = x->p_default_plcolor;
  else
    set_jrgba_from_boxcolor_index(n, &c);
  jpatchline_set_color(line, &c);
}

void jpatcher_setrock(t_jpatcher *x, t_atom_long value, t_atom_long deep) {
  t_symbol *enable = sym("enable");
  walk_boxes(x, deep != 0, [&](t_object *box, t_jpatcher *) {
    t_object *o = box_object(box);
    if (o && my_object_getmethod(o, enable)) object_method(o, enable, static_cast<t_ptr_int>(value));
    // False says that nothing was found, so walk_boxes goes on to the remaining boxes.
    return false;
  });
}

void jpatcher_window(t_jpatcher *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x || argc < 1 || !argv || atom_gettype(argv) != A_SYM) return;
  t_symbol *what = atom_getsym(argv);
  // linecount and setfont change fields of the patcher itself, so they are handled before the view
  // is looked for and work without one.
  if (what == sym("linecount") && argc > 1 && atom_gettype(argv + 1) == A_LONG) {
    x->p_linecount = atom_getlong(argv + 1);
    return;
  }
  if (what == sym("setfont") && argc > 1 && atom_gettype(argv + 1) == A_SYM) {
    if (!x->p_oldfont) return;
    t_symbol *font = atom_getsym(argv + 1);
    char mapped = 0;
    // "Sans Serif" stands for the patcher's default font. Other names may be replaced by the font
    // map, and a name it does not know is kept.
    t_symbol *name = font;
    if (font == sym("Sans Serif"))
      name = x->p_default_fontname;
    else if (t_symbol *m = fontmap_getmapping(font, &mapped))
      name = m;
    // mapped stays 0 for "Sans Serif" and for a font without a mapping; the number is then looked
    // up by name.
    t_atom_long number = mapped ? 65336 : fontinfo_getnumber(name);
    x->p_oldfont->name = name ? name : empty();
    // The field has 16 bits, so 65336 is stored as -200 (65336 - 65536). Compare it as a signed
    // value.
    x->p_oldfont->number = static_cast<t_int16>(number);
    if (argc > 2) {
      t_atom_long type = atom_gettype(argv + 2);
      // The size may come as a float or a long; an atom of another type leaves the old size in
      // place.
      if (type == A_FLOAT || type == A_LONG) x->p_oldfont->size = atom_getfloat(argv + 2);
    }
    return;
  }
  t_object *view = jpatcher_getfirstview(x);
  if (!view) {
    // Kept whole, first word included, so that jpatcher_vis_imp can replay it once there is a
    // view. In a converted patcher, "nogrow" among the symbols also turns the toolbar off at once.
    vismessage_append(x, sym("window"), argc, argv);
    if (x->p_converted)
      for (t_atom_long i = 0; i < argc; ++i)
        if (atom_gettype(argv + i) == A_SYM && atom_getsym(argv + i) == sym("nogrow")) x->p_toolbarvisible = 0;
    return;
  }
  // The flags are raised just for an exec on a window already on screen, and just while the view
  // handles it.
  bool exec = what == sym("exec") && view_visible(view);
  char saved = x->p_windowmsgflags[0];
  if (exec) x->p_windowmsgflags[0] = x->p_windowmsgflags[1] = 1;
  if (my_object_getmethod(view, sym("window")))
    object_method(view, sym("window"), x, static_cast<t_ptr_int>(argc), argv);
  if (exec) {
    // Entry 0 gets back what it held before, while entry 1 ends at 0 whatever it held.
    x->p_windowmsgflags[0] = saved;
    x->p_windowmsgflags[1] = 0;
  }
}

t_atom_long jpatcher_contextmenu(t_jpatcher *x, t_atom_long *chosen, t_symbol **label) {
  if (!x || !chosen) return 0;
  // The call has two rounds. With *chosen at 0 it offers the item by filling the label and setting
  // *chosen to 1; with *chosen set it carries the item out.
  if (*chosen) return jpatcher_openoriginal(x);
  if (x->p_box && x->p_noedit) {
    // debracket edits its argument in place, so it gets a copy: a symbol's text is shared by all
    // who use the symbol.
    char name[512];
    std::snprintf(name, sizeof name, "%s", blank(x->p_name) ? "" : x->p_name->s_name);
    debracket(name);
    // The fixed words and quotes take 16 characters, the name at most 511 and the closing zero 1,
    // so 528 bytes are enough.
    char text[600];
    std::snprintf(text, sizeof text, "Open Original \"%s\"", name);
    if (label) *label = gensym(text);
    *chosen = 1;
  }
  return 0;
}

void jpatcher_listfiles(t_jpatcher *x) {
  if (!x) return;
  post("Externals and subpatcher files for %s:", blank(x->p_name) ? "" : x->p_name->s_name);
  std::vector<Listed> listed;
  // Names already listed. Ten boxes of one external, or two patchers of one name, give one entry,
  // made from the first that the walk meets.
  std::set<std::string> patchers, classes;
  auto add_patcher = [&](t_jpatcher *p) {
    // A patcher with no path is embedded in its parent's file and has none of its own to list.
    if (!p || p->p_path == 0) return;
    std::string key = blank(p->p_name) ? "" : p->p_name->s_name;
    if (patchers.insert(key).second) listed.push_back({obj(p), true, key});
  };
  walk_boxes(x, true, [&](t_object *box, t_jpatcher *) {
    t_object *o = box_object(box);
    if (!o) return false;
    if (is_patcher(o)) {
      add_patcher(reinterpret_cast<t_jpatcher *>(o));
      return false;
    }
    // A class with path 0 did not come from a file, so it is passed over.
    if (class_getpath(object_class(o)) != 0) {
      std::string key = object_classname(o)->s_name;
      if (classes.insert(key).second) listed.push_back({o, false, key});
    }
    // Objects that hold patchers without being one are asked for them here, after their own class
    // has been listed.
    for (t_jpatcher *sub : subpatchers_of(o)) add_patcher(sub);
    return false;
  });
  // Patchers before externals, each kind by name.
  std::stable_sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
    if (a.patcher != b.patcher) return a.patcher;
    return std::strcmp(a.key.c_str(), b.key.c_str()) < 0;
  });
  for (const Listed &e : listed) post_listed(e);
  post("--------------");
}

void jpatcher_extension(t_jpatcher *, char *buffer, t_atom_long size) {
  if (!buffer || size <= 0) return;
  // ".yolpat" is 7 characters and a closing zero. A buffer under 8 bytes gets the empty string,
  // not a cut suffix.
  if (size < 8)
    buffer[0] = 0;
  else
    std::strcpy(buffer, ".yolpat");
}

// ---- Inspector answers ---------------------------------------------------------------------------

void jpatcher_inspector_rect(t_jpatcher *, t_rect *r) {
  if (r) *r = t_rect{100., 100., 560., 500.};
}

void jpatcher_inspector_color(t_jpatcher *, t_jrgba *c) {
  // The parts are given on the 0 to 255 scale and brought to 0 to 1: 243 becomes about 0.953.
  if (c) *c = t_jrgba{243. / 255., 237. / 255., 235. / 255., 1.};
}

t_symbol *jpatcher_inspector_title(t_jpatcher *x) {
  char buf[600];
  // A missing or blank name leaves " inspector", with its leading space.
  std::snprintf(buf, sizeof buf, "%s inspector", x && !blank(x->p_name) ? x->p_name->s_name : "");
  return gensym(buf);
}

void jpatcher_inspector_customize(t_jpatcher *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, sym("name_width"), 260);
}

// Hands out the names of the font attributes, not their values; a null pointer skips that answer.
void jpatcher_inspector_fontattr(t_jpatcher *, t_symbol **fontname, t_symbol **fontsize, t_symbol **fontface) {
  if (fontname) *fontname = sym("default_fontname");
  if (fontsize) *fontsize = sym("default_fontsize");
  if (fontface) *fontface = sym("default_fontface");
}

// ---- Finding boxes -------------------------------------------------------------------------------

t_atom_long jpatcher_find(t_jpatcher *x, const char *text, t_atom_long flags, t_atom_long *boxcount,
                          t_atom **boxids, t_atom_long *patchercount, t_atom **patchercounts) {
  // On a missing argument the answer is -1 and the outputs are left untouched. Past this point
  // they are set to 0 and null, whatever the result.
  if (!x || !text || !boxcount || !boxids || !patchercount || !patchercounts) return -1;
  *boxcount = *patchercount = 0;
  *boxids = *patchercounts = nullptr;
  // strstr finds an empty text in anything, so without this test each non-empty name would count
  // as a hit.
  if (!*text) return 0;
  const FindText wanted(text, flags);
  // Hits in x itself are kept as box ids, deeper ones just counted per patcher. Two hits in x and
  // three in one subpatcher give boxcount 2, patchercount 1 and the pair (its id, 3). On success
  // the caller takes over both arrays.
  Growable ids, counts;
  walk_boxes(x, true, [&](t_object *box, t_jpatcher *owner) {
    t_object *o = box_object(box);
    if (!o) return false;
    t_symbol *name = reinterpret_cast<t_jbox *>(box)->b_name;
    // The three kinds are joined by "or", so a box that matches in class and text counts once.
    // With none of the three flags set nothing is found.
    bool hit = ((flags & JPATCHER_FIND_CLASS) && matches(object_classname(o)->s_name, wanted, flags)) ||
               ((flags & JPATCHER_FIND_TEXT) && matches(box_text(box), wanted, flags)) ||
               ((flags & JPATCHER_FIND_VARNAME) && !blank(name) && matches(name->s_name, wanted, flags));
    if (!hit) return false;
    if (owner == x) {
      if (t_atom *a = ids.add()) atom_setsym(a, reinterpret_cast<t_jbox *>(box)->b_id);
      return false;
    }
    // Entries lie in pairs of patcher id and count, hence the step of 2.
    for (t_atom_long i = 0; i < counts.size; i += 2)
      if (atom_getsym(counts.atoms + i) == owner->p_patcherid) {
        atom_setlong(counts.atoms + i + 1, atom_getlong(counts.atoms + i + 1) + 1);
        return false;
      }
    // size is even here and room is 0 or an even number, so just the first of these two calls can
    // grow the array. That keeps id valid after the second.
    t_atom *id = counts.add();
    t_atom *n = counts.add();
    if (id && n) {
      atom_setsym(id, owner->p_patcherid);
      atom_setlong(n, 1);
    }
    return false;
  });
  // If either array ran out of memory, both are thrown away, so no partial result is handed out.
  if (!ids.ok || !counts.ok) {
    if (ids.atoms) sysmem_freeptr(ids.atoms);
    if (counts.atoms) sysmem_freeptr(counts.atoms);
    return -1;
  }
  *boxcount = ids.size;
  *boxids = ids.atoms;
  *patchercount = counts.size / 2;
  *patchercounts = counts.atoms;
  return 0;
}

// ---- Files, identity, message-bar errors ---------------------------------------------------------

t_atom_long jpatcher_save_disabled(t_jpatcher *x) {
  if (!x) return 0;
  if (x->p_noedit) return 1;
  // A top-level patcher, or one with a file of its own, can be saved. What remains is a held
  // patcher without a file, which depends on finding a save path.
  if (!x->p_box || x->p_path != 0) return 0;
  return blank(jpatcher_getsavefilepath(x)) ? 1 : 0;
}

void jpatcher_getdescription(t_jpatcher *x, char *buffer, t_atom_long size) {
  if (!buffer || size <= 0) return;
  buffer[0] = 0;
  if (!x || !x->p_box) return;
  const auto cap = static_cast<size_t>(size);
  bool hasfile = !blank(x->p_filename);
  t_symbol *cls = object_classname(x->p_box);
  if (cls == sym("newobj")) {
    if (hasfile) {
      std::snprintf(buffer, cap, "abstraction %s", x->p_filename->s_name);
    } else {
      const char *t = box_text(x->p_box);
      // What follows the first space is the arguments: box text "patcher voice 4" gives
      // "subpatcher voice 4". Text without a space leaves "subpatcher " alone.
      const char *blankat = t ? std::strchr(t, ' ') : nullptr;
      std::snprintf(buffer, cap, "subpatcher %s", blankat ? blankat + 1 : "");
    }
    return;
  }
  // Other holders are described by their class, with the file behind it if there is one, as in
  // "bpatcher foo.yolpat".
  if (hasfile)
    std::snprintf(buffer, cap, "%s %s", cls ? cls->s_name : "", x->p_filename->s_name);
  else
    std::snprintf(buffer, cap, "%s", cls ? cls->s_name : "");
}

t_atom_long jpatcher_forbidclose(t_jpatcher *x) {
  if (!x || msg_stack_objectcount() <= 0) return 0;
  // An object on the stack inside a subpatcher holds the patcher as much as one of its own boxes:
  // closing would free it under the paused send. The error names the box that holds it.
  auto on_stack = [](t_object *box, t_jpatcher *) {
    t_object *o = box_object(box);
    return o && msg_stack_contains_object(o) != 0;
  };
  for (t_object *box : items(x->p_boxes)) {
    t_object *o = box_object(box);
    // The box's own object is tested first; the deeper walk is needed just when that one is not in
    // use.
    bool used = on_stack(box, x);
    if (!used)
      for (t_jpatcher *sub : subpatchers_of(o))
        if (sub != x && walk_boxes(sub, true, on_stack)) {
          used = true;
          break;
        }
    if (used) {
      jpatcher_error_obtrusive(x, o, "patcher cannot be closed because objects are in use by debugger");
      return 1;
    }
  }
  return 0;
}

t_jpatcher *jpatcher_frompatcherid(t_symbol *id) { return jpatcher_getfrompatcherid(id); }

t_atom_long jpatcher_get_obtrusiveerror(t_jpatcher *x, t_atom_long index, t_object **object, const char **message) {
  // Both outputs are cleared before the index is checked, so a failed call does not leave old
  // pointers behind.
  if (object) *object = nullptr;
  if (message) *message = nullptr;
  if (!x || !x->p_obtrusiveerrors || index < 0 || index >= linklist_getsize(x->p_obtrusiveerrors)) return -1;
  auto *d = static_cast<t_dictionary *>(linklist_getindex(x->p_obtrusiveerrors, index));
  if (!d) return -1;
  t_object *o = nullptr;
  if (object && dictionary_getobject(d, sym("object"), &o) == YOL_ERR_NONE && o) {
    // The object may be gone: only one still in the patcher's tree is handed out.
    bool alive = in_tree(x, o);
    if (alive) *object = o;
  }
  const char *m = nullptr;
  if (message && dictionary_getstring(d, sym("message"), &m) == YOL_ERR_NONE) *message = m;
  // 0 means that the entry exists. The object may still be null when it has gone from the tree,
  // and so may the message.
  return 0;
}

t_atom_long jpatcher_clear_obtrusiveerror(t_jpatcher *x, t_atom_long index) {
  if (!x || !x->p_obtrusiveerrors || index < 0 || index >= linklist_getsize(x->p_obtrusiveerrors)) return -1;
  // Later errors move down by one: after index 0 is deleted, the former 1 is the new 0. To clear
  // them all, go from the end or keep deleting 0.
  linklist_deleteindex(x->p_obtrusiveerrors, index);
  jpatcher_patchernotify(x, sym("obtrusiveerror"));
  return 0;
}

t_atom_long jpatcher_count_obtrusiveerrors(t_jpatcher *x) {
  return x && x->p_obtrusiveerrors ? linklist_getsize(x->p_obtrusiveerrors) : 0;
}

t_symbol *jpatcher_nextuntitled(void) {
  // A null function pointer means that the window layer has not supplied its counter, so the local
  // one below takes over.
  t_symbol *name = jwind_nextuntitled ? jwind_nextuntitled() : nullptr;
  if (name) return name;
  char buf[32];
  // The counter is raised before it is printed, so the first name is "Untitled1".
  std::snprintf(buf, sizeof buf, "Untitled%ld", static_cast<long>(++s_untitled));
  return gensym(buf);
}

t_jpatcher *jpatcher_newdefault(void) {
  auto *x = static_cast<t_jpatcher *>(object_new_typed(CLASS_NOBOX, sym("jpatcher"), 0, nullptr));
  if (!x) return nullptr;
  x->p_name = jpatcher_nextuntitled();
  object_attr_setchar(x, sym("locked"), 0);
  // The name and the unlocked state are in place before this call, because it makes the view that
  // shows them.
  object_method(x, sym("vis"));
  return x;
}

YOL_END_C

void jpatcher_housekeeping_install(void) {
  struct {
    const char *selector;
    // Untyped, so the compiler does not check a handler against what its senders pass. Change a
    // handler's parameters together with those senders.
    method fn;
  } const messages[] = {
      {"front", yol_method(jpatcher_front)},
      {"frontnocheck", yol_method(jpatcher_frontnocheck)},
      {"write", yol_method(jpatcher_write)},
      {"writeas", yol_method(jpatcher_write)},
      {"dispose", yol_method(jpatcher_dispose)},
      {"patcher", yol_method(jpatcher_setname_atoms)},
      {"p", yol_method(jpatcher_setname_atoms)},
      {"fullscreen", yol_method(jpatcher_fullscreen)},
      {"topmost", yol_method(jpatcher_topmost)},
      {"savewindow", yol_method(jpatcher_savewindow)},
      {"path", yol_method(jpatcher_path)},
      {"imbed", yol_method(jpatcher_imbed)},
      {"offset", yol_method(jpatcher_offset)},
      {"border", yol_method(jpatcher_border)},
      {"lcolor", yol_method(jpatcher_lcolor)},
      {"setrock", yol_method(jpatcher_setrock)},
      {"window", yol_method(jpatcher_window)},
      {"contextmenu", yol_method(jpatcher_contextmenu)},
      {"listfiles", yol_method(jpatcher_listfiles)},
      {"extension", yol_method(jpatcher_extension)},
      {"inspector_rect", yol_method(jpatcher_inspector_rect)},
      {"inspector_color", yol_method(jpatcher_inspector_color)},
      {"inspector_title", yol_method(jpatcher_inspector_title)},
      {"inspector_customize", yol_method(jpatcher_inspector_customize)},
      {"inspector_fontattr", yol_method(jpatcher_inspector_fontattr)},
      {"find", yol_method(jpatcher_find)},
  };
  for (const auto &m : messages) jpatcher_setmessage(m.selector, m.fn);
}
