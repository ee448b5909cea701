// The inspector's answers to its data view: the cells' texts, values, menus, colours, components and
// clues, read from the attributes and their metadata every time they are asked for.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/inspector/inspector_internal.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_filetype.h"
#include "yol/ext_object.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jrefpage.h"

namespace {

// getcelldescription is handed a buffer without its size, so the text is cut to this many bytes,
// terminator included, and the caller's buffer must be at least this long.
constexpr t_atom_long kDescriptionSize = 512;  // the protocol's text buffers

// Symbols are interned, one pointer per spelling, so the methods below tell columns and file
// styles apart by comparing pointers with these instead of comparing strings.
struct Names {
  t_symbol *name, *value, *attrname, *tool, *fontsize, *filefolder, *file;
};
// The symbols are looked up on the first call, not while static objects are being constructed,
// when the symbol table may not be ready yet.
const Names &names() {
  static const Names n{gensym("name"),     gensym("value"),      gensym("attrname"), gensym("tool"),
                       gensym("fontsize"), gensym("filefolder"), gensym("file")};
  return n;
}

// The data view hands rows back as opaque pointers. A null passes through the cast unchanged, so
// the methods that read the row test the result first.
t_attreditor *R(void *row) { return static_cast<t_attreditor *>(row); }

// A null text becomes an empty string, and a long one is cut so that the terminator fits: "label"
// into 4 bytes gives "lab". A null buffer or a size of 0 writes nothing.
void copy_cut(char *buf, t_atom_long size, const char *text) {
  if (buf && size > 0) strncpy_zero(buf, text ? text : "", static_cast<t_ptr_size>(size));
}

// The value's text, in a block the caller frees.
char *value_text(t_attreditor *row) {
  // With size 0 and a null pointer passed in, the call allocates the text itself. The value comes
  // from the row's first object, even when several are inspected, and may come back null, which
  // callers check before freeing.
  t_ptr_size size = 0;
  char *text = nullptr;
  object_attr_gettext(attreditor_first(row), row->name, &size, &text);
  return text;
}

// The frozen text of the first object with the attribute frozen, or null.
char *frozen_text(t_attreditor *row) {
  // The first object whose attribute is frozen decides the answer. If its text can't be read the
  // result is null, and later frozen objects are not tried.
  for (t_int32 i = 0; row->list && i < row->list->count; ++i) {
    t_object *o = row->list->objects[i];
    if (!object_attr_frozen(o, row->name)) continue;
    t_ptr_size size = 0;
    char *text = nullptr;
    if (object_attr_gettext_frozen(o, row->name, &size, &text) == 0 && text) return text;
    // A block handed out along with an error, or one not returned for another reason, still has to
    // be released here because the caller sees just null.
    if (text) sysmem_freeptr(text);
    return nullptr;
  }
  return nullptr;
}

// The text of the name and label columns: the label, with the frozen value in braces.
std::string label_text(t_attreditor *row, bool label) {
  // With a label "Size" and a frozen value of 12 the result is "Size {12}". With label false it is
  // the bare attribute name, without the frozen part.
  std::string out =
      label ? object_attr_getlabel(attreditor_first(row), row->name)->s_name : row->name->s_name;
  // Some object being frozen doesn't guarantee a readable text, so the braces are added only if
  // frozen_text returns one.
  if (label && objectlist_anyfrozen(row->list, row->name))
    if (char *frozen = frozen_text(row)) {
      out.append(" {").append(frozen).append("}");
      sysmem_freeptr(frozen);
    }
  return out;
}

// Judged by the first object alone, and false for a row without objects. The tool menu, the
// value's editor and the colour of the tool disc depend on it.
bool user_can_set(t_attreditor *row) {
  t_object *o = attreditor_first(row);
  return o && object_attr_usercanset(o, row->name);
}

// True for an attribute that belongs to the object instance and not to its class. Such rows get a
// label component in the name column.
bool added(t_attreditor *row) { return object_attr_instanceattr(attreditor_first(row), row->name) != 0; }

// ---- Texts and values ----

void m_getcelltext(t_jinspector *, t_symbol *col, void *r, char *buf, t_atom_long size) {
  t_attreditor *row = R(r);
  if (!row || !buf || size <= 0) return;
  // A column other than these three gets an empty string, so the buffer is valid text whichever
  // column is asked for.
  if (col == names().name) {
    copy_cut(buf, size, label_text(row, true).c_str());
  } else if (col == names().value) {
    char *text = value_text(row);
    copy_cut(buf, size, text);
    if (text) sysmem_freeptr(text);
  } else if (col == names().attrname) {
    copy_cut(buf, size, row->name->s_name);
  } else {
    buf[0] = 0;
  }
}

// Gives the uncut length in bytes, without the terminator. It must be built from the same text as
// m_getcelltext, or a buffer sized by it would not fit: for "Size {12}" it is 9, braces included.
void m_getcelltextlength(t_jinspector *, t_symbol *col, void *r, t_atom_long *length) {
  t_attreditor *row = R(r);
  if (!length) return;
  *length = 0;
  if (!row) return;
  if (col == names().name || col == names().attrname) {
    *length = static_cast<t_atom_long>(label_text(row, col == names().name).size());
  } else if (col == names().value) {
    char *text = value_text(row);
    *length = text ? static_cast<t_atom_long>(std::strlen(text)) : 0;
    if (text) sysmem_freeptr(text);
  }
}

void m_getcellvalue(t_jinspector *, t_symbol *col, void *r, t_atom_long *argc, t_atom *argv) {
  t_attreditor *row = R(r);
  if (!argc) return;
  // On entry *argc is the room in argv, on return the number of atoms written. It has to be read
  // before it is zeroed for the early returns.
  const t_atom_long capacity = *argc;
  *argc = 0;
  if (!row || !argv || capacity <= 0) return;
  if (col == names().name) {
    // The value of the name column is the plain label, without the frozen text that m_getcelltext
    // adds for display.
    atom_setsym(argv, object_attr_getlabel(attreditor_first(row), row->name));
    *argc = 1;
  } else if (col == names().attrname) {
    atom_setsym(argv, row->name);
    *argc = 1;
  } else if (col == names().value) {
    std::vector<t_atom> v = attr_value(attreditor_first(row), row->name);
    // Longer values are cut to the room given: a colour of 4 atoms asked for with room for 2
    // yields the first 2, and *argc is 2.
    const t_atom_long n =
        static_cast<t_atom_long>(v.size()) < capacity ? static_cast<t_atom_long>(v.size()) : capacity;
    for (t_atom_long i = 0; i < n; ++i) argv[i] = v[static_cast<size_t>(i)];
    *argc = n;
  }
}

void m_getcellunits(t_jinspector *, t_symbol *col, void *r, char *buf, t_atom_long size) {
  if (!buf || size <= 0) return;
  buf[0] = 0;
  t_attreditor *row = R(r);
  t_object *o = row ? attreditor_first(row) : nullptr;
  // The object is asked only if it has a method for it; otherwise the buffer stays the empty
  // string set above.
  if (col == names().value && o && zgetfn(o, gensym("getunitstext")))
    object_method(o, gensym("getunitstext"), row->name, buf, size);
  // The text was written by the object's own method, so the last byte is forced to zero in case it
  // filled the buffer without terminating it.
  buf[size - 1] = 0;
}

// Units are read from the first object but set on the whole list, so that several inspected
// objects end up with the same unit.
void m_setcellunits(t_jinspector *, t_symbol *col, void *r, t_symbol *unit) {
  t_attreditor *row = R(r);
  if (col != names().value || !row) return;
  for (t_int32 i = 0; row->list && i < row->list->count; ++i)
    object_attr_setunits(row->list->objects[i], row->name, unit);
}

void m_getcellunitsyms(t_jinspector *, t_symbol *col, void *r, t_atom_long *argc, t_atom **argv) {
  // Both results are cleared before the row and column are looked at, so a cell without units
  // reports a count of 0 and a null array.
  if (!argc || !argv) return;
  *argc = 0;
  *argv = nullptr;
  t_attreditor *row = R(r);
  if (col == names().value && row) object_attr_getunits(attreditor_first(row), row->name, argc, argv);
}

// ---- Menus ----

void tool_menu(t_jinspector *x, t_attreditor *row, t_atom_long *argc, t_atom *argv, char **enabled) {
  // Entry i here and flag i in *enabled belong together. Adding or moving an entry means changing
  // the flags below and both uses of 7 with it.
  const char *items[] = {
      "Revert Value",     "Set to Default Value", "Set to Frozen Value", "Set to Named Default Value", "-",
      "Freeze Attribute", "Unfreeze Attribute"};
  // The entries are cut to the room given, but the flag block has 7 bytes regardless, so with room
  // for 3 entries the caller gets 3 names and 7 flags.
  const t_atom_long n = *argc < 7 ? *argc : 7;
  for (t_atom_long i = 0; i < n; ++i) atom_setsym(argv + i, gensym(items[i]));
  *argc = n;
  // A caller that passes no place for flags gets just the names. Otherwise the block is allocated
  // here and left to the caller.
  if (!enabled) return;
  *enabled = static_cast<char *>(sysmem_newptrclear(7));
  // The block starts cleared, so for an attribute the user can't set the menu keeps its entries
  // with each one switched off.
  if (!*enabled || !user_can_set(row)) return;
  char *e = *enabled;
  // An action is offered when it would have something to do: reverting needs a value that differs
  // from the captured one, going back to the frozen value needs an object that deviates from it,
  // unfreezing needs a frozen one.
  e[0] = attreditor_differsfromcaptured(row);
  e[1] = row->hasclassdefault != 0;
  e[2] = objectlist_anyfrozendeviates(row->list, row->name);
  e[3] = objectlist_anydeviatesdefault(row->list, row->name);
  // The separator, which can't be chosen.
  e[4] = 0;
  // Freezing depends on the inspector's object type, not on the row, and stays available when the
  // attribute is frozen already.
  e[5] = x->objtype != 0;
  e[6] = objectlist_anyfrozen(row->list, row->name);
}

void m_getcellmenu(t_jinspector *x, t_symbol *col, void *r, t_atom_long *argc, t_atom *argv, char **enabled) {
  // Cleared first because the value column's menu returns no flags; only tool_menu allocates them.
  if (enabled) *enabled = nullptr;
  if (!argc) return;
  t_attreditor *row = R(r);
  if (!row || !argv || *argc <= 0) {
    *argc = 0;
    return;
  }
  if (col == names().tool) {
    tool_menu(x, row, argc, argv, enabled);
    return;
  }
  // As in m_getcellvalue, *argc carries the room in and the count out, so it is saved before being
  // zeroed.
  const t_atom_long capacity = *argc;
  *argc = 0;
  if (col != names().value) return;
  t_atom_long n = 0;
  t_atom *vals = nullptr;
  // A failing call, as for an attribute without enumerated values, leaves the menu empty with a
  // count of 0.
  if (object_attr_getenumvals(attreditor_first(row), row->name, &n, &vals) != 0) return;
  const t_atom_long k = n < capacity ? n : capacity;
  // The atoms are copied into the caller's array because the list fetched above is released right
  // after. With 10 values and room for 8, the last 2 are dropped.
  for (t_atom_long i = 0; i < k; ++i) argv[i] = vals[i];
  *argc = k;
  sysmem_freeptr(vals);
}

void m_getcellfiletypes(t_jinspector *, t_symbol *, void *r, t_atom_long *count, t_atom_long **types,
                        char *flag) {
  // The flag turns 1 where this method allocates *types itself. Where the object answers through
  // its own message, the object sets it.
  if (flag) *flag = 0;
  if (!count || !types) return;
  *count = 0;
  t_attreditor *row = R(r);
  t_symbol *style = row ? row->filestyle : nullptr;
  // filestyle is filled in by m_value_rowcomponent, so the answer depends on that having run for
  // the row. Without a style the count stays 0 and *types is not written, so callers must go by
  // the count.
  if (!row || !style || !style->s_name[0]) return;
  t_object *o = attreditor_first(row);
  if (style == names().file) {
    // For the style "file" the attribute's metadata names a message, and the object itself
    // supplies the types in reply. Without such a message there are none.
    t_symbol *msg = attr_meta_sym(o, row->name, "filetypemessage");
    if (msg && msg->s_name[0] && o) object_method(o, msg, count, types, flag);
    return;
  }
  // A folder needs no lookup: the answer is a single type, in a block of its own like the other
  // lists.
  if (style == names().filefolder) {
    *types = static_cast<t_atom_long *>(sysmem_newptr(sizeof(t_atom_long)));
    if (!*types) return;
    (*types)[0] = static_cast<t_atom_long>(YOL_FOURCC('f', 'o', 'l', 'd'));
    *count = 1;
    if (flag) *flag = 1;
    return;
  }
  // Other styles are looked up as a kind of file. The result holds t_fourcc codes while the
  // protocol wants t_atom_long, so each code is widened into a new array instead of passing the
  // pointer on.
  t_atom_long n = 0;
  t_fourcc *kinds = nullptr;
  char made = 0;
  if (filekind_getfiletypes(style, &n, &kinds, &made) != 0 || n <= 0 || !kinds) {
    // made tells whether the list was allocated for this call. A list that wasn't must not be
    // freed, here or at the end.
    if (made && kinds) sysmem_freeptr(kinds);
    return;
  }
  *types = static_cast<t_atom_long *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom_long)));
  if (*types) {
    for (t_atom_long i = 0; i < n; ++i) (*types)[i] = static_cast<t_atom_long>(kinds[i]);
    *count = n;
    if (flag) *flag = 1;
  }
  if (made) sysmem_freeptr(kinds);
}

