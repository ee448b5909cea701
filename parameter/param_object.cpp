// Parameter records ("param_object"): their settings and setters, the top patchers' tables of long
// names, registration under a unique long name, placeholders and their takeover.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "obj/class_internal.h"
#include "param_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_lifecycle.h"

namespace param {

// Keeps the records of the parameters, one per owning object, and the table in each top patcher
// that maps unique long names to them. A new long name queues registration through the record's
// qelem; registration finds or makes the table and the hub, takes over a placeholder or picks a
// free name, and stores the record, which the hub hears from the table. When an owner goes, its
// registered record stays as a placeholder until a record of the same name replaces it or the top
// patcher goes. The two maps of tables are shared by all top patchers, and a table can vanish with
// its last entry, so a table pointer must be looked up again after any removal.
t_symbol *sym(const char *s) { return gensym(s); }

const Syms &syms() {
  // The initializers are matched by position to the members of Syms, so a new symbol must go into
  // the same place in both lists. The inner quotes are part of the first symbol's name.
  static const Syms s = {gensym("\"parameter\""),
                         gensym("valueof"),
                         gensym(""),
                         gensym("free"),
                         gensym("attr_modified"),
                         gensym("hashtab_entry_new"),
                         gensym("getname"),
                         gensym("#P"),
                         gensym("#B"),
                         gensym("_parameter_hub"),
                         gensym("setvalueof"),
                         gensym("getvalueof"),
                         gensym("parameter_order"),
                         gensym("parameter_longname"),
                         gensym("parameter_bogus"),
                         gensym("parameter_lval")};
  return s;
}

namespace {

// Set as the last step of object_initclass; until then record_alloc makes no records.
t_class *s_class = nullptr;

// ---- Tables ------------------------------------------------------------------------------------
//
// One table per top patcher, registered in the parameter namespace under "__parameter_%X" with a
// number that is never used twice. For each base name (the text before "[") the table keeps the
// lowest count that may be free: every "base[n]" below it is taken, so the search for a unique
// name starts there.

struct Table {
  // The registered hash table, mapping a long name to its record. It is flagged as holding
  // references, so freeing it leaves the records alive.
  t_hashtab *h;
  t_object *top;
  // Keyed by base name. A missing entry reads as 0 and is raised to 1 by unique_name, since counts
  // start at 1.
  std::unordered_map<t_symbol *, t_atom_long> hints;
};
// Allocated once and never destroyed, so it outlives static destructors that run at exit.
// table_of_top is the reverse index; table_for and table_free must change both together.
std::unordered_map<t_symbol *, Table> &tables() {
  static auto *m = new std::unordered_map<t_symbol *, Table>;
  return *m;
}
std::unordered_map<t_object *, t_symbol *> &table_of_top() {
  static auto *m = new std::unordered_map<t_object *, t_symbol *>;
  return *m;
}
t_atom_long s_tablecount = 0;

// Null, the empty symbol and the name of a table already freed all give null, so a record may keep
// a stale p_tablename as long as it is looked up here. The pointer is good until that table is
// freed.
Table *table_named(t_symbol *name) {
  if (!name || name == syms().empty) return nullptr;
  auto it = tables().find(name);
  return it == tables().end() ? nullptr : &it->second;
}

// The table of the top patcher; made (and registered) when missing and make is set.
t_symbol *table_for(t_object *top, bool make, bool *made) {
  if (made) *made = false;
  auto it = table_of_top().find(top);
  if (it != table_of_top().end()) return it->second;
  if (!make) return nullptr;
  char name[64];
  // The number is written in hexadecimal: the tenth table is "__parameter_A".
  std::snprintf(name, sizeof name, "__parameter_%X", static_cast<unsigned>(++s_tablecount));
  t_hashtab *h = hashtab_new(0);
  if (!h) return nullptr;
  hashtab_flags(h, CONTAINER_FLAG_REF);
  t_symbol *s = gensym(name);
  // The maps are filled only after registration gives back this very table, so a failure leaves no
  // entry behind in either of them.
  if (object_register(syms().parameter, s, h) != h) return nullptr;
  tables()[s] = Table{h, top, {}};
  table_of_top()[top] = s;
  if (made) *made = true;
  return s;
}

// Splits "base[n]": the base (the text before the first "[", at most 256 characters) and n, or 0
// when the name does not end in a count.
std::string base_of(t_symbol *name, t_atom_long *count) {
  std::string text(name->s_name, std::min<std::size_t>(std::strlen(name->s_name), 256));
  if (count) *count = 0;
  const std::size_t bracket = text.find('[');
  if (bracket == std::string::npos) return text;
  // At least one character must stand between the brackets: "a[]" has its bracket at 1 and size 3,
  // and 1 + 2 < 3 fails, so its count stays 0.
  if (count && text.back() == ']' && bracket + 2 < text.size()) {
    char *end = nullptr;
    const long n = std::strtol(text.c_str() + bracket + 1, &end, 10);
    // The number must run right up to the final "]". "gain[12]" gives base "gain" and 12, while
    // "a[1][2]" stops at the first "]" and gives base "a" and 0, as do "a[0]" and "a[x]".
    if (end == text.c_str() + text.size() - 1 && n > 0) *count = static_cast<t_atom_long>(n);
  }
  return text.substr(0, bracket);
}

void table_free(t_symbol *name) {
  Table *t = table_named(name);
  if (!t) return;
  // The handle is saved and both maps are cleared before the free: erasing destroys the Table
  // behind t, and a client that asks for the table while it hears of the end must find none.
  t_hashtab *h = t->h;
  table_of_top().erase(t->top);
  tables().erase(name);
  object_free(h);  // its clients hear it go
}

// Takes the record's entry under the key out of the table; a freed "base[n]" lowers the hint.
void table_chuck(Table *t, t_param_object *x, t_symbol *key) {
  t_object *held = nullptr;
  if (!key || hashtab_lookup(t->h, key, &held) != 0 || held != O(x)) return;
  hashtab_chuckkey(t->h, key);
  t_atom_long n = 0;
  const std::string base = base_of(key, &n);
  if (n > 0) {
    auto it = t->hints.find(gensym(base.c_str()));
    // Keeps the rule that each count below the hint is taken: with "a[1]" to "a[4]" in use the
    // hint is 5, and freeing "a[2]" sets it to 2, so the gap is filled next.
    if (it != t->hints.end() && n < it->second) it->second = n;
  }
}

// Takes the record out of its table; the table goes with its last entry.
void table_remove(t_param_object *x) {
  if (Table *t = x->p_regname ? table_named(x->p_tablename) : nullptr) {
    table_chuck(t, x, x->p_regname);
    if (hashtab_getsize(t->h) == 0) table_free(x->p_tablename);
  }
  x->p_regname = nullptr;
  x->p_tablename = syms().empty;
}

// The first free name: the name itself, else "base[n]" for n = 1, 2, ... (from the table's hint).
t_symbol *unique_name(Table *t, t_symbol *name, t_param_object *self) {
  auto taken = [&](t_symbol *s) {
    t_object *held = nullptr;
    return hashtab_lookup(t->h, s, &held) == 0 && held != O(self);
  };
  if (!taken(name)) return name;
  // The old count is dropped before a new one is added: if "a[2]" is taken, the search goes on
  // with "a[n]", not "a[2][1]".
  const std::string base = base_of(name, nullptr);
  t_atom_long &hint = t->hints[gensym(base.c_str())];
  if (hint < 1) hint = 1;
  // Room enough for the longest base, 256 characters, plus the brackets and the digits of a long.
  char candidate[512];
  for (t_atom_long n = hint;; ++n) {
    std::snprintf(candidate, sizeof candidate, "%s[%ld]", base.c_str(), static_cast<long>(n));
    t_symbol *s = gensym(candidate);
    if (!taken(s)) {
      hint = n + 1;
      return s;
    }
  }
}

// ---- Settings ------------------------------------------------------------------------------------

t_param_object *R(void *x) { return static_cast<t_param_object *>(x); }

bool none(t_atom_long argc, t_atom *argv) { return argc < 1 || !argv; }

// Replaces the list with a copy of its own. The old list is freed first, so argv must not point
// into this record's p_enum. p_enumcount stays 0 unless the copy was made, so a count above 0
// means a valid pointer.
void set_enum(t_param_object *x, t_atom_long argc, const t_atom *argv) {
  if (x->p_enum) sysmem_freeptr(x->p_enum);
  x->p_enum = nullptr;
  x->p_enumcount = 0;
  if (argc > PARAM_MAXENUM) argc = PARAM_MAXENUM;
  if (argc <= 0 || !argv) return;
  x->p_enum = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * argc)));
  if (!x->p_enum) return;
  std::memcpy(x->p_enum, argv, sizeof(t_atom) * static_cast<std::size_t>(argc));
  x->p_enumcount = argc;
}

