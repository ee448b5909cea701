// The small box classes the palettes are made of: "fpic" (a picture, from an image or SVG file on
// the search path, picture data or an image surface), "zoomer" (a rectangle over a miniature that the user drags to choose
// what a patcher window shows) and "tab" (a row of tabs, one active, chosen by number or name, each
// with a background of its own when given one). Each holds what the palettes and the inspector
// windows ask of it and draws itself plainly.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "obj/class_internal.h"
#include "palette_boxes.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_locate.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_string.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcherview.h"

namespace {

t_object *O(void *x) { return static_cast<t_object *>(x); }

t_yol_err box_notify(t_jbox *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  return jbox_notify(x, s, msg, sender, data);
}

// Box classes are made from their box dictionary and hear their box's notifications. Attributes
// that must win over the box's own of the same name ("textcolor") are added by `after`, once the
// box's are in.
void register_box(t_class *c, t_atom_long flags = 0, void (*after)(t_class *) = nullptr) {
  c->c_flags |= CLASS_FLAG_DICTIONARY_CONSTRUCTOR;
  jbox_initclass(c, flags);
  if (after) after(c);
  class_addmethod(c, yol_method(box_notify), "notify", A_CANT, 0);
  class_register(CLASS_BOX, c);
}

// A new box of the class from its box dictionary: set_defaults fills the record before the
// dictionary's attributes are applied. Null when the box cannot be made.
template <class T, class Defaults>
T *new_box(t_class *c, t_atom_long flags, t_atom_long argc, t_atom *argv, Defaults set_defaults) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d || !c) return nullptr;
  auto *x = static_cast<T *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->b, flags, argc, argv) != 0) {
    x->b.b_patcher = nullptr;  // nothing of a patcher to undo
    object_free(x);
    return nullptr;
  }
  x->b.b_firstin = O(x);
  set_defaults(x);
  attr_dictionary_process(x, d);
  jbox_ready(&x->b);
  return x;
}

// ---- fpic ---------------------------------------------------------------------------------------

struct t_fpic {
  t_jbox b;
  t_symbol *pic;
  char autofit;
  t_jsurface *surface;  // given with "surfacebuffer": drawn before the picture file
  std::vector<t_atom> *data;
  t_jsurface *image;  // the "pic" file's picture: an image, or
  t_jsvg *svg;        // an SVG drawing
};

t_class *s_fpic = nullptr;

void *fpic_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return new_box<t_fpic>(s_fpic, JBOX_NOOUTLINE, argc, argv, [](t_fpic *x) {
    x->data = new std::vector<t_atom>;
    x->pic = gensym("");
  });
}

void fpic_forgetpicture(t_fpic *x) {
  if (x->image) jgraphics_surface_destroy(x->image);
  if (x->svg) jsvg_destroy(x->svg);
  x->image = nullptr;
  x->svg = nullptr;
}

void fpic_free(t_fpic *x) {
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = nullptr;
  fpic_forgetpicture(x);
  delete x->data;
  x->data = nullptr;
  if (x->b.b_patcher) jbox_free(&x->b);
}

bool is_svg(const char *name) {
  const size_t n = std::strlen(name);
  return n > 4 && strcasecmp(name + n - 4, ".svg") == 0;
}

// "pic": the picture file, found by name on the search path; an SVG file (by its suffix) is drawn
// as such, any other through the image decoders (one image shared by every box showing the file).
// A name that is not found or not a picture leaves the box empty, with an error.
t_yol_err fpic_setpic(t_fpic *x, t_object *, t_atom_long argc, t_atom *argv) {
  t_symbol *pic = argc > 0 && argv && atom_gettype(argv) == A_SYM ? atom_getsym(argv) : gensym("");
  fpic_forgetpicture(x);
  x->pic = pic;
  if (pic->s_name[0]) {
    char name[YOL_PATH_CHARS];
    std::snprintf(name, sizeof name, "%s", pic->s_name);
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
      object_error(O(x), "%s: can't find the picture", pic->s_name);
    } else {
      if (is_svg(name))
        x->svg = jsvg_create_from_file(name, path);
      else
        x->image = jgraphics_image_surface_create_referenced(name, path);
      if (!x->svg && !x->image) object_error(O(x), "%s: not a picture", pic->s_name);
    }
  }
  jbox_redraw(&x->b);
  return YOL_ERR_NONE;
}