void m_getcelldescription(t_jinspector *, t_symbol *, void *r, char *buf) {
  if (!buf) return;
  buf[0] = 0;
  if (t_attreditor *row = R(r))
    copy_cut(buf, kDescriptionSize, object_attr_getlabel(attreditor_first(row), row->name)->s_name);
}

// ---- Colours and styles ----

void m_getcellcolor(t_jinspector *x, t_symbol *, void *r, t_atom_long odd, t_jrgba *c) {
  t_attreditor *row = R(r);
  if (!c || !row) return;
  // Without category colours the two row colours simply alternate. With them the category picks
  // the hue and odd picks its darker shade; rows without a category fall back to white and light
  // grey.
  if (!x->catcolors) {
    *c = odd ? x->rowcolor2 : x->rowcolor1;
    return;
  }
  if (t_symbol *category = inspector_rowcategory(row)) {
    const t_atom_long index = inspector_categoryindex(x, category);
    *c = odd ? inspector_darkcolor(index) : inspector_lightcolor(index);
  } else {
    *c = odd ? t_jrgba{0.94, 0.94, 0.94, 1} : t_jrgba{1, 1, 1, 1};
  }
}

void m_name_textcolor(t_jinspector *, t_symbol *, void *r, t_jrgba *c) {
  t_attreditor *row = R(r);
  if (!c || !row) return;
  // Disabled wins over frozen, so an attribute that is both is drawn grey. When neither holds, the
  // colour the caller put in *c stays.
  if (object_attr_disabled(attreditor_first(row), row->name))
    *c = {0.6, 0.6, 0.6, 1};
  else if (objectlist_anyfrozen(row->list, row->name))
    *c = {57 / 255., 93 / 255., 157 / 255., 1};
}

