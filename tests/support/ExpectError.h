// Expecting a call to end with an error of one kind, and handing that error back so that the
// test can look at what it carries (a fault code, a status, a cause).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace zeltest {

// Thrown when the expected error did not come: the test has failed and cannot go on with it.
struct MissingError : std::logic_error {
  using std::logic_error::logic_error;
};

// Runs call and returns the error of kind E it ends with. Any other outcome fails the test
// and ends it: an error of another kind goes on up, a call that succeeds throws MissingError.
template <class E, class F>
E expectError(F&& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  } catch (const std::exception& e) {
    ADD_FAILURE() << "expected " << typeid(E).name() << ", got " << typeid(e).name() << ": " << e.what();
    throw;
  }
  ADD_FAILURE() << "expected " << typeid(E).name() << ", the call succeeded";
  throw MissingError("no error");
}

// The same, and the error's text must match: a string for the exact text, or a matcher
// (testing::HasSubstr, testing::StartsWith, ...).
template <class E, class F>
E expectError(F&& call, const testing::Matcher<const std::string&>& message) {
  E e = expectError<E>(static_cast<F&&>(call));
  EXPECT_THAT(std::string(e.what()), message);
  return e;
}

}  // namespace zeltest