// Resets the linear range from the type and then sets the value again, so that it is clamped to
// the new range. An Enum with three entries gets 0 ... 2; a value of 100 becomes 2. Values of lmin
// and lmax set earlier are overwritten.
void type_set_value(t_param_object *x, t_atom_long type) {
  x->p_type = type < 0 ? 0 : type > 2 ? 2 : type;
  if (x->p_type == PARAM_TYPE_ENUM) {
    x->p_lmin = 0;
    x->p_lmax = static_cast<double>(x->p_enumcount > 0 ? x->p_enumcount - 1 : 0);
  } else {
    x->p_lmin = x->p_mmin;
    x->p_lmax = x->p_mmax;
  }
  lval_set(x, x->p_lval);
}

t_yol_err type_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (!none(argc, argv)) type_set_value(x, atom_getlong(argv));
  return 0;
}

t_yol_err enum_get(t_param_object *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  // The caller's buffer is reused when it is large enough, otherwise a new one is allocated for
  // the caller. The extra atom keeps the size above zero for an empty list.
  if (*argc < x->p_enumcount || !*argv) {
    *argv =
        static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * (x->p_enumcount + 1))));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  if (x->p_enumcount > 0)
    std::memcpy(*argv, x->p_enum, sizeof(t_atom) * static_cast<std::size_t>(x->p_enumcount));
  *argc = x->p_enumcount;
  return 0;
}

