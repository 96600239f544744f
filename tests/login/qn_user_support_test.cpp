/*
 * Checks the support window, which is blocked until a player signs in, then looks for an open
 * ticket and lets the player submit or close one. These requests go to one script and differ in
 * their type field: 1 submits, 2 checks and 5 closes. Since the sign-in itself triggers a check, a
 * test scripts the check's reply before SignIn and swaps in the next one before tapping a button.
 */
#include "fpsclient/login/qn_user_support.h"
#include "fpsclient/platform/engine/runner.h"
#include "login_fixture.h"

namespace fpsclient::login_testing {
namespace {

class SupportTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    server.Answer(Path("login"), 200, SignInReply());
    // By default the check finds no open ticket, so the window is ready for a new one after a
    // sign-in.
    server.Answer(Path("support"), 200, "none");
  }
  // Looks the component up on each call, so it stays usable after Start has loaded the scene anew.
  qn_UserSupport& support() { return *engine().FindObjectOfType<qn_UserSupport>(); }
  float WindowX() { return engine().Find("WindowTransform")->rect.anchoredPosition.x; }
};

TEST_F(SupportTest, NothingCanBeWrittenUntilAPlayerSignsIn) {
  EXPECT_TRUE(Shown("LoginBlock"));
  EXPECT_FALSE(Shown("ReplyWindow"));
  EXPECT_FALSE(Interactable("Send"));
  EXPECT_FALSE(Interactable("CloseTicket"));
  SignIn();
  EXPECT_FALSE(Shown("LoginBlock"));
  const auto sent = server.RequestsTo(Path("support"));
  ASSERT_EQ(sent.size(), 1u);
  // Both the hash and the name field use the nick name "Ann", not the account name "ann".
  EXPECT_EQ(sent[0].body, "hash=" + Hash("Ann") + "&name=Ann&type=2");
  EXPECT_FALSE(Shown("ReplyWindow"));  // "none": no open ticket
  Tap("SignOut");
  Idle();
  EXPECT_TRUE(Shown("LoginBlock"));
}

TEST_F(SupportTest, TheSubmitButtonWantsThreeTitleAndFourteenMessageUnits) {
  struct Case {
    std::string title, message;
    bool enabled;
  };
  // Lengths are counted in UTF-16 units, where the emoji takes two. The last title is 1 + 2 = 3
  // and its message 12 + 2 = 14, so both just pass; counting whole characters would give 2 and 13.
  // Nobody is signed in here, so the button follows the text lengths alone.
  const Case cases[] = {
      {"abc", "1234567890123", false},
      {"abc", "12345678901234", true},
      {"ab", "12345678901234", false},
      {"a\xF0\x9F\x98\x80", "123456789012\xF0\x9F\x98\x80", true},  // two units each
  };
  for (const Case& c : cases) {
    Type("TitleInput", c.title);
    Type("ContentInput", c.message);
    EXPECT_EQ(Interactable("Send"), c.enabled) << c.title << " / " << c.message;
  }
}

TEST_F(SupportTest, ASubmissionShowsTheTicketAwaitingItsReply) {
  SignIn();
  server.Answer(Path("support"), 200, "success");
  Type("TitleInput", "Lost coins");
  Type("ContentInput", "My coins went missing after a match.");
  Tap("Send");
  Idle();
  const auto sent = server.RequestsTo(Path("support"));
  ASSERT_EQ(sent.size(), 2u);
  // This is the second request, after the check made at sign-in. The body is form-encoded, so
  // spaces become "+".
  EXPECT_EQ(sent[1].body, "hash=" + Hash("Ann") +
                              "&name=Ann&title=Lost+coins&content=My+coins+went+missing+after+a+"
                              "match.&type=1");
  EXPECT_EQ(Text("LogText"), "Summited!");
  EXPECT_EQ(Text("MessageText"), "My coins went missing after a match.");
  EXPECT_EQ(Text("ReplyText"), "AWAITING FOR REPLY...");
  EXPECT_TRUE(Shown("ReplyWindow"));
  EXPECT_FALSE(Interactable("CloseTicket"));
  EXPECT_FALSE(Interactable("Send"));
  EXPECT_FALSE(Shown("Loading"));
  EXPECT_FALSE(support().sending);
}

TEST_F(SupportTest, SendRefusesAnEmptyTitleAndASignedOutPlayer) {
  Type("TitleInput", "Lost coins");
  Type("ContentInput", "My coins went missing after a match.");
  // The texts are long enough, so the missing player is what stops this call. It bypasses the
  // button, which LoginBlock would cover.
  support().Send();  // nobody signed in
  SignIn();
  Type("TitleInput", "");
  support().Send();
  Idle();
  EXPECT_EQ(server.Count(Path("support")), 1u);  // the ticket check only
}

