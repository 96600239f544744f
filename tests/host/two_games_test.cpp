// Many games in one process, each one phone: two games on two threads at once sign in two
// players, and two games on one thread share none of what the game's classes keep class-wide.

#include <gtest/gtest.h>

#include <barrier>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "backend/local_backend.h"
#include "fpsclient/account/login_user_info.h"
#include "fpsclient/catalogue/qn_shop_data.h"
#include "fpsclient/datastore/qn_data_base.h"
#include "fpsclient/datastore/qn_user_profile.h"
#include "fpsclient/host/game.h"
#include "fpsclient/kit/class_loadout.h"
#include "fpsclient/kit/coin_purse.h"
#include "fpsclient/kit/game_data.h"
#include "fpsclient/kit/login_settings.h"
#include "fpsclient/login/qn_login_pro.h"
#include "fpsclient/login/qn_vessa_loading_window.h"
#include "fpsclient/match/qn_animator_reload_event.h"
#include "fpsclient/match/qn_game_texts.h"
#include "fpsclient/menu/api_manager.h"
#include "fpsclient/menu/orientation_manager.h"
#include "fpsclient/platform/ads/ads_service.h"
#include "fpsclient/platform/engine/audio_source.h"
#include "fpsclient/platform/engine/screen.h"
#include "fpsclient/platform/engine/temp_folder.h"
#include "fpsclient/platform/engine/widgets.h"
#include "fpsclient/platform/net/network_service.h"
#include "fpsclient/store/qn_store_iap.h"
#include "support/backend_with_player.h"

namespace fpsclient {

namespace {

// The backend in SetUp and the deployment in Start both take this pair, so a game's requests carry
// the key and secret the backend was started with.
constexpr const char* kApiKey = "games-key";
constexpr const char* kSecret = "games-secret";

// The second REST account. The first, 9000000001, is not added in this fixture's SetUp but comes
// with StartBackendWithPlayer. The rupees here are the wallet that kBelaOnTheMenu expects to see
// as "130", so the two change together.
const backend::RestAccount kBela{.phone = "9000000002",
                                 .fullName = "Bela Sen",
                                 .email = "bela@example.com",
                                 .password = "pw-5678",
                                 .rupees = 130};

// A player and the way it signs in: the main menu's REST account or the login server's screen.
struct Player {
  // Decides which scene SignIn starts, which fields it types into and where it reads the name and
  // coins from.
  enum class Way { MainMenu, LoginScreen } way;
  std::string user;  // the phone number, or the login name
  std::string password;
  std::string name;   // what the game shows once signed in
  std::string coins;  // the wallet, or the coins of the lobby's bar
};

// The name and coins are expectations, compared as text with what the game shows. They repeat what
// SetUp puts in the backend: Ann's "120" is the 120 given to AddPlayer, and changing one side
// alone fails the sign-in test.
const Player kAshaOnTheMenu{Player::Way::MainMenu, "9000000001", "pw-1234", "Asha Rao", "75"};
const Player kBelaOnTheMenu{Player::Way::MainMenu, "9000000002", "pw-5678", "Bela Sen", "130"};
const Player kAnnOnTheScreen{Player::Way::LoginScreen, "games-ann", "ann:pass:1", "Ann", "120"};
const Player kBenOnTheScreen{Player::Way::LoginScreen, "games-ben", "ben:pass:1", "Ben", "340"};

// A missing object or text comes back as a marker in angle brackets instead of a failure, so the
// later comparison with the player's name or coins fails and prints which path was not there.
std::string ShownText(Game& game, const std::string& path) {
  engine::GameObject* o = game.Find(path);
  if (!o) return "<missing " + path + ">";
  auto* text = o->GetComponent<engine::Text>();
  return text ? text->text : "<no text>";
}

// What one game saw, written only by its own thread.
struct Seen {
  std::string name;
  std::string coins;
  bool managersAreItsOwn = false;  // every Instance() is the object of its own scenes
  std::vector<std::string> heard;  // the class-wide events it heard
  // Stays Unknown if the game never started. Both threads turn their phone to something else, so
  // the final comparison then fails.
  engine::DeviceOrientation device = engine::DeviceOrientation::Unknown;
};

// Holds the backend both games talk to and the data folders they save in. The games themselves are
// locals of each test, so they are gone before the folders and the server are destroyed.
class TwoGamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    backend::Options options;
    options.apiKey = kApiKey;
    options.loginSecretKey = kSecret;
    testing_support::StartBackendWithPlayer(std::move(options), server);
    // A fatal failure inside a called function ends only that function. Without this check SetUp
    // would go on to use a server that may not have been made.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(server->AddAccount(kBela));
    ASSERT_TRUE(server->AddPlayer(kAnnOnTheScreen.user, "Ann", kAnnOnTheScreen.password, 120));
    ASSERT_TRUE(server->AddPlayer(kBenOnTheScreen.user, "Ben", kBenOnTheScreen.password, 340));
  }

