// Ports of the MIDI system: making and removing them, the look-ups, port arguments, the listing and
// the output path.
#include <atomic>

#include "sched/sched_internal.h"
#include "sysmidi_internal.h"
#include "yol/ext_critical.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_object.h"
#include "yol/ext_patchercalls.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Atomic, so callers on different threads still draw different ids.
std::atomic<t_int32> s_nextid{0};

// Null before start-up and after a reset. The look-ups below test for it and so find nothing at
// those times, instead of failing.
t_linklist *ports_of(t_atom_long input) { return g_sysmidi ? sysmidi_ports(g_sysmidi, input) : nullptr; }

// The first port of the direction for which test(port, key) holds, or null. The list's lock is held
// during the search, so that a port removed meanwhile is never handed out.
template <class Test>
t_midiportinfo *find_port(t_atom_long input, Test test) {
  t_linklist *l = ports_of(input);
  if (!l) return nullptr;
  void *found = nullptr;
  // The test object travels by address as the argument, because the list takes a plain function.
  // The address needs to last only for this call.
  linklist_findfirst(
      l, &found,
      [](void *element, void *arg) -> t_atom_long {
        return (*static_cast<Test *>(arg))(static_cast<t_midiportinfo *>(element)) ? 1 : 0;
      },
      &test);
  return static_cast<t_midiportinfo *>(found);
}

t_atom_long count_of(t_atom_long input) {
  t_linklist *l = ports_of(input);
  return l ? linklist_getsize(l) : 0;
}

// Tells an object of a patcher that its port went away.
struct Told {
  // Still points to a live record while the objects are told; the port is freed afterwards, so an
  // object must drop its pointer during the call.
  t_midiportinfo *port;
  t_symbol *selector;
};

// Objects without a method for the selector are skipped. Returning 0 lets the iteration go on to
// the next object.
t_atom_long tell_object(t_object *o, void *arg) {
  auto *t = static_cast<Told *>(arg);
  if (o && zgetfn(o, t->selector)) object_method(o, t->selector, t->port);
  return 0;
}

t_atom_long tell_patcher(t_object *patcher, void *arg) {
  constexpr t_atom_long kObjectsOnly = 2;  // the patcher's own boxes' objects, empty boxes skipped
  t_object *stopped = nullptr;
  object_method(patcher, gensym("iterate"), reinterpret_cast<void *>(tell_object), arg,
                reinterpret_cast<void *>(kObjectsOnly), &stopped);
  return 0;
}

}  // namespace

YOL_BEGIN_C

void sysmidi_resetids(void) { s_nextid.store(0); }

// Returns the value before the increment, so the first id is 0, then 1, and so on.
t_atom_long sysmidi_uniqueid(void) { return s_nextid.fetch_add(1); }

// The caller supplies the id; none is drawn here. The record is cleared first, so the fields not
// set below start at 0: offset, abbreviation (no letter), references and deletion mark. Returns
// null without a system, without memory or when the list refuses the port.
t_midiportinfo *sysmidi_createport(t_atom_long id, t_atom_long drivernum, t_symbol *name, t_object *driver,
                                   t_atom_long input, t_atom_long flags) {
  t_linklist *l = ports_of(input);
  if (!l) return nullptr;
  auto *p = static_cast<t_midiportinfo *>(sysmem_newptrclear(sizeof(t_midiportinfo)));
  if (!p) return nullptr;
  // The name is never left null, as the listing and the port information read it without a test.
  p->p_name = name ? name : gensym("");
  p->p_driver = driver;
  p->p_drivernum = drivernum;
  p->p_id = static_cast<t_int16>(id);
  p->p_enable = flags & MIDIPORT_ENABLE ? 1 : 0;
  p->p_byrequest = flags & MIDIPORT_BYREQUEST ? 1 : 0;
  p->p_saved = flags & MIDIPORT_SAVED ? 1 : 0;
  p->p_status = -1;
  // The list did not take the record, so nothing else owns it and it is freed here.
  if (linklist_append(l, p) < 0) {
    sysmem_freeptr(p);
    return nullptr;
  }
  return p;
}

