// The patcher component's editing commands: what the edit, object and arrange commands of a patcher
// window do to the view's selection. The text and clipboard commands go to a box whose text is being
// edited, in a locked view to the object of the focused box, and otherwise act on the selection
// through the patcher's editing controller, which records undo.
#include <string>
#include <vector>

#include "obj/selectorcall.h"
#include "view/object_calls.h"
#include "yol/ext_atom.h"
#include "yol/ext_attr.h"
#include "yol/ext_attrargs.h"
#include "yol/ext_dictionary.h"
#include "yol/ext_object.h"
#include "yol/ext_register.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysmem.h"
#include "yol/jbox.h"
#include "yol/jbox_component.h"
#include "yol/jgraphics.h"
#include "yol/jpatcher_api.h"
#include "yol/jpatcher_build.h"
#include "yol/jpatcher_component.h"
#include "yol/jpatcher_edit.h"
#include "yol/jpatcher_query.h"
#include "yol/jpatcher_tools.h"
#include "yol/jpatchercontroller.h"
#include "yol/jvalues.h"

// The view's box insertion, when the program has the view.
extern "C" void patcherview_insertobjwithrect(t_object *view, t_symbol *classname, const t_rect *rect,
                                              const char *text) __attribute__((weak));

namespace {

// The selected boxes (or cords) as object atoms, freed with the list.
struct Selected {
  // Both members start out empty, so a fetch that writes nothing still leaves a list that can be
  // tested and destroyed.
  t_atom_long count = 0;
  t_atom *atoms = nullptr;
  explicit Selected(PatcherComponent &pc, bool cords = false) {
    const t_yol_err err = cords ? pc.getSelectedLines(&count, &atoms) : pc.getSelectedBoxes(&count, &atoms);
    // A failed fetch reads as an empty selection. The atoms pointer is left as it is, so whatever
    // the call did hand over is still freed by the destructor.
    if (err != YOL_ERR_NONE) count = 0;
  }
  // The list owns its atom array; a copy would free the same array a second time.
  Selected(const Selected &) = delete;
  Selected &operator=(const Selected &) = delete;
  ~Selected() { sysmem_freeptr(atoms); }
  bool empty() const { return count == 0; }
  // No range check here: i must lie between 0 and count - 1.
  t_object *at(t_atom_long i) const { return static_cast<t_object *>(atom_getobj(atoms + i)); }
};

using ListEdit = t_atom_long (*)(t_object *controller, t_atom_long count, t_atom *atoms);

// The controller's edit with the selected boxes (or cords); nothing for an empty list.
void edit_selected(PatcherComponent &pc, ListEdit edit, bool cords = false) {
  // The list is taken before the edit and freed after it returns, so the edit may change the
  // selection while it still reads these atoms.
  Selected list(pc, cords);
  if (!list.empty() && pc.getPatcherController()) edit(pc.getPatcherController(), list.count, list.atoms);
}

// A typed message to the view, when the view takes it.
void tell_view(t_object *view, const char *message, t_atom_long argc, t_atom *argv) {
  t_symbol *s = gensym(message);
  // The getmethod test comes first so that a view without such a method is sent nothing. Any
  // result of the message is dropped, as no atom is passed for it.
  if (view && object_getmethod(view, s)) object_method_typed(view, s, argc, argv, nullptr);
}

// The box whose text is being edited, or null.
BoxComponent *edited_box(const PatcherComponent &pc) {
  BoxComponent *box = pc.getCurrentEditBox();
  // Having a current edit box is not enough: it counts only while it reports that it is editing.
  return box && box->isEditing() ? box : nullptr;
}

// A text or clipboard command: the box being edited takes it (through its own command), or in a
// locked view the object of the focused box gets the message (if any) with the view. False for an
// unlocked view without an edit: the command acts on the selection.
bool routed(PatcherComponent &pc, void (BoxComponent::*edit)(), const char *message) {
  // The text edit is asked before the lock, so a box being edited gets the command in a locked
  // view too.
  if (BoxComponent *box = edited_box(pc)) {
    // A null edit still counts as handled. The command is then swallowed while text is being
    // edited, which is how menu_pastepic keeps pictures out of a box's text.
    if (edit) (box->*edit)();
    return true;
  }
  if (!pc.getLocked()) return false;
  // Without a message no focused box is sought, so in a locked view the command ends here and does
  // nothing.
  BoxComponent *focused = message ? pc.getFocusedChildBoxComponent() : nullptr;
  if (focused) {
    t_object *o = jbox_get_object(focused->getBox());
    // A box with no object inside it gets the message itself.
    call_with_view(o ? o : focused->getBox(), gensym(message), pc.getPatcherView());
  }
  // A locked view reports the command as handled even when no box had the focus or the object
  // lacks the method. Callers rely on this to leave the selection of a locked view alone.
  return true;
}

// The text of the box being edited (its text field's), or empty.
std::string edited_text(const PatcherComponent &pc) {
  BoxComponent *box = edited_box(pc);
  t_object *field = box ? jbox_get_textfield(box->getBox()) : nullptr;
  const char *text = field ? textfield_getptr(reinterpret_cast<t_textfield *>(field)) : nullptr;
  // The text is copied into the returned string, so callers need not care what happens to the
  // field's own buffer afterwards.
  return text ? text : "";
}

// At most cap - 1 characters of the text, cut at its first space.
std::string class_name_of(const std::string &text, size_t cap) {
  // The cap must be at least 1, since cap - 1 is unsigned and would wrap at 0; the caller skips
  // this function for 0. With a cap of 512, "metro 500" gives "metro", and a text that begins with
  // a space gives an empty name, which is not looked up.
  std::string s = text.substr(0, cap - 1);
  if (const size_t space = s.find(' '); space != std::string::npos) s.resize(space);
  return s;
}

// Each selected box is sent the message without arguments; without a selection the class named by
// the text of the box being edited is looked up.
void ask_selected_or_edited(PatcherComponent &pc, const char *message, void (*lookup)(const char *),
                            size_t cap) {
  Selected boxes(pc);
  // Selected boxes win over an edited text: the class lookup is reached only when no box is
  // selected.
  if (!boxes.empty()) {
    t_symbol *s = gensym(message);
    for (t_atom_long i = 0; i < boxes.count; ++i) object_method_typed(boxes.at(i), s, 0, nullptr, nullptr);
    return;
  }
  if (!edited_box(pc)) return;
  const std::string text = edited_text(pc);
  // A cap of 0 means the text is passed on whole, arguments included.
  const std::string name = cap ? class_name_of(text, cap) : text;
  if (!name.empty()) lookup(name.c_str());
}

}  // namespace