void m_name_textstyle(t_jinspector *x, t_symbol *, void *r, t_atom_long *style, t_atom_long *) {
  t_attreditor *row = R(r);
  if (!style || !row) return;
  // The style changes when the inspector shows saveability and at least one object doesn't save
  // the attribute. A frozen attribute is exempt; otherwise *style keeps the caller's value.
  if (x->showsaveable && !objectlist_allsave(row->list, row->name) &&
      !objectlist_anyfrozen(row->list, row->name))
    *style = 2;
}

// ---- Components ----

void m_name_rowcomponent(t_jinspector *, t_symbol *, void *r, t_atom_long *kind, t_atom_long *options) {
  t_attreditor *row = R(r);
  if (!kind || !options || !row) return;
  *kind = added(row) ? JCOLUMN_COMPONENT_LABEL : JCOLUMN_COMPONENT_NONE;
  *options = added(row) ? 1 : 0;
}

void m_tool_rowcomponent(t_jinspector *, t_symbol *, void *, t_atom_long *kind, t_atom_long *options) {
  if (!kind || !options) return;
  *kind = JCOLUMN_COMPONENT_MENU;
  *options = 13;
}

// Tolerates a null symbol, as an attribute may come without an editor type.
bool contains(t_symbol *s, const char *part) { return s && std::strstr(s->s_name, part) != nullptr; }

