// Scripting a patcher: the patcher's "script" message and its commands, finding boxes by scripting
// name, by name path across subpatchers, by class and by position, the walks over a patcher tree,
// and the patcher's legacy queries.
//
// A patch edits its own patcher by sending it "script" with a command (through a thispatcher):
//
//   t_atom av[5];
//   atom_setsym(av, gensym("connect"));
//   atom_setsym(av + 1, gensym("osc")); atom_setlong(av + 2, 0);
//   atom_setsym(av + 3, gensym("gain")); atom_setlong(av + 4, 0);
//   typedmess(patcher, gensym("script"), 5, av);       // osc outlet 0 -> gain inlet 0
//
// A name path joins scripting names by the first character of the application's parameter-name
// separator (":" by default, "/" for "osc"): "synth::voice::gain" finds "gain" inside the
// subpatcher of "voice" inside the subpatcher of "synth". "parent" climbs one patcher; a leading
// separator starts from the global patcher-name table; "voice.3" names the third instance of a
// polyphonic host box "voice".
//
// jpatcher_script_init installs the patcher messages served here ("script", "dumpboxes",
// "iterate", "traverse", "traverseunique", "traverseclear" and the legacy queries) with
// jpatcher_setmessage. After jpatcher_classinit. Main thread only.
#ifndef YOL_JPATCHER_SCRIPT_H
#define YOL_JPATCHER_SCRIPT_H

#include "yol/ext_hashtab.h"
#include "yol/ext_mess.h"

YOL_BEGIN_C

// Installs this part's patcher messages. Once; safe to repeat.
void jpatcher_script_init(void);

// ---- The "script" message --------------------------------------------------------------------------

// "script" [hidden] command arguments... Boxes are named by their scripting names, in this patcher
// only. Commands whose arguments do not have exactly the listed types (long, float and symbol are
// distinct) are ignored without a message. Answers 0.
//   new name selector args...          the patcher's own creation message, the result named
//   newobject class args...            a box from attribute text ("metro 100 @varname m")
//   newdefault name [x y] class args   an object box with the name, hidden flag and position
//   class name class args...           names the first box whose text is exactly that
//   nth name class n                   names the n-th box (from 1) whose object is of the class
//   connect a outlet b inlet           a cord (hidden with the modifier); connectcolor ... colour
//   disconnect a outlet b inlet
//   delete name; send name message...; sendbox name message...
//   move name x y; offset name dx dy; size name w h; offsetfrom name ref corner dx dy
//   hide, show, ignoreclick, respondtoclick, bringtofront, sendtoback name; background name flag
//   replace name class args...         a new object in place of the box, its name and cords kept
t_atom_long jpatcher_script(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Finding boxes ---------------------------------------------------------------------------------

// The box named exactly so; else for "name.N" (N a positive number) the box "name", with *instance
// its instance patcher N when that box holds a polyphonic host ("poly~"). *instance is null
// otherwise. Null when nothing is found.
t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **instance);
// The patcher a box holds: its object when that is a patcher, the first instance of a polyphonic
// host, else null.
t_object *jpatcher_subpatcherfrombox(t_object *box);
// The box a name or name path names, from the patcher. When the path ends in an attribute of a box
// that holds no subpatcher ("a::b::attr"), the box is answered and the attribute name stored in
// *attribute (when given); otherwise *attribute is null. Null when nothing is found.
t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attribute);
// The same; *owner (when given) the patcher in which the box was found.
t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attribute, t_object **owner);
// The object of the box found (null without one).
t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attribute);
// The subpatcher of the box found (null without one).
t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name, t_symbol **attribute);

// The name path split into a new null-terminated array of symbols ("global" first when the path
// begins with the separator; runs of separators count as one). Free it with jpatcher_namepath_free.
// Null for a null path.
t_symbol **jpatcher_namepath_new(t_symbol *path);
void jpatcher_namepath_free(t_symbol **elements);
// The separator character of name paths now in force.
char jpatcher_namepath_separator(void);

// The searches behind "script nth" (name class n) and "script class" (name class arguments...):
// atoms as the commands take them after the name. The box found, or null.
t_object *jpatcher_nthintobox(t_object *patcher, t_atom_long argc, t_atom *argv);
t_object *jpatcher_classintobox(t_object *patcher, t_atom_long argc, t_atom *argv);

// ---- Walks -----------------------------------------------------------------------------------------

enum {
  JPATCHER_ITER_DESCEND = 1,    // also walk the subpatchers of every object
  JPATCHER_ITER_SKIPEMPTY = 2,  // skip boxes that hold no object
  JPATCHER_ITER_BOX = 4         // hand the callback the box instead of its object
};
// The callback of jpatcher_iterate: non-zero stops the walk.
typedef t_atom_long (*t_jpatcher_iterfn)(t_object *boxorobject, void *arg);
// Calls fn for each box in box-list order; *result (when given) the box of this patcher at which
// the walk stopped, else null. Answers 1 when the walk was stopped, else 0.
t_atom_long jpatcher_iterate(t_object *patcher, t_jpatcher_iterfn fn, void *arg, t_atom_long flags,
                             t_object **result);
// The callback of the traversals (the kernel's t_patcher_eachfn): non-zero stops the walk.
typedef t_atom_long (*t_jpatcher_traversefn)(t_object *patcher, void *arg);
// Calls fn for the patcher and then, depth first, for every patcher below it. *result (when given)
// non-zero when a call stopped the walk.
void jpatcher_traverse(t_object *patcher, t_jpatcher_traversefn fn, void *arg, t_atom_long *result);
// The same, skipping every patcher already in the table and adding each one visited.
void jpatcher_traverseunique(t_object *patcher, t_jpatcher_traversefn fn, void *arg, t_hashtab *seen,
                             t_atom_long *result);
// Clears the traversal mark of every patcher of the tree.
void jpatcher_traverseclear(t_object *patcher);
// "noedit" on in every patcher of the tree; off (applyedit) in those without a file of their own.
void jpatcher_noedit(t_object *patcher);
void jpatcher_applyedit(t_object *patcher);
// "dumpboxes" atoms...: "dump" with the atoms to every box that has the method.
void jpatcher_dumpboxes(t_object *patcher, t_symbol *s, t_atom_long argc, t_atom *argv);
// "freebang" once per patcher: subpatchers first, then every object of the patcher that has it.
void jpatcher_freebang(t_object *patcher);

// ---- Legacy queries (answer through the pointer) ---------------------------------------------------

void jpatcher_getvnewobj(t_object *patcher, t_object **holder);        // the holding box, or null
void jpatcher_getvnewobjparent(t_object *patcher, t_object **parent);  // the holder's patcher
void jpatcher_getparent(t_object *patcher, t_object **parent);         // always null
void jpatcher_getassoc(t_object *patcher, t_object **assoc);
void jpatcher_setassoc(t_object *patcher, t_object *assoc);
void jpatcher_getcompiledflag(t_object *patcher, char *flag);
void jpatcher_setcompiledflag(t_object *patcher, t_atom_long flag);
void jpatcher_getfreed(t_object *patcher, char *flag);
void jpatcher_getlocked(t_object *patcher, char *flag);                // always 0
// "subpatcher" (index, argument): the patcher itself for index 0, else null.
void *jpatcher_subpatcher(t_object *patcher, t_atom_long *index, void *arg);

YOL_END_C

#endif
