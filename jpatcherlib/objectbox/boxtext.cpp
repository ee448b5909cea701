// Box text and fonts: fitting a text box's width to its text or to a number of lines, keeping the
// relative width across font changes, scaling the font with the box, and the font setters.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "textmeasure.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_class.h"
#include "yol/ext_fontinfo.h"
#include "yol/ext_object.h"
#include "yol/jbox.h"
#include "yol/jobjectbox.h"
#include "yol/jpatcher.h"
#include "yol/jtextfield.h"

namespace {

// Sizes text boxes by asking the text field to lay its text out at trial widths and then storing
// the rectangle that fits. A font change through jbox_updatefont measures line count and relative
// width first, changes the font, and then restores both from those measurements. The attribute
// setters check their atoms and pass on to that function. The fit works on either the patching or
// the presentation rectangle, chosen by symbol. Two process-wide settings, held as atomics, scale
// fitted widths and turn the refit on font changes on or off.
std::atomic<double> s_fixwidthratio{1.0};
// When 0, a font change leaves the box's rectangles as they were.
std::atomic<t_atom_long> s_fixwidthonfontchange{1};

// The widest box, in pixels, that the search for a line count will try.
constexpr double kRelineMaxWidth = 1200.;
constexpr double kFixWidthMax = 600.;

struct Layout {
  double width = 0;
  double height = 0;
  t_atom_long lines = 0;
  double minwidth = 0;
  double minheight = 0;
};

// Any symbol other than "presentation_rect", null included, selects the patching rectangle, so
// callers may pass what they were given.
t_symbol *rect_sym(t_symbol *which) {
  static t_symbol *pres = gensym("presentation_rect");
  return which == pres ? pres : gensym("patching_rect");
}

Layout lay_out(t_jbox *box, double width, double height) {
  Layout l;
  l.width = width;
  l.height = height;
  // Width and height go in as the space offered and come back as the layout's own, which is why
  // both are seeded first.
  textfield_getlayoutinfo(box->b_textfield, 1, &l.width, &l.height, &l.lines, &l.minwidth, &l.minheight);
  return l;
}

void set_rect(t_jbox *box, t_symbol *which, double x, double y, double w, double h) {
  jbox_setrect(box, which, x, y, w, h);
}

void textchanged(t_jbox *box) { jbox_boxnotify(box, gensym("textchanged")); }

bool has_text(t_jbox *box) {
  const char *text = textfield_getptr(box->b_textfield);
  return text && text[0];
}

}  // namespace

YOL_BEGIN_C

double jbox_get_fixwidthratio(void) { return s_fixwidthratio.load(); }
void jbox_set_fixwidthratio(double ratio) {
  // Zero, negative, infinite and NaN ratios are dropped and the earlier setting stays.
  if (std::isfinite(ratio) && ratio > 0) s_fixwidthratio.store(ratio);
}
t_atom_long jbox_get_fixwidthonfontchange(void) { return s_fixwidthonfontchange.load(); }
void jbox_set_fixwidthonfontchange(t_atom_long on) { s_fixwidthonfontchange.store(on ? 1 : 0); }

