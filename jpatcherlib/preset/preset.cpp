// The preset box ("preset"): slots of records, store, recall and clear, the saved forms (the box
// entry's "preset_data" and preset files), the link to a storage box, the old-format slots of
// "vpreset", and the functions storable objects write their records with.
#include "yol/jpreset.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "obj/atom_internal.h"
#include "obj/class_internal.h"
#include "obj/outlet_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_binbuf.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_filetype.h"
#include "yol/ext_locate.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_qelem.h"
#include "yol/ext_register.h"
#include "yol/ext_strings.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_script.h"
#include "yol/jvalues.h"

namespace {

// Slots are numbered from 1, so the valid numbers run from 1 to 2048. A request past the limit is
// dropped, not clipped: expandto(l, 2049) adds nothing, and slot() then finds no such slot unless
// it already exists.
constexpr t_atom_long kMaxSlot = 2048;
constexpr t_atom_long kCreateFlags = 65615;  // draw first inlet, no outline, inlets last, grow both, fill

// Set last in jpreset_initclass, after the class is registered, so a non-null value also means
// that set-up has been done.
t_class *s_preset_class = nullptr;
t_class *s_preobj_class = nullptr;
t_class *s_vpreset_class = nullptr;

struct Syms {
  t_symbol *semi, *slot_modified, *invalid, *preset, *hashX, *_preset, *newobj, *binbuf, *free, *empty,
      *number, *data, *preset_data, *pattrstorage, *store, *intsym, *set, *del, *usedslotlist, *read, *write;
};
// The symbols are made at the first call, not while static objects are built. The initializers are
// matched to the fields of Syms by position alone, so a new field must be inserted at the same
// place in both lists.
const Syms &syms() {
  static const Syms s = {gensym(";"),
                         gensym("slot_modified"),
                         gensym("<invalid>"),
                         gensym("preset"),
                         gensym("#X"),
                         gensym("_preset"),
                         gensym("newobj"),
                         gensym("binbuf"),
                         gensym("free"),
                         gensym(""),
                         gensym("number"),
                         gensym("data"),
                         gensym("preset_data"),
                         gensym("pattrstorage"),
                         gensym("store"),
                         gensym("int"),
                         gensym("set"),
                         gensym("delete"),
                         gensym("usedslotlist"),
                         gensym("read"),
                         gensym("write")};
  return s;
}

t_object *O(void *p) { return static_cast<t_object *>(p); }

// What the box keeps of the objects its records name: the box each object lives in, and the boxes
// it listens to (to hear them go), and the storage box it is linked to.
struct Watch {
  // Key is the object a record names, value is the box it lives in. A user-interface box is its
  // own value, which target() uses to tell the two cases apart.
  std::unordered_map<t_object *, t_object *> boxof;
  // Holds each box once, however many objects in boxof share it, so one detach per entry is
  // enough.
  std::unordered_set<t_object *> attached;
  // May also be in attached when records name the storage's box. The two then share one
  // attachment, which is why unlink and jpreset_free look in attached before they detach it.
  t_object *linkbox = nullptr;
};
// Usable from the moment jpreset_new sets p_watch until jpreset_free deletes it; there is no null
// check here.
Watch &W(t_jpreset *x) { return *static_cast<Watch *>(x->p_watch); }

// The old-format slot list holder bound to "#X" while old patcher text is read.
struct t_vpreset {
  // The object header has to stay first, because pointers are cast between t_vpreset and t_object.
  t_object v_ob;
  // Owned by the holder until take_oldslots moves it to a box; null afterwards.
  t_linklist *v_slots;
};

// ---- Slots -------------------------------------------------------------------------------------

t_preobj *preobj_new() {
  // A new slot holds the single atom 0. Read as a record length it is below four, so each_record
  // stops at once, and jpreset_execute sends nothing for a slot with fewer than two atoms.
  auto *s = static_cast<t_preobj *>(object_alloc(s_preobj_class));
  if (!s) return nullptr;
  t_atom zero;
  atom_setlong(&zero, 0);
  s->p_atoms = atomarray_new(1, &zero);
  return s;
}

// The class's free method, reached through object_free. It releases what the slot owns; the slot's
// own memory is left to the caller of this method.
void preobj_free(t_preobj *s) {
  if (s->p_atoms) object_free(s->p_atoms);
  s->p_atoms = nullptr;
}

t_linklist *new_slotlist() { return linklist_new(); }  // owns its slots (freed with the list)

t_atom_long slotcount(t_linklist *l) { return l ? linklist_getsize(l) : 0; }

// Turns a slot number into a list index: slot 3 is index 2. Callers rely on the null result as
// their range check, also after expandto has refused a number or run out of memory.
t_preobj *slot(t_jpreset *x, t_atom_long n) {
  return n >= 1 && n <= slotcount(x->p_slots) ? static_cast<t_preobj *>(linklist_getindex(x->p_slots, n - 1))
                                              : nullptr;
}

// Grows a slot list with empty slots up to n (at most the largest slot number).
void expandto(t_linklist *l, t_atom_long n) {
  // The list grows and is not shortened here: with 3 slots and n = 5, slots 4 and 5 are appended,
  // and with n = 2 nothing happens. If a slot can't be made the list stays shorter than asked, so
  // callers look the slot up again afterwards.
  if (!l || n > kMaxSlot) return;
  while (slotcount(l) < n) {
    t_preobj *s = preobj_new();
    if (!s) return;
    linklist_append(l, s);
  }
}

// The slot stays in the list, since removing it would renumber the slots behind it. Its atom array
// is left empty, without the 0 a new slot starts with.
void slot_clear(t_preobj *s) {
  if (!s) return;
  atomarray_clear(s->p_atoms);
  s->p_stored = 0;
}

void clear_all(t_jpreset *x) {
  for (t_atom_long i = 1; i <= slotcount(x->p_slots); ++i) slot_clear(slot(x, i));
}

// The pointer leads into the slot's own array. box_gone and reformat change records through it,
// and it must not be used after the array has been cleared, set or appended to.
void atoms_of(t_preobj *s, t_atom_long *ac, t_atom **av) {
  *ac = 0;
  *av = nullptr;
  if (s && s->p_atoms) atomarray_getatoms(s->p_atoms, ac, av);
}

// fn(slot, atoms, count) for every slot (only the stored ones when stored is set).
template <class F>
void each_slot(t_jpreset *x, bool stored, F fn) {
  for (t_atom_long n = 1; n <= slotcount(x->p_slots); ++n) {
    t_preobj *s = slot(x, n);
    if (!s || (stored && !s->p_stored)) continue;
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atoms_of(s, &ac, &av);
    fn(s, av, ac);
  }
}

// ---- Records -----------------------------------------------------------------------------------

bool is_number(const t_atom *a) { return atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT; }

// Calls fn(record, length) for each record, in order. The walk ends at a record shorter than four
// atoms or one that runs past the last atom (records come from files too).
template <class F>
void each_record(t_atom *av, t_atom_long ac, F fn) {
  for (t_atom_long i = 0; i < ac;) {
    // An atom that isn't a number counts as length 0 and ends the walk. The atoms "5 object class
    // int 7" form one record of length 5, which includes the length itself, so the next record
    // starts at i + 5. A length of at least 4 is what lets callers read rec + 1 to rec + 3
    // unchecked.
    const t_atom_long len = is_number(av + i) ? atom_getlong(av + i) : 0;
    if (len < 4 || len > ac - i) return;
    fn(av + i, len);
    i += len;
  }
}

void redraw(t_jpreset *x) { jbox_redraw(&x->p_box); }

t_jpatcher *patcher_of(t_jpreset *x) { return x->p_box.b_patcher; }

// The box an object lives in: the object itself for a user-interface box of a patcher, else the
// box holding it. Null when it is in no box.
t_object *box_for(t_jpreset *x, t_object *o) {
  if (!o) return nullptr;
  t_class *c = object_class(o);
  // The class is tested before the cast, because b_patcher can be read only when the object really
  // is a box.
  if (c && class_is_ui(c) && reinterpret_cast<t_jbox *>(o)->b_patcher) return o;
  return jpatcher_getjboxfromobj(O(patcher_of(x)), o);
}

// Starts listening to the object's box; false when the object lives in no box (its records cannot
// be kept, since nothing would tell when it goes).
bool watch(t_jpreset *x, t_object *o) {
  // An object already known costs one lookup. The entry in boxof is written last, after the
  // attachment has succeeded, so an object in boxof has a box whose departure will be heard.
  Watch &w = W(x);
  if (w.boxof.count(o)) return true;
  t_object *box = box_for(x, o);
  // The preset box doesn't record objects that live in itself, and so doesn't attach to itself as
  // a client.
  if (!box || box == O(x)) return false;
  if (!w.attached.count(box)) {
    if (object_attach_byptr_register(x, box, CLASS_BOX) != 0) return false;
    w.attached.insert(box);
  }
  w.boxof[o] = box;
  return true;
}

// What a record of the object reaches: the object while its box lives; for an object box the
// object the box holds now (it may have been retyped; the class name decides). Null once the box
// has gone.
t_object *target(t_jpreset *x, t_object *o) {
  if (!o) return nullptr;
  Watch &w = W(x);
  // The pointer in a record is used first as a key alone and isn't followed, since the object may
  // already be freed. Only a pointer still listed in boxof, or what its box holds at present, is
  // handed on.
  auto it = w.boxof.find(o);
  if (it == w.boxof.end()) return nullptr;
  return it->second == o ? o : jbox_get_object(it->second);
}

t_object *record_target(t_jpreset *x, const t_atom *rec) {
  // The atom types are checked because records may come from files. The class symbol is then
  // compared with that of the present object: if a box that held one class has been retyped to
  // another, the record gets null and its message isn't sent to the wrong kind of object.
  if (atom_gettype(rec + 1) != A_OBJ || atom_gettype(rec + 2) != A_SYM || atom_gettype(rec + 3) != A_SYM)
    return nullptr;
  t_object *o = target(x, static_cast<t_object *>(atom_getobj(rec + 1)));
  return o && object_classname(o) == atom_getsym(rec + 2) ? o : nullptr;
}

// A box the records' objects lived in went away: those objects are forgotten, and their records
// name no object any more (unless the whole patcher is going).
void box_gone(t_jpreset *x, t_object *box) {
  Watch &w = W(x);
  // Erasing comes first and also answers whether the box was watched at all. No detach is made, as
  // the box is going away itself.
  if (!w.attached.erase(box)) return;
  std::unordered_set<t_object *> gone;
  for (auto it = w.boxof.begin(); it != w.boxof.end();) {
    if (it->second == box) {
      gone.insert(it->first);
      // erase returns the next valid iterator; advancing the erased one would be undefined.
      it = w.boxof.erase(it);
    } else {
      ++it;
    }
  }
  // Rewriting the slots is skipped when no object was lost or when the patcher itself is being
  // freed. The watch tables are brought up to date in both cases.
  if (gone.empty() || (patcher_of(x) && patcher_of(x)->p_freed)) return;
  // Slots not marked as stored are searched as well. Only the object atom becomes null: the length
  // stays, so the walk still finds the records that follow, and the record is later saved with
  // "<invalid>".
  each_slot(x, false, [&gone](t_preobj *, t_atom *av, t_atom_long ac) {
    each_record(av, ac, [&gone](t_atom *rec, t_atom_long) {
      if (atom_gettype(rec + 1) == A_OBJ && gone.count(static_cast<t_object *>(atom_getobj(rec + 1))))
        atom_setobj(rec + 1, nullptr);
    });
  });
}

void unwatch_all(t_jpreset *x) {
  Watch &w = W(x);
  // Covers the boxes in attached. A linked box that isn't among them has to be detached by the
  // caller, as jpreset_free does before calling this.
  for (t_object *box : w.attached) object_detach_byptr(x, box);
  w.attached.clear();
  w.boxof.clear();
}

// The messages a store collected (each ended by a semicolon) become records: each message's atoms
// preceded by their count plus one. A message too short to be a record, or whose object lives in
// no box, is left out.
void append_records(t_jpreset *x, t_preobj *s, t_binbuf *b) {
  std::vector<t_atom> out, msg;
  auto flush = [&] {
    // A message is object, class name, selector and arguments. Three atoms are the least, which
    // gives the length 4 that each_record demands. Example: "object class int 7" has 4 atoms and
    // becomes the 5-atom record "5 object class int 7".
    if (msg.size() >= 3 && atom_gettype(&msg[0]) == A_OBJ &&
        watch(x, static_cast<t_object *>(atom_getobj(&msg[0])))) {
      t_atom len;
      atom_setlong(&len, static_cast<t_atom_long>(msg.size() + 1));
      out.push_back(len);
      out.insert(out.end(), msg.begin(), msg.end());
    }
    msg.clear();
  };
  t_atom_long index = 0, offset = 0;
  t_atom a;
  while (binbuf_getatom(b, &index, &offset, &a) == 0) {
    if (atom_gettype(&a) == A_SEMI)
      flush();
    else
      msg.push_back(a);
  }
  // Takes in a last message that has no semicolon behind it; with msg empty it does nothing.
  flush();
  // Appends instead of replacing, because jpreset_store calls this once per object for the same
  // slot after clearing it.
  if (!out.empty()) atomarray_appendatoms(s->p_atoms, static_cast<t_atom_long>(out.size()), out.data());
}

// Binds a fresh message store to "_preset" for the time of one collection.
class Collecting {
 public:
  // The earlier binding is saved before the new one is made, so a collection started inside
  // another gives the symbol back to the outer one. If the store can't be made the symbol is null
  // meanwhile, and the preset_ functions then write nothing.
  Collecting() : saved_(syms()._preset->s_thing), b_(static_cast<t_binbuf *>(binbuf_new())) {
    syms()._preset->s_thing = O(b_);
  }
  ~Collecting() {
    // The symbol is given back before the store is freed, so it doesn't point at freed memory.
    syms()._preset->s_thing = saved_;
    if (b_) freeobject(O(b_));
  }
  // A copy would restore the symbol twice and free the same store twice.
  Collecting(const Collecting &) = delete;
  Collecting &operator=(const Collecting &) = delete;
  t_binbuf *binbuf() const { return b_; }

