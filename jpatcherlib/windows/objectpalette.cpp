// The object palette ("objectpalette"): one shared palette of the classes a user can put into a
// patcher, grouped in categories shown as tabs. It answers the palette holder's handler calls:
// a click or Return creates the highlighted class in the target view, typing searches the
// captions, the arrows move the highlight, Tab moves to the next category, Escape closes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <strings.h>
#include <string>
#include <vector>

#include "obj/dictionary_internal.h"
#include "objectpalette_internal.h"
#include "palette_boxes.h"
#include "view/docs_hooks.h"
#include "yol/ext_atom.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_post.h"
#include "yol/ext_preferences.h"
#include "yol/ext_prototype.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"
#include "yol/ext_sysmem.h"
#include "yol/jobjectpalette.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/jui_clock.h"
#include "yol/jvalues.h"

namespace {

using objectpalette::Layout;

constexpr long kReturn = 13, kEnter = 3, kTab = 9, kEscape = 27;
constexpr long kLeft = 28, kRight = 29, kUp = 30, kDown = 31;
// A bit of Category::flags. Set, it marks a category holding one class's prototypes, which gets no
// tab of its own.
constexpr long kPrototypeCategory = 1;

// One icon box in the palette's patcher and what the handlers need to know of it. For a class,
// action is the class name; for a prototype it is the prototype's name, and the class has to come
// from the shown category.
struct Icon {
  t_object *box;
  t_symbol *action;
  t_symbol *caption;  // null without one
  t_atom_long protocount;
  bool isproto;
};

// The entries are borrowed: Palette::owned holds them for freeing, so one entry can sit in "All"
// and in several named categories at once.
struct Category {
  t_symbol *name;
  std::vector<t_dictionary *> entries;
  long flags;
};

// The state behind one palette object. shown and remembered point into categories, which is a
// deque because growing it at the end leaves pointers to its elements valid; a vector would move
// them.
struct Palette {
  // "All", "Recent", the files' categories, the prototypes' (a prototype category may share its
  // name with a file category: the flags tell them apart). Added at the end only, so a category
  // stays where it is.
  std::deque<Category> categories;
  // The one list objectpalette_free frees from, so an entry must be in it exactly once, however
  // many categories point to it.
  std::vector<t_dictionary *> owned;  // every entry the palette made
  std::vector<Icon> current;          // the icons now shown
  Category *shown = nullptr;          // the category they are
  t_object *patcher = nullptr;
  objectpalette::Model model;
  t_object *tab = nullptr;
  Layout layout;
  objectpalette::Search search;
  bool showing_prototypes = false;
  // The category that was on show when op_showrecent switched to "Recent", for op_invisaction to
  // return to; null when there is nothing to go back to.
  Category *remembered = nullptr;
  long entrycount = 0;
};

// The record comes from object_alloc, which knows its size but runs no C++ constructors, so the
// members that need them live in a separate Palette made with new.
struct t_objectpalette {
  t_object ob;
  Palette *p;
};

t_class *s_class = nullptr;
// Set by objectpalette_startup alone and cleared when that palette is freed. A palette made
// directly with objectpalette::make never appears here.
t_objectpalette *s_palette = nullptr;
// The colour a new palette's model starts with. The preference setter writes it while there is no
// shared palette with a patcher to colour.
t_jrgba s_default_colour = {0, 0, 0, 0.6};

struct Names {
  t_symbol *all, *recent, *palette_action, *palette_category, *palette_caption, *palette_order, *pic,
      *previewimagedata, *preview_image, *isproto, *yolclass, *box, *boxes, *prototypename, *newobjects,
      *prototype_binbuf, *bgcolor, *activetab, *attr_modified, *getname, *comment, *fpic, *last, *generic,
      *newobject, *empty;
};

// Interned on the first call rather than during static initialisation, and once only. Symbols with
// equal text are the same pointer, which is why the code compares them with ==.
const Names &names() {
  static const Names n = [] {
    Names m{};
    m.all = gensym("All");
    m.recent = gensym("Recent");
    m.palette_action = gensym("palette_action");
    m.palette_category = gensym("palette_category");
    m.palette_caption = gensym("palette_caption");
    m.palette_order = gensym("palette_order");
    m.pic = gensym("pic");
    m.previewimagedata = gensym("previewimagedata");
    m.preview_image = gensym("preview_image");
    m.isproto = gensym("isproto");
    m.yolclass = gensym("yolclass");
    m.box = gensym("box");
    m.boxes = gensym("boxes");
    m.prototypename = gensym("prototypename");
    m.newobjects = gensym("newobjects");
    m.prototype_binbuf = gensym("prototype_binbuf");
    m.bgcolor = gensym("bgcolor");
    m.activetab = gensym("activetab");
    m.attr_modified = gensym("attr_modified");
    m.getname = gensym("getname");
    m.comment = gensym("comment");
    m.fpic = gensym("fpic");
    m.last = gensym("last");
    m.generic = gensym("generic.svg");
    m.newobject = gensym("newobject");
    m.empty = gensym("");
    return m;
  }();
  return n;
}

// An empty symbol counts as a missing one, so callers need just one test for null.
t_symbol *entry_sym(t_dictionary *d, t_symbol *key) {
  t_symbol *s = nullptr;
  return d && dictionary_getsym(d, key, &s) == 0 && s && s->s_name[0] ? s : nullptr;
}

// Only the prototype bit of flags takes part in the match. With a class and a file category both
// named "button", flags 0 finds the file's and kPrototypeCategory finds the prototypes'.
Category *find_category(Palette &p, t_symbol *name, long flags) {
  for (Category &c : p.categories)
    if (c.name == name && (c.flags & kPrototypeCategory) == (flags & kPrototypeCategory)) return &c;
  return nullptr;
}

// Finds the category or adds it at the end. The reference stays good while later calls add more,
// as the deque never moves its elements.
Category &category_for(Palette &p, t_symbol *name, long flags) {
  if (Category *c = find_category(p, name, flags)) return *c;
  p.categories.push_back({name, {}, flags});
  return p.categories.back();
}

// categories[0] is "All", which objectpalette_new_record puts there before anything else runs. The
// first entry with the action wins.
t_dictionary *entry_in_all(Palette &p, t_symbol *action) {
  for (t_dictionary *d : p.categories[0].entries)
    if (entry_sym(d, names().palette_action) == action) return d;
  return nullptr;
}

// ---- Reading --------------------------------------------------------------------------------------

void add_entry(Palette &p, t_dictionary *d) {
  const Names &n = names();
  // The palette owns the entry from here on, even if it names no category.
  p.owned.push_back(d);
  ++p.entrycount;
  t_atom_long argc = 0;
  t_atom *argv = nullptr;
  if (dictionary_getatoms(d, n.palette_category, &argc, &argv) == 0)
    for (t_atom_long i = 0; i < argc; ++i) {
      t_symbol *name = atom_gettype(argv + i) == A_SYM ? atom_getsym(argv + i) : nullptr;
      // "All" is skipped because the line after the loop puts the entry there anyway; taking it
      // here too would list it twice.
      if (!name || !name->s_name[0] || name == n.all) continue;
      Category &c = category_for(p, name, 0);
      // An entry that names a category twice is listed in it once: "Basic" "Basic" "Extra" gives
      // one place in each of the two.
      if (std::find(c.entries.begin(), c.entries.end(), d) == c.entries.end())
        objectpalette::insert_sorted(c.entries, d);
    }
  objectpalette::insert_sorted(p.categories[0].entries, d);
}

// Reads the palette files of a folder, 0 meaning there is none. The names are collected and the
// folder closed before any file is opened, as they must be sorted first: the reading order decides
// the order in which new categories, and so the tabs, appear.
void read_palettes(Palette &p, short folder) {
  if (!folder) return;
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  std::vector<std::string> files;
  char name[YOL_PATH_CHARS];
  t_int32 type = 0;
  // Files of type 'JSON'; where the file-format table does not know the suffix yet, by the suffix.
  while (path_foldernextfile(state, &type, name, 0)) {
    // The suffix needs at least one character before it: "a.json" has six and passes, while
    // ".json" has five and counts only if its type says so.
    const size_t len = std::strlen(name);
    if (static_cast<t_fourcc>(type) == YOL_FOURCC('J', 'S', 'O', 'N') ||
        (len > 5 && strcasecmp(name + len - 5, ".json") == 0))
      files.push_back(name);
  }
  path_closefolder(state);
  std::sort(files.begin(), files.end());  // the same palette whatever order the folder lists
  for (const std::string &f : files) {
    t_dictionary *d = nullptr;
    // A file that cannot be read is reported and passed over; the others still load.
    if (dictionary_read(f.c_str(), folder, &d) != 0 || !d) {
      error("object palette: %s is not a JSON patcher, skipped", f.c_str());
      continue;
    }
    std::vector<t_dictionary *> entries;
    // The entries are used after d is freed on the next line, so read_entries must hand out
    // dictionaries that do not depend on the one they were read from.
    objectpalette::read_entries(d, f.c_str(), entries);
    object_free(d);
    for (t_dictionary *e : entries) add_entry(p, e);
  }
}

// Without a folder or a readable file the model keeps the values it already has. keep_rect is set
// when the caller gave the palette a size, which the file must not replace.
void read_model(Palette &p, short folder, bool keep_rect) {
  t_dictionary *d = nullptr;
  if (folder && dictionary_read("palette-model.json", folder, &d) == 0 && d) {
    objectpalette::read_model(d, p.model, keep_rect);
    object_free(d);
  }
}

// The prototype category of a class: its "All" entry first, then one entry per prototype.
void add_prototypes(Palette &p, t_symbol *cls) {
  const Names &n = names();
  // Made before the list is read, so a class without prototypes still has a category, an empty
  // one.
  Category &c = category_for(p, cls, kPrototypeCategory);
  short path = 0;
  t_atom_long count = 0;
  t_atom *list = nullptr;
  if (prototype_getlist(cls, &path, &count, &list) != 0 || count <= 0) {
    sysmem_freeptr(list);
    return;
  }
  // The prototypes in their order, after the "All" entry.
  std::vector<t_dictionary *> prototypes;
  // An unnamed prototype is passed over, since its name serves as both action and caption and is
  // what create() looks it up by.
  for (t_atom_long i = 0; i < count; ++i) {
    t_symbol *name = atom_getsym(list + i);
    if (!name || !name->s_name[0]) continue;
    t_dictionary *e = dictionary_new();
    if (!e) continue;
    dictionary_appendsym(e, n.yolclass, n.fpic);
    dictionary_appendsym(e, n.palette_action, name);
    dictionary_appendlong(e, n.isproto, 1);
    dictionary_appendsym(e, n.palette_caption, name);
    dictionary_appendsym(e, n.palette_order, n.last);
    t_dictionary *proto = nullptr;
    t_atom preview;
    // The preview moves out of the prototype's dictionary: the entry owns it from here.
    if (prototype_getdictionary(cls, name, &proto) == 0 && proto &&
        dictionary_getatom(proto, n.preview_image, &preview) == 0 &&
        dictionary_chuckentry(proto, n.preview_image) == 0)
      dictionary_appendatom(e, n.previewimagedata, &preview);
    else
      dictionary_appendsym(e, n.pic, n.generic);
    if (proto) object_free(proto);
    p.owned.push_back(e);
    objectpalette::insert_sorted(prototypes, e);
  }
  // This is the very entry "All" holds, not a copy. It is in owned already and must not be added
  // there again.
  if (t_dictionary *e = entry_in_all(p, cls)) c.entries.push_back(e);
  c.entries.insert(c.entries.end(), prototypes.begin(), prototypes.end());
  sysmem_freeptr(list);
}

// ---- Showing a category ---------------------------------------------------------------------------

void clear_category(Palette &p) {
  const Names &n = names();
  // The boxes are gathered first and deleted afterwards, because deleting while walking would cut
  // the chain jbox_get_nextobject follows. Comment boxes go along with the icons; the tab box is
  // neither and stays.
  std::vector<t_object *> gone;
  for (const Icon &i : p.current) gone.push_back(i.box);
  for (t_object *b = jpatcher_get_firstobject(p.patcher); b; b = jbox_get_nextobject(b))
    if (jbox_get_yolclass(b) == n.comment && std::find(gone.begin(), gone.end(), b) == gone.end())
      gone.push_back(b);
  // Emptied before the boxes are deleted, so no icon is left pointing at a freed box.
  p.current.clear();
  for (t_object *b : gone) jpatcher_deleteobj(p.patcher, b);
}

t_object *make_icon(Palette &p, t_dictionary *e, const t_rect &r) {
  const Names &n = names();
  // Built key by key: names from the palette files never become attribute text.
  t_dictionary *box = dictionary_new();
  if (!box) return nullptr;
  dictionary_appendsym(box, n.yolclass, n.fpic);
  const t_rect cell = r;
  dictionary_appendtrect(box, gensym("patching_rect"), &cell);
  dictionary_appendlong(box, gensym("autofit"), 1);
  t_atom_long dc = 0;
  t_atom *dv = nullptr;
  // A named picture comes before preview data. An entry with neither still gets a box, without an
  // image.
  if (t_symbol *pic = entry_sym(e, n.pic))
    dictionary_appendsym(box, n.pic, pic);
  else if (dictionary_getatoms(e, n.previewimagedata, &dc, &dv) == 0 && dc > 0) {
    // The entry keeps its objects: the box gets plain atoms of its own.
    const std::vector<t_atom> data = paletteboxes_plainatoms(dc, dv);
    dictionary_appendatoms(box, gensym("data"), static_cast<t_atom_long>(data.size()), data.data());
  }
  return paletteboxes_make(p.patcher, box);
}

bool is_prototypes(const Category *c) { return c && (c->flags & kPrototypeCategory); }

// Replaces the icons on show by those of c. Any Icon pointer or reference taken from p.current,
// and any icon box, is dead after this call, so callers must copy what they still need. With no
// category or no patcher nothing changes, shown included.
void build_category(Palette &p, Category *c) {
  const Names &n = names();
  if (!c || !p.patcher) return;
  clear_category(p);
  const t_rect &pr = p.model.palette_rect;
  const t_rect &sp = p.model.icon_spacing;
  p.layout =
      objectpalette::calc_spacing(static_cast<long>(c->entries.size()), pr.width, pr.height, sp.x, sp.y);
  long i = 0;
  for (t_dictionary *e : c->entries) {
    t_object *box = make_icon(p, e, objectpalette::cell_rect(p.layout, i, sp.x, sp.y));
    if (!box) continue;  // left out; the next icon takes its cell
    ++i;
    // Stays 0 when the entry lacks the key, which makes it a class and not a prototype.
    t_atom_long isproto = 0;
    dictionary_getlong(e, n.isproto, &isproto);
    t_symbol *action = entry_sym(e, n.palette_action);
    Icon icon{box, action, entry_sym(e, n.palette_caption), 0, isproto != 0};
    // Only a class can have prototypes. A prototype's action is its own name, which would be
    // looked up as a class here, so its count is left at 0.
    if (!icon.isproto && action) icon.protocount = prototype_count(action);
    p.current.push_back(icon);
  }
  // op_notify compares against this to tell a real change of tab from one the palette brought
  // about itself.
  p.shown = c;
}

// Moves the existing boxes into new cells without making any, so Icon pointers and the highlighted
// box survive a resize. The cells are counted from the icons really made, not from the category's
// entries.
void lay_out(Palette &p) {
  const t_rect &pr = p.model.palette_rect;
  const t_rect &sp = p.model.icon_spacing;
  p.layout =
      objectpalette::calc_spacing(static_cast<long>(p.current.size()), pr.width, pr.height, sp.x, sp.y);
  for (size_t i = 0; i < p.current.size(); ++i) {
    const t_rect r = objectpalette::cell_rect(p.layout, static_cast<long>(i), sp.x, sp.y);
    jbox_set_patching_rect(p.current[i].box, &r);
  }
  if (p.tab) {
    // A margin of 12 on both sides, as in make_tab: a palette 400 wide has a tab box 376 wide.
    const t_rect r = {12, 8, pr.width - 24, 22};
    jbox_set_patching_rect(p.tab, &r);
  }
}

// Sends a message with one integer to the object inside the tab box. Without a tab box it does
// nothing, so callers need not check.
void send_tab(Palette &p, const char *msg, t_atom_long n) {
  if (!p.tab) return;
  t_atom a;
  atom_setlong(&a, n);
  object_method_typed(jbox_get_object(p.tab), gensym(msg), 1, &a, nullptr);
}

void make_tab(t_objectpalette *x) {
  Palette &p = *x->p;
  std::string tabs;
  for (const Category &c : p.categories)
    if (!(c.flags & kPrototypeCategory)) tabs += std::string(c.name->s_name) + " ";
  const double w = p.model.palette_rect.width - 24;
  // The category names come from palette files: they go in as one list entry, not as text.
  t_dictionary *box = dictionary_sprintf(
      "@yolclass tab @patching_rect %.6f %.6f %.6f %.6f @fontsize 11.6 @fontname Arial @fontface bold @mode "
      "1\t\t"
      "@round 18 @textcolor 1. 1. 1. 1. @tabcolor .28 .28 .28 .49 @htextcolor 1. .71 .26 1. @htabcolor .28 "
      ".28 "
      ".28 .86\t\t@clicktextcolor 1. 1. 1. 1. @clicktabcolor .28 .28 .28 .6 @hovertextcolor .78 .78 .78 1. "
      "@hovertabcolor .28 .28 .28 .4  @spacing_x 8",
      12.0, 8.0, w, 22.0);
  if (!box) return;
  // Tab n has to stand for categories[n], as op_notify uses the tab's index on the deque directly.
  // That holds because make() reads all palette files before add_prototypes appends the first
  // prototype category; a file category added later would break it.
  std::vector<t_atom> names_list;
  for (const Category &c : p.categories)
    if (!(c.flags & kPrototypeCategory)) {
      t_atom a;
      atom_setsym(&a, c.name);
      names_list.push_back(a);
    }
  dictionary_appendatoms(box, gensym("tabs"), static_cast<t_atom_long>(names_list.size()), names_list.data());
  p.tab = paletteboxes_make(p.patcher, box);
  // The palette works without a tab box; the code that uses p.tab tests it first.
  if (!p.tab) return;
  // Makes the tab's changes arrive in op_notify. objectpalette_free undoes it before the box goes.
  object_attach_byptr_register(x, p.tab, CLASS_BOX);
  // Tab 0 is "All", which make() has just built, so a notification about this finds the category
  // already shown and builds nothing.
  send_tab(p, "int", 0);
}

// ---- Answers --------------------------------------------------------------------------------------

Icon *icon_of(Palette &p, t_object *box) {
  for (Icon &i : p.current)
    if (i.box == box) return &i;
  return nullptr;
}

}  // namespace

