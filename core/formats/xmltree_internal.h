// Kernel-private parts of the XML document tree shared by its source files.
#ifndef YOL_XMLTREE_INTERNAL_H
#define YOL_XMLTREE_INTERNAL_H

#include <string>

#include "yol/ext_xmltree.h"

namespace yol_xml {

struct Syms {
  t_symbol *empty, *nobox, *atomarray, *nodevalue, *specified, *document, *element, *attribute, *text, *comment,
      *cdata, *utf8, *utf16, *iso88591, *usascii;
};
const Syms &syms();

// Elements nested deeper than this are refused by the parser (the tree is walked recursively when
// written and printed).
constexpr t_atom_long kMaxDepth = 4096;

// Appends length bytes to a charnode's data, growing it geometrically. false (posted) when the
// data would exceed what a length can hold or memory runs out.
bool charnode_append(t_xmltree_charnode *x, const char *bytes, size_t length);

// The atoms written as text: symbols by name, objects by class name (or "pointer"), longs, dollar
// forms and floats; one space between them.
std::string atoms_to_text(const t_atom *atoms, t_atom_long count);

// The node's value as text, as xmltree_node_getnodevalasstring gives it.
std::string value_text(t_xmltree_node *x);

bool is_charnode(const t_xmltree_node *x);

// Gives the element the attribute, which must not be in any tree yet, without looking for an older
// one of the same name: the caller knows the element has none.
void append_new_attribute(t_xmltree_element *x, t_xmltree_attribute *attr);

}  // namespace yol_xml

#endif
