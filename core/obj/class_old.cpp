// Classes built the old way: the pending install record, the calls that fill it, the install that
// turns it into a registered class, and quit tasks.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "obj/selectorcall.h"
#include "obj/appflags.h"
#include "obj/class_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

constexpr t_atom_long kEntriesStep = 10;  // the entries handle starts with and grows by this many

struct AliasName {
  t_symbol *sym;
  AliasName *next;
};

// One class being built. Records stack up when an install starts while another is pending.
struct Install {
  // Null only when c_setup ran out of memory. add_entry then refuses each method, and c_install
  // drops the record because abort is set.
  t_handle entries;        // the method entries added so far
  // c_setup puts just the names here. c_new wipes and refills the whole record, so flags and the
  // constructor entry must be set after c_new.
  t_mclass image;          // the class record being filled
  t_atom_long capacity;    // entries the handle holds
  t_atom_long count;       // entries in use
  AliasName *aliases;      // further names, newest first
  // Borrowed from the loader and never freed here. setup writes the constructor's function and
  // type codes into it.
  t_messlist *newmess;     // the constructor entry the loader gave, or null
  t_atom_long result;      // what c_install answers
  short pathid;            // folder of the plug-in's file; 0 for built-in classes
  t_messlist **classvar;   // where setup asked the method list to be stored
  // While the class is pending, image.c_newmess may point here. The record is freed at the end of
  // the install, so c_install replaces that pointer with a heap copy.
  t_messlist newmesscopy;  // setup's copy of the constructor's function and type codes
  t_symbol *filename;      // the file the class comes from, as the loader gave it
  Install *prev;
  // Nonzero makes c_install pop the record without building a class or touching the caller's
  // method-list variable.
  char abort;
};

// Top of the stack of pending records. c_setup pushes, the filling calls below work on the top
// record only, and c_install pops it on every path that finds one. No lock guards it, which is why
// these calls belong to the main thread.
Install *s_pending = nullptr;

void (*s_makealiases)(t_symbol *) = nullptr;

struct QuitTask {
  QuitTask *next;
  method fn;
  void *arg;
};
// Guards the links of s_quittasks. Task functions are called with it released.
std::mutex s_quit_lock;
QuitTask *s_quittasks = nullptr;

t_symbol *sym_box() {
  static t_symbol *s = gensym("box");
  return s;
}
t_symbol *sym_nobox() {
  static t_symbol *s = gensym("nobox");
  return s;
}

const char *pending_name(const Install *rec) {
  return (rec && rec->image.c_sym) ? rec->image.c_sym->s_name : "";
}

// Callers must stop on a null answer. The call name appears in the message, so a plug-in author
// can tell which call came outside an install.
Install *pending_or_report(const char *call) {
  if (!s_pending) error("%s: no class is being built", call);
  return s_pending;
}

// Stores codes up to and including the closing 0, or max codes if no 0 comes first. For A_LONG,
// A_FLOAT, 0 the result is those two codes followed by zeros. types must hold MSG_MAXARG bytes
// even when max is smaller, since all of them are cleared.
void read_types(char *types, int max, int first, va_list ap) {
  std::memset(types, 0, MSG_MAXARG);
  int n = 0;
  int code = first;
  while (n < max) {
    types[n++] = static_cast<char>(code);
    if (code == 0) break;
    // With the array full, no further argument is fetched, so a caller that passes exactly max
    // codes need not add a 0.
    if (n < max) code = va_arg(ap, int);
  }
}

// Appends an entry to the pending record, growing its handle when full; null when it cannot grow.
t_messlist *add_entry(Install *rec, t_symbol *selector, method fn, const char *types) {
  if (!rec->entries) return nullptr;
  // The handle starts with 10 entries, so adding the eleventh method resizes it to 20.
  if (rec->count >= rec->capacity) {
    t_atom_long cap = rec->capacity + kEntriesStep;
    // The size is checked as well as the error code, and capacity is raised only after both agree,
    // so count never runs past the real block.
    if (sysmem_resizehandle(rec->entries, static_cast<t_ptr_size>(cap) * sizeof(t_messlist)) != 0 ||
        sysmem_handlesize(rec->entries) < static_cast<t_ptr_size>(cap) * sizeof(t_messlist)) {
      cpost("out of memory while creating a class");
      return nullptr;
    }
    rec->capacity = cap;
  }
  // The handle is dereferenced after the resize because growing may move the block. For the same
  // reason the returned entry is valid only until the next one is added.
  t_messlist *e = reinterpret_cast<t_messlist *>(*rec->entries) + rec->count++;
  e->m_sym = selector;
  e->m_fun = fn;
  std::memcpy(e->m_type, types, MSG_MAXARG);
  return e;
}