// ---- Deleting ---------------------------------------------------------------------------------------

void PatcherComponent::deleteSelection() {
  if (!controller_) return;
  // Both counts are read before anything is removed, because removing the boxes can take selected
  // cords along. With 2 boxes and 3 cords selected the two removals form one transaction; with
  // only one kind selected there is a single edit and no need to group.
  const bool both = boxselectcount() > 0 && lineselectcount() > 0;
  // Also false when the transaction could not be opened, so the end call below is made only for a
  // begin that succeeded. The removals themselves go ahead either way.
  const bool grouped = both && jpatchercontroller_begintransaction(controller_, "Delete") == YOL_ERR_NONE;
  edit_selected(*this, jpatchercontroller_removeobjects);
  // Taken only now: the cords of the removed boxes have gone with them (and left the selection).
  edit_selected(*this, jpatchercontroller_removelines, true);
  if (grouped) jpatchercontroller_endtransaction(controller_);
}

// ---- Clipboard and undo -------------------------------------------------------------------------------

void PatcherComponent::menu_copy(bool compressed) {
  // The compressed flag matters only for copying boxes; a routed copy ignores it.
  if (routed(*this, &BoxComponent::menu_copy, "bcopy")) return;
  Selected boxes(*this);
  if (!boxes.empty() && controller_)
    jpatchercontroller_copyboxes(controller_, boxes.count, boxes.atoms, compressed ? 1 : 0);
}

void PatcherComponent::menu_cut() {
  // Only the selected boxes are handed to the cut; with nothing but cords selected, nothing is
  // cut.
  if (!routed(*this, &BoxComponent::menu_cut, "bcut")) edit_selected(*this, jpatchercontroller_cut);
}

void PatcherComponent::menu_clear() {
  if (!routed(*this, &BoxComponent::menu_clear, "bclear")) deleteSelection();
}