// "surfacebuffer": the picture becomes a reference to the surface.
void fpic_surfacebuffer(t_fpic *x, t_jsurface *s) {
  if (s) jgraphics_surface_reference(s);
  if (x->surface) jgraphics_surface_destroy(x->surface);
  x->surface = s;
  jbox_redraw(&x->b);
}

t_yol_err fpic_getdata(t_fpic *x, t_object *, t_atom_long *argc, t_atom **argv) {
  if (!argc || !argv) return YOL_ERR_GENERIC;
  *argc = static_cast<t_atom_long>(x->data->size());
  *argv = *argc ? static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * x->data->size())) : nullptr;
  if (*argc && !*argv) {
    *argc = 0;
    return YOL_ERR_GENERIC;
  }
  std::copy(x->data->begin(), x->data->end(), *argv);
  return YOL_ERR_NONE;
}

t_yol_err fpic_setdata(t_fpic *x, t_object *, t_atom_long argc, t_atom *argv) {
  *x->data = paletteboxes_plainatoms(argc, argv);  // the atoms' objects stay their owner's
  return YOL_ERR_NONE;
}

// With "autofit" the picture fills the box; without, it keeps its own size at the box's corner.
void fpic_paint(t_fpic *x, t_object *view) {
  t_jgraphics *g = static_cast<t_jgraphics *>(patcherview_get_jgraphics(view));
  t_rect r;
  if (!g || jbox_get_rect_for_view(O(x), view, &r) != 0) return;
  if (t_jsurface *s = x->surface ? x->surface : x->image) {
    const double w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
    if (w <= 0 || h <= 0) return;
    const t_rect src = {0, 0, w, h}, dst = x->autofit ? t_rect{0, 0, r.width, r.height} : src;
    jgraphics_image_surface_draw(g, s, src, dst);
  } else if (x->svg) {
    double w = 0, h = 0;
    jsvg_get_size(x->svg, &w, &h);
    if (w <= 0 || h <= 0) return;
    jgraphics_save(g);
    if (x->autofit) jgraphics_scale(g, r.width / w, r.height / h);
    jsvg_render(x->svg, g);
    jgraphics_restore(g);
  }
}

void fpic_initclass() {
  t_class *c =
      class_new("fpic", yol_method(fpic_new), yol_method(fpic_free), sizeof(t_fpic), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(fpic_surfacebuffer), "surfacebuffer", A_CANT, 0);
  class_addmethod(c, yol_method(fpic_paint), "paint", A_CANT, 0);
  class_addattr(c, attr_offset_new("pic", gensym("symbol"), 0, nullptr, yol_method(fpic_setpic),
                                   offsetof(t_fpic, pic)));
  class_addattr(c,
                attr_offset_new("autofit", gensym("char"), 0, nullptr, nullptr, offsetof(t_fpic, autofit)));
  class_addattr(c,
                attribute_new("data", gensym("atom"), 0, yol_method(fpic_getdata), yol_method(fpic_setdata)));
  register_box(c);
  s_fpic = c;
}

// ---- zoomer -------------------------------------------------------------------------------------

struct t_zoomer {
  t_jbox b;
  double zoombox[4];  // x, y, width, height as fractions of the box
  double normalwidth, normalheight;
  double aspect[2];
  t_pt grab;  // where a drag took the rectangle, in fractions
  double grabbox[4];
};

t_class *s_zoomer = nullptr;
t_symbol *s_zoombox = nullptr;

