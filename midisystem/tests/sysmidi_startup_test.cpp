// Start-up and shutdown of the MIDI system: the drivers of the "mididrivers" folder, what decides
// whether one is kept, the channel counts, the error without any driver, the scheduler's hooks, and
// the report of dropped input packets.
#include "sysmidi_fixture.h"
#include "sched/qelem_internal.h"
#include "yol/ext_qelem.h"

namespace {

using miditest::log;
using miditest::MidiSystem;

TEST_F(MidiSystem, WithoutDriversTheSystemExistsAndSaysSoOnce) {
  yoltest::ConsoleCapture cap;
  start();
  ASSERT_NE(sysmidi_getinstance(), nullptr);
  EXPECT_EQ(gensym("#SM")->s_thing, &sysmidi_getinstance()->s_ob);
  EXPECT_EQ(cap.texts(POST_KIND_ERROR), std::vector<std::string>{"No midi driver folder or default driver"});
  EXPECT_EQ(sysmidi_hasdriver(), 0);
  EXPECT_EQ(sysmidi_usingdriver(), 0);
  EXPECT_EQ(sysmidi_numinports(), 0);
  EXPECT_EQ(sysmidi_inchans(), 0);
  EXPECT_EQ(sysmidi_outchans(), 0);
  EXPECT_EQ(sysmidi_getinstance()->s_inchans, 16);  // the stored counts stay as made
  EXPECT_EQ(sysmidi_getinstance()->s_outchans, 16);
  // A second start-up changes nothing.
  sched_midiinit(1);
  EXPECT_EQ(cap.count(POST_KIND_ERROR), 1u);
}

TEST_F(MidiSystem, WithoutTheSystemTheCallsAnswerTheirDefaults) {
  EXPECT_EQ(sysmidi_getinstance(), nullptr);
  EXPECT_EQ(sysmidi_numinports(), 1);
  EXPECT_EQ(sysmidi_numoutports(), 1);
  EXPECT_EQ(sysmidi_inchans(), 16);
  EXPECT_EQ(sysmidi_outchans(), 16);
  EXPECT_EQ(sysmidi_hasdriver(), 0);
  EXPECT_EQ(sysmidi_idtoport(0, 1), nullptr);
  EXPECT_EQ(sysmidi_createport(0, 0, gensym("x"), nullptr, 1, 0), nullptr);
  t_int16 abbrev = 5, found = 5;
  EXPECT_EQ(sysmidi_parseport(gensym("a"), 1, &abbrev, &found), 0);
  EXPECT_EQ(abbrev, 0);
  EXPECT_EQ(found, 0);
  t_midiportinfo *port = nullptr;
  EXPECT_EQ(sysmidi_inputdialog(nullptr, 0, &port), 0);
  EXPECT_EQ(sysmidi_sendbytes(nullptr, 1, 0x90, 0, 0), 0);
  sysmidi_listinfo();
  sysmidi_stop();
}

TEST_F(MidiSystem, DriversOfTheFolderAreTriedInNameOrderAndOnlyAcceptedOnesStay) {
  drivers({"tnoinfo", "tdrv2", "notes.txt", "trefuse", "tdrv"});
  yoltest::ConsoleCapture cap;
  start();
  EXPECT_TRUE(cap.texts(POST_KIND_ERROR).empty()) << cap.last();
  // Made with "#SM_DI" bound to the system; the file of another type is never tried; one without
  // "mididriverinfo" and one that does not accept are freed; the others get "setup".
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv new #SM_DI", "tdrv setup", "tdrv2 new #SM_DI", "tdrv2 setup",
                                             "tnoinfo new #SM_DI", "tnoinfo free", "trefuse new #SM_DI",
                                             "trefuse free"}));
  EXPECT_EQ(gensym("#SM_DI")->s_thing, nullptr);
  t_sysmidi *x = sysmidi_getinstance();
  ASSERT_EQ(linklist_getsize(x->s_drivers), 2);
  EXPECT_EQ(static_cast<t_mididriver *>(linklist_getindex(x->s_drivers, 0))->d_name, gensym("tdrv"));
  EXPECT_EQ(static_cast<t_mididriver *>(linklist_getindex(x->s_drivers, 1))->d_name, gensym("tdrv2"));
  EXPECT_EQ(names(1), (std::vector<std::string>{"in1", "in2", "second"}));
  EXPECT_EQ(names(0), (std::vector<std::string>{"out1", "second"}));
  EXPECT_EQ(x->s_inchans, 48);
  EXPECT_EQ(x->s_outchans, 32);
  EXPECT_EQ(sysmidi_inchans(), 48);
  EXPECT_EQ(sysmidi_hasdriver(), 1);

  // The scheduler asks the system whether to read the ring.
  t_sched_midihooks h;
  sched_getmidihooks(&h);
  ASSERT_NE(h.usingdriver, nullptr);
  EXPECT_EQ(h.usingdriver(), 1);

  // Ports open once; at shutdown the preferences are written before the drivers stop.
  sysmidi_openports();
  sysmidi_openports();
  log().clear();
  sched_close();
  EXPECT_EQ(log(), (std::vector<std::string>{"tdrv saveprefs #MD", "tdrv2 saveprefs #MD", "tdrv stop"}));
}

TEST_F(MidiSystem, DroppedInputPacketsAreReportedOnceFromTheMainThread) {
  drivers({"tdrv"});
  start();
  qelem_clearqueue();
  t_midiportinfo *p = in("in1");
  const std::vector<t_uint8> data(256, 1);
  std::thread writer([&] {
    for (int i = 0; i < 700; ++i) sysmidi_enqbigpacket(p, data.data(), 0, 256, 1);
  });
  writer.join();
  yoltest::ConsoleCapture cap;
  for (int i = 0; i < 4; ++i) sched_dequeue();
  EXPECT_EQ(cap.texts(POST_KIND_ERROR),
            std::vector<std::string>{"sysmidi: 143 MIDI input packets dropped: the input ring was full"});
}

}  // namespace
