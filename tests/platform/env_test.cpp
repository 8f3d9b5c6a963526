// Environment variables: set, empty and removed are three different states,
// and long values come back whole.
#include <gtest/gtest.h>

#include "platform/env.h"

namespace {

TEST(Env, SetEmptyAndRemovedAreDistinct) {
  const std::string name = "TT_PLAT_ENV_PROBE";
  struct Case {
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {std::string("value")},
      {std::string("")},
      {std::nullopt},
      {std::string(5000, 'x')},  // longer than any first guess of a buffer
      {std::string("a=b;c")},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::set_env(name, c.value));
    EXPECT_EQ(plat::get_env(name), c.value);
  }
  plat::set_env(name, std::nullopt);
}

TEST(Env, NameWithEqualsSignIsRefused) {
  EXPECT_FALSE(plat::set_env("TT=BAD", std::string("x")));
  EXPECT_FALSE(plat::set_env("", std::string("x")));
}

}  // namespace
