// What the tests of compressed patcher text reach beside its interface.
#ifndef YOL_COMPRESSION_INTERNAL_H
#define YOL_COMPRESSION_INTERNAL_H

#include "yol/ext_prefix.h"

namespace compressiontest {
// Sets the most bytes of patcher text that compressing and expanding take (0 or less: back to
// JCLIPBOARD_MAX_PATCHERTEXT), so that the limit is tried without texts of hundreds of megabytes.
void set_limit(t_atom_long bytes);
}  // namespace compressiontest

#endif