// Does not take the port off its list; that has to be done before, or the list would keep a
// dangling pointer.
void sysmidi_freeport(t_midiportinfo *port) {
  if (!port) return;
  midiring_forgetport(port);
  sysmem_freeptr(port);
}

// Visits the ports in list order. The list passes a single argument to its function, so callback
// and argument are packed into one struct, which lives on the stack until the walk is over.
void sysmidi_iterate(t_sysmidi_iterfn fn, void *arg, t_atom_long input) {
  t_linklist *l = ports_of(input);
  if (!l || !fn) return;
  struct Call {
    t_sysmidi_iterfn fn;
    void *arg;
  } call{fn, arg};
  linklist_funall(
      l,
      [](void *element, void *a) -> t_ptr_int {
        auto *c = static_cast<Call *>(a);
        c->fn(static_cast<t_midiportinfo *>(element), c->arg);
        return 0;
      },
      &call);
}

void sysmidi_deletemarked(t_atom_long input) {
  t_linklist *l = ports_of(input);
  if (!l) return;
  // Searches from the head again after each removal, since the list has changed by then. Each pass
  // takes one marked port out, so the loop ends.
  while (t_midiportinfo *p = find_port(input, [](t_midiportinfo *q) { return q->p_deletemark != 0; })) {
    // Inside the timer region: a poll in overdrive is neither decoding nor sending for the port
    // while it goes, nor can an object pick it once it is out of the list.
    critical_enter(CRITICAL_GLOBAL);
    // Unlinks without freeing: the objects told next still receive the pointer. Unlink, tell, free
    // must stay in this order.
    linklist_chuckobject(l, p);
    Told told{p, gensym(input ? "inportdeleted" : "outportdeleted")};
    patcher_eachdo(tell_patcher, &told);
    sysmidi_freeport(p);
    critical_exit(CRITICAL_GLOBAL);
  }
}

// A position shifts down when an earlier port is deleted, so keep an id or a pointer rather than
// an index.
t_midiportinfo *sysmidi_indextoport(t_atom_long index, t_atom_long input) {
  t_linklist *l = ports_of(input);
  return l && index >= 0 ? static_cast<t_midiportinfo *>(linklist_getindex(l, index)) : nullptr;
}

t_symbol *sysmidi_indextoname(t_atom_long index, t_atom_long input) {
  t_midiportinfo *p = sysmidi_indextoport(index, input);
  return p ? p->p_name : nullptr;
}

t_midiportinfo *sysmidi_idtoport(t_atom_long id, t_atom_long input) {
  return find_port(input, [id](t_midiportinfo *p) { return p->p_id == id; });
}

t_midiportinfo *sysmidi_data1toport(t_atom_long ref, t_atom_long input) {
  return find_port(input, [ref](t_midiportinfo *p) { return p->p_refs[0] == ref; });
}

// Matches the port's base offset exactly, not a range of channels: with a port at offset 16,
// asking for 20 does not find it.
t_midiportinfo *sysmidi_offsettoport(t_atom_long offset, t_atom_long input) {
  return find_port(input, [offset](t_midiportinfo *p) { return p->p_offset == offset; });
}

// If several ports share the abbreviation, the earliest in the list wins. 0 finds the first port
// that has no letter.
t_midiportinfo *sysmidi_abbrevtoport(t_atom_long abbrev, t_atom_long input) {
  return find_port(input, [abbrev](t_midiportinfo *p) { return p->p_abbrev == abbrev; });
}

// The 0 for "not found" is also a valid id. A caller that must tell them apart should use
// sysmidi_abbrevtoport.
t_atom_long sysmidi_abbrevtoid(t_atom_long abbrev, t_atom_long input) {
  t_midiportinfo *p = sysmidi_abbrevtoport(abbrev, input);
  return p ? p->p_id : 0;
}

t_atom_long sysmidi_idtooffset(t_atom_long id, t_atom_long input) {
  t_midiportinfo *p = sysmidi_idtoport(id, input);
  return p ? p->p_offset : 0;
}

t_atom_long sysmidi_porttoindex(t_midiportinfo *port, t_atom_long input) {
  t_linklist *l = ports_of(input);
  return l && port ? linklist_objptr2index(l, port) : -1;
}