void *zoomer_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return new_box<t_zoomer>(s_zoomer, JBOX_NOOUTLINE, argc, argv, [](t_zoomer *x) {
    x->zoombox[2] = x->zoombox[3] = 1;
    x->aspect[0] = x->aspect[1] = 1;
  });
}

void zoomer_free(t_zoomer *x) {
  if (x->b.b_patcher) jbox_free(&x->b);
}

// "list": the rectangle the target shows, without telling anyone (the target moved it).
void zoomer_list(t_zoomer *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 4 || !argv) return;
  for (int i = 0; i < 4; ++i) x->zoombox[i] = atom_getfloat(argv + i);
  jbox_redraw(&x->b);
}

void zoomer_aspect(t_zoomer *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 2 || !argv) return;
  x->aspect[0] = atom_getfloat(argv);
  x->aspect[1] = atom_getfloat(argv + 1);
}

t_pt fraction(t_zoomer *x, t_object *view, t_pt pt) {
  t_rect r{};
  jbox_get_rect_for_view(O(x), view, &r);
  return {r.width > 0 ? pt.x / r.width : 0, r.height > 0 ? pt.y / r.height : 0};
}

void zoomer_mousedown(t_zoomer *x, t_object *view, t_pt pt, t_atom_long) {
  x->grab = fraction(x, view, pt);
  std::copy(x->zoombox, x->zoombox + 4, x->grabbox);
}

// Dragging moves the rectangle, kept inside the miniature; the change is the user's, so it is told.
void zoomer_mousedrag(t_zoomer *x, t_object *view, t_pt pt, t_atom_long) {
  const t_pt f = fraction(x, view, pt);
  double v[4] = {x->grabbox[0] + f.x - x->grab.x, x->grabbox[1] + f.y - x->grab.y, x->grabbox[2],
                 x->grabbox[3]};
  v[0] = std::clamp(v[0], 0.0, std::max(0.0, 1 - v[2]));
  v[1] = std::clamp(v[1], 0.0, std::max(0.0, 1 - v[3]));
  t_atom av[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(av + i, v[i]);
  object_attr_setvalueof(O(x), s_zoombox, 4, av);
  jbox_redraw(&x->b);
}

void zoomer_paint(t_zoomer *x, t_object *view) {
  t_jgraphics *g = static_cast<t_jgraphics *>(patcherview_get_jgraphics(view));
  t_rect r;
  if (!g || jbox_get_rect_for_view(O(x), view, &r) != 0) return;
  t_jrgba fill = {1, 1, 1, 0.15}, edge = {1, 1, 1, 0.9};
  jgraphics_rectangle(g, x->zoombox[0] * r.width, x->zoombox[1] * r.height, x->zoombox[2] * r.width,
                      x->zoombox[3] * r.height);
  jgraphics_set_source_jrgba(g, &fill);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_jrgba(g, &edge);
  jgraphics_set_line_width(g, 1.5);
  jgraphics_stroke(g);
}

void zoomer_initclass() {
  t_class *c = class_new("zoomer", yol_method(zoomer_new), yol_method(zoomer_free), sizeof(t_zoomer), nullptr,
                         A_GIMME, 0);
  class_addmethod(c, yol_method(zoomer_list), "list", A_GIMME, 0);
  class_addmethod(c, yol_method(zoomer_aspect), "aspect", A_GIMME, 0);
  class_addmethod(c, yol_method(zoomer_mousedown), "mousedown", A_CANT, 0);
  class_addmethod(c, yol_method(zoomer_mousedrag), "mousedrag", A_CANT, 0);
  class_addmethod(c, yol_method(zoomer_paint), "paint", A_CANT, 0);
  class_addattr(c, attr_offset_array_new("zoombox", gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_zoomer, zoombox)));
  class_addattr(c, attr_offset_new("normalwidth", gensym("float64"), 0, nullptr, nullptr,
                                   offsetof(t_zoomer, normalwidth)));
  class_addattr(c, attr_offset_new("normalheight", gensym("float64"), 0, nullptr, nullptr,
                                   offsetof(t_zoomer, normalheight)));
  register_box(c);
  s_zoomer = c;
  s_zoombox = gensym("zoombox");
}