 private:
  t_object *saved_;
  t_binbuf *b_;
};

t_binbuf *collecting() {
  t_object *b = syms()._preset->s_thing;
  // The class name is checked before the cast because a symbol can be bound to an object of
  // another kind. Null means that no collection is going on.
  return b && object_classname(b) == syms().binbuf ? reinterpret_cast<t_binbuf *>(b) : nullptr;
}

// ---- Completing slots read from a saved form ---------------------------------------------------

// Old-format records ("object number", three atoms that are not kept, selector, arguments;
// separated by ";") become records of the current form.
void convert_old(t_jpreset *x) {
  each_slot(x, true, [x](t_preobj *s, t_atom *av, t_atom_long ac) {
    std::vector<t_atom> out;
    t_atom_long start = 0;
    // i runs one past the last atom, so a record without a closing ";" is finished too.
    for (t_atom_long i = 0; i <= ac; ++i) {
      if (i < ac && !(atom_gettype(av + i) == A_SYM && atom_getsym(av + i) == syms().semi)) continue;
      const t_atom_long m = i - start;
      const t_atom *r = av + start;
      start = i + 1;
      // The shortest old record is a number, three dropped atoms and a selector. Its 5 atoms
      // become a record of length 4, the least that each_record accepts.
      if (m < 5 || !is_number(r) || atom_gettype(r + 4) != A_SYM) continue;
      t_object *box = jpatcher_getnthobject(patcher_of(x), atom_getlong(r));
      t_object *o = box ? jbox_get_object(box) : nullptr;
      // An object that can't be watched is treated as missing: the record is kept with a null
      // object and "<invalid>" as its class, so record_target won't find anything for it.
      if (o && !watch(x, o)) o = nullptr;
      t_atom head[3];
      // Three atoms and the object number go, while length, object and class name come in: one
      // atom fewer. "3 a b c int 7" has m = 6 and becomes "5 object class int 7".
      atom_setlong(head, m - 1);
      atom_setobj(head + 1, o);
      atom_setsym(head + 2, o ? object_classname(o) : syms().invalid);
      out.insert(out.end(), head, head + 3);
      out.insert(out.end(), r + 4, r + m);
    }
    // Written back after the loop, since r and av point into the very array that is replaced here.
    // A slot that yields no records keeps its atoms.
    if (!out.empty()) atomarray_setatoms(s->p_atoms, static_cast<t_atom_long>(out.size()), out.data());
  });
}

// Records read from a saved form name their objects by box id: the objects of those boxes.
void reformat(t_jpreset *x) {
  each_slot(x, true, [x](t_preobj *, t_atom *av, t_atom_long ac) {
    each_record(av, ac, [x](t_atom *rec, t_atom_long) {
      // Both kinds can be present together, as loading a form replaces the slots it names and
      // leaves the others with their object atoms.
      if (atom_gettype(rec + 1) == A_OBJ) return;  // stored since it was read
      t_object *o = nullptr;
      if (atom_gettype(rec + 1) == A_SYM && atom_getsym(rec + 1) != syms().invalid) {
        t_object *box = jpatcher_getboxfromid(patcher_of(x), atom_getsym(rec + 1));
        o = box ? jbox_get_object(box) : nullptr;
        if (o && !watch(x, o)) o = nullptr;
      }
      // Also done when nothing was found. The atom is then a null object, the id is no longer in
      // the record, and the length and class name stay as read.
      atom_setobj(rec + 1, o);
    });
  });
}

// Box ids and box numbers can be looked up only once the patcher's other boxes exist, so slots
// wait in their saved form until "loadbang", or until a store, recall, save or file read needs
// them. The flags are cleared before the work starts, so a call from within finds nothing left to
// do.
void complete_pending(t_jpreset *x) {
  if (x->p_needsconvert) {
    x->p_needsconvert = 0;
    x->p_needsreformat = 0;
    convert_old(x);
  } else if (x->p_needsreformat) {
    x->p_needsreformat = 0;
    reformat(x);
  }
}

// ---- The saved form ----------------------------------------------------------------------------

// A slot's records as they are saved: each record's object by the id of its box, or "<invalid>".
// Any other object atom (an argument, or what lies past the end of the walk) is saved as
// "<invalid>" too: a saved form holds no objects.
std::vector<t_atom> saved_records(t_jpreset *x, t_preobj *s) {
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atoms_of(s, &ac, &av);
  // The work is done on a copy, so the live slot keeps its object atoms and can still be recalled
  // after a save.
  std::vector<t_atom> out(av, av + ac);
  for (t_atom_long i = 0; i < ac;) {
    // A single atom left over can't be a record. The initial 0 of a slot that has had no atoms
    // stored ends here as well.
    if (i == ac - 1) {
      cpost("overwrite detected\n");
      break;
    }
    const t_atom_long len =
        is_number(&out[static_cast<size_t>(i)]) ? atom_getlong(&out[static_cast<size_t>(i)]) : 0;
    if (len < 4 || len > ac - i) break;
    t_atom *rec = &out[static_cast<size_t>(i)];
    t_symbol *id = syms().invalid;
    if (atom_gettype(rec + 1) == A_OBJ) {
      t_object *o = static_cast<t_object *>(atom_getobj(rec + 1));
      // A non-null target means the object is listed in boxof, so the [] on the next line finds an
      // entry and doesn't insert one. The id comes from the box, not from the object inside it.
      if (target(x, o)) {
        t_symbol *bid = reinterpret_cast<t_jbox *>(W(x).boxof[o])->b_id;
        if (bid && bid != syms().empty) id = bid;
      }
    } else if (atom_gettype(rec + 1) == A_SYM) {
      id = atom_getsym(rec + 1);  // not completed yet: still the box id it was read with
    }
    atom_setsym(rec + 1, id);
    i += len;
  }
  for (t_atom &a : out)
    if (atom_gettype(&a) == A_OBJ) atom_setsym(&a, syms().invalid);
  return out;
}

void jsave(t_jpreset *x, t_dictionary *d) {
  if (!d) return;
  complete_pending(x);
  // While linked, the slots here are marks for what the storage keeps. The name alone is saved,
  // and the link is made again from it on loading.
  if (x->p_storage) {
    dictionary_appendsym(d, syms().pattrstorage, x->p_pattrstorage);
    return;
  }
  std::vector<t_atom> entries;
  for (t_atom_long n = 1; n <= slotcount(x->p_slots); ++n) {
    t_preobj *s = slot(x, n);
    // p_writeslot is 0 for an ordinary save, which takes every stored slot. With 4, set by "write
    // 4", the form gets one entry with number 4, or none if slot 4 isn't stored.
    if (!s || !s->p_stored || (x->p_writeslot && n != x->p_writeslot)) continue;
    t_dictionary *e = dictionary_new();
    if (!e) break;
    dictionary_appendlong(e, syms().number, n);
    std::vector<t_atom> data = saved_records(x, s);
    dictionary_appendatomarray(e, syms().data,
                               O(atomarray_new(static_cast<t_atom_long>(data.size()), data.data())));
    t_atom a;
    atom_setobj(&a, e);
    entries.push_back(a);
  }
  // With nothing to save the key is left out altogether.
  if (entries.empty()) return;
  dictionary_appendatomarray(d, syms().preset_data,
                             O(atomarray_new(static_cast<t_atom_long>(entries.size()), entries.data())));
}

// Slots from a saved form: one dictionary per stored slot. Entries without a number from 1 to the
// largest slot number, or without data, are skipped; slots the form does not name stay.
void load_slots(t_jpreset *x, t_atom_long argc, t_atom *argv) {
  bool any = false;
  for (t_atom_long i = 0; i < argc; ++i) {
    // The atoms come from a file or a patcher, so the class is checked before the object is used
    // as a dictionary.
    if (atom_gettype(argv + i) != A_OBJ || object_classname(atom_getobj(argv + i)) != gensym("dictionary"))
      continue;
    auto *e = static_cast<t_dictionary *>(atom_getobj(argv + i));
    t_atom_long n = 0, dc = 0;
    t_atom *dv = nullptr;
    // Checked before expandto, so a stray number doesn't lengthen the list.
    if (dictionary_getlong(e, syms().number, &n) != 0 || n < 1 || n > kMaxSlot) continue;
    if (dictionary_getatoms(e, syms().data, &dc, &dv) != 0) continue;
    expandto(x->p_slots, n);
    t_preobj *s = slot(x, n);
    if (!s) continue;
    atomarray_setatoms(s->p_atoms, dc, dv);
    s->p_stored = 1;
    // The records just set still name boxes by id. The flag makes complete_pending turn the ids
    // into objects before the records are used.
    x->p_needsreformat = 1;
    any = true;
  }
  if (any || argc > 0) redraw(x);
}

t_yol_err preset_data_set(t_jpreset *x, void *, t_atom_long argc, t_atom *argv) {
  if (argc > 0 && argv) load_slots(x, argc, argv);
  return 0;
}

// ---- The storage box -----------------------------------------------------------------------------

void send_storage(t_jpreset *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  if (x->p_storage) typedmess(x->p_storage, s, argc, argv);
}

// Marks the slots the storage object uses as stored.
void mark_used(t_jpreset *x) {
  // The storage answers with a list of slot numbers in memory that this function must free,
  // whether or not the call succeeded. Only p_stored is set, as the contents remain with the
  // storage; numbers below 1 or above the largest slot are passed over.
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  auto err = static_cast<t_yol_err>(
      reinterpret_cast<t_ptr_int>(object_method(x->p_storage, syms().usedslotlist, &ac, &av)));
  if (err == 0)
    for (t_atom_long i = 0; i < ac; ++i) {
      const t_atom_long n = atom_getlong(av + i);
      if (n < 1) continue;
      expandto(x->p_slots, n);
      if (t_preobj *s = slot(x, n)) s->p_stored = 1;
    }
  if (av) sysmem_freeptr(av);
}

void unlink(t_jpreset *x) {
  Watch &w = W(x);
  if (w.linkbox) {
    // If records also name objects in this box, the attachment has to stay, or nothing would tell
    // when those objects go.
    if (!w.attached.count(w.linkbox)) object_detach_byptr(x, w.linkbox);
    w.linkbox = nullptr;
  }
  x->p_storage = nullptr;
  x->p_pattrstorage = syms().empty;
  // Clears the marks made by mark_used. It runs whether or not a box was linked, so records held
  // locally are cleared as well.
  clear_all(x);
  redraw(x);
}

void link(t_jpreset *x, t_symbol *name) {
  // The name is stored only after the box has been found and attached. When either fails the box
  // stays unlinked, and after an unlink the name stays empty.
  t_object *box = jpatcher_resolvebox(O(patcher_of(x)), name, nullptr);
  if (!box || box == O(x)) return;
  Watch &w = W(x);
  if (!w.attached.count(box) && object_attach_byptr_register(x, box, CLASS_BOX) != 0) return;
  w.linkbox = box;
  x->p_pattrstorage = name;
  // The box is what is listened to; messages go to the object inside it.
  x->p_storage = jbox_get_object(box);
  mark_used(x);
  redraw(x);
}

// The storage's slots changed: the local marks are made again. Linked to the same box, the box
// stays attached (the storage is notifying its clients at that moment).
void relink(t_jpreset *x) {
  // Kept in a local because unlink empties p_pattrstorage before link needs the name.
  t_symbol *name = x->p_pattrstorage;
  if (jpatcher_resolvebox(O(patcher_of(x)), name, nullptr) == W(x).linkbox) {
    clear_all(x);
    mark_used(x);
    redraw(x);
    return;
  }
  unlink(x);
  link(x, name);
}

void link_deferred(t_jpreset *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : syms().empty;
  if (!name || name == syms().empty) {
    unlink(x);
  } else if (patcher_of(x)) {
    // The old link goes before the new name is tried, so a name that can't be resolved leaves no
    // link behind.
    unlink(x);
    link(x, name);
  }
}

t_yol_err pattrstorage_set(t_jpreset *x, void *, t_atom_long argc, t_atom *argv) {
  // The attribute can be set from the box dictionary while the patcher is still being read, when
  // the named box may not exist yet, so the link is made later from the low-priority queue.
  // p_pattrstorage isn't changed here; link and unlink do that.
  defer_low(x, yol_method(link_deferred), nullptr, static_cast<short>(argc > 0 && argv ? 1 : 0), argv);
  return 0;
}

// ---- Files -------------------------------------------------------------------------------------

constexpr t_fourcc kJSON = YOL_FOURCC('J', 'S', 'O', 'N');

void read_deferred(t_jpreset *x, t_symbol *s, t_atom_long, t_atom *) {
  t_fourcc types[TYPELIST_MAXTYPES];
  short ntypes = 0;
  if (!x->p_name || x->p_name == syms().empty) {
    typelist_make(types, TYPELIST_PATCHERS, &ntypes);
  } else {
    char t[4] = {' ', ' ', ' ', ' '};
    // The name set with "name" serves as the file type: its first four characters, with blanks for
    // missing ones. "abc" gives 'a', 'b', 'c', ' '. The test for the closing zero keeps the loop
    // inside a short name.
    for (int i = 0; i < 4 && x->p_name->s_name[i]; ++i) t[i] = x->p_name->s_name[i];
    types[0] = YOL_FOURCC(t[0], t[1], t[2], t[3]);
    ntypes = 1;
  }
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (!s || s == syms().empty) {
    // Non-zero means that no file was chosen, so this ends without an error message.
    if (open_dialog(name, &path, &type, types, ntypes) != 0) return;
  } else {
    strncpy_zero(name, s->s_name, sizeof name);
    if (locatefile_extended(name, &path, &type, types, ntypes) != 0) {
      object_error(O(x), "preset: file %s not found", s->s_name);
      return;
    }
  }
  if (type != kJSON) {
    object_error(O(x), "importing old preset files not implemented");
    return;
  }
  t_dictionary *d = nullptr;
  if (dictionary_read(name, path, &d) != 0 || !d) {
    object_error(O(x), "preset: could not read %s", name);
    return;
  }
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  // The atoms belong to d, so they are loaded before d is freed. Slots the file doesn't name keep
  // their contents.
  if (dictionary_getatoms(d, syms().preset_data, &ac, &av) == 0) load_slots(x, ac, av);
  object_free(d);
  // Here the patcher's boxes already exist and no "loadbang" will follow, so the ids are turned
  // into objects at once.
  complete_pending(x);
}

void write_deferred(t_jpreset *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  char name[YOL_PATH_CHARS] = "";
  short path = 0;
  if (!s || s == syms().empty) {
    t_fourcc type = kJSON;
    const t_fourcc types[1] = {kJSON};
    strncpy_zero(name, "untitled.yolpresets", sizeof name);
    if (saveasdialog_extended(name, &path, &type, types, 1) != 0) return;
  } else if (s->s_name[0] == '/' || std::strchr(s->s_name, ':')) {
    // A name with a leading "/" or a ":" anywhere is taken as a full path and split into folder
    // and file name.
    if (path_frompotentialpathname(s->s_name, &path, name) != 0) {
      object_error(O(x), "preset: can't write %s", s->s_name);
      return;
    }
  } else {
    strncpy_zero(name, s->s_name, sizeof name);
    t_jpatcher *p = patcher_of(x);
    // A plain name goes into the patcher's folder, or into the default folder when the patcher has
    // no path yet.
    path = p && p->p_path ? static_cast<short>(p->p_path) : path_getdefault();
  }
  // Tells jsave which slot to write; 0 means all stored ones. It is put back to 0 right after the
  // call, also when no dictionary could be made, so that the next save of the patcher isn't
  // limited to one slot.
  x->p_writeslot = argc > 0 && argv ? atom_getlong(argv) : 0;
  t_dictionary *d = dictionary_new();
  if (d) jsave(x, d);
  x->p_writeslot = 0;
  if (!d) return;
  if (dictionary_write(d, name, path) != 0) object_error(O(x), "preset: can't write %s", name);
  object_free(d);
}

// "read" / "write" [slot] [file name].
void file_message(t_jpreset *x, t_symbol *sel, t_atom_long argc, t_atom *argv, method fn) {
  // A linked storage gets the message exactly as it came, slot number and file name included.
  if (x->p_storage) {
    send_storage(x, sel, argc, argv);
    return;
  }
  t_atom slotatom;
  atom_setlong(&slotatom, 0);
  // The number is optional: "write 3 foo" gives slot 3 and file "foo", "write foo" gives slot 0
  // and "foo". Without a name the deferred function gets the empty symbol and opens a dialog.
  if (argc > 0 && is_number(argv)) {
    atom_setlong(&slotatom, atom_getlong(argv));
    ++argv;
    --argc;
  }
  t_symbol *file = argc > 0 && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : syms().empty;
  defer(x, fn, file, 1, &slotatom);
}

void m_read(t_jpreset *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  file_message(x, s, argc, argv, yol_method(read_deferred));
}
void m_write(t_jpreset *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  file_message(x, s, argc, argv, yol_method(write_deferred));
}

// ---- Messages ----------------------------------------------------------------------------------

void m_int(t_jpreset *x, t_atom_long n) { jpreset_execute(x, n); }
// Any float: one past every long (an expression's infinity) is a slot out of range like another.
void m_float(t_jpreset *x, double f) { jpreset_execute(x, atom_float_to_long(f)); }
void m_bang(t_jpreset *x) {
  // p_current is 0 until a slot has been stored as current or recalled, and again after that slot
  // is cleared; a bang then does nothing.
  if (x->p_current > 0) jpreset_execute(x, x->p_current);
}
// The atoms are ignored: a list acts as a bang and recalls the current slot.
void m_list(t_jpreset *x, t_symbol *, t_atom_long, t_atom *) { m_bang(x); }
// Without an argument n arrives as 0, which jpreset_store takes as the current slot. "clear" works
// the same way.
void m_store(t_jpreset *x, t_atom_long n) { jpreset_store(x, n); }
void m_clear(t_jpreset *x, t_atom_long n) { jpreset_clear(x, n); }
void m_clearall(t_jpreset *x) { jpreset_clear(x, -1); }
// The name is used by read_deferred as the type of the files to look for.
void m_name(t_jpreset *x, t_symbol *s) { x->p_name = s ? s : syms().empty; }
void m_loadbang(t_jpreset *x) { complete_pending(x); }

// Fills the dictionary of a box made from arguments, which become its rectangle. The sizes 8, 4
// and 2 differ from the 9, 3 and 3 set in jpreset_new, which hold for a box whose dictionary names
// none.
void *m_stdargs(t_dictionary *d, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!d) return nullptr;
  if (argc > 0 && argv) dictionary_appendatoms(d, gensym("patching_rect"), argc, argv);
  dictionary_appendlong(d, gensym("bubblesize"), 8);
  dictionary_appendlong(d, gensym("margin"), 4);
  dictionary_appendlong(d, gensym("spacing"), 2);
  return nullptr;
}

