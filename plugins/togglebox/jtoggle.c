/* The box class "toggle" of the plug-in togglebox. The box layer fills and frames the box from the
   drawing parameters; the toggle draws only its X. The state goes out, then "modified" goes to the
   listeners, then the box is marked for redrawing: everything downstream runs first. Value messages
   may come from any thread; they only mark the box, which the main thread repaints. */
#include <stddef.h>
#include <string.h>

#include "jtoggle.h"
#include "uibox.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_object.h"
#include "yol/ext_outlet.h"
#include "yol/ext_register.h"
#include "yol/ext_sysmem.h"
#include "yol/jpatcher_api.h"
#include "yol/jpreset.h"
#include "yol/jvalues.h"

/* Keeps one number per box and shows it as an X whenever it is not zero. Bang, float, mouse clicks
   and value recall all funnel into jtoggle_int, which stores, sends, notifies and then decides
   about repainting; "set" stores without sending. Painting reads the stored state and colours back
   later, so a handler has to store before it marks the box. The class pointer below is filled in
   at load time and needed by every jtoggle_new. */
static t_class *s_jtoggle_class;

static t_object *as_object(t_jtoggle *x) { return (t_object *)x; }

/* The number is kept as it came: 5 is stored and sent as 5, not as 1. */
static void jtoggle_int(t_jtoggle *x, t_atom_long n) {
  x->state = n;
  outlet_int(x->outlet, n);
  object_notify(x, _sym_modified, NULL);
  /* Compares the field, not n, because the outlet may lead back here. If sending 1 makes the patch
     return 5, the inner call leaves state and laststate at 5 and marks the box, and the outer call
     then finds them equal. */
  if (x->state != x->laststate) {
    x->laststate = x->state;
    jbox_redraw(&x->j_box);
  }
}

/* Any nonzero state, such as 5 or -3, turns to 0, and 0 turns to 1. */
static void jtoggle_bang(t_jtoggle *x) { jtoggle_int(x, x->state == 0); }

static void jtoggle_mousedown(t_jtoggle *x, t_object *view, t_pt pt, t_atom_long modifiers) {
  jtoggle_int(x, x->state == 0);
}

static void jtoggle_float(t_jtoggle *x, double f) { jtoggle_int(x, uibox_float_to_long(f)); }

/* Nothing goes to the outlet, so a patch can feed a value back without a loop. */
static void jtoggle_set(t_jtoggle *x, t_atom_long n) {
  x->state = n;
  object_notify(x, _sym_modified, NULL);
  jbox_redraw(&x->j_box);
}

static void jtoggle_preset(t_jtoggle *x) { preset_int(x, x->state); }

static t_yol_err jtoggle_getvalueof(t_jtoggle *x, t_atom_long *ac, t_atom **av) {
  if (!ac || !av) return 0;
  /* An array handed in with a nonzero count is reused; otherwise one atom is allocated, which the
     caller then has to free. */
  if (*ac == 0 || !*av) {
    *av = (t_atom *)sysmem_newptr(sizeof(t_atom));
    /* Failure shows only in the zero count, as the return value is 0 either way. */
    if (!*av) {
      *ac = 0;
      return 0;
    }
  }
  *ac = 1;
  atom_setlong(*av, x->state);
  return 0;
}

/* Only the first atom counts. Going through jtoggle_int means a recalled value is also sent out;
   an empty value changes nothing. */
static t_yol_err jtoggle_setvalueof(t_jtoggle *x, t_atom_long ac, t_atom *av) {
  if (ac && av) jtoggle_int(x, atom_getlong(av));
  return 0;
}

static void jtoggle_assist(t_jtoggle *x, void *box, t_atom_long kind, t_atom_long index, char *text) {
  if (index != 0) return;
  strcpy(text, kind == UIBOX_ASSIST_INLET ? "int Sets Toggle, bang Reverses It"
                                          : "Output 1 or 0 When Toggle Is Set");
}

static t_yol_err jtoggle_notify(t_jtoggle *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  if (sender == x) uibox_copylegacycolor(as_object(x), msg, data);
  return jbox_notify(&x->j_box, s, msg, sender, data);
}

/* Older patcher files give a toggle left, top and size. */
static t_yol_err jtoggle_stdargs(t_dictionary *d, t_symbol *s, t_atom_long argc, t_atom *argv) {
  /* With fewer than three arguments the dictionary keeps the rectangle it has. Arguments 10 20 15
     give a box at 10, 20 that is 15 wide and 15 high. */
  if (!d || argc < 3 || !argv) return 0;
  const t_atom_long size = atom_getlong(argv + 2);
  const t_rect r = {(double)atom_getlong(argv), (double)atom_getlong(argv + 1), (double)size, (double)size};
  dictionary_appendtrect(d, jps_patching_rect, &r);
  return 0;
}

