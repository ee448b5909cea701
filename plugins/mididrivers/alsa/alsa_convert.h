// MIDI bytes to ALSA sequencer events and back, through ALSA's MIDI event coder; no device needed.
//
//   AlsaEncoder enc;   // bytes a program sends, one at a time
//   enc.feed(0x90, [](snd_seq_event_t &ev) { ... });  // each completed event at once
//   AlsaDecoder dec;   // events received, as the bytes of whole messages
//   dec.decode(&ev, [](const t_uint8 *bytes, t_atom_long n) { ... });
//
// The encoder keeps running status and hands real-time bytes on at once, wherever they come; a
// system-exclusive message comes out in events of at most kMaxPiece bytes. The decoder writes every
// message with its status byte and hands system-exclusive data on in pieces of at most kMaxPiece.
#ifndef YOL_ALSA_CONVERT_H
#define YOL_ALSA_CONVERT_H

#include <alsa/asoundlib.h>

#include "yol/ext_prefix.h"

constexpr t_atom_long kMaxPiece = 256;

class AlsaEncoder {
 public:
  AlsaEncoder() {
    if (snd_midi_event_new(kMaxPiece, &coder_) < 0) coder_ = nullptr;
  }
  ~AlsaEncoder() {
    if (coder_) snd_midi_event_free(coder_);
  }
  AlsaEncoder(const AlsaEncoder &) = delete;
  AlsaEncoder &operator=(const AlsaEncoder &) = delete;

  bool ok() const { return coder_ != nullptr; }

  template <class Send>
  void feed(t_uint8 b, Send &&send) {
    if (!coder_) return;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    if (snd_midi_event_encode_byte(coder_, b, &ev) == 1 && ev.type != SND_SEQ_EVENT_NONE) send(ev);
  }

 private:
  snd_midi_event_t *coder_ = nullptr;
};

class AlsaDecoder {
 public:
  AlsaDecoder() {
    if (snd_midi_event_new(kMaxPiece, &coder_) < 0) coder_ = nullptr;
    else snd_midi_event_no_status(coder_, 1);  // every message with its status byte
  }
  ~AlsaDecoder() {
    if (coder_) snd_midi_event_free(coder_);
  }
  AlsaDecoder(const AlsaDecoder &) = delete;
  AlsaDecoder &operator=(const AlsaDecoder &) = delete;

  bool ok() const { return coder_ != nullptr; }

  template <class Emit>
  void decode(const snd_seq_event_t *ev, Emit &&emit) {
    if (!coder_ || !ev) return;
    if (ev->type == SND_SEQ_EVENT_SYSEX) {
      const auto *p = static_cast<const t_uint8 *>(ev->data.ext.ptr);
      t_atom_long left = p ? static_cast<t_atom_long>(ev->data.ext.len) : 0;
      while (left > 0) {
        const t_atom_long n = left < kMaxPiece ? left : kMaxPiece;
        emit(p, n);
        p += n;
        left -= n;
      }
      return;
    }
    unsigned char buf[16];
    const long n = snd_midi_event_decode(coder_, buf, sizeof buf, ev);
    if (n > 0) emit(reinterpret_cast<const t_uint8 *>(buf), static_cast<t_atom_long>(n));
  }

 private:
  snd_midi_event_t *coder_ = nullptr;
};

#endif
