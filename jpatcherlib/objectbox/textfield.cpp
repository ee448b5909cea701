// The text field of a box: its text in a growable buffer, its look, what it tells its box and
// patcher, and the measuring of its text with the box's font (display-free; measured through the
// text-measuring layer). Its drawing is the user-interface library's (textfield_setdrawing).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <string>

#include "obj/attr_internal.h"
#include "obj/class_internal.h"
#include "obj/register_internal.h"
#include "obj/selectorcall.h"
#include "textlayout.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_edit.h"
#include "yol/jtextfield.h"

namespace {

t_class *s_textfield_class = nullptr;
t_textfield_drawing s_drawing{};

struct Symbols {
  t_symbol *textchanged = gensym("textchanged"), *attr_modified = gensym("attr_modified"),
           *getname = gensym("getname"), *frozen_text = gensym("frozen_text"), *getptr = gensym("getptr"),
           *text = gensym("text"), *empty = gensym("");
  // The attributes whose change the patcher's views hear of (they redraw or lay the box out again).
  t_symbol *told[10] = {gensym("textcolor"),   gensym("textmargins"), gensym("noactivate"), gensym("readonly"),
                        gensym("wordwrap"),    gensym("useellipsis"), gensym("autoscroll"), gensym("wantsreturn"),
                        gensym("wantstab"),    gensym("underline")};
};
const Symbols &syms() {
  static const Symbols s;
  return s;
}

t_jbox *owner_box(t_textfield *x) { return reinterpret_cast<t_jbox *>(x->tf_owner); }

// The last layout measured on this thread and what it was measured from: the font, the wrapping
// width (when the text wraps) and the text itself. A box is laid out twice at the same width and
// font while it is made (for its line count, then its size check); any change of these misses.
struct LayoutCache {
  static constexpr std::size_t kText = 256;  // longer texts are measured every time
  bool valid = false;
  t_symbol *fontname = nullptr;
  double fontsize = 0;
  t_atom_long fontface = 0;
  bool wrap = false;
  double wrapwidth = 0;
  std::size_t len = 0;
  char text[kText];
  double samplewidth = 0, sampleheight = 0;
  textlayout::Result result{};

