// Kernel-private parts of the symbol table.
#ifndef YOL_SYMTAB_INTERNAL_H
#define YOL_SYMTAB_INTERNAL_H

#include "yol/ext_symbol.h"
#include "yol/ext_systhread.h"

YOL_BEGIN_C

enum {
  SYMTAB_STATIC_SLOTS = 1973,        // static table of the predefined records (a prime)
  SYMTAB_DYNAMIC_SLOTS = 32749,      // chain heads in use (a prime)
  SYMTAB_DYNAMIC_HEADS = 32768,      // chain heads allocated (and cleared)
  SYMTAB_RECORDS_PER_BLOCK = 160,    // dynamic records carved from one block
  SYMTAB_TEXT_BLOCK = 32768,         // bytes of one text block
  SYMTAB_MAX_NAME = 32767,           // longest stored name, without its NUL
  SYMTAB_CONTEXT_SIZE = 32768,       // bytes of the local-name rewriting buffer
  SYMTAB_PREDEFINED_COUNT = 533      // predefined records
};

// A symbol made at run time: the public record followed by the link of its hash chain.
typedef struct _symrecord {
  t_symbol sym;
  struct _symrecord *next;
} t_symrecord;

// The predefined records, in the order they enter the static table.
typedef struct _symtab_predefined {
  t_symbol sym[SYMTAB_PREDEFINED_COUNT];
} t_symtab_predefined;
extern t_symtab_predefined g_symtab_predefined;

// The one lock of the table (made on first use); also guards the context buffer and flag.
extern t_systhread_mutex g_symtab_critical;

// Builds the table at start-up (blocks, static table, then the common symbols). A second call
// does nothing.
void mess_init(void);

// The hash of a text: its first 8 bytes as signed chars, h = c * (h + c) from h = 1, 32 bits.
t_uint32 rawhash(const char *s);

// The following need g_symtab_critical held.
// Searches the static, then the dynamic table; on a miss returns null and stores the dynamic
// slot of the text in *slot.
t_symbol *lookupsym(const char *s, t_atom_long *slot);
// Makes a dynamic symbol of the text and links it at the head of the chain of slot; null (with
// a posted reason) when memory cannot be had, the table then being unchanged.
t_symbol *newsym(const char *s, t_atom_long slot);
// Pushes a record at the head of the chain of slot.
void putsym(t_symrecord *rec, t_atom_long slot);
// Enters the predefined records into the static table (once).
void hashstatics(void);

// The symbol of the text when one exists, without making it (null otherwise, and for a local name,
// whose symbol depends on the context of the moment). No lock needed.
t_symbol *symbol_find(const char *s);

// Diagnostic report of the dynamic table through the debug printer. Thresholds of 0 mean 16
// and 256; verbose also prints each slot's chain length. Returns the number of dynamic symbols.
t_atom_long symtab_hashstats(t_atom_long small_threshold, t_atom_long large_threshold, short verbose);

// Builds the common symbols table when it does not exist yet (end of mess_init).
void common_symbols_init(void);

YOL_END_C

#ifdef __cplusplus
#include <cstddef>

// A text known when the program is built, as a template argument.
template <std::size_t N>
struct SymbolText {
  char text[N];
  consteval SymbolText(const char (&s)[N]) {  // NOLINT: made from a literal on purpose
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  consteval bool local() const { return N > 3 && text[0] == '-' && text[1] == '-' && text[2] == '-'; }
};

// The symbol of a literal text, looked up once at each place that names it (symbols are never
// freed). A local name ("---" first) has no such symbol: what it stands for depends on the context.
template <SymbolText T>
inline t_symbol *literal_symbol() {
  static_assert(!T.local(), "a local name is looked up each time");
  static t_symbol *const s = gensym(T.text);
  return s;
}
#endif

#endif