void m_assist(t_jpreset *, void *, t_atom_long io, t_atom_long index, char *dst) {
  if (!dst) return;
  // Listed from left to right, the reverse of the order in which jpreset_new makes the outlets.
  static const char *const outlets[] = {
      "Connect to Objects to Include in a Preset", "Preset Number When Recalled",
      "Connect to Objects to Exclude From a Preset", "Preset Number When Stored"};
  const char *text = io == 1 ? "Store or Recall Presets" : index >= 0 && index < 4 ? outlets[index] : "";
  strncpy_zero(dst, text, ASSIST_STRING_MAX);
}

t_yol_err m_notify(t_jpreset *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // The box's own "free" isn't handled here and goes on to jbox_notify. A linked box may also hold
  // objects that records name, so the link is dropped first and box_gone is called in any case.
  if (msg == syms().free && sender != x) {
    if (sender == W(x).linkbox) {
      W(x).linkbox = nullptr;
      x->p_storage = nullptr;
    }
    box_gone(x, O(sender));
    return 0;
  }
  // Other senders may use the same message, so it counts only when it comes from the linked box.
  if (msg == syms().slot_modified && x->p_storage && sender == W(x).linkbox) {
    relink(x);
    return 0;
  }
  return jbox_notify(&x->p_box, s, msg, sender, data);
}

