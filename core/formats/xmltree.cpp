// The XML document tree: node classes, children, values, character data, elements and attributes.
// Reading, writing and printing are in xmltree_io.cpp.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "formats/xmltree_internal.h"
#include "sched/timer_region.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_critical.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"

namespace {

// Class pointers that stay null until xmltree_init has registered the six classes. The node
// constructors allocate from them through make_node, which runs the setup first, so reading one
// directly before that call yields null.
t_class *s_document = nullptr;
t_class *s_element = nullptr;
t_class *s_attribute = nullptr;
t_class *s_text = nullptr;
t_class *s_comment = nullptr;
t_class *s_cdata = nullptr;

// Class and attribute registration takes handlers of many signatures as one method type. Casting
// through void (*)(void) first drops the signature explicitly; nothing checks it afterwards, so
// each handler must match the way the runtime calls it.
template <typename F>
method as_method(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(f));
}

using yol_xml::syms;

// Constructors of the classes: a message-style argument list, ignored.
void *make_document(t_symbol *, t_atom_long, t_atom *) { return xmltree_document_new(); }
void *make_element(t_symbol *, t_atom_long, t_atom *) { return xmltree_element_new(); }
void *make_attribute(t_symbol *, t_atom_long, t_atom *) { return xmltree_attribute_new(); }
void *make_text(t_symbol *, t_atom_long, t_atom *) { return xmltree_text_new(); }
void *make_comment(t_symbol *, t_atom_long, t_atom *) { return xmltree_comment_new(); }
void *make_cdata(t_symbol *, t_atom_long, t_atom *) { return xmltree_cdata_new(); }

// Attributes share the parent pointer with child nodes but sit in the parent's attributes list and
// have no sibling links, so code that follows parent has to ask this first.
bool is_attribute(const t_xmltree_node *x) { return x->type == syms().attribute; }

// ---- Relations (callers hold the global region where the child lists change) ----

// Takes a child out of its parent's children, mending the sibling links.
void unlink_child(t_xmltree_node *parent, t_xmltree_node *c) {
  // The chuck takes the child out of the list without freeing it; the node stays usable and the
  // caller decides what happens to it.
  if (parent->childnodes) linklist_chuckobject(parent->childnodes, c);
  // The list and the sibling chain are two records of the same children and must change together.
  // With children a, b, c, taking out a finds no previous sibling, so firstchild becomes b, and
  // the next step clears b's previoussibling.
  if (c->previoussibling)
    c->previoussibling->nextsibling = c->nextsibling;
  else if (parent->firstchild == c)
    parent->firstchild = c->nextsibling;
  if (c->nextsibling)
    c->nextsibling->previoussibling = c->previoussibling;
  else if (parent->lastchild == c)
    parent->lastchild = c->previoussibling;
  // A null parent marks the node as free-standing: detach then does nothing, and xmltree_node_free
  // does not try to unlink it again.
  c->parent = nullptr;
  c->previoussibling = nullptr;
  c->nextsibling = nullptr;
}

// Takes a node out of whatever holds it: an element's attributes or a parent's children.
void detach(t_xmltree_node *c) {
  t_xmltree_node *p = c->parent;
  if (!p) return;
  // An attribute would not be found in childnodes, and its missing siblings would make the sibling
  // repair pointless, so it is only taken from the attributes list.
  if (is_attribute(c)) {
    if (p->attributes) linklist_chuckobject(p->attributes, c);
    c->parent = nullptr;
  } else {
    unlink_child(p, c);
  }
}

// Whether child may become a child of x: not an attribute or a document, not x or an ancestor.
bool can_adopt(t_xmltree_node *x, t_xmltree_node *child) {
  if (is_attribute(child) || child->type == syms().document) return false;
  // Walking up from x catches both x itself and any ancestor. Adopting one of those would close a
  // loop in the tree, and this walk, the tag search and the freeing of the subtree all rely on
  // there being none.
  for (t_xmltree_node *n = x; n; n = n->parent)
    if (n == child) return false;
  return true;
}

// Runs last in the insert calls, once the links are in place. A document does not carry itself in
// ownerdocument, so a child placed directly under one takes the document's own address; deeper
// children copy the field from their parent. The cast relies on the node being the first member of
// t_xmltree_document.
void adopt(t_xmltree_node *x, t_xmltree_node *child) {
  child->parent = x;
  if (x->type == syms().document)
    child->ownerdocument = reinterpret_cast<t_xmltree_document *>(x);
  else
    child->ownerdocument = x->ownerdocument;
}

// The child list is made on the first insertion, so leaf nodes carry none. False means that the
// list could not be created and nothing may be inserted.
bool ensure_children(t_xmltree_node *x) {
  if (!x->childnodes) x->childnodes = linklist_new();
  return x->childnodes != nullptr;
}

// Freeing a subtree: lists of children and attributes are freed by the outermost node free, one
// after another, so that a deeply nested tree does not nest the frees.
thread_local std::vector<t_linklist *> *t_pending = nullptr;

// Callback for linklist_funall: attributes have no sibling chain to walk, so their parent pointers
// are cleared through the list.
t_ptr_int clear_parent(void *element, void *) {
  static_cast<t_xmltree_node *>(element)->parent = nullptr;
  return 0;
}

// Parents are cleared before any list is freed. Freeing a list frees its nodes, and a node that
// still had a parent would call detach and edit the very list that is being torn down. The fields
// of x are emptied before that too, so nothing reaches the lists through x any more.
void release_lists(t_xmltree_node *x) {
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) c->parent = nullptr;
  if (x->attributes) linklist_funall(x->attributes, clear_parent, nullptr);
  t_linklist *lists[2] = {x->childnodes, x->attributes};
  x->childnodes = nullptr;
  x->attributes = nullptr;
  x->firstchild = nullptr;
  x->lastchild = nullptr;
  // A non-null t_pending means that an outer release_lists on this thread is already draining. The
  // lists are handed to it and this call returns, which keeps the call depth constant however deep
  // the tree is.
  if (t_pending) {
    for (t_linklist *l : lists)
      if (l) t_pending->push_back(l);
    return;
  }
  std::vector<t_linklist *> pending;
  for (t_linklist *l : lists)
    if (l) pending.push_back(l);
  // From here until the loop ends, each node freed by object_free pushes its own lists onto this
  // local vector. For a chain of 10000 nested elements the loop turns once per list instead of
  // recursing 10000 levels.
  t_pending = &pending;
  while (!pending.empty()) {
    // The entry is copied and popped before the free, because the free may push more lists and so
    // move the vector's storage or change its last entry.
    t_linklist *l = pending.back();
    pending.pop_back();
    object_free(l);
  }
  // Must be reset before the vector goes out of scope; otherwise the next free on this thread
  // would push into a dead object.
  t_pending = nullptr;
}

// ---- Values ----

bool holds_object(const t_atom *atoms, t_atom_long n, const void *o) {
  // Compares object addresses among object atoms only, so a number or symbol with the same bits
  // does not count as a match. A null keep list with n of 0 yields false.
  for (t_atom_long i = 0; i < n; i++)
    if (atoms[i].a_type == A_OBJ && atoms[i].a_w.w_obj == o) return true;
  return false;
}

