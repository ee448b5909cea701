// The message-driven drawing object: a table of drawing messages, each mapped (in relative mode)
// and handed to its graphics-layer call on the object's context, and the messages that answer.
#include "yol/mgraphics.h"

#include <cstddef>
#include <type_traits>
#include <vector>

#include "yol/ext_atom.h"
#include "yol/ext_atomarray.h"
#include "yol/ext_attr.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"
#include "yol/jbox.h"

namespace {

// Turns drawing messages into calls on a graphics context that the client lends to the object. At
// class set-up each drawing name goes into one shared table and is bound to one handler, which
// finds the row by the message's symbol, reads the numbers, maps them to pixels in relative mode
// and makes the call. The messages that answer have handlers of their own: they map points to
// pixels on the way in and back again on the way out. Both routes read the context, the size and
// the relative flag from the object at each message, so a client sets these before it draws.
constexpr int kMaxArgs = 6;

// How an argument maps from relative form in relative mode: X a horizontal position, Y a
// vertical position, S a length, '-' unchanged.
using t_conversion = const char *;

// One table message: its call (of kind void (t_jgraphics *, double x argc), kept as a plain
// function pointer and called back through its own kind), its count of arguments, how relative
// mode maps them (null: not at all) and whether it adds a rectangle-type shape.
struct t_jgraphics_method_info {
  // Compared by address when a message arrives, which works because gensym gives one symbol for
  // each name.
  t_symbol *name;
  // The true parameter list is lost here, so argc is the only record of it; a wrong count would
  // make the call through the wrong kind, which is undefined behaviour.
  void (*drawfn)();
  // The pointer is kept as given and not copied, so the string must live as long as the table; the
  // literals in add_table do.
  t_conversion conversion;
  t_atom_long argc;
  // Shapes marked here are filled at once when "autofill" is on; for the others the attribute has
  // no effect.
  bool isrect;
};

// Null until the class is registered; it also serves as the flag that set-up has been done.
t_class *s_mgraphics_class = nullptr;
t_symbol *s_atomarray = nullptr;

std::vector<t_jgraphics_method_info> &methods() {
  // Leaving the list on the heap means no destructor runs at exit, so a late message can still
  // search it.
  static auto *list = new std::vector<t_jgraphics_method_info>;  // made once, never freed
  return *list;
}

t_jgraphics *context(t_mgraphics *x) { return reinterpret_cast<t_jgraphics *>(x->jgraphics); }

// ---- Relative coordinates -------------------------------------------------------------------------------

// The mapping between relative form and pixels for the size. A width or height of 0 has no
// relative form: everything maps to 0.
struct Relative {
  double w, h;
  // Guards the divisions by w and h in the back mappings, which would otherwise give infinities or
  // NaN.
  bool none() const { return w == 0 || h == 0; }
  // Half the height is one unit on both axes, so shapes keep their proportions. For a size of 200
  // by 100, x(-2) is 0, x(0) is 100 and x(2) is 200.
  double x(double v) const { return none() ? 0 : (h * v + w) / 2; }
  // The axis is flipped: with a height of 100, 1 maps to 0, 0 to 50 and -1 to 100.
  double y(double v) const { return none() ? 0 : (1 - v) * h / 2; }
  // A length is scaled but neither shifted nor flipped, so a positive vertical offset goes down in
  // pixels while a greater Y position lies higher.
  double s(double v) const { return none() ? 0 : v * h / 2; }
  // The inverse of x: for 200 by 100, pixel 150 gives 2 * 2 * 150 / 200 - 2 = 1, and x(1) is 150
  // again.
  double back_x(double v) const { return none() ? 0 : 2 * (w / h) * v / w - w / h; }
  double back_y(double v) const { return none() ? 0 : 1 - 2 * v / h; }
};

Relative relative(const t_mgraphics *x) {
  return {static_cast<double>(x->size[0]), static_cast<double>(x->size[1])};
}

// Rewrites the arguments in place, pairing each with the letter at the same index. It stops at the
// end of the string or at n, so a string shorter than the argument list leaves the remaining
// numbers as they were.
void to_pixels(const t_mgraphics *x, t_conversion conversion, double *args, t_atom_long n) {
  const Relative r = relative(x);
  for (t_atom_long i = 0; i < n && conversion[i]; ++i) {
    switch (conversion[i]) {
      case 'X':
        args[i] = r.x(args[i]);
        break;
      case 'Y':
        args[i] = r.y(args[i]);
        break;
      case 'S':
        args[i] = r.s(args[i]);
        break;
      default:
        break;
    }
  }
}

// ---- The table ------------------------------------------------------------------------------------------

void call(void (*fn)(), t_jgraphics *g, const double *a, t_atom_long n) {
  // The count picks the function type to cast back to, and it must be the type the function had
  // when it was registered. A new count needs a case here as well as a larger kMaxArgs, since the
  // default draws nothing.
  switch (n) {
    case 0:
      return reinterpret_cast<void (*)(t_jgraphics *)>(fn)(g);
    case 1:
      return reinterpret_cast<void (*)(t_jgraphics *, double)>(fn)(g, a[0]);
    case 2:
      return reinterpret_cast<void (*)(t_jgraphics *, double, double)>(fn)(g, a[0], a[1]);
    case 3:
      return reinterpret_cast<void (*)(t_jgraphics *, double, double, double)>(fn)(g, a[0], a[1], a[2]);
    case 4:
      return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double)>(fn)(g, a[0], a[1],
                                                                                           a[2], a[3]);
    case 5:
      return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double)>(fn)(
          g, a[0], a[1], a[2], a[3], a[4]);
    case 6:
      return reinterpret_cast<void (*)(t_jgraphics *, double, double, double, double, double, double)>(fn)(
          g, a[0], a[1], a[2], a[3], a[4], a[5]);
    default:
      return;
  }
}

