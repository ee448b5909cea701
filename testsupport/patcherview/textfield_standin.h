// A stand-in for the rest of the text field object until it exists: a text field of the model
// (class "textfieldstandin", "nobox", laid out as the model's own, so the model's text functions work
// on it) with the attributes in-place editing reads and the messages the view sends it:
// "getptr_forview" (view or 0: the text), "seteditview" (view or 0: recorded), "paint" (view: the
// text's first line in the box's font and the field's text colour), "gettextptr", "getlayoutinfo"
// and "settext" (the model's).
//
//   yoltest::StandinTextfield *tf = yoltest::standin_textfield(box);  // replaces the box's field
//   tf->selectallonedit = 1;
//   ... EXPECT_EQ(tf->editview, &view->ob);
//
// Attributes besides the model's: "selectallonedit", "wantstab", "noactivate", "autoscroll",
// "useellipsis" (0) and "visible" (1), chars.
#ifndef YOL_TESTSUPPORT_TEXTFIELD_STANDIN_H
#define YOL_TESTSUPPORT_TEXTFIELD_STANDIN_H

#include "yol/jtextfield.h"

namespace yoltest {

struct StandinTextfield {
  t_textfield tf;
  char selectallonedit, wantstab, noactivate, autoscroll, useellipsis, visible;
  t_object *editview;        // the view of the last "seteditview"
  t_atom_long seteditviews;  // how many came
  t_atom_long paints;        // how many "paint" came
};

// Gives the box a stand-in in place of its text field (which is freed), with the same text and
// settings; the box frees it. Null for a box without a text field.
StandinTextfield *standin_textfield(t_object *box);

}  // namespace yoltest

#endif
