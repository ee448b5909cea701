// The element operations the generator builds pages with, and the text of a whole page for
// indexing.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "docs/refgen.h"
#include "docs/refgen_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace refgen {

// The words are interned on the first call, not at program load. Node types and tags are compared
// by symbol pointer from here on, so a name must come from gensym to match.
const Words &w() {
  static const Words words;
  return words;
}

bool is_element(const t_xmltree_node *n, t_symbol *name) {
  return n && n->type == w().element && (!name || n->name == name);
}

t_xmltree_element *child(t_xmltree_node *parent, t_symbol *name) {
  for (t_xmltree_node *c = parent ? parent->firstchild : nullptr; c; c = c->nextsibling)
    if (is_element(c, name)) return c;
  return nullptr;
}

// The list returned by the search is only a holder: it is discarded here while its elements stay
// in the tree, so the result remains valid as long as the page does.
t_xmltree_element *first_in(t_xmltree_node *node, t_symbol *name) {
  t_linklist *l = node ? xmltree_element_getelementsbytagname(node, name) : nullptr;
  auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, 0));
  if (l) linklist_chuck(l);
  return e;
}

// A direct child of the document is preferred. The whole subtree is searched only when there is
// none, which finds a root wrapped in another element.
t_xmltree_element *root_of(t_xmltree_document *doc) {
  for (t_xmltree_node *c = doc ? doc->node.firstchild : nullptr; c; c = c->nextsibling)
    if (is_element(c, w().hv9object)) return c;
  return first_in(doc ? &doc->node : nullptr, w().hv9object);
}

// An absent attribute, a failed conversion and an empty value all give "", so callers can't tell
// them apart. The converted text belongs to this function and is freed once copied.
std::string attr_text(t_xmltree_element *e, t_symbol *name) {
  t_xmltree_attribute *a = e ? xmltree_element_getattributenode(e, name) : nullptr;
  if (!a) return {};
  t_atom_long size = 0;
  char *text = nullptr;
  if (xmltree_node_getnodevalasstring(&a->node, &size, &text) != 0 || !text) return {};
  std::string s = text;
  sysmem_freeptr(text);
  return s;
}

std::string flat_text(t_xmltree_element *e) {
  t_atom_long size = 0;
  char *t = object_refpage_xmltree_text_fromelement(e, &size);
  std::string s = t ? t : "";
  if (t) sysmem_freeptr(t);
  return s;
}

void set_sym(t_xmltree_element *e, t_symbol *name, const char *value) {
  xmltree_element_setattribute_sym(e, name, gensym(value));
}

}  // namespace refgen

using namespace refgen;