void m_value_rowcomponent(t_jinspector *, t_symbol *, void *r, t_atom_long *kind, t_atom_long *options) {
  t_attreditor *row = R(r);
  if (!kind || !options || !row) return;
  t_object *o = attreditor_first(row);
  // The label is the starting point, so the editor types below that set just opt, such as
  // "fontsize" or "time", are edited as text with different options.
  t_atom_long k = JCOLUMN_COMPONENT_LABEL, opt = 0;
  // A value the user can't set gets no editor: a label for an instance attribute, and no component
  // otherwise.
  if (!user_can_set(row)) {
    k = added(row) ? JCOLUMN_COMPONENT_LABEL : JCOLUMN_COMPONENT_NONE;
  } else {
    t_symbol *type = object_attr_geteditortype(o, row->name);
    auto is = [type](const char *s) { return type == gensym(s); };
    if (is("rgba")) {
      k = JCOLUMN_COMPONENT_COLOR;
    } else if (is("onoff")) {
      k = JCOLUMN_COMPONENT_CHECKBOX;
    } else if (is("enum")) {
      k = JCOLUMN_COMPONENT_MENU;
    } else if (is("enumindex")) {
      k = JCOLUMN_COMPONENT_MENU;
      opt = 1;
    } else if (is("font")) {
      k = JCOLUMN_COMPONENT_MENU;
      opt = 2;
      // The flags add up: a font attribute with both metadata entries set ends with 2 | 16 | 32 =
      // 50.
      if (attr_meta_long(o, row->name, "nofontpanel")) opt |= 16;
      if (attr_meta_long(o, row->name, "clearitem")) opt |= 32;
    } else if (is("fontsize")) {
      opt = 2048;
    } else if (is("text_onesymbol")) {
      opt = 1;
    } else if (contains(type, "file") || contains(type, "patcher")) {
      opt = 25;
      // Remembered for m_getcellfiletypes, which gets no editor type of its own and works from
      // this field.
      row->filestyle = type;
    } else if (is("text_large")) {
      opt = 72;
    } else if (is("time")) {
      opt = 128;
    } else {
      // Types not named above are sorted by the attribute's numeric kind: 2 gives option 256, 1
      // gives 512, and others are plain text with 0.
      const t_atom_long numeric = object_attr_numeric(o, row->name);
      opt = numeric == 2 ? 256 : numeric == 1 ? 512 : 0;
    }
  }
  // Added last, so that it reaches every kind chosen above, read-only rows included.
  if (object_attr_disabled(o, row->name)) opt |= JCOLUMN_DISABLED;
  *kind = k;
  *options = opt;
}

