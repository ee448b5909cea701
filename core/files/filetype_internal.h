// Kernel-private side of file types and kinds: the records of the format table, the sniffers and
// the kinds, and the start-up call that installs the file-type services into the paths.
#ifndef YOL_FILETYPE_INTERNAL_H
#define YOL_FILETYPE_INTERNAL_H

#include "yol/ext_filetype.h"
#include "yol/ext_linklist.h"

YOL_BEGIN_C

// The testcontent value of fileformat_filetype that sniffs only to settle a suffix several types
// share (a name without a registered suffix then has no type).
enum { FILEFORMAT_CONTENT_AMBIGUOUS = 2 };

// One row of the file-format table.
typedef struct _filemap {
  t_symbol *suffix;  // with its leading period, as registered
  t_fourcc type;
  t_int32 flags;          // FILEFORMAT_FLAG_NOSUB for a help-file suffix
  t_symbol *description;  // or the empty symbol
  t_int16 ambiguous;      // 1 when more than one row has this suffix
} t_filemap;

// One content sniffer.
typedef struct _sniffer {
  t_fourcc type;
  t_int32 bytes;  // leading bytes the test wants, 0 .. FILEFORMAT_SNIFF_MAXBYTES
  t_sniffer_test test;
  t_uint16 *pattern;  // `bytes` entries (0xFFFF: any byte), or null; owned by the sniffer
} t_sniffer;

// A file kind (class "filekind").
typedef struct _filekind {
  t_object ob;
  t_symbol *name;
  struct _filekind *parent;
  char showextension;
  t_symbol *foldername;  // the defined folder name, or the empty symbol
  t_linklist *children;  // kinds, not owned
  t_linklist *pairs;     // t_filekind_pair records, owned
} t_filekind;

typedef struct _filekind_pair {
  t_symbol *suffix;
  t_symbol *type;
} t_filekind_pair;

// The table and the sniffer list (null before fileformat_init), read-only lists of t_filemap and
// t_sniffer in registration order.
t_linklist *fileformat_table(void);
t_linklist *fileformat_sniffers(void);

// Sniffs only the types of the formats registered for the suffix (compared ignoring case).
short fileformat_sniffambiguous(const char *name, short path, t_symbol *suffix, t_fourcc *type_out);

// Hands the package test, the suffix types and the file-type service to the paths. Call after
// fileformat_init.
void fileformat_installpathhooks(void);

// The kind named so, or null.
t_filekind *filekind_find(t_symbol *name);

YOL_END_C

#endif