// Changes the width until the text takes the given number of lines. With lines of 0 or less it
// only tries to bring a text that wraps onto two lines back to one, by offering 20% more width,
// such as 120 for a box of 100.
void jbox_reline(t_jbox *box, t_symbol *which, t_atom_long lines) {
  if (!box || !box->b_textfield) return;
  which = rect_sym(which);
  bool automatic = lines <= 0;
  if (automatic) lines = 1;
  t_rect r{};
  jbox_getrect(box, which, &r);
  double W = r.width;
  double H = r.height;
  Layout l = lay_out(box, W, H);
  H = std::max(H, l.minheight);
  // The count is already right, or there is no text to lay out. The box is then widened if the
  // layout needs it, but never narrowed.
  if (l.lines == lines || l.lines == 0) {
    if (W < l.width) set_rect(box, which, r.x, r.y, l.width, H);
    return;
  }
  if (automatic) {
    if (l.lines != 2) return;
    Layout wider = lay_out(box, 1.2 * W, H);
    // The extra width did not help, so the box keeps its size.
    if (wider.lines == 2) return;
    set_rect(box, which, r.x, r.y, wider.width, H);
    return;
  }
  // The first width, one pixel at a time from the laid-out width towards the wanted line count,
  // that gives that count. The count only falls as the width grows, so the widths are searched by
  // halves: a long text takes a few layouts, not one per pixel.
  const double step = lines < l.lines ? 1. : -1.;
  // Fewer lines need a wider box and more lines a narrower one, so step gives the direction from
  // here.
  const double start = std::max(l.width, l.minwidth);
  auto in_range = [&](double w) { return w >= l.minwidth && w <= kRelineMaxWidth; };
  t_atom_long last = 0;  // the widths tried are start + k * step, k = 0 .. last
  if (in_range(start + step)) {
    // The cast drops the fraction, and the two loops then correct for rounding. From a start of
    // 100.5, 1099 steps reach 1199.5, and one more would pass 1200.
    last = static_cast<t_atom_long>(step > 0 ? kRelineMaxWidth - start : start - l.minwidth);
    while (last > 1 && !in_range(start + last * step)) --last;
    while (in_range(start + (last + 1) * step)) ++last;
  }
  auto reached = [&](t_atom_long lines_at) { return step > 0 ? lines_at <= lines : lines_at >= lines; };
  // The upper bound last + 1 stands for "not found". With last at 1099 the search needs at most
  // eleven layouts.
  t_atom_long lo = 0, hi = last + 1;  // the first k whose layout reaches the count, or last + 1
  while (lo < hi) {
    const t_atom_long mid = lo + (hi - lo) / 2;
    if (reached(lay_out(box, start + mid * step, H).lines)) hi = mid;
    else lo = mid + 1;
  }
  if (lo <= last) {
    const double width = start + lo * step;
    Layout t = lay_out(box, width, H);
    // A count can be skipped, as when one more pixel takes the text from four lines to two, so the
    // width found may have passed the wanted count and must be checked for equality.
    if (t.lines == lines) {
      set_rect(box, which, r.x, r.y, width, t.height);
      textchanged(box);
      return;
    }
  }
  Layout t = lay_out(box, start + last * step, H);
  // No width gives the count, so the box keeps its present width, raised to the minimum if it was
  // below it.
  set_rect(box, which, r.x, r.y, std::max(W, l.minwidth), t.height);
  textchanged(box);
}

void jbox_fixwidth_rect(t_jbox *box, t_symbol *which, struct _patcherview *view) {
  if (!box || !box->b_textfield) return;
  which = rect_sym(which);
  t_rect r{};
  jbox_getrect(box, which, &r);
  // A box outside the presentation, whose presentation rectangle is empty, has nothing there to
  // fit.
  if (which == gensym("presentation_rect") && !box->b_presentation && !(r.width > 0 && r.height > 0)) return;
  if (!has_text(box)) return;
  double maxwidth = kFixWidthMax;
  if (view) {
    t_rect canvas{};
    object_method(view, gensym("getvisiblecanvasrect"), &canvas);
    // Stops the box 5 pixels short of the visible right edge: with a canvas from 0 to 500 and the
    // box at 300, the limit is 195.
    if (canvas.width > 0) maxwidth = std::min(kFixWidthMax, canvas.x + canvas.width - r.x - 5.);
  }
  Layout l = lay_out(box, maxwidth, r.height);
  double height = std::max(l.height, l.minheight);
  // The text gets 2 spare pixels, the inlets and outlets set a floor, and the ratio scales the
  // larger of the two. A text of 80 with a floor of 60 and a ratio of 1.5 gives 82 * 1.5 = 123.
  double width = std::max(l.width + 2., jbox_iowidth(box, view)) * jbox_get_fixwidthratio();
  set_rect(box, which, r.x, r.y, width, height);
  textchanged(box);
}

