// The undo stack: recorded commands, named groups of them, and the pair of stacks.
#include <cstring>

#include "yol/ext_atomarray.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jundo.h"

namespace {

// Reverses and repeats an owner's edits by sending it recorded messages. Each stack is itself a
// command group whose index 0 is the top, so pushing, popping, executing and dumping work alike on
// stacks and on the steps in them. An undo pops a step, lets the owner carry it out and gathers
// whatever the owner records meanwhile into a new step for the other stack; a redo does the same
// in the other direction. The class pointers and names below stay null until jundo_initclass fills
// them, which every constructor here calls first.
t_class *s_undo_class = nullptr;
t_class *s_command_class = nullptr;
t_class *s_group_class = nullptr;
t_symbol *s_command_name = nullptr;
t_symbol *s_group_name = nullptr;

// The copy belongs to the caller, who frees it with sysmem_freeptr. A null name stays null, which
// is distinct from an empty one: "" gives a one-byte copy holding just the terminator.
char *copy_name(const char *name) {
  if (!name) return nullptr;
  const size_t n = std::strlen(name);
  auto *copy = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
  if (copy) std::memcpy(copy, name, n + 1);
  return copy;
}

// Symbols are unique per string, so comparing pointers is enough. This test decides which struct
// an item may be cast to, so it has to come before any use of an item as a command or a group.
bool is_command(t_object *o) { return o && object_classname(o) == s_command_name; }

// A command owns the objects in its arguments, not just the atom array, so they go first, while
// the array that points to them still exists.
void command_free(t_jundo_command *x) {
  for (t_int32 i = 0; i < x->c_count; ++i)
    if (atom_gettype(&x->c_argv[i]) == A_OBJ)
      if (auto *o = static_cast<t_object *>(atom_getobj(&x->c_argv[i]))) object_free(o);
  if (x->c_argv) sysmem_freeptr(x->c_argv);
  if (x->c_name) sysmem_freeptr(x->c_name);
}

t_yol_err command_appendtodictionary(t_jundo_command *x, t_dictionary *d) {
  t_dictionary *c = dictionary_new();
  dictionary_appendstring(c, gensym("name"), x->c_name ? x->c_name : "");
  dictionary_appendsym(c, gensym("message"), x->c_message ? x->c_message : gensym(""));
  // The dictionary would own the objects of object atoms: the dump names them by class instead.
  t_atomarray *argv = atomarray_new(x->c_count, x->c_argv);
  t_atom_long n = 0;
  t_atom *av = nullptr;
  atomarray_getatoms(argv, &n, &av);
  for (t_atom_long i = 0; i < n; ++i)
    if (atom_gettype(&av[i]) == A_OBJ) atom_setsym(&av[i], object_classname(atom_getobj(&av[i])));
  dictionary_appendatoms(c, gensym("argv"), n, av);
  object_free(argv);
  return dictionary_appenddictionary(d, gensym("command"), reinterpret_cast<t_object *>(c));
}

void group_free(t_jundo_commandgroup *x) {
  if (x->g_items) object_free(x->g_items);
  if (x->g_name) sysmem_freeptr(x->g_name);
}

// The name goes into a "commandgroup" dictionary and the items into a "commands" array beside it,
// not inside it. Each item writes itself into its own dictionary through its "appendtodictionary"
// method, so a group within a group is dumped recursively. The array keeps list order, index 0
// first.
t_yol_err group_appendtodictionary(t_jundo_commandgroup *x, t_dictionary *d) {
  t_dictionary *g = dictionary_new();
  dictionary_appendstring(g, gensym("name"), x->g_name ? x->g_name : "");
  dictionary_appenddictionary(d, gensym("commandgroup"), reinterpret_cast<t_object *>(g));
  const t_atom_long n = linklist_getsize(x->g_items);
  t_atomarray *items = atomarray_new(0, nullptr);
  for (t_atom_long i = 0; i < n; ++i) {
    t_dictionary *item = dictionary_new();
    object_method(linklist_getindex(x->g_items, i), gensym("appendtodictionary"), item);
    t_atom a;
    atom_setobj(&a, item);
    atomarray_appendatom(items, &a);
  }
  return dictionary_appendatomarray(d, gensym("commands"), reinterpret_cast<t_object *>(items));
}

const char *command_getname_method(t_jundo_command *x) { return jundo_command_getname(x); }
const char *group_getname_method(t_jundo_commandgroup *x) { return jundo_commandgroup_getname(x); }

// The owner is left alone: the undo object only refers to it.
void undo_free(t_jundo *x) {
  if (x->u_undostack) object_free(x->u_undostack);
  if (x->u_redostack) object_free(x->u_redostack);
}

// Runs one step with a fresh group standing in for the stack of the other side, so that the edits
// it makes record into that group; then pushes the group there.
t_yol_err replay(t_jundo *x, t_jundo_commandgroup **from, t_jundo_commandgroup **to, t_int32 *inside,
                 bool undo) {
  // An empty stack ends the call here, before any flag or stack pointer has been changed.
  t_object *step = nullptr;
  if (jundo_commandgroup_pop(*from, &step) != 0) return -1;
  auto *stepgroup = reinterpret_cast<t_jundo_commandgroup *>(step);
  // The new group takes its own copy of the step's name, because the step is freed before the
  // group is pushed. A bare command has no group name to pass on, so its counterpart stays
  // unnamed.
  t_jundo_commandgroup *counterpart =
      jundo_commandgroup_new(is_command(step) ? nullptr : jundo_commandgroup_getname(stepgroup));
  t_jundo_commandgroup *real = *to;
  *to = counterpart;
  *inside = 1;
  if (undo) x->u_context = 1;
  // Commands and groups both answer "execute", so the step's kind does not matter here.
  object_method(step, gensym("execute"), x->u_owner);
  // Popping took the step off its list without freeing it, so it must be freed here. It has served
  // its purpose: the way back is in the counterpart.
  object_free(step);
  *to = real;
  if (undo) x->u_context = 0;
  // This pushes straight onto the real stack and not through jundo_pushcommand, so the redo stack
  // is not cleared. The group is pushed even if the owner recorded nothing. Example: with undo
  // steps B, A and an empty redo stack, one undo leaves A to undo and B's counterpart to redo.
  jundo_commandgroup_push(real, reinterpret_cast<t_object *>(counterpart));
  *inside = 0;
  return 0;
}

}  // namespace