t_yol_err enum_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  set_enum(x, argc, argv);
  // The type is unchanged, but for Enum the upper end follows the new number of entries, and the
  // value may have to be clamped again.
  type_set_value(x, x->p_type);
  return 0;
}

// Ignored when there is no owner with a value attribute. The current value is set again so that it
// falls on the new step at once.
t_yol_err steps_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (none(argc, argv) || !x->p_owner || !has_valueof(x->p_owner)) return 0;
  x->p_steps = atom_getlong(argv);
  lval_set(x, x->p_lval);
  return 0;
}

t_yol_err lval_attr_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (!none(argc, argv)) lval_set(x, atom_getfloat(argv));
  return 0;
}

// The value is read from the owner each time, not from p_lval; a placeholder, which has no owner,
// answers 0.
t_yol_err mval_get(t_param_object *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_INVALID_PTR;
  if (!*argc || !*argv) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return YOL_ERR_OUT_OF_MEM;
  }
  *argc = 1;
  atom_setfloat(*argv,
                x->p_owner && has_valueof(x->p_owner) ? object_attr_getfloat(x->p_owner, syms().valueof) : 0);
  return 0;
}

t_yol_err mval_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (!none(argc, argv) && x->p_owner && has_valueof(x->p_owner))
    object_attr_setvalueof(x->p_owner, syms().valueof, argc, argv);
  return 0;
}

t_yol_err longname_attr_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (!none(argc, argv) && atom_gettype(argv) == A_SYM) longname_set(x, atom_getsym(argv));
  return 0;
}

t_yol_err linknames_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (none(argc, argv)) return 0;
  // Switching the link off leaves both names as they are; switching it on lets link_names settle
  // them at once.
  x->p_linknames = atom_getlong(argv) ? 1 : 0;
  if (x->p_linknames) link_names(x);
  return 0;
}

