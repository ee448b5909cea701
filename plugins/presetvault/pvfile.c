// The storage file's text buffer and its element reader (see pvfile.h).
#include "pvfile.h"

#include <expat.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

// Builds the XML text of a storage file in a growing buffer and reads such a text back through
// expat. On the writing side pvfile_puts, pvfile_put_escaped and pvfile_tabs go through
// pvfile_append, whose failed flag sticks, so a caller may write a whole file and check the result
// at the end. A buffer must be initialised before its first append; freeing leaves it empty and
// usable again. On the reading side pvfile_parse drives one expat parser, whose two handlers pass
// the five known elements to the reader's callbacks with the entry of the nearest enclosing one.
void pvfile_text_init(t_pvfile_text *t) { memset(t, 0, sizeof *t); }

void pvfile_text_free(t_pvfile_text *t) {
  free(t->data);
  pvfile_text_init(t);
}

int pvfile_append(t_pvfile_text *t, const char *s, size_t n) {
  if (t->failed) return -1;
  // The extra byte is for the closing null. With len 250, n 10 and cap 256, 261 bytes are needed
  // and cap doubles to 512.
  if (t->len + n + 1 > t->cap) {
    size_t cap = t->cap ? t->cap : 256;
    while (cap < t->len + n + 1) {
      if (cap > SIZE_MAX / 2) {
        t->failed = 1;
        return -1;
      }
      cap *= 2;
    }
    // realloc keeps the old block when it fails, so data is replaced only after the test and
    // pvfile_text_free still has that block to free.
    char *grown = (char *)realloc(t->data, cap);
    if (!grown) {
      t->failed = 1;
      return -1;
    }
    t->data = grown;
    t->cap = cap;
  }
  memcpy(t->data + t->len, s, n);
  t->len += n;
  t->data[t->len] = 0;
  return 0;
}

int pvfile_puts(t_pvfile_text *t, const char *s) { return pvfile_append(t, s, strlen(s)); }

// The length of the UTF-8 sequence at s that is a character an XML file may hold (tab, line feed,
// carriage return, U+0020 to U+D7FF, U+E000 to U+FFFD, U+10000 to U+10FFFF), or 0.
static size_t xml_char(const unsigned char *s) {
  if (s[0] < 0x80) return s[0] >= 0x20 || s[0] == '\t' || s[0] == '\n' || s[0] == '\r' ? 1 : 0;
  size_t n = s[0] >= 0xf0 ? 4 : s[0] >= 0xe0 ? 3 : s[0] >= 0xc0 ? 2 : 0;
  if (!n || s[0] > 0xf4) return 0;
  // Keeps the payload bits of the lead byte: the mask is 0x1f for two bytes, 0x0f for three, 0x07
  // for four.
  unsigned long c = s[0] & (0x3f >> (n - 1));
  for (size_t i = 1; i < n; ++i) {
    // A string that ends inside a sequence fails here on its null, so no byte past the end is
    // read.
    if ((s[i] & 0xc0) != 0x80) return 0;
    c = (c << 6) | (s[i] & 0x3f);
  }
  static const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table turns away overlong forms: C0 80 decodes to 0, below the 0x80 that two bytes must
  // reach.
  if (c < least[n] || c > 0x10ffff || (c >= 0xd800 && c < 0xe000) || c == 0xfffe || c == 0xffff) return 0;
  return n;
}

int pvfile_put_escaped(t_pvfile_text *t, const char *s) {
  const char *run = s;
  while (*s) {
    // Markup, and the white space a reader turns into spaces inside an attribute, as references;
    // a byte that is no character a file may hold (a control character, broken UTF-8) as U+FFFD,
    // so that the file still reads.
    const size_t n = xml_char((const unsigned char *)s);
    const char *entity = n == 0       ? "&#xFFFD;"
                         : *s == '&'  ? "&amp;"
                         : *s == '"'  ? "&quot;"
                         : *s == '<'  ? "&lt;"
                         : *s == '>'  ? "&gt;"
                         : *s == '\t' ? "&#9;"
                         : *s == '\n' ? "&#10;"
                         : *s == '\r' ? "&#13;"
                                      : NULL;
    if (!entity) {
      s += n;
      continue;
    }
    pvfile_append(t, run, (size_t)(s - run));
    pvfile_puts(t, entity);
    // A bad byte is stepped over alone, so a good character right after it is kept.
    s += n ? n : 1;
    run = s;
  }
  return pvfile_append(t, run, (size_t)(s - run));
}

int pvfile_tabs(t_pvfile_text *t, long n) {
  static const char tabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
  while (n > 0) {
    const long k = n < 16 ? n : 16;
    if (pvfile_append(t, tabs, (size_t)k) != 0) return -1;
    n -= k;
  }
  return t->failed ? -1 : 0;
}

// ---- Reading ------------------------------------------------------------------------------------

typedef struct {
  XML_Parser parser;
  const t_pvfile_reader *reader;
  void *stack[PVFILE_STACK_DEPTH];
  long depth;  // entries on the stack
  int overflow;
} t_pvfile_parse;

static int element_kind(const XML_Char *name) {
  // The order is that of the PVFILE_ enum, since the index is handed on as the element kind.
  static const char *const names[] = {"slot", "patcher", "pattr", "clientstate", "path"};
  for (int i = 0; i < 5; ++i)
    if (!strcmp(name, names[i])) return i;
  return -1;
}

static void XMLCALL on_start(void *data, const XML_Char *name, const XML_Char **attrs) {
  t_pvfile_parse *p = (t_pvfile_parse *)data;
  const int kind = element_kind(name);
  if (kind < 0) return;
  if (p->depth >= PVFILE_STACK_DEPTH) {
    p->overflow = 1;
    XML_StopParser(p->parser, XML_FALSE);
    return;
  }
  void *context = p->depth > 0 ? p->stack[p->depth - 1] : NULL;
  void *entry = p->reader->start(p->reader->arg, kind, context, (const char **)attrs);
  // A null entry is pushed as well, so that the matching end tag pops its own entry.
  p->stack[p->depth++] = entry;
}

static void XMLCALL on_end(void *data, const XML_Char *name) {
  t_pvfile_parse *p = (t_pvfile_parse *)data;
  const int kind = element_kind(name);
  if (kind < 0 || p->depth < 1) return;
  --p->depth;
  p->reader->end(p->reader->arg, kind, p->stack[p->depth]);
}

int pvfile_parse(const char *text, size_t len, const t_pvfile_reader *reader, long *offset,
                 const char **error) {
  *offset = 0;
  *error = "";
  if (len > INT_MAX) {
    *error = "file too long";
    return -1;
  }
  t_pvfile_parse *p = (t_pvfile_parse *)calloc(1, sizeof *p);
  if (!p) return -2;
  p->parser = XML_ParserCreate(NULL);
  if (!p->parser) {
    free(p);
    return -2;
  }
  p->reader = reader;
  XML_SetUserData(p->parser, p);
  XML_SetElementHandler(p->parser, on_start, on_end);
  int result = 0;
  if (XML_Parse(p->parser, text, (int)len, XML_TRUE) != XML_STATUS_OK) {
    const XML_Index at = XML_GetCurrentByteIndex(p->parser);
    *offset = at < 0 ? 0 : (long)at;  // an empty text has no position
    *error = p->overflow ? "elements nested deeper than 512" : XML_ErrorString(XML_GetErrorCode(p->parser));
    result = -1;
  }
  XML_ParserFree(p->parser);
  free(p);
  return result;
}