// Frees the value, with the objects of its object atoms (each once, and none that the new value
// keeps).
void clear_value(t_xmltree_node *x, const t_atom *keep = nullptr, t_atom_long nkeep = 0) {
  if (x->v_atoms) {
    // With the old value [A, B, A] and a new value [B], A is freed at index 0, B is skipped
    // because the new value keeps it, and the second A is skipped because it already appears among
    // the atoms before index 2.
    for (t_atom_long i = 0; i < x->v_count; i++) {
      const t_atom &a = x->v_atoms[i];
      if (a.a_type != A_OBJ || !a.a_w.w_obj) continue;
      // Passing i as the count limits the first search to earlier atoms. Only addresses are
      // compared, so it does not matter that an earlier object has already been freed.
      if (holds_object(x->v_atoms, i, a.a_w.w_obj) || holds_object(keep, nkeep, a.a_w.w_obj)) continue;
      object_free(a.a_w.w_obj);
    }
    sysmem_freeptr(x->v_atoms);
  }
  if (x->v_text) sysmem_freeptr(x->v_text);
  // Pointers, count and kind are reset together: the readers choose a branch by v_kind and then
  // trust the matching field.
  x->v_atoms = nullptr;
  x->v_count = 0;
  x->v_text = nullptr;
  x->v_kind = XMLTREE_VALUE_NONE;
}

// The value as atoms into a vector (a value held as text is read as message text).
void value_atoms(t_xmltree_node *x, std::vector<t_atom> &out) {
  // The output is a copy of the atoms, so it stays valid when the node's value changes later.
  // Objects inside it still belong to the node.
  out.clear();
  if (x->v_kind == XMLTREE_VALUE_ATOMS) {
    out.assign(x->v_atoms, x->v_atoms + x->v_count);
  } else if (x->v_kind == XMLTREE_VALUE_TEXT && x->v_text) {
    // Parsing happens on every read and the result is not stored back; a node set from a string
    // stays in text form. The token buffer is on the heap and serves all the readatom calls of
    // this loop.
    std::vector<char> token(ATOM_TOKEN_SIZE);
    char *text = x->v_text;
    const size_t len = std::strlen(text);
    // The reader works with t_atom_long positions, so the size_t length is capped at INT32_MAX
    // before it is narrowed.
    const t_atom_long length = len > INT32_MAX ? INT32_MAX : static_cast<t_atom_long>(len);
    t_atom_long pos = 0;
    t_atom a;
    while (readatom(token.data(), &text, &pos, length, &a)) out.push_back(a);
  }
}

// Prints with six decimals and strips the trailing zeros: 1.5 becomes "1.500000" and then "1.5".
// The stripping stops at the point, so 2.0 comes out as "2." and can still be told from the
// integer 2.
void format_float(std::string &out, double f) {
  char buf[64];
  int n = std::snprintf(buf, sizeof buf, "%f", f);
  if (n <= 0) return;
  if (n >= static_cast<int>(sizeof buf)) n = static_cast<int>(sizeof buf) - 1;
  // Only a text with a decimal point may lose zeros. Without this test the zeros of a whole number
  // would be cut, turning 100 into 1.
  if (std::memchr(buf, '.', static_cast<size_t>(n)))
    while (n > 0 && buf[n - 1] == '0') n--;
  out.append(buf, static_cast<size_t>(n));
}

// Names are matched as symbol pointers by xmltree_attr_symcompare. A null element, a null name and
// an element without attributes all give null, which lets the typed getters pass their arguments
// on unchecked.
t_xmltree_attribute *find_attribute(t_xmltree_element *x, t_symbol *name) {
  if (!x || !x->attributes || !name) return nullptr;
  void *found = nullptr;
  linklist_findfirst(x->attributes, &found, xmltree_attr_symcompare, name);
  return static_cast<t_xmltree_attribute *>(found);
}

// Does not look for an attribute of the same name and does not take attr out of an earlier holder;
// callers settle both beforehand. From here on the element owns the attribute.
void attach_attribute(t_xmltree_element *x, t_xmltree_attribute *a) {
  if (!x->attributes) x->attributes = linklist_new();
  if (!x->attributes) return;
  linklist_append(x->attributes, a);
  a->node.parent = x;
}

// The attribute leaves the list and loses its parent before the free, so that xmltree_node_free
// finds nothing left to detach. The pointer is dead afterwards.
void free_attribute(t_xmltree_element *x, t_xmltree_attribute *a) {
  if (x->attributes) linklist_chuckobject(x->attributes, a);
  a->node.parent = nullptr;
  object_free(a);
}

// Since the argument is a reference, the class pointer is read after xmltree_init has filled it
// in. The memory comes back without its node fields set up; each constructor does that next and
// must handle null.
template <typename T>
T *make_node(t_class *const &c) {  // by reference: the class exists only after xmltree_init
  xmltree_init();
  return static_cast<T *>(object_alloc(c));
}

// Returns how many values the node has, not how many were written. With 5 values and a limit of 3,
// three are stored and 5 is returned, so a caller must not read out past its own limit.
template <typename T, typename F>
t_atom_long get_array(t_xmltree_node *x, t_atom_long limit, T *out, F convert) {
  if (!x || !out) return 0;
  std::vector<t_atom> atoms;
  value_atoms(x, atoms);
  const t_atom_long n = static_cast<t_atom_long>(atoms.size());
  for (t_atom_long i = 0; i < n && i < limit; i++) out[i] = convert(&atoms[static_cast<size_t>(i)]);
  return n;
}

// A count of zero or less gives an empty vector, and the node then ends up with no value. A null
// values pointer is refused even for a count of zero.
template <typename T, typename F>
t_yol_err set_array(t_xmltree_node *x, t_atom_long count, const T *values, F set) {
  if (!x || !values) return YOL_ERR_GENERIC;
  std::vector<t_atom> atoms(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < atoms.size(); i++) set(&atoms[i], values[i]);
  return xmltree_node_nodevalue(x, nullptr, static_cast<t_atom_long>(atoms.size()), atoms.data());
}

// A_NOTHING marks a missing node or an empty value, so that the scalar getters can return their
// own default without converting an atom that does not exist.
t_atom first_atom(t_xmltree_node *x) {
  t_atom a;
  a.a_type = A_NOTHING;
  a.a_w.w_long = 0;
  if (!x) return a;
  std::vector<t_atom> atoms;
  value_atoms(x, atoms);
  if (!atoms.empty()) a = atoms[0];
  return a;
}

// The cast is valid because the node is the first member of t_xmltree_attribute. A null result
// stays null, and the node value readers accept that.
t_xmltree_node *attr_node(t_xmltree_element *x, t_symbol *name) {
  return reinterpret_cast<t_xmltree_node *>(find_attribute(x, name));
}

// Builds an attribute that belongs to nobody yet: name and document are set, but not the parent.
// The caller fills in the value and then attaches it.
t_xmltree_attribute *new_attribute_for(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_attribute *a = xmltree_attribute_new();
  if (!a) return nullptr;
  a->node.name = name;
  a->node.ownerdocument = x->ownerdocument;
  return a;
}

// Takes over the fresh node c: if the text can't be stored the node is freed and null is returned,
// so the caller has nothing to clean up. A null or empty text leaves data null, which the
// character data calls treat as length 0.
t_xmltree_charnode *new_charnode(t_xmltree_document *doc, t_xmltree_charnode *c, const char *text) {
  if (!c) return nullptr;
  c->node.ownerdocument = doc;
  if (text && *text && !yol_xml::charnode_append(c, text, std::strlen(text))) {
    object_free(c);
    return nullptr;
  }
  return c;
}