// The one handler behind all table messages; the symbol s tells which was sent. In relative mode
// at 200 by 100, "rectangle" -1 1 2 2 becomes x 50, y 0, width 100, height 100 before the call. A
// message with too few numbers, or without a context, posts an error and draws nothing.
void dispatch(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv) {
  const t_jgraphics_method_info *info = nullptr;
  for (const t_jgraphics_method_info &m : methods())
    if (m.name == s) {
      info = &m;
      break;
    }
  if (!info) return;
  if (info->argc > argc) {
    error("mgraphics: not enough arguments for %s", s->s_name);
    return;
  }
  t_jgraphics *g = context(x);
  if (!g) {
    error("mgraphics: no jgraphics context");
    return;
  }
  double args[kMaxArgs] = {};
  // Reads only as many atoms as the call takes; the check above guarantees they exist, and
  // kMaxArgs bounds the array.
  for (t_atom_long i = 0; i < info->argc; ++i) args[i] = atom_getfloat(argv + i);  // further ones ignored
  if (info->conversion && x->relative_coords) to_pixels(x, info->conversion, args, info->argc);
  call(info->drawfn, g, args, info->argc);
  // The fill comes after the shape has been added, as it acts on the context's current path.
  if (info->isrect && x->autofill) jgraphics_fill(g);
}

// The parameter pack is deduced from the function itself, so the stored count cannot disagree with
// its signature. The assertion rejects at compile time a function with more than kMaxArgs numbers
// or with a parameter that isn't a double, which call could not handle.
template <class... D>
void mgraphics_add_jgraphics_method(t_class *c, const char *name, void (*fn)(t_jgraphics *, D...),
                                    t_conversion conversion, bool isrect = false) {
  static_assert(sizeof...(D) <= kMaxArgs && (std::is_same_v<D, double> && ...));
  methods().push_back({gensym(name), reinterpret_cast<void (*)()>(fn), conversion,
                       static_cast<t_atom_long>(sizeof...(D)), isrect});
  // The class knows just the name and the shared handler; the row pushed above is what links the
  // name to its function.
  class_addmethod(c, yol_method(dispatch), name, A_GIMME, 0);
}

