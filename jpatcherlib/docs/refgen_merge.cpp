// Merging a hand-edited page into a generated one. Every element gets a key path from the root
// down (its "id", else its "name", else its tag); an edited element of the same path gives the
// generated one its name, digest and description. The lists the generator only fills with
// placeholders (arguments, examples, see-also, metadata, argument lists) are taken whole from the
// edited page.
#include <cstdio>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "docs/refgen.h"
#include "docs/refgen_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_object.h"
#include "yol/ext_sysmem.h"

using namespace refgen;

namespace {

// A key path is held as the number of its parent's path and its own key: a page's keys are outside
// input and are not interned, and each is held once however deep the page nests.
class Paths {
 public:
  // The number of the path of the key below the parent path (0: the empty path above the root).
  int intern(int parent, const std::string &key) {
    auto [it, added] = ids_.emplace(std::to_string(parent) + "/" + key, next_);
    if (added) ++next_;
    return it->second;
  }
  // The same, or -1 when no element has that path.
  int find(int parent, const std::string &key) const {
    if (parent < 0) return -1;
    auto it = ids_.find(std::to_string(parent) + "/" + key);
    return it == ids_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<std::string, int> ids_;
  int next_ = 1;
};

struct Entry {
  int path;
  t_xmltree_element *element;
  int depth;
};

// The key of an element within its parent.
std::string key_of(t_xmltree_element *e) {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  std::string key;
  if (xmltree_element_getattribute(e, w().id, &argc, &argv) == 0 && argv && argc > 0) {
    if (argv[0].a_type == A_LONG) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(argv[0].a_w.w_long));
      key = buf;
    } else {
      key = attr_text(e, w().id);
    }
  }
  if (argv) sysmem_freeptr(argv);
  if (!key.empty()) return key;
  key = attr_text(e, w().name);
  if (!key.empty() && e->name == w().hv9object) {
    t_symbol *page = object_refpage_objname2objname(gensym(key.c_str()));
    return page ? page->s_name : key;
  }
  return key.empty() ? std::string(e->name ? e->name->s_name : "") : key;
}

// Every element below the root (the root first), in document order. Deeper than the reader keeps,
// nothing is listed.
void collect(t_xmltree_element *e, int parent, int depth, Paths &paths, std::vector<Entry> &out) {
  if (depth > 4096) return;
  const int path = paths.intern(parent, key_of(e));
  out.push_back({path, e, depth});
  for (t_xmltree_node *c = e->firstchild; c; c = c->nextsibling)
    if (is_element(c, nullptr)) collect(c, path, depth + 1, paths, out);
}

std::vector<Entry> path_list(t_xmltree_element *root, Paths &paths) {
  std::vector<Entry> v;
  if (root) collect(root, 0, 0, paths, v);
  return v;
}

int context_of(t_symbol *tag, int current) {
  const t_symbol *lists[] = {w().metadatalist, w().inletlist, w().outletlist, w().objarglist,
                             w().methodlist,   w().attributelist, w().examplelist, w().seealsolist};
  for (int i = 0; i < 8; ++i)
    if (tag == lists[i]) return i + 1;
  return current;
}

// Puts a copy of the edited element in the generated one's place.
void replace_with_copy(t_xmltree_document *doc, t_xmltree_element *old, t_xmltree_element *edited) {
  t_xmltree_node *parent = old->parent;
  t_xmltree_node *copy = object_refpage_xmltree_clone(doc, edited);
  if (!parent || !copy) {
    if (copy) object_free(copy);
    return;
  }
  xmltree_node_replacechild(parent, copy, old);
}

// Whether the node is the element or lies inside it.
bool within(const t_xmltree_node *node, const t_xmltree_node *element) {
  for (; node; node = node->parent)
    if (node == element) return true;
  return false;
}

