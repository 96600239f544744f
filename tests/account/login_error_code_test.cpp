/*
 * Tables of server replies check the sentence LoginErrorMessage builds, and a second test checks
 * the bare number ReadLoginErrorCode reads from the same kind of reply. Replies fall into three
 * groups: codes with a sentence of their own, whole numbers without one, and text that does not
 * read as an int.
 */
#include "account/login_error_code.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* reply;
  const char* message;
};

TEST(LoginErrorMessageTest, MapsEachReplyToTheMessageTheLoginScreenShows) {
  // The fallback sentences quote the reply untrimmed: " 12\n" reads as 12, yet its message keeps
  // the space and the newline.
  const Case cases[] = {
      {"1", "User with this name not exist"},
      {"2", "Password is incorrect!"},
      {" 3 ", "User with this name already exist"},
      {"4", "Invalid email address please type a valid email."},
      {"5", "The email is already taken, please try new."},
      {"6", "Email can't be send."},
      {"7", "Your account is not active yet, verify your email to active."},
      {"8", "User not found, have you sign out?"},
      {"+9", "User or email is not found, or they are not of the same account."},
      {"10", "Error code not define: 10"},
      {"12", "Error code not define: 12"},
      {"0", "Error code not define: 0"},
      {"-1", "Error code not define: -1"},
      {" 12\n", "Error code not define:  12\n"},
      {"error", "Unknown error: error"},
      {"", "Unknown error: "},
      {"3a", "Unknown error: 3a"},
      {"99999999999", "Unknown error: 99999999999"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoginErrorMessage(c.reply), c.message) << "reply \"" << c.reply << "\"";
  }
}

TEST(ReadLoginErrorCodeTest, GivesTheNumberSoTheScreenCanActOnCodeSeven) {
  EXPECT_EQ(ReadLoginErrorCode(" 7 "), 7);
  EXPECT_EQ(ReadLoginErrorCode("10"), 10);
  EXPECT_EQ(ReadLoginErrorCode("error"), std::nullopt);
}

}  // namespace