// ---- tab ----------------------------------------------------------------------------------------

constexpr long kMaxTabs = 256;

struct t_tab {
  t_jbox b;
  t_atom_long activetab;
  t_atom_long ntabs;
  t_symbol *tabs[kMaxTabs];
  t_atom_long mode, round;
  double spacing_x;
  t_jrgba textcolor, tabcolor, htextcolor, htabcolor, clicktextcolor, clicktabcolor, hovertextcolor,
      hovertabcolor;
  t_jrgba bgcolor[kMaxTabs];  // a tab's own background ("tab_bgcolor"), where hasbg says so
  char hasbg[kMaxTabs];
};

t_class *s_tab = nullptr;
t_symbol *s_activetab = nullptr;

void *tab_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  return new_box<t_tab>(s_tab, JBOX_NOOUTLINE | JBOX_FONTATTR, argc, argv, [](t_tab *x) {
    x->activetab = 0;
    x->textcolor = x->htextcolor = x->clicktextcolor = x->hovertextcolor = {1, 1, 1, 1};
    x->tabcolor = x->htabcolor = x->clicktabcolor = x->hovertabcolor = {0.28, 0.28, 0.28, 0.5};
  });
}

void tab_free(t_tab *x) {
  if (x->b.b_patcher) jbox_free(&x->b);
}

// Every change of the active tab goes through the attribute, so listeners hear of it.
void tab_select(t_tab *x, t_atom_long n) {
  object_attr_setlong(O(x), s_activetab, n);
  jbox_redraw(&x->b);
}

void tab_int(t_tab *x, t_atom_long n) { tab_select(x, n < 0 || n >= x->ntabs ? -1 : n); }

// A tab chosen by its name; a name that is no tab changes nothing.
void tab_symbol(t_tab *x, t_symbol *name) {
  for (t_atom_long i = 0; i < x->ntabs; ++i)
    if (x->tabs[i] == name) {
      tab_select(x, i);
      return;
    }
}

// "tab_bgcolor" tab red green blue [alpha]: the tab's own background when it is not the active one.
void tab_bgcolor(t_tab *x, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (argc < 4 || !argv) return;
  const t_atom_long i = atom_getlong(argv);
  if (i < 0 || i >= x->ntabs || i >= kMaxTabs) return;
  x->bgcolor[i] = {atom_getfloat(argv + 1), atom_getfloat(argv + 2), atom_getfloat(argv + 3),
                   argc > 4 ? atom_getfloat(argv + 4) : 1.0};
  x->hasbg[i] = 1;
  jbox_redraw(&x->b);
}

// The read-only "activetabname" (the empty symbol without an active tab) and "numtabs".
t_yol_err tab_get_activetabname(t_tab *x, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &alloc) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  const bool active = x->activetab >= 0 && x->activetab < x->ntabs && x->tabs[x->activetab];
  atom_setsym(*argv, active ? x->tabs[x->activetab] : gensym(""));
  return YOL_ERR_NONE;
}
t_yol_err tab_get_numtabs(t_tab *x, t_object *, t_atom_long *argc, t_atom **argv) {
  char alloc = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &alloc) != YOL_ERR_NONE) return YOL_ERR_GENERIC;
  atom_setlong(*argv, x->ntabs);
  return YOL_ERR_NONE;
}
void tab_next(t_tab *x) {
  if (x->ntabs > 0) tab_select(x, (x->activetab + 1) % x->ntabs);
}

// The tabs share the width in proportion to their names' lengths.
double tab_weight(t_tab *x, t_atom_long i) {
  return 2.0 + static_cast<double>(std::strlen(x->tabs[i] ? x->tabs[i]->s_name : ""));
}