t_messlist *vaddmess(Install *rec, method f, t_symbol *selector, short type, va_list ap) {
  char types[MSG_MAXARG];
  read_types(types, MSG_MAXARG, type, ap);
  return add_entry(rec, selector, f, types);
}

t_messlist *add_fixed(const char *call, method f, t_symbol *selector, char code) {
  Install *rec = pending_or_report(call);
  if (!rec) return nullptr;
  // The remaining bytes are zero, so the single code is already terminated.
  char types[MSG_MAXARG] = {code};
  return add_entry(rec, selector, f, types);
}

void free_aliases(Install *rec) {
  AliasName *a = rec->aliases;
  while (a) {
    AliasName *next = a->next;
    sysmem_freeptr(a);
    a = next;
  }
  rec->aliases = nullptr;
}

// Takes the newest record off the stack and frees it; answers its result.
t_atom_long pop_pending() {
  Install *rec = s_pending;
  if (!rec) return 0;
  t_atom_long result = rec->result;
  // The outer record becomes current again here, so an install that was interrupted by this one
  // carries on with its own methods and aliases.
  s_pending = rec->prev;
  free_aliases(rec);
  sysmem_freehandle(rec->entries);
  sysmem_freeptr(rec);
  return result;
}

t_symbol *stripped_symbol(t_symbol *filename) {
  char buf[512];
  class_stripsuffix(filename->s_name, buf, sizeof(buf));
  return gensym(buf);
}

// Registers a copy of the class under each name of the alias list, in the class's namespace.
void register_aliases(Install *rec, t_mclass *c) {
  // The namespace follows the box flag, so c_install must settle the flags before it calls this.
  t_symbol *name_space = (c->c_flags & CLASS_FLAG_BOX) ? sym_box() : sym_nobox();
  for (AliasName *a = rec->aliases; a; a = a->next) {
    // Only the class record is duplicated. The method list and constructor entry stay shared with
    // the original, which is why a refused copy is released without freeing what it points at.
    t_mclass *copy = static_cast<t_mclass *>(sysmem_newptr(sizeof(t_mclass)));
    if (!copy) {
      cpost("out of memory while creating a class");
      continue;
    }
    *copy = *c;
    copy->c_sym = a->sym;
    // The mark also keeps class_doregister from recording the namespace in the copy.
    copy->c_flags |= CLASS_FLAG_ALIAS;
    if (class_doregister(name_space, copy) != YOL_ERR_NONE) sysmem_freeptr(copy);
  }
}

void make_aliases(t_symbol *filename) {
  if (s_makealiases && filename) s_makealiases(filename);
}

void init_noop(t_atom_long) {}

}  // namespace

YOL_BEGIN_C

// ---- the pending record ----

void c_setup(t_messlist *newmess, t_symbol *classname, short pathid, t_symbol *filename) {
  Install *rec = static_cast<Install *>(sysmem_newptrclear(sizeof(Install)));
  if (!rec) {
    cpost("out of memory while creating a class");
    return;
  }
  rec->entries = sysmem_newhandleclear(kEntriesStep * sizeof(t_messlist));
  if (rec->entries) {
    rec->capacity = kEntriesStep;
  } else {
    // The record stays so that the calls of this install stay balanced; it installs nothing.
    cpost("out of memory while creating a class");
    rec->abort = 1;
  }
  rec->newmess = newmess;
  rec->pathid = pathid;
  rec->filename = filename;
  // setup has no name argument. It takes the class name from here and hands it on to c_new.
  rec->image.c_sym = classname;
  rec->image.c_filename = filename;
  rec->prev = s_pending;
  s_pending = rec;
}

t_atom_long c_new(t_symbol *classname, method freefn, t_int16 size, char tiny, char noinlet) {
  Install *rec = pending_or_report("c_new");
  if (!rec) return 0;
  t_mclass &m = rec->image;
  // Clears flags, constructor entry and names left by earlier calls. Methods and aliases live in
  // the pending record, not in the image, and survive.
  m = t_mclass{};
  m.c_sym = classname;
  m.c_filename = classname;
  m.c_freefun = freefn;
  m.c_size = size;
  m.c_tiny = tiny;
  m.c_noinlet = noinlet;
  return 0;
}

