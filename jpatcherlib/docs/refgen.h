// The reference page generator: pages written from the classes that are loaded. An object of the
// class is made in a scratch patcher and asked for its inlets and outlets, messages and attributes;
// prose is left as placeholders ("TEXT_HERE", "INLET_NAME", ...).
//
// Template mode writes "%s_ref.xml", to be completed by hand and kept in an edits folder; merged
// mode merges the hand-edited "%s_ref.xml" of the edits folder (when there is one) into the
// generated page and writes "%s.yolref.xml", the page the documentation reads.
//
//   t_atom names[2];
//   atom_setsym(names, gensym("metro"));
//   atom_setlong(names + 1, 1);                       // merged mode
//   object_refpage_fromlist(app, 2, names);           // asks for the edits and output folders
//
// Main thread only.
#ifndef YOL_JPATCHERLIB_DOCS_REFGEN_H
#define YOL_JPATCHERLIB_DOCS_REFGEN_H

#include "yol/ext_xmltree.h"
#include "yol/jrefpage.h"

YOL_BEGIN_C

// The generator's start-up step: interns its words (and so links it into every program that starts
// the patcher library, where the application's "refgen" message finds it).
void object_refpage_generator_init(void);

// ---- Runs ------------------------------------------------------------------------------------------

// The pages of the symbol atoms; a last integer atom asks for merged mode.
void object_refpage_fromlist(t_object *receiver, t_atom_long argc, t_atom *argv);
// Source folder by mode: 0 chosen by the user; 1 none (the internal objects); 2 "hv9:/yol-externals",
// 3 "hv9:/vrn-externals", 4 "hv9:/pelmor-externals" (chosen by the user when missing).
void object_refpage_fromfolder(t_object *receiver, t_atom_long mode, t_atom_long merged);
// One name's page, made in the scratch patcher.
void object_refpage_fromname(t_object *patcher, t_symbol *name, short edits, short output, t_atom_long merged);
void object_refpage_genprep(t_object *patcher, t_class *c, t_object *x, t_object *box, t_symbol *name,
                            t_atom_long flag, short edits, short output, t_atom_long merged);
// The class of the box made from the format and text (the text's first word's box class for a
// placeholder or a plain object box), or null.
t_class *object_refpage_resolve_class(t_object *patcher, const char *format, const char *text);
// Frees the object of the first atom (the scratch patcher, deferred to the low-priority queue).
void object_refpage_kill_jpatcher(t_object *receiver, t_symbol *s, t_atom_long argc, t_atom *argv);
// The internal objects of mode 1, null-terminated.
extern const char *const refpage_internals[];

// ---- Building a page -------------------------------------------------------------------------------

// 0, or -1 without class or document.
t_yol_err object_refpage_generate(t_class *c, t_object *x, t_object *box, t_symbol *name, t_xmltree_document *doc,
                                  t_atom_long merged);
void object_refpage_attributelist(t_class *c, t_object *x, t_xmltree_document *doc, t_xmltree_element *root,
                                  t_atom_long boxpage);
// Tags of the class's file-browser categories into the metadata list: the number inserted.
t_atom_long object_refpage_insert_finderdata(t_xmltree_document *doc, t_symbol *classname);

// Element operations: each finds the child it describes before it adds one.
t_xmltree_comment *object_refpage_addcomment(t_xmltree_document *doc, t_xmltree_node *parent, const char *text);
t_xmltree_element *object_refpage_addelement(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name);
t_xmltree_element *object_refpage_addtext(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name,
                                          const char *text);
t_xmltree_element *object_refpage_addtext_nameattr(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name,
                                                   t_symbol *value, const char *text);
t_xmltree_element *object_refpage_addelement_idattr(t_xmltree_document *doc, t_xmltree_node *parent,
                                                    t_symbol *name, t_symbol *id);
t_xmltree_element *object_refpage_addelement_nameattr(t_xmltree_document *doc, t_xmltree_node *parent,
                                                      t_symbol *name, t_symbol *value);
void object_refpage_removeelement(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name);

// ---- Merging ---------------------------------------------------------------------------------------

// The hand edits merged into the generated page. 0, or -1 when either has no "hv9object".
t_yol_err object_refpage_merge(t_xmltree_document *generated, t_xmltree_document *edited);
// A copy of the node for the document: text, comments and CDATA with their text, elements with
// their attributes and children; null for other kinds.
t_xmltree_node *object_refpage_xmltree_clone(t_xmltree_document *doc, t_xmltree_node *node);
void object_refpage_replace_node(t_xmltree_document *edited, t_xmltree_document *generated, t_symbol *name,
                                 t_atom_long flag);
void object_refpage_replace_node_multiple(t_xmltree_document *edited, t_xmltree_document *generated, t_symbol *name);

// ---- Text for indexing -----------------------------------------------------------------------------

// The text of the node's subtree appended to *buffer (made, and grown, as needed; sysmem_freeptr)
// at pos: texts and "name" attributes, white space collapsed, inlet, outlet, metadata and example
// lists left out. With titleflag, *title takes the title of an object, vignette or tutorial page.
// The new end.
t_atom_long object_refpage_text_from_node(t_xmltree_node *node, char **buffer, t_atom_long pos, t_symbol **title,
                                          t_atom_long titleflag);
t_atom_long object_refpage_text_from_node_append(char **buffer, t_atom_long pos, const char *text,
                                                 t_atom_long length);

YOL_END_C

#endif