void PatcherComponent::menu_paste(bool atMouse) {
  // The routing test stands first, so a text edit gets the paste even when there is no controller.
  if (routed(*this, &BoxComponent::menu_paste, "bpaste") || !controller_) return;
  // The old selection is emptied before the paste, so that none of it stays selected next to what
  // the paste brings in.
  getSelectedBoxes().deselectAll();
  getSelectedLines().deselectAll();
  // The controller is given the view only for the length of the operation and has it taken away
  // again below. The same pair surrounds undo, redo, duplicate and the other pastes; a return
  // placed between the two calls would leave the controller holding this view.
  jpatchercontroller_setpatcherview(controller_, view_);
  if (atMouse) {
    double x = 0.0, y = 0.0;
    // The stored mouse-down point is converted first, because the controller pastes at canvas
    // coordinates.
    worldToCanvas(mouseDownX_, mouseDownY_, x, y);
    jpatchercontroller_pasteat(controller_, x, y);
  } else {
    jpatchercontroller_paste(controller_);
  }
  jpatchercontroller_setpatcherview(controller_, nullptr);
}

void PatcherComponent::menu_undo() {
  if (routed(*this, &BoxComponent::menu_undo, "bundo") || !controller_) return;
  // A pending line is finished before the undo, so that the undo does not run while one is still
  // open.
  if (pendingLine_) finishPendingLine(true);
  jpatchercontroller_setpatcherview(controller_, view_);
  jpatchercontroller_undo(controller_);
  jpatchercontroller_setpatcherview(controller_, nullptr);
  // Scrolling waits until the undo is complete, since only then is it settled which boxes are
  // selected and where they are.
  scrollSelectedObjectsIntoView(true);
}

void PatcherComponent::menu_redo() {
  if (routed(*this, &BoxComponent::menu_redo, "bredo") || !controller_) return;
  jpatchercontroller_setpatcherview(controller_, view_);
  jpatchercontroller_redo(controller_);
  jpatchercontroller_setpatcherview(controller_, nullptr);
  scrollSelectedObjectsIntoView(true);
}

void PatcherComponent::menu_pastepic() {
  // A box's text takes no picture.
  if (routed(*this, nullptr, "bpastepic") || !controller_ || !patcher_) return;
  // The clipboard object is made for this one question and freed as soon as it has answered; the
  // image it hands over is used further on and destroyed at the end of this method.
  t_object *cb = static_cast<t_object *>(object_new(CLASS_NOBOX, gensym("clipboard")));
  if (!cb) return;
  t_jsurface *image = nullptr;
  object_method(cb, gensym("getimage"), &image);
  object_free(cb);
  // This return comes before the keeping of new objects is switched on, so there is nothing to
  // switch back.
  if (!image) return;
  // Stays all zero when there is no view to ask; the picture then goes to the canvas origin at its
  // own size.
  t_rect visible{};
  if (view_) object_method(view_, gensym("getvisiblecanvasrect"), &visible);
  const t_rect r = pictureRectInView(visible, jgraphics_image_surface_get_width(image),
                                     jgraphics_image_surface_get_height(image));
  // New objects are kept from here until the switch back to 0 below, so that the box made by the
  // insertion can be found through jpatcher_getnewobjects. Code added in between must not return
  // early, or the patcher would go on keeping them.
  jpatchercontroller_setkeepnewobjects(controller_, 1);
  // The function is a weak symbol and is null in a program without the view; no box is inserted
  // then.
  if (patcherview_insertobjwithrect) patcherview_insertobjwithrect(view_, gensym("fpic"), &r, "@embed 1");
  t_atom_long n = 0;
  t_atom *made = nullptr;
  // Only the first new object gets the image, and only if its atom really holds an object.
  if (jpatcher_getnewobjects(patcher_, &n, &made) == YOL_ERR_NONE && n > 0 && atom_gettype(made) == A_OBJ)
    object_method(atom_getobj(made), gensym("surfacebuffer"), image);
  sysmem_freeptr(made);
  jpatchercontroller_setkeepnewobjects(controller_, 0);
  jpatcher_endlognewobjects(patcher_);
  jgraphics_surface_destroy(image);
}

t_rect PatcherComponent::pictureRectInView(const t_rect &visible, double w, double h) {
  // Each axis is settled on its own: centred when the picture is smaller than the visible part,
  // otherwise set to the left or top edge so that its start can be seen. For a visible part at
  // (100, 50) of 800 by 600, a picture of 200 by 700 goes to x = 100 + (800 - 200) / 2 = 400 and y
  // = 50. The size is never scaled.
  const double x = w < visible.width ? visible.x + (visible.width - w) / 2 : visible.x;
  const double y = h < visible.height ? visible.y + (visible.height - h) / 2 : visible.y;
  return {x, y, w, h};
}

