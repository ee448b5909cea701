/* The box class "textbutton" of the plug-in labelbutton: registration, attributes, modes and the
   value messages with their outputs. Drawing, label fitting and the mouse are in
   jtextbutton_draw.c. Value messages may come from any thread; redraws are only asked for. */
#include <stddef.h>
#include <string.h>

#include "jtextbutton.h"
#include "uibox.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_register.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpreset.h"

/* Atoms of a label read as a message that stay on the stack. */
#define JTEXTBUTTON_LABELATOMS 512

static t_class *s_jtextbutton_class;

static struct {
  t_symbol *setsymbol, *fontlink, *texton, *spacing_x, *spacing_y, *align, *truncate, *bgoncolor,
      *textoncolor, *bgoveroncolor, *textoveroncolor, *borderoncolor;
} s;

static t_object *as_object(t_jtextbutton *x) { return (t_object *)x; }

void jtextbutton_redraw(t_jtextbutton *x) { jbox_redraw(&x->j_box); }

/* ---- Output ------------------------------------------------------------------------------------ */

/* The label as a message out of the middle outlet: one symbol, or the message its text reads as. */
static void jtextbutton_outlet_symbol(t_jtextbutton *x, t_symbol *label) {
  if (!label) return;
  if (x->tosymbol) {
    outlet_anything(x->outlet_middle, label, 0, NULL);
    return;
  }
  /* Kept off the stack: an output may reach another button's within it. */
  static _Thread_local char token[ATOM_TOKEN_SIZE];
  char *text = label->s_name;
  const t_atom_long length = (t_atom_long)strlen(text);
  t_atom_long position = 0, count = 0;
  t_atom a;
  while (readatom(token, &text, &position, length, &a)) ++count;
  if (count == 0) return;
  t_atom local[JTEXTBUTTON_LABELATOMS];
  t_atom *av = atom_dynamic_start(local, JTEXTBUTTON_LABELATOMS, count);
  if (!av) return;
  t_atom_long n = 0;
  position = 0;
  while (n < count && readatom(token, &text, &position, length, av + n)) ++n;
  if (n == 1 && av[0].a_type == A_LONG)
    outlet_int(x->outlet_middle, av[0].a_w.w_long);
  else if (n == 1 && av[0].a_type == A_FLOAT)
    outlet_float(x->outlet_middle, av[0].a_w.w_float);
  else if (n > 1 && (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT))
    outlet_anything(x->outlet_middle, _sym_list, n, av);
  else if (n > 0 && av[0].a_type == A_SYM)
    outlet_anything(x->outlet_middle, av[0].a_w.w_sym, n - 1, av + 1);
  atom_dynamic_end(local, av);
}

static void jtextbutton_do_outlet(t_jtextbutton *x) {
  if (x->mode == JTEXTBUTTON_TOGGLE) {
    jtextbutton_outlet_symbol(x, x->state == 1 ? x->texton : x->text);
    outlet_int(x->outlet_left, x->state);
  } else {
    jtextbutton_outlet_symbol(x, x->text);
    outlet_bang(x->outlet_left);
  }
}

/* ---- Values ------------------------------------------------------------------------------------ */

static void jtextbutton_change(t_jtextbutton *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  object_attr_setvalueof(as_object(x), _sym_state, 1, &a);
  object_notify(x, _sym_modified, NULL);
  jtextbutton_redraw(x);
}

void jtextbutton_int(t_jtextbutton *x, t_atom_long n) {
  x->state = x->mode == JTEXTBUTTON_TOGGLE ? n != 0 : 0;
  jtextbutton_do_outlet(x);
  jtextbutton_change(x, x->state);
}

static void jtextbutton_float(t_jtextbutton *x, double f) { jtextbutton_int(x, uibox_float_to_long(f)); }

static void jtextbutton_bang(t_jtextbutton *x) {
  if (x->mode == JTEXTBUTTON_TOGGLE) {
    jtextbutton_change(x, 1 - x->state);
    jtextbutton_do_outlet(x);
    jtextbutton_redraw(x);
  } else {
    jtextbutton_do_outlet(x);
  }
}

static void jtextbutton_set(t_jtextbutton *x, t_atom_long n) {
  if (x->mode == JTEXTBUTTON_TOGGLE) {
    x->state = n != 0;
    jtextbutton_change(x, x->state);
  } else {
    x->state = 0;
    object_notify(x, _sym_modified, NULL);
  }
}