// ---- Painting ----

void m_tool_paint(t_jinspector *x, t_object *view, t_symbol *, void *r, double, double height, t_atom_long) {
  t_attreditor *row = R(r);
  auto *g = static_cast<t_jgraphics *>(view ? patcherview_get_jgraphics(view) : nullptr);
  if (!g || !row) return;
  const double h = height;
  t_jrgba fill;
  // Grey means the user can't set the attribute, olive that each object has a default and none
  // deviates from it. Blue covers the rest, so an attribute without a default is blue even when
  // untouched.
  if (!user_can_set(row))
    fill = {150 / 255., 150 / 255., 150 / 255., 1};
  else if (objectlist_allhavedefault(row->list, row->name) &&
           !objectlist_anydeviatesdefault(row->list, row->name))
    fill = {147 / 255., 151 / 255., 64 / 255., 1};
  else
    fill = {100 / 255., 150 / 255., 255 / 255., 1};
  jgraphics_set_source_jrgba(g, &fill);
  // The disc is placed from the row height in both directions: at height 20 it starts at 10 - 6 =
  // 4 and is 13 wide, whatever the column's width.
  jgraphics_ellipse(g, h / 2 - 6, h / 2 - 6, 13, 13);
  jgraphics_fill(g);
  // The text layout is made on the first paint and kept in the inspector for later rows. If it
  // can't be created, the disc is still drawn and the next paint tries again.
  if (!x->tooltext) {
    x->tooltext = jtextlayout_create();
    if (t_jfont *font = jfont_create("Arial", JGRAPHICS_SLANT_NORMAL, JGRAPHICS_WEIGHT_NORMAL, 8.5)) {
      jtextlayout_set(x->tooltext, "@", font, 0, 0, 20, 20, 9, 0);
      jfont_destroy(font);
    }
    t_jrgba white{1, 1, 1, 1};
    if (x->tooltext) jtextlayout_settextcolor(x->tooltext, &white);
  }
  if (!x->tooltext) return;
  // The shift applies to the text alone; restoring the state keeps it from moving what is drawn
  // afterwards in the same context.
  jgraphics_save(g);
  jgraphics_translate(g, h / 2 - 5, h / 2 - 5);
  jtextlayout_draw(x->tooltext, g);
  jgraphics_restore(g);
}