// Appends without looking for duplicates, so it must run once; mgraphics_initclass sees to that.
// Each conversion string has one letter per number: "XYS--" for "arc" maps the centre and radius
// and leaves the two angles alone. A null conversion suits calls whose numbers are not distances,
// such as colours, scale factors and angles.
void add_table(t_class *c) {
  mgraphics_add_jgraphics_method(c, "new_path", jgraphics_new_path, nullptr);
  mgraphics_add_jgraphics_method(c, "close_path", jgraphics_close_path, nullptr);
  mgraphics_add_jgraphics_method(c, "path_roundcorners", jgraphics_path_roundcorners, "S");
  mgraphics_add_jgraphics_method(c, "arc", jgraphics_arc, "XYS--");
  mgraphics_add_jgraphics_method(c, "ovalarc", jgraphics_ovalarc, "XYSS--");
  mgraphics_add_jgraphics_method(c, "arc_negative", jgraphics_arc_negative, "XYS--");
  mgraphics_add_jgraphics_method(c, "curve_to", jgraphics_curve_to, "XYXYXY");
  mgraphics_add_jgraphics_method(c, "rel_curve_to", jgraphics_rel_curve_to, "SSSSSS");
  mgraphics_add_jgraphics_method(c, "line_to", jgraphics_line_to, "XY");
  mgraphics_add_jgraphics_method(c, "rel_line_to", jgraphics_rel_line_to, "SS");
  mgraphics_add_jgraphics_method(c, "move_to", jgraphics_move_to, "XY");
  mgraphics_add_jgraphics_method(c, "rel_move_to", jgraphics_rel_move_to, "SS");
  mgraphics_add_jgraphics_method(c, "rectangle", jgraphics_rectangle, "XYSS", true);
  mgraphics_add_jgraphics_method(c, "oval", jgraphics_oval, "XYSS", true);
  mgraphics_add_jgraphics_method(c, "rectangle_rounded", jgraphics_rectangle_rounded, "XYSSSS", true);
  mgraphics_add_jgraphics_method(c, "ellipse", jgraphics_ellipse, "XYSS", true);
  mgraphics_add_jgraphics_method(c, "translate", jgraphics_translate, "SS");
  mgraphics_add_jgraphics_method(c, "scale", jgraphics_scale, nullptr);
  mgraphics_add_jgraphics_method(c, "rotate", jgraphics_rotate, nullptr);
  mgraphics_add_jgraphics_method(c, "save", jgraphics_save, nullptr);
  mgraphics_add_jgraphics_method(c, "restore", jgraphics_restore, nullptr);
  mgraphics_add_jgraphics_method(c, "push_group", jgraphics_push_group, nullptr);
  mgraphics_add_jgraphics_method(c, "pop_group_to_source", jgraphics_pop_group_to_source, nullptr);
  mgraphics_add_jgraphics_method(c, "set_source_rgba", jgraphics_set_source_rgba, nullptr);
  mgraphics_add_jgraphics_method(c, "set_source_rgb", jgraphics_set_source_rgb, nullptr);
  mgraphics_add_jgraphics_method(c, "scale_source_rgba", jgraphics_scale_source_rgba, nullptr);
  mgraphics_add_jgraphics_method(c, "translate_source_rgba", jgraphics_translate_source_rgba, nullptr);
  mgraphics_add_jgraphics_method(c, "set_line_width", jgraphics_set_line_width, "S");
  mgraphics_add_jgraphics_method(c, "fill", jgraphics_fill, nullptr);
  mgraphics_add_jgraphics_method(c, "fill_preserve", jgraphics_fill_preserve, nullptr);
  mgraphics_add_jgraphics_method(c, "paint", jgraphics_paint, nullptr);
  mgraphics_add_jgraphics_method(c, "paint_with_alpha", jgraphics_paint_with_alpha, nullptr);
  mgraphics_add_jgraphics_method(c, "stroke", jgraphics_stroke, nullptr);
  mgraphics_add_jgraphics_method(c, "stroke_preserve", jgraphics_stroke_preserve, nullptr);
}

