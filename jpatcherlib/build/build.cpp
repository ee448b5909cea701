// Building boxes and cords inside a patcher from descriptions, the patcher-wide state that building
// needs, closing an older-format patcher and the loading passes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_linklist.h"
#include "yol/ext_loadbang.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_sched.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatchline.h"

#include "files/loader_internal.h"
#include "obj/mess_internal.h"
#include "patchline/patchline_internal.h"
#include "patcher/jpatcher_index.h"
#include "patcher/jpatcher_internal.h"

namespace {

t_symbol *sym(const char *s) { return gensym(s); }

// The names every box and cord of a load looks up, found once.
struct Syms {
  t_symbol *dictionary, *hashP, *box, *yolclass, *replaced_args, *patching_rect, *patching_position,
      *newobject, *patchline, *newpatchline, *jpatchline, *boxes, *lines, *patcher;
};
// The table is filled on the first call, not during static initialization, so gensym isn't called
// before the program is running. Equal text gives the same symbol pointer, which is why names in
// this code are compared with ==.
const Syms &syms() {
  // The initializers are matched to the members by position, so a new symbol must be added at the
  // same place in both lists.
  static const Syms s{gensym("dictionary"),    gensym("#P"),          gensym("box"),
                      gensym("yolclass"),      gensym("replaced_args"), gensym("patching_rect"),
                      gensym("patching_position"), gensym("newobject"), gensym("patchline"),
                      gensym("newpatchline"),  gensym("jpatchline"),  gensym("boxes"),
                      gensym("lines"),         gensym("patcher")};
  return s;
}

// P and B are plain casts without a check. The caller must already know what kind of object it
// holds; a null pointer stays null.
t_jpatcher *P(t_object *p) { return reinterpret_cast<t_jpatcher *>(p); }
t_jbox *B(t_object *b) { return reinterpret_cast<t_jbox *>(b); }

bool is_dictionary(const t_atom *a) { return atomisdictionary(a) != 0; }

// Binds "#P" to the patcher and makes its folder the default path; restores both when it ends.
class Building {
 public:
  // The old binding is read before the body overwrites it, so these objects can nest: building a
  // patcher inside a box under construction puts the outer patcher back afterwards.
  explicit Building(t_object *patcher)
      : saved_(syms().hashP->s_thing), path_(path_getdefault()), setpath_(P(patcher)->p_path != 0) {
    syms().hashP->s_thing = patcher;
    // A patcher whose p_path is 0 leaves the default path as it was.
    if (setpath_) path_setdefault(static_cast<short>(P(patcher)->p_path), 0);
  }
  ~Building() {
    syms().hashP->s_thing = saved_;
    // The decision taken at construction is used again here, so the path is put back exactly when
    // it was changed, even if p_path got another value in between.
    if (setpath_) path_setdefault(path_, 0);
  }
  // A copy would restore the binding and the path a second time, at the wrong moment.
  Building(const Building &) = delete;
  Building &operator=(const Building &) = delete;

 private:
  t_object *saved_;
  short path_;
  bool setpath_;
};

// Moves a new box by the paste offset: its patching position, and its presentation rectangle when
// it has one of nonzero size.
void apply_offset(t_object *patcher, t_object *box) {
  // With an offset of (10, 20), a patching rectangle of 100, 50, 60, 22 becomes 110, 70, 60, 22.
  // The size never changes, and an offset of (0, 0) leaves the box untouched.
  const t_pt off = P(patcher)->p_pasteoffset;
  if (!box || (off.x == 0 && off.y == 0)) return;
  t_jbox *b = B(box);
  const t_rect r = b->b_patching_rect;
  jbox_setrect(b, syms().patching_rect, r.x + off.x, r.y + off.y, r.width, r.height);
  const t_rect pr = b->b_presentation_rect;
  if (pr.width != 0 && pr.height != 0)
    jbox_setrect(b, sym("presentation_rect"), pr.x + off.x, pr.y + off.y, pr.width, pr.height);
}

// Takes any pointer, since callers use it to find out whether a value is one of this patcher's
// boxes before they treat it as one.
bool in_patcher(t_object *patcher, void *box) { return jpatcher_hasbox(P(patcher), box); }

// What happens to every box a creation message made: it is the patcher's last box, logged while
// the new-object log is open and hidden while new boxes are hidden.
void made(t_object *patcher, t_object *box) {
  t_jpatcher *p = P(patcher);
  // Set before the null test: a null box clears p_lastbox, so a following jpatcher_noclick does
  // nothing instead of marking an older box.
  p->p_lastbox = box;
  if (!box) return;
  jpatcher_appendnewobject(patcher, box);
  if (p->p_hidenewboxes) jbox_set_hidden(box, 1);
}

bool has_method(t_object *x, t_symbol *s) {
  if (!x) return false;
  t_class *c = object_class(x);
  return c && class_mess(c, s) != nullptr;
}

// Calls "loadbang" on the box, or on the object it holds.
void loadbang_box(t_object *box) {
  static t_symbol *const s_loadbang = gensym("loadbang");
  // The box's own method wins and ends the call, so a box and the object it holds don't both get
  // the message.
  if (has_method(box, s_loadbang)) {
    object_method(box, s_loadbang);
    return;
  }
  t_object *obj = jbox_get_object(box);
  // A box can be its own object. That case was already tested above, hence the comparison with
  // box.
  if (obj && obj != box && has_method(obj, s_loadbang)) object_method(obj, s_loadbang);
}

// The messages as the patcher forwards them.
t_yol_err msg_newobject(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  return jpatcher_newobject(p, s, argc, argv, rv);
}
t_yol_err msg_newpatchline(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  return jpatcher_newpatchline(p, s, argc, argv, rv);
}
void *msg_replace(t_object *p, t_symbol *s, t_atom_long argc, t_atom *argv) {
  // The status is widened to pointer size and returned as a pointer, because this message's result
  // travels as one. It is a number and must not be dereferenced.
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(jpatcher_replace(p, s, argc, argv)));
}
void *msg_getlinecount(t_object *p) {
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(jpatcher_getlinecount(p)));
}

}  // namespace