// ---- Life --------------------------------------------------------------------------------------

void vpreset_unbind(t_vpreset *v) {
  // A newer holder may have taken the symbol over, and its binding must stay.
  if (syms().hashX->s_thing == O(v)) syms().hashX->s_thing = nullptr;
}

void vpreset_free(t_vpreset *v) {
  vpreset_unbind(v);
  if (v->v_slots) object_free(v->v_slots);
  v->v_slots = nullptr;
}

// The old-format slots waiting under "#X", taken over (null when there are none).
t_linklist *take_oldslots() {
  t_object *t = syms().hashX->s_thing;
  // Other objects can be bound to "#X" while patcher text is read, so the class is compared before
  // the cast.
  if (!t || !s_vpreset_class || object_class(t) != s_vpreset_class) return nullptr;
  auto *v = reinterpret_cast<t_vpreset *>(t);
  t_linklist *l = v->v_slots;
  // Emptied before the holder is freed, or vpreset_free would free the list that is being handed
  // over. Freeing the holder also unbinds "#X", so a second box finds nothing to take.
  v->v_slots = nullptr;
  object_free(v);
  return l;
}

void *vpreset_new(t_symbol *, t_atom_long, t_atom *) {
  if (!s_vpreset_class) return nullptr;
  if (t_linklist *old = take_oldslots()) object_free(old);  // an earlier one that no box took
  auto *v = static_cast<t_vpreset *>(object_alloc(s_vpreset_class));
  if (!v) return nullptr;
  v->v_slots = new_slotlist();
  // Binding the holder lets "append" messages sent to "#X" reach it, until a box takes the slots
  // or another holder replaces it.
  syms().hashX->s_thing = O(v);
  return v;
}