// The order: while registered clamped to the records there are, the records between moving over.
t_yol_err order_set(t_param_object *x, void *, t_atom_long argc, t_atom *argv) {
  if (none(argc, argv)) return 0;
  t_atom_long order = atom_getlong(argv);
  Table *t = x->p_regname ? table_named(x->p_tablename) : nullptr;
  // Outside a table there is nothing to clamp against, so the order is kept as given; registration
  // replaces a negative one.
  if (!t) {
    x->p_order = order;
    return 0;
  }
  if (order == x->p_order) return 0;
  std::vector<t_param_object *> records = table_records(t->h);
  const auto count = static_cast<t_atom_long>(records.size());
  // The record is in the table itself, so count is at least 1 and the upper limit is never
  // negative.
  order = order < 0 ? 0 : order > count - 1 ? count - 1 : order;
  const t_atom_long old = x->p_order;
  bool held = false;
  for (t_param_object *r : records) held = held || (r != x && r->p_order == order);
  // Neighbours move only when another record has the wanted order; a free one is simply taken.
  // Moving from 0 to 2 turns orders 1 and 2 into 0 and 1; moving from 3 to 1 turns 1 and 2 into 2
  // and 3.
  if (held)
    for (t_param_object *r : records) {
      if (r == x) continue;
      if (order >= old && r->p_order > old && r->p_order <= order) --r->p_order;
      if (order < old && r->p_order >= order && r->p_order < old) ++r->p_order;
    }
  x->p_order = order;
  return 0;
}

// ---- Life ----------------------------------------------------------------------------------------

// What a placeholder keeps and a new record of its long name takes over.
void take_settings(t_param_object *to, const t_param_object *from) {
  to->p_type = from->p_type;
  to->p_order = from->p_order;
  to->p_longname = from->p_longname;
  to->p_shortname = from->p_shortname;
  to->p_mmin = from->p_mmin;
  to->p_mmax = from->p_mmax;
  set_enum(to, from->p_enumcount, from->p_enum);
  to->p_lmin = from->p_lmin;
  to->p_lmax = from->p_lmax;
  to->p_initial_enable = from->p_initial_enable;
  to->p_initial = from->p_initial;
  to->p_scalemode = from->p_scalemode;
  to->p_scaleval = from->p_scaleval;
  to->p_steps = from->p_steps;
  to->p_speedlim = from->p_speedlim;
  to->p_units = from->p_units;
  to->p_info = from->p_info;
}

// Runs from the qelem and may run again for a registered record, for example after a rename.
// Without an owner, a patcher or a long name it does nothing and waits for the next schedule.
void registration(t_param_object *x) {
  t_object *patcher = x->p_owner ? owner_patcher(x->p_owner) : nullptr;
  if (!patcher || !x->p_longname || x->p_longname == syms().empty) return;
  if (x->p_linknames) {
    t_object *box = owner_box(x->p_owner);
    t_symbol *varname = box ? jbox_get_varname(box) : nullptr;
    if (varname && varname != syms().empty) x->p_longname = varname;
  }
  t_object *top = jpatcher_get_toppatcher(patcher);
  if (!top) top = patcher;
  bool made = false;
  // The table comes before the hub because a new hub gathers from the table as it is made. A hub
  // that was there already has to be told of a new table, hence the made flag.
  if (!table_named(x->p_tablename)) x->p_tablename = table_for(top, true, &made);
  Table *t = table_named(x->p_tablename);
  if (!t) return;
  t_param_hub *hub = param_hub_get(top);
  if (!hub) {
    hub = hub_ensure(top);
    if (!hub)
      jpatcher_error_obtrusive(reinterpret_cast<t_jpatcher *>(top), O(x),
                               "parameter: could not create hub object.");
  } else if (made) {
    hub_tablemade(hub);
  }
  t_symbol *name = x->p_longname;
  t_object *held = nullptr;
  // Already registered under this very name: storing again would have the hub told of a new entry.
  if (hashtab_lookup(t->h, name, &held) == 0 && held == O(x)) return;
  if (held && R(held)->p_bogus) {
    t_param_object *old = R(held);
    // Must come before the old record is removed or freed. The old order comes along too, so the
    // new record takes the same place in the hub.
    take_settings(x, old);
    x->p_bogus = 0;
    table_remove(old);
    if (old->p_owner) {
      // Its object lives with the mode off: the record stays with it, out of the table.
      if (hub) hub_release(hub, old);
    } else {
      object_free(old);
    }
    // Removing the placeholder may have freed the table, so the old pointer cannot be used any
    // more.
    t = table_named(x->p_tablename);
    if (!t) {  // that was its last entry: the table went with it
      x->p_tablename = table_for(top, true, &made);
      t = table_named(x->p_tablename);
      if (!t) return;
      if (hub && made) hub_tablemade(hub);
    }
  } else {
    name = unique_name(t, name, x);
  }
  x->p_longname = name;
  if (!x->p_shortname || x->p_shortname == syms().empty) x->p_shortname = name;
  // A record without an order goes to the end: with three entries in the table it gets 3. The size
  // is read before the record is stored.
  if (x->p_order < 0) x->p_order = hashtab_getsize(t->h);
  // On a rename the old entry goes first, otherwise the table would hold the record under two
  // names. table_chuck keeps the table alive for the store below.
  if (x->p_regname && x->p_regname != name) table_chuck(t, x, x->p_regname);
  x->p_regname = name;
  // Has to be the last step: the hub reacts to the new entry by reading p_order and telling its
  // listeners, so order and names must be final.
  hashtab_store(t->h, name, O(x));  // the table tells the hub
}