YOL_BEGIN_C

// ---- creation of single items --------------------------------------------------------------------

t_atom_long jpatcher_newobject(t_object *patcher, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *result) {
  // Cleared first, so each early return leaves a null object in the result and not whatever the
  // caller's atom held before.
  if (result) atom_setobj(result, nullptr);
  if (!patcher || argc < 1 || !argv) return -1;
  t_object *box = nullptr;
  t_atom_long status = -1;
  {
    // The inner block ends the binding before the box is logged or hidden. The early returns
    // inside it restore the binding too.
    Building building(patcher);
    if (is_dictionary(argv)) {
      t_dictionary *d = reinterpret_cast<t_dictionary *>(argv[0].a_w.w_obj);
      t_object *sub = nullptr;
      // Accepts both shapes: an entry that wraps its description in "box", or the description
      // itself.
      t_dictionary *bd = dictionary_getdictionary(d, syms().box, &sub) == 0 && sub ? reinterpret_cast<t_dictionary *>(sub) : d;
      t_symbol *cls = nullptr;
      const t_yol_err err = dictionary_getsym(bd, syms().yolclass, &cls);
      if (err != 0 || !cls) {
        object_error(patcher, "newobject: box without a \"yolclass\" name: not made");
        // Returns without calling made, so p_lastbox still names the previous box.
        return err != 0 ? err : -1;
      }
      // The lookup ignores case. The box is then made under c_sym, the class's own spelling, and
      // not under the spelling in the description.
      t_class *c = class_findbyname_casefree(CLASS_BOX, cls);
      // Classes with this flag take one dictionary and find their patcher in it under "#P". Other
      // classes get the patcher and the dictionary as two arguments.
      if (c && (c->c_flags & CLASS_FLAG_DICTIONARY_CONSTRUCTOR)) {
        dictionary_appendobject_flags(bd, syms().hashP, patcher, DICTIONARY_ENTRY_REF);
        t_atom a;
        atom_setobj(&a, bd);
        box = static_cast<t_object *>(object_new_typed(CLASS_BOX, c->c_sym, 1, &a));
        // The patcher was lent to the description for the constructor call alone. Taking it out
        // again keeps a patcher pointer from staying in the caller's dictionary.
        dictionary_deleteentry(bd, syms().hashP);
        t_object *ra = nullptr;
        // Entries listed in "replaced_args" overwrite those of the same name once the constructor
        // has run. A description with numinlets 2 and replaced_args holding numinlets 1 ends with
        // numinlets 1 and no "replaced_args". This also happens when no box was made, so the bogus
        // box below is built from the changed entries.
        if (dictionary_getdictionary(bd, syms().replaced_args, &ra) == 0 && ra) {
          // Taken out of the box dictionary first: its own keys may name any entry, itself too.
          t_dictionary *rd = reinterpret_cast<t_dictionary *>(ra);
          dictionary_chuckentry(bd, syms().replaced_args);
          std::vector<t_symbol *> keys;
          // The keys are gathered before bd is changed. The same list then serves to delete the
          // old entries and to copy the new ones.
          for (t_atom_long i = 0; t_symbol *key = dictionary_keyatindex(rd, i); ++i)
            if (key != syms().replaced_args) keys.push_back(key);
          for (t_symbol *key : keys) dictionary_deleteentry(bd, key);
          // The key array has no count, so a null pointer marks its end.
          keys.push_back(nullptr);
          dictionary_copyentries(rd, bd, keys.data());  // copies: nothing in bd points into rd
          object_free(rd);
        }
      } else if (c) {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setobj(av + 1, bd);
        box = static_cast<t_object *>(object_new_typed(CLASS_BOX, c->c_sym, 2, av));
      }
      // Reached with no box when the class is unknown or its constructor failed. A bogus box then
      // takes its place, so cords that name its id can still find an end.
      if (!box) {
        t_atom_long n = 0;
        t_atom *pos = nullptr;
        // A description with just a position gets a default size: patching_position 30, 40 becomes
        // patching_rect 30, 40, 100, 20. An existing rectangle is kept.
        if (!dictionary_hasentry(bd, syms().patching_rect) &&
            dictionary_getatoms(bd, syms().patching_position, &n, &pos) == 0 && n >= 2) {
          t_atom r[4] = {pos[0], pos[1]};
          atom_setfloat(r + 2, 100);
          atom_setfloat(r + 3, 20);
          dictionary_appendatoms(bd, syms().patching_rect, 4, r);
        }
        box = jpatcher_makejuibogus(patcher, cls, bd);
      }
      apply_offset(patcher, box);
      status = 0;
    } else if (argv[0].a_type == A_SYM) {
      // The first atom is the message name and the rest its arguments: "toggle 10 20" sends toggle
      // with two arguments. No offset is applied in this branch, since jpatcher_newinstance
      // applies it itself.
      void *r = typedmess(patcher, argv[0].a_w.w_sym, argc - 1, argv + 1);
      // A message may return something other than a box; getlinecount, for one, returns a number
      // in a pointer. The value counts as a box only if the patcher holds it.
      box = in_patcher(patcher, r) ? static_cast<t_object *>(r) : nullptr;
      status = box ? 0 : -1;
    } else {
      return -1;
    }
  }
  if (result) atom_setobj(result, box);
  // For a box made through jpatcher_newinstance this is the second call of made.
  // jpatcher_appendnewobject ignores a box that is already last in the log, so it is listed once.
  made(patcher, box);
  return status;
}

