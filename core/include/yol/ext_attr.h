// Attribute objects: named, typed settings of objects, kept in the attribute's own storage, at a
// byte offset inside the owner, or as an array at an offset with an optional count field; filters
// applied on get and set; reaching attributes by name.
//
//   typedef struct _thing { t_object ob; t_atom_long level; } t_thing;
//   ...
//   class_addattr(c, attr_offset_new("level", gensym("long"), 0, nullptr, nullptr,
//                                    offsetof(t_thing, level)));
//   object_attr_setvalueof(x, gensym("level"), 1, &a);   // notifies "attr_modified"
#ifndef YOL_EXT_ATTR_H
#define YOL_EXT_ATTR_H

#include "yol/ext_class.h"
#include "yol/ext_object.h"

YOL_BEGIN_C

// Getter: (owner, attribute, address of a count, address of atoms). With *argc and *argv both
// non-zero the caller lends a buffer of *argc atoms; otherwise the getter allocates the atoms (free
// them with sysmem_freeptr). 0, -4 without memory, -2 for a null attribute.
typedef t_yol_err (*t_attr_getfn)(t_object *owner, t_object *attr, t_atom_long *argc, t_atom **argv);
// Setter: (owner, attribute, count, atoms) -> 0 or an error code.
typedef t_yol_err (*t_attr_setfn)(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv);

enum {
  ATTR_GET_OPAQUE = 0x1,        // not gettable
  ATTR_SET_OPAQUE = 0x2,        // not settable
  ATTR_GET_OPAQUE_USER = 0x100, // users may not read it
  ATTR_SET_OPAQUE_USER = 0x200, // users may not set it
  ATTR_GET_DEFER = 0x10000,     // getter call kinds 65..68
  ATTR_GET_USURP = 0x20000,
  ATTR_GET_DEFER_LOW = 0x40000,
  ATTR_GET_USURP_LOW = 0x80000,
  ATTR_SET_DEFER = 0x1000000,   // setter call kinds 65..68
  ATTR_SET_USURP = 0x2000000,
  ATTR_SET_DEFER_LOW = 0x4000000,
  ATTR_SET_USURP_LOW = 0x8000000,
  ATTR_NOT_FROM_DICTIONARY = 0x10000000,
  ATTR_FILTER_MAXATOMS = 256  // atoms a set filter works on
};

// The fields every attribute object has.
typedef struct _attr {
  t_object ob;
  t_symbol *name;
  t_symbol *type;
  t_int32 flags;
  method get;
  method set;
  t_object *filterget;
  t_object *filterset;
  t_int32 reserved;
} t_attr;

// "attribute": values kept in its own storage.
typedef struct _attribute {
  t_attr a;
  char *data;
  t_atom_long size;
} t_attribute;

// "attr_offset": one value at a byte offset inside the owner.
typedef struct _attr_offset {
  t_attr a;
  t_ptr_int offset;
} t_attr_offset;

// "attr_offset_array": an array at a byte offset, with an optional 32-bit count field.
typedef struct _attr_offset_array {
  t_attr a;
  t_ptr_int offset;
  t_atom_long maxsize;
  t_ptr_int countoffset;  // 0: a fixed-size array
} t_attr_offset_array;

// The clip filter ("attr_filter_clip").
typedef struct _attr_filter_clip {
  t_object ob;
  t_symbol *type;
  double scale;
  double min;
  double max;
  char usescale;
  char usemin;
  char usemax;
} t_attr_filter_clip;

// The procedure filter ("attr_filter_proc"): proc(owner, attribute, count, atoms).
typedef t_yol_err (*t_attr_filterproc)(t_object *owner, t_object *attr, t_atom_long argc, t_atom *argv);
typedef struct _attr_filter_proc {
  t_object ob;
  method proc;
} t_attr_filter_proc;

// ---- Constructors ----------------------------------------------------------------------------------
// A null getter or setter means the class's own. Null when the classes are not available.
t_object *attribute_new(const char *name, t_symbol *type, t_atom_long flags, method mget, method mset);
t_object *attr_offset_new(const char *name, t_symbol *type, t_atom_long flags, method mget, method mset,
                          t_ptr_int offset);
t_object *attr_offset_array_new(const char *name, t_symbol *type, t_atom_long size, t_atom_long flags, method mget,
                                method mset, t_ptr_int offsetcount, t_ptr_int offset);
t_object *attr_filter_clip_new(void);
t_object *attr_filter_proc_new(method proc);

// ---- Classes and objects ------------------------------------------------------------------------------
t_yol_err class_addattr(t_class *c, t_object *attr);
t_yol_err object_addattr(t_object *x, t_object *attr);
t_yol_err object_chuckattr(t_object *x, t_symbol *attrname);   // removes without freeing
t_yol_err object_deleteattr(t_object *x, t_symbol *attrname);  // removes and frees
t_object *object_attr_get(t_object *x, t_symbol *attrname);
method object_attr_method(t_object *x, t_symbol *methodname, t_object **attr, t_atom_long *get);
method class_attr_method(t_class *c, t_symbol *methodname, t_object **attr, t_atom_long *get);
t_yol_err object_attr_getvalueof(t_object *x, t_symbol *s, t_atom_long *argc, t_atom **argv);
t_yol_err object_attr_setvalueof(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
t_yol_err object_attr_getnames(t_object *x, t_atom_long *argc, t_symbol ***argv);
t_atom_long object_attr_usercanget(t_object *x, t_symbol *s);
t_atom_long object_attr_usercanset(t_object *x, t_symbol *s);
// The kernel's getter message: reads the attribute named by the selector after "get" and calls
// the object's "dumpout" method with (object, name, count, atoms).
void object_attr_getdump(t_object *x, t_symbol *s, t_atom_long argc, t_atom *argv);
t_yol_err class_dumpout_wrap(t_class *c);

YOL_END_C

#endif
