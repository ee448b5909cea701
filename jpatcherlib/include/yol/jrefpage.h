// Reference pages: the XML document of an object class ("%s.yolref.xml", root element "hv9object")
// that describes its arguments, messages, attributes and related classes. Here: the page name of
// an object name, the reader that turns a page into a dictionary, the flattening of an element's
// mixed text, which of a class's messages are documented, the names pages use for messages and
// types, and the class information the editors and views consult.
//
//   t_dictionary *d = object_refpage_getdictionary(gensym("metro"));  // null: no such page
//   const char *digest = nullptr;
//   if (d) dictionary_getstring(d, gensym("digest"), &digest);
//   object_free(d);
//
// Main thread only.
#ifndef YOL_JREFPAGE_H
#define YOL_JREFPAGE_H

#include "yol/ext_dictionary.h"
#include "yol/ext_hashtab.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"
#include "yol/ext_xmltree.h"

YOL_BEGIN_C

// Flags of object_refpage_messlist.
enum {
  REFPAGE_MESSLIST_STRICT = 1,      // hide the editing messages too ("help", "reference" ...)
  REFPAGE_MESSLIST_PEL = 2,         // the video/matrix extension's rules
  REFPAGE_MESSLIST_CANT = 4,        // include methods not callable by message
  REFPAGE_MESSLIST_NOCATEGORY = 8,  // without the two category filters below
  REFPAGE_MESSLIST_OB3D = 16,       // the 3D-object filter
  REFPAGE_MESSLIST_MOP = 32         // the matrix-operator filter
};

// ---- Names -----------------------------------------------------------------------------------------

// The page name of an object name: its help name in the object-name table, "patcher" for
// "jpatcher", else the name itself. Null for null.
t_symbol *object_refpage_objname2objname(t_symbol *name);
// The page's file name ("%s.yolref.xml" of the page name) into buf (cap bytes).
void object_refpage_filename(t_symbol *name, char *buf, t_ptr_size cap);
// The display name of a selector: "(MIDI)", "(mouse)", "(drag)" for the hidden input methods, else
// the selector itself.
t_symbol *object_refpage_mess2sym(t_symbol *selector);
// 0 for "(MIDI)", "(mouse)" and "(drag)", else 1.
t_atom_long object_refpage_mess_can_have_args(t_symbol *displayname);
// "int", "float", "symbol", "list" for the argument type codes, else the empty symbol.
t_symbol *object_refpage_argtype2sym(t_atom_long type);
// "char" and "long": "int"; "float32" and "float64": "float"; others stay.
t_symbol *object_refpage_attr2yoltype(t_symbol *type);

// ---- Reading a page --------------------------------------------------------------------------------

// The page of the object name read into a new dictionary (the caller frees it): keys "hv9object",
// "digest", "description", "objargs", "methods", "attributes", "seealsos". Null when there is no
// page, it cannot be read or has no "hv9object" element.
t_dictionary *object_refpage_getdictionary(t_symbol *name);
// The same from a document already read; pagename decides the "jbox" rule of box attributes.
t_dictionary *object_refpage_dictionary_fromdocument(t_xmltree_document *doc, t_symbol *pagename);

// The element's children flattened into one text (blanks collapsed, "br" a line feed, "p" a
// paragraph ending in a blank line): new memory (sysmem_freeptr) and its size with the
// terminating zero in *size; null for an empty text.
char *object_refpage_xmltree_text_fromelement(t_xmltree_element *element, t_atom_long *size);
// An upper bound of the flattened length of the node's children.
t_atom_long object_refpage_xmltree_text_length(t_xmltree_node *node);
// Writes the flattened text of the node's children at pos (start: the buffer's first byte, for the
// rule of no blank at the start) and answers the new end.
char *object_refpage_xmltree_text_fromnode(t_xmltree_node *node, char *start, char *pos);

// ---- Documented messages ---------------------------------------------------------------------------

// The documented message entries of the method table (ml at the class entry, count entries) into
// *out, a list made on first use that holds pointers to the class's entries (free it with
// linklist_chuck). 0; -1 for a null table, a count below 1 or a null out pointer (*out untouched).
t_yol_err object_refpage_messlist(t_class *c, t_object *x, t_messlist *ml, t_atom_long count, t_linklist **out,
                                  t_atom_long flags);
// 1 when the entry is hidden (mode 1: strict), else 0.
t_atom_long object_refpage_filter_message(t_object *x, t_messlist *entry, t_atom_long mode);
// 1 when the method object is marked "undocumented" or "obsolete", or "undocumentedfor" the
// object's help name.
t_atom_long object_refpage_method_is_undocumented(t_object *x, t_object *method);
// 1 when a sorts first: "bang", "int", "float", "list", "anything", then the others by name.
t_atom_long object_refpage_messlist_sort(void *a, void *b);
// 1 when the entry has the selector.
t_atom_long object_refpage_find_by_messlistsym(void *entry, void *selector);
// The names of the class's attributes (new memory, sysmem_freeptr) in *names: none when it has no
// attribute table or carries CLASS_FLAG_NO_ATTRIBUTE_MESSAGES. 0.
t_yol_err class_attr_getnames(t_class *c, t_atom_long *count, t_symbol ***names);

// ---- Class information -----------------------------------------------------------------------------

// The class information table, made at kernel start-up and freed at shutdown (which sends
// "killjargon" to the application object).
void object_refpage_init(void);
void object_refpage_free(void);
// The class's page dictionary, a new copy the caller frees, or null when the class has no page.
// Pages are read on first request and kept until shutdown (or object_refpage_forget).
t_dictionary *object_refpage_get_class_info(t_symbol *classname, t_object *x);
t_dictionary *object_refpage_get_class_info_fromclassname(t_symbol *classname);
// Drops what is kept of the page of a name (null: of every name), so the next request reads anew.
void object_refpage_forget(t_symbol *classname);
// The entry under key and subkey that the video/matrix extension's group pages give an object it
// wraps, or null. The entry stays the kept page's: read it at once and do not free it (the next
// object_refpage_forget frees it).
t_dictionary *object_refpage_get_fallback_dictionary_item(t_object *x, t_symbol *key, t_symbol *subkey);
// Does nothing.
void object_gethelpfilename(t_object *x, char *buf);

YOL_END_C

#endif
