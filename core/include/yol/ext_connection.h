// Named connections: a server object and any number of clients find each other by a name, without
// patch cords. Clients are chained through a link field of their own, which the connection reaches
// through a function the clients supply:
//
//   t_object *client_next(t_object *client, t_object ***link) {  // the client after this one
//     *link = &((t_myclient *)client)->next;
//     return ((t_myclient *)client)->next;
//   }
//
// Clients receive "newserver" and "freeserver" (called as method(client, server, 0)); the server
// reaches every client with connection_send.
#ifndef YOL_EXT_CONNECTION_H
#define YOL_EXT_CONNECTION_H

#include "yol/ext_prefix.h"

YOL_BEGIN_C

typedef t_object *(*t_connection_nextfn)(t_object *client, t_object ***link);
typedef struct _connection t_connection;

void connection_server(t_object *server, t_symbol *name);
// The current server (null when none yet), or (void *)-1 when the server is of another class than
// servername (nothing is registered then). The client's link field must be null.
void *connection_client(t_object *client, t_symbol *name, t_symbol *servername, t_connection_nextfn next);
void connection_send(t_object *server, t_symbol *name, t_symbol *selector, void *arg);
void connection_delete(t_object *x, t_symbol *name);
// The symbol a connection is bound to: the name's text (at most 246 characters) and ".connect".
t_symbol *connection_name(t_symbol *name);
t_connection *connection_new(t_symbol *bindto);
void connection_free(t_connection *x);

YOL_END_C

#endif