// ---- Messages that answer ---------------------------------------------------------------------------------

// A new "atomarray" of the numbers, into the result atom when there is one.
void answer_floats(t_atom *rv, std::initializer_list<double> values) {
  // Returning before the array is made means that no object is left without a holder when the
  // sender wants no result.
  if (!rv) return;
  std::vector<t_atom> atoms(values.size());
  size_t i = 0;
  for (double v : values) atom_setfloat(&atoms[i++], v);
  auto *array = static_cast<t_object *>(
      object_new(CLASS_NOBOX, s_atomarray, static_cast<t_atom_long>(atoms.size()), atoms.data()));
  // The array is handed over through the atom; nothing here keeps a pointer to it or frees it.
  atom_setobj(rv, array);
}

// The point of the message's first two numbers in pixels; false (posting why) when there are fewer.
bool point_arg(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv, double *px, double *py) {
  // The outputs are not written on this path, so callers must return before using them.
  if (argc < 2) {
    error("mgraphics: %s needs x and y args", s->s_name);
    return false;
  }
  *px = atom_getfloat(argv);
  *py = atom_getfloat(argv + 1);
  if (x->relative_coords) {
    const Relative r = relative(x);
    *px = r.x(*px);
    *py = r.y(*py);
  }
  return true;
}

// Takes pixels and answers in the client's own coordinates, so a point read from one message can
// be sent back in another.
void answer_point(t_mgraphics *x, t_atom *rv, double px, double py) {
  if (x->relative_coords) {
    const Relative r = relative(x);
    px = r.back_x(px);
    py = r.back_y(py);
  }
  answer_floats(rv, {px, py});
}

t_yol_err get_current_point(t_mgraphics *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  t_jgraphics *g = context(x);
  if (!g) return YOL_ERR_GENERIC;
  double px = 0, py = 0;
  jgraphics_get_current_point(g, &px, &py);
  answer_point(x, rv, px, py);
  return YOL_ERR_NONE;
}

// Shared by the two transform messages. The point goes from relative form to pixels, through the
// context's transform in place, then back to relative form, so the transform itself works in
// pixels throughout.
t_yol_err transform_point(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv,
                          void (*transform)(t_jgraphics *, double *, double *)) {
  double px, py;
  if (!point_arg(x, s, argc, argv, &px, &py)) return YOL_ERR_GENERIC;
  t_jgraphics *g = context(x);
  if (!g) return YOL_ERR_GENERIC;
  transform(g, &px, &py);
  answer_point(x, rv, px, py);
  return YOL_ERR_NONE;
}

t_yol_err user_to_device(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  return transform_point(x, s, argc, argv, rv, jgraphics_user_to_device);
}

t_yol_err device_to_user(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  return transform_point(x, s, argc, argv, rv, jgraphics_device_to_user);
}

t_yol_err in_fill(t_mgraphics *x, t_symbol *s, t_atom_long argc, t_atom *argv, t_atom *rv) {
  double px, py;
  if (!point_arg(x, s, argc, argv, &px, &py)) return YOL_ERR_GENERIC;
  t_jgraphics *g = context(x);
  if (!g) return YOL_ERR_GENERIC;
  const t_atom_long inside = jgraphics_in_fill(g, px, py);
  // The test is made even when there is no result atom, and its answer is a plain long that needs
  // no mapping back.
  if (rv) atom_setlong(rv, inside);
  return YOL_ERR_NONE;
}

