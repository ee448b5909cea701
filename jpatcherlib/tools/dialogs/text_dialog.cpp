// The one-line text dialog: a prompt, the field "dialtext" and the buttons "Cancel" (Escape) and
// "OK" (Return), in a modal loop.
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "yol/jdialog.h"
#include "yol/jmodal.h"
#include "yol/jpatcherlib_ui.h"
#include "yol/juce_nativetext.h"

namespace {

// The text of the last dialog closed with "OK": made on first use and kept for the program's life.
// Assigning reuses its buffer while the text fits, so an earlier answer's pointer reads the later one.
std::string &result_text() {
  static auto *s = [] {
    auto *t = new std::string;
    t->reserve(1024);
    return t;
  }();
  return *s;
}

// The buffers a longer answer outgrew, never freed: a pointer handed out earlier still reads memory
// of its own (its old answer) instead of freed memory.
void keep_outgrown(std::string &kept, size_t needed) {
  if (needed <= kept.capacity()) return;
  static auto *outgrown = new std::vector<std::string>;
  outgrown->push_back(std::move(kept));  // the buffer moves with the string, unchanged
  kept = std::string();
  kept.reserve(needed);
}

}  // namespace

YOL_BEGIN_C

t_int32 jdialog_showtext(const char *prompt, const char *text, t_atom_long, char **result) {
  std::string &kept = result_text();
  if (result) *result = nullptr;
  if (!jpatcherlib_ui_hasdisplay()) return 0;

  juce::AlertWindow alert(juce::String(), yol::stringFromUTF8(prompt), juce::MessageBoxIconType::NoIcon);
  alert.setWantsKeyboardFocus(false);
  alert.addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
  alert.addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
  alert.addTextEditor("dialtext", yol::stringFromUTF8(text), juce::String(), false);
  // The buttons come first in the toolkit's focus order: the field, above them, takes the keys.
  if (juce::TextEditor *field = alert.getTextEditor("dialtext")) field->setExplicitFocusOrder(1);
  const int r = jmodal_run(alert) == 1 ? 1 : 0;
  if (r == 1) {
    const juce::String entered = alert.getTextEditorContents("dialtext");
    keep_outgrown(kept, entered.getNumBytesAsUTF8());
    kept.assign(entered.toRawUTF8(), entered.getNumBytesAsUTF8());
    if (result) *result = kept.data();
  }
  return r;
}

YOL_END_C
