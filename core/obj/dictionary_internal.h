// Kernel-private side of dictionaries: class set-up and the live-instance count.
#ifndef YOL_DICTIONARY_INTERNAL_H
#define YOL_DICTIONARY_INTERNAL_H

#include "yol/ext_dictionary.h"

YOL_BEGIN_C

// Makes the classes "dictionary" and "dictionary_entry" once (registered in "nobox") and installs
// the dictionary services of the object extensions (class defaults, prototypes). Later calls do
// nothing. The object-extension start-up calls it; dictionary_new does too.
void dictionary_initclass(void);

// The number of live dictionaries.
t_atom_long dictionary_instancecount(void);

// A string object's atom becomes, in place, the plain atom its text stands for: ";" and "," their
// atoms, "$0" to "$9" dollar arguments, anything else the symbol of the text (an empty text the
// empty symbol). The string is freed (its holder owned it). Any other atom stays as it is.
void dictionary_string_toatom(t_atom *a);

// Frees the object an owned value holds: for an atom array, the objects it holds too, down through
// every array and dictionary inside. Takes the same stack at any depth. Other atoms are left alone.
void dictionary_freeowned(t_atom *value);

extern t_class *g_dictionary_class;
extern t_class *g_dictionary_entry_class;

YOL_END_C

#endif