void PatcherComponent::menu_selectall() {
  // The null message means that a locked view without a text edit selects nothing.
  if (routed(*this, &BoxComponent::menu_selectall, nullptr)) return;
  // The change of selection is enclosed in a startdrag and an enddrag notice, so those who listen
  // to the view can treat it as one step.
  if (view_) object_notify(view_, gensym("startdrag"), nullptr);
  selectWithin(true, true, nullptr, false);
  if (view_) object_notify(view_, gensym("enddrag"), nullptr);
}

void PatcherComponent::menu_pastereplace() {
  Selected boxes(*this);
  // There must be boxes to replace; selected cords alone do nothing.
  if (boxes.empty() || !controller_) return;
  jpatchercontroller_setpatcherview(controller_, view_);
  jpatchercontroller_pastereplaceboxes(controller_, boxes.count, boxes.atoms);
  jpatchercontroller_setpatcherview(controller_, nullptr);
}

void PatcherComponent::menu_pastefrom(const char *name) {
  if (!name || !*name || !controller_) return;
  double x = 0.0, y = 0.0;
  worldToCanvas(mouseDownX_, mouseDownY_, x, y);
  jpatchercontroller_setpatcherview(controller_, view_);
  jpatchercontroller_pastefileat(controller_, name, x, y);
  jpatchercontroller_setpatcherview(controller_, nullptr);
}

void PatcherComponent::menu_dup() {
  if (getLocked() || !controller_ || !patcher_) return;
  // A box in text edit is taken out of it and added to the selection, so that it is duplicated as
  // well. This has to come before the list below is taken, which would otherwise miss it;
  // endEditBox may also give back no box at all.
  if (edited_box(*this))
    if (BoxComponent *edited = endEditBox()) getSelectedBoxes().addToSelection(edited);
  Selected boxes(*this);
  if (boxes.empty()) return;
  t_rect span{};
  jpatcher_boxspan(patcher_, view_, boxes.count, boxes.atoms, &span);
  jpatchercontroller_setpatcherview(controller_, view_);
  const t_rect last = lastDuplicatedSpan_;
  // A span with no size means there is no earlier duplicate to measure from, and the controller is
  // left to place the copies. Otherwise the distance since the last duplicate is repeated: if the
  // last span began at (100, 100) and the boxes now selected begin at (130, 140), the offset is
  // {30, 40}.
  if (last.width != 0.0 || last.height != 0.0) {
    const double offset[2] = {span.x - last.x, span.y - last.y};
    jpatcher_setoffset(patcher_, offset);
    // Set only when an offset was worked out just above; the reset after the duplication runs in
    // both cases.
    jpatchercontroller_disableoffset(controller_, 1);
  }
  // The selection can be emptied here because the boxes to duplicate are already held in the list.
  getSelectedBoxes().deselectAll();
  getSelectedLines().deselectAll();
  jpatchercontroller_duplicateboxes(controller_, boxes.count, boxes.atoms);
  jpatchercontroller_setpatcherview(controller_, nullptr);
  jpatchercontroller_disableoffset(controller_, 0);
  // What is remembered is the span of the boxes that were duplicated, measured before the copies
  // were made, not the span of the copies.
  lastDuplicatedSpan_ = span;
}

// ---- Arranging ----------------------------------------------------------------------------------------

void PatcherComponent::menu_lineup() {
  if (!controller_) return;
  Selected boxes(*this);
  // Boxes take precedence: selected cords are lined up only when no box is selected, and not in
  // presentation.
  if (!boxes.empty()) {
    jpatchercontroller_alignboxes(controller_, rectNameForView(), 0, boxes.count, boxes.atoms);
  } else if (!getPresentation()) {
    edit_selected(*this, jpatchercontroller_alignlines, true);
  }
}

// This edit takes the selected boxes, not the selected cords.
void PatcherComponent::menu_lineupconnections() { edit_selected(*this, jpatchercontroller_alignconnections); }

void PatcherComponent::menu_fixwidth() {
  if (!controller_) return;
  // While a text is being edited only that box is fixed, whatever else is selected, and the edit
  // goes on.
  if (BoxComponent *box = edited_box(*this)) {
    t_atom a;
    atom_setobj(&a, box->getBox());
    jpatchercontroller_fixwidth(controller_, view_, 1, &a);
    return;
  }
  Selected boxes(*this);
  if (!boxes.empty()) jpatchercontroller_fixwidth(controller_, view_, boxes.count, boxes.atoms);
}

