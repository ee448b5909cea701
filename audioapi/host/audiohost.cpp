// The test and benchmark host of the audio API framework.
#include "obj/selectorcall.h"
#include "audiohost.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "bundle_loader.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_object.h"
#include "yol/ext_post.h"
#include "yol/ext_symbol.h"

namespace {
using t_dspmethod = void (*)(t_object *, t_signal **, short *);
}

// Doesn't own the objects it runs: they are neither kept here nor freed with the host.
struct _audiohost {
  t_atom_long n = 0, channels = 0;
  t_dspchain *chain = nullptr;
  bool built = false;
  // Vectors: the host's inputs, then each object's outputs; the signal records of each object.
  std::vector<std::vector<float>> vectors;
  // One record per vector, at the same index; records holds pointers into this array, refilled for
  // each object during a build.
  std::vector<t_signal> signals;
  std::vector<t_signal *> records;
  std::vector<short> counts;
  size_t outputs = 0;  // index of the first vector of the last object's outputs
};

t_audiohost *audiohost_new(t_atom_long vectorsize, t_atom_long channels) {
  if (vectorsize < 1 || channels < 1) return nullptr;
  auto *h = new (std::nothrow) _audiohost;
  if (!h) return nullptr;
  h->n = vectorsize;
  h->channels = channels;
  h->chain = dspchain_new();
  try {
    h->vectors.assign(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(vectorsize)));
  } catch (const std::bad_alloc &) {
    dspchain_free(h->chain);
    delete h;
    return nullptr;
  }
  if (!h->chain) {
    delete h;
    return nullptr;
  }
  return h;
}

// Accepts null. The chain goes before the vectors that its routines' words may point to.
void audiohost_free(t_audiohost *h) {
  if (!h) return;
  dspchain_free(h->chain);
  delete h;
}

t_yol_err audiohost_build(t_audiohost *h, t_object **objects, t_atom_long count) {
  if (!h || count < 0 || (count > 0 && !objects)) return YOL_ERR_INVALID_PTR;
  // Cleared first, so that each early return below leaves a host that audiohost_tick refuses to
  // run.
  h->built = false;
  const auto ch = static_cast<size_t>(h->channels), n = static_cast<size_t>(h->n);
  std::vector<t_dspmethod> dsp;
  // All objects are checked before the chain is begun, so an unsuitable one is refused before any
  // "dsp" method has run.
  for (t_atom_long k = 0; k < count; ++k) {
    t_object *x = objects[k];
    method m = x ? zgetfn(x, gensym("dsp")) : nullptr;
    if (!x || !zgetfn(x, gensym("signal")) || !m) {
      error("audio host: object %ld is no signal object", static_cast<long>(k));
      return YOL_ERR_INVALID_PTR;
    }
    dsp.push_back(reinterpret_cast<t_dspmethod>(reinterpret_cast<void (*)(void)>(m)));
  }
  try {
    // At least the host's own inputs remain, even for a count of 0, and samples already in the
    // vectors that stay are kept.
    h->vectors.resize(ch * (1 + static_cast<size_t>(count)), std::vector<float>(n));
    h->signals.assign(h->vectors.size(), t_signal{});
    for (size_t v = 0; v < h->vectors.size(); ++v) h->signals[v] = t_signal{h->n, h->vectors[v].data()};
    h->records.assign(2 * ch, nullptr);
    h->counts.assign(2 * ch, 1);
  } catch (const std::bad_alloc &) {
    return YOL_ERR_OUT_OF_MEM;
  }
  t_yol_err err = dspchain_begin(h->chain);
  if (err != YOL_ERR_NONE) return err;
  for (t_atom_long k = 0; k < count; ++k) {
    // With 2 channels, object 1 reads vectors 2 and 3, which object 0 writes, and writes 4 and 5.
    const size_t in = ch * static_cast<size_t>(k), out = in + ch;
    for (size_t c = 0; c < ch; ++c) {
      h->records[c] = &h->signals[in + c];
      h->records[ch + c] = &h->signals[out + c];
    }
    // A failure leaves the loop instead of returning, so that dspchain_end still closes the build;
    // an open one would block other chains.
    if ((err = dspchain_addobject(h->chain, reinterpret_cast<t_sigobject *>(objects[k]))) != YOL_ERR_NONE)
      break;
    callback_call(dsp[static_cast<size_t>(k)], objects[k], h->records.data(), h->counts.data());
  }
  const t_yol_err end = dspchain_end(h->chain);
  if (err == YOL_ERR_NONE) err = end;
  // With no objects this is 0, so the output vectors are the input vectors.
  h->outputs = ch * static_cast<size_t>(count);
  h->built = err == YOL_ERR_NONE;
  return err;
}

float *audiohost_input(t_audiohost *h, t_atom_long channel) {
  if (!h || channel < 0 || channel >= h->channels) return nullptr;
  return h->vectors[static_cast<size_t>(channel)].data();
}

const float *audiohost_output(const t_audiohost *h, t_atom_long channel) {
  if (!h || channel < 0 || channel >= h->channels) return nullptr;
  return h->vectors[h->outputs + static_cast<size_t>(channel)].data();
}

t_yol_err audiohost_tick(t_audiohost *h) {
  // The flag only tells that the last build succeeded; a chain disabled since then reports that
  // itself through dspchain_run.
  if (!h || !h->built) return YOL_ERR_GENERIC;
  return dspchain_run(h->chain);
}

t_yol_err audiohost_process(t_audiohost *h, const float *const *in, float *const *out, t_atom_long frames) {
  if (!h || !in || !out) return YOL_ERR_INVALID_PTR;
  const auto ch = static_cast<size_t>(h->channels);
  // With vectors of 4 and 10 frames, done is 0, 4, 8 and m is 4, 4, 2. Zero frames run no tick and
  // return 0.
  for (t_atom_long done = 0; done < frames; done += h->n) {
    const auto m = static_cast<size_t>(std::min(h->n, frames - done));
    for (size_t c = 0; c < ch; ++c) {
      float *v = h->vectors[c].data();
      std::memcpy(v, in[c] + done, m * sizeof(float));
      std::fill(v + m, v + h->n, 0.0f);
    }
    const t_yol_err err = audiohost_tick(h);
    // Vectors finished before the failure have already been written to out; the rest of out is
    // left as it was.
    if (err != YOL_ERR_NONE) return err;
    // Every channel's input was copied before this point, so in[c] and out[c] may be the same
    // buffer.
    for (size_t c = 0; c < ch; ++c)
      std::memcpy(out[c] + done, h->vectors[h->outputs + c].data(), m * sizeof(float));
  }
  return YOL_ERR_NONE;
}

t_yol_err audiohost_loadplugin(const char *appbundle, const char *folder, const char *name) {
  return yoltest::load_bundle(appbundle, folder, name) ? YOL_ERR_NONE : YOL_ERR_GENERIC;
}