// ---- Clues ----

// The text of an entry's "description", or null.
const char *description_of(t_object *entry) {
  // An empty description counts as none, which lets the caller go on to its next source. The
  // pointer returned belongs to the dictionary and is good only while that exists.
  const char *text = nullptr;
  if (entry &&
      dictionary_getstring(reinterpret_cast<t_dictionary *>(entry), gensym("description"), &text) == 0 &&
      text && text[0])
    return text;
  return nullptr;
}

// The reference description of the attribute: from the page of the box ("jbox") for a box
// attribute, else of the object's class, else the pages' fallback entry; null without one. The
// class information found is handed out for the caller to free.
const char *description(t_attreditor *row, t_dictionary **info) {
  *info = nullptr;
  t_object *o = attreditor_first(row);
  t_symbol *cls = object_attr_jboxattr(o, row->name) ? gensym("jbox") : object_classname(o);
  *info = object_refpage_get_class_info_fromclassname(cls);
  t_object *attrs = nullptr, *entry = nullptr;
  // A missing page, attribute or description all lead to the fallback below. A text found here
  // lies inside *info, so it must be copied before *info is freed.
  if (*info && dictionary_getdictionary(*info, gensym("attributes"), &attrs) == 0 && attrs &&
      dictionary_getdictionary(reinterpret_cast<t_dictionary *>(attrs), row->name, &entry) == 0)
    if (const char *text = description_of(entry)) return text;
  return description_of(reinterpret_cast<t_object *>(
      object_refpage_get_fallback_dictionary_item(o, gensym("attributes"), row->name)));
}

void m_cell_clue(t_jinspector *x, t_symbol *col, void *r, char **head, char **text, char *reference,
                 char *second) {
  t_attreditor *row = R(r);
  if (!head || !text || !reference || !row) return;
  if (second) *second = 0;
  // With *reference 1 the two texts are names, not prose: a class name, or "inspector", as head,
  // and for this column the text "toolcell".
  if (col == names().tool) {
    strncpy_zero(x->cluehead, x->clueclass ? x->clueclass->s_name : "inspector", sizeof x->cluehead);
    snprintf_zero(x->cluetext, sizeof x->cluetext, "%scell", col->s_name);
    *reference = 1;
  } else {
    strncpy_zero(x->cluehead, object_attr_getlabel(attreditor_first(row), row->name)->s_name,
                 sizeof x->cluehead);
    t_dictionary *info = nullptr;
    const char *desc = description(row, &info);
    *reference = 0;
    if (desc) {
      strncpy_zero(x->cluetext, desc, sizeof x->cluetext);
    } else if (x->cluelookupattr) {
      strncpy_zero(x->cluehead, x->clueclass ? x->clueclass->s_name : "inspector", sizeof x->cluehead);
      strncpy_zero(x->cluetext, row->name->s_name, sizeof x->cluetext);
      *reference = 1;
    } else {
      strncpy_zero(x->cluetext, "No reference description available", sizeof x->cluetext);
    }
    // Freed only now, since desc may point into it until it has been copied to cluetext. info can
    // be set even when no description was found.
    if (info) object_free(info);
  }
  *head = x->cluehead;
  *text = x->cluetext;
}

