// Files of one test: a temporary path no parallel run shares, and the message of the file error
// an action raises.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "base/errors.h"

namespace zarvel::testing_support {

// A path of this process, test suite and test alone, so that parallel runs never share a file.
inline std::filesystem::path temporary_file(const std::string& name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string owner = std::string(test->test_suite_name()) + "-" + test->name();
  std::replace(owner.begin(), owner.end(), '/', '-');
  return std::filesystem::temp_directory_path() /
         ("zarvel-" + std::to_string(::getpid()) + "-" + owner + "-" + name);
}

// The message of the EOSError `action` raises, or "no error".
inline std::string failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOSError& error) {
    return error.what();
  }
  return "no error";
}

}  // namespace zarvel::testing_support
