// What the generator's sources share: the words of pages and small tree helpers.
#ifndef YOL_JPATCHERLIB_DOCS_REFGEN_INTERNAL_H
#define YOL_JPATCHERLIB_DOCS_REFGEN_INTERNAL_H

#include <string>

#include "yol/ext_symbol.h"
#include "yol/ext_xmltree.h"

namespace refgen {

struct Words {
  t_symbol *element = gensym("element");
  t_symbol *text = gensym("text");
  t_symbol *comment = gensym("comment");
  t_symbol *cdata = gensym("cdata");
  t_symbol *document = gensym("document");
  t_symbol *hv9object = gensym("hv9object");
  t_symbol *vignette = gensym("vignette");
  t_symbol *tutorial = gensym("tutorial");
  t_symbol *name = gensym("name");
  t_symbol *title = gensym("title");
  t_symbol *id = gensym("id");
  t_symbol *type = gensym("type");
  t_symbol *optional = gensym("optional");
  t_symbol *digest = gensym("digest");
  t_symbol *description = gensym("description");
  t_symbol *metadatalist = gensym("metadatalist");
  t_symbol *metadata = gensym("metadata");
  t_symbol *author = gensym("author");
  t_symbol *tag = gensym("tag");
  t_symbol *inletlist = gensym("inletlist");
  t_symbol *inlet = gensym("inlet");
  t_symbol *outletlist = gensym("outletlist");
  t_symbol *outlet = gensym("outlet");
  t_symbol *objarglist = gensym("objarglist");
  t_symbol *objarg = gensym("objarg");
  t_symbol *mop = gensym("mop");
  t_symbol *ob3d = gensym("OB3D");
  t_symbol *methodlist = gensym("methodlist");
  t_symbol *method = gensym("method");
  t_symbol *arglist = gensym("arglist");
  t_symbol *arg = gensym("arg");
  t_symbol *attributelist = gensym("attributelist");
  t_symbol *attribute = gensym("attribute");
  t_symbol *attribute_rgb_legacy = gensym("attribute_rgb_legacy");
  t_symbol *menuitemlist = gensym("menuitemlist");
  t_symbol *examplelist = gensym("examplelist");
  t_symbol *example = gensym("example");
  t_symbol *seealsolist = gensym("seealsolist");
  t_symbol *seealso = gensym("seealso");
  t_symbol *misc = gensym("misc");
  t_symbol *list = gensym("list");
  t_symbol *get = gensym("get");
  t_symbol *set = gensym("set");
  t_symbol *size = gensym("size");
  t_symbol *value = gensym("value");
  t_symbol *jbox = gensym("jbox");
  t_symbol *jpatcher = gensym("jpatcher");
  t_symbol *patcher = gensym("patcher");
  t_symbol *pointer = gensym("pointer");
};
const Words &w();

// An element of that name (any element for null).
bool is_element(const t_xmltree_node *n, t_symbol *name);
// The first direct child element of that name, or null.
t_xmltree_element *child(t_xmltree_node *parent, t_symbol *name);
// The first element of that name in the subtree (the node itself first), or null.
t_xmltree_element *first_in(t_xmltree_node *node, t_symbol *name);
// The page's "hv9object" element, or null.
t_xmltree_element *root_of(t_xmltree_document *doc);
// An attribute's value as text ("" when absent).
std::string attr_text(t_xmltree_element *e, t_symbol *name);
// The element's flattened text ("" when empty).
std::string flat_text(t_xmltree_element *e);
void set_sym(t_xmltree_element *e, t_symbol *name, const char *value);

}  // namespace refgen

#endif