  bool holds(const textmeasure::Font &f, const char *t, std::size_t n, bool w, double ww) const {
    return valid && fontname == f.name && fontsize == f.size && fontface == f.face && wrap == w &&
           (!w || wrapwidth == ww) && len == n && std::memcmp(text, t, n) == 0;
  }
  void keep(const textmeasure::Font &f, const char *t, std::size_t n, bool w, double ww) {
    valid = n <= kText;
    if (!valid) return;
    fontname = f.name;
    fontsize = f.size;
    fontface = f.face;
    wrap = w;
    wrapwidth = ww;
    len = n;
    std::memcpy(text, t, n);
  }
};
thread_local LayoutCache t_layout;

// The owner's frozen text (its "frozen_text" string object answering "getptr"), or null.
const char *frozen_text(t_textfield *x) {
  t_object *owner = x->tf_owner;
  if (!owner || !object_attr_get(owner, syms().frozen_text)) return nullptr;
  t_object *frozen = object_attr_getobj(owner, syms().frozen_text);
  return frozen ? static_cast<const char *>(object_method(frozen, syms().getptr)) : nullptr;
}

// After every change of the text: once the box is ready, its patcher (when it has one) and the box.
void text_changed(t_textfield *x) {
  if (!x->tf_ready) return;
  t_jbox *box = owner_box(x);
  if (!box) return;
  if (box->b_patcher) {
    jbox_validaterects(box);
    jpatcher_boxnotify(reinterpret_cast<t_object *>(box->b_patcher), x->tf_owner, syms().textchanged);
  }
  object_method(x->tf_owner, syms().textchanged);
}

bool inside_buffer(const t_textfield *x, const char *p) {
  const auto at = reinterpret_cast<std::uintptr_t>(p), begin = reinterpret_cast<std::uintptr_t>(x->tf_text);
  return at >= begin && at <= begin + x->tf_capacity;
}

// Appends (or prepends) text, which may lie in the field's own buffer: then it is copied first, as
// growing the buffer may move it.
t_yol_err add_text(t_textfield *x, const char *text, bool before) {
  if (!x || !text) return -1;
  std::string copy;
  if (inside_buffer(x, text)) {
    copy = text;
    text = copy.c_str();
  }
  const std::size_t len = std::strlen(x->tf_text), add = std::strlen(text);
  if (len + add > x->tf_capacity)
    if (t_yol_err e = textfield_resizetextbuffer(x, static_cast<t_atom_ulong>(len + add))) return e;
  if (before) {
    std::memmove(x->tf_text + add, x->tf_text, len + 1);
    std::memcpy(x->tf_text, text, add);
  } else {
    std::memcpy(x->tf_text + len, text, add + 1);
  }
  text_changed(x);
  return 0;
}

void *textfield_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || atom_gettype(argv) != A_OBJ || !atom_getobj(argv)) {
    error("textfield_new: first parameter needs to be the owner.");
    return nullptr;
  }
  // Among the kernel's records, as the box it belongs to (jnewobj_new).
  auto *x = static_cast<t_textfield *>(object_alloc_record(s_textfield_class));
  if (!x) return nullptr;
  x->tf_text = static_cast<char *>(sysmem_newptrclear(TEXTFIELD_INITIAL_CAPACITY + 1));
  if (!x->tf_text) {
    error("textfield_new: can't allocate text buffer.");
    object_free(x);
    return nullptr;
  }
  x->tf_owner = static_cast<t_object *>(atom_getobj(argv));
  x->tf_capacity = TEXTFIELD_INITIAL_CAPACITY;
  x->tf_textcolor = {0., 0., 0., 1.};
  x->tf_margins[0] = TEXTFIELD_MARGIN_LEFT;
  x->tf_margins[1] = TEXTFIELD_MARGIN_TOP;
  x->tf_margins[2] = TEXTFIELD_MARGIN_RIGHT;
  x->tf_margins[3] = TEXTFIELD_MARGIN_BOTTOM;
  x->tf_emptytext = syms().empty;
  x->tf_editonclick = 1;
  x->tf_selectallonedit = 1;
  x->tf_wordwrap = 1;
  x->tf_wantsreturn = 1;
  x->tf_visible = 1;
  if (argc > 1 && atom_gettype(argv + 1) == A_OBJ) {
    t_object *d = static_cast<t_object *>(atom_getobj(argv + 1));
    const char *text = nullptr;
    if (d && object_classname(d) == gensym("dictionary") &&
        dictionary_getstring(reinterpret_cast<t_dictionary *>(d), syms().text, &text) == 0 && text)
      textfield_settext(x, text);
  }
  return x;
}

void textfield_free(t_textfield *x) {
  if (x->tf_text) sysmem_freeptr(x->tf_text);
  x->tf_text = nullptr;
  x->tf_capacity = 0;
}

t_yol_err forward_newtextlayout(t_textfield *x, t_object *view, struct _jtextlayout **layout) {
  if (!s_drawing.newtextlayout) return -1;
  return s_drawing.newtextlayout(x, view, layout);
}

struct _jfont *forward_createfont(t_textfield *x) {
  return s_drawing.createfont ? s_drawing.createfont(x) : nullptr;
}

void forward_paint(t_textfield *x, t_object *view) {
  if (s_drawing.paint) s_drawing.paint(x, view);
}

void add_attr(t_class *c, const char *name, const char *type, t_atom_long flags, std::ptrdiff_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), flags, nullptr, nullptr, offset));
}

void add_array_attr(t_class *c, const char *name, std::ptrdiff_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, nullptr, 0, offset));
}

}  // namespace

YOL_BEGIN_C

t_yol_err textfield_settext(t_textfield *x, const char *text) {
  if (!x || !text) return -1;
  if (std::strcmp(text, x->tf_text) == 0) return 0;
  const std::size_t n = std::strlen(text);
  if (n > x->tf_capacity) {
    // The new buffer first: when there is none, the old text stays.
    auto *buffer = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(n + 1)));
    if (!buffer) {
      error("textfield_settext: out of memory\n");
      return -4;
    }
    sysmem_freeptr(x->tf_text);
    x->tf_text = buffer;
    x->tf_capacity = static_cast<t_atom_ulong>(n);
  }
  std::memmove(x->tf_text, text, n + 1);
  text_changed(x);
  return 0;
}

t_yol_err textfield_appendtext(t_textfield *x, const char *text) { return add_text(x, text, false); }

t_yol_err textfield_prependtext(t_textfield *x, const char *text) { return add_text(x, text, true); }