/* "symbol" and "setsymbol": a label chooses the state; only "symbol" outputs. */
static void jtextbutton_symbol(t_jtextbutton *x, t_symbol *sel, t_atom_long argc, t_atom *argv) {
  if (argc < 1 || !argv) {
    object_error(as_object(x), "missing argument for message %s", sel->s_name);
    return;
  }
  if (argc > 1 || argv[0].a_type != A_SYM) {
    object_error(as_object(x), "bad argument(s) for message %s", sel->s_name);
    return;
  }
  t_symbol *label = argv[0].a_w.w_sym;
  if (label == x->text)
    jtextbutton_change(x, 0);
  else if (label == x->texton)
    jtextbutton_change(x, 1);
  else
    return;
  if (sel != s.setsymbol) jtextbutton_do_outlet(x);
}

/* The legacy box palette colour as the background. */
static void jtextbutton_color(t_jtextbutton *x, t_atom_long n) {
  t_jrgba c = {0.75, 0.75, 0.75, 1.};
  if (n > 0) set_jrgba_from_boxcolor_index(n >= 16 ? 16 : n + 1, &c);
  t_atom av[4];
  atom_setfloat(av, c.red);
  atom_setfloat(av + 1, c.green);
  atom_setfloat(av + 2, c.blue);
  atom_setfloat(av + 3, c.alpha);
  object_attr_setvalueof(as_object(x), jps_bgcolor, 4, av);
  jtextbutton_redraw(x);
}

static t_yol_err jtextbutton_getvalueof(t_jtextbutton *x, t_atom_long *ac, t_atom **av) {
  t_atom *a = uibox_valueatom(ac, av);
  if (a) atom_setlong(a, x->mode != JTEXTBUTTON_BUTTON ? x->state : -1);
  return 0;
}

static t_yol_err jtextbutton_setvalueof(t_jtextbutton *x, t_atom_long ac, t_atom *av) {
  if (!ac || !av) return 0;
  const t_atom_long n = atom_getlong(av);
  t_atom mode;
  atom_setlong(&mode, n == -1 ? JTEXTBUTTON_BUTTON : JTEXTBUTTON_TOGGLE);
  object_attr_setvalueof(as_object(x), _sym_mode, 1, &mode);
  if (n != -1) jtextbutton_int(x, n);
  return 0;
}

static void jtextbutton_preset(t_jtextbutton *x) {
  if (x->mode == JTEXTBUTTON_BUTTON) return;
  preset_store("ossl", x, s_jtextbutton_class->c_sym, _sym_mode, (t_atom_long)1);
  preset_int(x, x->state);
}

static void jtextbutton_assist(t_jtextbutton *x, void *box, t_atom_long kind, t_atom_long index, char *text) {
  if (kind == UIBOX_ASSIST_INLET) {
    strcpy(text, "Messages in");
  } else if (index == 0) {
    strcpy(text, x->mode != JTEXTBUTTON_BUTTON ? "Int (0/1)"
                 : x->outputmode == 1          ? "Bang when Mouse Up"
                                               : "Bang when Mouse Down");
  } else if (index == 1) {
    strcpy(text, "Item Symbol");
  } else if (index == 2) {
    strcpy(text, "Idle Mouse");
  }
}

/* ---- Attributes --------------------------------------------------------------------------------- */

static t_yol_err jtextbutton_setattr_mode(t_jtextbutton *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->mode = atom_getlong(av);
  t_symbol *on[] = {s.texton,        s.bgoncolor,       s.textoncolor,
                    s.bgoveroncolor, s.textoveroncolor, s.borderoncolor};
  for (size_t i = 0; i < sizeof on / sizeof on[0]; ++i)
    object_attr_setdisabled(as_object(x), on[i], x->mode == JTEXTBUTTON_BUTTON);
  object_notify(x, _sym_modified, NULL);
  return 0;
}

static t_yol_err jtextbutton_setattr_fontlink(t_jtextbutton *x, t_object *attr, t_atom_long ac, t_atom *av) {
  if (ac < 1 || !av) return 0;
  x->fontlink = atom_getlong(av) != 0;
  object_attr_setdisabled(as_object(x), s.spacing_x, !x->fontlink);
  object_attr_setdisabled(as_object(x), s.spacing_y, !x->fontlink);
  object_attr_setdisabled(as_object(x), s.align, x->fontlink);
  object_attr_setdisabled(as_object(x), s.truncate, x->fontlink);
  x->j_box.b_growboth = !x->fontlink;
  x->j_box.b_nogrow = (t_uint8)x->fontlink;
  if (x->fontlink && x->align != 1) x->align = 1;
  return 0;
}

static t_yol_err jtextbutton_notify(t_jtextbutton *x, t_symbol *sn, t_symbol *msg, void *sender, void *data) {
  jbox_notify(&x->j_box, sn, msg, sender, data);
  if (msg != _sym_attr_modified || !data) return 0;
  uibox_copylegacycolor(as_object(x), msg, data);
  t_symbol *name = (t_symbol *)object_method(data, _sym_getname);
  if (!x->fontlink) return 0;
  if (name == jps_fontname || name == jps_fontsize || name == jps_fontface || name == s.fontlink ||
      name == _sym_text || name == s.texton || name == _sym_mode || name == s.spacing_x ||
      name == s.spacing_y) {
    t_jfont *font = uibox_createfont(as_object(x));
    jtextbutton_reset_text_length(x);
    jtextbutton_calcfontlink(x, font);
    jfont_destroy(font);
  }
  return 0;
}