t_object *jpatcher_makejuibogus(t_object *patcher, t_symbol *classname, t_dictionary *d) {
  // Works on a clone, so the entries added below don't show up in the caller's dictionary, which
  // stays the caller's to free. Without a description it starts from an empty dictionary.
  t_dictionary *copy = d ? static_cast<t_dictionary *>(object_clone(reinterpret_cast<t_object *>(d))) : dictionary_new();
  if (!copy) return nullptr;
  dictionary_readonly(copy, 1);
  dictionary_appendobject_flags(copy, syms().hashP, patcher, DICTIONARY_ENTRY_REF);
  // The class that was asked for is kept here, since the box itself is made as a "juibogus".
  dictionary_appendsym(copy, sym("realclass"), classname ? classname : gensym(""));
  t_atom a;
  atom_setobj(&a, copy);
  t_object *box = static_cast<t_object *>(object_new_typed(CLASS_BOX, sym("juibogus"), 1, &a));
  // The clone is freed as soon as the constructor returns, whether or not it made a box, so the
  // box must not keep pointers into it.
  object_free(copy);
  if (box) {
    B(box)->b_bogus = 1;
    object_error(box, "%s: no such object", classname ? classname->s_name : "");
  }
  return box;
}

t_atom_long jpatcher_newpatchline(t_object *patcher, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *result) {
  // The return value is 0 whether or not a cord was made. A caller that needs to know passes a
  // result atom and looks for a null object in it.
  t_object *line = nullptr;
  t_object *sub = nullptr;
  if (patcher && argc >= 1 && is_dictionary(argv) &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(argv[0].a_w.w_obj), syms().patchline, &sub) == 0 && sub) {
    // The cord class gets the patcher and the inner dictionary. Neither is freed here, so the
    // entry remains the caller's.
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setobj(av + 1, sub);
    line = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, syms().jpatchline, 2, av));
  } else if (patcher && argc >= 1 && is_dictionary(argv)) {
    object_error(patcher, "newpatchline: cord entry without a \"patchline\" dictionary: not made");
  }
  if (result) atom_setobj(result, line);
  return 0;
}

t_object *jpatcher_newinstance(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (!patcher || !s) return nullptr;
  t_symbol *cls = s;
  bool twobyte = false;
  // "user" carries the class name as its first argument, which is removed here. "user com 10 20"
  // becomes class comment with the arguments patcher, twobytecomment, 10, 20.
  if (s == sym("user")) {
    if (argc < 1 || argv[0].a_type != A_SYM) return nullptr;
    cls = argv[0].a_w.w_sym;
    ++argv;
    --argc;
    if (cls == sym("com")) {
      cls = sym("comment");
      twobyte = true;
    }
  }
  // While the symbol "_preset" is bound to an object, a "preset" message makes nothing. The test
  // looks at the message name, not at a class named through "user".
  if (s == sym("preset") && sym("_preset")->s_thing) return nullptr;
  // Two extra places: one for the patcher in front and one for the optional "twobytecomment".
  std::vector<t_atom> av(static_cast<size_t>(argc) + 2);
  t_atom_long n = 0;
  atom_setobj(&av[n++], patcher);
  if (twobyte) atom_setsym(&av[n++], sym("twobytecomment"));
  for (t_atom_long i = 0; i < argc; ++i) av[n++] = argv[i];
  if (cls == sym("vpicture")) cls = sym("fpic");

  t_object *box = nullptr;
  t_dictionary *d = nullptr;
  {
    Building building(patcher);
    t_class *c = class_findbyname_casefree(CLASS_BOX, cls);
    if (c && (c->c_flags & CLASS_FLAG_DICTIONARY_CONSTRUCTOR)) {
      // Takes over the class's own spelling, so the comparisons with "newex" and "newobj" below
      // hold however the name was written.
      cls = c->c_sym;
      d = dictionary_new();
      if (d) {
        dictionary_readonly(d, 1);
        dictionary_appendobject_flags(d, syms().hashP, patcher, DICTIONARY_ENTRY_REF);
        // The dictionary takes the patcher's place as first argument; the patcher now travels
        // inside it as "#P".
        atom_setobj(&av[0], d);
        if (cls == sym("newex") || cls == sym("newobj")) {
          // For these classes the arguments after the first are handed over to be put into the
          // dictionary. The constructor then gets the dictionary alone, so n drops to 1.
          jnewobj_stdargs(d, s, static_cast<t_atom_long>(n - 1), av.data() + 1);
          n = 1;
        }
      }
    }
    if (c) box = static_cast<t_object *>(object_new_typed_flags(CLASS_BOX, cls, n, av.data(), 1));
    if (!box) {
      // Freed and set to null at once, so the common release after the block doesn't free it a
      // second time.
      if (d) object_free(d);
      d = nullptr;
      t_dictionary *pd = dictionary_new();
      if (pd) {
        dictionary_readonly(pd, 1);
        t_atom r[4];
        // The first two arguments serve as the position, 0 where one is absent. A failed "slider
        // 15 40" gives the rectangle 15, 40, 100, 20.
        atom_setfloat(r, argc > 0 ? atom_getfloat(argv) : 0);
        atom_setfloat(r + 1, argc > 1 ? atom_getfloat(argv + 1) : 0);
        atom_setfloat(r + 2, 100);
        atom_setfloat(r + 3, 20);
        dictionary_appendatoms(pd, syms().patching_rect, 4, r);
        box = jpatcher_makejuibogus(patcher, cls, pd);
        // jpatcher_makejuibogus worked on its own clone, so this dictionary still has to be
        // released here.
        object_free(pd);
      }
    }
  }
  if (d) object_free(d);
  // Unlike jpatcher_newobject, a call that made no box leaves p_lastbox as it was.
  if (box) {
    apply_offset(patcher, box);
    made(patcher, box);
  }
  return box;
}