// The setter of the attributes that mirror the tree's relations: they change only through the
// child and attribute calls.
t_atom_long refuse_set(t_object *, void *, t_atom_long, t_atom *) { return YOL_ERR_GENERIC; }

// Adapts the return type: the attribute's get accessor is registered as a function returning
// t_atom_long, while the public call returns t_yol_err.
t_atom_long getnodevalue_method(t_xmltree_node *x, void *attr, t_atom_long *argc, t_atom **argv) {
  return xmltree_node_getnodevalue(x, attr, argc, argv);
}

}  // namespace

namespace yol_xml {

// The table is built on first use, and C++ guarantees that concurrent first calls build it once.
// The symbols are interned, so the rest of the code compares pointers instead of strings.
const Syms &syms() {
  // The initialisers are positional and must keep the order of the fields in Syms. A symbol added
  // in one place but not at the same position in the other would shift all the later ones.
  static const Syms s = {gensym(""),        gensym("nobox"),      gensym("atomarray"), gensym("nodevalue"),
                         gensym("specified"), gensym("document"), gensym("element"),   gensym("attribute"),
                         gensym("text"),    gensym("comment"),    gensym("cdata"),     gensym("utf-8"),
                         gensym("utf-16"),  gensym("iso-8859-1"), gensym("us-ascii")};
  return s;
}

// True for the three types allocated as t_xmltree_charnode. Check it before casting a plain node
// to that type, since elements have no data or length fields.
bool is_charnode(const t_xmltree_node *x) {
  const Syms &s = syms();
  return x->type == s.text || x->type == s.comment || x->type == s.cdata;
}

// Appends and keeps data terminated by a zero byte that length does not count. bytes must not
// point into x->data, because growing may move that block before the copy. On failure the old
// content is left as it was.
bool charnode_append(t_xmltree_charnode *x, const char *bytes, size_t length) {
  if (!length) return true;
  const size_t old = x->data ? static_cast<size_t>(x->length) : 0;
  // Written as a subtraction so that the sum can't overflow. It keeps old + length + 1, the size
  // with the terminator, within INT32_MAX, and so the new length fits its field.
  if (length > static_cast<size_t>(INT32_MAX) - 1 - old) {
    error("xmltree: character data too long");
    return false;
  }
  const size_t need = old + length + 1;
  const size_t have = x->data ? sysmem_ptrsize(x->data) : 0;
  if (need > have) {
    // Doubling keeps repeated appends cheap. With "abc" in a 4-byte block, adding "de" needs 3 + 2
    // + 1 = 6 bytes and gets max(6, 8) = 8, so the next two characters fit without another resize.
    size_t grow = std::max(need, std::min(have * 2, static_cast<size_t>(INT32_MAX)));
    char *p = static_cast<char *>(x->data ? sysmem_resizeptr(x->data, grow) : sysmem_newptr(grow));
    // x->data is only overwritten after this test, so a failed resize does not lose the existing
    // block.
    if (!p) {
      error("xmltree: out of memory for character data");
      return false;
    }
    x->data = p;
  }
  std::memcpy(x->data + old, bytes, length);
  x->length = static_cast<t_atom_long>(old + length);
  x->data[x->length] = 0;
  return true;
}

// Joins the atoms with single spaces: symbol foo, integer 3 and float 1.5 give "foo 3 1.5".
// Symbols are written as they are, without quoting, so one that contains a space reads back as two
// atoms.
std::string atoms_to_text(const t_atom *atoms, t_atom_long count) {
  std::string out;
  for (t_atom_long i = 0; i < count; i++) {
    const t_atom &a = atoms[i];
    switch (a.a_type) {
      case A_SYM:
        if (a.a_w.w_sym) out += a.a_w.w_sym->s_name;
        break;
      case A_OBJ: {
        const t_object *o = a.a_w.w_obj;
        // The magic number tells a real object, whose class name can be asked for, from some other
        // address, which is written as a plain word. Either way the text is only a label and can't
        // be turned back into the object.
        if (o && o->o_magic == OB_MAGIC)
          out += object_classname(a.a_w.w_obj)->s_name;
        else
          out += "pointer";
        break;
      }
      case A_LONG:
        out += std::to_string(a.a_w.w_long);
        break;
      case A_DOLLAR:
        out += '$';
        out += std::to_string(a.a_w.w_long);
        break;
      case A_DOLLSYM:
        out += '$';
        if (a.a_w.w_sym) out += a.a_w.w_sym->s_name;
        break;
      case A_FLOAT:
        format_float(out, a.a_w.w_float);
        break;
      default:
        // Skips the separator below as well, so that an atom of a type with no text form does not
        // leave a double space.
        continue;
    }
    out += ' ';
  }
  // Each written atom adds a space after itself, so the last one is dropped here.
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Text set as a string comes back exactly, while a value held as atoms is formatted anew. An unset
// value and an empty string both give an empty result.
std::string value_text(t_xmltree_node *x) {
  if (x->v_kind == XMLTREE_VALUE_TEXT) return x->v_text ? x->v_text : "";
  if (x->v_kind == XMLTREE_VALUE_ATOMS) return atoms_to_text(x->v_atoms, x->v_count);
  return "";
}

// A direct append for an attribute without a parent; one that already has a parent is ignored.
// Unlike xmltree_element_setattributenode it does not replace an attribute of the same name: both
// would stay, and lookups would return the first.
void append_new_attribute(t_xmltree_element *x, t_xmltree_attribute *attr) {
  if (x && attr && is_attribute(&attr->node) && !attr->node.parent) attach_attribute(x, attr);
}

}  // namespace yol_xml

YOL_BEGIN_C

// ---- Classes ----------------------------------------------------------------------------------------

void xmltree_node_addinterface(t_class *c) {
  if (!c) return;
  // The relation attributes get these flags and also a refusing setter. A direct write to one
  // field would leave the child list, the sibling links and the parent pointers disagreeing.
  const t_atom_long ro = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  t_symbol *obj = gensym("object");
  // This attribute has its own getter and setter because plain storage access at these offsets
  // would miss a value held as text and would bypass the ownership rules for objects.
  class_addattr(c, attr_offset_array_new("nodevalue", gensym("atom"), 2050, 0, as_method(getnodevalue_method),
                                         as_method(xmltree_node_nodevalue), offsetof(t_xmltree_node, v_count),
                                         offsetof(t_xmltree_node, v_atoms)));
  class_addattr(c, attr_offset_new("nodename", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_xmltree_node, name)));
  class_addattr(c, attr_offset_new("nodetype", gensym("symbol"), ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, type)));
  class_addattr(c, attr_offset_new("parentnode", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, parent)));
  class_addattr(c, attr_offset_new("childnodes", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, childnodes)));
  class_addattr(c, attr_offset_new("firstchild", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, firstchild)));
  class_addattr(c, attr_offset_new("lastchild", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, lastchild)));
  class_addattr(c, attr_offset_new("previoussibling", obj, ro, nullptr, as_method(refuse_set),
                                   offsetof(t_xmltree_node, previoussibling)));
  class_addattr(c, attr_offset_new("nextsibling", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, nextsibling)));
  class_addattr(c, attr_offset_new("attributes", obj, ro, nullptr, as_method(refuse_set), offsetof(t_xmltree_node, attributes)));
  class_addattr(c, attr_offset_new("ownerdocument", obj, ro, nullptr, as_method(refuse_set),
                                   offsetof(t_xmltree_node, ownerdocument)));
  class_addmethod(c, as_method(xmltree_node_insertbefore), "insertbefore", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_replacechild), "replacechild", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_removechild), "removechild", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_appendchild), "appendchild", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_haschildnodes), "haschildnodes", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_clonenode), "clonenode", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_removeallchildren), "removeallchildren", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_setnodevalasstring), "setnodevalueasstring", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_getnodevalasstring), "getnodevalueasstring", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_nodevalue), "setnodevalueasatoms", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_node_getnodevalue), "getnodevalueasatoms", A_CANT, 0);
}