/* ---- Life --------------------------------------------------------------------------------------- */

static void *jtextbutton_new(t_symbol *sn, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return NULL;
  t_jtextbutton *x = (t_jtextbutton *)object_alloc(s_jtextbutton_class);
  if (!x) return NULL;
  if (!uibox_boxnew(as_object(x), JBOX_DRAWFIRSTIN | JBOX_DRAWINLAST | JBOX_UNUSED3 | JBOX_GROWBOTH, argc, argv))
    return NULL;
  x->j_box.b_firstin = as_object(x);
  x->outlet_right = intout(x);
  x->outlet_middle = outlet_new(x, NULL);
  x->outlet_left = outlet_new(x, NULL);
  attr_dictionary_process(x, d);
  x->state = x->pressed = x->hover = 0;
  jbox_ready(&x->j_box);
  t_size size = {0., 0.};
  jbox_get_patching_size(as_object(x), &size);
  x->lastsize[0] = size.width;
  x->lastsize[1] = size.height;
  return x;
}

static void jtextbutton_free(t_jtextbutton *x) { jbox_free(&x->j_box); }

#define FIELD(f) offsetof(t_jtextbutton, f)
#define COLOR(n, f, d, l)                                                                          \
  {                                                                                                \
    .name = n, .type = UIBOX_RGBA, .offset = FIELD(f), .category = "Color", .label = l, .dflt = d, \
    .props = UIBOX_SAVE | UIBOX_PAINT                                                              \
  }
#define VALUE(n, t, f) .name = n, .type = t, .offset = FIELD(f), .category = "Value"
#define LOOK(n, t, f) .name = n, .type = t, .offset = FIELD(f), .category = "Appearance"
#define SAVEPAINT (UIBOX_SAVE | UIBOX_PAINT)

static const t_uibox_attr s_attrs[] = {
    COLOR("bgcolor", bgcolor, "0.75 .75 .75 1.", "Background Color (Off)"),
    COLOR("textcolor", textcolor, "0.15 0.15 0.15 1.", "Text Color (Off)"),
    COLOR("bgovercolor", bgovercolor, ".7 .7 .7 1.", "Background Color (Off Mouseover)"),
    COLOR("textovercolor", textovercolor, "0.1 0.1 0.1 1.", "Text Color (Off Mouseover)"),
    COLOR("bgoncolor", bgoncolor, ".55 .55 .55 1.", "Background Color (On)"),
    COLOR("textoncolor", textoncolor, "1. 1. 1. 1.", "Text Color (On)"),
    COLOR("bgoveroncolor", bgoveroncolor, ".5 .5 .5 1.", "Background Color (On Mouseover)"),
    COLOR("textoveroncolor", textoveroncolor, ".9 .9 .9 1.", "Text Color (On Mouseover)"),
    COLOR("bordercolor", bordercolor, ".6 .6 .6 1.", "Border Color (Off)"),
    COLOR("borderoncolor", borderoncolor, ".4 .4 .4 1.", "Border Color (On)"),
    {VALUE("mode", "long", mode), .dflt = "0", .label = "Mode", .style = "enumindex",
     .enumvals = "Button Toggle", .order = "1", .setter = (method)jtextbutton_setattr_mode,
     .props = SAVEPAINT},
    {VALUE("text", "symbol", text), .dflt = "Button", .label = "Text \"Off\" Label",
     .style = "text_onesymbol", .order = "2", .props = SAVEPAINT},
    {VALUE("texton", "symbol", texton), .dflt = "\"Button On\"", .label = "Text \"On\" Label",
     .style = "text_onesymbol", .order = "3", .props = SAVEPAINT},
    {VALUE("fontlink", "long", fontlink), .dflt = "0", .label = "Link Button Size to Font Size",
     .style = "onoff", .order = "4", .setter = (method)jtextbutton_setattr_fontlink, .props = SAVEPAINT},
    {VALUE("outputmode", "long", outputmode), .dflt = "1", .label = "Output Mode", .style = "enumindex",
     .enumvals = "\"Mouse down\" \"Mouse up\"", .order = "5", .props = SAVEPAINT},
    {VALUE("tosymbol", "long", tosymbol), .dflt = "1", .label = "Output as One Symbol", .style = "onoff",
     .order = "6", .props = UIBOX_SAVE},
    {VALUE("truncate", "long", truncate), .dflt = "1", .label = "Text Truncation", .style = "enumindex",
     .enumvals = "\"No truncation\" \"Truncate from the right\" \"Truncate from the middle\"", .order = "7",
     .props = SAVEPAINT},
    {VALUE("align", "long", align), .dflt = "1", .label = "Text Alignment", .style = "enumindex",
     .enumvals = "Left Center Right", .order = "8", .props = SAVEPAINT},
    {VALUE("spacing_x", "float64", spacing_x), .dflt = "4.", .label = "Horizontal Spacing",
     .props = SAVEPAINT},
    {VALUE("spacing_y", "float64", spacing_y), .dflt = "4.", .label = "Vertical Spacing", .props = SAVEPAINT},
    {VALUE("state", "long", state), .flags = ATTR_SET_OPAQUE_USER, .props = UIBOX_PAINT | UIBOX_INVISIBLE},
    {LOOK("border", "long", border), .dflt = "2", .label = "Border Thickness", .props = SAVEPAINT},
    {LOOK("rounded", "float64", rounded), .dflt = "14.", .label = "Round-ness of Box Corners",
     .props = SAVEPAINT},
    {LOOK("underline", "long", underline), .dflt = "0", .label = "Underline", .style = "onoff",
     .props = SAVEPAINT},
    {.name = "annotation_name",
     .type = "symbol",
     .offset = FIELD(annotation_name),
     .props = UIBOX_PAINT | UIBOX_INVISIBLE},
};