static void jtoggle_paint(t_jtoggle *x, t_object *view) {
  t_jgraphics *g = (t_jgraphics *)patcherview_get_jgraphics(view);
  t_rect r;
  if (!g || jbox_get_rect_for_view(as_object(x), view, &r) != 0 || x->state == 0) return;
  jgraphics_set_source_jrgba(g, &x->checkedcolor);
  jgraphics_set_line_width(g, 1.);
  jgraphics_set_line_cap(g, JGRAPHICS_LINE_CAP_SQUARE);
  /* Coordinates are relative to the box, so only the width and height of r matter. In a 20 by 20
     box the strokes run from 4, 4 to 16, 16 and from 16, 4 to 4, 16. */
  jgraphics_move_to(g, 4., 4.);
  jgraphics_line_to(g, r.width - 4., r.height - 4.);
  jgraphics_stroke(g);
  jgraphics_move_to(g, r.width - 4., 4.);
  jgraphics_line_to(g, 4., r.height - 4.);
  jgraphics_stroke(g);
}

static void jtoggle_getdrawparams(t_jtoggle *x, t_object *view, t_jboxdrawparams *params) {
  params->d_cornersize = 4.f;
  params->d_borderthickness = 2.f;
  params->d_bordercolor = x->bordercolor;
  params->d_boxfillcolor = x->bgcolor;
}

static void *jtoggle_new(t_symbol *s, t_atom_long argc, t_atom *argv) {
  t_dictionary *d = object_dictionaryarg(argc, argv);
  if (!d) return NULL;
  t_jtoggle *x = (t_jtoggle *)object_alloc(s_jtoggle_class);
  if (!x) return NULL;
  x->laststate = JTOGGLE_NOSTATE;
  if (!uibox_boxnew(as_object(x), JBOX_DRAWFIRSTIN | JBOX_UNUSED3 | JBOX_GROWY | JBOX_FILLBACKGROUND | JBOX_FONTATTR,
                    argc, argv))
    return NULL;
  x->outlet = intout(x);
  x->j_box.b_firstin = as_object(x);
  /* Saved attributes go in once the box is set up, and before jbox_ready completes it. */
  attr_dictionary_process(x, d);
  jbox_ready(&x->j_box);
  return x;
}

static void jtoggle_free(t_jtoggle *x) { jbox_free(&x->j_box); }

#define FIELD(f) offsetof(t_jtoggle, f)

/* The colours carry UIBOX_SAVE; state does not. */
static const t_uibox_attr s_attrs[] = {
    {.name = "state",
     .type = "long",
     .offset = FIELD(state),
     .dflt = "0",
     .props = UIBOX_PAINT | UIBOX_INVISIBLE},
    {.name = "bgcolor",
     .type = UIBOX_RGBA,
     .offset = FIELD(bgcolor),
     .category = "Color",
     .label = "Background Color",
     .dflt = "1. 1. 1. 1.",
     .props = UIBOX_SAVE | UIBOX_PAINT | UIBOX_DEFAULTNAME},
    {.name = "bordercolor",
     .type = UIBOX_RGBA,
     .offset = FIELD(bordercolor),
     .category = "Color",
     .label = "Border Color",
     .dflt = "0.5 0.5 0.5 1.",
     .props = UIBOX_SAVE | UIBOX_PAINT | UIBOX_DEFAULTNAME},
    {.name = "checkedcolor",
     .type = UIBOX_RGBA,
     .offset = FIELD(checkedcolor),
     .category = "Color",
     .label = "Checked Color",
     .dflt = "0. 0. 0. 1.",
     .props = UIBOX_SAVE | UIBOX_PAINT | UIBOX_DEFAULTNAME},
};

/* The casts hide the signatures from the compiler, so each argument type must match its function
   by hand: A_LONG for t_atom_long, A_FLOAT for double. */
static const t_uibox_method s_methods[] = {
    {"paint", (method)jtoggle_paint, A_CANT},
    {"getdrawparams", (method)jtoggle_getdrawparams, A_CANT},
    {"notify", (method)jtoggle_notify, A_CANT},
    {"stdargs", (method)jtoggle_stdargs, A_CANT},
    {"assist", (method)jtoggle_assist, A_CANT},
    {"bang", (method)jtoggle_bang, A_NOTHING},
    {"int", (method)jtoggle_int, A_LONG},
    {"float", (method)jtoggle_float, A_FLOAT},
    {"set", (method)jtoggle_set, A_LONG},
    {"preset", (method)jtoggle_preset, A_NOTHING},
    {"mousedown", (method)jtoggle_mousedown, A_CANT},
    {"getvalueof", (method)jtoggle_getvalueof, A_CANT},
    {"setvalueof", (method)jtoggle_setvalueof, A_CANT},
};

static void jtoggle_initclass(void) {
  t_class *c = uibox_class_new("toggle", (method)jtoggle_new, (method)jtoggle_free, sizeof(t_jtoggle),
                               JBOX_COLOR | JBOX_FIXWIDTH);
  uibox_addattrs(c, s_attrs, UIBOX_COUNT(s_attrs));
  uibox_hidecolor(c);
  uibox_addmethods(c, s_methods, UIBOX_COUNT(s_methods));
  uibox_register(c, "0. 0. 20. 20.", &s_jtoggle_class);
}

/* The asm label exports the function under the symbol "main" while C code knows it by another
   name, which avoids C's rules for main. */
__attribute__((visibility("default"))) int togglebox_main(void *bundle) __asm__("main");

int togglebox_main(void *bundle) {
  (void)bundle;
  /* Symbol tables come first, since the handlers use _sym_modified and jps_patching_rect. */
  common_symbols_init();
  jpatcher_syms_init();
  jtoggle_initclass();
  return 0;
}
