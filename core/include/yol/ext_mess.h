// The records at the centre of the object model: atoms, method entries, the object header and the
// class record. Plug-ins depend on their layout.
#ifndef YOL_EXT_MESS_H
#define YOL_EXT_MESS_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

// ---- Atoms --------------------------------------------------------------------------------------

// Atom types. 5 to 9 and 14 occur only in method argument-type lists.
enum e_atomtypes {
  A_NOTHING = 0,   // none; ends an argument-type list
  A_LONG = 1,      // 32-bit signed integer
  A_FLOAT = 2,     // 32-bit float (passed to methods as a double)
  A_SYM = 3,       // symbol
  A_OBJ = 4,       // object
  A_DEFLONG = 5,   // long that defaults to 0
  A_DEFFLOAT = 6,  // float that defaults to 0
  A_DEFSYM = 7,    // symbol that defaults to the empty symbol
  A_GIMME = 8,     // the whole message: (object, selector, count, atoms)
  A_CANT = 9,      // reached only through the class's typed wrapper
  A_SEMI = 10,     // semicolon
  A_COMMA = 11,    // comma
  A_DOLLAR = 12,   // dollar argument: the value is the argument number
  A_DOLLSYM = 13,  // dollar symbol: a symbol holding the text after the "$"
  A_GIMMEBACK = 14 // returns its result in an atom
};

union word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol *w_sym;
  t_object *w_obj;
};

// One message element: a 16-bit type and an 8-byte value. Atoms never own what they point to.
typedef struct atom {
  short a_type;
  union word a_w;
} t_atom;

// ---- Method entries, objects and classes ----------------------------------------------------------

#define MSG_MAXARG 8           // argument-type codes per method entry
#define OB_MAGIC 0x68CEBD9Bu   // the magic word of a live object

// One method of a class: selector, function and up to eight argument-type codes (ending at the first
// 0 unless all eight are used). Entry 0 of a method list holds the class record in m_sym.
typedef struct messlist {
  t_symbol *m_sym;
  method m_fun;
  char m_type[MSG_MAXARG];
} t_messlist;

struct inlet;
struct outlet;
struct hashtab;

// The header of every kernel object. Objects of a class with a short header carry only the first
// two fields.
struct object {
  t_messlist *o_messlist;  // the class's method list, at its entry 1
  t_ptr_uint o_magic;      // OB_MAGIC while the object lives
  struct inlet *o_inlet;   // first inlet
  struct outlet *o_outlet; // first outlet
};

// Class flags.
enum {
  CLASS_FLAG_BOX = 0x1,
  CLASS_FLAG_DICTIONARY_CONSTRUCTOR = 0x4,
  CLASS_FLAG_METHOD_TABLE_ONLY = 0x8,
  CLASS_FLAG_USER_INTERFACE = 0x10,
  CLASS_FLAG_ALIAS = 0x20,
  CLASS_FLAG_PURGE = 0x40,
  CLASS_FLAG_ALL_ARGUMENTS_TO_STDARGS = 0x80,
  CLASS_FLAG_NO_ZERO = 0x100,
  CLASS_FLAG_NO_ATTRIBUTE_MESSAGES = 0x10000
};

// The class record.
typedef struct mclass {
  t_symbol *c_sym;            // the class name (an alias copy carries the alias)
  t_int32 c_spare;            // 0, not read
  method c_freefun;           // called by freeobject; may be null
  short c_size;               // bytes per instance, header included
  char c_tiny;                // short header: no inlet and outlet fields
  char c_noinlet;             // no leftmost inlet
  t_symbol *c_filename;       // file the class came from
  t_messlist *c_newmess;      // constructor entry: class name, creation function, type codes
  method c_menufun;           // old palette hook; stored only
  t_uint32 c_flags;
  t_int32 c_messcount;        // entries of the method list, class entry and terminator included
  t_messlist *c_messlist;     // entry 0 = class record, 'obex' tag for extended classes
  struct hashtab *c_attributes;
  struct hashtab *c_extra;
  t_int32 c_obexoffset;       // >0 byte offset of the extension table; 0 the first-inlet slot; <0 none
  struct hashtab *c_methods;  // selector → method object
  method c_attr_get;          // cached "attr_get": 0 not looked up, -1 none
  method c_attr_gettarget;    // cached "attr_gettarget"
  method c_attr_getnames;     // cached "attr_getnames"
} t_mclass;

typedef t_mclass t_class;

YOL_END_C

#ifdef __cplusplus
// Any function as a method, for registering it: methods are called through the type they are
// written with, so the cast only changes how the pointer is stored.
template <class F>
inline method yol_method(F *f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}
#endif

#endif