static const t_uibox_method s_methods[] = {
    {"paint", (method)jtextbutton_paint, A_CANT},
    {"notify", (method)jtextbutton_notify, A_CANT},
    {"color", (method)jtextbutton_color, A_LONG},
    {"mousedown", (method)jtextbutton_mousedown, A_CANT},
    {"mousedoubleclick", (method)jtextbutton_mousedoubleclick, A_CANT},
    {"mouseup", (method)jtextbutton_mouseup, A_CANT},
    {"mousemove", (method)jtextbutton_mousemove, A_CANT},
    {"mouseenter", (method)jtextbutton_mouseenter, A_CANT},
    {"mouseleave", (method)jtextbutton_mouseleave, A_CANT},
    {"mousedrag", (method)jtextbutton_mousedrag, A_CANT},
    {"getdrawparams", (method)jtextbutton_getdrawparams, A_CANT},
    {"bang", (method)jtextbutton_bang, A_NOTHING},
    {"int", (method)jtextbutton_int, A_LONG},
    {"float", (method)jtextbutton_float, A_FLOAT},
    {"set", (method)jtextbutton_set, A_LONG},
    {"symbol", (method)jtextbutton_symbol, A_GIMME},
    {"setsymbol", (method)jtextbutton_symbol, A_GIMME},
    {"getvalueof", (method)jtextbutton_getvalueof, A_CANT},
    {"setvalueof", (method)jtextbutton_setvalueof, A_CANT},
    {"preset", (method)jtextbutton_preset, A_NOTHING},
    {"assist", (method)jtextbutton_assist, A_CANT},
};

static void jtextbutton_symbols(void) {
  s.setsymbol = gensym("setsymbol");
  s.fontlink = gensym("fontlink");
  s.texton = gensym("texton");
  s.spacing_x = gensym("spacing_x");
  s.spacing_y = gensym("spacing_y");
  s.align = gensym("align");
  s.truncate = gensym("truncate");
  s.bgoncolor = gensym("bgoncolor");
  s.textoncolor = gensym("textoncolor");
  s.bgoveroncolor = gensym("bgoveroncolor");
  s.textoveroncolor = gensym("textoveroncolor");
  s.borderoncolor = gensym("borderoncolor");
}

static void jtextbutton_initclass(void) {
  jtextbutton_symbols();
  t_class *c = uibox_class_new("textbutton", (method)jtextbutton_new, (method)jtextbutton_free,
                               sizeof(t_jtextbutton), JBOX_COLOR | JBOX_FONTATTR);
  uibox_addattrs(c, s_attrs, UIBOX_COUNT(s_attrs));
  uibox_clip(c, "mode", 0, 2, 1, 1);
  uibox_clip(c, "truncate", 0, 2, 1, 1);
  uibox_clip(c, "align", 0, 2, 1, 1);
  uibox_clip(c, "border", 0, 0, 1, 0);
  uibox_clip(c, "rounded", 0, 0, 1, 0);
  uibox_hidecolor(c);
  uibox_addmethods(c, s_methods, UIBOX_COUNT(s_methods));
  uibox_undocumented(c, "color");
  uibox_register(c, "0. 0. 100. 20.", &s_jtextbutton_class);
}

__attribute__((visibility("default"))) int labelbutton_main(void *bundle) __asm__("main");

int labelbutton_main(void *bundle) {
  (void)bundle;
  common_symbols_init();
  jpatcher_syms_init();
  jtextbutton_initclass();
  return 0;
}
