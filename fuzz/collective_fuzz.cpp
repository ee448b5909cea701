// Reads arbitrary bytes as a collective, from memory and from a file: the directory either reads
// or is refused, and every entry of a directory that reads opens and yields exactly its size in
// bytes, all inside the input.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "files/collective_internal.h"
#include "files/path_internal.h"
#include "obj/console.h"
#include "obj/kernel_init.h"
#include "yol/ext_path.h"
#include "yol/ext_symbol.h"
#include "yol/ext_sysfile.h"

namespace {

short s_folder = 0;
std::string s_file;
std::string s_dir;

void start() {
  kernel_init_base();
  xpcoll_init_base();
  console_setsink(fuzzsupport::quiet, nullptr);
  char dir[] = "/tmp/collective_fuzz.XXXXXX";
  if (mkdtemp(dir)) {
    t_fsref ref;
    if (fsref_fromnative(&ref, dir) == 0) s_folder = path_fromfsref(&ref);
    s_file = std::string(dir) + "/in.ylf";
    s_dir = dir;
    std::atexit([] {
      std::remove(s_file.c_str());
      rmdir(s_dir.c_str());
    });
  }
}

// Opens and reads every entry; traps when one reads other than its size.
void read_entries(t_xpcoll *x) {
  xpcoll_reference(x);
  const t_atom_long n = linklist_getsize(x->c_entries);
  for (t_atom_long i = 0; i < n; ++i) {
    auto *e = static_cast<t_xpcentry *>(linklist_getindex(x->c_entries, i));
    t_filehandle fh = nullptr;
    if (xpcoll_openentry(x, e, &fh) != 0) continue;
    char *p = nullptr;
    t_atom_long len = -1;
    if (sysfile_geteof(fh, &len) != 0 || len != e->e_size) __builtin_trap();
    if (sysfile_readtoptr(fh, &p) == 0 && p) {
      volatile char sum = 0;
      for (t_atom_long k = 0; k < len; ++k) sum = static_cast<char>(sum + p[k]);
      sysmem_freeptr(p);
    }
    sysfile_close(fh);
  }
  xpcoll_dereference(x);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  if (size > 1 << 20) return 0;
  xpcoll_setnextvolid(10);  // every collective of the last round is freed: the ids come round again
  t_handle h = sysmem_newhandle(size);
  if (size) std::memcpy(*h, data, size);
  t_filehandle mh = nullptr;
  if (sysfile_openhandle(h, 0, &mh) == 0) {
    if (t_xpcoll *x = xpcoll_opensysfile("fuzz.ylf", YOL_FOURCC('y', 'l', '@', 'c'), mh, 0, 0, nullptr))
      read_entries(x);
    sysfile_close(mh);
  }
  sysmem_freehandle(h);
  if (s_folder) {
    if (FILE *f = std::fopen(s_file.c_str(), "wb")) {
      std::fwrite(data, 1, size, f);
      std::fclose(f);
      if (t_xpcoll *x = xpcoll_open("in.ylf", s_folder, YOL_FOURCC('y', 'l', '@', 'c'), 0, 0, nullptr))
        read_entries(x);
    }
  }
  if (xpcoll_opencount() != 0) __builtin_trap();
  return 0;
}