namespace {

// Whether the attribute's value is the symbol, or an integer equal to the symbol's text read as one.
bool attr_matches(t_xmltree_element *e, t_symbol *attr, t_symbol *value) {
  // Attribute values may be held as integers: an id of 2 stored as a long matches the symbol "2"
  // because the symbol's text is read as a number. A value of another atom type, such as a float,
  // matches nothing.
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  if (xmltree_element_getattribute(e, attr, &argc, &argv) != 0 || !argv) return false;
  bool same = false;
  if (argc > 0 && argv[0].a_type == A_SYM)
    same = argv[0].a_w.w_sym == value;
  else if (argc > 0 && argv[0].a_type == A_LONG)
    same = argv[0].a_w.w_long == std::atoll(value->s_name);
  sysmem_freeptr(argv);
  return same;
}

t_xmltree_element *child_with(t_xmltree_node *parent, t_symbol *name, t_symbol *attr, t_symbol *value) {
  for (t_xmltree_node *c = parent ? parent->firstchild : nullptr; c; c = c->nextsibling)
    if (is_element(c, name) && attr_matches(c, attr, value)) return c;
  return nullptr;
}

// New elements go last under the parent, so the order in which the generator adds sections is
// their order in the page.
t_xmltree_element *new_child(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name) {
  t_xmltree_element *e = xmltree_document_createelement(doc, name);
  if (e) xmltree_node_appendchild(parent, e);
  return e;
}

// The element's text, or null when it has no text child. The writer escapes what it writes, so
// the text is kept as it reads.
t_xmltree_text *text_child(t_xmltree_element *e) {
  // Only text nodes count. An element holding just CDATA or child elements is treated as having no
  // text.
  for (t_xmltree_node *c = e ? e->firstchild : nullptr; c; c = c->nextsibling)
    if (c->type == w().text) return reinterpret_cast<t_xmltree_text *>(c);
  return nullptr;
}

// Missing or empty text becomes the placeholder, which object_refpage_addtext_nameattr later
// recognises and overwrites; the spelling must be the same in both.
void append_text(t_xmltree_document *doc, t_xmltree_element *e, const char *text) {
  t_xmltree_text *t = xmltree_document_createtextnode(doc, text && text[0] ? text : "TEXT_HERE");
  if (t) xmltree_node_appendchild(e, &t->node);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

YOL_BEGIN_C

t_xmltree_comment *object_refpage_addcomment(t_xmltree_document *doc, t_xmltree_node *parent, const char *text) {
  if (!doc || !parent || !text) return nullptr;
  for (t_xmltree_node *c = parent->firstchild; c; c = c->nextsibling) {
    auto *cc = reinterpret_cast<t_xmltree_comment *>(c);
    if (c->type == w().comment && cc->data && std::strcmp(cc->data, text) == 0) return cc;
  }
  t_xmltree_comment *c = xmltree_document_createcomment(doc, text);
  if (c) xmltree_node_appendchild(parent, &c->node);
  return c;
}

t_xmltree_element *object_refpage_addelement(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name) {
  if (!doc || !parent || !name) return nullptr;
  // The match is by tag alone, so a parent gets at most one such element through this call.
  // Siblings that share a tag need the id or name variants.
  if (t_xmltree_element *e = child(parent, name)) return e;
  return new_child(doc, parent, name);
}

t_xmltree_element *object_refpage_addtext(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name,
                                          const char *text) {
  t_xmltree_element *e = object_refpage_addelement(doc, parent, name);
  // Text already present is kept, even when it differs from the text passed in.
  if (e && !text_child(e)) append_text(doc, e, text);
  return e;
}

t_xmltree_element *object_refpage_addelement_idattr(t_xmltree_document *doc, t_xmltree_node *parent,
                                                    t_symbol *name, t_symbol *id) {
  if (!doc || !parent || !name || !id) return nullptr;
  if (t_xmltree_element *e = child_with(parent, name, w().id, id)) return e;
  t_xmltree_element *e = new_child(doc, parent, name);
  if (e) xmltree_element_setattribute_sym(e, w().id, id);
  return e;
}

t_xmltree_element *object_refpage_addelement_nameattr(t_xmltree_document *doc, t_xmltree_node *parent,
                                                      t_symbol *name, t_symbol *value) {
  if (!doc || !parent || !name || !value) return nullptr;
  if (t_xmltree_element *e = child_with(parent, name, w().name, value)) return e;
  t_xmltree_element *e = new_child(doc, parent, name);
  if (e) xmltree_element_setattribute_sym(e, w().name, value);
  return e;
}

t_xmltree_element *object_refpage_addtext_nameattr(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name,
                                                   t_symbol *value, const char *text) {
  if (!doc || !parent || !name || !value) return nullptr;
  // With real text, same-named elements are tried in order: one still holding "TEXT_HERE" is
  // filled in place, and one with equal text, ignoring case, is returned as it is. If "Sets the
  // tempo" exists, "sets the tempo" reuses it but "Starts output" adds a second element of the
  // same name. Null or empty text skips this search and adds a placeholder element each time.
  if (text && text[0]) {
    for (t_xmltree_node *c = parent->firstchild; c; c = c->nextsibling) {
      if (!is_element(c, name) || !attr_matches(c, w().name, value)) continue;
      t_xmltree_text *t = text_child(c);
      const char *old = t && t->data ? t->data : "";
      // A match with the placeholder implies that t is not null, since a missing text node reads
      // as "".
      if (std::strcmp(old, "TEXT_HERE") == 0 && std::strcmp(text, "TEXT_HERE") != 0) {
        xmltree_charnode_replacedata(t, 0, t->length, text);
        return c;
      }
      if (strcasecmp(old, text) == 0) return c;
    }
  }
  t_xmltree_element *e = new_child(doc, parent, name);
  if (!e) return nullptr;
  xmltree_element_setattribute_sym(e, w().name, value);
  append_text(doc, e, text);
  return e;
}

void object_refpage_removeelement(t_xmltree_document *doc, t_xmltree_node *parent, t_symbol *name) {
  if (!doc || !parent) return;
  // Only the first direct child of that name goes; later ones remain.
  if (t_xmltree_element *e = child(parent, name)) xmltree_node_removechild(parent, e);
}

// ---- Text for indexing ----

t_atom_long object_refpage_text_from_node_append(char **buffer, t_atom_long pos, const char *text,
                                                 t_atom_long length) {
  if (!buffer || !text || length <= 0) return pos;
  if (pos < 0) pos = 0;
  if (!*buffer) {
    *buffer = static_cast<char *>(sysmem_newptrclear(1024));
    if (!*buffer) return pos;
    // A new buffer holds nothing yet, so a position passed in with a null buffer is dropped.
    pos = 0;
  }
  const auto have = static_cast<t_atom_long>(sysmem_ptrsize(*buffer));
  // The two extra bytes are for the separating space and the terminator; collapsing blanks never
  // lengthens the text. With 1024 bytes, pos 1000 and length 50, 1052 are needed and the size
  // doubles to 2048. With length 3000, doubling falls short of 4002, so 8008 are requested.
  if (have < pos + length + 2) {
    t_atom_long want = have * 2;
    if (want < pos + length + 2) want = (pos + length + 2) * 2 + 4;
    char *grown = static_cast<char *>(sysmem_resizeptr(*buffer, want));
    // When growing fails the text is left out, and the caller keeps its buffer pointer and
    // position.
    if (!grown) return pos;
    *buffer = grown;
  }
  char *b = *buffer;
  // Separate pieces never run together. After "metro", appending " sets\n the " gives "metro sets
  // the " and returns 15; the trailing space then serves as the next separator.
  if (pos > 0 && b[pos - 1] != ' ') b[pos++] = ' ';
  for (t_atom_long i = 0; i < length && text[i]; ++i) {
    if (is_blank(text[i])) {
      if (pos > 0 && b[pos - 1] != ' ') b[pos++] = ' ';
    } else {
      b[pos++] = text[i];
    }
  }
  // The terminator is not counted in the returned position, so the next append overwrites it.
  b[pos] = 0;
  return pos;
}

t_atom_long object_refpage_text_from_node(t_xmltree_node *node, char **buffer, t_atom_long pos, t_symbol **title,
                                          t_atom_long titleflag) {
  if (!node) return pos;
  if (node->type == w().text || node->type == w().cdata) {
    auto *c = reinterpret_cast<t_xmltree_charnode *>(node);
    return c->data ? object_refpage_text_from_node_append(buffer, pos, c->data, c->length) : pos;
  }
  if (node->type == w().element) {
    t_symbol *n = node->name;
    // Returning here drops the whole subtree, names included.
    if (n == w().inletlist || n == w().outletlist || n == w().metadatalist || n == w().examplelist) return pos;
    // The title attribute wins over the name, and *title is untouched when both are empty. A title
    // taken this way is not added to the indexed text; without titleflag the page's name is
    // appended like that of other elements.
    if (titleflag && title && (n == w().hv9object || n == w().vignette || n == w().tutorial)) {
      std::string t = attr_text(node, w().title);
      if (t.empty()) t = attr_text(node, w().name);
      if (!t.empty()) *title = gensym(t.c_str());
    } else {
      const std::string name = attr_text(node, w().name);
      if (!name.empty())
        pos = object_refpage_text_from_node_append(buffer, pos, name.c_str(), static_cast<t_atom_long>(name.size()));
    }
  } else if (node->type != w().document) {
    // Comments and other node kinds add nothing. A document node adds no text itself but passes on
    // to its children.
    return pos;
  }
  // Each child continues from the position the previous one returned, which keeps the text in
  // document order with an element's name ahead of its contents.
  for (t_xmltree_node *c = node->firstchild; c; c = c->nextsibling)
    pos = object_refpage_text_from_node(c, buffer, pos, title, titleflag);
  return pos;
}

YOL_END_C