// Adds the common node interface first, then the part that needs t_xmltree_charnode. length has to
// follow data, so it too can only be read from outside.
void xmltree_charnode_addinterface(t_class *c) {
  if (!c) return;
  xmltree_node_addinterface(c);
  class_addattr(c, attr_offset_new("length", gensym("long"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER, nullptr,
                                   as_method(refuse_set), offsetof(t_xmltree_charnode, length)));
  class_addmethod(c, as_method(xmltree_charnode_substringdata), "substringdata", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_charnode_appenddata), "appenddata", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_charnode_insertdata), "insertdata", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_charnode_deletedata), "deletedata", A_CANT, 0);
  class_addmethod(c, as_method(xmltree_charnode_replacedata), "replacedata", A_CANT, 0);
}

// Safe to call repeatedly: every node constructor does so through make_node, and only the first
// call registers. The setup must not create a node itself, because that would re-enter call_once
// on the same flag.
t_yol_err xmltree_init(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    (void)syms();
    t_class *c = class_new("xmltree_document", as_method(make_document), as_method(xmltree_document_free),
                           sizeof(t_xmltree_document), nullptr, A_GIMME, 0);
    xmltree_node_addinterface(c);
    class_addattr(c, attr_offset_new("filename", gensym("symbol"), 0, nullptr, as_method(xmltree_document_filename),
                                     offsetof(t_xmltree_document, filename)));
    class_addmethod(c, as_method(xmltree_document_read), "read", A_GIMME, 0);
    class_addmethod(c, as_method(xmltree_document_write), "write", A_GIMME, 0);
    class_addmethod(c, as_method(xmltree_document_createelement), "createelement", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createtextnode), "createtextnode", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createcomment), "createcomment", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createcdatasection), "createcdatasection", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createheader), "createheader", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createprocessinginstruction), "createprocessinginstruction",
                    A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_createattribute), "createattribute", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_getelementsbytagname), "getelementsbytagname", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_read_frombuffer), "readbuffer", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_document_print), "print", 0);
    class_register(syms().nobox, c);
    s_document = c;

    c = class_new("xmltree_element", as_method(make_element), as_method(xmltree_element_free),
                  sizeof(t_xmltree_node), nullptr, A_GIMME, 0);
    xmltree_node_addinterface(c);
    // tagname is a second name for the field behind nodename, so writing either changes both. The
    // name attribute of xmltree_attribute works the same way.
    class_addattr(c, attr_offset_new("tagname", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_xmltree_node, name)));
    class_addmethod(c, as_method(xmltree_element_getattribute), "getattribute", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_setattribute), "setattribute", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_removeattribute), "removeattribute", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_getattributenode), "getattributenode", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_setattributenode), "setattributenode", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_removeattributenode), "removeattributenode", A_CANT, 0);
    class_addmethod(c, as_method(xmltree_element_getelementsbytagname), "getelementsbytagname", A_CANT, 0);
    class_register(syms().nobox, c);
    s_element = c;

    c = class_new("xmltree_attribute", as_method(make_attribute), as_method(xmltree_attribute_free),
                  sizeof(t_xmltree_attribute), nullptr, A_GIMME, 0);
    xmltree_node_addinterface(c);
    class_addattr(c, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(t_xmltree_node, name)));
    class_addattr(c, attr_offset_new("specified", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(t_xmltree_attribute, specified)));
    class_register(syms().nobox, c);
    s_attribute = c;

    c = class_new("xmltree_text", as_method(make_text), as_method(xmltree_text_free), sizeof(t_xmltree_charnode),
                  nullptr, A_GIMME, 0);
    xmltree_charnode_addinterface(c);
    class_addmethod(c, as_method(xmltree_text_splittext), "splittext", A_CANT, 0);
    class_register(syms().nobox, c);
    s_text = c;

    c = class_new("xmltree_comment", as_method(make_comment), as_method(xmltree_comment_free),
                  sizeof(t_xmltree_charnode), nullptr, A_GIMME, 0);
    xmltree_charnode_addinterface(c);
    class_register(syms().nobox, c);
    s_comment = c;

    c = class_new("xmltree_cdata", as_method(make_cdata), as_method(xmltree_cdata_free), sizeof(t_xmltree_charnode),
                  nullptr, A_GIMME, 0);
    xmltree_charnode_addinterface(c);
    class_addmethod(c, as_method(xmltree_cdata_splittext), "splittext", A_CANT, 0);
    class_register(syms().nobox, c);
    s_cdata = c;
  });
  return YOL_ERR_NONE;
}

// ---- Constructors and teardown ------------------------------------------------------------------------

void xmltree_node_new(t_xmltree_node *x, t_symbol *type) {
  if (!x) return;
  x->name = syms().empty;
  x->v_atoms = nullptr;
  x->v_count = 0;
  x->v_text = nullptr;
  x->type = type;
  x->parent = nullptr;
  x->childnodes = nullptr;
  x->firstchild = nullptr;
  x->lastchild = nullptr;
  x->previoussibling = nullptr;
  x->nextsibling = nullptr;
  x->attributes = nullptr;
  x->ownerdocument = nullptr;
  x->v_kind = XMLTREE_VALUE_NONE;
}

// Releases what the node holds, but not the node's own memory, which belongs to object_free. A
// node freed directly is first taken out of its parent; one freed through its parent's list
// arrives with parent already null and skips the region.
void xmltree_node_free(t_xmltree_node *x) {
  if (!x) return;
  if (x->parent) {
    TimerRegion region;
    detach(x);
  }
  clear_value(x);
  release_lists(x);
}

// The name of a character node is its type symbol. A tag search for that symbol therefore also
// returns such nodes.
void xmltree_charnode_new(t_xmltree_charnode *x, t_symbol *type) {
  if (!x) return;
  xmltree_node_new(&x->node, type);
  x->node.name = type;
  x->length = 0;
  x->data = nullptr;
}

// Character data is separate from the node's value, so it is freed here, and the node part then
// handles the value, the links and the lists.
void xmltree_charnode_free(t_xmltree_charnode *x) {
  if (!x) return;
  if (x->data) sysmem_freeptr(x->data);
  x->data = nullptr;
  x->length = 0;
  xmltree_node_free(&x->node);
}