t_atom_long tab_at(t_tab *x, double px, double width) {
  double total = 0;
  for (t_atom_long i = 0; i < x->ntabs; ++i) total += tab_weight(x, i);
  double left = 0;
  for (t_atom_long i = 0; i < x->ntabs && total > 0; ++i) {
    const double w = tab_weight(x, i) / total * width;
    if (px >= left && px < left + w) return i;
    left += w;
  }
  return -1;
}

void tab_mousedown(t_tab *x, t_object *view, t_pt pt, t_atom_long) {
  t_rect r{};
  if (jbox_get_rect_for_view(O(x), view, &r) != 0) return;
  const t_atom_long i = tab_at(x, pt.x, r.width);
  if (i >= 0) tab_select(x, i);
}

void tab_paint(t_tab *x, t_object *view) {
  t_jgraphics *g = static_cast<t_jgraphics *>(patcherview_get_jgraphics(view));
  t_rect r;
  if (!g || jbox_get_rect_for_view(O(x), view, &r) != 0 || x->ntabs <= 0) return;
  double total = 0;
  for (t_atom_long i = 0; i < x->ntabs; ++i) total += tab_weight(x, i);
  jgraphics_select_font_face(g, jbox_get_fontname(O(x))->s_name, JGRAPHICS_SLANT_NORMAL,
                             JGRAPHICS_WEIGHT_BOLD);
  jgraphics_set_font_size(g, jbox_get_fontsize(O(x)));
  double left = 0;
  for (t_atom_long i = 0; i < x->ntabs; ++i) {
    const double w = tab_weight(x, i) / total * r.width;
    const bool on = i == x->activetab;
    const double corner = static_cast<double>(x->round) / 2;
    jgraphics_rectangle_rounded(g, left + 1, 0, w - 2, r.height, corner, corner);
    jgraphics_set_source_jrgba(g, on ? &x->htabcolor : x->hasbg[i] ? &x->bgcolor[i] : &x->tabcolor);
    jgraphics_fill(g);
    if (x->tabs[i]) {
      double tw = 0, th = 0;
      jgraphics_text_measure(g, x->tabs[i]->s_name, &tw, &th);
      jgraphics_set_source_jrgba(g, on ? &x->htextcolor : &x->textcolor);
      jgraphics_move_to(g, left + (w - tw) / 2, (r.height + th) / 2 - th * 0.2);
      jgraphics_show_text(g, x->tabs[i]->s_name);
    }
    left += w;
  }
}

// The tab's colours; its "textcolor" is the inactive tabs' text, not the box's text colour.
void tab_addcolours(t_class *c) {
  struct Colour {
    const char *name;
    size_t offset;
  };
  const Colour colours[] = {
      {"textcolor", offsetof(t_tab, textcolor)},           {"tabcolor", offsetof(t_tab, tabcolor)},
      {"htextcolor", offsetof(t_tab, htextcolor)},         {"htabcolor", offsetof(t_tab, htabcolor)},
      {"clicktextcolor", offsetof(t_tab, clicktextcolor)}, {"clicktabcolor", offsetof(t_tab, clicktabcolor)},
      {"hovertextcolor", offsetof(t_tab, hovertextcolor)}, {"hovertabcolor", offsetof(t_tab, hovertabcolor)},
  };
  for (const Colour &k : colours)
    class_addattr(c, attr_offset_array_new(k.name, gensym("float64"), 4, 0, nullptr, nullptr, 0,
                                           static_cast<t_ptr_int>(k.offset)));
}

