// Sound Designer II: the samples are the data fork, the format is three string resources
// (sample size, rate, channels) in the resource fork. The platform has no resource forks; the
// resources are fetched from an installable store whose default has none.
#include <cstdio>
#include <cstring>

#include "files/sysfile_internal.h"
#include "sndfile_internal.h"
#include "yol/ext_post.h"

using namespace yol_sndfile;

namespace {

t_yol_err default_open(const char *name, short path, void **store) {
  short refnum = 0;
  const t_yol_err err = path_openresfile(name, path, &refnum, SYSFILE_READ_PERM);
  if (err != 0) return err;
  *store = nullptr;
  return 0;
}

t_yol_err default_get(void *, t_fourcc, short, const unsigned char **, t_atom_long *) { return -1; }
void default_close(void *) {}

const t_sd2_store kDefaultStore = {default_open, default_get, default_close};
const t_sd2_store *s_store = &kDefaultStore;

constexpr t_fourcc kStringType = YOL_FOURCC('S', 'T', 'R', ' ');

// The text of a length-prefixed string resource, bounded by the resource's size; false when the
// resource is missing or has no data.
bool fetch_string(void *store, short id, char *text) {
  const unsigned char *data = nullptr;
  t_atom_long size = 0;
  text[0] = 0;
  if (s_store->get(store, kStringType, id, &data, &size) != 0 || !data || size <= 0) return false;
  t_atom_long n = data[0];
  if (n > size - 1) n = size - 1;
  std::memcpy(text, data + 1, static_cast<size_t>(n));
  text[n] = 0;
  return true;
}

}  // namespace

namespace yol_sndfile {

void sd2_setstore(const t_sd2_store *store) { s_store = store ? store : &kDefaultStore; }

}  // namespace yol_sndfile

YOL_BEGIN_C

void sd2_getinfo(const char *name, short path, t_filehandle fh, t_sndfileinfo *info) {
  if (!info) return;
  const t_atom_long forklength = fh ? file_length(fh) : 0;
  info->sfi_length = forklength;
  info->sfi_samplesize = 2;
  info->sfi_rate = 44100;
  info->sfi_channels = 1;
  info->sfi_format = SF_FORMAT_INT;
  info->sfi_byteorder = 0;
  info->sfi_offset = 0;
  info->sfi_inst = nullptr;
  info->sfi_mark = nullptr;

  void *store = nullptr;
  if (!name || s_store->open(name, path, &store) != 0) return;  // no resources: the defaults

  t_atom_long samplesize = 2;
  double rate = 44100.0;
  t_atom_long channels = 1;
  bool lacking = false;
  char text[256];
  int whole = 0;
  double real = 0.0;
  // A resource whose text is no number counts as missing.
  if (fetch_string(store, 1000, text) && std::sscanf(text, "%d", &whole) == 1)
    samplesize = whole;
  else
    lacking = true;
  if (fetch_string(store, 1001, text) && std::sscanf(text, "%lf", &real) == 1)
    rate = real;
  else
    lacking = true;
  if (fetch_string(store, 1002, text) && std::sscanf(text, "%d", &whole) == 1)
    channels = whole;
  else
    lacking = true;
  const t_atom_long wholerate = cut_to_long(rate);
  s_store->close(store);

  if (lacking)
    post("sfgetinfo: warning %s does not appear to have valid SD2 resources. assuming %d channel, %f hz sampling rate",
         name, static_cast<int>(channels), rate);

  info->sfi_rate = wholerate;
  info->sfi_samplesize = samplesize;
  info->sfi_channels = channels;
  info->sfi_length = forklength;
  info->sfi_format = SF_FORMAT_INT;
  info->sfi_byteorder = 0;
  info->sfi_offset = 0;
}

YOL_END_C
