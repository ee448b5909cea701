// The common symbols table: frequently used symbols, made once at start-up and indexed by
// position by the kernel and by plug-ins.
#include "yol/commonsyms.h"

#include <iterator>

#include "obj/symtab_internal.h"
#include "yol/ext_post.h"
#include "yol/ext_sysmem.h"

namespace {

const char *const kCommonSymbolTexts[] = {
#include "common_symbols_table.inc"
};

static_assert(std::size(kCommonSymbolTexts) == COMMON_SYMBOLS_COUNT);
static_assert(sizeof(t_common_symbols_table) == (COMMON_SYMBOLS_COUNT + 1) * sizeof(t_ptr_int),
              "every word of the table is pointer-sized");
static_assert(sizeof(t_symbol *) == sizeof(t_ptr_int));

t_common_symbols_table *build_table() {
  auto *table = static_cast<t_common_symbols_table *>(sysmem_newptr(sizeof(t_common_symbols_table)));
  if (!table) {
    cpost("no space for common symbols");
    return nullptr;
  }
  table->version = COMMON_SYMBOLS_WORD0;
  // Words 1 to COMMON_SYMBOLS_COUNT, in order, as plug-ins index them.
  auto **words = reinterpret_cast<t_symbol **>(table);
  for (t_ptr_size i = 0; i < COMMON_SYMBOLS_COUNT; i++) words[i + 1] = gensym(kCommonSymbolTexts[i]);
  return table;
}

}  // namespace

YOL_BEGIN_C

t_common_symbols_table *_common_symbols = nullptr;

void common_symbols_init(void) {
  if (__atomic_load_n(&_common_symbols, __ATOMIC_ACQUIRE)) return;
  t_common_symbols_table *table = build_table();
  if (!table) return;
  // Two first callers may race: one table is kept, and both hold the same symbols anyway.
  t_common_symbols_table *expected = nullptr;
  if (!__atomic_compare_exchange_n(&_common_symbols, &expected, table, false, __ATOMIC_ACQ_REL,
                                   __ATOMIC_ACQUIRE)) {
    sysmem_freeptr(table);
  }
}

t_common_symbols_table *common_symbols_gettable(void) {
  t_common_symbols_table *table = __atomic_load_n(&_common_symbols, __ATOMIC_ACQUIRE);
  if (table) return table;
  common_symbols_init();
  return __atomic_load_n(&_common_symbols, __ATOMIC_ACQUIRE);
}

YOL_END_C
