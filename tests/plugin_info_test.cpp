/*
 * Checks GetPluginInfo's contract: the caller sets the record's size first, and from 20 bytes up
 * the call fills the fields checked here, while below that it returns false.
 */
#include "plugin/plugin_info.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kelpa {
namespace {

TEST(GetPluginInfo, FillsRecordOfTwentyBytesOrMore) {
  // 20 is the smallest accepted size; 0xFFFFFFFF would be -1 in a signed compare and be refused.
  for (std::uint32_t size : {20u, 24u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(size);
    PluginInfo info{};
    info.size = size;
    ASSERT_TRUE(GetPluginInfo(info));
    EXPECT_EQ(info.size, size);
    EXPECT_EQ(info.version, 0x0102u);
    EXPECT_EQ(info.kind, 1u);
    EXPECT_STREQ(info.short_name, "Kelpa(Rus)");
    EXPECT_STREQ(info.description, "Plugin for Kelpa(Russian) log");
  }
}

TEST(GetPluginInfo, RefusesSmallRecordAndWritesNothing) {
  for (std::uint32_t size : {0u, 19u}) {
    SCOPED_TRACE(size);
    PluginInfo info;
    // A nonzero fill, so that a field cleared to zero also shows in the comparison.
    std::memset(&info, 0xA5, sizeof info);
    info.size = size;
    PluginInfo before = info;
    EXPECT_FALSE(GetPluginInfo(info));
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
  }
}

TEST(GetPluginInfo, HandsOutTheSameTextsEveryTime) {
  PluginInfo first{};
  PluginInfo second{};
  first.size = second.size = 20;
  ASSERT_TRUE(GetPluginInfo(first));
  ASSERT_TRUE(GetPluginInfo(second));
  // Compares the pointers, not the characters.
  EXPECT_EQ(first.short_name, second.short_name);
  EXPECT_EQ(first.description, second.description);
}

}  // namespace
}  // namespace kelpa