// ---- whole descriptions ----------------------------------------------------------------------------

t_atom_long jpatcher_pastefromdictionary(t_object *patcher, t_dictionary *d) {
  if (!patcher || !d) return 0;
  t_jpatcher *p = P(patcher);
  // Only the call that opens the log closes it. If a caller opened it earlier, it stays open and
  // readable after the paste.
  const bool openedlog = p->p_namechangelog == nullptr;
  if (openedlog) jpatcher_beginlognamechanges(patcher);
  t_object *sub = nullptr;
  // Accepts a whole document with a "patcher" entry or the patcher's own dictionary.
  t_dictionary *pd = dictionary_getdictionary(d, syms().patcher, &sub) == 0 && sub ? reinterpret_cast<t_dictionary *>(sub) : d;
  // A load's document that nothing reads once the patcher is built gives up each entry as soon as
  // it is made: the memory goes back while it is still in the caches, and is there for what is made
  // next.
  const bool spent = pd == loader_spentdictionary();
  // The cords of a spent document that name nothing but their two ends were taken out while the
  // file was read; each is made in its place from those ends, without reading the document again
  // once it has gone cold. (Made as the object maker makes one from an entry: it becomes the newest
  // object.)
  auto plain_cord = [&](const t_loader_cordends &e) {
    g_yol_newest = jpatchline_newfromends(patcher, e.sourcecount, e.source, e.destinationcount, e.destination);
  };
  // "boxes" and "lines" are arrays of dictionaries; anything else in them is reported and skipped.
  auto each_entry = [&](t_symbol *k, const char *what, auto make) {
    const char *key = k->s_name;
    if (!dictionary_hasentry(pd, k)) return;
    t_atom_long n = 0;
    t_atom *v = nullptr;
    if (!dictionary_entryisatomarray(pd, k) || dictionary_getatoms(pd, k, &n, &v) != 0) {
      object_error(patcher, "\"%s\" is not an array: no %s made", key, what);
      return;
    }
    for (t_atom_long i = 0; i < n; ++i) {
      if (k == syms().lines && spent)
        if (const t_loader_cordends *ends = loader_spentcord(i)) {
          plain_cord(*ends);
          continue;
        }
      if (!is_dictionary(v + i)) {
        object_error(patcher, "\"%s\" entry %ld is not a dictionary: skipped", key, static_cast<long>(i));
        continue;
      }
      make(v + i);
      if (spent) {
        auto *entry = static_cast<t_object *>(atom_getobj(v + i));
        // The atom is overwritten before the entry is freed, so the array no longer points to it
        // and releasing the document later doesn't free it again.
        atom_setlong(v + i, 0);
        object_free(entry);
      }
    }
  };
  // Boxes come before cords because a cord needs both its ends to exist.
  each_entry(syms().boxes, "boxes", [&](t_atom *a) { jpatcher_newobject(patcher, syms().newobject, 1, a, nullptr); });
  each_entry(syms().lines, "cords", [&](t_atom *a) { jpatcher_newpatchline(patcher, syms().newpatchline, 1, a, nullptr); });
  // The log must stay open until the cords are made. If a pasted "obj-3" had to become "obj-7",
  // the log is what leads a cord naming "obj-3" to the new box.
  if (openedlog) jpatcher_endlognamechanges(patcher);
  return 0;
}

t_atom_long jpatcher_pastefrombinbuf(t_object *patcher, t_binbuf *b, t_atom_long preventwindow) {
  if (!patcher || !b) return 0;
  t_jpatcher *p = P(patcher);
  const short path = path_getdefault();
  if (p->p_path) path_setdefault(static_cast<short>(p->p_path), 0);
  t_atom args[10];
  for (int i = 0; i < 10; ++i) {
    char name[3] = {'#', static_cast<char>('0' + i), 0};
    // Argument i is the symbol "#i" itself, so putting the arguments in for "#0" to "#9" leaves
    // those names as they were written.
    atom_setsym(args + i, gensym(name));
  }
  sym("patcher")->s_thing = patcher;
  // Font state and line count are reset before and after the run, so nothing carries over from an
  // earlier paste and nothing is left for the next.
  jpatcher_oldfont_reset(p);
  p->p_linecount = 0;
  t_object *savedP = syms().hashP->s_thing;
  syms().hashP->s_thing = patcher;
  // "#PO" is bound for the length of the run, and only when the caller asked for no window.
  if (preventwindow) sym("#PO")->s_thing = patcher;
  binbuf_make(b, 10, args, nullptr);
  if (preventwindow) sym("#PO")->s_thing = nullptr;
  syms().hashP->s_thing = savedP;
  jpatcher_oldfont_reset(p);
  p->p_linecount = 0;
  if (p->p_path) path_setdefault(path, 0);
  return 0;
}