// Where an "objarglist" goes in a generated page that has none: after the outlets (arguments follow
// outlets), else after the inlets, else before the first section that follows arguments.
void insert_objarglist(t_xmltree_element *root, t_xmltree_node *copy) {
  for (t_symbol *after : {w().outletlist, w().inletlist})
    if (t_xmltree_element *e = child(root, after)) {
      if (e->nextsibling)
        xmltree_node_insertbefore(root, copy, e->nextsibling);
      else
        xmltree_node_appendchild(root, copy);
      return;
    }
  for (t_symbol *before : {w().mop, w().ob3d, w().methodlist, w().attributelist, w().menuitemlist, w().examplelist,
                           w().seealsolist})
    if (t_xmltree_element *e = child(root, before)) {
      xmltree_node_insertbefore(root, copy, e);
      return;
    }
  xmltree_node_appendchild(root, copy);
}

}  // namespace

YOL_BEGIN_C

t_xmltree_node *object_refpage_xmltree_clone(t_xmltree_document *doc, t_xmltree_node *node) {
  if (!doc || !node) return nullptr;
  if (node->type == w().text || node->type == w().comment || node->type == w().cdata) {
    auto *c = reinterpret_cast<t_xmltree_charnode *>(node);
    const std::string data = c->data ? std::string(c->data, static_cast<size_t>(c->length)) : "";
    if (node->type == w().text) return reinterpret_cast<t_xmltree_node *>(xmltree_document_createtextnode(doc, data.c_str()));
    if (node->type == w().comment)
      return reinterpret_cast<t_xmltree_node *>(xmltree_document_createcomment(doc, data.c_str()));
    return reinterpret_cast<t_xmltree_node *>(xmltree_document_createcdatasection(doc, data.c_str()));
  }
  if (node->type != w().element) return nullptr;
  t_xmltree_element *e = xmltree_document_createelement(doc, node->name);
  if (!e) return nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(node->attributes); i < n; ++i) {
    auto *a = static_cast<t_xmltree_node *>(linklist_getindex(node->attributes, i));
    if (!a || !a->name) continue;
    t_atom_long size = 0;
    char *text = nullptr;
    if (xmltree_node_getnodevalasstring(a, &size, &text) != 0) continue;
    t_xmltree_attribute *copy = xmltree_document_createattribute(doc, a->name);
    if (copy) {
      xmltree_node_setnodevalasstring(&copy->node, text ? text : "");
      xmltree_element_setattributenode(e, copy);
    }
    if (text) sysmem_freeptr(text);
  }
  for (t_xmltree_node *c = node->firstchild; c; c = c->nextsibling)
    if (t_xmltree_node *copy = object_refpage_xmltree_clone(doc, c)) xmltree_node_appendchild(e, copy);
  return e;
}

void object_refpage_replace_node(t_xmltree_document *edited, t_xmltree_document *generated, t_symbol *name,
                                 t_atom_long flag) {
  t_xmltree_element *from = first_in(root_of(edited), name);
  if (!from) return;
  t_xmltree_element *groot = root_of(generated);
  if (!groot) return;
  if (t_xmltree_element *to = first_in(groot, name)) {
    replace_with_copy(generated, to, from);
  } else if (flag) {
    if (t_xmltree_node *copy = object_refpage_xmltree_clone(generated, from)) insert_objarglist(groot, copy);
  }
}

void object_refpage_replace_node_multiple(t_xmltree_document *edited, t_xmltree_document *generated, t_symbol *name) {
  t_xmltree_element *eroot = root_of(edited), *groot = root_of(generated);
  if (!eroot || !groot) return;
  // The generated elements of that name by their parent's "name" (the first of each), kept up to
  // date as copies take their places.
  std::unordered_map<std::string, t_xmltree_element *> targets;
  t_linklist *g = xmltree_element_getelementsbytagname(groot, name);
  for (t_atom_long i = 0, n = linklist_getsize(g); i < n; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(g, i));
    if (e && e->parent && is_element(e->parent, nullptr)) targets.emplace(attr_text(e->parent, w().name), e);
  }
  if (g) linklist_chuck(g);
  t_linklist *l = xmltree_element_getelementsbytagname(eroot, name);
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    if (!e || !e->parent || !is_element(e->parent, nullptr)) continue;
    const std::string parentname = attr_text(e->parent, w().name);
    if (parentname.empty()) continue;
    t_xmltree_node *copy = object_refpage_xmltree_clone(generated, e);
    if (!copy) continue;
    auto it = targets.find(parentname);
    if (it != targets.end() && it->second->parent) {
      // The replaced element goes with everything inside it, other targets too (a copy of edited
      // prose may hold argument lists of its own).
      for (auto j = targets.begin(); j != targets.end();)
        j = j != it && within(j->second, it->second) ? targets.erase(j) : std::next(j);
      xmltree_node_replacechild(it->second->parent, copy, it->second);
      it->second = copy;
    } else if (name != w().arglist) {
      xmltree_node_appendchild(groot, copy);
    } else {
      object_free(copy);
    }
  }
  if (l) linklist_chuck(l);
}