// "append" slot flag atoms...
void vpreset_append(t_vpreset *v, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 2 || !argv || !v->v_slots) return;
  const t_atom_long n = atom_getlong(argv);
  if (n < 1 || n > kMaxSlot) return;
  expandto(v->v_slots, n);
  auto *s = static_cast<t_preobj *>(linklist_getindex(v->v_slots, n - 1));
  if (!s) return;
  // A slot may be spread over several "append" messages. The first one clears it and sets
  // p_stored, and later ones add their atoms behind. In "append 2 0 a b", slot 2 gets flag 0 and
  // the atoms a and b.
  if (!s->p_stored) atomarray_clear(s->p_atoms);  // the initial atom gives way
  s->p_stored = 1;
  s->p_oldflag = static_cast<t_uint8>(atom_getlong(argv + 1));
  atomarray_appendatoms(s->p_atoms, argc - 2, argv + 2);
}

void *jpreset_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !s_preset_class) return nullptr;
  auto *x = static_cast<t_jpreset *>(object_alloc(s_preset_class));
  if (!x) return nullptr;
  if (jbox_new(&x->p_box, kCreateFlags, argc, argv) != 0) {
    // A null patcher makes jpreset_free return at once, so it doesn't touch parts that were not
    // set up.
    x->p_box.b_patcher = nullptr;
    object_free(x);
    return nullptr;
  }
  x->p_box.b_firstin = O(x);
  x->p_watch = new Watch;
  // Outlets are made from right to left, so the last one made is outlet 0, the one jpreset_store
  // looks up with outlet_nth. A change of order here needs matching changes there and in m_assist.
  x->p_storeoutlet = intout(x);
  x->p_excludeoutlet = outlet_new(x, "preset");
  x->p_recalloutlet = intout(x);
  outlet_new(x, "preset");  // the include outlet, leftmost
  x->p_name = syms().empty;
  x->p_embed = 1;
  x->p_showtrack = 1;
  x->p_bubblesize = 9;
  x->p_margin = 3;
  x->p_spacing = 3;
  x->p_bgcolor = {.94, .94, .94, 1.};
  x->p_bordercolor = {.5, .5, .5, 1.};
  x->p_textcolor = {.5, .5, .5, 1.};
  x->p_circlecolor = {.2, .2, .2, .8};
  x->p_emptycolor = {.83, .83, .83, 1.};
  x->p_stored1 = {.8, .8, .8, 1.};
  x->p_stored2 = {.41, .41, .41, 1.};
  x->p_active1 = {.79, .83, 1., 1.};
  x->p_active2 = {.55, .568, .82, 1.};
  x->p_clicked1 = {.68, .937, .658, 1.};
  x->p_clicked2 = {.576, .733, .514, 1.};
  if (t_linklist *old = take_oldslots()) {
    x->p_slots = old;
    // The patcher's boxes may not all exist yet, so the old records are converted later by
    // complete_pending.
    x->p_needsconvert = 1;
  } else {
    x->p_slots = new_slotlist();
  }
  x->p_pattrstorage = syms().empty;
  x->p_storage = nullptr;
  // Has to follow the defaults above, which saved values replace, and the making of p_slots, which
  // the "preset_data" setter fills.
  attr_dictionary_process(x, d);
  x->p_recalling = 0;
  x->p_current = x->p_clicked = x->p_hover = 0;
  x->p_storepending = 0;
  jbox_ready(&x->p_box);
  return x;
}

