// Named connections: objects of the old-style class "connection", bound to "<name>.connect".
#include <cstring>
#include <mutex>

#include "obj/selectorcall.h"
#include "obj/class_internal.h"
#include "yol/ext_class.h"
#include "yol/ext_connection.h"
#include "yol/ext_dispatch.h"
#include "yol/ext_obj.h"
#include "yol/ext_strings.h"
#include "yol/ext_symbol.h"

// Ties one server object to a chain of clients under a shared name. Either side may come first:
// each looks the connection up by name and creates it if there is none. The chain runs through the
// clients' own link fields, which c_next finds, and each message to them carries the current
// server.
struct _connection {
  t_messlist *c_messlist;
  t_ptr_uint c_magic;
  t_symbol *c_name;
  t_object *c_server;
  t_object *c_first;
  t_connection_nextfn c_next;
};

namespace {

t_messlist *s_ident = nullptr;

void ensure_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    c_setup(nullptr, nullptr, 0, nullptr);
    c_new(gensym("connection"), yol_method(connection_free), static_cast<t_int16>(sizeof(t_connection)), 1, 1);
    c_install(&s_ident);
  });
}

// The connection bound to a name, or null when the name is bound to nothing or to something else.
t_connection *find(t_symbol *name) {
  if (!name) return nullptr;
  t_symbol *s = connection_name(name);
  auto *c = reinterpret_cast<t_connection *>(s->s_thing);
  if (!c || !s_ident || c->c_messlist != s_ident + 1 || c->c_magic != OB_MAGIC) return nullptr;
  return c;
}

void send_all(t_connection *c, t_symbol *selector, void *arg) {
  if (!c->c_next) return;
  t_object *client = c->c_first;
  while (client) {
    t_object **link = nullptr;
    // Fetched before the call, so a client that unlinks or frees itself while handling the message
    // doesn't break the walk.
    t_object *following = c->c_next(client, &link);
    method m = getfn(client, selector);
    selector_call<void (*)(t_object *, t_object *, void *)>(m, client, c->c_server, arg);
    client = following;
  }
}

void append(t_connection *c, t_object *client) {
  if (!c->c_first) {
    c->c_first = client;
    return;
  }
  if (!c->c_next) return;
  t_object *last = c->c_first;
  for (;;) {
    t_object **link = nullptr;
    t_object *following = c->c_next(last, &link);
    if (!following) {
      if (link) *link = client;
      return;
    }
    last = following;
  }
}

// Keeps the address of the link that led to cur, so one store drops the head or a later client: in
// A, B, C, removing B writes C into A's link.
void remove(t_connection *c, t_object *client) {
  t_object **where = &c->c_first;
  t_object *cur = c->c_first;
  while (cur) {
    t_object **link = nullptr;
    t_object *following = c->c_next ? c->c_next(cur, &link) : nullptr;
    if (cur == client) {
      *where = following;
      return;
    }
    if (!link) return;
    where = link;
    cur = following;
  }
}

}  // namespace

YOL_BEGIN_C

t_symbol *connection_name(t_symbol *name) {
  char text[256];
  const char *n = name ? name->s_name : "";
  std::size_t len = std::strlen(n);
  // 246 bytes plus the 9 of ".connect" with its terminator make 255, within text. Names alike in
  // their first 246 bytes share a connection.
  if (len > 246) len = 246;
  std::memcpy(text, n, len);
  std::memcpy(text + len, ".connect", sizeof ".connect");
  return gensym(text);
}

t_connection *connection_new(t_symbol *bindto) {
  ensure_class();
  auto *c = static_cast<t_connection *>(newobject(s_ident));
  if (!c) return nullptr;
  c->c_name = bindto;
  c->c_server = nullptr;
  c->c_first = nullptr;
  c->c_next = nullptr;
  if (bindto) bindto->s_thing = reinterpret_cast<t_object *>(c);
  return c;
}

void connection_free(t_connection *x) {
  // The name may have been bound to something else since; that binding must stay.
  if (x && x->c_name && x->c_name->s_thing == reinterpret_cast<t_object *>(x)) x->c_name->s_thing = nullptr;
}

void connection_server(t_object *server, t_symbol *name) {
  t_connection *c = find(name);
  if (!c) {
    c = connection_new(connection_name(name));
    if (c) c->c_server = server;
    return;
  }
  // Goes out before c_server changes, because send_all passes c_server: clients get the old server
  // here and the new one with newserver.
  if (c->c_server) send_all(c, gensym("freeserver"), nullptr);
  c->c_server = server;
  send_all(c, gensym("newserver"), nullptr);
}

void *connection_client(t_object *client, t_symbol *name, t_symbol *servername, t_connection_nextfn next) {
  t_connection *c = find(name);
  // The class is checked only when a server is present. -1 means a mismatch; null means no server
  // yet, or no memory.
  if (c && c->c_server && object_classname(c->c_server) != servername) return reinterpret_cast<void *>(-1);
  if (!c) c = connection_new(connection_name(name));
  if (!c) return nullptr;
  // Replaces the function for the whole chain, so all clients of a name must keep links it can
  // follow.
  c->c_next = next;
  append(c, client);
  return c->c_server;
}

void connection_send(t_object *server, t_symbol *name, t_symbol *selector, void *arg) {
  t_connection *c = find(name);
  if (c && server && c->c_server == server) send_all(c, selector, arg);
}

void connection_delete(t_object *x, t_symbol *name) {
  t_connection *c = find(name);
  if (!c) return;
  if (x && c->c_server == x) {
    // With clients left, the connection stays so that a later server finds them.
    if (c->c_first) {
      send_all(c, gensym("freeserver"), nullptr);
      c->c_server = nullptr;
    } else {
      freeobject(reinterpret_cast<t_object *>(c));
    }
    return;
  }
  remove(c, x);
}

YOL_END_C
