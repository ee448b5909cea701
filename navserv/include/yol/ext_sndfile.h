// Sound-file headers: reading the header of an AIFF, AIFF-C, WAVE, AU or Sound Designer II file
// into one record, and writing AIFF, AIFF-C, WAVE and AU headers ahead of sample data that the
// caller writes itself. Samples are never read or converted here.
//
//   t_sndfileinfo info;
//   if (sndfile_info("take1.aif", path, 0, &info) == 0) {
//     ... info.sfi_channels, info.sfi_rate, info.sfi_frames, data at info.sfi_offset ...
//     if (info.sfi_inst) sysmem_freeptr(info.sfi_inst);
//     if (info.sfi_mark) sysmem_freeptr(info.sfi_mark);
//   }
//
//   t_filehandle fh;   // created with path_createsysfile
//   sndfile_writeheader(fh, YOL_FOURCC('W','A','V','E'), bytes, 2, 2, 44100, YOL_FOURCC('N','O','N','E'));
//   ... write the samples ...
//
// Numbers are big-endian in AIFF and AU headers and little-endian in WAVE headers; sample data of
// WAVE files and of AIFF-C "sowt" files is little-endian (sfi_byteorder 1), all else big-endian.
#ifndef YOL_EXT_SNDFILE_H
#define YOL_EXT_SNDFILE_H

#include "yol/ext_filetype.h"
#include "yol/ext_path.h"
#include "yol/ext_sysfile.h"

YOL_BEGIN_C

// Sample formats (sfi_format, and the format argument of the writers). An AIFF-C compression
// code the reader does not know is reported as read.
#define SF_FORMAT_INT YOL_FOURCC('N', 'O', 'N', 'E')       // two's complement, sfi_samplesize bytes
#define SF_FORMAT_UNSIGNED YOL_FOURCC('U', 'N', 'S', 'N')  // unsigned 8-bit (8-bit PCM WAVE)
#define SF_FORMAT_FLOAT32 YOL_FOURCC('F', 'L', '3', '2')
#define SF_FORMAT_FLOAT64 YOL_FOURCC('F', 'L', '6', '4')
#define SF_FORMAT_ULAW YOL_FOURCC('U', 'L', 'A', 'W')
#define SF_FORMAT_ALAW YOL_FOURCC('A', 'L', 'A', 'W')
#define SF_FORMAT_UNKNOWN YOL_FOURCC('?', '?', '?', '?')  // a WAVE format the reader does not know

// File types the readers and writers take.
#define SF_TYPE_AIFF YOL_FOURCC('A', 'I', 'F', 'F')
#define SF_TYPE_AIFC YOL_FOURCC('A', 'I', 'F', 'C')
#define SF_TYPE_WAVE YOL_FOURCC('W', 'A', 'V', 'E')
#define SF_TYPE_WAV YOL_FOURCC('.', 'W', 'A', 'V')
#define SF_TYPE_ULAW YOL_FOURCC('U', 'L', 'A', 'W')  // AU (".snd" header)
#define SF_TYPE_NEXT YOL_FOURCC('N', 'x', 'T', 'S')  // AU as well
#define SF_TYPE_SD2 YOL_FOURCC('S', 'd', '2', 'f')

enum { SF_NAME_CHARS = 128 };

// What sndfile_info reports of a file.
typedef struct _sndfileinfo {
  t_atom_long sfi_rate;        // sample rate in whole hertz (a fraction is cut off)
  t_atom_long sfi_length;      // bytes of sample data
  t_atom_long sfi_samplesize;  // bytes per sample
  t_fourcc sfi_filetype;       // the type the file was read as
  t_fourcc sfi_format;         // sample format (SF_FORMAT_...)
  char sfi_name[SF_NAME_CHARS];  // the name passed in, cut to 127 bytes
  t_atom_long sfi_byteorder;   // 1: samples are little-endian
  t_atom_long sfi_channels;
  t_atom_long sfi_frames;      // sfi_length / sfi_framesize
  char *sfi_inst;              // AIFF: copy of the "INST" chunk, header included (sysmem_freeptr); or null
  char *sfi_mark;              // AIFF: copy of the "MARK" chunk, header included (sysmem_freeptr); or null
  t_atom_long sfi_framesize;   // sfi_channels × sfi_samplesize
  t_atom_long sfi_offset;      // position of the first sample in the file
} t_sndfileinfo;

// A WAVE sub-format identifier; Data1 to Data3 in host order.
typedef struct _sfguid {
  t_uint32 Data1;
  t_uint16 Data2;
  t_uint16 Data3;
  t_uint8 Data4[8];
} t_sfguid;