t_yol_err textfield_resizetextbuffer(t_textfield *x, t_atom_ulong capacity) {
  if (!x) return -1;
  // A new block, then the text moved over: a failed resize would release the old block.
  auto *buffer = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(capacity) + 1));
  if (!buffer) return -1;
  const std::size_t keep = std::min<std::size_t>(std::strlen(x->tf_text), capacity);
  std::memcpy(buffer, x->tf_text, keep);
  buffer[keep] = 0;
  sysmem_freeptr(x->tf_text);
  x->tf_text = buffer;
  x->tf_capacity = capacity;
  return 0;
}

t_yol_err textfield_gettextptr(t_textfield *x, char **text, t_atom_ulong *capacity) {
  if (!x || !text) return -1;
  *text = x->tf_text;
  if (capacity) *capacity = x->tf_capacity;
  return 0;
}

const char *textfield_getptr(t_textfield *x) { return x ? x->tf_text : nullptr; }

const char *textfield_getptr_forview(t_textfield *x, t_object *view) {
  if (!x) return nullptr;
  if (view && !patcherview_get_locked(view))
    if (const char *frozen = frozen_text(x)) return frozen;
  return x->tf_text;
}

void textfield_seteditview(t_textfield *x, t_object *view) {
  if (!x) return;
  x->tf_editview = view;
  x->tf_isediting = view ? 1 : 0;
}

t_yol_err textfield_notify(t_textfield *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->tf_ready || msg != syms().attr_modified || sender != x || !data) return 0;
  // A kernel attribute's name is read from it; any other attribute is asked.
  auto *changed = static_cast<t_object *>(data);
  auto *name = attr_isattribute(changed) ? reinterpret_cast<t_attr *>(changed)->name
                                         : static_cast<t_symbol *>(object_method(changed, syms().getname));
  bool told = false;
  for (t_symbol *s : syms().told) told = told || s == name;
  // Only a change the views hear of needs the patcher.
  if (!told) return 0;
  t_jbox *box = owner_box(x);
  if (!box || !box->b_patcher) {
    error("textfield_notify: no patcher.");
    return 0;
  }
  jpatcher_boxnotify(reinterpret_cast<t_object *>(box->b_patcher), x->tf_owner, name);
  return 0;
}

void textfield_getfont(t_textfield *x, t_symbol **name, double *size, t_atom_long *face) {
  t_symbol *n = gensym("Arial");
  double s = 12.;
  t_atom_long f = 0;
  if (x && x->tf_owner) {
    auto *box = reinterpret_cast<t_jbox *>(x->tf_owner);
    if (box->b_fontname && box->b_fontname->s_name[0]) n = box->b_fontname;
    if (box->b_fontsize > 0) s = box->b_fontsize;
    f = box->b_fontface;
  }
  if (name) *name = n;
  if (size) *size = s;
  if (face) *face = f;
}

t_yol_err textfield_getlayoutinfo(t_textfield *x, t_atom_long, double *width, double *height, t_atom_long *lines,
                                  double *minwidth, double *minheight) {
  if (!x || (x->tf_wordwrap && !width)) return -1;
  textmeasure::Font font{};
  textfield_getfont(x, &font.name, &font.size, &font.face);

  // The longer of the text and the box's frozen text; while an edit is open, a last line left empty
  // after a line break counts too.
  const char *text = x->tf_text;
  std::size_t len = std::strlen(text);
  if (const char *frozen = frozen_text(x)) {
    const std::size_t flen = std::strlen(frozen);
    if (flen > len) {
      text = frozen;
      len = flen;
    }
  }
  std::string withM;
  if (x->tf_isediting && len > 0 && (text[len - 1] == '\r' || text[len - 1] == '\n')) {
    withM.assign(text, len);
    withM += 'M';
    text = withM.c_str();
    len = withM.size();
  }

  LayoutCache &cache = t_layout;
  const bool wrap = x->tf_wordwrap != 0;
  const double l = x->tf_margins[0], t = x->tf_margins[1], r = x->tf_margins[2], b = x->tf_margins[3];
  // The sample size depends on the font alone, the wrapping width on it (at least one "M" wide).
  const bool sameFont = cache.valid && cache.fontname == font.name && cache.fontsize == font.size &&
                        cache.fontface == font.face;
  x->tf_samplewidth = sameFont ? cache.samplewidth : std::ceil(textmeasure::text_width(font, "M", 1) - 0.0001);
  x->tf_sampleheight = sameFont ? cache.sampleheight : std::ceil(textmeasure::line_height(font) - 0.0001);
  if (width && *width < x->tf_samplewidth) *width = x->tf_samplewidth;
  if (height && *height < x->tf_sampleheight) *height = x->tf_sampleheight;

  const double wrapwidth = wrap ? *width - r - l : 1e9;
  if (!cache.holds(font, text, len, wrap, wrapwidth)) {
    cache.result = textlayout::layout(font, text, len, wrapwidth, wrap);
    cache.samplewidth = x->tf_samplewidth;
    cache.sampleheight = x->tf_sampleheight;
    cache.keep(font, text, len, wrap, wrapwidth);
  }
  const textlayout::Result m = cache.result;
  if (width) *width = std::ceil(m.width - 0.0001) + l + r;
  if (height) *height = std::ceil(m.height - 0.0001) + t + b;
  if (lines) *lines = m.lines;
  if (minwidth) *minwidth = x->tf_samplewidth + l + r;
  if (minheight) *minheight = x->tf_sampleheight + t + b;
  return 0;
}