void jpreset_free(t_jpreset *x) {
  if (!x->p_box.b_patcher) return;  // never made
  if (x->p_watch) {
    Watch &w = W(x);
    // Done while attached is still filled: a box in it is detached by unwatch_all, and must not be
    // detached twice.
    if (w.linkbox && !w.attached.count(w.linkbox)) object_detach_byptr(x, w.linkbox);
    w.linkbox = nullptr;
    unwatch_all(x);
    delete static_cast<Watch *>(x->p_watch);
    x->p_watch = nullptr;
  }
  x->p_storage = nullptr;
  // Frees the slots with the list; each slot then frees its atoms through preobj_free.
  if (x->p_slots) object_free(x->p_slots);
  x->p_slots = nullptr;
  jbox_free(&x->p_box);
}

// ---- Class -------------------------------------------------------------------------------------

void prop(t_class *c, const char *attr, const char *name, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
}

// A null label, category or default leaves that property out. "save" is set in every case, so the
// attribute is written with the patcher.
void saved(t_class *c, const char *attr, const char *label, const char *category, const char *type,
           const char *def) {
  if (label) prop(c, attr, "label", "symbol", label);
  if (category) prop(c, attr, "category", "symbol", category);
  if (def) prop(c, attr, "default", type, def);
  prop(c, attr, "save", "long", "1");
}