YOL_BEGIN_C

void jundo_initclass(void) {
  // The guard is assigned last, at the end of this function, so once it is set the other class
  // pointers and names are set too. Repeated calls return at once.
  if (s_undo_class) return;
  t_class *u = class_new("jundo", yol_method(jundo_new), yol_method(undo_free), sizeof(t_jundo), nullptr, A_CANT, 0);
  class_register(CLASS_NOBOX, u);
  t_class *c = class_new("jundo_command", nullptr, yol_method(command_free), sizeof(t_jundo_command), nullptr, 0);
  // Both item classes must answer "execute" and "appendtodictionary" under the same names, since
  // groups send these messages to their items without checking the kind.
  class_addmethod(c, yol_method(jundo_command_execute), "execute", A_CANT, 0);
  class_addmethod(c, yol_method(command_getname_method), "getname", A_CANT, 0);
  class_addmethod(c, yol_method(command_appendtodictionary), "appendtodictionary", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  t_class *g = class_new("jundo_commandgroup", nullptr, yol_method(group_free), sizeof(t_jundo_commandgroup),
                         nullptr, 0);
  class_addmethod(g, yol_method(jundo_commandgroup_execute), "execute", A_CANT, 0);
  class_addmethod(g, yol_method(group_getname_method), "getname", A_CANT, 0);
  class_addmethod(g, yol_method(group_appendtodictionary), "appendtodictionary", A_CANT, 0);
  class_register(CLASS_NOBOX, g);
  s_command_name = gensym("jundo_command");
  s_group_name = gensym("jundo_commandgroup");
  s_command_class = c;
  s_group_class = g;
  s_undo_class = u;
}

// ---- Commands ----

t_jundo_command *jundo_command_new(const char *name, t_symbol *message, t_atom_long count, const t_atom *atoms) {
  // Makes the class on first use, so a command can be created before any undo object exists.
  jundo_initclass();
  auto *x = static_cast<t_jundo_command *>(object_alloc(s_command_class));
  if (!x) return nullptr;
  x->c_name = copy_name(name);
  x->c_message = message;
  if (count > 0 && atoms) {
    x->c_argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * count)));
    if (x->c_argv) {
      // The atoms are copied bitwise, so an object atom still points to the caller's object. The
      // command owns that object from here on and frees it in command_free; the caller must not
      // free it as well.
      std::memcpy(x->c_argv, atoms, sizeof(t_atom) * count);
      // The count is set only once the array exists, so a failed allocation leaves a command
      // without arguments instead of a count with nothing behind it.
      x->c_count = count;
    }
  }
  return x;
}

