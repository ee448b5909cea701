// The storage file's text, apart from the storage: a growing text buffer with the file's escaping,
// and the element reader over expat that keeps the reader's stack of contexts. It calls nothing
// of the framework, so the fuzz target builds it as it stands.
#ifndef PRESETVAULT_PVFILE_H
#define PRESETVAULT_PVFILE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// A text that grows by doubling; `failed` stays set once an enlargement failed (later appends
// then do nothing).
typedef struct _pvfile_text {
  char *data;  // null-terminated while not failed
  size_t len;
  size_t cap;
  int failed;
} t_pvfile_text;

void pvfile_text_init(t_pvfile_text *t);
void pvfile_text_free(t_pvfile_text *t);
// 0, or -1 when the text cannot grow.
int pvfile_append(t_pvfile_text *t, const char *s, size_t n);
int pvfile_puts(t_pvfile_text *t, const char *s);
// The text as an attribute's value: "&", the double quote, "<" and ">" as entities, tab, line
// feed and carriage return as character references (which a reader keeps, where it turns them into
// spaces), and every byte that is no character an XML file may hold as U+FFFD.
int pvfile_put_escaped(t_pvfile_text *t, const char *s);
int pvfile_tabs(t_pvfile_text *t, long n);

// The elements that take part in reading; every other element is skipped with its attributes.
enum { PVFILE_SLOT, PVFILE_PATCHER, PVFILE_PATTR, PVFILE_CLIENTSTATE, PVFILE_PATH };
// Entries of the reader's stack: nesting of the five elements deeper than this is an error.
enum { PVFILE_STACK_DEPTH = 512 };

typedef struct _pvfile_reader {
  void *arg;
  // One of the five elements starts inside the context (the enclosing entry, or null); attrs
  // holds name and value pairs in the order they stand, then a null. Answers the element's entry.
  void *(*start)(void *arg, int element, void *context, const char **attrs);
  // The element ends, with its entry.
  void (*end)(void *arg, int element, void *entry);
} t_pvfile_reader;

// Parses the whole text as one final piece. 0; -1 with the byte offset and the error's text (also
// for nesting beyond the stack, or a text too long for the parser); -2 when no parser can be had.
int pvfile_parse(const char *text, size_t len, const t_pvfile_reader *reader, long *offset,
                 const char **error);

#ifdef __cplusplus
}
#endif

#endif
