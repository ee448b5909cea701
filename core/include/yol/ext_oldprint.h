// Printing the text of an editor of the old kind, page by page, into a drawing port: lines end at
// carriage returns, each starts 20 units right of the page's left edge, tab stops lie four "m"
// widths apart, and as many lines go on a page as fit.
//
//   oldport_setcurrent(&printport);
//   t_int16 page = 1;
//   while (page != -1) { begin_page(); ed_doprint(&editor, &pagerect, &page, &editorport); end_page(); }
//
// The drawing port is a small record: its font, size and pen, and what measures and draws text,
// which the program's layer gives over its graphics and tests give as a recording. Main thread;
// one print job at a time.
#ifndef YOL_EXT_OLDPRINT_H
#define YOL_EXT_OLDPRINT_H

#include "yol/ext_oldwindow.h"

YOL_BEGIN_C

typedef struct _oldfontinfo {
  t_int16 ascent, descent, widmax, leading;
} t_oldfontinfo;

struct _oldport;
typedef struct _oldport_ops {
  void (*fontinfo)(struct _oldport *port, t_oldfontinfo *info);  // of the port's font and size
  t_int16 (*textwidth)(struct _oldport *port, const char *text, t_atom_long length);
  void (*drawtext)(struct _oldport *port, const char *text, t_atom_long length);  // at the pen
} t_oldport_ops;

typedef struct _oldport {
  const t_oldport_ops *ops;
  void *ctx;           // the implementation's own (a juce::Graphics)
  t_int16 font, size;  // the text font number and size
  t_int16 penh, penv;  // the pen: drawing starts here, its baseline at penv
} t_oldport;

// The current drawing port (null: none; printing then does nothing).
void oldport_setcurrent(t_oldport *port);
t_oldport *oldport_getcurrent(void);

// An editor of the old kind: its text as bytes.
typedef struct _oldeditor {
  const char *text;
  t_atom_long size;
} t_oldeditor;

// Prints one page into the current port. *page is 1 for the first page; afterwards the next page,
// or -1 once the whole text is printed. The editor port gives the font and size.
void ed_doprint(const t_oldeditor *editor, const t_oldrect *pagerect, t_int16 *page,
                const t_oldport *editorport);
// Draws length bytes at the pen of the current port, moving the pen to the next stop at each tab.
void ed_drawtextline(const char *text, t_atom_long length, t_int16 tabwidth);
t_atom_long ed_isreturnchar(t_atom_long c);

YOL_END_C

#endif