// This command and the plain ones after it leave everything to edit_selected, so without a
// selection or a controller they do nothing.
void PatcherComponent::menu_setdefaults() { edit_selected(*this, jpatchercontroller_setdefaults); }
void PatcherComponent::menu_addtopresentation() {
  edit_selected(*this, jpatchercontroller_addtopresentation);
}
void PatcherComponent::menu_removefrompresentation() {
  edit_selected(*this, jpatchercontroller_removefrompresentation);
}
void PatcherComponent::menu_includebg() { edit_selected(*this, jpatchercontroller_includebg); }
void PatcherComponent::menu_excludebg() { edit_selected(*this, jpatchercontroller_excludebg); }
void PatcherComponent::menu_ignoreclick() { edit_selected(*this, jpatchercontroller_ignoreclick); }
void PatcherComponent::menu_respondtoclick() { edit_selected(*this, jpatchercontroller_respondtoclick); }

// Boxes and cords go to the controller in separate calls, and a kind with nothing selected is
// skipped; menu_show mirrors this.
void PatcherComponent::menu_hide() {
  edit_selected(*this, jpatchercontroller_hide);
  edit_selected(*this, jpatchercontroller_hide, true);
}

void PatcherComponent::menu_show() {
  edit_selected(*this, jpatchercontroller_show);
  edit_selected(*this, jpatchercontroller_show, true);
}

void PatcherComponent::menu_bringforward() { edit_selected(*this, jpatchercontroller_bringforward); }
void PatcherComponent::menu_sendbackward() { edit_selected(*this, jpatchercontroller_sendbackward); }
void PatcherComponent::menu_bringtofront() { edit_selected(*this, jpatchercontroller_bringtofront); }
void PatcherComponent::menu_sendtoback() { edit_selected(*this, jpatchercontroller_sendtoback); }

bool PatcherComponent::canAnySelectedMove(const char *question) {
  Selected boxes(*this);
  if (boxes.empty() || !patcher_) return false;
  // With every box of the patcher selected, say 5 of 5, none can move in front of or behind an
  // unselected one, so the boxes are not even asked.
  if (object_attr_getlong(patcher_, gensym("count")) == boxes.count) return false;
  t_symbol *s = gensym(question);
  // One box that can move is enough, and the search stops at it.
  for (t_atom_long i = 0; i < boxes.count; ++i)
    if (object_method(boxes.at(i), s)) return true;
  return false;
}

bool PatcherComponent::canAnySelectedMoveForward() { return canAnySelectedMove("canmoveforward"); }
bool PatcherComponent::canAnySelectedMoveBackward() { return canAnySelectedMove("canmovebackward"); }

// ---- Help, inspector and prototypes ---------------------------------------------------------------------

void PatcherComponent::menu_help() { ask_selected_or_edited(*this, "help", classname_openhelp, 512); }
// The cap of 0 passes the whole edited text: "metro 500" is looked up as it stands, while help
// would look up "metro".
void PatcherComponent::menu_reference() {
  ask_selected_or_edited(*this, "reference", classname_openrefpage, 0);
}
void PatcherComponent::menu_queryselected() {
  ask_selected_or_edited(*this, "openquery", classname_openquery, 1024);
}

void PatcherComponent::menu_dialog(bool named) {
  Selected boxes(*this);
  // Sent even with an empty selection, as a message with no atoms; what that means is left to the
  // view.
  tell_view(view_, named ? "nameinspector" : "inspector", boxes.count, boxes.atoms);
}

void PatcherComponent::menu_prototype(t_symbol *name) {
  Selected boxes(*this);
  // The view gets one message a box, each with that box and the prototype's name. A null name
  // becomes the empty symbol, so the second atom holds a symbol in either case.
  for (t_atom_long i = 0; i < boxes.count; ++i) {
    t_atom av[2];
    atom_setobj(av, boxes.at(i));
    atom_setsym(av + 1, name ? name : gensym(""));
    tell_view(view_, "applyboxprototype", 2, av);
  }
}

void PatcherComponent::menu_saveprototype() {
  Selected boxes(*this);
  // A prototype is saved from exactly one box; none or several do nothing.
  if (boxes.count == 1) tell_view(view_, "saveboxprototype", 1, boxes.atoms);
}