void tab_initclass() {
  t_class *c =
      class_new("tab", yol_method(tab_new), yol_method(tab_free), sizeof(t_tab), nullptr, A_GIMME, 0);
  class_addmethod(c, yol_method(tab_int), "int", A_LONG, 0);
  class_addmethod(c, yol_method(tab_int), "set", A_LONG, 0);
  class_addmethod(c, yol_method(tab_next), "next", 0);
  class_addmethod(c, yol_method(tab_symbol), "symbol", A_SYM, 0);
  class_addmethod(c, yol_method(tab_bgcolor), "tab_bgcolor", A_GIMME, 0);
  class_addattr(c, attribute_new("activetabname", gensym("symbol"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER,
                                 yol_method(tab_get_activetabname), nullptr));
  class_addattr(c, attribute_new("numtabs", gensym("long"), ATTR_SET_OPAQUE | ATTR_SET_OPAQUE_USER,
                                 yol_method(tab_get_numtabs), nullptr));
  class_addmethod(c, yol_method(tab_mousedown), "mousedown", A_CANT, 0);
  class_addmethod(c, yol_method(tab_paint), "paint", A_CANT, 0);
  class_addattr(
      c, attr_offset_new("activetab", gensym("long"), 0, nullptr, nullptr, offsetof(t_tab, activetab)));
  class_addattr(c, attr_offset_array_new("tabs", gensym("symbol"), kMaxTabs, 0, nullptr, nullptr,
                                         offsetof(t_tab, ntabs), offsetof(t_tab, tabs)));
  class_addattr(c, attr_offset_new("mode", gensym("long"), 0, nullptr, nullptr, offsetof(t_tab, mode)));
  class_addattr(c, attr_offset_new("round", gensym("long"), 0, nullptr, nullptr, offsetof(t_tab, round)));
  class_addattr(
      c, attr_offset_new("spacing_x", gensym("float64"), 0, nullptr, nullptr, offsetof(t_tab, spacing_x)));
  register_box(c, JBOX_FONTATTR, tab_addcolours);
  s_tab = c;
  s_activetab = gensym("activetab");
}

}  // namespace

t_object *paletteboxes_makepatcher(const t_rect &r, const char *title, const t_jrgba &c, bool scrolls) {
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title %s%s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @boxfadetime 0 "
      "@toolbarid \"\"",
      r.x, r.y, r.width, r.height, title, scrolls ? "" : " @enablehscroll 0 @enablevscroll 0", c.red, c.green,
      c.blue, c.alpha);
  if (!d) return nullptr;
  dictionary_appendlong(d, gensym("fileversion"), 1);
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(CLASS_NOBOX, gensym("jpatcher"), 1, &a));
  object_free(d);
  return patcher;
}

t_object *paletteboxes_make(t_object *patcher, t_dictionary *box) {
  if (!box) return nullptr;
  t_dictionary *wrapper = dictionary_new();
  if (!wrapper) {
    object_free(box);
    return nullptr;
  }
  dictionary_appenddictionary(wrapper, gensym("box"), reinterpret_cast<t_object *>(box));
  t_atom a, rv;
  atom_setobj(&a, wrapper);
  jpatcher_newobject(patcher, gensym("newobject"), 1, &a, &rv);
  object_free(wrapper);
  return static_cast<t_object *>(atom_getobj(&rv));
}

std::vector<t_atom> paletteboxes_plainatoms(t_atom_long argc, const t_atom *argv) {
  std::vector<t_atom> out;
  if (!argv || argc <= 0) return out;
  t_symbol *const string_class = gensym("string");
  for (const t_atom *a = argv; a < argv + argc; ++a) {
    if (a->a_type == A_LONG || a->a_type == A_FLOAT || a->a_type == A_SYM) {
      out.push_back(*a);
    } else if (a->a_type == A_OBJ && a->a_w.w_obj && object_classname(a->a_w.w_obj) == string_class) {
      const char *text = string_getptr(reinterpret_cast<t_string *>(a->a_w.w_obj));
      t_atom s;
      atom_setsym(&s, gensym(text ? text : ""));
      out.push_back(s);
    }
  }
  return out;
}

void paletteboxes_initclasses() {
  if (s_fpic) return;
  fpic_initclass();
  zoomer_initclass();
  tab_initclass();
}