// Builds a reference name from the column: "value" gives "valueheader" under "inspector". The
// buffers are the ones m_cell_clue uses, so the pointers handed out hold just the latest clue.
void m_columnheaderclue(t_jinspector *x, t_object *col, t_atom_long, char **head, char **text,
                        char *reference) {
  if (!col || !head || !text || !reference) return;
  t_symbol *name = jcolumn_getname(col);
  strncpy_zero(x->cluehead, "inspector", sizeof x->cluehead);
  snprintf_zero(x->cluetext, sizeof x->cluetext, "%sheader", name ? name->s_name : "");
  *head = x->cluehead;
  *text = x->cluetext;
  *reference = 1;
}

// ---- Rows, sorting, fonts ----

void *m_getrowobject(t_jinspector *, void *r) { return r; }
// Answers "selected", so that the message is accepted and choosing a row has no effect here.
void m_nothing(t_jinspector *) {}

t_atom_long m_tool_sort(void *a, void *b) { return inspector_rowbefore(R(a), R(b)); }

// Records the direction as 0 or 1 and sorts nothing itself; a null record leaves the previous
// direction in place.
void m_sortdata(t_jinspector *x, t_symbol *, t_privatesortrec *rec) {
  if (rec) x->sortfwd = rec->p_fwd ? 1 : 0;
}

// The three font answers below describe the first inspected object, even if others differ. Without
// one the name is null and size and face are 0.
t_object *first_inspectee(t_jinspector *x) { return objectlist_first(x->inspectees); }

// The symbol is delivered both ways, as the return value and through out, which may be null.
t_symbol *m_clientfontname(t_jinspector *x, t_symbol **out) {
  t_object *o = first_inspectee(x);
  t_symbol *s = o ? object_attr_getsym(o, gensym("fontname")) : nullptr;
  if (out) *out = s;
  return s;
}
void m_clientfontsize(t_jinspector *x, double *out) {
  t_object *o = first_inspectee(x);
  if (out) *out = o ? object_attr_getfloat(o, gensym("fontsize")) : 0;
}
void m_clientfontface(t_jinspector *x, t_atom_long *out) {
  t_object *o = first_inspectee(x);
  if (out) *out = o ? object_attr_getlong(o, gensym("fontface")) : 0;
}

}  // namespace

// The methods above are local to this source and reached through these names. Those with a prefix
// such as "name_" or "tool_" serve a single column, so renaming a column's handler means changing
// the name wherever the column refers to it.
void inspector_addcellmethods(t_class *c) {
  struct Method {
    const char *name;
    method fn;
  } const cant[] = {
      {"getcelltext", yol_method(m_getcelltext)},
      {"getcelltextlength", yol_method(m_getcelltextlength)},
      {"getcellvalue", yol_method(m_getcellvalue)},
      {"getcellunits", yol_method(m_getcellunits)},
      {"setcellunits", yol_method(m_setcellunits)},
      {"getcellunitsyms", yol_method(m_getcellunitsyms)},
      {"getcellmenu", yol_method(m_getcellmenu)},
      {"getcellfiletypes", yol_method(m_getcellfiletypes)},
      {"getcelldescription", yol_method(m_getcelldescription)},
      {"getcellcolor", yol_method(m_getcellcolor)},
      {"getrowobject", yol_method(m_getrowobject)},
      {"selected", yol_method(m_nothing)},
      {"name_rowcomponent", yol_method(m_name_rowcomponent)},
      {"value_rowcomponent", yol_method(m_value_rowcomponent)},
      {"tool_rowcomponent", yol_method(m_tool_rowcomponent)},
      {"name_textcolor", yol_method(m_name_textcolor)},
      {"name_textstyle", yol_method(m_name_textstyle)},
      {"tool_paint", yol_method(m_tool_paint)},
      {"tool_sort", yol_method(m_tool_sort)},
      {"sortdata", yol_method(m_sortdata)},
      {"columnheaderclue", yol_method(m_columnheaderclue)},
      {"cell_clue", yol_method(m_cell_clue)},
      {"clientfontname", yol_method(m_clientfontname)},
      {"clientfontsize", yol_method(m_clientfontsize)},
      {"clientfontface", yol_method(m_clientfontface)},
  };
  // A_CANT registers the methods without argument checking, so each signature must match exactly
  // what the data view passes; a mismatch shows up at run time, not when compiling.
  for (const Method &m : cant) class_addmethod(c, m.fn, m.name, A_CANT, 0);
}