  // A game on the simulated clock against the backend, in a data folder of its own.
  std::unique_ptr<Game> Start(engine::SceneRequest scene) {
    engine::DeploymentSettings deployment;
    deployment.apiBaseURL = server->ApiBaseURL();
    deployment.apiKey = kApiKey;
    deployment.loginServer.hostPath = server->LoginHostPath();
    deployment.loginServer.secretKey = kSecret;
    GameOptions options;
    options.deployment = deployment;
    {
      // The lock covers both the push and the read of back(), since a push by the other thread in
      // between would hand this game the wrong folder. It is released before Game::Create, so the
      // two games can still start side by side. The unique_ptr keeps each folder in place when the
      // vector grows.
      std::lock_guard lock(foldersLock);  // two threads start their games at once
      folders.push_back(std::make_unique<engine::TempFolder>());
      options.dataFolder = folders.back()->path() + "/save";
    }
    options.simulatedClock = true;
    options.scene = std::move(scene);
    auto game = Game::Create(std::move(options));
    EXPECT_TRUE(game) << game.error().message;
    // Null when the game could not be made, with the failure already recorded; callers must check.
    return game ? std::move(*game) : nullptr;
  }

  // Types and taps as the player does; a refusal is a failure of the test.
  static void Type(Game& game, const std::string& path, const std::string& text) {
    const engine::Result<void> typed = game.Type(path, text);
    EXPECT_TRUE(typed) << typed.error().message;
  }
  static void Tap(Game& game, const std::string& path) {
    const engine::Result<void> tapped = game.Tap(path);
    EXPECT_TRUE(tapped) << tapped.error().message;
  }

  // Starts the player's game and signs in; what it shows goes to seen.
  std::unique_ptr<Game> SignIn(const Player& player, Seen& seen) {
    // Runs on the player's own thread. It returns null only when no game was started; a sign-in
    // that goes wrong still returns the game, with seen left holding values that the test's
    // comparisons refuse.
    const bool menu = player.way == Player::Way::MainMenu;
    std::unique_ptr<Game> game = Start(std::string(menu ? "MainMenu" : "Login"));
    if (!game) return nullptr;
    EXPECT_TRUE(game->RunUntilIdle());
    if (menu) {
      Type(*game, "usernamePotrait", player.user);
      Type(*game, "passwordPotrait", player.password);
      Tap(*game, "OnLoginButtonClick");
      EXPECT_TRUE(game->RunUntilIdle());
      // Instance() answers for the current game, and the game last made on this thread is current,
      // so no Scope is needed here.
      const APIManager* manager = APIManager::Instance();
      if (!manager) return game;
      seen.name = manager->isUserLoggedIn ? manager->fullName : "<not signed in>";
      seen.coins = std::to_string(manager->walletPoints);
      // Compares the class-wide pointer with the object found by searching this game's own engine.
      // If the two threads shared one APIManager, at least one of them would get an address that
      // its engine does not hold.
      seen.managersAreItsOwn = manager == game->engine().FindObjectOfType<APIManager>();
      return game;
    }
    Type(*game, "SignInUserName", player.user);
    Type(*game, "SignInPassword", player.password);
    Tap(*game, "SignInAccount");
    EXPECT_TRUE(game->RunUntilIdle());
    engine::Engine& e = game->engine();
    const qn_DataBase* store = qn_DataBase::Instance();
    // Taken before Continue is tapped, while the login screen is up. The result is kept and joined
    // below with the check of the profile, which is made only after Continue.
    const bool own =
        store && store == e.FindObjectOfType<qn_DataBase>() &&
        qn_LoginPro::Instance() == e.FindObjectOfType<qn_LoginPro>(true) &&
        qn_VessaLoadingWindow::Instance() == e.FindObjectOfType<qn_VessaLoadingWindow>(true);
    EXPECT_TRUE(store && store->isLogged && store->LocalUser) << player.user;
    Tap(*game, "Continue");
    EXPECT_TRUE(game->RunUntilIdle());
    seen.name = ShownText(*game, "NameText");
    seen.coins = ShownText(*game, "BarCoinsText");
    // The null check is needed because a missing profile would be null on both sides of the
    // comparison and count as equal.
    seen.managersAreItsOwn = own && qn_UserProfile::Instance() != nullptr &&
                             qn_UserProfile::Instance() == e.FindObjectOfType<qn_UserProfile>();
    return game;
  }

