// The clue table: the clue file's head and text of each element id of each class, read once at
// start-up by the Clue window's registration. Display-free: without the tool windows the table
// stays empty.
#ifndef YOL_JPATCHERLIB_CLUE_CLUETABLE_H
#define YOL_JPATCHERLIB_CLUE_CLUETABLE_H

#include "yol/ext_dictionary.h"
#include "yol/ext_mess.h"
#include "yol/jclue.h"

// One clue: its headline and text, each the empty symbol where the file gives none.
struct t_clueelement {
  t_symbol *head;
  t_symbol *text;
};

// Reads the clue table from the file in the folder, replacing what it held. A file that is
// missing, not JSON, or without a "clues" array leaves the table empty and posts one error that
// names the file; entries and values of the wrong type are skipped.
void cluetable_read(const char *filename, short path);
// Reads "yolclues.json" from the "interfaces" folder of the search path; without such a folder
// the table is emptied in silence (the menus' start-up reports the missing folder).
void cluetable_readinterfaces();
// Builds the table from a clue file's dictionary (the file's name for the error); false, with the
// table empty, when it has no "clues" array.
bool cluetable_fromdictionary(t_dictionary *d, const char *filename);
// The clue of an element, or null.
const t_clueelement *cluetable_lookup(t_symbol *classname, t_symbol *id);
// The number of classes in the table.
t_atom_long cluetable_classcount();

#endif