// The owner went away: the registered record stays as a placeholder, another one goes with it.
t_yol_err record_notify(t_param_object *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != syms().free || !x->p_owner || sender != x->p_owner) return 0;
  // Cancels a waiting registration, since there is no owner left to register for.
  qelem_unset(x->p_qelem);
  object_detach_byptr(x, x->p_owner);  // the end may be told more than once
  x->p_owner = nullptr;
  if (x->p_regname && table_named(x->p_tablename))
    object_attr_setlong(x, syms().bogus, 1);
  else
    object_free(x);
  return 0;
}

void *record_alloc(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!s_class) return nullptr;
  auto *x = R(object_alloc(s_class));
  if (!x) return nullptr;
  x->p_owner =
      argc > 0 && argv && atom_gettype(argv) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  // Negative means no order yet; registration then gives the record the next one.
  x->p_order = -1;
  x->p_linknames = 1;
  x->p_mmax = 127;
  x->p_lmax = 127;
  x->p_scaleval = 1;
  x->p_longname = x->p_shortname = x->p_units = x->p_info = x->p_tablename = syms().empty;
  x->p_qelem = qelem_new(x, yol_method(registration));
  if (!x->p_qelem || !object_register(CLASS_NOBOX, symbol_unique(), x)) {
    if (x->p_qelem) qelem_free(x->p_qelem);
    // Cleared because object_free runs record_free, which would otherwise free the qelem a second
    // time.
    x->p_qelem = nullptr;
    object_free(x);
    return nullptr;
  }
  return x;
}

void record_free(t_param_object *x) {
  // The qelem goes first, so no registration can run on a record that is being taken apart.
  if (x->p_qelem) qelem_free(x->p_qelem);
  x->p_qelem = nullptr;
  set_enum(x, 0, nullptr);
  table_remove(x);
}

void prop(t_class *c, const char *attr, const char *name, const char *type, const char *text) {
  class_attr_addattr_parse(c, attr, name, gensym(type), 0, text);
}

}  // namespace

// ---- Shared --------------------------------------------------------------------------------------

t_object *owner_box(t_object *owner) {
  t_object *b = nullptr;
  if (!owner || object_obex_lookup(owner, syms().hashB, &b) != 0) return nullptr;
  return b;
}

t_object *owner_patcher(t_object *owner) {
  t_object *p = nullptr;
  if (!owner || object_obex_lookup(owner, syms().hashP, &p) != 0) return nullptr;
  return p;
}

void schedule(t_param_object *x) {
  if (x && x->p_qelem) qelem_set(x->p_qelem);
}

// The result is a snapshot, so callers may remove entries or free the table while they walk it.
// The order is that of the hash table, not p_order.
std::vector<t_param_object *> table_records(t_hashtab *h) {
  std::vector<t_param_object *> out;
  if (!h) return out;
  hashtab_funall(
      h,
      [](void *entry, void *arg) -> t_ptr_int {
        auto *e = static_cast<t_hashtab_entry *>(entry);
        if (e->value) static_cast<std::vector<t_param_object *> *>(arg)->push_back(R(e->value));
        return 0;
      },
      &out);
  return out;
}