void jbox_bfixwidth(t_jbox *box, t_symbol *, t_atom_long argc, t_atom *argv) {
  if (!box || !box->b_textfield) return;
  struct _patcherview *view = nullptr;
  t_symbol *which = jbox_whichviewrect(box, argc, argv, &view);
  jbox_fixwidth_rect(box, which, view);
}

double jbox_iowidth(t_jbox *box, struct _patcherview *) {
  if (!box || !box->b_patcher) return 0;
  t_atom_long n = std::max(jbox_numinlets(box), jbox_numoutlets(box));
  if (n <= 0) return 0;
  double tw = box->b_patcher->p_inlettargetwidth;
  double inset = box->b_patcher->p_inletinset;
  // Gaps between targets are half a target wide. Three targets of 10 with an inset of 5 need 30 +
  // 10 + 10 = 50.
  return n * tw + 2. * inset + (n - 1) * tw / 2.;
}

// The ratio is the share of the box's width that the text takes: 90 in a box of 120 gives 0.75.
// Either output may be null, and both are left untouched when the box has no text field.
void jbox_measuretext(t_jbox *box, t_symbol *which, t_atom_long *lines, double *ratio) {
  if (!box || !box->b_textfield) return;
  t_rect r{};
  jbox_getrect(box, rect_sym(which), &r);
  Layout l = lay_out(box, r.width, r.height);
  if (lines) *lines = l.lines;
  if (ratio) *ratio = r.width > 0 ? l.width / r.width : 1.;
}

void jbox_fontfixwidth(t_jbox *box, t_symbol *which, t_atom_long lines, double ratio) {
  if (!box || !box->b_textfield) return;
  which = rect_sym(which);
  // The line count must be settled first, since it changes the rectangle and the layout width read
  // below.
  jbox_reline(box, which, lines);
  // The first test is written so that NaN fails it too; an empty text, with a ratio of 0, also
  // ends here.
  if (!(ratio > 0) || !std::isfinite(ratio)) return;
  t_rect r{};
  jbox_getrect(box, which, &r);
  Layout l = lay_out(box, r.width, r.height);
  // Undoes the division in jbox_measuretext: a text now 180 wide with a ratio of 0.75 gives 240.
  // Rounding up keeps the box from falling short of that width.
  set_rect(box, which, r.x, r.y, std::ceil(l.width / ratio), r.height);
}

void jbox_fontchanged(t_jbox *box) {
  if (!box) return;
  static t_symbol *const s_fontchanged = gensym("fontchanged");
  jbox_validaterects(box);
  jbox_boxnotify(box, s_fontchanged);
  jbox_redraw(box);
}

void jbox_updatefont(t_jbox *box, t_symbol *name, double size, t_atom_long face) {
  if (!box) return;
  static t_symbol *const s_measuretext = gensym("measuretext");
  // Looking for "measuretext" limits the refit to classes that have the text methods, which
  // jbox_textfield_addmethods adds.
  bool refit = jbox_get_fixwidthonfontchange() && box->b_textfield &&
               class_getmethod_object(object_class(box), s_measuretext);
  t_atom_long plines = 0, qlines = 0;
  double pratio = 1., qratio = 1.;
  bool pres = refit && box->b_presentation;
  if (refit) {
    // Must come before the font fields change, as the old layout can't be measured afterwards.
    jbox_measuretext(box, gensym("patching_rect"), &plines, &pratio);
    if (pres) jbox_measuretext(box, gensym("presentation_rect"), &qlines, &qratio);
  }
  if (name) box->b_fontname = name;
  box->b_fontsize = size;
  // Keeps the two low bits, 1 for bold and 2 for italic, so 3 is both.
  box->b_fontface = static_cast<t_uint8>(face & 3);
  if (refit) {
    jbox_fontfixwidth(box, gensym("patching_rect"), plines, pratio);
    if (pres) jbox_fontfixwidth(box, gensym("presentation_rect"), qlines, qratio);
  }
  jbox_fontchanged(box);
}

