// Recent files: the loader's reports and the list file's lines keep nothing, so the recent-files
// submenu stays empty and "openrecent" finds no entry; the list file is read at the first listing
// only and never written.
#include <gtest/gtest.h>

#include <string>

#include "files/loader_internal.h"
#include "prefs_home.h"
#include "test_atoms.h"
#include "yol/ext_class.h"
#include "yol/ext_object.h"
#include "yol/ext_path.h"
#include "yol/ext_preferences.h"
#include "yol/ext_recent.h"
#include "yol/ext_symbol.h"
#include "yol/ext_yolapp.h"
#include "yol/jmenu.h"

namespace {

int g_seen = 0;
struct t_seen {
  t_object ob;
};
void seen_anything(t_seen *, t_symbol *, t_atom_long, t_atom *) { ++g_seen; }

TEST(Recent, TheSubmenuStaysEmptyAndTheListFileIsReadOnce) {
  yolapp_receiver_init();
  jmenu_init();
  yoltest::PrefsHome home;
  home.write("a.yolpat", "{}");
  short folder = 0;
  ASSERT_EQ(preferences_path("", 0, &folder), 0);
  char kernel[YOL_PATH_CHARS];
  ASSERT_EQ(path_topathname(folder, "a.yolpat", kernel), 0);
  const std::string list = "yol recentfile JSON \"" + std::string(kernel) + "\" 1234567;\r" +
                           "yol recentfile TEXT \"" + std::string(kernel) + "\";\r" +
                           "yol recentfile JSON /no/such/file 5;\ryt_seen listed;\r";
  home.write("recentitems.txt", list);
  t_class *c = class_new("recenttest_seen", nullptr, nullptr, sizeof(t_seen), nullptr, 0);
  class_addmethod(c, yol_method(seen_anything), "anything", A_GIMME, 0);
  class_register(CLASS_NOBOX, c);
  gensym("yt_seen")->s_thing = static_cast<t_object *>(object_alloc(c));

  // The loader reports every file it opens here.
  t_loader_hooks hooks;
  loader_gethooks(&hooks);
  ASSERT_EQ(hooks.recent_add, &recent_add);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(hooks.recent_add("a.yolpat", 0, YOL_FOURCC('J', 'S', 'O', 'N'), 0), 0);

  // Placing the command in its menu lists the recent files the first time.
  jcommand_new(gensym("openrecent"), gensym("Open Recent"), gensym("yol"), gensym("yol"),
               gensym("listrecent"), gensym(""), gensym(""), gensym(""), JCOMMAND_SUBMENU, 0, nullptr,
               nullptr, nullptr, nullptr, gensym(""), 0, nullptr);
  t_atom name = yoltest::S("openrecent");
  t_jmenu *file = jmenu_new(gensym("recenttest_file"), gensym("File"), gensym(""), nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, 1, &name);
  ASSERT_NE(file, nullptr);
  t_jmenu *sub = jmenu_lookup(gensym("openrecent_submenu"));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(jmenu_getitemcount(sub), 0);
  EXPECT_EQ(g_seen, 1);
  jmenu_command_invalidate(gensym("openrecent"), nullptr, nullptr);
  sub = jmenu_lookup(gensym("openrecent_submenu"));
  EXPECT_EQ(jmenu_getitemcount(sub), 0);
  EXPECT_EQ(g_seen, 1);  // not read again

  // Choosing an item finds nothing, whatever the id.
  for (t_atom_long id : {0, 1, 1000}) EXPECT_EQ(recent_fromcmd(id), nullptr);
  yoltest::send_text(gensym("yol")->s_thing, "openrecent \"a.yolpat\" 1");
  yoltest::send_text(gensym("yol")->s_thing, "openrecent");

  // Nothing is ever written.
  recent_save();
  EXPECT_EQ(home.read("recentitems.txt"), list);
  EXPECT_EQ(home.names(), (std::set<std::string>{"a.yolpat", "recentitems.txt"}));
}

}  // namespace
