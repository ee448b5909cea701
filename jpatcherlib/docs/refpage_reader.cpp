// Reading a reference page into a dictionary: the root's name, digest and description, then the
// arguments, messages, attributes and see-also names, each list as a dictionary keyed by name.
// Every element the reader does not know is ignored; what is missing leaves its key out.
#include <cstdio>
#include <string>

#include "yol/ext_atom.h"
#include "yol/ext_atomconv.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jrefpage.h"

namespace {

// Builds a dictionary from the element tree of a reference page. One reader for each kind of list
// fills a fresh dictionary, and put_dict hangs it in the page's dictionary or frees it when it
// stayed empty. The small helpers in front of them separate direct children from deeper
// descendants, which matters because an attribute holds an attribute list of its own.
// object_refpage_getdictionary finds and parses the file, and
// object_refpage_dictionary_fromdocument also works alone on a document already read. Names and
// words are interned symbols compared by pointer.
struct Words {
  t_symbol *element = gensym("element");
  t_symbol *hv9object = gensym("hv9object");
  t_symbol *name = gensym("name");
  t_symbol *digest = gensym("digest");
  t_symbol *description = gensym("description");
  t_symbol *objarglist = gensym("objarglist");
  t_symbol *objarg = gensym("objarg");
  t_symbol *objargs = gensym("objargs");
  t_symbol *fullname = gensym("fullname");
  t_symbol *type = gensym("type");
  t_symbol *optional = gensym("optional");
  t_symbol *methodlist = gensym("methodlist");
  t_symbol *method = gensym("method");
  t_symbol *methods = gensym("methods");
  t_symbol *inlet = gensym("inlet");
  t_symbol *arglist = gensym("arglist");
  t_symbol *arg = gensym("arg");
  t_symbol *args = gensym("args");
  t_symbol *id = gensym("id");
  t_symbol *attributelist = gensym("attributelist");
  t_symbol *attribute = gensym("attribute");
  t_symbol *attributes = gensym("attributes");
  t_symbol *size = gensym("size");
  t_symbol *get = gensym("get");
  t_symbol *set = gensym("set");
  t_symbol *defaultsym = gensym("default");
  t_symbol *value = gensym("value");
  t_symbol *alias = gensym("alias");
  t_symbol *invisible = gensym("invisible");
  t_symbol *jboxattr = gensym("jboxattr");
  t_symbol *jbox = gensym("jbox");
  t_symbol *seealsolist = gensym("seealsolist");
  t_symbol *seealso = gensym("seealso");
  t_symbol *seealsos = gensym("seealsos");
};

const Words &w() {
  static const Words words;
  return words;
}

// Checks the node type as well as the name, so a text node never matches. A null node answers
// false.
bool is_element(const t_xmltree_node *n, t_symbol *name) { return n && n->type == w().element && n->name == name; }

// The first element of that name below the node (depth first, the node itself left out).
t_xmltree_element *first_below(t_xmltree_node *node, t_symbol *name) {
  t_linklist *l = xmltree_element_getelementsbytagname(node, name);
  t_xmltree_element *found = nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n && !found; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    // The search may return the starting node too. Skipping it lets an "attribute" be searched for
    // elements of its own name without finding itself.
    if (e != node) found = e;
  }
  // Releases the list only; the elements belong to the document and stay valid.
  if (l) linklist_chuck(l);
  return found;
}

// The attribute's atoms (none: count 0), freed with the holder.
struct Atoms {
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  Atoms(t_xmltree_element *e, t_symbol *name) {
    // On failure the count is forced to 0, so users need to test only argc before they touch argv.
    // The destructor still frees whatever argv was given.
    if (xmltree_element_getattribute(e, name, &argc, &argv) != 0 || !argv) argc = 0;
  }
  ~Atoms() {
    if (argv) sysmem_freeptr(argv);
  }
  // A copy would make two holders free the same argv.
  Atoms(const Atoms &) = delete;
  Atoms &operator=(const Atoms &) = delete;
  // All atoms as one text.
  std::string text() const {
    if (argc <= 0) return {};
    t_ptr_size size = 0;
    char *t = nullptr;
    if (atom_gettext(argc, argv, &size, &t, ATOM_GETTEXT_SYM_NO_QUOTE) != 0 || !t) return {};
    std::string s = t;
    // The text is copied into the string first, because atom_gettext allocated it for the caller.
    sysmem_freeptr(t);
    return s;
  }
  // The first atom as a name: a symbol, or a number by its text.
  t_symbol *first() const {
    // Null for no atoms and for atom types other than symbol, long and float. A long 3 gives the
    // symbol "3", a float 0.5 gives "0.5".
    if (argc <= 0) return nullptr;
    if (argv[0].a_type == A_SYM) return argv[0].a_w.w_sym;
    if (argv[0].a_type != A_LONG && argv[0].a_type != A_FLOAT) return nullptr;
    char buf[64];
    if (argv[0].a_type == A_LONG)
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(argv[0].a_w.w_long));
    else
      std::snprintf(buf, sizeof buf, "%g", static_cast<double>(argv[0].a_w.w_float));
    return gensym(buf);
  }
};