TEST_F(SupportTest, TheTicketCheckShowsTheOpenTicket) {
  struct Case {
    std::string reply;
    bool shown;
    std::string replyText;
    bool closable;
    int id;
  };
  // A "reply" without a readable ticket ID shows nothing and is logged as a warning.
  const Case cases[] = {
      {"reply|Lost coins please help||42", true, "AWAITING FOR REPLY...", false, 42},
      {"reply|Lost coins please help|Refunded.|43", true, "Refunded.", true, 43},
      {"reply|Lost coins please help|", false, "", false, 0},
      {"reply|Lost coins please help|Refunded.|x", false, "", false, 0},
      {"none", false, "", false, 0},
  };
  for (const Case& c : cases) {
    // A fresh start signs the player out and empties the window, so nothing from the previous
    // ticket can satisfy a check.
    Start();
    server.Answer(Path("support"), 200, c.reply);
    SignIn();
    EXPECT_EQ(Shown("ReplyWindow"), c.shown) << c.reply;
    EXPECT_EQ(Text("ReplyText"), c.replyText) << c.reply;
    // Closing requires an answer: "reply|...||42" has an empty third field, so ticket 42 is shown
    // as waiting and cannot be closed.
    EXPECT_EQ(Interactable("CloseTicket"), c.closable) << c.reply;
    EXPECT_EQ(support().PendingReplyID, c.id) << c.reply;
    EXPECT_FALSE(Shown("Loading")) << c.reply;
    EXPECT_FALSE(support().sending) << c.reply;
    // The warning is expected for the two rows that start with "reply" but lack a usable ID;
    // "none" is a normal answer and logs nothing.
    EXPECT_EQ(Logged("Ticket check reply not understood"), c.reply.starts_with("reply") && !c.shown)
        << c.reply;
  }
}

TEST_F(SupportTest, ClosingAnAnsweredTicketHidesIt) {
  server.Answer(Path("support"), 200, "reply|Lost coins please help|Refunded.|43");
  SignIn();
  server.Answer(Path("support"), 200, "success");
  Tap("CloseTicket");
  Idle();
  // The ID 43 comes from the ticket check made at sign-in.
  EXPECT_EQ(server.RequestsTo(Path("support")).back().body,
            "hash=" + Hash("Ann") + "&name=Ann&id=43&type=5");
  EXPECT_EQ(Text("LogText"), "Close ticket!");
  EXPECT_FALSE(Shown("ReplyWindow"));
}

TEST_F(SupportTest, ARefusedClosingIsLoggedAndKeepsTheTicket) {
  server.Answer(Path("support"), 200, "reply|Lost coins please help|Refunded.|43");
  SignIn();
  server.Answer(Path("support"), 200, "Ticket not found");
  Tap("CloseTicket");
  Idle();
  EXPECT_TRUE(Shown("ReplyWindow"));
  EXPECT_FALSE(Interactable("CloseTicket"));
  EXPECT_TRUE(Logged("Ticket not found"));
}

TEST_F(SupportTest, AnOversizedTicketIsShownCutAndAnOversizedRefusalLoggedCut) {
  const std::string message(4 << 20, 'm'), answer(4 << 20, 'a'), ellipsis = "\u2026";
  server.Answer(Path("support"), 200, "reply|" + message + "|" + answer + "|43");
  SignIn();
  // One character fewer than the limit, because the ellipsis takes the last place.
  const std::size_t shown = qn_UserSupport::kShownTicketCharacters - 1;
  EXPECT_EQ(Text("MessageText"), std::string(shown, 'm') + ellipsis);
  EXPECT_EQ(Text("ReplyText"), std::string(shown, 'a') + ellipsis);
  EXPECT_EQ(support().PendingReplyID, 43);

  server.Answer(Path("support"), 200, std::string(4 << 20, 'n'));
  Tap("CloseTicket");
  Idle();
  EXPECT_TRUE(Shown("ReplyWindow"));
  bool cut = false;
  for (const engine::LogEntry& e : logs().entries) {
    EXPECT_LE(e.text.size(), engine::kLogTextBytes + 1024);
    cut = cut ||
          e.text.find(" [... " + std::to_string(4 << 20) + " bytes in all]") != std::string::npos;
  }
  EXPECT_TRUE(cut) << "the refusal is logged in part";
}

TEST_F(SupportTest, TheWindowSlidesInAndTwoQuickShowsEndAway) {
  // At an offset of WindowSize the window is away, and at 0 it is fully in.
  EXPECT_EQ(WindowX(), support().WindowSize);
  Tap("Show");
  engine::RunSeconds(engine(), 0.2);
  EXPECT_EQ(WindowX(), 0);
  Tap("Show");
  engine::RunFrames(engine(), 2);
  EXPECT_GT(WindowX(), 0);
  // The window is already sliding out, so the first tap turns it back in and the second sends it
  // out again.
  Tap("Show");
  Tap("Show");
  engine::RunSeconds(engine(), 0.2);
  EXPECT_EQ(WindowX(), support().WindowSize);
}

}  // namespace
}  // namespace fpsclient::login_testing