void setup(t_messlist **ident, method makefun, method freefun, t_int16 size, method menufun, int type, ...) {
  Install *rec = pending_or_report("setup");
  if (!rec) return;
  // A menu function marks the old user interface kind of class. The whole install is given up, not
  // just this call.
  if (menufun) {
    error("%s: old user interface objects not supported", pending_name(rec));
    rec->abort = 1;
    return;
  }
  if (!rec->newmess) {
    bug("extern class install: no newmess defined");
    return;
  }
  t_messlist *nm = rec->newmess;
  nm->m_fun = makefun;
  va_list ap;
  va_start(ap, type);
  // At most six codes are read for a constructor, fewer than the MSG_MAXARG that addmess accepts.
  read_types(nm->m_type, 6, type, ap);
  va_end(ap);
  nm->m_type[MSG_MAXARG - 1] = 0;
  rec->newmesscopy = *nm;

  // Must precede the next three assignments, because c_new resets the image and would erase the
  // flags and the constructor entry.
  c_new(rec->image.c_sym, freefun, size, 0, 0);
  rec->classvar = ident;
  rec->image.c_flags = CLASS_FLAG_BOX | CLASS_FLAG_NO_ATTRIBUTE_MESSAGES;
  rec->image.c_newmess = &rec->newmesscopy;  // copied out at the install
}

void class_setname(const char *classname, const char *filename) {
  Install *rec = pending_or_report("class_setname");
  if (!rec) return;
  // A null argument leaves that name as it was. A later c_new replaces both names in the image,
  // but not the file name kept in the pending record.
  if (classname) rec->image.c_sym = gensym(classname);
  if (filename) {
    rec->filename = gensym(filename);
    rec->image.c_filename = rec->filename;
  }
}

t_messlist *c_addmess(method f, t_symbol *selector, int type, ...) {
  Install *rec = pending_or_report("addmess");
  if (!rec) return nullptr;
  va_list ap;
  va_start(ap, type);
  t_messlist *e = vaddmess(rec, f, selector, type, ap);
  va_end(ap);
  return e;
}

t_symbol *addmess(method f, const char *selector, int type, ...) {
  Install *rec = pending_or_report("addmess");
  if (!rec) return nullptr;
  if (!selector) {
    error("addmess: %s: no selector", pending_name(rec));
    return nullptr;
  }
  t_symbol *s = gensym(selector);
  va_list ap;
  va_start(ap, type);
  t_messlist *e = vaddmess(rec, f, s, type, ap);
  va_end(ap);
  // Null tells the caller that the method was not added, even though the selector symbol exists by
  // now.
  return e ? s : nullptr;
}

void addbang(method f) { add_fixed("addbang", f, ps_bang, A_NOTHING); }
void addint(method f) { add_fixed("addint", f, ps_int, A_LONG); }
void addfloat(method f) { add_fixed("addfloat", f, ps_float, A_FLOAT); }
void addlist(method f) { add_fixed("addlist", f, ps_list, A_GIMME); }
void addanything(method f) { add_fixed("addanything", f, ps_anything, A_GIMME); }

void addinx(method f, short n) {
  // An inlet number outside 1 to 9 is reported and the method is still added, for inlet 1. The
  // limit also keeps the selector to three characters, such as "in3", which with the terminator
  // fills sel exactly.
  if (n < 1 || n > 9) {
    error("inlet method out of range");
    n = 1;
  }
  char sel[4];
  std::snprintf(sel, sizeof(sel), "in%d", n);
  add_fixed("addinx", f, gensym(sel), A_LONG);
}

void addftx(method f, short n) {
  if (n < 1 || n > 9) {
    error("inlet method out of range");
    n = 1;
  }
  char sel[4];
  std::snprintf(sel, sizeof(sel), "ft%d", n);
  add_fixed("addftx", f, gensym(sel), A_FLOAT);
}

// Only notes the name. The class copy under it is made in register_aliases, after the class itself
// is complete.
t_symbol *alias(const char *name) {
  Install *rec = pending_or_report("alias");
  if (!rec || !name) return nullptr;
  AliasName *a = static_cast<AliasName *>(sysmem_newptr(sizeof(AliasName)));
  if (!a) {
    cpost("out of memory while creating a class");
    return nullptr;
  }
  a->sym = gensym(name);
  a->next = rec->aliases;
  rec->aliases = a;
  return a->sym;
}