// A new document starts without a header and with UTF-8 as its encoding, the same state that
// xmltree_document_createheader falls back to for an encoding it does not accept.
t_xmltree_document *xmltree_document_new(void) {
  auto *x = make_node<t_xmltree_document>(s_document);
  if (!x) return nullptr;
  xmltree_node_new(&x->node, syms().document);
  x->filename = syms().empty;
  x->path = 0;
  x->currentnode = nullptr;
  x->depth = 0;
  x->header = 0;
  x->encoding = syms().utf8;
  x->pi = 0;
  x->pitarget = syms().empty;
  x->pidata = syms().empty;
  x->converter = nullptr;
  return x;
}

// The document owns its converter. It is released first, while the rest of the document is still
// whole.
void xmltree_document_free(t_xmltree_document *x) {
  if (!x) return;
  if (x->converter) object_free(x->converter);
  x->converter = nullptr;
  xmltree_node_free(&x->node);
}

t_xmltree_element *xmltree_element_new(void) {
  auto *x = make_node<t_xmltree_element>(s_element);
  if (x) xmltree_node_new(x, syms().element);
  return x;
}

t_xmltree_attribute *xmltree_attribute_new(void) {
  auto *x = make_node<t_xmltree_attribute>(s_attribute);
  if (!x) return nullptr;
  xmltree_node_new(&x->node, syms().attribute);
  x->specified = 0;
  return x;
}

t_xmltree_text *xmltree_text_new(void) {
  auto *x = make_node<t_xmltree_text>(s_text);
  if (x) xmltree_charnode_new(x, syms().text);
  return x;
}

t_xmltree_comment *xmltree_comment_new(void) {
  auto *x = make_node<t_xmltree_comment>(s_comment);
  if (x) xmltree_charnode_new(x, syms().comment);
  return x;
}

t_xmltree_cdata *xmltree_cdata_new(void) {
  auto *x = make_node<t_xmltree_cdata>(s_cdata);
  if (x) xmltree_charnode_new(x, syms().cdata);
  return x;
}

void xmltree_element_free(t_xmltree_element *x) { xmltree_node_free(x); }
void xmltree_attribute_free(t_xmltree_attribute *x) {
  if (x) xmltree_node_free(&x->node);
}
void xmltree_text_free(t_xmltree_text *x) { xmltree_charnode_free(x); }
void xmltree_comment_free(t_xmltree_comment *x) { xmltree_charnode_free(x); }
void xmltree_cdata_free(t_xmltree_cdata *x) { xmltree_charnode_free(x); }

// ---- Children --------------------------------------------------------------------------------------

t_yol_err xmltree_node_appendchild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !child) return YOL_ERR_GENERIC;
  TimerRegion region;
  // Tested before detach, so that a refused child keeps its old place.
  if (!can_adopt(x, child)) return YOL_ERR_GENERIC;
  // Also covers a child that x already has, which makes append a move. With a, b, c, appending a
  // first leaves b, c and then gives b, c, a. It must come before lastchild is read: if the child
  // were the last one, it would become its own sibling.
  detach(child);
  if (!ensure_children(x)) return YOL_ERR_OUT_OF_MEM;
  linklist_append(x->childnodes, child);
  child->previoussibling = x->lastchild;
  child->nextsibling = nullptr;
  if (x->lastchild) x->lastchild->nextsibling = child;
  x->lastchild = child;
  if (!x->firstchild) x->firstchild = child;
  adopt(x, child);
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_insertbefore(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *reference) {
  if (!x || !child) return YOL_ERR_GENERIC;
  TimerRegion region;
  // Inserting a node before itself changes nothing. Without this return, detach would clear the
  // parent of reference, the test below would fail, and the node would jump to the front.
  if (child == reference) return YOL_ERR_NONE;
  if (!can_adopt(x, child)) return YOL_ERR_GENERIC;
  // Has to precede the reads of reference's links. With a, b, c, moving c before b first leaves a,
  // b; c then gets a as previous and b as next, giving a, c, b.
  detach(child);
  if (!ensure_children(x)) return YOL_ERR_OUT_OF_MEM;
  // A parent equal to x is not enough, because x's own attributes have it too but are not in
  // childnodes.
  if (reference && reference->parent == x && !is_attribute(reference)) {
    linklist_insertbeforeobjptr(x->childnodes, child, reference);
    child->previoussibling = reference->previoussibling;
    child->nextsibling = reference;
    if (reference->previoussibling)
      reference->previoussibling->nextsibling = child;
    else
      x->firstchild = child;
    reference->previoussibling = child;
  } else {
    // With no reference, or one that is not a child of x, the node becomes the first child.
    linklist_insertindex(x->childnodes, child, 0);
    child->previoussibling = nullptr;
    child->nextsibling = x->firstchild;
    if (x->firstchild)
      x->firstchild->previoussibling = child;
    else
      x->lastchild = child;
    x->firstchild = child;
  }
  adopt(x, child);
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_replacechild(t_xmltree_node *x, t_xmltree_node *child, t_xmltree_node *old) {
  if (!x || !child || !old) return YOL_ERR_GENERIC;
  {
    TimerRegion region;
    if (!x->childnodes) return YOL_ERR_GENERIC;
    // These cases are accepted without any change: old stays alive and child is not inserted, so a
    // success result alone does not prove that a replacement took place.
    if (old->parent != x || is_attribute(old) || child == old) return YOL_ERR_NONE;
    if (!can_adopt(x, child)) return YOL_ERR_GENERIC;
    // The call opens its own region inside this one, so regions have to nest. If child lives
    // somewhere below old, it is moved out here and survives the freeing of old.
    t_yol_err err = xmltree_node_insertbefore(x, child, old);
    if (err) return err;
    unlink_child(x, old);
  }
  // old is freed, not returned, so pointers to it or into its subtree are invalid after this. The
  // free comes after the region has closed; with its parent cleared, old needs no further
  // unlinking.
  object_free(old);
  return YOL_ERR_NONE;
}

// Removing destroys the child together with its subtree. To keep a node, append or insert it
// elsewhere, which moves it. A node that is not a child of x is left alone and reported as
// success.
t_yol_err xmltree_node_removechild(t_xmltree_node *x, t_xmltree_node *child) {
  if (!x || !child) return YOL_ERR_GENERIC;
  {
    TimerRegion region;
    if (!x->childnodes) return YOL_ERR_GENERIC;
    if (child->parent != x || is_attribute(child)) return YOL_ERR_NONE;
    unlink_child(x, child);
  }
  object_free(child);
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_removeallchildren(t_xmltree_node *x) {
  if (!x) return YOL_ERR_GENERIC;
  // The nodes are about to be freed through their list. Clearing the parents first stops each one
  // from unlinking itself from that list during the free.
  for (t_xmltree_node *c = x->firstchild; c; c = c->nextsibling) c->parent = nullptr;
  t_linklist *l = x->childnodes;
  x->childnodes = nullptr;
  x->firstchild = nullptr;
  x->lastchild = nullptr;
  if (l) object_free(l);
  return YOL_ERR_NONE;
}

t_atom_long xmltree_node_haschildnodes(t_xmltree_node *x) { return x && x->firstchild ? 1 : 0; }

t_xmltree_node *xmltree_node_clonenode(t_xmltree_node *) { return nullptr; }

// ---- Values ----------------------------------------------------------------------------------------

t_yol_err xmltree_node_nodevalue(t_xmltree_node *x, void *, t_atom_long argc, t_atom *argv) {
  if (!x) return YOL_ERR_GENERIC;
  t_atom *copy = nullptr;
  if (argc > 0 && argv) {
    // The copy is made before the old value goes, for two reasons: argv may point at the node's
    // own atoms, and a failed allocation must leave the old value in place.
    copy = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(argc)));
    if (!copy) return YOL_ERR_OUT_OF_MEM;
    std::memcpy(copy, argv, sizeof(t_atom) * static_cast<size_t>(argc));
  }
  // The new atoms are passed as the ones to keep. Going from [A, B] to [B, C] frees A only;
  // without that, B would be freed and then stored as a dangling pointer.
  clear_value(x, copy, copy ? argc : 0);
  if (copy) {
    x->v_atoms = copy;
    x->v_count = argc;
    x->v_kind = XMLTREE_VALUE_ATOMS;
  }
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_getnodevalue(t_xmltree_node *x, void *, t_atom_long *argc, t_atom **argv) {
  if (!x || !argc || !argv) return YOL_ERR_GENERIC;
  // Neither output is written for an unset value although success is returned, so callers should
  // set *argc and *argv to zero beforehand.
  if (x->v_kind == XMLTREE_VALUE_NONE) return YOL_ERR_NONE;
  std::vector<t_atom> atoms;
  value_atoms(x, atoms);
  const auto n = static_cast<t_atom_long>(atoms.size());
  // Two ways to receive the atoms: a caller's buffer, with *argc as its capacity, is filled and
  // cut to fit; otherwise a block is allocated that the caller must release. The atoms are copies,
  // but objects in them remain the node's.
  if (*argc > 0 && *argv) {
    const t_atom_long m = std::min(n, *argc);
    if (m > 0) std::memcpy(*argv, atoms.data(), sizeof(t_atom) * static_cast<size_t>(m));
    *argc = m;
    return YOL_ERR_NONE;
  }
  // At least one atom is allocated, so a text value that parses to nothing still gives a valid
  // pointer with a count of 0.
  auto *out = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * static_cast<size_t>(std::max<t_atom_long>(n, 1))));
  if (!out) return YOL_ERR_OUT_OF_MEM;
  if (n > 0) std::memcpy(out, atoms.data(), sizeof(t_atom) * static_cast<size_t>(n));
  *argv = out;
  *argc = n;
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_setnodevalasstring(t_xmltree_node *x, const char *text) {
  if (!x) return YOL_ERR_GENERIC;
  // Null is stored as an empty text. The node then counts as having a text value, unlike one that
  // was never set or was cleared with zero atoms.
  if (!text) text = "";
  const size_t n = std::strlen(text);
  auto *copy = static_cast<char *>(sysmem_newptr(n + 1));
  if (!copy) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(copy, text, n + 1);
  // Done only after the copy, since text may be the node's own v_text, and so that a failed
  // allocation keeps the old value.
  clear_value(x);
  x->v_text = copy;
  x->v_kind = XMLTREE_VALUE_TEXT;
  return YOL_ERR_NONE;
}