t_atom_long jpatcher_baglines(t_object *patcher, t_object *box, t_atom_long *count, t_atom **atoms) {
  if (!patcher || !count || !atoms) return -1;
  std::vector<t_object *> lines;
  t_jpatcher *p = P(patcher);
  // Oldest first (the cord list holds the newest first): made again in this order, each at the
  // front, the cords come back in their old order, and so do receivers fed in connection order.
  for (t_atom_long i = linklist_getsize(p->p_lines); i-- > 0;) {
    auto *l = static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, i));
    // The two ends are tested in one condition, so a cord from the box to itself is listed once.
    if (l && (l->l_box1 == box || l->l_box2 == box)) lines.push_back(&l->l_ob);
  }
  *count = 0;
  *atoms = nullptr;
  // No cords is a success with count 0 and a null array, so callers must test the pointer before
  // freeing it.
  if (lines.empty()) return 0;
  *atoms = static_cast<t_atom *>(sysmem_newptrclear(sizeof(t_atom) * lines.size()));
  if (!*atoms) return YOL_ERR_OUT_OF_MEM;
  for (t_object *l : lines) {
    t_dictionary *outer = dictionary_new();
    t_dictionary *inner = dictionary_new();
    if (!outer || !inner) {
      if (outer) object_free(outer);
      if (inner) object_free(inner);
      return YOL_ERR_OUT_OF_MEM;
    }
    // The description is written while the cord still exists. It can be used after the box and its
    // cords have been removed.
    jpatchline_appendtodictionary(reinterpret_cast<t_jpatchline *>(l), inner);
    // The inner dictionary now belongs to the outer one, and the outer one goes to the caller
    // through the atom array. The count rises with each filled atom, so it covers the valid ones
    // even after an early return.
    dictionary_appenddictionary(outer, sym("patchline"), reinterpret_cast<t_object *>(inner));
    atom_setobj(*atoms + (*count)++, outer);
  }
  return 0;
}

t_atom_long jpatcher_restorelines(t_object *patcher, t_atom_long count, t_atom *atoms) {
  if (!patcher || (count && !atoms)) return -1;
  // Takes atoms in the shape jpatcher_baglines makes, a dictionary holding "patchline". They are
  // not freed here, and a cord that can't be made doesn't stop the rest.
  for (t_atom_long i = 0; i < count; ++i) jpatcher_newpatchline(patcher, sym("newpatchline"), 1, atoms + i, nullptr);
  return 0;
}

// Resolves a box argument of "replace": a box object, or an id or scripting name.
static t_object *replace_resolve(t_object *patcher, const t_atom *a) {
  // Membership is checked before the pointer is used as a box, so an object from another patcher
  // resolves to null.
  if (a->a_type == A_OBJ) return in_patcher(patcher, a->a_w.w_obj) ? static_cast<t_object *>(a->a_w.w_obj) : nullptr;
  if (a->a_type != A_SYM) return nullptr;
  // Ids are tried before scripting names, so a box whose id is this symbol wins over one that is
  // named so.
  if (t_object *b = jpatcher_getboxfromid(P(patcher), a->a_w.w_sym)) return b;
  return jpatcher_getnamedbox(P(patcher), a->a_w.w_sym);
}

