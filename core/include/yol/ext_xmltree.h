// The XML document tree: an XML document read (with expat) into a tree of kernel objects, changed
// through DOM-like calls, and written back as indented XML text in UTF-8, UTF-16, ISO-8859-1 or
// US-ASCII.
//
// Every node is a kernel object of one of six classes of the "nobox" namespace: "xmltree_document",
// "xmltree_element", "xmltree_attribute", "xmltree_text", "xmltree_comment", "xmltree_cdata". A
// node owns its children and its attributes: freeing a node (object_free) frees its subtree; an
// attached node that is freed is first taken out of its parent. A node's value is held as atoms or
// as text and can be read back either way.
//
//   t_xmltree_document *doc = xmltree_document_new();
//   t_xmltree_element *root = xmltree_document_createelement(doc, gensym("patch"));
//   xmltree_node_appendchild((t_xmltree_node *)doc, root);
//   xmltree_element_setattribute_long(root, gensym("version"), 2);
//   t_atom a; atom_setsym(&a, gensym("/tmp/patch.xml"));
//   xmltree_document_write(doc, gensym("write"), 1, &a);
//   object_free(doc);
#ifndef YOL_EXT_XMLTREE_H
#define YOL_EXT_XMLTREE_H

#include "yol/ext_charset.h"
#include "yol/ext_linklist.h"
#include "yol/ext_mess.h"
#include "yol/ext_sysfile.h"

YOL_BEGIN_C

struct _xmltree_document;

// Value kinds of a node.
enum { XMLTREE_VALUE_NONE = 0, XMLTREE_VALUE_ATOMS = 1, XMLTREE_VALUE_TEXT = 2 };

// The fields every node begins with.
typedef struct _xmltree_node {
  t_object header;
  t_symbol *name;        // tag or attribute name; the type symbol for charnodes; "" for a document
  t_atom *v_atoms;       // the value when held as atoms
  t_atom_long v_count;   // number of value atoms
  char *v_text;          // the value when held as text
  t_symbol *type;        // "document", "element", "attribute", "text", "comment" or "cdata"
  struct _xmltree_node *parent;  // null for a document and a detached node
  t_linklist *childnodes;        // children in order (owned); null until the first child
  struct _xmltree_node *firstchild;
  struct _xmltree_node *lastchild;
  struct _xmltree_node *previoussibling;
  struct _xmltree_node *nextsibling;
  t_linklist *attributes;        // attribute nodes of an element (owned)
  struct _xmltree_document *ownerdocument;
  char v_kind;                   // XMLTREE_VALUE_
} t_xmltree_node;

typedef t_xmltree_node t_xmltree_element;

// Text, comment and cdata nodes.
typedef struct _xmltree_charnode {
  t_xmltree_node node;
  t_atom_long length;  // bytes of data
  char *data;          // zero-terminated; null when empty
} t_xmltree_charnode;

typedef t_xmltree_charnode t_xmltree_text;
typedef t_xmltree_charnode t_xmltree_comment;
typedef t_xmltree_charnode t_xmltree_cdata;

typedef struct _xmltree_attribute {
  t_xmltree_node node;
  t_atom_long specified;  // 1 for attributes read from a file
} t_xmltree_attribute;

typedef struct _xmltree_document {
  t_xmltree_node node;
  t_symbol *filename;           // "" until read or written
  short path;                   // path id of the file
  t_xmltree_node *currentnode;  // while parsing
  t_atom_long depth;            // while parsing
  t_atom_long header;           // 1: write the XML declaration
  t_symbol *encoding;           // "utf-8" when made
  t_atom_long pi;               // 1 when a processing instruction is kept
  t_symbol *pitarget;           // "" when none
  t_symbol *pidata;             // "" when none
  t_charset_converter *converter;  // only while reading or writing
} t_xmltree_document;

// ---- Start-up and class interfaces ----------------------------------------------------------------

// Registers the six classes and the node symbols. Safe to call more than once (the constructors
// call it themselves). 0.
t_yol_err xmltree_init(void);
void xmltree_node_addinterface(t_class *c);
void xmltree_charnode_addinterface(t_class *c);