// Folds a missing attribute and an empty one into null, so callers have a single test. The symbol
// outlives the atoms freed on return, since symbols are interned.
t_symbol *name_of(t_xmltree_element *e, t_symbol *attr) {
  Atoms a(e, attr);
  t_symbol *s = a.first();
  return s && s->s_name[0] ? s : nullptr;
}

bool has_attr(t_xmltree_element *e, t_symbol *attr) { return xmltree_element_getattributenode(e, attr) != nullptr; }

// A null element or one without text adds no key. The text was allocated by
// object_refpage_xmltree_text_fromelement and is released here.
void put_text(t_dictionary *d, t_symbol *key, t_xmltree_element *e) {
  if (!e) return;
  t_atom_long size = 0;
  char *text = object_refpage_xmltree_text_fromelement(e, &size);
  if (!text) return;
  dictionary_appendstring(d, key, text);
  sysmem_freeptr(text);
}

// Unlike the texts, a missing number still gets its key, with the value 0.
void put_long_attr(t_dictionary *d, t_symbol *key, t_xmltree_element *e) {
  dictionary_appendlong(d, key, has_attr(e, key) ? xmltree_element_getattribute_long(e, key) : 0);
}

// The first direct child element of that name.
t_xmltree_element *child(t_xmltree_node *node, t_symbol *name) {
  // Looks one level down only, where first_below searches the whole subtree.
  for (t_xmltree_node *c = node ? node->firstchild : nullptr; c; c = c->nextsibling)
    if (is_element(c, name)) return c;
  return nullptr;
}

// Each element of that name inside the list (depth first), in document order.
template <class F>
void each_in(t_xmltree_element *list, t_symbol *name, F f) {
  if (!list) return;
  t_linklist *l = xmltree_element_getelementsbytagname(list, name);
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    // The list element itself is skipped, as in first_below. A null list calls f not once.
    if (e && e != list) f(e);
  }
  if (l) linklist_chuck(l);
}

// Stores the sub-dictionary when it has entries, else frees it.
void put_dict(t_dictionary *d, t_symbol *key, t_dictionary *sub) {
  // Takes over the sub-dictionary in both cases: it ends up owned by d or freed. Callers pass a
  // fresh one and must not use it afterwards.
  if (dictionary_getentrycount(sub) > 0)
    dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(sub));
  else
    object_free(sub);
}

// The digest and description of an argument, message or attribute: the first of each below it.
void put_texts(t_dictionary *d, t_xmltree_element *e) {
  put_text(d, w().digest, first_below(e, w().digest));
  put_text(d, w().description, first_below(e, w().description));
}

t_dictionary *read_objargs(t_xmltree_element *root) {
  t_dictionary *all = dictionary_new();
  // The key is the first atom of the name, while "fullname" keeps all atoms. A name read as the
  // two atoms low and high is stored under "low" with the full name "low high".
  each_in(first_below(root, w().objarglist), w().objarg, [&](t_xmltree_element *e) {
    t_symbol *name = name_of(e, w().name);
    // Without a name there is no key to store the entry under.
    if (!name) return;
    t_dictionary *d = dictionary_new();
    dictionary_appendstring(d, w().fullname, Atoms(e, w().name).text().c_str());
    // The type key is left out when there is none, whereas read_args stores an empty symbol.
    if (t_symbol *type = name_of(e, w().type)) dictionary_appendsym(d, w().type, type);
    put_long_attr(d, w().optional, e);
    put_texts(d, e);
    dictionary_appenddictionary(all, name, reinterpret_cast<t_object *>(d));
  });
  return all;
}