t_atom_long jpatcher_replace(t_object *patcher, t_symbol *, t_atom_long argc, t_atom *argv) {
  // The arguments are a description, an optional integer that says whether to keep the old box's
  // settings, and then the boxes to replace. The first entry of "boxes" is the model for each new
  // box, and the caller's dictionary is changed on the way.
  if (!patcher || argc < 2 || !is_dictionary(argv)) return -1;
  t_dictionary *d = reinterpret_cast<t_dictionary *>(argv[0].a_w.w_obj);
  t_atom_long nb = 0;
  t_atom *bv = nullptr;
  t_yol_err err = dictionary_getatoms(d, sym("boxes"), &nb, &bv);
  if (err != 0) return err;
  if (nb < 1 || !is_dictionary(bv)) return -1;
  t_object *bsub = nullptr;
  err = dictionary_getdictionary(reinterpret_cast<t_dictionary *>(bv[0].a_w.w_obj), sym("box"), &bsub);
  if (err != 0 || !bsub) return err != 0 ? err : -1;
  t_dictionary *b = reinterpret_cast<t_dictionary *>(bsub);
  // Gives 0 by 0 when the rectangle is absent or has fewer than four values; the code below reads
  // that as "no size given".
  auto size_of = [&](const char *key, double *w, double *h) {
    t_atom_long n = 0;
    t_atom *v = nullptr;
    *w = *h = 0;
    if (dictionary_getatoms(b, sym(key), &n, &v) == 0 && n >= 4) {
      *w = atom_getfloat(v + 2);
      *h = atom_getfloat(v + 3);
    }
  };
  double pw, ph, qw, qh;
  // Both sizes are read once before the loop, because each round writes new rectangles into the
  // same dictionary.
  size_of("patching_rect", &pw, &ph);
  size_of("presentation_rect", &qw, &qh);
  t_atom_long i = 1;
  bool keep = false;
  if (i < argc && argv[i].a_type == A_LONG) keep = argv[i++].a_w.w_long != 0;
  t_atom_long status = 0;
  for (; i < argc; ++i) {
    t_object *old = replace_resolve(patcher, argv + i);
    // An argument that names no box of this patcher is skipped and the remaining ones are still
    // handled.
    if (!old) continue;
    t_jbox *ob = B(old);
    t_atom_long nl = 0;
    t_atom *lines = nullptr;
    // The cords must be described before the old box is removed.
    status = jpatcher_baglines(patcher, old, &nl, &lines);
    // These are copies, since the old box is gone by the time the new one is made.
    const t_rect pr = ob->b_patching_rect, qr = ob->b_presentation_rect;
    const bool inpres = ob->b_presentation != 0;
    void *front = nullptr;
    // Finds the old box's neighbour in the box list, by which the new box gets the same place in
    // the drawing order.
    linklist_next(P(patcher)->p_boxes, old, &front);
    // The new box takes over the old id, so the saved cords, which name their ends, connect to it.
    dictionary_appendsym(b, sym("id"), ob->b_id ? ob->b_id : gensym(""));
    if (keep) {
      if (ob->b_name) dictionary_appendsym(b, sym("varname"), ob->b_name);
      const char *ann = jbox_get_annotation(old);
      if (ann && *ann) dictionary_appendstring(b, sym("annotation"), ann);
      const char *hint = jbox_get_hintstring(old);
      if (hint && *hint) dictionary_appendstring(b, sym("hint"), hint);
      dictionary_appendlong(b, sym("background"), ob->b_background);
      dictionary_appendlong(b, sym("hidden"), ob->b_hidden);
      dictionary_appendlong(b, sym("ignoreclick"), ob->b_ignoreclick);
    }
    t_atom r[4];
    atom_setfloat(r, pr.x);
    atom_setfloat(r + 1, pr.y);
    atom_setfloat(r + 2, pw);
    atom_setfloat(r + 3, ph);
    // Without a size just the position is written, and a rectangle left in the description is
    // removed so that it can't override it.
    if (pw == 0 || ph == 0) {
      dictionary_deleteentry(b, syms().patching_rect);
      dictionary_appendatoms(b, sym("patching_position"), 2, r);
    } else {
      dictionary_appendatoms(b, syms().patching_rect, 4, r);
    }
    if (inpres) {
      double w = qw, h = qh;
      // With no presentation size the patching size is used. For a new size of 80 by 24 and an old
      // presentation corner at 5, 6, the result is 5, 6, 80, 24.
      if (w == 0 || h == 0) {
        w = pw;
        h = ph;
      }
      atom_setfloat(r, qr.x);
      atom_setfloat(r + 1, qr.y);
      atom_setfloat(r + 2, w);
      atom_setfloat(r + 3, h);
      if (w == 0 || h == 0)
        dictionary_appendatoms(b, sym("presentation_position"), 2, r);
      else
        dictionary_appendatoms(b, sym("presentation_rect"), 4, r);
      dictionary_appendlong(b, sym("presentation"), 1);
    } else {
      // The old box was not in the presentation, so entries from the description or from a
      // previous round must not put the new one there.
      dictionary_deleteentry(b, sym("presentation"));
      dictionary_deleteentry(b, sym("presentation_rect"));
    }
    // Both order entries are cleared first, because a previous round may have written the other
    // one.
    dictionary_deleteentry(b, sym("orderbefore"));
    dictionary_deleteentry(b, sym("orderfront"));
    if (front && B(static_cast<t_object *>(front))->b_id)
      dictionary_appendsym(b, sym("orderbefore"), B(static_cast<t_object *>(front))->b_id);
    else
      dictionary_appendlong(b, sym("orderfront"), 1);
    t_atom a;
    atom_setobj(&a, old);
    // The old box has to go before the paste, or its id would still be taken and the new box could
    // not have it.
    jpatcher_remove(patcher, sym("removeobjects"), 1, &a);
    // The saved cords join the description, so a single paste makes the box and then reconnects
    // it.
    dictionary_appendatoms(d, sym("lines"), nl, lines);
    jpatcher_pastefromdictionary(patcher, d);
    dictionary_deleteentry(d, sym("lines"));  // frees the cord dictionaries with the entry
    // The dictionaries went with the "lines" entry; what remains is the atom array from
    // jpatcher_baglines.
    if (lines) sysmem_freeptr(lines);
  }
  return status;
}

// ---- ids and names ---------------------------------------------------------------------------------

t_symbol *jpatcher_newobjid(t_object *patcher) {
  // The counter moves on with each try, so two calls give different ids even if the first is not
  // in use yet. With the counter at 5 and "obj-5" taken, the result is "obj-6" and the counter
  // stands at 7.
  t_jpatcher *p = P(patcher);
  char buf[32];
  t_symbol *s;
  do {
    std::snprintf(buf, sizeof buf, "obj-%ld", static_cast<long>(p->p_nextobjectid++));
    s = gensym(buf);
  } while (jpatcher_getboxfromid(p, s));
  return s;
}