t_yol_err object_refpage_merge(t_xmltree_document *generated, t_xmltree_document *edited) {
  t_xmltree_element *groot = root_of(generated), *eroot = root_of(edited);
  if (!groot || !eroot) return YOL_ERR_GENERIC;
  Paths paths;
  const std::vector<Entry> glist = path_list(groot, paths);
  const std::vector<Entry> elist = path_list(eroot, paths);
  std::unordered_map<int, t_xmltree_element *> edits;
  for (const Entry &e : elist) edits.emplace(e.path, e.element);  // the first of a path counts

  // The root: an edited name that maps to the generated page's name is kept.
  const std::string gname = attr_text(groot, w().name), ename = attr_text(eroot, w().name);
  bool root_done = false;
  if (!ename.empty() && ename != gname) {
    t_symbol *page = object_refpage_objname2objname(gensym(ename.c_str()));
    if (page && gname == page->s_name) {
      set_sym(groot, w().name, ename.c_str());
      root_done = true;
    }
  }
  const std::string title = attr_text(eroot, w().title);
  if (!title.empty()) set_sym(groot, w().title, title.c_str());

  int context = 0;
  bool list_seen = false;
  int skip_below = -1;  // entries inside a replaced element are gone with it
  for (size_t i = 0; i < glist.size(); ++i) {
    const Entry &g = glist[i];
    if (skip_below >= 0 && g.depth > skip_below) continue;
    skip_below = -1;
    context = context_of(g.element->name, context);
    if (i == 0 && root_done) continue;
    auto it = edits.find(g.path);
    if (it == edits.end()) continue;
    t_xmltree_element *e = it->second;
    const std::string name = attr_text(e, w().name);
    if (!name.empty()) {
      if (g.element->name == w().method) {
        if (name == "list") list_seen = true;
      } else if (i > 0 && xmltree_element_getattributenode(e, w().id)) {
        set_sym(g.element, w().name, name.c_str());
      }
    }
    const bool description = g.element->name == w().description;
    const bool digest = g.element->name == w().digest && (context != 6 || flat_text(g.element) == "TEXT_HERE");
    if (i > 0 && (description || digest)) {
      replace_with_copy(generated, g.element, e);
      skip_below = g.depth;
    }
  }

  // A "list" message documented by hand that the class does not list itself.
  t_symbol *page = object_refpage_objname2objname(gensym(attr_text(groot, w().name).c_str()));
  const int base = paths.find(paths.find(0, page ? page->s_name : ""), "methodlist");
  if (!list_seen && base >= 0) {
    auto list = edits.find(paths.find(base, "list"));
    t_xmltree_element *methods = nullptr;
    for (const Entry &g : path_list(groot, paths))
      if (!methods && g.path == base) methods = g.element;
    if (list != edits.end() && methods)
      if (t_xmltree_node *copy = object_refpage_xmltree_clone(generated, list->second))
        xmltree_node_appendchild(methods, copy);
  }

  object_refpage_replace_node_multiple(edited, generated, w().arglist);
  object_refpage_replace_node_multiple(edited, generated, w().misc);
  object_refpage_replace_node(edited, generated, w().metadatalist, 0);
  object_refpage_insert_finderdata(generated, gensym(attr_text(groot, w().name).c_str()));
  object_refpage_replace_node(edited, generated, w().objarglist, 1);
  object_refpage_replace_node(edited, generated, w().examplelist, 0);
  object_refpage_replace_node(edited, generated, w().seealsolist, 0);
  return YOL_ERR_NONE;
}

YOL_END_C