void value_range(t_param_object *x, double *lo, double *hi) {
  if (x->p_type == PARAM_TYPE_ENUM) {
    *lo = 0;
    *hi = static_cast<double>(x->p_enumcount > 0 ? x->p_enumcount - 1 : 0);
  } else {
    *lo = x->p_mmin;
    *hi = x->p_mmax;
  }
}

void lval_set(t_param_object *x, double v) {
  // The owner or a listener may answer the new value by setting it again; such a nested call ends
  // here instead of going round in a loop.
  if (x->p_busy) return;
  double value = 0;
  if (x->p_lmax != x->p_lmin) {
    x->p_busy = 1;
    // lmin may be greater than lmax, so the ends are sorted before clamping.
    const double lo = std::min(x->p_lmin, x->p_lmax), hi = std::max(x->p_lmin, x->p_lmax);
    value = v < lo ? lo : v > hi ? hi : v;
    if (x->p_type != PARAM_TYPE_ENUM && x->p_steps > 0) {
      const double step = (x->p_lmax - x->p_lmin) / static_cast<double>(x->p_steps);
      // Rounds down to a multiple of the step: with a range of 0 ... 100 and 4 steps the step is
      // 25, and 60 becomes 50. Enum values are not stepped.
      if (step != 0) value = step * std::floor(value / step);
    }
    x->p_lval = value;
  }
  if (x->p_owner && has_valueof(x->p_owner))
    object_attr_setfloat(x->p_owner, syms().valueof, static_cast<float>(value));
  // Listeners get the attribute object as data; the hub asks it for its name to say which setting
  // changed.
  object_notify(x, syms().attr_modified, object_attr_get(O(x), syms().lval));
  x->p_busy = 0;
}

// The box's scripting name wins while the names are linked; that is settled when the record
// registers, once every setting read with it (a saved box's among them) has arrived.
void longname_set(t_param_object *x, t_symbol *name) {
  if (!name || name == syms().empty) return;
  // Only the wanted name changes here. The table keeps the old entry under p_regname until
  // registration runs and may add a count.
  x->p_longname = name;
  schedule(x);
}

// A box name that exists wins over the long name. Only the field is changed, so the table follows
// when registration next runs.
void link_names(t_param_object *x) {
  t_object *box = x->p_owner ? owner_box(x->p_owner) : nullptr;
  if (!box) return;
  t_symbol *varname = jbox_get_varname(box);
  if (!varname || varname == syms().empty) {
    if (x->p_longname && x->p_longname != syms().empty) jbox_set_varname(box, x->p_longname);
  } else {
    x->p_longname = varname;
  }
}

t_param_object *record_new(t_object *owner) {
  t_atom a;
  atom_setobj(&a, owner);
  auto *x = static_cast<t_param_object *>(object_new_typed(CLASS_NOBOX, gensym("param_object"), 1, &a));
  if (!x) return nullptr;
  // Listening to the owner is what brings its end to record_notify; a record that cannot listen is
  // given up.
  if (object_attach_byptr_register(x, owner, CLASS_NOBOX) != 0) {
    object_free(x);
    return nullptr;
  }
  // The patcher bound to the symbol at this moment is preferred, and the owner's own "#P" entry is
  // used when there is none.
  t_object *patcher = sym("#P")->s_thing;
  if (!patcher) patcher = owner_patcher(owner);
  if (patcher && jpatcher_is_patcher(patcher))
    x->p_longname = jpatcher_uniqueboxname(patcher, object_classname(owner));
  return x;
}