void check_alias(t_symbol *filename, t_symbol *classname) {
  // Symbols are unique per string, so comparing pointers compares names. File "foo.ylo" with class
  // "foo" adds nothing, while "bar.ylo" with class "foo" adds the alias "bar". A record must be
  // pending, since alias stores into it.
  if (!filename || !classname || filename == classname) return;
  t_symbol *stripped = stripped_symbol(filename);
  if (stripped != classname) alias(stripped->s_name);
}

short install_loadingpath(void) { return s_pending ? s_pending->pathid : 0; }

t_yol_err box_class_register(t_mclass *c) {
  if (!c) return YOL_ERR_INVALID_PTR;
  if (Install *rec = s_pending) {
    if (rec->filename) c->c_filename = stripped_symbol(rec->filename);
    class_setpath(c, rec->pathid);
  }
  return class_doregister(sym_box(), c);
}

void class_setmakealiases(void (*fn)(t_symbol *filename)) { s_makealiases = fn; }

// ---- the install ----

t_atom_long c_install(t_messlist **ident) {
  Install *rec = s_pending;
  if (!rec) {
    error("c_install: no class is being built");
    return 0;
  }
  if (rec->abort) return pop_pending();

  // The caller's variable wins over the one given to setup. With neither, there is nowhere to
  // store a method list and no class is built here.
  t_messlist **classvar = ident ? ident : rec->classvar;
  if (!classvar) {
    // The plug-in registered its class itself: only the aliases remain to be given.
    if (rec->filename) {
      t_symbol *base = stripped_symbol(rec->filename);
      if (t_mclass *c = class_getifloaded(sym_box(), base)) {
        make_aliases(rec->filename);
        register_aliases(rec, c);
      }
    }
    return pop_pending();
  }

  t_mclass *c = static_cast<t_mclass *>(sysmem_newptr(sizeof(t_mclass)));
  // A failed allocation is tried once more, and the low-memory flag is raised even if the second
  // try succeeds.
  if (!c) {
    c = static_cast<t_mclass *>(sysmem_newptr(sizeof(t_mclass)));
    g_yol_memislow = 1;
    if (!c) {
      cpost("out of memory while creating a class");
      return pop_pending();
    }
  }
  *c = rec->image;
  if (c->c_newmess == &rec->newmesscopy) {
    t_messlist *nm = static_cast<t_messlist *>(sysmem_newptr(sizeof(t_messlist)));
    if (!nm) {
      cpost("out of memory while creating a class");
      sysmem_freeptr(c);
      return pop_pending();
    }
    *nm = rec->newmesscopy;
    c->c_newmess = nm;
  }

  // Box classes and all plug-in classes get "sendbox". It has to be added before count is read
  // below, or it would be left out of the final list.
  if ((c->c_flags & CLASS_FLAG_BOX) || rec->pathid != 0) {
    char types[MSG_MAXARG] = {A_GIMME};
    add_entry(rec, gensym("sendbox"), class_sendbox_function(), types);
  }

  t_atom_long count = rec->count;
  // Two entries more than the methods: the class entry in front and a zeroed terminator behind.
  // Three methods plus "sendbox" give count 4 and six entries, with the methods at 1 to 4 and the
  // terminator at 5.
  t_messlist *list = static_cast<t_messlist *>(sysmem_newptrclear(static_cast<t_ptr_size>(count + 2) * sizeof(t_messlist)));
  if (!list) {
    cpost("out of memory while creating a class");
    if (c->c_newmess) sysmem_freeptr(c->c_newmess);
    sysmem_freeptr(c);
    return pop_pending();
  }
  // Entry 0 carries the class record in its symbol field. Objects point at entry 1, so ob_class
  // reaches the class by stepping back one entry.
  list[0].m_sym = reinterpret_cast<t_symbol *>(c);
  if (count) std::memcpy(&list[1], *rec->entries, static_cast<t_ptr_size>(count) * sizeof(t_messlist));
  *classvar = list;
  c->c_messcount = static_cast<t_int32>(count + 2);
  c->c_messlist = list;
  // Without a constructor of its own the class points at entry 0, whose function is null, so
  // c_newmess is never null. The object maker search below may replace it.
  if (!c->c_newmess) c->c_newmess = &list[0];

  class_setpath(c, rec->pathid);
  if (rec->pathid != 0) {
    c->c_flags |= CLASS_FLAG_BOX;
    // Runs while the record is still pending, so the file name joins the alias list that
    // register_aliases reads further down.
    check_alias(rec->filename, c->c_sym);
  } else if (g_yol_qnewobj && c->c_sym) {
    // A built-in class whose constructor the object maker holds: from its fourth method on (after
    // "anything", "vpatcher" and "vpreset").
    t_mclass *maker = ob_class(g_yol_qnewobj);
    // The class entry, the first three constructors and the terminator make 5 entries. More than 5
    // means there is a fourth constructor, at index 4.
    if (maker->c_messcount > 5) {
      for (t_messlist *e = &maker->c_messlist[4]; e->m_sym; ++e) {
        if (e->m_sym == c->c_sym) {
          c->c_flags |= CLASS_FLAG_BOX;
          c->c_newmess = e;
          break;
        }
      }
    }
  }

  // The answer is not used. If the name is already taken the earlier class stays registered, yet
  // *classvar holds the new method list and instances made through it belong to the new class.
  class_doregister((c->c_flags & CLASS_FLAG_BOX) ? sym_box() : sym_nobox(), c);
  make_aliases(rec->filename ? rec->filename : c->c_filename);
  register_aliases(rec, c);
  return pop_pending();
}