t_yol_err xmltree_node_getnodevalasstring(t_xmltree_node *x, t_atom_long *size, char **text) {
  if (!x || !size || !text) return YOL_ERR_GENERIC;
  const std::string s = yol_xml::value_text(x);
  // *size is the capacity going in and the bytes used coming out, both including the terminator.
  // For "abcdef" and a size of 4, three characters are copied, giving "abc", and *size is 4.
  // Without a buffer, the full text goes into a new block that the caller must release.
  if (*text && *size > 0) {
    const size_t n = std::min(s.size(), static_cast<size_t>(*size - 1));
    std::memcpy(*text, s.data(), n);
    (*text)[n] = 0;
    *size = static_cast<t_atom_long>(n + 1);
    return YOL_ERR_NONE;
  }
  // Keeps the size with its terminator within 32 bits, so that the cast below can't change it.
  if (s.size() >= static_cast<size_t>(INT32_MAX)) return YOL_ERR_OUT_OF_MEM;
  auto *out = static_cast<char *>(sysmem_newptr(s.size() + 1));
  if (!out) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(out, s.c_str(), s.size() + 1);
  *text = out;
  *size = static_cast<t_atom_long>(s.size() + 1);
  return YOL_ERR_NONE;
}

// Looks only at the first atom. A missing node or an empty value gives the empty symbol, so
// callers never get null for those cases.
t_symbol *xmltree_node_getnodevalue_sym(t_xmltree_node *x) {
  const t_atom a = first_atom(x);
  return a.a_type == A_NOTHING ? syms().empty : atom_getsym(&a);
}

t_atom_long xmltree_node_getnodevalue_long(t_xmltree_node *x) {
  const t_atom a = first_atom(x);
  return a.a_type == A_NOTHING ? 0 : atom_getlong(&a);
}

t_atom_float xmltree_node_getnodevalue_float(t_xmltree_node *x) {
  const t_atom a = first_atom(x);
  return a.a_type == A_NOTHING ? 0.f : static_cast<t_atom_float>(atom_getfloat(&a));
}