void PatcherComponent::tellViewWithFirstBox(const char *message, t_jmenu *menu, t_jcommand *command) {
  Selected boxes(*this);
  if (boxes.empty()) return;
  t_atom av[3];
  // Of several selected boxes only the first is passed. The menu and the command follow as object
  // atoms, so the receiver has to read them back as pointers in this order.
  av[0] = boxes.atoms[0];
  atom_setobj(av + 1, menu);
  atom_setobj(av + 2, command);
  tell_view(view_, message, 3, av);
}

void PatcherComponent::menu_listprototypes(t_jmenu *menu, t_jcommand *command) {
  tellViewWithFirstBox("listboxprototype", menu, command);
}

void PatcherComponent::menu_listboxcontextitems(t_jmenu *menu, t_jcommand *command) {
  tellViewWithFirstBox("boxcontextitems", menu, command);
}

void PatcherComponent::listboxcontext(t_jmenu *menu, t_jcommand *command) {
  Selected boxes(*this);
  if (boxes.count != 1 || !menu) return;
  t_object *box = boxes.at(0);
  method m = my_object_getmethod(box, gensym("contextmenu"));
  if (!m) return;
  // Asked with a count of 0, the box writes its entries' names and their number.
  constexpr t_atom_long kMaxItems = 64;
  // Zeroed, so an entry that the box counts but leaves unset stays null and is skipped below.
  t_symbol *items[kMaxItems] = {};
  t_atom_long count = 0;
  selector_call<t_object *(*)(t_object *, t_atom_long *, t_symbol **)>(m, box, &count, items);
  for (t_atom_long i = 0; i < count && i < kMaxItems; ++i)
    if (items[i]) jmenu_addenum(menu, command, items[i]->s_name);
}

// ---- Fonts and colours ----------------------------------------------------------------------------------

void PatcherComponent::menu_showfontpanel() {
  const PatcherTools *t = patchertools_get();
  // Both the table of tools and each entry in it may be missing, and the panel function may return
  // nothing; the command then has no effect.
  t_object *panel = t && t->fontpanel ? t->fontpanel() : nullptr;
  if (!panel) return;
  Selected boxes(*this);
  t_atom one;
  t_atom_long count = boxes.count;
  t_atom *atoms = boxes.atoms;
  // With no box selected the panel is set to the box being edited, or failing that to the patcher
  // itself, as a list of one.
  if (boxes.empty()) {
    BoxComponent *edited = edited_box(*this);
    atom_setobj(&one, edited ? edited->getBox() : patcher_);
    count = 1;
    // Only the local pointer is redirected; the list keeps its own array and frees it as usual.
    atoms = &one;
  }
  // The count is widened to pointer size because the message passes its arguments untyped.
  object_method(panel, gensym("set"), reinterpret_cast<void *>(static_cast<t_ptr_int>(count)), atoms, view_);
  object_method(panel, gensym("show"));
}

void PatcherComponent::menu_hidefontpanel() {
  const PatcherTools *t = patchertools_get();
  if (t_object *panel = t && t->fontpanel ? t->fontpanel() : nullptr) object_method(panel, gensym("hide"));
}

void PatcherComponent::menu_font(t_atom_long font, t_atom_long size) {
  Selected boxes(*this);
  t_symbol *bfont = gensym("bfont");
  // Boxes without a bfont method are passed over.
  for (t_atom_long i = 0; i < boxes.count; ++i)
    if (method m = my_object_getmethod(boxes.at(i), bfont))
      selector_call<void (*)(t_object *, t_atom_long, t_atom_long)>(m, boxes.at(i), font, size);
}

void PatcherComponent::menu_wcolor(t_atom_long index) {
  Selected lines(*this, true), boxes(*this);
  // Indexes up to 2 restore the default colour, and the palette starts after them: index 5 sets
  // palette colour 5 - 2 = 3.
  if (index <= 2) {
    // The class's own default, else opaque black.
    t_symbol *color = gensym("color");
    static const t_jrgba black{0.0, 0.0, 0.0, 1.0};
    for (t_atom_long i = 0; i < lines.count; ++i)
      if (dictionary_getattribute(nullptr, color, color, lines.at(i)) != YOL_ERR_NONE)
        jpatchline_set_color(lines.at(i), &black);
    for (t_atom_long i = 0; i < boxes.count; ++i)
      if (dictionary_getattribute(nullptr, color, color, boxes.at(i)) != YOL_ERR_NONE)
        jbox_set_color(boxes.at(i), &black);
    return;
  }
  t_jrgba c{};
  set_jrgba_from_boxcolor_index(index - 2, &c);
  for (t_atom_long i = 0; i < lines.count; ++i) jpatchline_set_color(lines.at(i), &c);
  for (t_atom_long i = 0; i < boxes.count; ++i) jbox_set_color(boxes.at(i), &c);
}

