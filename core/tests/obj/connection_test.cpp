// Named connections: clients before and after the server, server replacement, sends, leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "yol/ext_class.h"
#include "yol/ext_connection.h"
#include "yol/ext_object.h"
#include "yol/ext_symbol.h"

namespace {

// The object header has to stay the first member: the callbacks, make() and peer_next cast freely
// between t_object * and t_peer *, which works only while both share one address.
struct t_peer {
  t_object ob;
  t_object *next;  // the client chain's link field
  const char *label;
};

std::vector<std::string> g_log;

void peer_newserver(t_peer *x, t_object *server, void *) {
  g_log.push_back(std::string(x->label) + ":new:" + (server ? reinterpret_cast<t_peer *>(server)->label : "-"));
}
void peer_freeserver(t_peer *x, t_object *, void *) { g_log.push_back(std::string(x->label) + ":free"); }
void peer_hello(t_peer *x, t_object *, void *arg) {
  g_log.push_back(std::string(x->label) + ":hello:" + static_cast<const char *>(arg));
}

// Returns the next client and, through link, the address of the field holding it, so a caller can
// walk the chain and also rewrite a link in place.
t_object *peer_next(t_object *client, t_object ***link) {
  auto *p = reinterpret_cast<t_peer *>(client);
  *link = &p->next;
  return p->next;
}

t_class *peer_class(const char *name) {
  t_class *c = class_new(name, nullptr, nullptr, sizeof(t_peer), nullptr, 0);
  class_addmethod(c, yol_method(peer_newserver), "newserver", A_CANT, 0);
  class_addmethod(c, yol_method(peer_freeserver), "freeserver", A_CANT, 0);
  class_addmethod(c, yol_method(peer_hello), "hello", A_CANT, 0);
  return c;
}

class Connection : public ::testing::Test {
 protected:
  void SetUp() override {
    // Function-local statics build both classes once per process, and later tests reuse them. The
    // log is global too, so it is emptied before each test.
    static t_class *server = peer_class("cn_server");
    static t_class *client = peer_class("cn_client");
    server_ = server;
    client_ = client;
    g_log.clear();
  }
  void TearDown() override {
    // Peers from make() are freed here and nowhere else. The tests take their peers off the
    // connection first, so none is freed while still linked.
    for (t_object *o : made_) object_free(o);
  }
  t_object *make(t_class *c, const char *label) {
    auto *p = static_cast<t_peer *>(object_alloc(c));
    p->label = label;
    made_.push_back(&p->ob);
    return &p->ob;
  }
  t_class *server_, *client_;
  std::vector<t_object *> made_;
};

TEST_F(Connection, ClientsBeforeAndAfterTheServer) {
  t_symbol *name = gensym("cn_a");
  t_object *c1 = make(client_, "c1");
  t_object *s1 = make(server_, "s1");
  t_object *c2 = make(client_, "c2");
  EXPECT_EQ(connection_client(c1, name, gensym("cn_server"), peer_next), nullptr);
  connection_server(s1, name);
  // c1 joined while there was no server and is told when one arrives. c2 joins later and gets s1
  // as the return value instead, so it adds nothing to the log.
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1:new:s1"}));
  EXPECT_EQ(connection_client(c2, name, gensym("cn_server"), peer_next), s1);
  g_log.clear();

  connection_send(s1, name, gensym("hello"), const_cast<char *>("x"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1:hello:x", "c2:hello:x"}));
  g_log.clear();
  connection_send(c1, name, gensym("hello"), const_cast<char *>("y"));  // not the server
  EXPECT_TRUE(g_log.empty());

  t_object *s2 = make(server_, "s2");
  connection_server(s2, name);
  // Replacement runs in two passes: all clients hear that the old server is gone before any hears
  // of the new one. s1 is thereby detached, which is why only s2 is deleted below.
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1:free", "c2:free", "c1:new:s2", "c2:new:s2"}));

  g_log.clear();
  connection_delete(c1, name);
  connection_send(s2, name, gensym("hello"), const_cast<char *>("z"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"c2:hello:z"}));
  connection_delete(c2, name);
  connection_delete(s2, name);
}

TEST_F(Connection, ServerArrivingAfterAClientAnnouncesItself) {
  t_symbol *name = gensym("cn_b");
  t_object *c1 = make(client_, "c1");
  t_object *s1 = make(server_, "s1");
  connection_client(c1, name, gensym("cn_server"), peer_next);
  connection_server(s1, name);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1:new:s1"}));
  g_log.clear();
  connection_delete(s1, name);  // leaving with a client: "freeserver", the connection stays
  EXPECT_EQ(g_log, (std::vector<std::string>{"c1:free"}));
  // The connection hangs on the s_thing of the suffixed symbol, so a non-null value means that it
  // still exists.
  EXPECT_NE(connection_name(name)->s_thing, nullptr);
  connection_delete(c1, name);
}

TEST_F(Connection, ServerLeavingAloneFreesTheConnection) {
  t_symbol *name = gensym("cn_c");
  t_object *s1 = make(server_, "s1");
  connection_server(s1, name);
  EXPECT_NE(connection_name(name)->s_thing, nullptr);
  connection_delete(s1, name);
  EXPECT_EQ(connection_name(name)->s_thing, nullptr);
  t_object *c1 = make(client_, "c1");
  EXPECT_EQ(connection_client(c1, name, gensym("cn_server"), peer_next), nullptr);  // a new one
  EXPECT_NE(connection_name(name)->s_thing, nullptr);
  connection_delete(c1, name);
}

TEST_F(Connection, ClientExpectingAnotherServerClassIsRefused) {
  t_symbol *name = gensym("cn_d");
  t_object *s1 = make(server_, "s1");
  t_object *c1 = make(client_, "c1");
  connection_server(s1, name);
  // A refusal is the pointer value -1, distinct from nullptr, which means joined with no server
  // yet. The send below reaches nobody, so c1 was never linked and needs no connection_delete.
  EXPECT_EQ(connection_client(c1, name, gensym("cn_other"), peer_next), reinterpret_cast<void *>(-1));
  connection_send(s1, name, gensym("hello"), const_cast<char *>("x"));
  EXPECT_TRUE(g_log.empty());
  connection_delete(s1, name);
}

TEST_F(Connection, NameIsCutAndSuffixed) {
  EXPECT_STREQ(connection_name(gensym("abc"))->s_name, "abc.connect");
  std::string longname(300, 'n');
  // 246 kept characters plus the 8 of ".connect" make 254, or 255 bytes with the terminator.
  EXPECT_EQ(std::string(connection_name(gensym(longname.c_str()))->s_name), std::string(246, 'n') + ".connect");
}

}  // namespace