void add_attributes(t_class *c) {
  class_addattr(c,
                attr_offset_new("embed", gensym("char"), 0, nullptr, nullptr, offsetof(t_jpreset, p_embed)));
  saved(c, "embed", "Save Preset in Patcher", "Behavior", "long", "1");
  prop(c, "embed", "style", "symbol", "onoff");
  class_addattr(
      c, attr_offset_new("showtrack", gensym("char"), 0, nullptr, nullptr, offsetof(t_jpreset, p_showtrack)));
  saved(c, "showtrack", "Show Preset Number", "Appearance", "long", "1");
  prop(c, "showtrack", "style", "symbol", "onoff");
  struct Num {
    const char *name, *label, *def;
    std::size_t offset;
    double min;
  } const nums[] = {{"bubblesize", "Bubble Size", "9", offsetof(t_jpreset, p_bubblesize), 2},
                    {"margin", "Margin", "3", offsetof(t_jpreset, p_margin), 0},
                    {"spacing", "Bubble Spacing", "3", offsetof(t_jpreset, p_spacing), 0}};
  for (const Num &n : nums) {
    t_object *a =
        attr_offset_new(n.name, gensym("long"), 0, nullptr, nullptr, static_cast<t_ptr_int>(n.offset));
    // The two flags switch on the lower limit and leave out the upper one: a bubblesize of 1
    // becomes 2, and large values pass.
    attr_addfilterset_clip(a, n.min, 0, 1, 0);
    class_addattr(c, a);
    saved(c, n.name, n.label, "Appearance", "long", n.def);
  }
  struct Colour {
    const char *name, *label, *def;
    std::size_t offset;
  } const colours[] = {
      {"bgcolor", "Background Color", ".94 .94 .94 1.", offsetof(t_jpreset, p_bgcolor)},
      {"bordercolor", "Border Color", "0.5 0.5 0.5 1.", offsetof(t_jpreset, p_bordercolor)},
      {"textcolor", "Text Color", "0.5 0.5 0.5 1.", offsetof(t_jpreset, p_textcolor)},
      {"circlecolor", "Circle Color", "0.2 0.2 0.2 0.8", offsetof(t_jpreset, p_circlecolor)},
      {"emptycolor", "Empty Preset Location Color", ".83 .83 .83 1.", offsetof(t_jpreset, p_emptycolor)},
      {"stored1", "Stored Preset Color 1", ".8 .8 .8 1.", offsetof(t_jpreset, p_stored1)},
      {"stored2", "Stored Preset Color 2", ".41 .41 .41 1.", offsetof(t_jpreset, p_stored2)},
      {"active1", "Active Preset Color 1", ".79 .83 1. 1.", offsetof(t_jpreset, p_active1)},
      {"active2", "Active Preset Color 2", ".55 .568 .82 1.", offsetof(t_jpreset, p_active2)},
      {"clicked1", "Clicked Preset Color 1", ".68 .937 .658 1.", offsetof(t_jpreset, p_clicked1)},
      {"clicked2", "Clicked Preset Color 2", ".576 .733 .514 1.", offsetof(t_jpreset, p_clicked2)},
  };
  // The default colours stand here as text and in jpreset_new as numbers, as do the three sizes
  // above. A new default has to be entered in both places.
  for (const Colour &k : colours) {
    class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           static_cast<t_ptr_int>(k.offset)));
    saved(c, k.name, k.label, "Color", "float64", k.def);
    prop(c, k.name, "style", "symbol", "rgba");
    prop(c, k.name, "paint", "long", "1");
  }
  // "paint" makes a change of these attributes redraw the box; the colours got it in the loop
  // above.
  for (const char *a : {"showtrack", "bubblesize", "margin", "spacing"}) prop(c, a, "paint", "long", "1");
  class_addattr(c, attr_offset_new("pattrstorage", gensym("symbol"), 0, nullptr, yol_method(pattrstorage_set),
                                   offsetof(t_jpreset, p_pattrstorage)));
  // Set only, from the box dictionary; written by the box's "jsave" (as is "pattrstorage" while
  // linked).
  class_addattr(c, attribute_new("preset_data", gensym("atom"), ATTR_GET_OPAQUE | ATTR_GET_OPAQUE_USER,
                                 nullptr, yol_method(preset_data_set)));
  prop(c, "preset_data", "invisible", "long", "1");
  prop(c, "patching_rect", "default", "float64", "0. 0. 100. 40.");
  prop(c, "fontname", "default", "symbol", "Arial");
  prop(c, "fontsize", "default", "float64", "11.");
  prop(c, "fontface", "default", "long", "1");
}

}  // namespace

YOL_BEGIN_C

void jpreset_initclass(void) {
  if (s_preset_class) return;
  s_preobj_class = class_new("preobj", nullptr, yol_method(preobj_free),
                             static_cast<t_atom_long>(sizeof(t_preobj)), nullptr, 0);
  s_vpreset_class = class_new("vpreset", nullptr, yol_method(vpreset_free),
                              static_cast<t_atom_long>(sizeof(t_vpreset)), nullptr, 0);
  if (s_vpreset_class) class_addmethod(s_vpreset_class, yol_method(vpreset_append), "append", A_GIMME, 0);
  // The class itself isn't registered, so this is what makes the name "vpreset" in old patcher
  // text create a holder.
  objmaker_addmess(yol_method(vpreset_new), "vpreset", A_GIMME, 0);
  syms();
  // A preset file is a JSON dictionary, whatever its suffix says elsewhere.
  fileformat_add(gensym(".yolpresets"), gensym("JSON"), 0, gensym(""), gensym("preset"));

  t_class *c = class_new("preset", yol_method(jpreset_new), yol_method(jpreset_free),
                         static_cast<t_atom_long>(sizeof(t_jpreset)), nullptr, A_GIMME, 0);
  if (!c) return;
  // Makes the constructor receive its arguments as a dictionary; jpreset_new gives up without one.
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, JBOX_FONTATTR);
  struct M {
    const char *name;
    method fn;
    int type;
  } const messages[] = {
      {"int", yol_method(m_int), A_LONG},
      {"float", yol_method(m_float), A_FLOAT},
      {"bang", yol_method(m_bang), A_NOTHING},
      {"list", yol_method(m_list), A_GIMME},
      {"store", yol_method(m_store), A_DEFLONG},
      {"clear", yol_method(m_clear), A_DEFLONG},
      {"clearall", yol_method(m_clearall), A_NOTHING},
      {"read", yol_method(m_read), A_GIMME},
      {"write", yol_method(m_write), A_GIMME},
      {"name", yol_method(m_name), A_DEFSYM},
      {"loadbang", yol_method(m_loadbang), A_NOTHING},
  };
  for (const M &m : messages) {
    // The list of argument types is variadic and ends with 0, so a message without arguments
    // passes the ending 0 alone.
    if (m.type == A_NOTHING)
      class_addmethod(c, m.fn, m.name, 0);
    else
      class_addmethod(c, m.fn, m.name, m.type, 0);
  }
  // These are called from code and can't be sent through a patch cord.
  for (const M &m : std::initializer_list<M>{{"jsave", yol_method(jsave), A_CANT},
                                             {"notify", yol_method(m_notify), A_CANT},
                                             {"stdargs", yol_method(m_stdargs), A_CANT},
                                             {"assist", yol_method(m_assist), A_CANT}})
    class_addmethod(c, m.fn, m.name, m.type, 0);
  jpreset_addviewmethods(c);
  add_attributes(c);
  class_register(CLASS_BOX, c);
  s_preset_class = c;
}

