// Assembles a stream of MIDI bytes into whole messages, as a device would receive them:
//
//   MidiAssembler a;
//   for (t_uint8 b : bytes) a.feed(b, [](const t_uint8 *msg, t_atom_long n) { ... });
//
// Channel messages keep running status (each data pair after a status byte is handed on as a
// whole message with its status); system-exclusive messages go on in pieces of at most kMaxPiece
// bytes, the last ending with 0xF7; real-time bytes (0xF8 to 0xFF) go on at once as one-byte
// messages, wherever they come, without disturbing the message around them. Data bytes that belong
// to no message, an unfinished message cut short by a status byte, and a stray 0xF7 are dropped.
#ifndef YOL_MIDIASSEMBLER_H
#define YOL_MIDIASSEMBLER_H

#include "yol/ext_prefix.h"

class MidiAssembler {
 public:
  static constexpr t_atom_long kMaxPiece = 256;

  template <class Emit>
  void feed(t_uint8 b, Emit &&emit) {
    if (b >= 0xF8) {
      emit(&b, 1);
      return;
    }
    if (b & 0x80) {
      if (sysex_) end_sysex(emit, b == 0xF7);
      else n_ = 0;  // an unfinished message is dropped
      if (b == 0xF7) return;  // ends a system-exclusive message (or none)
      if (b == 0xF0) {
        running_ = 0;
        sysex_ = true;
        buf_[n_++] = b;
      } else if (b >= 0xF1) {
        running_ = 0;
        need_ = b == 0xF2 ? 2 : (b == 0xF1 || b == 0xF3) ? 1 : 0;
        buf_[n_++] = b;
        if (need_ == 0) flush(emit);
      } else {
        running_ = b;
        need_ = (b & 0xF0) == 0xC0 || (b & 0xF0) == 0xD0 ? 1 : 2;
        buf_[n_++] = b;
      }
      return;
    }
    if (sysex_) {
      if (n_ == kMaxPiece) flush(emit);
      buf_[n_++] = b;
      return;
    }
    if (n_ == 0) {
      if (!running_) return;  // no message to belong to
      buf_[n_++] = running_;
    }
    buf_[n_++] = b;
    if (n_ == 1 + need_) flush(emit);
  }

  void reset() {
    n_ = 0;
    running_ = 0;
    sysex_ = false;
  }

 private:
  template <class Emit>
  void flush(Emit &emit) {
    emit(buf_, n_);
    n_ = 0;
  }
  template <class Emit>
  void end_sysex(Emit &emit, bool terminated) {
    if (terminated) {
      if (n_ == kMaxPiece) flush(emit);
      buf_[n_++] = 0xF7;
    }
    if (n_) flush(emit);  // a piece cut short by another status byte goes on as it is
    sysex_ = false;
  }

  t_uint8 buf_[kMaxPiece];
  t_atom_long n_ = 0;     // bytes of the message (or piece) so far
  t_atom_long need_ = 0;  // data bytes its status takes
  t_uint8 running_ = 0;   // the running status, 0 when none
  bool sysex_ = false;    // inside a system-exclusive message
};

#endif