  engine::TempFolder data;
  std::unique_ptr<backend::LocalBackend> server;
  std::mutex foldersLock;
  std::vector<std::unique_ptr<engine::TempFolder>> folders;
};

// One player's thread: signs in, then, once both are signed in, listens to the class-wide events
// and turns the phone; once both listen, fires each event with its own mark; once both fired,
// reads what it heard. Every step meets the other thread, whatever failed before it.
void Play(const Player& player, engine::DeviceOrientation turnedTo, std::barrier<>& meet,
          Seen& seen, std::unique_ptr<Game>& game,
          const std::function<std::unique_ptr<Game>(const Player&, Seen&)>& signIn) {
  // The game is written to the caller's pointer, so it outlives this thread and is destroyed by
  // the test after the join.
  game = signIn(player, seen);
  // The barrier counts two arrivals, so both threads must make the same three calls. That is why
  // each one stands outside the "if (game)" blocks: a thread that skipped one, or returned early,
  // would leave the other waiting forever.
  meet.arrive_and_wait();
  // Declared outside the block below so the subscriptions are still held when the events are fired
  // in the next step. The listeners refer to seen and player, which belong to the test and outlive
  // the thread.
  std::vector<engine::Subscription> listening;
  if (game) {
    // Makes this game current for the block, so the class-wide events and the Input calls resolve
    // to its own copies.
    engine::Engine::Scope current(game->engine());
    listening.push_back(qn_DataBase::OnUpdateData->AddListener(
        [&](const LoginUserInfo& user) { seen.heard.push_back("update " + user.NickName); }));
    // This mark and the reload one name the listener, not the sender. If the event were shared,
    // the other game's Invoke would show as a repeated entry, whereas a shared OnUpdateData would
    // add the other player's name, such as "update Ben" in Ann's list.
    listening.push_back(OrientationManager::OnDeviceOrientationChanged->AddListener(
        [&](Orientation) { seen.heard.push_back("turned by " + player.name); }));
    listening.push_back(qn_AnimatorReloadEvent::OnTPReload->AddListener(
        [&](bool, engine::Animator&, const engine::AnimatorStateInfo&) {
          seen.heard.push_back("reload by " + player.name);
        }));
    // Set before the second meeting and read after the third, so by the time it is read the other
    // thread has set its own orientation too. A shared value would then be wrong for one of the
    // two.
    engine::Input::SetDeviceOrientation(turnedTo);
  }
  meet.arrive_and_wait();
  if (game) {
    engine::Engine::Scope current(game->engine());
    LoginUserInfo user;
    user.NickName = player.name;
    qn_DataBase::OnUpdateData->Invoke(user);
    OrientationManager::OnDeviceOrientationChanged->Invoke(Orientation::Landscape);
    // The reload event passes its animator by reference, so a real object with an Animator is made
    // just to have one to pass.
    engine::GameObject* body = game->engine().CreateObject("body");
    qn_AnimatorReloadEvent::OnTPReload->Invoke(true, *body->AddComponent<engine::Animator>(), {});
  }
  meet.arrive_and_wait();
  if (game) {
    engine::Engine::Scope current(game->engine());
    seen.device = engine::Input::deviceOrientation();
  }
}

