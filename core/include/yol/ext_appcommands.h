// The application's commands that need no menu: the table of patcher key commands that text files
// define ("definecommand") and the patcher view looks up ("lookupcommand"), and the shortcut list
// ("shortcut") from a key to a message text.
//
//   yol definecommand k patcher newobj toggle;   // the key k in a patcher makes a toggle
//   t_atom r; typedmess(yol, gensym("lookupcommand"), 2, {patcher, k}) ... r holds the record
//
// A key-command record is an array of atoms that stays the table's: atom 0 the number n of
// arguments, atom 1 the long 0, atom 2 the message, atoms 3 to n + 2 the arguments. Main thread.
#ifndef YOL_EXT_APPCOMMANDS_H
#define YOL_EXT_APPCOMMANDS_H

#include "yol/ext_mess.h"

YOL_BEGIN_C

// ---- Patcher key commands ----

// key, context, message, arguments: stores the record under the key in the context's table,
// replacing an earlier one; fewer than three atoms do nothing. 0.
void *yol_definecommand(void *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// context, key: the result becomes an object atom pointing at the record, else the empty symbol.
// 0.
t_yol_err yol_lookupcommand(void *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *result);

// ---- The shortcut list ----

typedef struct _shortcut_entry {
  t_atom key;         // a copy of the key atom
  t_symbol *message;  // the message atoms as text (at most 1023 bytes)
} t_shortcut_entry;

void shortcut_init(void);  // the empty list, when there is none
// Appends an entry, also for a key already listed (lookups find the earliest).
void shortcut_addentry(const t_atom *key, t_atom_long count, t_atom *atoms);
t_atom_long shortcut_findbymatch(const t_shortcut_entry *entry, const t_atom *atom);  // 1 when equal
// The message of the first entry whose key equals the first atom of the text: 1 and the message,
// else 0 (also without a list or without an atom).
t_atom_long shortcut_interrogate(const char *text, t_symbol **result);
// "shortcut" key message...: an entry, when there are at least two atoms. 0.
void *yol_shortcut(void *x, t_symbol *s, t_atom_long argc, t_atom *argv);

// ---- Registration ----

// The application commands' messages of the "yol" class: these, the menu model's (when it is
// linked in) and the window commands.
void yolapp_addcommands(t_class *c);

YOL_END_C

#endif