// The search runs over the lists of the global system, so another object is refused rather than
// answered with ports that are not its own. Names compare as symbols, so case matters.
t_midiportinfo *sysmidi_nametoport(t_sysmidi *x, t_symbol *name, t_atom_long input) {
  if (!x || x != g_sysmidi || !name) return nullptr;
  return find_port(input, [name](t_midiportinfo *p) { return p->p_name == name; });
}

// Before start-up one port is assumed, which gives 16 channels; a running system without ports
// gives 0.
t_atom_long sysmidi_numinports(void) { return g_sysmidi ? count_of(1) : 1; }
t_atom_long sysmidi_numoutports(void) { return g_sysmidi ? count_of(0) : 1; }
t_int16 sysmidi_inchans(void) { return static_cast<t_int16>(16 * sysmidi_numinports()); }
t_int16 sysmidi_outchans(void) { return static_cast<t_int16>(16 * sysmidi_numoutports()); }

// Tries the full name, then a single letter from a to z as abbreviation, then falls back to the
// first port. A port actually named "b" therefore wins over one with abbreviation 2. In the
// fallback the id is still usable, but found is 0, which is how a caller can tell.
t_atom_long sysmidi_parseport(t_symbol *name, t_atom_long input, t_int16 *abbrev, t_int16 *found) {
  t_int16 a = 0, f = 0;
  t_atom_long id = 0;
  if (g_sysmidi) {
    if (t_midiportinfo *p = sysmidi_nametoport(g_sysmidi, name, input)) {
      f = 1;
      a = p->p_abbrev;
      id = p->p_id;
    } else if (name && name->s_name[0] >= 'a' && name->s_name[0] <= 'z' && !name->s_name[1]) {
      // The code of 'a' is 97, so a gives 1 and c gives 99 - 96 = 3.
      const t_int16 letter = static_cast<t_int16>(name->s_name[0] - 96);
      if (t_midiportinfo *q = sysmidi_abbrevtoport(letter, input)) {
        f = 1;
        a = letter;
        id = q->p_id;
      }
    }
    if (!f) {
      t_midiportinfo *first = sysmidi_indextoport(0, input);
      id = first ? first->p_id : 0;
    }
  }
  // Both out pointers may be null. Without a system everything reported is 0.
  if (abbrev) *abbrev = a;
  if (found) *found = f;
  return id;
}

void sysmidi_listinfo(void) {
  if (!g_sysmidi) return;
  for (t_atom_long input = 1; input >= 0; --input) {
    post(input ? "input ports" : "output ports");
    t_atom_long position = 0;
    sysmidi_iterate(
        [](t_midiportinfo *p, void *arg) {
          auto *pos = static_cast<t_atom_long *>(arg);
          auto *d = reinterpret_cast<t_mididriver *>(p->p_driver);
          // The reverse of the letter step in sysmidi_parseport: 2 gives 98, which is b, and 0
          // shows as a dash.
          const char letter = p->p_abbrev ? static_cast<char>(96 + p->p_abbrev) : '-';
          // Positions are printed from 1, while the look-ups by index count from 0.
          post(" %ld -- %s (%s) %c %ld %ld %ld", static_cast<long>(++*pos), p->p_name->s_name,
               d && d->d_name ? d->d_name->s_name : "", letter, static_cast<long>(p->p_drivernum),
               static_cast<long>(p->p_id), static_cast<long>(p->p_offset));
        },
        &position, input);
  }
}

// Calls the driver's output function directly, without message dispatch, and returns its answer.
// The result is 0 when the system, the port, its driver or that function is absent.
t_atom_long sysmidi_sendbytes(t_midiportinfo *port, t_atom_long count, t_atom_long b1, t_atom_long b2,
                              t_atom_long b3) {
  if (!g_sysmidi || !port || !port->p_driver) return 0;
  auto *d = reinterpret_cast<t_mididriver *>(port->p_driver);
  return d->d_output ? d->d_output(port->p_driver, port, count, b1, b2, b3) : 0;
}

YOL_END_C