// The parts the holder's handlers and the tests reach.
namespace objectpalette {

// The lookup is a hook that may be null; without it, or without a digest for the class, the
// default description stands. The text is cut to fit the buffer, 2047 characters at most.
std::string clue_text(t_symbol *cls, bool prototype) {
  std::string description = "No description available";
  if (object_refpage_get_class_info_fromclassname)
    if (t_dictionary *info = object_refpage_get_class_info_fromclassname(cls)) {
      const char *digest = nullptr;
      // Copied into the string before info is freed, as digest does not outlive it.
      if (dictionary_getstring(info, gensym("digest"), &digest) == 0 && digest && digest[0])
        description = digest;
      object_free(info);
    }
  char text[2048];
  std::snprintf(text, sizeof text,
                prototype ? "%s. Click to create a prototype instance of the %s object"
                          : "%s. Click to create an instance of the %s object",
                description.c_str(), cls ? cls->s_name : "");
  return text;
}

}  // namespace objectpalette

namespace {

// The icon must have an action, which caption_of checks before calling: it is the title when there
// is no caption.
void clue(Palette &p, const Icon &i) {
  if (!jclue_writetext) return;
  std::string title = (i.caption ? i.caption : i.action)->s_name;
  t_symbol *cls = i.action;
  if (i.isproto) {
    // Drops the last suffix from a prototype's title: "big.red.txt" becomes "big.red". A name
    // whose only dot comes first, such as ".red", is kept whole.
    if (size_t dot = title.rfind('.'); dot != std::string::npos && dot > 0) title.resize(dot);
    cls = p.shown->name;
  }
  jclue_writetext(0, title.c_str(), objectpalette::clue_text(cls, i.isproto).c_str());
}

void clue_clear() {
  if (jclue_clear) jclue_clear();
}

// The caption, or the action where there is none. Null for the tab box, for a box that is no icon
// and for an icon without an action; no clue is written then.
t_symbol *caption_of(Palette &p, t_object *box, bool write_clue) {
  Icon *i = icon_of(p, box);
  if (!i || !i->action) return nullptr;
  if (write_clue) clue(p, *i);
  return i->caption ? i->caption : i->action;
}

// Asks the target view for the object behind an icon. A class is sent as a small dictionary built
// here; a prototype is sent from its stored dictionary or, if there is none, as a binbuf. It reads
// p.shown for the prototype's class, so the category must not change before this is done.
void create(Palette &p, t_object *target, const Icon &i) {
  const Names &n = names();
  if (!target || !i.action) return;
  if (!i.isproto) {
    t_dictionary *box = dictionary_new();
    dictionary_appendsym(box, n.yolclass, i.action);
    t_atom pos[2];
    atom_setfloat(pos, 0.);
    atom_setfloat(pos + 1, 0.);
    dictionary_appendatoms(box, gensym("patching_position"), 2, pos);
    dictionary_appendlong(box, gensym("orderfront"), 1);
    t_dictionary *d = dictionary_new();
    // box belongs to d from here, so the single object_free(d) below frees both, after the target
    // has handled the message.
    dictionary_appenddictionary(d, n.box, reinterpret_cast<t_object *>(box));
    t_atom a;
    atom_setobj(&a, d);
    object_method_typed(target, n.newobjects, 1, &a, nullptr);
    object_free(d);
    return;
  }
  t_dictionary *proto = nullptr;
  t_atom_long count = 0;
  t_atom *boxes = nullptr;
  if (prototype_getdictionary(p.shown->name, i.action, &proto) == 0 && proto) {
    if (dictionary_getatoms(proto, n.boxes, &count, &boxes) == 0 && count > 0 &&
        atom_gettype(boxes) == A_OBJ) {
      auto *first = static_cast<t_dictionary *>(atom_getobj(boxes));
      t_object *bd = nullptr;
      // Marks the box with the prototype it came from before the target sees it.
      if (first && dictionary_getdictionary(first, n.box, &bd) == 0 && bd)
        dictionary_appendsym(reinterpret_cast<t_dictionary *>(bd), n.prototypename, i.action);
      t_atom a;
      atom_setobj(&a, first);
      object_method_typed(target, n.newobjects, 1, &a, nullptr);
    }
    t_atom pa;
    atom_setobj(&pa, proto);
    // Only now, since the dictionary just sent is part of proto. The binbuf below is tried only
    // when no dictionary was found, not when one was found without usable boxes.
    dictionary_freeowned(&pa);
    return;
  }
  t_binbuf *b = nullptr;
  if (prototype_getbinbuf(p.shown->name, i.action, &b) == 0 && b) {
    t_atom av[2];
    atom_setobj(av, b);
    atom_setsym(av + 1, i.action);
    object_method_typed(target, n.prototype_binbuf, 2, av, nullptr);
  }
  // Outside the test above, so a binbuf that came with an error code is freed too.
  if (b) object_free(b);
}

// What a click and Return share. "Recent" is updated first but no icons are rebuilt here, so if
// that category is on show its new order appears when it is next built.
void choose(Palette &p, t_object *target, const Icon &i) {
  objectpalette::add_recent(p.categories[1].entries, p.categories[0].entries, i.action);
  const Icon chosen = i;  // showing "Recent" again would free the icon
  create(p, target, chosen);
  clue_clear();
}

// The handlers' atoms: target view, palette view, box, then the key.
t_object *arg_obj(t_atom_long argc, t_atom *argv, t_atom_long i) {
  // Null for an argument that is absent or not an object, so the handlers can be called with fewer
  // atoms than they look for.
  return i < argc && argv && atom_gettype(argv + i) == A_OBJ ? static_cast<t_object *>(atom_getobj(argv + i))
                                                             : nullptr;
}

// Answers 1 when an icon was chosen, 0 for a box that is no usable icon and -1 for the tab box. It
// serves double clicks as well.
t_yol_err op_clickaction(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  Palette &p = *x->p;
  t_object *box = arg_obj(argc, argv, 2);
  if (box && box == p.tab) {
    atom_setlong(rv, -1);
    return YOL_ERR_NONE;
  }
  Icon *i = icon_of(p, box);
  if (!i || !i->action) {
    atom_setlong(rv, 0);
    return YOL_ERR_NONE;
  }
  choose(p, arg_obj(argc, argv, 0), *i);
  atom_setlong(rv, 1);
  return YOL_ERR_NONE;
}

// rv is left untouched when the box has no caption to give.
t_yol_err op_caption(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  if (t_symbol *c = caption_of(*x->p, arg_obj(argc, argv, 2), true)) atom_setsym(rv, c);
  return YOL_ERR_NONE;
}

// The tab box answers with a symbol of its own in place of a caption; for other boxes tracking
// does the same as op_caption, clue included.
t_yol_err op_trackaction(t_objectpalette *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  t_object *box = arg_obj(argc, argv, 2);
  if (box && box == x->p->tab) {
    if (jclue_writemessage) jclue_writemessage("objectpalette", "tab");
    atom_setsym(rv, gensym("__track__"));
    return YOL_ERR_NONE;
  }
  return op_caption(x, s, argc, argv, rv);
}

// How many prototypes the icon's class has. It is 0 throughout while prototypes are on show, even
// for the class's own icon at their head.
t_yol_err op_specialcount(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  Icon *i = icon_of(*x->p, arg_obj(argc, argv, 2));
  atom_setlong(rv, i && !x->p->showing_prototypes ? i->protocount : 0);
  return YOL_ERR_NONE;
}

t_yol_err op_specialclick(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  Palette &p = *x->p;
  Icon *i = icon_of(p, arg_obj(argc, argv, 2));
  Category *prototypes = i && i->action ? find_category(p, i->action, kPrototypeCategory) : nullptr;
  // The class's own icon also leads its prototype category; choosing it there would only build the
  // same icons again, so that counts as nothing done.
  if (!prototypes || prototypes == p.shown) {
    atom_setlong(rv, 0);
    return YOL_ERR_NONE;
  }
  build_category(p, prototypes);
  p.showing_prototypes = true;
  // No tab stands for a prototype category. op_notify drops negative indices, so this does not
  // replace the icons just built.
  send_tab(p, "int", -1);
  atom_setlong(rv, 1);
  return YOL_ERR_NONE;
}

// Answers 1 after a choice or Escape, 0 when there is nothing to highlight, and otherwise the box
// to highlight next. box is the one highlighted now and may be null.
t_yol_err op_keyaction(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *rv) {
  Palette &p = *x->p;
  t_object *target = arg_obj(argc, argv, 0);
  t_object *box = arg_obj(argc, argv, 2);
  const long key = argc > 3 && argv ? static_cast<long>(atom_getlong(argv + 3)) : 0;
  // Called for arrows, Return and the rest too, not just for letters, so the search state sees
  // each key and its time.
  const bool printable = objectpalette::note_key(p.search, key, jui_now_ms());
  // Stays -1 when nothing is highlighted or the box is not an icon; the arrow cases then start
  // from an end of the list.
  long index = -1;
  for (size_t k = 0; k < p.current.size(); ++k)
    if (p.current[k].box == box) index = static_cast<long>(k);
  const long count = static_cast<long>(p.current.size());
  // A step that leaves the list keeps the highlight where it is. With 10 icons in 4 columns, Down
  // from index 7 asks for 11 and answers the box at 7; from index 5 it moves to 9. With no icons
  // and no box, rv is not set.
  auto answer_box = [&](long k) {
    if (k >= 0 && k < count)
      atom_setobj(rv, p.current[static_cast<size_t>(k)].box);
    else if (box)
      atom_setobj(rv, box);
  };
  switch (key) {
    case kReturn:
    case kEnter: {
      Icon *i = icon_of(p, box);
      if (!i || !i->action) {
        atom_setlong(rv, 0);
        return YOL_ERR_NONE;
      }
      choose(p, target, *i);
      atom_setlong(rv, 1);
      return YOL_ERR_NONE;
    }
    case kUp:
      // With no highlight, Up and Left begin at the last icon, Down and Right at the first.
      answer_box(index < 0 ? count - 1 : index - p.layout.columns);
      return YOL_ERR_NONE;
    case kDown:
      answer_box(index < 0 ? 0 : index + p.layout.columns);
      return YOL_ERR_NONE;
    case kLeft:
      answer_box(index < 0 ? count - 1 : index - 1);
      return YOL_ERR_NONE;
    case kRight:
      answer_box(index < 0 ? 0 : index + 1);
      return YOL_ERR_NONE;
    case kTab:
      // The category is not changed here: the tab box moves on and op_notify builds the icons when
      // it hears of that.
      if (p.tab) object_method(jbox_get_object(p.tab), gensym("next"));
      atom_setlong(rv, 0);
      return YOL_ERR_NONE;
    case kEscape:
      atom_setlong(rv, 1);
      return YOL_ERR_NONE;
    default:
      break;
  }
  if (!printable) {
    atom_setlong(rv, 0);
    return YOL_ERR_NONE;
  }
  objectpalette::append_key(p.search, key);
  std::vector<std::string> captions;
  for (const Icon &i : p.current) {
    t_symbol *c = i.caption ? i.caption : i.action;
    // An empty caption holds the place of an icon without a name, so that captions and p.current
    // keep the same indices and best can be used on both.
    captions.push_back(c ? c->s_name : "");
  }
  const long best = objectpalette::best_match(captions, p.search.text);
  // Without a match the answer is a null object, not the box highlighted before.
  atom_setobj(rv, best >= 0 ? p.current[static_cast<size_t>(best)].box : nullptr);
  return YOL_ERR_NONE;
}

// Takes the new size from the fourth and fifth atoms and ignores a shorter list. The size is
// stored in the model, so op_getrect reports it and later categories are laid out for it.
t_yol_err op_resizeaction(t_objectpalette *x, t_symbol *, t_atom_long argc, t_atom *argv, t_atom *) {
  if (argc < 5 || !argv) return YOL_ERR_NONE;
  Palette &p = *x->p;
  p.model.palette_rect.width = atom_getfloat(argv + 3);
  p.model.palette_rect.height = atom_getfloat(argv + 4);
  lay_out(p);
  return YOL_ERR_NONE;
}

void op_holderoptions(t_objectpalette *, t_atom_long *options) {
  if (options) *options = 3;
}

// Undoes op_showrecent once the palette is hidden. If the user has gone to another category in the
// meantime, that one stays and the remembered one is merely forgotten.
void op_invisaction(t_objectpalette *x) {
  Palette &p = *x->p;
  Category *recent = &p.categories[1];
  if (p.remembered && p.shown == recent) {
    Category *back = p.remembered;
    p.remembered = nullptr;
    build_category(p, back);
    // The place of back in the deque, found by address, is also its tab index. A prototype
    // category has no tab and is sent as -1.
    long index = 0;
    for (const Category &c : p.categories) {
      if (&c == back) break;
      ++index;
    }
    send_tab(p, "set", is_prototypes(back) ? -1 : index);
  }
  p.remembered = nullptr;
}

void op_showrecent(t_objectpalette *x) {
  Palette &p = *x->p;
  Category *recent = &p.categories[1];
  // Leaving early keeps a second call from remembering "Recent" itself, which would lose the way
  // back.
  if (p.shown == recent) return;
  p.remembered = p.shown;
  // Tab 1 is "Recent". If the tab box reports the change, op_notify builds the icons during this
  // call.
  send_tab(p, "set", 1);
  // A tab box that does not tell of the change still shows "Recent".
  if (p.shown != recent) build_category(p, recent);
}

void op_getrect(t_objectpalette *x, t_rect *r) {
  if (r) *r = x->p->model.palette_rect;
}

// Reads a class's prototypes again after they changed, then brings the counts and, if need be, the
// icons on show up to date.
void op_updateprototypes(t_objectpalette *x, t_symbol *cls) {
  Palette &p = *x->p;
  if (!cls) return;
  if (Category *c = find_category(p, cls, kPrototypeCategory)) {
    // The prototype entries are the palette's own: freed before the class is read again.
    for (t_dictionary *e : c->entries) {
      t_atom_long isproto = 0;
      // The class's own entry is in this list too but belongs to "All", so it is passed over and
      // only prototype entries are freed.
      if (dictionary_getlong(e, names().isproto, &isproto) != 0 || !isproto) continue;
      // Taken out of owned first, or objectpalette_free would free it a second time.
      p.owned.erase(std::remove(p.owned.begin(), p.owned.end(), e), p.owned.end());
      t_atom a;
      atom_setobj(&a, e);
      dictionary_freeowned(&a);
    }
    // Emptied because add_prototypes appends to the category, and the pointers left in it are to
    // freed entries.
    c->entries.clear();
  }
  add_prototypes(p, cls);
  for (Icon &i : p.current)
    if (!i.isproto && i.action == cls) i.protocount = prototype_count(cls);
  Category *prototypes = find_category(p, cls, kPrototypeCategory);
  // Other categories need no rebuild: icons hold boxes and symbols rather than entries, so freeing
  // the entries leaves them intact.
  if (p.showing_prototypes && prototypes && p.shown == prototypes) build_category(p, prototypes);
}

// Shows the category of the tab that became active. The sender may be the tab box or the object
// inside it, so both are accepted.
void op_notify(t_objectpalette *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  Palette &p = *x->p;
  const Names &n = names();
  if (!p.tab || msg != n.attr_modified || !data) return;
  if (sender != p.tab && sender != jbox_get_object(p.tab)) return;
  if (static_cast<t_symbol *>(object_method(data, n.getname)) != n.activetab) return;
  const t_atom_long index = object_attr_getlong(jbox_get_object(p.tab), n.activetab);
  if (index < 0 || index >= static_cast<t_atom_long>(p.categories.size())) return;
  Category &c = p.categories[static_cast<size_t>(index)];
  // Stops the work when the palette built the category first and set the tab afterwards, as
  // op_invisaction does.
  if (&c == p.shown) return;
  build_category(p, &c);
  p.showing_prototypes = false;
}

void *objectpalette_new_record() {
  auto *x = static_cast<t_objectpalette *>(object_alloc(s_class));
  if (!x) return nullptr;
  x->p = new Palette;
  // The order matters: the code reaches "All" as categories[0] and "Recent" as categories[1]
  // without looking them up.
  x->p->categories.push_back({names().all, {}, 0});
  x->p->categories.push_back({names().recent, {}, 0});
  x->p->model.palette_color = s_default_colour;
  return x;
}

// Detaches from the tab before the patcher goes, as that takes its boxes with it, then frees the
// entries. The test for p covers a record whose Palette was never made.
void objectpalette_free(t_objectpalette *x) {
  if (!x->p) return;
  Palette &p = *x->p;
  if (p.tab) object_detach_byptr(x, p.tab);
  p.current.clear();
  if (p.patcher) object_free(p.patcher);
  for (t_dictionary *d : p.owned) {
    t_atom a;
    atom_setobj(&a, d);
    dictionary_freeowned(&a);
  }
  delete x->p;
  x->p = nullptr;
  // Lets objectpalette_startup make a new palette later. Freeing one made directly with make()
  // leaves the shared one in place.
  if (s_palette == x) s_palette = nullptr;
}

void initclass() {
  if (s_class) return;
  paletteboxes_initclasses();
  t_class *c = class_new("objectpalette", nullptr, yol_method(objectpalette_free), sizeof(t_objectpalette),
                         nullptr, 0);
  struct Handler {
    const char *name;
    method fn;
  };
  const Handler handlers[] = {
      {"clickaction", yol_method(op_clickaction)},   {"doubleclickaction", yol_method(op_clickaction)},
      {"trackaction", yol_method(op_trackaction)},   {"keyaction", yol_method(op_keyaction)},
      {"caption", yol_method(op_caption)},           {"specialcount", yol_method(op_specialcount)},
      {"specialclick", yol_method(op_specialclick)}, {"resizeaction", yol_method(op_resizeaction)},
  };
  for (const Handler &h : handlers) class_addmethod(c, h.fn, h.name, A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(op_holderoptions), "holderoptions", A_CANT, 0);
  class_addmethod(c, yol_method(op_invisaction), "invisaction", 0);
  class_addmethod(c, yol_method(op_showrecent), "showrecent", 0);
  class_addmethod(c, yol_method(op_getrect), "getrect", A_CANT, 0);
  class_addmethod(c, yol_method(op_updateprototypes), "updateprototypes", A_SYM, 0);
  class_addmethod(c, yol_method(op_notify), "notify", A_CANT, 0);
  class_register(CLASS_NOBOX, c);
  s_class = c;
}

}  // namespace