void PatcherComponent::menu_colorpopup() {
  const PatcherTools *t = patchertools_get();
  if (!t || !t->colourpopup) return;
  Selected lines(*this, true), boxes(*this);
  const t_atom_long count = lines.count + boxes.count;
  if (count == 0) return;
  // One list is built with the cords first and the boxes after them. It lives only until this
  // method returns, so the popup function must not hold on to the pointer.
  std::vector<t_atom> atoms(lines.atoms, lines.atoms + lines.count);
  atoms.insert(atoms.end(), boxes.atoms, boxes.atoms + boxes.count);
  t->colourpopup(*this, count, atoms.data());
}

// ---- Watchpoints ----------------------------------------------------------------------------------------

void PatcherComponent::sendToSelectedLines(const char *message, t_atom_long a, t_atom_long b) {
  Selected lines(*this, true);
  t_symbol *s = gensym(message);
  // Each cord gets two integer arguments whatever the message, widened to pointer size for the
  // untyped call; messages that need none are sent zeros.
  for (t_atom_long i = 0; i < lines.count; ++i)
    object_method(lines.at(i), s, reinterpret_cast<void *>(static_cast<t_ptr_int>(a)),
                  reinterpret_cast<void *>(static_cast<t_ptr_int>(b)));
}

void PatcherComponent::menu_addwiretap(t_atom_long wiretapFlags) {
  // The flags travel as the second argument; the first is 0.
  sendToSelectedLines("addwiretap", 0, wiretapFlags);
}
void PatcherComponent::menu_removewiretap() { sendToSelectedLines("removewiretap", 0, 0); }
void PatcherComponent::menu_disablewiretap() { sendToSelectedLines("disablewiretap", 0, 0); }

// ---- Layers and connections -----------------------------------------------------------------------------

void PatcherComponent::menu_lockbg() {
  if (patcher_) jpatcher_set_bglocked(patcher_, jpatcher_get_bglocked(patcher_) ? 0 : 1);
}

void PatcherComponent::menu_showfg() {
  // This flips the foreground's visibility rather than just turning it on. The bounds are updated
  // afterwards, so that they are worked out with the new state; menu_showbg follows the same
  // order.
  setForegroundVisible(!getForegroundVisible());
  updateBounds(true);
}

void PatcherComponent::menu_showbg() {
  setBackgroundVisible(!getBackgroundVisible());
  updateBounds(true);
}

void PatcherComponent::menu_showobjectconnections() {
  // Unlike the layer commands this does not toggle: it and its counterpart below each set one
  // state, and do nothing when it already holds.
  if (!getConnectionsVisible()) setConnectionsVisible(true);
}

void PatcherComponent::menu_hideobjectconnections() {
  if (getConnectionsVisible()) setConnectionsVisible(false);
}

// ---- What the selection holds ----------------------------------------------------------------------------