// A null symbol is stored as the empty symbol, so later readers of the atom find a valid pointer.
// The value becomes a single atom.
t_yol_err xmltree_node_nodevalue_sym(t_xmltree_node *x, t_symbol *s) {
  if (!x) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setsym(&a, s ? s : syms().empty);
  return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

t_yol_err xmltree_node_nodevalue_long(t_xmltree_node *x, t_atom_long n) {
  if (!x) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setlong(&a, n);
  return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

t_yol_err xmltree_node_nodevalue_float(t_xmltree_node *x, t_atom_float f) {
  if (!x) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setfloat(&a, f);
  return xmltree_node_nodevalue(x, nullptr, 1, &a);
}

// The array readers share get_array's contract: at most limit entries are written, and the result
// is the full number of values.
t_atom_long xmltree_node_getnodevalue_sym_array(t_xmltree_node *x, t_atom_long limit, t_symbol **out) {
  return get_array(x, limit, out, [](const t_atom *a) { return atom_getsym(a); });
}

t_atom_long xmltree_node_getnodevalue_long_array(t_xmltree_node *x, t_atom_long limit, t_atom_long *out) {
  return get_array(x, limit, out, [](const t_atom *a) { return atom_getlong(a); });
}

t_atom_long xmltree_node_getnodevalue_float_array(t_xmltree_node *x, t_atom_long limit, t_atom_float *out) {
  return get_array(x, limit, out, [](const t_atom *a) { return static_cast<t_atom_float>(atom_getfloat(a)); });
}

t_yol_err xmltree_node_nodevalue_sym_array(t_xmltree_node *x, t_atom_long count, t_symbol **values) {
  return set_array(x, count, values, [](t_atom *a, t_symbol *s) { atom_setsym(a, s ? s : syms().empty); });
}

t_yol_err xmltree_node_nodevalue_long_array(t_xmltree_node *x, t_atom_long count, t_atom_long *values) {
  return set_array(x, count, values, [](t_atom *a, t_atom_long n) { atom_setlong(a, n); });
}

t_yol_err xmltree_node_nodevalue_float_array(t_xmltree_node *x, t_atom_long count, t_atom_float *values) {
  return set_array(x, count, values, [](t_atom *a, t_atom_float f) { atom_setfloat(a, f); });
}

// ---- Character data ----------------------------------------------------------------------------------

t_yol_err xmltree_charnode_appenddata(t_xmltree_charnode *x, const char *text) {
  if (!x) return YOL_ERR_GENERIC;
  if (!text) return YOL_ERR_NONE;
  return yol_xml::charnode_append(x, text, std::strlen(text)) ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}

// An offset outside the data is moved to the nearest end. The tail is saved, the data is cut at
// the offset, and then text and tail are appended: for "abcd", offset 2 and "XY" this goes "ab",
// "abXY", "abXYcd".
t_yol_err xmltree_charnode_insertdata(t_xmltree_charnode *x, t_atom_long offset, const char *text) {
  if (!x) return YOL_ERR_GENERIC;
  if (!text || !*text) return YOL_ERR_NONE;
  const t_atom_long length = x->data ? x->length : 0;
  offset = std::clamp<t_atom_long>(offset, 0, length);
  // A real copy is needed here: the next step writes a zero over the tail's first byte, and the
  // append overwrites more or moves the block.
  const std::string tail = x->data ? std::string(x->data + offset, static_cast<size_t>(length - offset)) : "";
  if (x->data) {
    x->length = offset;
    x->data[offset] = 0;
  }
  if (!yol_xml::charnode_append(x, text, std::strlen(text)) ||
      !yol_xml::charnode_append(x, tail.data(), tail.size())) {
    return YOL_ERR_GENERIC;
  }
  return YOL_ERR_NONE;
}

t_yol_err xmltree_charnode_deletedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count) {
  if (!x) return YOL_ERR_GENERIC;
  if (!x->data) return YOL_ERR_NONE;
  if (offset < 0) offset = 0;
  // This test also guards the subtraction below: offset is now less than length, so at least one
  // byte can be removed.
  if (offset >= x->length || count <= 0) return YOL_ERR_NONE;
  // Cuts the count at the end of the data. With 6 characters, offset 4 and count 10 become a count
  // of 2, the move copies nothing, and the length drops to 4. Comparing against the remainder
  // avoids adding offset and a huge count.
  count = std::min(count, x->length - offset);
  // The ranges may overlap, which memmove allows. The block is not shrunk, so a later append can
  // use the space.
  std::memmove(x->data + offset, x->data + offset + count, static_cast<size_t>(x->length - offset - count));
  x->length -= count;
  x->data[x->length] = 0;
  return YOL_ERR_NONE;
}

t_yol_err xmltree_charnode_replacedata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count,
                                       const char *text) {
  if (!x) return YOL_ERR_GENERIC;
  // Both steps apply their own limits to the same offset. For "abcdef", offset 1, count 2 and
  // "XYZ", the deletion leaves "adef" and the insertion gives "aXYZdef". An offset past the end
  // deletes nothing and appends the text.
  xmltree_charnode_deletedata(x, offset, count);
  return xmltree_charnode_insertdata(x, offset, text);
}

// Returns a new terminated block that the caller must release, or null if there is no data.
// Offsets count bytes, so a multi-byte character can be split.
char *xmltree_charnode_substringdata(t_xmltree_charnode *x, t_atom_long offset, t_atom_long count) {
  if (!x || !x->data || x->length <= 0) return nullptr;
  // An offset past the end lands on the last byte: for "abcd", offset 9 and count 5 become offset
  // 3 and count 1, giving "d". The early return guarantees a length of at least 1, which keeps the
  // range valid.
  offset = std::clamp<t_atom_long>(offset, 0, x->length - 1);
  count = std::clamp<t_atom_long>(count, 0, x->length - offset);
  auto *out = static_cast<char *>(sysmem_newptr(static_cast<size_t>(count) + 1));
  if (!out) return nullptr;
  std::memcpy(out, x->data + offset, static_cast<size_t>(count));
  out[count] = 0;
  return out;
}

t_xmltree_text *xmltree_text_splittext(t_xmltree_text *, t_atom_long) { return nullptr; }
t_xmltree_cdata *xmltree_cdata_splittext(t_xmltree_cdata *, t_atom_long) { return nullptr; }

// ---- Elements and attributes -------------------------------------------------------------------------

t_atom_long xmltree_element_symcompare(void *node, void *name) {
  return node && name && static_cast<t_xmltree_node *>(node)->name == name ? 1 : 0;
}

// Works on attributes because their node part comes first in the struct.
t_atom_long xmltree_attr_symcompare(void *node, void *name) { return xmltree_element_symcompare(node, name); }

// A missing attribute is an error here, whereas an attribute without a value succeeds and leaves
// the outputs untouched.
t_yol_err xmltree_element_getattribute(t_xmltree_element *x, t_symbol *name, t_atom_long *argc, t_atom **argv) {
  t_xmltree_node *a = attr_node(x, name);
  if (!a) return YOL_ERR_GENERIC;
  return xmltree_node_getnodevalue(a, nullptr, argc, argv);
}

t_yol_err xmltree_element_setattribute(t_xmltree_element *x, t_symbol *name, t_atom_long argc, t_atom *argv) {
  if (!x || !name) return YOL_ERR_GENERIC;
  // An existing attribute keeps its node and its place in the list; only the value changes, so
  // pointers to the node stay valid.
  if (t_xmltree_node *a = attr_node(x, name)) return xmltree_node_nodevalue(a, nullptr, argc, argv);
  t_xmltree_attribute *a = new_attribute_for(x, name);
  if (!a) return YOL_ERR_OUT_OF_MEM;
  const t_yol_err err = xmltree_node_nodevalue(&a->node, nullptr, argc, argv);
  attach_attribute(x, a);
  return err;
}

// The attribute is freed along with its value, so a pointer obtained earlier from
// xmltree_element_getattributenode must not be used after this.
t_yol_err xmltree_element_removeattribute(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_attribute *a = find_attribute(x, name);
  if (!a) return YOL_ERR_GENERIC;
  free_attribute(x, a);
  return YOL_ERR_NONE;
}

t_xmltree_attribute *xmltree_element_getattributenode(t_xmltree_element *x, t_symbol *name) {
  return find_attribute(x, name);
}

t_yol_err xmltree_element_setattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
  if (!x || !attr || !is_attribute(&attr->node)) return YOL_ERR_GENERIC;
  // Without this return, an attribute already on x would be taken off and added again at the end,
  // changing the order.
  if (attr->node.parent == x) return YOL_ERR_NONE;
  detach(&attr->node);
  // Names stay unique on this path: an attribute of the same name is freed before attr goes in.
  // attr has been detached from its former element by then, so the search can't find attr itself.
  if (t_xmltree_attribute *old = find_attribute(x, attr->node.name)) free_attribute(x, old);
  attach_attribute(x, attr);
  return YOL_ERR_NONE;
}

t_yol_err xmltree_element_removeattributenode(t_xmltree_element *x, t_xmltree_attribute *attr) {
  if (!x || !attr) return YOL_ERR_GENERIC;
  xmltree_element_removeattribute(x, attr->node.name);
  return YOL_ERR_NONE;
}