t_yol_err fill_extents(t_mgraphics *x, t_symbol *, t_atom_long, t_atom *, t_atom *rv) {
  t_jgraphics *g = context(x);
  if (!g) return YOL_ERR_GENERIC;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  jgraphics_fill_extents(g, &x1, &y1, &x2, &y2);
  if (x->relative_coords) {
    const Relative r = relative(x);
    // The vertical flip reverses the order of y values: at height 100, pixel rows 25 and 75 become
    // 0.5 and -0.5.
    x1 = r.back_x(x1), y1 = r.back_y(y1), x2 = r.back_x(x2), y2 = r.back_y(y2);
  }
  answer_floats(rv, {x1, y1, x2, y2});
  return YOL_ERR_NONE;
}

void init(t_mgraphics *x) {
  x->autopaint = 1;
  x->autosketch = 0;
}

void redraw(t_mgraphics *x) {
  // An object made without a box argument has nothing to redraw, and the message is then ignored.
  if (x->box) jbox_redraw(reinterpret_cast<t_jbox *>(x->box));
}

void *mgraphics_new(t_symbol *, t_atom_long argc, t_atom *argv) {
  // Covers a direct call before start-up has made the class, as object_alloc needs it.
  if (!s_mgraphics_class) mgraphics_initclass();
  auto *x = static_cast<t_mgraphics *>(object_alloc(s_mgraphics_class));
  if (!x) return nullptr;
  x->autosketch = 1;
  // The first argument is expected to be an atom holding the box; it is stored without being taken
  // over, and with no arguments the field is null.
  x->box = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  return x;
}

void mgraphics_free(t_mgraphics *) {}  // it owns nothing

// With no accessor functions given, the attribute reads and writes the long at this offset in the
// object, so the field must be a t_atom_long inside t_mgraphics.
void add_long(t_class *c, const char *name, size_t offset) {
  class_addattr(c,
                attr_offset_new(name, gensym("long"), 0, nullptr, nullptr, static_cast<t_ptr_int>(offset)));
}

}  // namespace

YOL_BEGIN_C

void mgraphics_initclass(void) {
  // Makes repeated calls harmless; a second pass would also add every table row again.
  if (s_mgraphics_class) return;
  t_class *c = class_new("mgraphics", yol_method(mgraphics_new), yol_method(mgraphics_free),
                         sizeof(t_mgraphics), nullptr, A_GIMME, 0);
  class_obexoffset_set(c, offsetof(t_mgraphics, obex));
  add_long(c, "autosketch", offsetof(t_mgraphics, autosketch));
  add_long(c, "autopaint", offsetof(t_mgraphics, autopaint));
  add_long(c, "autofill", offsetof(t_mgraphics, autofill));
  add_long(c, "relative_coords", offsetof(t_mgraphics, relative_coords));
  class_addattr(c, attr_offset_new("jgraphics", gensym("object"), 0, nullptr, nullptr,
                                   offsetof(t_mgraphics, jgraphics)));
  // Both numbers form one attribute over the two adjacent longs, width first, the order in which
  // relative() reads them.
  class_addattr(c, attr_offset_array_new("size", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                         offsetof(t_mgraphics, size)));
  class_addmethod(c, yol_method(init), "init", 0);
  add_table(c);
  // A_GIMMEBACK handlers receive a result atom after the arguments, unlike the A_GIMME ones that
  // add_table registers.
  class_addmethod(c, yol_method(get_current_point), "get_current_point", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(user_to_device), "user_to_device", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(device_to_user), "device_to_user", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(in_fill), "in_fill", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(fill_extents), "fill_extents", A_GIMMEBACK, 0);
  class_addmethod(c, yol_method(redraw), "redraw", 0);
  class_register(CLASS_NOBOX, c);
  s_mgraphics_class = c;
  s_atomarray = gensym("atomarray");
}

YOL_END_C
