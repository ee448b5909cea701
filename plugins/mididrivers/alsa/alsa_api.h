// The ALSA library's calls of the ALSA driver go through a table that alsa_api_load fills: the
// driver does not load the library (nor bind its hundreds of symbols) when it is loaded itself,
// only once it knows a sequencer device is there to talk to. Every source of the driver includes
// this header before anything else that uses ALSA (alsa_convert.h among them) and calls ALSA by the
// usual names, which name the table's entries from here on (the library's own macros, such as the
// _alloca ones, included). Loaded on the main thread, by the driver's start.
#ifndef YOL_MIDIDRIVERS_ALSA_API_H
#define YOL_MIDIDRIVERS_ALSA_API_H

#include <alsa/asoundlib.h>

// Every call the driver makes. A call missing here is a link error (the driver does not link the
// library).
#define YOL_ALSA_CALLS(X)                                                                                 \
  X(snd_lib_error_set_handler) X(snd_midi_event_decode) X(snd_midi_event_encode_byte) X(snd_midi_event_free) \
  X(snd_midi_event_new) X(snd_midi_event_no_status) X(snd_seq_client_id) X(snd_seq_client_info_get_client) \
  X(snd_seq_client_info_set_client) X(snd_seq_client_info_sizeof) X(snd_seq_close) X(snd_seq_connect_from) \
  X(snd_seq_connect_to) X(snd_seq_create_simple_port) X(snd_seq_delete_simple_port) X(snd_seq_event_input) \
  X(snd_seq_event_output_direct) X(snd_seq_get_any_port_info) X(snd_seq_open) X(snd_seq_poll_descriptors) \
  X(snd_seq_poll_descriptors_count) X(snd_seq_port_info_get_capability) X(snd_seq_port_info_get_name)     \
  X(snd_seq_port_info_get_port) X(snd_seq_port_info_set_client) X(snd_seq_port_info_set_port)             \
  X(snd_seq_port_info_sizeof) X(snd_seq_query_next_client) X(snd_seq_query_next_port)                     \
  X(snd_seq_set_client_name)

// Hidden: a process that holds the table too (the driver's test) keeps its own apart from the
// driver's.
#define YOL_ALSA_API_HIDDEN __attribute__((visibility("hidden")))

struct t_alsa_api {
#define YOL_ALSA_API_ENTRY(name) decltype(&::name) name;
  YOL_ALSA_CALLS(YOL_ALSA_API_ENTRY)
#undef YOL_ALSA_API_ENTRY
};
extern YOL_ALSA_API_HIDDEN t_alsa_api g_alsa_api;

// Opens the library and fills the table unless that was done already: true when its calls are at
// hand. When it cannot be opened, or lacks a call, the reason is posted once and the answer stays
// false.
YOL_ALSA_API_HIDDEN bool alsa_api_load(void);
// Tests: forgets the table; the next load opens this library (null: the built-in name).
YOL_ALSA_API_HIDDEN void alsa_api_setlibrary(const char *name);

#ifndef YOL_ALSA_API_TABLE
#define snd_lib_error_set_handler (g_alsa_api.snd_lib_error_set_handler)
#define snd_midi_event_decode (g_alsa_api.snd_midi_event_decode)
#define snd_midi_event_encode_byte (g_alsa_api.snd_midi_event_encode_byte)
#define snd_midi_event_free (g_alsa_api.snd_midi_event_free)
#define snd_midi_event_new (g_alsa_api.snd_midi_event_new)
#define snd_midi_event_no_status (g_alsa_api.snd_midi_event_no_status)
#define snd_seq_client_id (g_alsa_api.snd_seq_client_id)
#define snd_seq_client_info_get_client (g_alsa_api.snd_seq_client_info_get_client)
#define snd_seq_client_info_set_client (g_alsa_api.snd_seq_client_info_set_client)
#define snd_seq_client_info_sizeof (g_alsa_api.snd_seq_client_info_sizeof)
#define snd_seq_close (g_alsa_api.snd_seq_close)
#define snd_seq_connect_from (g_alsa_api.snd_seq_connect_from)
#define snd_seq_connect_to (g_alsa_api.snd_seq_connect_to)
#define snd_seq_create_simple_port (g_alsa_api.snd_seq_create_simple_port)
#define snd_seq_delete_simple_port (g_alsa_api.snd_seq_delete_simple_port)
#define snd_seq_event_input (g_alsa_api.snd_seq_event_input)
#define snd_seq_event_output_direct (g_alsa_api.snd_seq_event_output_direct)
#define snd_seq_get_any_port_info (g_alsa_api.snd_seq_get_any_port_info)
#define snd_seq_open (g_alsa_api.snd_seq_open)
#define snd_seq_poll_descriptors (g_alsa_api.snd_seq_poll_descriptors)
#define snd_seq_poll_descriptors_count (g_alsa_api.snd_seq_poll_descriptors_count)
#define snd_seq_port_info_get_capability (g_alsa_api.snd_seq_port_info_get_capability)
#define snd_seq_port_info_get_name (g_alsa_api.snd_seq_port_info_get_name)
#define snd_seq_port_info_get_port (g_alsa_api.snd_seq_port_info_get_port)
#define snd_seq_port_info_set_client (g_alsa_api.snd_seq_port_info_set_client)
#define snd_seq_port_info_set_port (g_alsa_api.snd_seq_port_info_set_port)
#define snd_seq_port_info_sizeof (g_alsa_api.snd_seq_port_info_sizeof)
#define snd_seq_query_next_client (g_alsa_api.snd_seq_query_next_client)
#define snd_seq_query_next_port (g_alsa_api.snd_seq_query_next_port)
#define snd_seq_set_client_name (g_alsa_api.snd_seq_set_client_name)
#endif

#endif
