// Printing the text of an old editor, page by page.
#include "yol/ext_oldprint.h"

#include <cstring>

#include "yol/ext_sysmem.h"

namespace {

t_oldport *s_current = nullptr;

// The print job, kept from one page to the next.
struct Job {
  t_atom_long count = 0;
  char *h = nullptr;  // the copy of the text
  t_atom_long tptr = 0, p1 = 0;
  t_int32 tline = 0, lastLineOnPage = 0;
  t_oldfontinfo info = {};
  t_int16 lineHeight = 0, linesPerPage = 0, tabwidth = 0;
};
Job s_job;

void release_copy() {
  if (s_job.h) sysmem_freeptr(s_job.h);
  s_job.h = nullptr;
}

void moveto(t_oldport *p, t_atom_long h, t_atom_long v) {
  p->penh = static_cast<t_int16>(h);
  p->penv = static_cast<t_int16>(v);
}

void drawbytes(t_oldport *p, const char *text, t_atom_long length) {
  if (p->ops && p->ops->drawtext) p->ops->drawtext(p, text, length);
  const t_int16 w = p->ops && p->ops->textwidth ? p->ops->textwidth(p, text, length) : 0;
  p->penh = static_cast<t_int16>(p->penh + w);
}

}  // namespace

YOL_BEGIN_C

void oldport_setcurrent(t_oldport *port) { s_current = port; }
t_oldport *oldport_getcurrent(void) { return s_current; }

t_atom_long ed_isreturnchar(t_atom_long c) { return c == 13 ? 1 : 0; }

void ed_drawtextline(const char *text, t_atom_long length, t_int16 tabwidth) {
  t_oldport *p = s_current;
  if (!p || !text) return;
  t_atom_long start = 0;
  for (t_atom_long i = 0; i <= length; ++i) {
    if (i < length && text[i] != 9) continue;
    if (i > start) drawbytes(p, text + start, i - start);
    if (i < length && tabwidth > 0) {                // a zero tab width moves the pen nothing
      const int offset = (p->penh - 20) % tabwidth;  // the remainder takes the sign of h - 20
      p->penh = static_cast<t_int16>(p->penh + tabwidth - offset);
    }
    start = i + 1;
  }
}

void ed_doprint(const t_oldeditor *editor, const t_oldrect *r, t_int16 *page, const t_oldport *editorport) {
  t_oldport *p = s_current;
  if (!p || !editor || !r || !page || *page == -1) return;
  Job &j = s_job;
  if (*page == 1) {
    release_copy();  // an abandoned job's copy
    j.lastLineOnPage = 0;
    j.tline = 0;
    j.count = editor->size > 0 && editor->text ? editor->size : 0;
    j.h = static_cast<char *>(sysmem_newptr(j.count > 0 ? j.count : 1));
    if (!j.h) return;
    if (j.count) std::memcpy(j.h, editor->text, static_cast<size_t>(j.count));
    j.tabwidth = p->ops && p->ops->textwidth ? p->ops->textwidth(p, "mmmm", 4) : 0;
    if (editorport) {
      p->font = editorport->font;
      p->size = editorport->size;
    }
    j.info = {};
    if (p->ops && p->ops->fontinfo) p->ops->fontinfo(p, &j.info);
    j.lineHeight = static_cast<t_int16>(j.info.ascent + j.info.descent + j.info.leading);
    // A zero line height puts the rest of the text on the page, as a page too short for a line.
    j.linesPerPage = j.lineHeight ? static_cast<t_int16>((r->bottom - r->top - 40) / j.lineHeight) : 0;
    j.tptr = 0;
    j.p1 = 0;
  }
  if (!j.h) return;
  t_atom_long y = r->top + j.lineHeight;
  moveto(p, r->left + 20, y);
  j.lastLineOnPage += j.linesPerPage;
  for (;;) {
    t_atom_long end = j.tptr;
    while (end < j.count && !ed_isreturnchar(static_cast<unsigned char>(j.h[end]))) ++end;
    const t_atom_long linelength = end - j.p1;
    j.tptr = end < j.count ? end + 1 : end;
    if (linelength > 0) ed_drawtextline(j.h + j.p1, linelength, j.tabwidth);
    y += j.lineHeight;
    moveto(p, r->left + 20, y);
    ++j.tline;
    j.p1 = j.tptr;
    if (j.tline == j.lastLineOnPage || j.tptr >= j.count) break;
  }
  if (j.tptr >= j.count) {
    *page = -1;
    release_copy();
  } else {
    ++*page;
  }
}

YOL_END_C