const char *jundo_command_getname(t_jundo_command *x) { return x ? x->c_name : nullptr; }
t_symbol *jundo_command_getmessage(t_jundo_command *x) { return x ? x->c_message : nullptr; }

// Hands out the command's own array, not a copy: it is valid only as long as the command lives and
// must not be freed by the caller.
t_yol_err jundo_command_getargs(t_jundo_command *x, t_atom_long *count, t_atom **atoms) {
  if (!x || !count || !atoms) return -1;
  *count = x->c_count;
  *atoms = x->c_argv;
  return 0;
}

void *jundo_command_execute(t_jundo_command *x, t_object *owner) {
  if (!x || !owner || !x->c_message) return nullptr;
  t_atom rv;
  // Preset to 0, so the result is defined even if the owner's method stores nothing in it.
  atom_setlong(&rv, 0);
  object_method_typed(owner, x->c_message, x->c_count, x->c_argv, &rv);
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(atom_getlong(&rv)));
}

// ---- Groups ----

t_jundo_commandgroup *jundo_commandgroup_new(const char *name) {
  jundo_initclass();
  auto *x = static_cast<t_jundo_commandgroup *>(object_alloc(s_group_class));
  if (!x) return nullptr;
  x->g_name = copy_name(name);
  x->g_items = linklist_new();
  return x;
}

const char *jundo_commandgroup_getname(t_jundo_commandgroup *x) { return x ? x->g_name : nullptr; }

// Inserts at the front, so the latest item is the top and runs first. The group takes ownership of
// the item; on -1 it stays with the caller.
t_yol_err jundo_commandgroup_push(t_jundo_commandgroup *x, t_object *item) {
  if (!x || !item) return -1;
  linklist_insertindex(x->g_items, item, 0);
  return 0;
}

// Adds at the end, so appended items run in the order they were added, the reverse of pushed ones.
t_yol_err jundo_commandgroup_append(t_jundo_commandgroup *x, t_object *item) {
  if (!x || !item) return -1;
  return linklist_append(x->g_items, item) > 0 ? 0 : -1;
}

t_yol_err jundo_commandgroup_pop(t_jundo_commandgroup *x, t_object **item) {
  if (!x || !item || linklist_getsize(x->g_items) == 0) return -1;
  *item = static_cast<t_object *>(linklist_getindex(x->g_items, 0));
  // Chucking unlinks the item without freeing it; the caller now owns it.
  linklist_chuckindex(x->g_items, 0);
  return 0;
}

// Counts direct items only: a nested group of five commands counts as one.
t_atom_long jundo_commandgroup_getsize(t_jundo_commandgroup *x) { return x ? linklist_getsize(x->g_items) : 0; }
t_atom_long jundo_commandgroup_numcommands(t_jundo_commandgroup *x) { return jundo_commandgroup_getsize(x); }

// The item stays in the group and still belongs to it. An index without an item sets the output to
// null and returns -1.
t_yol_err jundo_commandgroup_getindex(t_jundo_commandgroup *x, t_atom_long index, t_object **item) {
  if (!x || !item) return -1;
  *item = static_cast<t_object *>(linklist_getindex(x->g_items, index));
  return *item ? 0 : -1;
}

// Examines the item at the end of the list, not index 0. If that item is a group or has another
// message, the result is still 0 but count and atoms are left untouched, so callers must preset
// them to recognise a match.
t_yol_err jundo_commandgroup_getargsiftopmatches(t_jundo_commandgroup *x, t_symbol *message, t_atom_long *count,
                                                 t_atom **atoms) {
  if (!x || !count || !atoms) return -1;
  const t_atom_long n = linklist_getsize(x->g_items);
  if (n == 0) return -1;
  auto *first = static_cast<t_object *>(linklist_getindex(x->g_items, n - 1));
  if (!is_command(first)) return 0;
  auto *c = reinterpret_cast<t_jundo_command *>(first);
  if (c->c_message != message) return 0;
  return jundo_command_getargs(c, count, atoms);
}

// Runs from index 0 up. Edits pushed as A, B, C therefore run as C, B, A, which takes back the
// latest first. The size is read again on each pass, so items appended meanwhile run too.
void *jundo_commandgroup_execute(t_jundo_commandgroup *x, t_object *owner) {
  if (!x) return nullptr;
  // Items may be added while the group runs (nested transactions of the owner): walk by index.
  for (t_atom_long i = 0; i < linklist_getsize(x->g_items); ++i)
    object_method(linklist_getindex(x->g_items, i), gensym("execute"), owner);
  return nullptr;
}

// ---- Stacks ----

