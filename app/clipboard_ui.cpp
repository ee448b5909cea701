// The system clipboard store.
#include "clipboard_ui.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

namespace yolui {

namespace {

t_atom_long has_text() { return juce::SystemClipboard::getTextFromClipboard().isNotEmpty() ? 1 : 0; }

t_yol_err get_text(t_handle h) {
  const juce::String text = juce::SystemClipboard::getTextFromClipboard();
  if (text.isEmpty()) return -1;
  const char *utf8 = text.toRawUTF8();
  const size_t n = std::strlen(utf8);
  if (sysmem_resizehandle(h, static_cast<t_ptr_size>(n)) != 0) return YOL_ERR_OUT_OF_MEM;
  std::memcpy(*h, utf8, n);
  return 0;
}

t_yol_err set_text(const char *text, t_ptr_size length) {
  juce::SystemClipboard::copyTextToClipboard(
      juce::String::fromUTF8(text ? text : "", text ? static_cast<int>(length) : 0));
  return 0;
}

void clear() { juce::SystemClipboard::copyTextToClipboard(juce::String()); }

const t_jclipboard_store kStore = {has_text, get_text, set_text, clear};

}  // namespace

const t_jclipboard_store *systemclipboard_store() { return &kStore; }

void install_systemclipboard() { jclipboard_setstore(&kStore); }

}  // namespace yolui