// ---- Constructors and teardown --------------------------------------------------------------------

t_xmltree_document *xmltree_document_new(void);
t_xmltree_element *xmltree_element_new(void);
t_xmltree_attribute *xmltree_attribute_new(void);
t_xmltree_text *xmltree_text_new(void);
t_xmltree_comment *xmltree_comment_new(void);
t_xmltree_cdata *xmltree_cdata_new(void);
void xmltree_document_free(t_xmltree_document *x);
void xmltree_element_free(t_xmltree_element *x);
void xmltree_attribute_free(t_xmltree_attribute *x);
void xmltree_text_free(t_xmltree_text *x);
void xmltree_comment_free(t_xmltree_comment *x);
void xmltree_cdata_free(t_xmltree_cdata *x);
// Fill in / tear down the common fields of a node, and of a charnode.
void xmltree_node_new(t_xmltree_node *x, t_symbol *type);
void xmltree_node_free(t_xmltree_node *x);
void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type);
void xmltree_charnode_free(t_xmltree_charnode *x);

// ---- Children (inside the global critical region) ------------------------------------------------

// A child that has a parent is taken out of it first. A node cannot take itself or one of its
// ancestors as a child (-1).
t_yol_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child);
// Inserts at the reference child's place; at the front when reference is null or not a child.
t_yol_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *reference);
// Puts child at old's place and frees old. Nothing changes when old is not a child (0).
t_yol_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *old);
// Takes the child out and frees it. 0 (also when it is not a child).
t_yol_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child);
t_yol_err xmltree_node_removeallchildren(t_xmltree_node *x);
t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x);
t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *x);  // null: cloning is not offered

// ---- Values ---------------------------------------------------------------------------------------

// The "nodevalue" setter: the value becomes a copy of the atoms (none: no value). The node owns
// the objects of object atoms in its value and frees them when the value is replaced or freed.
t_yol_err xmltree_node_nodevalue(t_xmltree_node *x, void *attr, t_atom_long argc, t_atom *argv);
// The "nodevalue" getter. With *argc and *argv both set, at most *argc atoms go into *argv;
// otherwise a new array (sysmem_freeptr). A value held as text is parsed into atoms.
t_yol_err xmltree_node_getnodevalue(t_xmltree_node *x, void *attr, t_atom_long *argc, t_atom **argv);
t_yol_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text);
// With *text and a nonzero *size the caller's buffer gets at most *size - 1 bytes; otherwise a new
// buffer (sysmem_freeptr). *size becomes the bytes written plus 1.
t_yol_err xmltree_node_getnodevalasstring(t_xmltree_node *x, t_atom_long *size, char **text);

t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x);
t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x);
t_atom_float xmltree_node_getnodevalue_float(t_xmltree_node *x);
t_yol_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s);
t_yol_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n);
t_yol_err xmltree_node_nodevalue_float(t_xmltree_node *x, t_atom_float f);
// The array getters store at most limit values and answer the number of atoms of the value.
t_atom_long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, t_atom_long limit, t_symbol **out);
t_atom_long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, t_atom_long limit, t_atom_long *out);
t_atom_long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, t_atom_long limit, t_atom_float *out);
t_yol_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, t_atom_long count, t_symbol **values);
t_yol_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, t_atom_long count, t_atom_long *values);
t_yol_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, t_atom_long count, t_atom_float *values);

// ---- Character data (offsets and counts in bytes) -------------------------------------------------

t_yol_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text);
t_yol_err xmltree_charnode_insertdata(t_xmltree_charnode *x, t_atom_long offset, const char *text);
t_yol_err xmltree_charnode_deletedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count);
t_yol_err xmltree_charnode_replacedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count,
                                       const char *text);
// A new zero-terminated copy (sysmem_freeptr), or null when the node has no data.
char *xmltree_charnode_substringdata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count);
t_xmltree_text *xmltree_text_splittext(t_xmltree_text *x, t_atom_long offset);     // null
t_xmltree_cdata *xmltree_cdata_splittext(t_xmltree_cdata *x, t_atom_long offset);  // null

// ---- Elements and attributes ----------------------------------------------------------------------