void textfield_appendtodictionary(t_textfield *x, t_dictionary *d) {
  if (x && d) dictionary_appendstring(d, syms().text, x->tf_text);
}

void textfield_setdrawing(const t_textfield_drawing *drawing) { s_drawing = drawing ? *drawing : t_textfield_drawing{}; }

void textfield_initclass(void) {
  if (s_textfield_class) return;
  syms();
  t_class *c = class_new("textfield", yol_method(textfield_new), yol_method(textfield_free),
                         static_cast<t_atom_long>(sizeof(t_textfield)), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(forward_newtextlayout), "newtextlayout", A_CANT, 0);
  class_addmethod(c, yol_method(forward_createfont), "createfont", A_CANT, 0);
  class_addmethod(c, yol_method(forward_paint), "paint", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_settext), "settext", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_appendtext), "appendtext", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_prependtext), "prependtext", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_gettextptr), "gettextptr", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getptr), "getptr", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getptr_forview), "getptr_forview", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_resizetextbuffer), "resizetextbuffer", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_seteditview), "seteditview", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_notify), "notify", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_getlayoutinfo), "getlayoutinfo", A_CANT, 0);
  class_addmethod(c, yol_method(textfield_appendtodictionary), "appendtodictionary", A_CANT, 0);

  constexpr t_atom_long kNotSettable = ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER;
  add_attr(c, "owner", "object", kNotSettable, offsetof(t_textfield, tf_owner));
  add_array_attr(c, "textcolor", offsetof(t_textfield, tf_textcolor));
  add_array_attr(c, "textmargins", offsetof(t_textfield, tf_margins));
  add_attr(c, "editonclick", "char", 0, offsetof(t_textfield, tf_editonclick));
  add_attr(c, "selectallonedit", "char", 0, offsetof(t_textfield, tf_selectallonedit));
  add_attr(c, "noactivate", "char", 0, offsetof(t_textfield, tf_noactivate));
  add_attr(c, "readonly", "char", 0, offsetof(t_textfield, tf_readonly));
  add_attr(c, "wordwrap", "char", 0, offsetof(t_textfield, tf_wordwrap));
  add_attr(c, "useellipsis", "char", 0, offsetof(t_textfield, tf_useellipsis));
  add_attr(c, "autoscroll", "char", 0, offsetof(t_textfield, tf_autoscroll));
  add_attr(c, "wantsreturn", "char", 0, offsetof(t_textfield, tf_wantsreturn));
  add_attr(c, "wantstab", "char", 0, offsetof(t_textfield, tf_wantstab));
  add_attr(c, "autofixwidth", "char", 0, offsetof(t_textfield, tf_autofixwidth));
  add_attr(c, "isediting", "char", 0, offsetof(t_textfield, tf_isediting));
  add_attr(c, "editview", "object", kNotSettable, offsetof(t_textfield, tf_editview));
  add_attr(c, "dontsave", "char", 0, offsetof(t_textfield, tf_dontsave));
  add_attr(c, "visible", "char", 0, offsetof(t_textfield, tf_visible));
  add_attr(c, "ready", "char", kNotSettable, offsetof(t_textfield, tf_ready));
  add_attr(c, "emptytext", "symbol", 0, offsetof(t_textfield, tf_emptytext));
  add_attr(c, "underline", "char", 0, offsetof(t_textfield, tf_underline));
  // Every field hears its own changes (textfield_notify); the class says so once, so that a field
  // needs no extension table of its own.
  class_selfnotify_set(c);
  class_register(CLASS_NOBOX, c);
  s_textfield_class = c;
}

YOL_END_C