t_dictionary *read_args(t_xmltree_element *method) {
  t_dictionary *all = dictionary_new();
  each_in(first_below(method, w().arglist), w().arg, [&](t_xmltree_element *e) {
    char key[32];
    // Method arguments are keyed by their id written in decimal, so id 2 gives the key "2". Their
    // names serve only as values, which is why an argument without a name is still kept.
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(xmltree_element_getattribute_long(e, w().id)));
    t_dictionary *d = dictionary_new();
    t_symbol *name = name_of(e, w().name);
    t_symbol *type = name_of(e, w().type);
    dictionary_appendsym(d, w().name, name ? name : gensym(""));
    dictionary_appendsym(d, w().type, type ? type : gensym(""));
    // Reduced to 0 or 1, while put_long_attr keeps the number of an object argument as it stands.
    dictionary_appendlong(d, w().optional, xmltree_element_getattribute_long(e, w().optional) ? 1 : 0);
    dictionary_appenddictionary(all, gensym(key), reinterpret_cast<t_object *>(d));
  });
  return all;
}

t_dictionary *read_methods(t_xmltree_element *root) {
  t_dictionary *all = dictionary_new();
  each_in(first_below(root, w().methodlist), w().method, [&](t_xmltree_element *e) {
    t_symbol *name = name_of(e, w().name);
    if (!name) return;
    t_dictionary *d = dictionary_new();
    put_texts(d, e);
    // Kept as atoms, so an attribute that lists several inlets keeps them all; a missing one
    // counts as inlet 0.
    Atoms inlet(e, w().inlet);
    if (inlet.argc > 0)
      dictionary_appendatoms(d, w().inlet, inlet.argc, inlet.argv);
    else
      dictionary_appendlong(d, w().inlet, 0);
    // A method without arguments gets no "args" key, since put_dict drops the empty dictionary.
    put_dict(d, w().args, read_args(e));
    dictionary_appenddictionary(all, name, reinterpret_cast<t_object *>(d));
  });
  return all;
}

// Whether the attribute stays out of the page dictionary, and its default value meanwhile.
bool attribute_hidden(t_xmltree_element *attr, bool boxpage, t_dictionary *d) {
  // The meta-attributes sit in an attribute list directly under the attribute. Without one the
  // loop does nothing and the attribute is shown.
  t_xmltree_element *meta = child(attr, w().attributelist);
  bool hidden = false;
  for (t_xmltree_node *c = meta ? meta->firstchild : nullptr; c; c = c->nextsibling) {
    if (!is_element(c, w().attribute)) continue;
    t_symbol *name = name_of(c, w().name);
    // A "jboxattr" entry hides the attribute on every page but that of "jbox" itself, where these
    // attributes are documented. A null name matches none of the words.
    if (name == w().alias || name == w().invisible || (name == w().jboxattr && !boxpage)) hidden = true;
    if (name == w().defaultsym) {
      Atoms value(c, w().value);
      if (value.argc > 0) dictionary_appendatoms(d, w().defaultsym, value.argc, value.argv);
    }
  }
  return hidden;
}

t_dictionary *read_attributes(t_xmltree_element *root, bool boxpage) {
  t_dictionary *all = dictionary_new();
  t_xmltree_element *list = first_below(root, w().attributelist);
  // Walks direct children only. each_in would descend into the nested lists and report
  // meta-attributes such as "default" or "invisible" as attributes of the object.
  for (t_xmltree_node *e = list ? list->firstchild : nullptr; e; e = e->nextsibling) {
    if (!is_element(e, w().attribute)) continue;
    t_symbol *name = name_of(e, w().name);
    if (!name) continue;
    t_dictionary *d = dictionary_new();
    // The digest and description of the attribute itself, not those of its meta-attributes.
    put_text(d, w().digest, child(e, w().digest) ? child(e, w().digest) : first_below(e, w().digest));
    put_text(d, w().description,
             child(e, w().description) ? child(e, w().description) : first_below(e, w().description));
    t_symbol *type = name_of(e, w().type);
    dictionary_appendsym(d, w().type, type ? type : gensym(""));
    put_long_attr(d, w().size, e);
    put_long_attr(d, w().get, e);
    put_long_attr(d, w().set, e);
    // One walk finds both the hidden state and the default, so the default waits in a scratch
    // dictionary until the attribute is known to be shown.
    t_dictionary *defaults = dictionary_new();
    const bool hidden = attribute_hidden(e, boxpage, defaults);
    if (hidden) {
      // Nothing has been attached to the page yet, so both dictionaries are still owned here and
      // must be freed.
      object_free(d);
      object_free(defaults);
      continue;
    }
    t_atom_long argc = 0;
    t_atom *argv = nullptr;
    // The atoms belong to the scratch dictionary, so they are appended to d before it is freed.
    if (dictionary_getatoms(defaults, w().defaultsym, &argc, &argv) == 0 && argc > 0)
      dictionary_appendatoms(d, w().defaultsym, argc, argv);
    object_free(defaults);
    dictionary_appenddictionary(all, name, reinterpret_cast<t_object *>(d));
  }
  return all;
}