t_jundo *jundo_new(t_object *owner) {
  jundo_initclass();
  auto *x = static_cast<t_jundo *>(object_alloc(s_undo_class));
  if (!x) return nullptr;
  x->u_owner = owner;
  x->u_undostack = jundo_commandgroup_new("undostack");
  x->u_redostack = jundo_commandgroup_new("redostack");
  return x;
}

// While a step is replayed, the side being recorded into is the temporary group, not the real
// stack, so fetch the pointer anew instead of keeping it across an undo or redo.
t_jundo_commandgroup *jundo_getundostack(t_jundo *x, t_atom_long context) {
  if (!x) return nullptr;
  if (context == 0) return x->u_undostack;
  if (context == 1) return x->u_redostack;
  return nullptr;
}

t_atom_long jundo_getcurrentcontext(t_jundo *x) { return x ? x->u_context : 0; }
t_atom_long jundo_insideundo(t_jundo *x) { return x ? x->u_insideundo : 0; }
t_atom_long jundo_insideredo(t_jundo *x) { return x ? x->u_insideredo : 0; }

t_yol_err jundo_pushcommand(t_jundo *x, t_atom_long context, t_jundo_commandgroup *group) {
  t_jundo_commandgroup *stack = jundo_getundostack(x, context);
  if (!stack || !group) return -1;
  // A fresh edit makes the redoable steps obsolete: with A to undo and B to redo, pushing C leaves
  // C, A to undo and nothing to redo. Edits recorded during a redo also arrive in context 0, and
  // without the insideredo test they would wipe the redo steps still waiting.
  if (context == 0 && !x->u_insideredo && linklist_getsize(x->u_redostack->g_items) > 0)
    linklist_clear(x->u_redostack->g_items);
  return jundo_commandgroup_push(stack, reinterpret_cast<t_object *>(group));
}

// The caller owns the popped group and must free it or push it again.
t_yol_err jundo_popcommand(t_jundo *x, t_atom_long context, t_jundo_commandgroup **group) {
  t_jundo_commandgroup *stack = jundo_getundostack(x, context);
  if (!stack || !group) return -1;
  t_object *item = nullptr;
  if (jundo_commandgroup_pop(stack, &item) != 0) return -1;
  *group = reinterpret_cast<t_jundo_commandgroup *>(item);
  return 0;
}

t_yol_err jundo_undo(t_jundo *x) {
  if (!x) return -1;
  return replay(x, &x->u_undostack, &x->u_redostack, &x->u_insideundo, true);
}

t_yol_err jundo_redo(t_jundo *x) {
  if (!x) return -1;
  return replay(x, &x->u_redostack, &x->u_undostack, &x->u_insideredo, false);
}

t_atom_long jundo_canundo(t_jundo *x) { return x && jundo_commandgroup_getsize(x->u_undostack) > 0 ? 1 : 0; }
t_atom_long jundo_canredo(t_jundo *x) { return x && jundo_commandgroup_getsize(x->u_redostack) > 0 ? 1 : 0; }

// The name belongs to the top item and is valid only until that item is freed. Null means an empty
// stack, an unknown context or an unnamed step.
const char *jundo_topname(t_jundo *x, t_atom_long context) {
  t_jundo_commandgroup *stack = jundo_getundostack(x, context);
  if (!stack) return nullptr;
  auto *top = static_cast<t_object *>(linklist_getindex(stack->g_items, 0));
  if (!top) return nullptr;
  return is_command(top) ? jundo_command_getname(reinterpret_cast<t_jundo_command *>(top))
                         : jundo_commandgroup_getname(reinterpret_cast<t_jundo_commandgroup *>(top));
}

// Adds one "undo" entry to the dictionary, with "undostack" and "redostack" inside it, each
// holding its "commandgroup" and "commands". The stacks themselves are not changed.
t_yol_err jundo_appendtodictionary(t_jundo *x, t_dictionary *d) {
  if (!x || !d) return -1;
  t_dictionary *u = dictionary_new();
  t_dictionary *undo = dictionary_new();
  t_dictionary *redo = dictionary_new();
  group_appendtodictionary(x->u_undostack, undo);
  group_appendtodictionary(x->u_redostack, redo);
  dictionary_appenddictionary(u, gensym("undostack"), reinterpret_cast<t_object *>(undo));
  dictionary_appenddictionary(u, gensym("redostack"), reinterpret_cast<t_object *>(redo));
  return dictionary_appenddictionary(d, gensym("undo"), reinterpret_cast<t_object *>(u));
}

YOL_END_C