TEST_F(TwoGamesTest, TwoThreadsSignInTwoPlayersAtOnceEachSeeingOnlyItsOwn) {
  struct Case {
    Player first, second;
  };
  // The pairs cover one player of each way, two on the login screen and two on the main menu. The
  // last two run the same classes in both threads at once.
  const Case cases[] = {
      {kAshaOnTheMenu, kAnnOnTheScreen},
      {kAnnOnTheScreen, kBenOnTheScreen},
      {kAshaOnTheMenu, kBelaOnTheMenu},
  };
  const auto signIn = [this](const Player& p, Seen& s) { return SignIn(p, s); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first.user + " and " + c.second.user);
    // Barrier, results and games are new for each pair, so nothing heard in one case counts in the
    // next.
    std::barrier<> meet(2);
    Seen first, second;
    std::unique_ptr<Game> firstGame, secondGame;
    // std::thread copies its arguments unless they are wrapped. The barrier cannot be copied, and
    // seen and the game must be written to these locals, hence std::ref.
    std::thread one(Play, std::cref(c.first), engine::DeviceOrientation::LandscapeLeft,
                    std::ref(meet), std::ref(first), std::ref(firstGame), std::cref(signIn));
    std::thread two(Play, std::cref(c.second), engine::DeviceOrientation::FaceUp, std::ref(meet),
                    std::ref(second), std::ref(secondGame), std::cref(signIn));
    // Joining makes each thread's writes visible here, so the results are read below without a
    // lock.
    one.join();
    two.join();

    for (auto [player, seen, turnedTo] :
         {std::tuple{&c.first, &first, engine::DeviceOrientation::LandscapeLeft},
          std::tuple{&c.second, &second, engine::DeviceOrientation::FaceUp}}) {
      SCOPED_TRACE(player->user);
      EXPECT_EQ(seen->name, player->name);
      EXPECT_EQ(seen->coins, player->coins);
      EXPECT_TRUE(seen->managersAreItsOwn);
      // The whole list is compared, so an event heard twice, from the other game or in another
      // order fails as surely as one not heard.
      EXPECT_EQ(seen->heard,
                (std::vector<std::string>{"update " + player->name, "turned by " + player->name,
                                          "reload by " + player->name}));
      EXPECT_EQ(seen->device, turnedTo);
    }
    // Each game is torn down on this thread, which made neither.
    firstGame.reset();
    secondGame.reset();
  }
}

