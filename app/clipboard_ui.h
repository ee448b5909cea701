// The system clipboard as the clipboard class's store (the toolkit's clipboard, text only), which
// the program installs when it has a display; without one the kernel's in-memory store serves.
#ifndef YOL_APP_CLIPBOARD_UI_H
#define YOL_APP_CLIPBOARD_UI_H

#include "yol/jclipboard.h"

namespace yolui {

// The store: text through juce::SystemClipboard (an empty clipboard and an empty text are one).
const t_jclipboard_store *systemclipboard_store();
// Makes it the clipboard class's store.
void install_systemclipboard();

}  // namespace yolui

#endif