// Collects matches in document order, x included if its own name matches. The result is null when
// nothing matches, so callers must not expect an empty list.
t_linklist *xmltree_element_getelementsbytagname(t_xmltree_element *x, t_symbol *name) {
  if (!x || !name) return nullptr;
  t_linklist *out = nullptr;
  // An explicit stack replaces recursion, so depth is limited by memory only. For x with children
  // a and c, where a holds b, the nodes come off as x, a, b, c.
  std::vector<t_xmltree_node *> stack{x};
  while (!stack.empty()) {
    t_xmltree_node *n = stack.back();
    stack.pop_back();
    if (n->name == name) {
      if (!out) {
        out = linklist_new();
        if (!out) return nullptr;
        // The nodes remain owned by the tree; the flag marks the list as holding references, so
        // that the list does not own them as a child list does. Entries go stale once their nodes
        // are freed.
        linklist_flags(out, CONTAINER_FLAG_REF);
      }
      linklist_append(out, n);
    }
    // Children go on the stack last first, so that they come off in order.
    for (t_xmltree_node *c = n->lastchild; c; c = c->previoussibling) stack.push_back(c);
  }
  return out;
}

// The typed getters return a default for a missing attribute, so a caller that must tell missing
// from empty or zero should use xmltree_element_getattributenode.
t_symbol *xmltree_element_getattribute_sym(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_sym(a) : syms().empty;
}

t_atom_long xmltree_element_getattribute_long(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_long(a) : 0;
}

t_atom_float xmltree_element_getattribute_float(t_xmltree_element *x, t_symbol *name) {
  t_xmltree_node *a = attr_node(x, name);
  return a ? xmltree_node_getnodevalue_float(a) : 0.f;
}

t_yol_err xmltree_element_setattribute_sym(t_xmltree_element *x, t_symbol *name, t_symbol *s) {
  if (!x || !name) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setsym(&a, s ? s : syms().empty);
  return xmltree_element_setattribute(x, name, 1, &a);
}

t_yol_err xmltree_element_setattribute_long(t_xmltree_element *x, t_symbol *name, t_atom_long n) {
  if (!x || !name) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setlong(&a, n);
  return xmltree_element_setattribute(x, name, 1, &a);
}

t_yol_err xmltree_element_setattribute_float(t_xmltree_element *x, t_symbol *name, t_atom_float f) {
  if (!x || !name) return YOL_ERR_GENERIC;
  t_atom a;
  atom_setfloat(&a, f);
  return xmltree_element_setattribute(x, name, 1, &a);
}

// For a missing attribute the null node makes get_array return 0, without touching out.
t_atom_long xmltree_element_getattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                   t_symbol **out) {
  return xmltree_node_getnodevalue_sym_array(attr_node(x, name), limit, out);
}

t_atom_long xmltree_element_getattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                    t_atom_long *out) {
  return xmltree_node_getnodevalue_long_array(attr_node(x, name), limit, out);
}

t_atom_long xmltree_element_getattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long limit,
                                                     t_atom_float *out) {
  return xmltree_node_getnodevalue_float_array(attr_node(x, name), limit, out);
}

// The atoms are built here instead of through set_array because the attribute may not exist yet;
// xmltree_element_setattribute creates it when needed. A count of zero or less still creates the
// attribute, or clears an existing one, leaving it without a value.
t_yol_err xmltree_element_setattribute_sym_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                 t_symbol **values) {
  if (!x || !name || !values) return YOL_ERR_GENERIC;
  std::vector<t_atom> atoms(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < atoms.size(); i++) atom_setsym(&atoms[i], values[i] ? values[i] : syms().empty);
  return xmltree_element_setattribute(x, name, static_cast<t_atom_long>(atoms.size()), atoms.data());
}

t_yol_err xmltree_element_setattribute_long_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                  t_atom_long *values) {
  if (!x || !name || !values) return YOL_ERR_GENERIC;
  std::vector<t_atom> atoms(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < atoms.size(); i++) atom_setlong(&atoms[i], values[i]);
  return xmltree_element_setattribute(x, name, static_cast<t_atom_long>(atoms.size()), atoms.data());
}

t_yol_err xmltree_element_setattribute_float_array(t_xmltree_element *x, t_symbol *name, t_atom_long count,
                                                   t_atom_float *values) {
  if (!x || !name || !values) return YOL_ERR_GENERIC;
  std::vector<t_atom> atoms(count > 0 ? static_cast<size_t>(count) : 0);
  for (size_t i = 0; i < atoms.size(); i++) atom_setfloat(&atoms[i], values[i]);
  return xmltree_element_setattribute(x, name, static_cast<t_atom_long>(atoms.size()), atoms.data());
}

// ---- Document node makers ----------------------------------------------------------------------------

t_xmltree_element *xmltree_document_createelement(t_xmltree_document *x, t_symbol *name) {
  t_xmltree_element *e = xmltree_element_new();
  if (!e) return nullptr;
  if (name) e->name = name;
  e->ownerdocument = x;
  return e;
}

t_xmltree_attribute *xmltree_document_createattribute(t_xmltree_document *x, t_symbol *name) {
  t_xmltree_attribute *a = xmltree_attribute_new();
  if (!a) return nullptr;
  if (name) a->node.name = name;
  a->node.ownerdocument = x;
  return a;
}

// The node is created before new_charnode runs, which handles a failed creation by returning null,
// as the comment and cdata makers below also rely on.
t_xmltree_text *xmltree_document_createtextnode(t_xmltree_document *x, const char *text) {
  return new_charnode(x, xmltree_text_new(), text);
}

t_xmltree_comment *xmltree_document_createcomment(t_xmltree_document *x, const char *text) {
  return new_charnode(x, xmltree_comment_new(), text);
}

t_xmltree_cdata *xmltree_document_createcdatasection(t_xmltree_document *x, const char *text) {
  return new_charnode(x, xmltree_cdata_new(), text);
}

t_yol_err xmltree_document_createheader(t_xmltree_document *x, t_symbol *encoding) {
  if (!x) return YOL_ERR_GENERIC;
  const yol_xml::Syms &s = syms();
  // Only these four interned symbols turn the header on. Anything else, null included, switches it
  // off and returns to UTF-8, and the call still reports success.
  if (encoding == s.utf8 || encoding == s.utf16 || encoding == s.iso88591 || encoding == s.usascii) {
    x->encoding = encoding;
    x->header = 1;
  } else {
    x->encoding = s.utf8;
    x->header = 0;
  }
  return YOL_ERR_NONE;
}

t_yol_err xmltree_document_createprocessinginstruction(t_xmltree_document *x, t_symbol *target, t_symbol *data) {
  if (!x) return YOL_ERR_GENERIC;
  // The document keeps a single instruction in its own fields, not as a child node, so a second
  // call replaces the first.
  x->pi = 1;
  x->pitarget = target ? target : syms().empty;
  x->pidata = data ? data : syms().empty;
  return YOL_ERR_NONE;
}

// Searches from the document's own node, whose children are the top-level nodes.
t_linklist *xmltree_document_getelementsbytagname(t_xmltree_document *x, t_symbol *name) {
  return x ? xmltree_element_getelementsbytagname(&x->node, name) : nullptr;
}

t_yol_err xmltree_document_filename(t_xmltree_document *x, void *, t_atom_long argc, t_atom *argv) {
  if (!x) return YOL_ERR_GENERIC;
  // Only a symbol in the first atom counts. No arguments, or a first atom of another type, resets
  // the name to the empty symbol, and further atoms are ignored.
  x->filename = argc > 0 && argv && argv[0].a_type == A_SYM && argv[0].a_w.w_sym ? argv[0].a_w.w_sym : syms().empty;
  return YOL_ERR_NONE;
}

YOL_END_C
