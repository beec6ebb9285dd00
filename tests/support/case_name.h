// The name of a parameterised test case: the `name` field of its row.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace parly::testing {

struct CaseName {
  template <typename Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return std::string(row.param.name);
  }
};

}  // namespace parly::testing
