// The login screen as the scene lays it out: its loading indicators, its panels over the sign-in
// and the support window's own covers each take the taps meant for what they are shown over.

#include <algorithm>
#include <string>
#include <vector>

#include "fpsclient/platform/engine/tap_check.h"
#include "login_fixture.h"

namespace fpsclient::login_testing {
namespace {

TEST_F(LoginTest, EachCoverTakesTheTapsMeantForWhatItIsShownOver) {
  const std::vector<std::string> covers = {
      "LoadingUI",  "TermsAndConditions",     "OutdatedUI", "content", "BanScreen",
      "LoginBlock", "WindowTransform/Loading"};
  struct Case {
    std::vector<std::string> shown;
    const char* object;
    const char* coveredBy;  // nullptr: the tap reaches it
  } cases[] = {
      {{}, "SignInAccount", nullptr},
      {{}, "TitleInput", nullptr},
      {{"LoadingUI"}, "SignInAccount", "LoadingUI"},
      {{"LoadingUI"}, "Show", "LoadingUI"},
      {{"content"}, "SignInAccount", "content"},
      {{"content"}, "GuestButton", "content"},
      {{"TermsAndConditions"}, "ChangePanel(1)", "TermsAndConditions"},
      {{"TermsAndConditions"}, "ShowTerms(false)", nullptr},
      {{"OutdatedUI"}, "SignInAccount", "OutdatedUI"},
      {{"OutdatedUI"}, "Show", "OutdatedUI"},
      {{"LoadingUI", "BanScreen"}, "SignInAccount", "BanScreen"},
      // The sign-in notice and the busy indicator of the support window cover the window alone.
      {{"LoginBlock"}, "TitleInput", "LoginBlock"},
      {{"LoginBlock"}, "ContentInput", "LoginBlock"},
      {{"LoginBlock"}, "Show", nullptr},
      {{"LoginBlock"}, "SignInAccount", nullptr},
      {{"WindowTransform/Loading"}, "TitleInput", "Loading"},
      {{"WindowTransform/Loading"}, "SignInAccount", nullptr},
  };
  ASSERT_TRUE(Shown("FadeAlpha")) << "the fade is over the screen in every case, taking no taps";
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& cover : covers) {
      engine::GameObject* o = Object(cover);
      ASSERT_NE(o, nullptr) << cover;
      const bool show = std::find(c.shown.begin(), c.shown.end(), cover) != c.shown.end();
      o->SetActive(show);
      if (show) shown += cover + " ";
    }
    engine::GameObject* object = Object(c.object);
    ASSERT_NE(object, nullptr) << c.object;
    const engine::TapCheck tap = engine::CheckTap(*object);
    if (c.coveredBy) {
      EXPECT_EQ(tap.stop, engine::TapCheck::Stop::Covered)
          << shown << c.object << ": " << tap.Why();
      EXPECT_EQ(tap.by, c.coveredBy) << shown << c.object;
    } else {
      EXPECT_TRUE(tap.reaches()) << shown << c.object << ": " << tap.Why();
    }
  }
}

}  // namespace
}  // namespace fpsclient::login_testing