t_yol_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, t_atom_long *argc, t_atom **argv);
t_yol_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, t_atom_long argc, t_atom *argv);
t_yol_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name);
t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name);
// An attribute of the same name is replaced (freed); an attribute attached to another element is
// taken out of it first.
t_yol_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
t_yol_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr);
// A new list (free with linklist_chuck) of every node of the subtree named name, the node itself
// first, then depth first; null when none.
t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name);
t_atom_long xmltree_element_symcompare(void *node, void *name);
t_atom_long xmltree_attr_symcompare(void *node, void *name);

t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name);
t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name);
t_atom_float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name);
t_yol_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s);
t_yol_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n);
t_yol_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, t_atom_float f);
t_atom_long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                   t_symbol **out);
t_atom_long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                    t_atom_long *out);
t_atom_long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                     t_atom_float *out);
t_yol_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                 t_symbol **values);
t_yol_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                  t_atom_long *values);
t_yol_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                   t_atom_float *values);

// ---- Documents ------------------------------------------------------------------------------------

t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *name);
t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name);
t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text);
t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text);
t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text);
// "utf-8", "utf-16", "iso-8859-1", "us-ascii": that encoding and the header flag set; any other
// symbol: no header, "utf-8".
t_yol_err xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding);
t_yol_err xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data);
t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name);

// "read": argv[0] a file name (looked for on the search path) or, without a symbol, the open
// dialog. 0, -1 (not found, unreadable, bad XML: posted) or -4 (no parser).
t_yol_err xmltree_document_read(t_xmltree_document *x, t_symbol *s, t_atom_long argc, t_atom *argv);
// Parses a text of length bytes into the document's tree; same results.
t_yol_err xmltree_document_read_frombuffer(t_xmltree_document *x, const char *text, t_atom_long length);
// "write": argv[0] a file name (a full name, or relative to the default folder) or, without a
// symbol, the save dialog. 0 (also when the dialog is cancelled or the file cannot be made).
t_yol_err xmltree_document_write(t_xmltree_document *x, t_symbol *s, t_atom_long argc, t_atom *argv);
void xmltree_document_print(t_xmltree_document *x);
t_yol_err xmltree_document_filename(t_xmltree_document *x, void *attr, t_atom_long argc, t_atom *argv);
// A new text (sysmem_freeptr): the XML declaration naming the document's encoding.
char *xmltree_document_gen_header(t_xmltree_document *x);
// Escaping (& < > ") and unescaping. A new text (sysmem_freeptr) and its length in *length, or
// null when nothing had to change (*length then untouched).
char *xmltree_convert_entities(const char *text, t_atom_long *length);
char *xmltree_unconvert_entities(const char *text, t_atom_long *length);
// Writes one node and its subtree at the level (TABs of indent), through the document's converter.
void xmltree_node_write(t_xmltree_node *x, t_filehandle fh, t_atom_long level);

// ---- Parser callbacks (work on the document's current node) --------------------------------------

void xmltree_document_xmlparse_element_start(t_xmltree_document *x, const char *name, const char **attributes);
void xmltree_document_xmlparse_element_end(t_xmltree_document *x, const char *name);
void xmltree_document_xmlparse_characterdata(t_xmltree_document *x, const char *text, int length);
void xmltree_document_xmlparse_comment(t_xmltree_document *x, const char *text);
void xmltree_document_xmlparse_cdata_start(t_xmltree_document *x);
void xmltree_document_xmlparse_cdata_end(t_xmltree_document *x);
void xmltree_document_xmlparse_processinginstruction(t_xmltree_document *x, const char *target, const char *data);
void xmltree_document_xmlparse_xmldecl(t_xmltree_document *x, const char *version, const char *encoding,
                                       int standalone);
void xmltree_document_xmlparse_default(t_xmltree_document *x, const char *text, int length);
void xmltree_document_xmlparse_doctype_start(t_xmltree_document *x, const char *name, const char *systemid,
                                             const char *publicid, int internal);
void xmltree_document_xmlparse_doctype_end(t_xmltree_document *x);

YOL_END_C

#endif