namespace objectpalette {

// A palette from the given folders (0: none). The program's one palette is made by
// objectpalette_startup; tests make their own.
t_object *make(short palettes, short models, const t_rect *rect) {
  initclass();
  auto *x = static_cast<t_objectpalette *>(objectpalette_new_record());
  if (!x) return nullptr;
  Palette &p = *x->p;
  // One side other than 0 is enough for the caller's rectangle to count; it then takes precedence
  // over the model file's.
  const bool given = rect && (rect->width != 0 || rect->height != 0);
  if (given) p.model.palette_rect = *rect;
  read_palettes(p, palettes);
  read_model(p, models, given);
  std::vector<t_symbol *> classes;
  for (t_dictionary *e : p.categories[0].entries)
    if (t_symbol *a = entry_sym(e, names().palette_action)) classes.push_back(a);
  // Must come after read_palettes: it needs the entries of "All", and the prototype categories
  // have to follow the files' for the tab indices to hold.
  for (t_symbol *cls : classes) add_prototypes(p, cls);
  p.patcher = paletteboxes_makepatcher(p.model.palette_rect, "object-palette", p.model.palette_color, false);
  if (!p.patcher) {
    // Runs objectpalette_free, which releases the entries read so far.
    object_free(x);
    return nullptr;
  }
  // The patcher must exist by now. "All" is built before the tab box, whose first message selects
  // that same category.
  build_category(p, &p.categories[0]);
  make_tab(x);
  return &x->ob;
}

std::vector<t_object *> current_boxes(t_object *palette) {
  std::vector<t_object *> out;
  if (!palette || object_classname(palette) != gensym("objectpalette")) return out;
  for (const Icon &i : reinterpret_cast<t_objectpalette *>(palette)->p->current) out.push_back(i.box);
  return out;
}

t_symbol *current_category(t_object *palette) {
  const Category *c = palette ? reinterpret_cast<t_objectpalette *>(palette)->p->shown : nullptr;
  return c ? c->name : nullptr;
}

t_object *tab_box(t_object *palette) {
  return palette ? reinterpret_cast<t_objectpalette *>(palette)->p->tab : nullptr;
}

// Prototype categories are included, so the list is longer than the row of tabs and a name can
// occur twice.
std::vector<std::string> category_names(t_object *palette) {
  std::vector<std::string> out;
  if (palette)
    for (const Category &c : reinterpret_cast<t_objectpalette *>(palette)->p->categories)
      out.push_back(c.name->s_name);
  return out;
}

}  // namespace objectpalette