t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol *name) {
  if (!patcher || !name) return name;
  t_jpatcher *p = P(patcher);
  // A free name comes back unchanged. Otherwise numbers are tried from 1: with "gain" and
  // "gain[1]" taken the result is "gain[2]".
  if (!jpatcher_getnamedbox(p, name)) return name;
  char buf[540];
  for (int i = 1;; ++i) {
    // The name is cut at 511 bytes, so the bracketed number always fits the buffer and can't be
    // cut off, which would make the loop try the same name again.
    std::snprintf(buf, sizeof buf, "%.511s[%d]", name->s_name, i);
    t_symbol *s = gensym(buf);
    if (!jpatcher_getnamedbox(p, s)) return s;
  }
}

// ---- paste state ---------------------------------------------------------------------------------

void jpatcher_setoffset(t_object *patcher, const double *point) {
  if (patcher && point) P(patcher)->p_pasteoffset = t_pt{point[0], point[1]};
}
void jpatcher_getoffset(t_object *patcher, double *point) {
  if (!patcher || !point) return;
  point[0] = P(patcher)->p_pasteoffset.x;
  point[1] = P(patcher)->p_pasteoffset.y;
}

t_atom_long jpatcher_beginlognamechanges(t_object *patcher) {
  // A log that is already open is kept with its entries, so calling this twice loses nothing.
  if (patcher && !P(patcher)->p_namechangelog) P(patcher)->p_namechangelog = dictionary_new();
  return 0;
}
t_atom_long jpatcher_endlognamechanges(t_object *patcher) {
  if (patcher && P(patcher)->p_namechangelog) {
    object_free(P(patcher)->p_namechangelog);
    P(patcher)->p_namechangelog = nullptr;
  }
  return 0;
}
t_atom_long jpatcher_appendnamechange(t_object *patcher, t_symbol *oldname, t_symbol *newname) {
  // Without an open log the change is dropped and the call still counts as a success.
  if (!patcher || !P(patcher)->p_namechangelog) return 0;
  return dictionary_appendsym(P(patcher)->p_namechangelog, oldname, newname);
}
t_symbol *jpatcher_getnamechange(t_object *patcher, t_symbol *oldname) {
  t_symbol *n = nullptr;
  // A load logs a change only where an id was taken already: the log is mostly empty.
  if (patcher && P(patcher)->p_namechangelog && oldname &&
      dictionary_getentrycount(P(patcher)->p_namechangelog) > 0 &&
      dictionary_getsym(P(patcher)->p_namechangelog, oldname, &n) == 0 && n)
    return n;
  // A name without a logged change stands for itself, so callers can pass each id through here
  // without asking first.
  return oldname;
}
void jpatcher_appendnewobject(t_object *patcher, t_object *box) {
  if (!patcher || !box || !P(patcher)->p_newobjlog) return;
  t_linklist *l = P(patcher)->p_newobjlog;
  void *last = nullptr;
  linklist_last(l, &last);
  // Compares with the newest entry alone, which is enough for a box reported twice in a row.
  if (last != box) linklist_append(l, box);
}
t_atom_long jpatcher_getnewobjectssize(t_object *patcher) {
  return patcher && P(patcher)->p_newobjlog ? linklist_getsize(P(patcher)->p_newobjlog) : 0;
}

// ---- older-format support ------------------------------------------------------------------------

void jpatcher_objectname(t_object *, t_symbol *, t_atom_long argc, t_atom *argv) {
  // Works on the newest box made anywhere, not on p_lastbox; the patcher argument is ignored.
  if (g_yol_newest_box && argc >= 1 && argv[0].a_type == A_SYM)
    jbox_set_varname(reinterpret_cast<t_object *>(g_yol_newest_box), argv[0].a_w.w_sym);
}
void jpatcher_background(t_object *patcher) {
  // Takes the patcher's first object, whereas jpatcher_noclick uses p_lastbox.
  if (t_object *b = patcher ? jpatcher_getfirstobject(P(patcher)) : nullptr) jbox_set_background(b, 1);
}
void jpatcher_noclick(t_object *patcher) {
  if (patcher && P(patcher)->p_lastbox) jbox_set_ignoreclick(P(patcher)->p_lastbox, 1);
}
// Does nothing; it is there so that the "origin" message has a method to call.
void jpatcher_origin(t_object *, t_atom_long, t_atom_long) {}
t_atom_long jpatcher_getlinecount(t_object *patcher) { return patcher ? P(patcher)->p_linecount : 0; }
void jpatcher_clearlinecount(t_object *patcher) {
  if (patcher) P(patcher)->p_linecount = 0;
}
void jpatcher_clearsetfont(t_object *patcher) {
  // A number of -1 means that no font was set, which is what jpatcher_getboxfont tests for.
  if (patcher && P(patcher)->p_oldfont) P(patcher)->p_oldfont->number = -1;
}