void PatcherComponent::menu_selectioninfo(t_pvselinfo *info) {
  if (!info) return;
  // This one field is the caller's and survives the reset of all the others.
  const t_int32 unchanged = info->unused;
  *info = t_pvselinfo{};
  info->unused = unchanged;
  // Stays -1 when nothing selected has a colour to report.
  info->colorindex = -1;
  bool first = true;
  // The common colour: the legacy index of the first colour, -2 once another differs.
  auto take = [&](const t_jrgba &c) {
    // Colours are compared by index. Indexes 3, 3, 5 give 3, 3 and then -2; a further 3 differs
    // from -2 and so leaves it there.
    const t_int32 index = get_boxcolor_index_from_jrgba(&c);
    if (first) {
      info->colorindex = index;
      first = false;
    } else if (info->colorindex != index) {
      info->colorindex = -2;
    }
  };
  // Cords are gone through before boxes and both feed the same common colour, so a cord and a box
  // of different colours also give -2.
  Selected lines(*this, true), boxes(*this);
  info->lines = static_cast<t_int32>(lines.count);
  for (t_atom_long i = 0; i < lines.count; ++i) {
    t_object *cord = lines.at(i);
    if (jpatchline_get_hidden(cord)) ++info->hiddenlines;
    t_jrgba c{};
    jpatchline_get_color(cord, &c);
    take(c);
    if (t_object *tap = jpatchline_get_wiretap(cord)) {
      ++info->watchpointlines;
      if (wiretap_get_flags(tap)) ++info->flaggedwatchpointlines;
    }
  }
  info->boxes = static_cast<t_int32>(boxes.count);
  // The symbols are looked up once, ahead of the loop, instead of again for each box.
  t_symbol *const bfixwidth = gensym("bfixwidth"), *const infomsg = gensym("info"),
                  *const subpatcher = gensym("subpatcher"), *const colormsg = gensym("color"),
                  *const ignoreclick = gensym("ignoreclick");
  t_symbol *cls = nullptr;
  // Starts as true and is only ever cleared, so an empty selection and a single box both report
  // the same class.
  info->sameclass = 1;
  for (t_atom_long i = 0; i < boxes.count; ++i) {
    t_object *box = boxes.at(i);
    if (my_object_getmethod(box, bfixwidth)) ++info->fixwidthboxes;
    if (jbox_get_understanding(box, infomsg)) ++info->infoboxes;
    if (jbox_get_understanding(box, subpatcher)) ++info->subpatcherboxes;
    if (jbox_get_presentation(box)) ++info->presentationboxes;
    // Only boxes with a color method are counted and take part in the common colour; the rest
    // cannot turn it into -2.
    if (my_object_getmethod(box, colormsg)) {
      ++info->colorboxes;
      t_jrgba c{};
      jbox_get_color(box, &c);
      take(c);
    }
    if (jbox_get_hidden(box)) ++info->hiddenboxes;
    if (jbox_get_ignoreclick(box)) {
      // A box that ignores clicks is counted only if the user may change that attribute. One where
      // the user may not is in neither count, so the two can add up to less than the number of
      // boxes.
      if (object_attr_usercanset(box, ignoreclick)) ++info->ignoreclickboxes;
    } else {
      ++info->clickboxes;
    }
    if (jbox_get_background(box)) ++info->bgboxes;
    // Symbols are unique for their name, so comparing pointers compares class names; each box is
    // held against the first one.
    t_symbol *name = jbox_get_yolclass(box);
    if (i == 0)
      cls = name;
    else if (name != cls)
      info->sameclass = 0;
  }
  info->editing = edited_box(*this) ? 1 : 0;
}

// ---- The scale tool --------------------------------------------------------------------------------------

void PatcherComponent::toggleBoxScalingTool(bool scaleMode) {
  // The old tool's mode has to be read before the tool is removed. Asking for the mode already
  // active switches the tool off; asking for the other mode replaces it with a new one.
  const bool had = scalingTool_ != nullptr, sameMode = had && scalingTool_->getScaleMode() == scaleMode;
  removeBoxScalingTool();
  if (sameMode) return;
  scalingTool_ = std::make_unique<BoxScalingComponent>(this, scaleMode);
  // The layer is handed a plain pointer while scalingTool_ stays the owner.
  getToolsLayer()->addAndMakeVisible(scalingTool_.get());
  scalingTool_->updateComponentBounds();
}

void PatcherComponent::menu_scale() { toggleBoxScalingTool(true); }
void PatcherComponent::menu_scalespace() { toggleBoxScalingTool(false); }
// Without a tool this and isScaleSpaceActive are both false; with one, exactly one of them is
// true.
bool PatcherComponent::isScaleActive() const { return scalingTool_ && scalingTool_->getScaleMode(); }
bool PatcherComponent::isScaleSpaceActive() const { return scalingTool_ && !scalingTool_->getScaleMode(); }
void PatcherComponent::removeBoxScalingTool() { scalingTool_.reset(); }

// ---- Tools ------------------------------------------------------------------------------------------------

namespace {
const PatcherTools *s_tools = nullptr;
}  // namespace

// Only the pointer is stored, so the table must stay alive for as long as it is set. Until the
// first call, or after a call with null, patchertools_get returns null, which is why its callers
// test for it.
void patchertools_set(const PatcherTools *tools) { s_tools = tools; }
const PatcherTools *patchertools_get() { return s_tools; }
