# Writes the byte fixtures of the MIDI file tests (files mido does not write). Run it in this
# folder with any Python 3 to make them again.
import struct


def header(fmt=0, tracks=1, division=96):
    return b"MThd" + struct.pack(">IHHh", 6, fmt, tracks, division)


def midi(events, **kw):
    return header(**kw) + b"MTrk" + struct.pack(">I", len(events)) + events


END = bytes([0x00, 0xFF, 0x2F, 0x00])
fixtures = {
    # format 1: refused, the sequence in the object stays
    "format1.mid": midi(END, fmt=1, tracks=2),
    # not a MIDI file by its first four bytes
    "badtag.mid": b"RIFF" + bytes(20),
    # the header chunk ends after its length and the format
    "shortheader.mid": b"MThd" + struct.pack(">IH", 6, 0),
    # a division of 0 gives no usable time
    "divzero.mid": midi(END, division=0),
    # time code: 25 frames per second, 40 ticks per frame (division 1000)
    "timecode.mid": midi(bytes([0x00, 0x90, 0x3C, 0x64, 0x8F, 0x50, 0x90, 0x3C, 0x00]) + END, division=-(25 << 8) + 40),
    # cut after the first data byte of the second event
    "cut.mid": midi(bytes([0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C])),
    # one system-exclusive message of five bytes after the F0
    "sysex.mid": midi(bytes([0x00, 0xF0, 0x05, 0x01, 0x02, 0x03, 0x04, 0xF7]) + END),
    # a bare track: no header, 96 ticks per quarter note
    "track.trk": bytes([0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40]),
    # tempo events that give no usable tempo (0, two bytes, one too slow for division 10)
    "tempoedge.mid": midi(bytes([0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00, 0x14, 0xC0, 0x01,
                                 0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1, 0x14, 0xC0, 0x02,
                                 0x00, 0xFF, 0x51, 0x03, 0xFF, 0xFF, 0xFF, 0x14, 0xC0, 0x03]) + END, division=10),
    # a data byte before any status, then an escape without bytes: their delays go to what follows
    "nostatus.mid": midi(bytes([0x00, 0x3C, 0x60, 0x90, 0x3C, 0x64, 0x60, 0xF7, 0x00, 0x60, 0xC0, 0x05]) + END),
    # past the limits: a five-byte delta; a sequence longer than 24 days; a message longer than the file
    "vlq5.mid": midi(bytes([0x00, 0xC0, 0x01, 0x81, 0x81, 0x81, 0x81, 0x01, 0xC0, 0x02])),
    "toolong.mid": midi(bytes([0x00, 0xC0, 0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0xC0, 0x02]), division=1),
    "sysexcut.mid": midi(bytes([0x00, 0xF0, 0x85, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05])),
}
for name, data in fixtures.items():
    with open(name, "wb") as f:
        f.write(data)