void object_initclass() {
  if (s_class) return;
  t_class *c = class_new("param_object", yol_method(record_alloc), yol_method(record_free),
                         static_cast<t_atom_long>(sizeof(t_param_object)), nullptr, A_GIMME, 0);
  if (!c) return;
  class_obexoffset_set(c, static_cast<t_atom_long>(offsetof(t_param_object, p_obex)));
  class_addmethod(c, yol_method(record_notify), "notify", A_CANT, 0);
  // Each row binds an attribute to a field by its offset, so the type must match the field. Rows
  // with a setter need more than a plain store, such as clamping, renaming or moving other
  // records.
  struct A {
    const char *name, *type;
    std::size_t offset;
    method set;
  } const attrs[] = {
      {"parameter_type", "long", offsetof(t_param_object, p_type), yol_method(type_set)},
      {"parameter_order", "long", offsetof(t_param_object, p_order), yol_method(order_set)},
      {"parameter_linknames", "char", offsetof(t_param_object, p_linknames), yol_method(linknames_set)},
      {"parameter_longname", "symbol", offsetof(t_param_object, p_longname), yol_method(longname_attr_set)},
      {"parameter_shortname", "symbol", offsetof(t_param_object, p_shortname), nullptr},
      {"parameter_mmin", "float64", offsetof(t_param_object, p_mmin), nullptr},
      {"parameter_mmax", "float64", offsetof(t_param_object, p_mmax), nullptr},
      {"parameter_lmin", "float64", offsetof(t_param_object, p_lmin), nullptr},
      {"parameter_lmax", "float64", offsetof(t_param_object, p_lmax), nullptr},
      {"parameter_lval", "float64", offsetof(t_param_object, p_lval), yol_method(lval_attr_set)},
      {"parameter_initial_enable", "char", offsetof(t_param_object, p_initial_enable), nullptr},
      {"parameter_initial", "float64", offsetof(t_param_object, p_initial), nullptr},
      {"parameter_scalemode", "long", offsetof(t_param_object, p_scalemode), nullptr},
      {"parameter_scaleval", "float64", offsetof(t_param_object, p_scaleval), nullptr},
      {"parameter_steps", "long", offsetof(t_param_object, p_steps), yol_method(steps_set)},
      {"parameter_speedlim", "long", offsetof(t_param_object, p_speedlim), nullptr},
      {"parameter_units", "symbol", offsetof(t_param_object, p_units), nullptr},
      {"parameter_info", "symbol", offsetof(t_param_object, p_info), nullptr},
      {"parameter_bogus", "char", offsetof(t_param_object, p_bogus), nullptr},
  };
  for (const A &a : attrs)
    class_addattr(
        c, attr_offset_new(a.name, gensym(a.type), 0, nullptr, a.set, static_cast<t_ptr_int>(a.offset)));
  // These two have no single field behind them: the enum list has its own memory, and mval is read
  // from and written to the owner.
  class_addattr(
      c, attribute_new("parameter_enum", gensym("atom"), 0, yol_method(enum_get), yol_method(enum_set)));
  class_addattr(
      c, attribute_new("parameter_mval", gensym("atom"), 0, yol_method(mval_get), yol_method(mval_set)));
  // The names stand for the stored numbers by position, so Float is 0, Int 1 and Enum 2 for the
  // type. The attributes must have been added to the class before they are given properties.
  prop(c, "parameter_scalemode", "enumvals", "symbol", "\"Linear (No Scaling)\" Exponential Logarithmic");
  prop(c, "parameter_type", "enumvals", "symbol", "Float Int Enum");
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

}  // namespace param

YOL_BEGIN_C

struct hashtab *param_gettable(t_object *toppatcher) {
  // Only looks, never makes a table; a top patcher without one gives a null name, which
  // table_named turns into null.
  t_symbol *name = param::table_for(toppatcher, false, nullptr);
  param::Table *t = param::table_named(name);
  return t ? t->h : nullptr;
}

void parameter_init(void) {
  param::syms();
  param::object_initclass();
  param::hub_initclass();
  param::tester_initclass();
}

void parameter_free(void) {}

YOL_END_C

namespace param {

// The hub's teardown: the table and its placeholders go; records whose objects still live (their
// mode on or off) forget the table, and go with their objects, which the patcher frees next.
void tables_release(t_object *top) {
  t_symbol *name = table_for(top, false, nullptr);
  Table *t = table_named(name);
  if (!t) return;
  for (t_param_object *r : table_records(t->h)) {
    if (!r->p_owner) {
      object_free(r);  // a placeholder: it takes itself out of the table, which goes with the last one
    } else {
      // table_chuck needs the registered name, so the fields are cleared only after it. It leaves
      // an empty table in place, which is why the table is freed after the loop.
      table_chuck(t, r, r->p_regname);
      r->p_regname = nullptr;
      r->p_tablename = syms().empty;
    }
    // Freeing a placeholder may have freed the table as well; then the work is done and t must not
    // be used again.
    t = table_named(name);
    if (!t) return;
  }
  table_free(name);
}

}  // namespace param