t_dictionary *read_seealsos(t_xmltree_element *root) {
  t_dictionary *all = dictionary_new();
  each_in(first_below(root, w().seealsolist), w().seealso, [&](t_xmltree_element *e) {
    // The whole text is used, so a name of several atoms stays one entry. Only the keys carry
    // information; the value is a constant 0.
    const std::string name = Atoms(e, w().name).text();
    if (!name.empty()) dictionary_appendlong(all, gensym(name.c_str()), 0);
  });
  return all;
}

// The root's own digest or description: its child, else the first below it that belongs to no
// argument, message, attribute or see-also entry (a page may list those before its own texts).
t_xmltree_element *root_text(t_xmltree_element *root, t_symbol *name) {
  if (t_xmltree_element *e = child(root, name)) return e;
  t_linklist *l = xmltree_element_getelementsbytagname(root, name);
  t_xmltree_element *found = nullptr;
  for (t_atom_long i = 0, n = linklist_getsize(l); i < n && !found; ++i) {
    auto *e = static_cast<t_xmltree_element *>(linklist_getindex(l, i));
    bool inside = false;
    // Climbs from the candidate towards the root and stops at the first list it meets. A digest
    // inside methodlist and method is rejected, one inside some other wrapper element is accepted.
    for (t_xmltree_node *up = e ? e->parent : nullptr; up && up != root && !inside; up = up->parent)
      inside = is_element(up, w().objarglist) || is_element(up, w().methodlist) ||
               is_element(up, w().attributelist) || is_element(up, w().seealsolist);
    if (e && e != root && !inside) found = e;
  }
  if (l) linklist_chuck(l);
  return found;
}

}  // namespace

YOL_BEGIN_C

t_dictionary *object_refpage_dictionary_fromdocument(t_xmltree_document *doc, t_symbol *pagename) {
  if (!doc) return nullptr;
  t_linklist *roots = xmltree_document_getelementsbytagname(doc, w().hv9object);
  // Only the first root element is read; further ones in the same document are ignored.
  auto *root = static_cast<t_xmltree_element *>(linklist_getindex(roots, 0));
  if (roots) linklist_chuck(roots);
  if (!root) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_symbol *name = name_of(root, w().name);
  // This key is stored even when the root has no name, as the empty symbol. The keys after it
  // appear only when the page has something for them.
  dictionary_appendsym(d, w().hv9object, name ? name : gensym(""));
  put_text(d, w().digest, root_text(root, w().digest));
  put_text(d, w().description, root_text(root, w().description));
  put_dict(d, w().objargs, read_objargs(root));
  put_dict(d, w().methods, read_methods(root));
  // The page name decides whether box attributes are listed, so it must be the mapped page name,
  // as object_refpage_getdictionary passes it.
  put_dict(d, w().attributes, read_attributes(root, pagename == w().jbox));
  put_dict(d, w().seealsos, read_seealsos(root));
  return d;
}

t_dictionary *object_refpage_getdictionary(t_symbol *name) {
  if (!name) return nullptr;
  char file[YOL_PATH_CHARS];
  object_refpage_filename(name, file, sizeof file);
  // An empty result means the name was refused as a page file name, so no search is made.
  if (!file[0]) return nullptr;
  short path = 0;
  t_fourcc type = 0;
  // A page that is not there is no error: most classes have none.
  if (locatefile_extended(file, &path, &type, nullptr, 0) != 0) return nullptr;
  char full[YOL_PATH_CHARS];
  if (path_topathname(path, file, full) != 0) return nullptr;
  t_xmltree_document *doc = xmltree_document_new();
  if (!doc) return nullptr;
  t_atom a;
  atom_setsym(&a, gensym(full));
  t_dictionary *d = nullptr;
  if (xmltree_document_read(doc, gensym("read"), 1, &a) == 0)
    d = object_refpage_dictionary_fromdocument(doc, object_refpage_objname2objname(name));
  // The document is freed whether or not reading worked. A dictionary that was built does not
  // belong to it; the caller owns it.
  object_free(doc);
  return d;
}

YOL_END_C
