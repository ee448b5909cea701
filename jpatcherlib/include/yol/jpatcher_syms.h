// The patcher library's word list: the selectors, attribute names and notification names the
// library compares by identity, interned once at start-up (jpatcher_syms_init) and kept in globals
// named after the word:
//
//   if (msg == jps_patching_rect) ...   // the symbol "patching_rect"
//
// The list (in interning order) is JPATCHER_WORDS below; every global is null until
// jpatcher_syms_init has run.
#ifndef YOL_JPATCHER_SYMS_H
#define YOL_JPATCHER_SYMS_H

#include "yol/ext_symbol.h"

// clang-format off
#define JPATCHER_WORDS(X) \
  X(key_return) \
  X(key_enter) \
  X(key_spacebar) \
  X(key_leftarrow) \
  X(key_rightarrow) \
  X(key_uparrow) \
  X(key_downarrow) \
  X(key_home) \
  X(key_end) \
  X(key_pageup) \
  X(key_pagedown) \
  X(key_backspace) \
  X(key_clear) \
  X(key_delete) \
  X(key_tab) \
  X(key_insert) \
  X(key_esc) \
  X(key_backslash) \
  X(key_vertbar) \
  X(key_grave) \
  X(key_tilde) \
  X(key_optionspace) \
  X(key_helpkey) \
  X(object) \
  X(patcher) \
  X(jpatcher) \
  X(jpatchline) \
  X(patcherview) \
  X(juiobject) \
  X(patchernotify) \
  X(boxnotify) \
  X(linenotify) \
  X(user) \
  X(rect) \
  X(free) \
  X(imbed) \
  X(unimbed) \
  X(snaptogrid) \
  X(invis) \
  X(toolbarvisible) \
  X(newobject) \
  X(redraw) \
  X(redrawcontents) \
  X(textchanged) \
  X(grabfocus) \
  X(bfixwidth) \
  X(fontchanged) \
  X(inletoutlet) \
  X(linechanged) \
  X(box) \
  X(count) \
  X(locked) \
  X(firstobject) \
  X(lastobject) \
  X(firstline) \
  X(firstview) \
  X(title) \
  X(name) \
  X(filepath) \
  X(savefilepath) \
  X(filename) \
  X(dirty) \
  X(bglocked) \
  X(bghidden) \
  X(fghidden) \
  X(showcaption) \
  X(hidecaption) \
  X(font) \
  X(bgcolor) \
  X(gridsize) \
  X(controller) \
  X(yolclass) \
  X(parentclass) \
  X(parentpatcher) \
  X(toppatcher) \
  X(scrolloffset) \
  X(scrollorigin) \
  X(wind) \
  X(noedit) \
  X(collective) \
  X(cansave) \
  X(newdefault) \
  X(connect) \
  X(hiddenconnect) \
  X(disconnect) \
  X(apply) \
  X(applydeep) \
  X(applyif) \
  X(applydeepif) \
  X(remove) \
  X(getnamed) \
  X(getlogical) \
  X(bringtofront) \
  X(sendtoback) \
  X(unlockedinteraction) \
  X(presentation_rect) \
  X(patching_rect) \
  X(position) \
  X(presentation_position) \
  X(patching_position) \
  X(size) \
  X(presentation_size) \
  X(patching_size) \
  X(hint) \
  X(fontname) \
  X(fontsize) \
  X(fontface) \
  X(textcolor) \
  X(hidden) \
  X(nextobject) \
  X(prevobject) \
  X(varname) \
  X(id) \
  X(canhilite) \
  X(zorder) \
  X(color) \
  X(background) \
  X(ignoreclick) \
  X(hide) \
  X(show) \
  X(move) \
  X(offset) \
  X(respondtoclick) \
  X(drawfirstin) \
  X(outline) \
  X(growy) \
  X(growboth) \
  X(nogrow) \
  X(drawinlast) \
  X(transparent) \
  X(mousedragdelta) \
  X(textfield) \
  X(opaque) \
  X(useimagebuffer) \
  X(message) \
  X(help) \
  X(subpatcher) \
  X(understands) \
  X(startpoint) \
  X(endpoint) \
  X(pending) \
  X(nummidpoints) \
  X(midpoints) \
  X(box1) \
  X(outletnum) \
  X(box2) \
  X(inletnum) \
  X(boundingbox) \
  X(straightthresh) \
  X(straightstart) \
  X(straightend) \
  X(nextline) \
  X(visible) \
  X(presentation) \
  X(zoomfactor) \
  X(nextview) \
  X(jgraphics) \
  X(insertsegment) \
  X(removesegment) \
  X(setmidpoint) \
  X(completeconnection) \
  X(focusgained) \
  X(focuslost) \
  X(key) \
  X(keyfilter) \
  X(mouseenter) \
  X(mousemove) \
  X(mousedown) \
  X(mousedrag) \
  X(mouseup) \
  X(mousedoubleclick) \
  X(mousewheel) \
  X(mouseleave) \
  X(dropfiles) \
  X(moved) \
  X(resized) \
  X(vis) \
  X(bcut) \
  X(bcopy) \
  X(bpaste) \
  X(bpastepic) \
  X(bclear) \
  X(bundo) \
  X(bredo) \
  X(owner) \
  X(textmargins) \
  X(editonclick) \
  X(selectallonedit) \
  X(noactivate) \
  X(readonly) \
  X(wordwrap) \
  X(useellipsis) \
  X(autoscroll) \
  X(wantsreturn) \
  X(wantstab) \
  X(underline) \
  X(autofixwidth) \
  X(emptytext) \
  X(red) \
  X(green) \
  X(blue) \
  X(alpha) \
  X(rgba) \
  X(set) \
  X(defaultname) \
  X(varname_set) \
  X(varname_unset)
// clang-format on

YOL_BEGIN_C

#define JPATCHER_WORD_DECLARE(w) extern t_symbol *jps_##w;
JPATCHER_WORDS(JPATCHER_WORD_DECLARE)
#undef JPATCHER_WORD_DECLARE

// Interns the word list into the globals (once; safe to call again).
void jpatcher_syms_init(void);
// The number of words in the list, and the word at an index in interning order (null past the end).
t_atom_long jpatcher_syms_count(void);
t_symbol *jpatcher_syms_get(t_atom_long index);

YOL_END_C

#endif