t_atom_long jpreset_getslotcount(t_jpreset *x) { return x ? slotcount(x->p_slots) : 0; }

// Returns -1 when there is no such slot and leaves the outputs alone. Each output may be null.
// *argv leads into the slot itself, so it is good only until the slot changes.
t_yol_err jpreset_getslot(t_jpreset *x, t_atom_long n, t_atom_long *stored, t_atom_long *argc,
                          t_atom **argv) {
  t_preobj *s = x ? slot(x, n) : nullptr;
  if (!s) return -1;
  if (stored) *stored = s->p_stored;
  t_atom_long ac = 0;
  t_atom *av = nullptr;
  atoms_of(s, &ac, &av);
  if (argc) *argc = ac;
  if (argv) *argv = av;
  return 0;
}

void jpreset_store(t_jpreset *x, t_atom_long n) {
  // Refused during a recall, as a recalled object's output may lead back to this box and would
  // overwrite slots in the middle of it.
  if (!x || x->p_recalling || n < 0 || n > kMaxSlot) return;
  complete_pending(x);
  if (n == 0) {
    // With nothing current, slot 0 means slot 1, which also becomes the current one. A store with
    // an explicit number leaves p_current alone.
    if (x->p_current < 1) x->p_current = 1;
    n = x->p_current;
  }
  expandto(x->p_slots, n);
  t_preobj *s = slot(x, n);
  if (!s) return;
  atomarray_clear(s->p_atoms);
  // The storage keeps the contents; here the slot is just cleared and marked as stored.
  if (x->p_storage) {
    t_atom a;
    atom_setlong(&a, n);
    send_storage(x, syms().store, 1, &a);
  } else if (t_outlet *include = static_cast<t_outlet *>(outlet_nth(O(x), 0));
             include && outlet_get(include)) {
    // One collection serves all connected objects. They write their messages with the preset_
    // functions while "preset" goes out, and c must live until append_records has read them.
    Collecting c;
    if (!c.binbuf()) return;
    outlet_anything(include, syms().preset, 0, nullptr);
    append_records(x, s, c.binbuf());
  } else {
    auto *exclude = static_cast<t_outlet *>(x->p_excludeoutlet);
    const bool excluding = exclude && outlet_get(exclude);
    // The objects are gathered first and called in a second loop, so that nothing their methods do
    // can shift the box numbers during the count.
    std::vector<t_object *> objects;
    for (t_atom_long i = 0, count = jpatcher_getcount(patcher_of(x)); i < count; ++i) {
      t_object *b = jpatcher_getnthobject(patcher_of(x), i);
      // Plain object boxes take part only through the include outlet. Of the others, patchers and
      // objects without a "preset" method are left out.
      if (!b || object_classname(b) == syms().newobj) continue;
      t_object *o = jbox_get_object(b);
      if (!o || jpatcher_is_patcher(o) || !zgetfn(o, syms().preset)) continue;
      if (excluding && outlet_connected(exclude, o)) continue;
      objects.push_back(o);
    }
    for (t_object *o : objects) {
      Collecting c;
      if (!c.binbuf()) return;
      object_method(o, syms().preset);
      append_records(x, s, c.binbuf());
    }
  }
  s->p_stored = 1;
  redraw(x);
}

void jpreset_execute(t_jpreset *x, t_atom_long n) {
  if (!x) return;
  // Ids are turned into objects first; otherwise record_target would reject the records just
  // loaded.
  complete_pending(x);
  t_preobj *s = slot(x, n);
  // A recall within a recall is refused, which stops a loop when a recalled object's output comes
  // back to this box.
  if (n < 1 || x->p_recalling || !s) return;
  if (x->p_storage) {
    t_atom a;
    atom_setlong(&a, n);
    send_storage(x, syms().intsym, 1, &a);
  } else {
    t_atom_long ac = 0;
    t_atom *av = nullptr;
    atoms_of(s, &ac, &av);
    if (ac > 1) {
      // The records are walked in a copy: a recalled object may free boxes, which changes the slot.
      std::vector<t_atom> records(av, av + ac);
      // Its destructor lowers the flag however the block is left; a flag left at 1 would block
      // every later store, recall and clear.
      struct Recalling {
        t_jpreset *x;
        ~Recalling() { x->p_recalling = 0; }
      } guard{x};
      x->p_recalling = 1;
      each_record(records.data(), ac, [&](t_atom *rec, t_atom_long len) {
        // The target is looked up right before each message, as an earlier message may have
        // removed its box. The record "5 object class int 7" sends "int" with len - 4 = 1
        // argument, the 7.
        if (t_object *o = record_target(x, rec)) typedmess(o, atom_getsym(rec + 3), len - 4, rec + 4);
      });
    }
  }
  // An existing slot becomes current even when it is empty.
  x->p_current = n;
  redraw(x);
}

void jpreset_clear(t_jpreset *x, t_atom_long n) {
  // n is a slot number, 0 for the current slot, or -1 for all. With nothing current, 0 becomes
  // slot 1.
  if (!x || x->p_recalling || n < -1 || n > kMaxSlot) return;
  if (n == 0) {
    if (x->p_current < 1) x->p_current = 1;
    n = x->p_current;
  }
  if (x->p_storage) {
    t_atom a;
    atom_setlong(&a, n);
    // For all slots "delete" goes out without an argument; for one slot it carries the number.
    send_storage(x, syms().del, n > 0 ? 1 : 0, &a);
  } else if (n == -1) {
    clear_all(x);
  } else {
    // A number beyond the end of the list gives a null slot, which slot_clear ignores.
    slot_clear(slot(x, n));
  }
  redraw(x);
  if (n == x->p_current || n == -1) x->p_current = 0;
}

void preset_int(void *x, t_atom_long n) {
  // Does nothing outside a collection. The letters stand for object, symbol, symbol and long:
  // object x of class c with n = 7 writes "x c int 7", which append_records stores as "5 x c int
  // 7" and a recall sends back as "int 7".
  if (t_binbuf *b = collecting()) binbuf_vinsert(b, "ossl", x, object_classname(x), syms().intsym, n);
}

void preset_set(void *x, t_atom_long n) {
  if (t_binbuf *b = collecting()) binbuf_vinsert(b, "ossl", x, object_classname(x), syms().set, n);
}

// For other selectors or more arguments. The format must begin with the object, its class name and
// a selector, as in "oss": append_records drops a message that doesn't start with an object, and
// record_target needs symbols in the next two places.
void preset_store(const char *fmt, ...) {
  t_binbuf *b = collecting();
  if (!b || !fmt) return;
  va_list ap;
  va_start(ap, fmt);
  binbuf_valistinsert(b, fmt, ap);
  va_end(ap);
}

YOL_END_C