void class_noinlet(t_messlist *ident) {
  if (!ident || !ident[0].m_sym) return;
  reinterpret_cast<t_mclass *>(ident[0].m_sym)->c_noinlet = 1;
}

// ---- objects of old-style classes ----

static void *build_and_new(t_messlist **ident, void (*initfn)(t_atom_long), bool box) {
  if (!ident) return nullptr;
  // The caller's variable doubles as the "already built" mark, so initfn runs only until an
  // install has succeeded.
  if (!*ident) {
    // There is no constructor entry here, so initfn has to describe the class with c_new, as setup
    // needs one.
    c_setup(nullptr, nullptr, 0, nullptr);
    if (!s_pending) return nullptr;
    if (initfn) initfn(0);
    // Set after initfn, because the c_new inside it clears the flags.
    if (box) s_pending->image.c_flags |= CLASS_FLAG_BOX;
    c_install(ident);
    if (!*ident) return nullptr;
  }
  return c_newobject(*ident);
}

void *obj_new(t_messlist **ident, void (*initfn)(t_atom_long)) { return build_and_new(ident, initfn, false); }

void *box_obj_new(t_messlist **ident, void (*initfn)(t_atom_long)) { return build_and_new(ident, initfn, true); }

void *newobject(t_messlist *ident) {
  if (!ident) {
    error("newobject: no class");
    return nullptr;
  }
  // ident is not null here, so obj_new goes straight to making the instance and the empty function
  // is never called.
  return obj_new(&ident, init_noop);
}

// ---- quit tasks ----

void *quittask_install(method f, void *arg) {
  QuitTask *t = static_cast<QuitTask *>(sysmem_newptr(sizeof(QuitTask)));
  if (!t) return nullptr;
  t->fn = f;
  t->arg = arg;
  std::lock_guard<std::mutex> hold(s_quit_lock);
  // Pushing at the front gives the newest-first order that running and removal rely on.
  t->next = s_quittasks;
  s_quittasks = t;
  return t;
}

static void quittask_unlink(method f, bool witharg, void *arg) {
  QuitTask *found = nullptr;
  {
    std::lock_guard<std::mutex> hold(s_quit_lock);
    // p addresses the link that leads to the current task, so the first task and later ones are
    // unlinked alike. The first match is the newest, and older duplicates stay.
    for (QuitTask **p = &s_quittasks; *p; p = &(*p)->next) {
      if ((*p)->fn == f && (!witharg || (*p)->arg == arg)) {
        found = *p;
        *p = found->next;
        break;
      }
    }
  }
  sysmem_freeptr(found);
}

void quittask_remove(method f) { quittask_unlink(f, false, nullptr); }

void quittask_remove2(method f, void *arg) { quittask_unlink(f, true, arg); }

void quittask_exec(void) {
  for (;;) {
    QuitTask *t;
    {
      std::lock_guard<std::mutex> hold(s_quit_lock);
      t = s_quittasks;
      if (!t) return;
      // Each task leaves the list before it runs, and the lock is released by then. A task may
      // therefore install or remove others without deadlock, and one installed meanwhile is run in
      // the next round.
      s_quittasks = t->next;
    }
    if (t->fn) selector_call<void (*)(void *)>(t->fn, t->arg);
    sysmem_freeptr(t);
  }
}

YOL_END_C