namespace {

// The preference's current value: the shared palette's background if it has a patcher, else the
// default colour for the next one. The caller's array must have or get room for four atoms, or
// this fails.
t_yol_err get_bgcolor(t_object *, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc_array(4, argc, argv, &alloc) != YOL_ERR_NONE || *argc < 4)
    return YOL_ERR_GENERIC;
  t_jrgba c = s_default_colour;
  if (s_palette && s_palette->p->patcher) jpatcher_get_bgcolor(s_palette->p->patcher, &c);
  jrgba_to_atoms(&c, *argv);
  return YOL_ERR_NONE;
}

t_yol_err set_bgcolor(t_object *, t_object *, t_atom_long argc, t_atom *argv) {
  t_jrgba c = s_default_colour;
  // Atoms that do not make a colour are refused before anything is changed.
  const t_yol_err err = atoms_to_jrgba(argc, argv, &c);
  if (err != YOL_ERR_NONE) return err;
  if (s_palette && s_palette->p->patcher)
    jpatcher_set_bgcolor(s_palette->p->patcher, &c);
  else
    s_default_colour = c;
  return YOL_ERR_NONE;
}

}  // namespace

YOL_BEGIN_C

void objectpalette_initboxclasses(void) { paletteboxes_initclasses(); }

void objectpalette_definepreferences(void) {
  preferences_define("objectpalette_bgcolor", "atom", "Object Palette Background Color", "rgba", "Patching",
                     0, yol_method(get_bgcolor), yol_method(set_bgcolor), 0);
}

// Makes the shared palette on the first call and returns that one afterwards, when rect is
// ignored. Null without a display, and the next call tries again.
t_object *objectpalette_startup(const t_rect *rect) {
  if (s_palette) return &s_palette->ob;
  if (!jpatcherlib_ui_hasdisplay()) return nullptr;
  short palettes = 0, models = 0;
  // A folder that is not found becomes 0, which make() takes as none: the palette still opens,
  // without those entries or that model.
  if (path_sysnameinpath("object-palettes", &palettes) != 0) palettes = 0;
  if (path_sysnameinpath("models", &models) != 0) models = 0;
  // make() returns the address of ob, the first member, so the cast gives back the whole record.
  s_palette = reinterpret_cast<t_objectpalette *>(objectpalette::make(palettes, models, rect));
  return s_palette ? &s_palette->ob : nullptr;
}

t_object *objectpalette_getpatcher(t_object *palette) {
  return palette && object_classname(palette) == gensym("objectpalette")
             ? reinterpret_cast<t_objectpalette *>(palette)->p->patcher
             : nullptr;
}

YOL_END_C
