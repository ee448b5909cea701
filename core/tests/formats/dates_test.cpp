// File usage records and date formatting.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "yol/ext_binbuf.h"
#include "yol/ext_dateformat.h"
#include "yol/ext_fileusage.h"
#include "yol/ext_obj.h"
#include "yol/ext_sysmem.h"

namespace {

// binbuf_totext fills the handle and reports the length in len; the string is built from that
// length, so no terminator is relied on.
std::string text_of(t_binbuf *b) {
  t_handle h = sysmem_newhandle(0);
  t_atom_long len = 0;
  binbuf_totext(b, h, &len);
  std::string s(*h, static_cast<size_t>(len));
  sysmem_freehandle(h);
  return s;
}

TEST(FileUsage, RecordsAreMessagesToCX) {
  auto *b = static_cast<t_binbuf *>(binbuf_new());
  fileusage_addfile(b, 0, "sound.aif", -3);
  fileusage_addfilename(b, 1, "a.txt");
  fileusage_addpathname(b, 2, "Disk:/x/y");
  fileusage_copyfolder(b, "media", 4);
  fileusage_makefolder(b, "");
  const std::string t = text_of(b);
  EXPECT_NE(t.find("#CX addfile 0 sound.aif -3;"), std::string::npos) << t;
  EXPECT_NE(t.find("#CX addfilename 1 a.txt;"), std::string::npos) << t;
  EXPECT_NE(t.find("#CX copyfolder media 4;"), std::string::npos) << t;
  // The blank after "addfile" keeps the search from matching "addfilename", so this really
  // compares the order of two different records.
  EXPECT_LT(t.find("addfile "), t.find("addfilename"));
  EXPECT_NE(t.find("#CX makefolder"), std::string::npos) << t;
  freeobject(reinterpret_cast<t_object *>(b));
}

TEST(DateFormat, ReadsFieldsAndCountsThem) {
  t_datetime d{};
  // The answer counts the fields read: six here, three for a date alone. Milliseconds are not
  // among them and stay 0.
  EXPECT_EQ(sysdateformat_strftimetodatetime("2008-3-14 9:05:30", &d), 6);
  EXPECT_EQ(d.year, 2008);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.day, 14);
  EXPECT_EQ(d.hour, 9);
  EXPECT_EQ(d.minute, 5);
  EXPECT_EQ(d.second, 30);
  EXPECT_EQ(d.millisecond, 0);
  EXPECT_EQ(sysdateformat_strftimetodatetime("2008-3-14", &d), 3);
}

class DateInZone : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *tz = std::getenv("TZ");
    saved_ = tz ? tz : "";
    // An unset TZ and an empty one are different settings, so had_ records which it was and
    // TearDown can restore exactly that.
    had_ = tz != nullptr;
  }
  void TearDown() override {
    if (had_)
      setenv("TZ", saved_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void zone(const char *tz) {
    setenv("TZ", tz, 1);
    // The C library takes up a changed TZ for local time reliably only after tzset.
    tzset();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_F(DateInZone, RelativeDays) {
  zone("UTC");
  const t_datetime now = {2100, 3, 1, 12, 0, 0, 0};
  t_datetime feb28 = {2100, 2, 28, 12, 0, 0, 0};
  EXPECT_EQ(sysdateformat_relative_at(&feb28, &now), 0);  // 2100 counts as a leap year
  const t_datetime jan1 = {2027, 1, 1, 8, 0, 0, 0};
  t_datetime dec31 = {2026, 12, 31, 8, 0, 0, 0};
  // The answers used here are 1 for today, -1 for yesterday and 0 for any other day, tomorrow
  // included. This pair also crosses a year's end.
  EXPECT_EQ(sysdateformat_relative_at(&dec31, &jan1), -1);
  t_datetime same = jan1;
  EXPECT_EQ(sysdateformat_relative_at(&same, &jan1), 1);
  t_datetime future = {2027, 1, 2, 8, 0, 0, 0};
  EXPECT_EQ(sysdateformat_relative_at(&future, &jan1), 0);
  // East of UTC, 23:30 UTC yesterday is already today.
  zone("Asia/Tokyo");
  const t_datetime tokyo_now = {2026, 6, 2, 10, 0, 0, 0};
  t_datetime late = {2026, 6, 1, 23, 30, 0, 0};
  // The first date is taken as UTC and the second as local time: 23:30 plus nine hours is 08:30 on
  // 2 June, the same day as tokyo_now.
  EXPECT_EQ(sysdateformat_relative_at(&late, &tokyo_now), 1);
}

TEST_F(DateInZone, TodayIsNamedWithItsTime) {
  zone("UTC");
  const time_t t = time(nullptr);
  std::tm u{};
  gmtime_r(&t, &u);
  const t_datetime now = {u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec, 0};
  char buf[64];
  sysdateformat_formatdatetime(&now, SYSDATEFORMAT_RELATIVE, 0, buf, sizeof buf);
  // rfind with position 0 matches only at the start, so this asks for a prefix.
  EXPECT_EQ(std::string(buf).rfind("Today ", 0), 0u) << buf;
  sysdateformat_formatdatetime(&now, 0, 0, buf, sizeof buf);
  EXPECT_EQ(std::string(buf).find("Today"), std::string::npos) << buf;
  char tiny[5];
  sysdateformat_formatdatetime(&now, SYSDATEFORMAT_RELATIVE, 0, tiny, sizeof tiny);
  // Five bytes hold four characters and the terminator, so the text is cut rather than written
  // past the buffer.
  EXPECT_EQ(std::string(tiny), "Toda");
}

}  // namespace
