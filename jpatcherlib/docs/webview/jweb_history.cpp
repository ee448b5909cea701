// The web view's history: the list of visited pages (one entry per URL, newest first) and the stack
// of URLs that back and forward step through; the list out of the outlet and into an XML file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/path_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_class.h"
#include "yol/ext_filedialog.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_systime.h"
#include "yol/ext_xmltree.h"
#include "yol/jweb.h"

namespace {

// Adding a page moves or creates its entry at the head of the list, then hands that entry to the
// stack, which records the URL unless the view's pushflag holds it back. Back and forward only
// move stackpos and return the URL to show; they load nothing themselves. Both lists and the
// position live in the t_jweb, are made on first use and dropped together. This class must be
// registered before the first page is added, because entries are allocated from it.
t_class *s_history_class = nullptr;

struct Syms {
  t_symbol *classname, *empty, *def, *documentation;
};
// The symbols are looked up once, on the first call. Symbols are unique per text, so the rest of
// the file compares them by pointer.
const Syms &syms() {
  static const Syms s{gensym("jweb_history"), gensym(""), gensym("_default"), gensym("_documentation")};
  return s;
}

void *history_new() {
  auto *x = static_cast<t_jweb_history *>(object_alloc(s_history_class));
  if (!x) return nullptr;
  x->url = syms().empty;
  x->title = syms().empty;
  x->views = 0;
  x->last_access = 0;
  return x;
}

// An entry holds just symbols and numbers, so there is nothing to release.
void history_free(t_jweb_history *) {}

// Finds the entry for a URL and unlinks it without freeing it, or makes a blank one with zero
// views. Either way the result is in no list, and the caller must insert it.
t_jweb_history *take_entry(t_jweb *x, t_symbol *url) {
  const t_atom_long n = linklist_getsize(x->historylist);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_jweb_history *>(linklist_getindex(x->historylist, i));
    if (e && e->url == url) {
      linklist_chuckindex(x->historylist, i);
      return e;
    }
  }
  return static_cast<t_jweb_history *>(history_new());
}