t_yol_err jbox_fontname_set(t_jbox *box, void *, t_atom_long argc, t_atom *argv) {
  if (!box || argc < 1 || !argv || atom_gettype(argv) != A_SYM) return -1;
  jbox_updatefont(box, atom_getsym(argv), box->b_fontsize, box->b_fontface);
  return 0;
}

t_yol_err jbox_fontface_set(t_jbox *box, void *, t_atom_long argc, t_atom *argv) {
  if (!box || argc < 1 || !argv) return -1;
  t_atom_long face = 0;
  switch (atom_gettype(argv)) {
    case A_LONG:
    case A_FLOAT:
      face = static_cast<t_atom_long>(atom_getlong(argv));
      break;
    case A_SYM: {
      t_symbol *s = atom_getsym(argv);
      // An unknown style name gives the plain face and is not an error.
      face = s == gensym("bold") ? 1 : s == gensym("italic") ? 2 : s == gensym("bold italic") ? 3 : 0;
      break;
    }
    default:
      return 0;  // other atoms are ignored
  }
  jbox_updatefont(box, box->b_fontname, box->b_fontsize, face);
  return 0;
}

t_yol_err jbox_fontsize_set(t_jbox *box, void *, t_atom_long argc, t_atom *argv) {
  if (!box || argc < 1 || !argv) return -1;
  if (atom_gettype(argv) != A_LONG && atom_gettype(argv) != A_FLOAT) return -1;
  double size = atom_getfloat(argv);
  // Has to precede the lower limit of 4, because std::max would let NaN through.
  if (!std::isfinite(size)) return -1;
  size = std::max(size, 4.);
  if (box->b_patcher && box->b_patcher->p_fileversion == 0) {
    // Sizes of the older formats counted the character height; today's count the line height.
    textmeasure::Font f{box->b_fontname, size, box->b_fontface};
    double ratio = textmeasure::height_to_charheight_ratio(f);
    // Applied after the limit. With a ratio of 1.2, a stored 12 becomes about 13.33.
    if (ratio > 0 && std::isfinite(ratio)) size = size * 1.333333333333 / ratio;
  }
  jbox_updatefont(box, box->b_fontname, size, box->b_fontface);
  return 0;
}

void jbox_bfont(t_jbox *box, short size, short fontnumber) {
  if (!box) return;
  t_symbol *name = fontinfo_getname(fontnumber);
  // An empty name or a size of 0 or less keeps the box's present value.
  if (name && name != gensym("")) box->b_fontname = name;
  if (size > 0) box->b_fontsize = size;
  // Sent as a message so that the box class's own "fontchanged" method runs; unlike
  // jbox_updatefont, this path does not refit the width.
  object_method(box, gensym("fontchanged"));
}

void jbox_setrect_scalefontsize(t_jbox *box, t_symbol *which, t_rect *rect) {
  if (!box || !rect) return;
  which = rect_sym(which);
  if (!box->b_textfield || box->b_growboth) {
    set_rect(box, which, rect->x, rect->y, rect->width, rect->height);
    return;
  }
  t_rect old{};
  jbox_getrect(box, which, &old);
  t_atom_long lines = 1;
  // The count is taken under the old font and rectangle, so that the last step can bring it back.
  jbox_measuretext(box, which, &lines, nullptr);
  // Scales the font with the height: 12 in a box going from 20 to 30 high becomes 18. Going
  // through the attribute may refit the box, so the requested rectangle is set after it.
  if (old.height > 0) object_attr_setfloat(box, gensym("fontsize"), box->b_fontsize * rect->height / old.height);
  set_rect(box, which, rect->x, rect->y, rect->width, rect->height);
  jbox_reline(box, which, lines);
}

void jbox_textfield_addmethods(t_class *c) {
  if (!c) return;
  class_addmethod(c, yol_method(jbox_reline), "reline", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_bfont), "bfont", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_fontchanged), "fontchanged", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_measuretext), "measuretext", A_CANT, 0);
  class_addmethod(c, yol_method(jbox_fontfixwidth), "fontfixwidth", A_CANT, 0);
}

YOL_END_C