t_atom_long jpatcher_getboxfont(t_object *patcher, t_atom_long fontnumber, t_atom_long *size, t_symbol **name) {
  t_jpatcher_oldfont *f = patcher ? P(patcher)->p_oldfont : nullptr;
  auto font_named = [](t_atom_long n) -> t_symbol * { return fontinfo_getname(static_cast<short>(n)); };
  // With no font set, the caller's number is returned and size is left unwritten. Callers must
  // give size a value beforehand. When a set font is used, the return value is 0.
  if (!f || f->number == -1) {
    if (name) *name = font_named(fontnumber);
    return fontnumber;
  }
  if (size) {
    // The size comes from the file: a 16-bit size as older files held it.
    const double given = std::isfinite(f->size) ? std::clamp(f->size, -32768., 32767.) : 0.;
    const double scaled = fontinfo_getsize(static_cast<t_atom_long>(given));
    *size = std::isfinite(scaled) ? static_cast<t_atom_long>(std::lround(std::clamp(scaled, -1e9, 1e9))) : 0;
  }
  if (name) {
    // For the numbers -100 and 0 the caller's font number is looked up first, and the stored name
    // is used if that finds none. With other numbers the stored name is taken directly.
    if (f->number != -100 && f->number != 0) {
      *name = f->name;
    } else {
      t_symbol *s = font_named(fontnumber);
      *name = (!s || s == gensym("")) ? f->name : s;
    }
  }
  return 0;
}

void *jpatcher_pop(t_object *patcher, t_atom_long show) {
  if (!patcher) return nullptr;
  // The show value is passed on only if a "vis" message is registered; otherwise 0 is passed.
  return jpatcher_pop_least(P(patcher), show && jpatcher_getmessage(sym("vis")) ? show : 0);
}

// ---- loading passes --------------------------------------------------------------------------------

void jpatcher_loadbang(t_object *patcher) {
  if (!patcher) return;
  t_jpatcher *p = P(patcher);
  const auto serial = static_cast<t_atom_long>(yol_serialno());
  // One run per serial number: a second call during the same load returns here. The number is
  // stored before the first box is called, so a loadbang that leads back to this patcher doesn't
  // start the passes again.
  if (p->p_loadbangserial == serial) return;
  p->p_loadbangserial = serial;
  // A copy of the list, because a loadbang may add or remove boxes while the loops run.
  const std::vector<t_object *> boxes = jpatcher_boxes(p);
  // Which boxes are preset boxes is read before any loadbang runs: one may free other boxes, whose
  // memory the passes must not read again.
  static t_symbol *const s_preset = gensym("preset");
  std::vector<char> preset(boxes.size());
  for (size_t i = 0; i < boxes.size(); ++i) preset[i] = object_classname(boxes[i]) == s_preset;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < boxes.size(); ++i) {
      // Pass 0 takes the preset boxes and pass 1 the others. Boxes slider, preset, toggle are
      // called in the order preset, slider, toggle.
      if (preset[i] != (pass == 0)) continue;
      if (in_patcher(patcher, boxes[i])) loadbang_box(boxes[i]);  // a box freed by an earlier loadbang is skipped
    }
}

void jpatcher_closebang(t_object *patcher) {
  if (!patcher) return;
  static t_symbol *const s_closebang = gensym("closebang");
  for (t_object *b : jpatcher_boxes(P(patcher))) {
    // Checked for each box in turn, since an earlier bang may have removed it.
    if (!in_patcher(patcher, b)) continue;
    t_object *obj = jbox_get_object(b);
    // Unlike loadbang, this reaches only boxes that hold an object of class "closebang", and it
    // sends that object a "bang".
    if (obj && obj != b && object_classname(obj) == s_closebang) object_method(obj, gensym("bang"));
  }
}

void jpatcher_getnextloadbang(t_object *patcher, t_object **next) {
  if (next) *next = patcher ? reinterpret_cast<t_object *>(P(patcher)->p_nextloadbang) : nullptr;
}
void jpatcher_setnextloadbang(t_object *patcher, t_object *next) {
  if (patcher) P(patcher)->p_nextloadbang = reinterpret_cast<t_jpatcher *>(next);
}

// Registers the messages a patcher answers. It has to run before a patcher is sent one of them,
// including those that jpatcher_newobject passes on through typedmess.
void jpatcher_build_init(void) {
  jpatcher_setmessage("getnextloadbang", yol_method(jpatcher_getnextloadbang));
  jpatcher_setmessage("setnextloadbang", yol_method(jpatcher_setnextloadbang));
  jpatcher_setmessage("loadbang", yol_method(jpatcher_loadbang));
  jpatcher_setmessage("closebang", yol_method(jpatcher_closebang));
  jpatcher_setmessage("newobject", yol_method(msg_newobject));
  jpatcher_setmessage("newpatchline", yol_method(msg_newpatchline));
  jpatcher_setmessage("replace", yol_method(msg_replace));
  // These names share one method, which tells them apart by the message symbol it receives. Except
  // for "user", that symbol is also the box class it looks for, so a name added here needs a class
  // of that name or a mapping in jpatcher_newinstance.
  for (const char *m : {"button", "toggle", "slider", "message", "newobj", "newex", "comment", "number", "flonum",
                        "inlet", "outlet", "user", "bpatcher", "vpicture", "preset"})
    jpatcher_setmessage(m, yol_method(jpatcher_newinstance));
  jpatcher_setmessage("objectname", yol_method(jpatcher_objectname));
  jpatcher_setmessage("pop", yol_method(jpatcher_pop));
  jpatcher_setmessage("getlinecount", yol_method(msg_getlinecount));
  jpatcher_setmessage("background", yol_method(jpatcher_background));
  jpatcher_setmessage("origin", yol_method(jpatcher_origin));
  jpatcher_setmessage("noclick", yol_method(jpatcher_noclick));
}

YOL_END_C
