// The palettes a patcher view opens over itself: the object palette (a grid of classes to put into
// the patcher) and the navigator (a miniature of the patcher with the part its window shows). Both
// are small locked patchers shown in a palette holder window ("jpatcherholder").
#ifndef YOL_JOBJECTPALETTE_H
#define YOL_JOBJECTPALETTE_H

#include "yol/ext_obj.h"
#include "yol/jgraphics_types.h"

YOL_BEGIN_C

// Registers the palette holder window class "jpatcherholder" (start-up, after "bpatcher"). Without
// a display it makes no window.
void jpatcherholder_initclass(void);
// Defines the preference "objectpalette_bgcolor" (start-up).
void objectpalette_definepreferences(void);
// Registers the box classes the palettes are made of ("fpic", "zoomer", "tab"), once: others that
// make such boxes by name (the About window's picture) call it first.
void objectpalette_initboxclasses(void);
// The object palette, built on its first use from the palette files of the "object-palettes"
// folder and the model of the "models" folder; rect is the rectangle the opening view keeps for
// it (width and height 0: the model's). Later calls give the same palette. Null without a display.
t_object *objectpalette_startup(const t_rect *rect);
// The palette's patcher (the one its view shows).
t_object *objectpalette_getpatcher(t_object *palette);

// A navigator for the target view: the new palette object in *palette, and its patcher.
t_object *navigatepalette_startup(t_object **palette, t_object *target);
// Takes the target's miniature again and fits the palette view and its boxes to it.
void navigatepalette_update(t_object *palette, t_object *paletteview, t_object *target);

YOL_END_C

#endif
