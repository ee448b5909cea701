# The other side of the MIDI file cross-check, run with Debian's own interpreter (which has mido):
#   mido_check.py read FILE     prints the file as mido reads it: a header line, then one line per
#                               message, "ms: bytes" with the time since the previous message
#   mido_check.py write FOLDER  writes the fixtures tempo.mid and running.mid into the folder
import sys

import mido


def read(path):
    mid = mido.MidiFile(path)
    print("type %d, %d ticks per beat, %d tracks" % (mid.type, mid.ticks_per_beat, len(mid.tracks)))
    for msg in mid:  # times in seconds since the previous message
        ms = round(msg.time * 1000)
        if msg.is_meta:
            print("%d: meta %s" % (ms, msg.type))
        else:
            print("%d: %s" % (ms, " ".join(str(b) for b in msg.bytes())))


def track_file(folder, name, messages):
    mid = mido.MidiFile(type=0, ticks_per_beat=96)
    track = mido.MidiTrack()
    mid.tracks.append(track)
    track.extend(messages)
    mid.save("%s/%s" % (folder, name))


def write(folder):
    # 96 ticks are 500 ms at the starting tempo, 1000 ms after the tempo of 1000000 us.
    track_file(folder, "tempo.mid", [
        mido.Message("note_on", note=60, velocity=100, time=0),
        mido.Message("note_on", note=60, velocity=0, time=96),
        mido.MetaMessage("set_tempo", tempo=1000000, time=0),
        mido.Message("note_on", note=62, velocity=100, time=0),
        mido.Message("note_on", note=62, velocity=0, time=96),
    ])
    # mido writes running status: the status byte of the second and third note-on is left out.
    track_file(folder, "running.mid", [
        mido.Message("note_on", channel=2, note=60, velocity=100, time=0),
        mido.Message("note_on", channel=2, note=64, velocity=90, time=48),
        mido.Message("note_on", channel=2, note=60, velocity=0, time=48),
        mido.Message("program_change", channel=2, program=9, time=0),
        mido.Message("program_change", channel=2, program=10, time=96),
    ])


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    elif len(sys.argv) == 3 and sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit("usage: mido_check.py read FILE | write FOLDER")