// The user's application support folder ($XDG_DATA_HOME when absolute, else ~/.local/share), made
// when missing: 0 and its native name, or an error number.
int support_folder(std::string &out) {
  const char *xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    out = xdg;
  } else {
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/') return ENOENT;
    out = std::string(home) + "/.local/share";
  }
  // Each missing folder of the name is made in turn.
  for (size_t i = 1; i <= out.size(); ++i) {
    if (i < out.size() && out[i] != '/') continue;
    const std::string part = out.substr(0, i);
    struct stat st;
    if (stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return ENOTDIR;
      continue;
    }
    // EEXIST counts as success, since another process may make the folder between stat and mkdir.
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace

YOL_BEGIN_C

void jweb_history_init(void) {
  // A repeated call keeps the class already registered.
  if (s_history_class) return;
  syms();
  t_class *c = class_new("jweb_history", yol_method(history_new), yol_method(history_free),
                         sizeof(t_jweb_history), nullptr, A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_history_class = c;
}

t_jweb_history *jweb_history_add(t_jweb *x, const char *url, t_symbol *title) {
  if (!x || !url || !*url) return nullptr;
  std::string text = url;
  size_t slashes = 0;
  for (char c : text) slashes += c == '/';
  if (slashes < 3 && text.back() != '/') text += '/';
  t_symbol *u = gensym(text.c_str());
  if (u == syms().empty) return nullptr;
  if (!x->historylist) x->historylist = linklist_new();
  if (!x->historylist) {
    error("NO HISTORY!");
    return nullptr;
  }
  // From here until the insert below, the entry belongs to no list; an early return in between
  // would lose it.
  t_jweb_history *e = take_entry(x, u);
  if (!e) return nullptr;
  e->url = u;
  e->title = title ? title : syms().empty;
  // A new entry starts at 0, so a first visit counts as 1.
  e->views += 1;
  e->last_access = static_cast<t_atom_long>(systime_seconds());
  linklist_insertindex(x->historylist, e, 0);
  jweb_history_pushtostack(x, e);
  return e;
}

// Index 0 is the newest URL and stackpos the page now shown. A pushflag of 0 suppresses one push,
// leaving stack and position as they are, and is then set to 1 again.
void jweb_history_pushtostack(t_jweb *x, t_jweb_history *entry) {
  if (!x || !entry) return;
  if (!x->historystack) {
    x->historystack = linklist_new();
    // The items are symbols, not objects owned by the stack, so it must treat them as plain data.
    if (x->historystack) linklist_flags(x->historystack, CONTAINER_FLAG_DATA);
  }
  if (!x->historystack) {
    error("NO HISTORYSTACK!");
    return;
  }
  if (x->pushflag) {
    // A new page after going back discards the forward pages: with D, C, B, A and stackpos 2, D
    // and C go, and pushing E leaves E, B, A at position 0.
    while (x->stackpos > 0) {
      linklist_chuckindex(x->historystack, 0);
      --x->stackpos;
    }
    // Loading the current page again adds no second step.
    if (linklist_getindex(x->historystack, 0) != entry->url) linklist_insertindex(x->historystack, entry->url, 0);
  }
  x->pushflag = 1;
}

// Older pages have higher indexes, so back adds one. At the oldest page it returns null and
// stackpos stays.
t_symbol *jweb_history_back(t_jweb *x) {
  if (!x || !x->historystack) return nullptr;
  const t_atom_long next = x->stackpos + 1;
  if (next >= linklist_getsize(x->historystack)) return nullptr;
  x->stackpos = next;
  return static_cast<t_symbol *>(linklist_getindex(x->historystack, next));
}

t_symbol *jweb_history_forward(t_jweb *x) {
  if (!x || !x->historystack) return nullptr;
  const t_atom_long next = x->stackpos - 1;
  if (next < 0 || next >= linklist_getsize(x->historystack)) return nullptr;
  x->stackpos = next;
  return static_cast<t_symbol *>(linklist_getindex(x->historystack, next));
}

void jweb_history_canback(t_jweb *x, char *out) {
  if (!out) return;
  // A null view or a missing stack gives 0, and the n > 0 test below then keeps x from being read.
  const t_atom_long n = x && x->historystack ? linklist_getsize(x->historystack) : 0;
  *out = n > 0 && x->stackpos != n - 1 ? 1 : 0;
}

void jweb_history_canforward(t_jweb *x, char *out) {
  if (!out) return;
  const t_atom_long n = x && x->historystack ? linklist_getsize(x->historystack) : 0;
  *out = n > 0 && x->stackpos != 0 ? 1 : 0;
}

// Sends one "history" message per entry, then "history done", which also follows an empty list.
// Before any list exists nothing is sent.
void jweb_history_get(t_jweb *x) {
  if (!x || !x->historylist) return;
  t_symbol *history = gensym("history");
  const t_atom_long n = linklist_getsize(x->historylist);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_jweb_history *>(linklist_getindex(x->historylist, i));
    if (!e) continue;
    t_atom av[4];
    atom_setsym(av, e->url);
    atom_setsym(av + 1, e->title);
    atom_setlong(av + 2, e->views);
    atom_setlong(av + 3, e->last_access);
    outlet_anything(static_cast<t_outlet *>(x->outlet), history, 4, av);
  }
  t_atom done;
  atom_setsym(&done, gensym("done"));
  outlet_anything(static_cast<t_outlet *>(x->outlet), history, 1, &done);
}

// Returns the path id of the Halvane folder, creating it if needed, or 0 after posting an error.
short jweb_history_getpath(void) {
  std::string support;
  if (const int err = support_folder(support)) {
    error("jweb: error %d locating user-domain Application Support folder", err);
    return 0;
  }
  t_fsref ref;
  const short parent = fsref_fromnative(&ref, support.c_str()) == 0 ? path_fromfsref(&ref) : 0;
  if (!parent) {
    error("jweb: error %d locating user-domain Application Support folder", -1);
    return 0;
  }
  short folder = 0;
  if (path_getpath(parent, "Halvane", &folder) == 0 && folder) return folder;
  const t_yol_err err = path_createfolder(parent, "Halvane", &folder);
  if (err || !folder) {
    // -1 stands in when the call reported no error yet gave no folder.
    error("jweb: error %d path_createfolder looking for or creating user-domain Halvane folder",
          static_cast<int>(err ? err : -1));
    return 0;
  }
  return folder;
}

// Without a symbol as first argument the user picks the file, and cancelling writes nothing. With
// one, the file goes to the Halvane folder, under a fixed name for the two reserved symbols.
void jweb_history_write(t_jweb *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!x || !x->historylist) return;
  char name[YOL_PATH_CHARS];
  short path = 0;
  if (argc < 1 || !argv || atom_gettype(argv) != A_SYM) {
    strncpy_zero(name, "jweb_history.xml", sizeof name);
    t_fourcc type = 0;
    const t_fourcc types[1] = {YOL_FOURCC('T', 'E', 'X', 'T')};
    if (saveasdialog_extended(name, &path, &type, types, 1) != 0) return;
  } else {
    t_symbol *s = atom_getsym(argv);
    const char *file = s == syms().def             ? "jweb_history.xml"
                       : s == syms().documentation ? "jweb_documentation_history.xml"
                                                   : s->s_name;
    strncpy_zero(name, file, sizeof name);
    path = jweb_history_getpath();
  }
  t_xmltree_document *doc = xmltree_document_new();
  if (!doc) {
    object_error(reinterpret_cast<t_object *>(x), "could not create new XML document");
    return;
  }
  xmltree_document_createheader(doc, gensym("utf-8"));
  t_xmltree_element *root = xmltree_document_createelement(doc, gensym("jweb_history"));
  xmltree_node_appendchild(&doc->node, root);
  const t_atom_long n = linklist_getsize(x->historylist);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_jweb_history *>(linklist_getindex(x->historylist, i));
    if (!e) continue;
    t_xmltree_element *el = xmltree_document_createelement(doc, gensym("history_entry"));
    xmltree_element_setattribute_sym(el, gensym("url"), e->url);
    xmltree_element_setattribute_sym(el, gensym("title"), e->title);
    xmltree_element_setattribute_long(el, gensym("views"), e->views);
    xmltree_element_setattribute_long(el, gensym("last_access"), e->last_access);
    xmltree_node_appendchild(root, el);
  }
  char full[YOL_PATH_CHARS];
  if (path_topotentialname(path, name, full, 0) == 0) {
    t_atom a;
    // The writer takes its target as a symbol atom, so the full name is made into one.
    atom_setsym(&a, gensym(full));
    xmltree_document_write(doc, nullptr, 1, &a);
  } else {
    object_error(reinterpret_cast<t_object *>(x), "cannot write the history to %s", name);
  }
  // Reached whether or not the name could be built, so the document is released both ways.
  object_free(doc);
}

void jweb_history_free(t_jweb *x) {
  if (!x) return;
  if (x->historylist) object_free(x->historylist);
  if (x->historystack) object_free(x->historystack);
  x->historylist = nullptr;
  x->historystack = nullptr;
  // Position 0 matches the empty stack that a later add would create.
  x->stackpos = 0;
}

YOL_END_C