// The sub-formats of extensible WAVE files: PCM, IEEE float, A-law, µ-law.
extern const t_sfguid s_subtype_pcm;
extern const t_sfguid s_subtype_float;
extern const t_sfguid s_subtype_alaw;
extern const t_sfguid s_subtype_mulaw;

// ---- Reading -----------------------------------------------------------------------------------------

// Reads the header of name in folder path (type 0: the file's type is looked up) into info. 0 when
// the record was filled; the error of the type look-up or of the open; -1 for a type without a
// reader or a file that gives no sample size or no channel count. The inst and mark blocks, when
// not null, are the caller's.
t_yol_err sndfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info);
t_yol_err soundfile_info(const char *name, short path, t_fourcc type, t_sndfileinfo *info);
// As soundfile_info for the file a platform reference names.
t_yol_err soundfile_getinfo(const t_fsref *ref, t_fourcc type, t_sndfileinfo *info);

// The readers of one layout, on an open handle; each fills the header fields of info (not the type,
// name, frames or frame size).
void aiff_getinfo(t_filehandle fh, t_sndfileinfo *info);
void au_getinfo(t_filehandle fh, t_sndfileinfo *info);
void wave_getinfo(t_filehandle fh, t_sndfileinfo *info);
// Sound Designer II: samples in the data fork (fh), format in the resource fork. Without a resource
// fork the file reads as 16-bit mono at 44100 Hz.
void sd2_getinfo(const char *name, short path, t_filehandle fh, t_sndfileinfo *info);

// The chunk parsers. aiff_parse and wave_parse read chunks from the handle's position until the
// file ends or the form is of another kind and answer 0; a readchunk call reads one chunk at the
// position and answers 0 to go on, or -1 at the end (formflag becomes 0xFFFF when the form is
// refused). eof is the file length. au_parse answers -1 when the magic is not ".snd".
t_yol_err aiff_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                     t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format, char **inst, char **mark,
                     t_atom_long *byteorder);
t_yol_err aiff_readchunk(t_filehandle fh, t_atom_long *formflag, t_atom_long *offset, t_atom_long *length,
                         t_atom_long *channels, t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format,
                         char **inst, char **mark, t_atom_long *byteorder, t_atom_long eof);
t_yol_err wave_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                     t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format);
t_yol_err wave_readchunk(t_filehandle fh, t_atom_long *formflag, t_atom_long *offset, t_atom_long *length,
                         t_atom_long *channels, t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format,
                         t_atom_long eof);
t_yol_err au_parse(t_filehandle fh, t_atom_long *offset, t_atom_long *length, t_atom_long *channels,
                   t_atom_long *samplesize, t_atom_long *rate, t_fourcc *format);

// The AIFF reader's conversion of an 80-bit float: as ieee_80_to_double, but exponent 0x7FFF
// gives 1.0.
double aiff_extended80ToDouble(const unsigned char *bytes);

// ---- Writing -----------------------------------------------------------------------------------------

// Writes the header of a file of type AIFF (an AIFF-C header for any format but "NONE"), WAVE or
// ULAW (AU) at the handle's position, for length bytes of samples. 0 when every byte was written;
// -1 for another type (nothing is written); else the first write error.
t_yol_err sndfile_writeheader(t_filehandle fh, t_fourcc type, t_atom_long length, t_atom_long channels,
                              t_atom_long samplesize, t_atom_long rate, t_fourcc format);
t_yol_err sf_aiff_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                              t_atom_long rate, t_fourcc format);
t_yol_err sf_wave_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                              t_atom_long rate, t_fourcc format);
t_yol_err sf_au_writeheader(t_filehandle fh, t_atom_long length, t_atom_long channels, t_atom_long samplesize,
                            t_atom_long rate, t_fourcc format);

// The AIFF-C compression code of a sample format ("FL32" → "fl32", …; others unchanged).
t_fourcc sf_aiff_samp2comptype(t_fourcc format);
// The AU encoding number of a sample format and size.
t_atom_long sf_au_encoding(t_fourcc format, t_atom_long samplesize);

// ---- Sub-format identifiers ----------------------------------------------------------------------------

t_atom_long sf_guid_equal(const t_sfguid *a, const t_sfguid *b);  // 1 when equal, else 0
void sf_guid_assign(t_sfguid *dst, const t_sfguid *src);
// Between the file's little-endian order of Data1 to Data3 and the host's.
void sf_guid_fixbyteorder(t_sfguid *g);
// Reverses the bytes of Data1 to Data3.
void sf_guid_swapbyteorder(t_sfguid *g);

YOL_END_C

#endif