// Two games on one thread, the first made current by a scope: every class-wide object of the
// game's classes is one per game, the same on every call within a game.
TEST_F(TwoGamesTest, OnOneThreadTwoGamesShareNoClassWideObject) {
  std::unique_ptr<Game> a = Start(std::string("MainMenu"));
  std::unique_ptr<Game> b = Start(std::string("MainMenu"));
  ASSERT_TRUE(a && b);
  // Both games go through the main menu and then the login scene, because the table below asks for
  // managers of both. APIManager is made in the first scene and must still be there in the second.
  for (Game* g : {a.get(), b.get()}) {
    ASSERT_TRUE(g->RunUntilIdle());
    ASSERT_TRUE(g->LoadScene("Login"));
    ASSERT_TRUE(g->RunUntilIdle());
  }
  struct Case {
    const char* what;
    std::function<const void*()> object;
  };
  // Each entry yields a plain address, so unrelated types fit one table. For the events, &* takes
  // the address of the event behind the static member, not of the member itself, which is the same
  // for both games.
  const Case cases[] = {
      {"Singleton<APIManager>", [] { return APIManager::Instance(); }},
      {"qn_DataBase::instance_", [] { return qn_DataBase::Instance(); }},
      {"qn_LoginPro::instance_", [] { return qn_LoginPro::Instance(); }},
      {"qn_VessaLoadingWindow::instance_", [] { return qn_VessaLoadingWindow::Instance(); }},
      {"qn_DataBase::OnUpdateData", [] { return &*qn_DataBase::OnUpdateData; }},
      {"OrientationManager::OnDeviceOrientationChanged",
       [] { return &*OrientationManager::OnDeviceOrientationChanged; }},
      {"qn_AnimatorReloadEvent::OnTPReload", [] { return &*qn_AnimatorReloadEvent::OnTPReload; }},
      {"kit::LoginSettings", [] { return kit::LoginSettings::Instance(); }},
      {"kit::GameData", [] { return kit::GameData::Instance(); }},
      {"kit::CoinPurse", [] { return kit::CoinPurse::Instance(); }},
      {"kit::ClassLoadout", [] { return kit::ClassLoadout::Instance(); }},
      {"qn_ShopData", [] { return qn_ShopData::Instance(); }},
      {"qn_StoreIAP", [] { return qn_StoreIAP::Instance(); }},
      {"qn_GameTexts", [] { return &qn_GameTexts::Get(); }},
      {"engine::PlayedClips", [] { return &engine::PlayedClips(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const void* inB = c.object();  // b is current: it was made last
    const void* inA = nullptr;
    {
      // a is current only until the closing brace; after it b is current again, which the last
      // check of the loop relies on.
      engine::Engine::Scope current(a->engine());
      inA = c.object();
      // Asking twice rules out a getter that makes a new object on every call, which would
      // otherwise pass the check that a and b differ.
      EXPECT_EQ(c.object(), inA);
    }
    EXPECT_NE(inA, nullptr);
    EXPECT_NE(inB, nullptr);
    EXPECT_NE(inA, inB);
    EXPECT_EQ(c.object(), inB);
  }
}

// What one game sets class-wide, the other does not see.
TEST_F(TwoGamesTest, OnOneThreadWhatOneGameSetsTheOtherDoesNotSee) {
  std::unique_ptr<Game> a = Start(std::string("Login"));
  std::unique_ptr<Game> b = Start(std::string("Login"));
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->RunUntilIdle());  // the login screens are up
  ASSERT_TRUE(b->RunUntilIdle());
  struct Case {
    const char* what;
    std::function<void()> set;
    std::function<std::string()> read;
  };
  // Each set changes one piece of class-wide state and its read turns that state into text.
  // Nothing is set back, so a keeps every change through the later cases.
  const Case cases[] = {
      {"the device's orientation",
       [] { engine::Input::SetDeviceOrientation(engine::DeviceOrientation::FaceDown); },
       [] { return std::to_string(static_cast<int>(engine::Input::deviceOrientation())); }},
      {"the screen's orientation",
       [] { engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight); },
       [] { return std::to_string(static_cast<int>(engine::Screen::orientation())); }},
      {"the ads library",
       [] {
         ads::AdsService::Initialize();
         ads::AdsService::SetCcpaConsent(false);
       },
       [] {
         // Count and consent are joined in one string, so a leak of either one changes what b
         // reads.
         return std::to_string(ads::AdsService::initializeCount()) + " " +
                (ads::AdsService::ccpaConsent() ? "consent given" : "no consent");
       }},
      {"the network's nick name", [] { net::NetworkService::SetLocalNickName("Zed"); },
       [] { return net::NetworkService::LocalNickName(); }},
      {"the texts table", [] { qn_GameTexts::Get().Killed = "Gone"; },
       [] { return qn_GameTexts::Get().Killed; }},
      {"the shop record reader", [] { LoginUserInfo::ReadShopRecordsWith(nullptr); },
       [] {
         // The reader is observed through its effect: the same reply is parsed in either game, and
         // whether ShopData was filled gives the text. The user is a local, so only the class-wide
         // reader can make the two games differ.
         LoginUserInfo user;
         const std::vector<std::string> reply = {
             "success", "player1", "Nick One", "12",      "4", "300", "7500",     "1",
             "42",      "ann/bob", "250",      "1.2.3.4", "",  "x",   "0,3-2,1-", ""};
         EXPECT_TRUE(user.ParseFullData(reply));
         return std::string(user.ShopData ? "shop record read" : "no shop record");
       }},
      {"the clips played",
       [] {
         auto clip = std::make_shared<engine::AudioClip>();
         clip->name = "shot";
         engine::AudioSource::PlayClipAtPoint(clip, {}, 1);
       },
       [] { return std::to_string(engine::PlayedClips().size()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = c.read();  // b's, as a fresh game has it
    std::string inA;
    {
      engine::Engine::Scope current(a->engine());
      // Both games must start from the same value, so that a difference seen later comes from set
      // alone.
      EXPECT_EQ(c.read(), before);
      c.set();
      inA = c.read();
    }
    // Shows that set had an effect in a. Without this, a set that did nothing would let the check
    // on b pass for no reason.
    EXPECT_NE(inA, before);
    EXPECT_EQ(c.read(), before);
  }
}

}  // namespace

}  // namespace fpsclient
