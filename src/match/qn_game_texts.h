#pragma once
// qn_GameTexts: the one table of fixed texts of the match and lobby screens, and the names the
// bot manager gives its bots. The table is class-wide (each game has its own), filled in member
// order the first time the game reads it (Get), and stays for the game's life; every text but
// RandomNames may be rewritten. "{0}", "{1}" and "{2}" are filled by the screen that shows a text;
// the angle-bracket markup is the text widgets' rich text and is part of the text. The game's
// thread only.

#include <array>
#include <string>
#include <string_view>

namespace fpsclient {
namespace engine {
class GameState;
}  // namespace engine

class qn_GameTexts {
 public:
  static constexpr std::size_t kRandomNameCount = 87;

  // The table of the current game.
  static qn_GameTexts& Get();
  std::string Players = "Players";
  std::string TDM = "Team Death Match";
  std::string FFA = "Free For All";
  std::string CTF = "Capture The Flag";
  std::string SND = "Search And Destroy";
  std::string CP = "Cover Point";
  std::string GR = "Gun Race";
  std::string LSM = "Last Man Standing";
  std::string ELIM = "Elimination";
  std::string PickUpMedicalKit = "Pick up medical kit";
  std::string PickUpAmmoKit = "Pick up Ammo";
  std::string PickUpWeapon = "Press [E] for pick up <color=#70ABFF>{0}</color>";
  std::string PickUpWeaponEquipped = "<color=#70ABFF>{0}</color> is already equipped.";
  std::string PlayerStart = "PLAYER STAR:\n<size=9><color=black>{0}</color></size>";
  std::string Killed = "Killed";
  std::string HeadShot = "HeadShot!";
  std::string JoinedInMatch = "Joined in the match";
  std::string LeftOfMatch = "Left of match";
  std::string CommittedSuicide = "Has committed suicide";
  std::string DeathByFall = "Death by Fall";
  std::string KilledEnemy = "Killed Enemy";
  std::string HeatShotBonus = "HeadShot Bonus";
  std::string JoinIn = "Join in ";
  std::string GRPlayerWinning =
      "PLAYER WINNING:\n<size=10><color=black>{0} | {1}/{2}</color></size>";
  std::string NoLimit = "No Limit";
  std::string Spectating = "Spectating";
  std::string KillingInAction = "KILLED IN ACTION";
  std::string ServerMesagge = "[Server]";
  std::string OpenChatStart = "[Server]: Press 'T' or 'Y' for open chat box";
  std::string NoOneWonName = "No One";
  std::string AFKWarning = "You are AFK, you will be kicked in: {0}";
  std::string FinalOneMatch = "Return to Lobby in";
  std::string FinalRounds = "Next Round in";
  std::string FinalWinner = "Won this round!";
  std::string NoRoomsCreated = "THERE ARE NO ROOMS CREATED YET, CREATE ONE TO PLAY.";
  std::string Spectators = "<b>{0}</b> SPECTATORS";
  std::string WaitingPlayers = "WAITING FOR PLAYERS <b>{0} OF {1}</b>";
  std::string RespawnIn = "RESPAWN IN: {0}";
  std::string LoadingLocalContent = "LOADING LOCAL GAME CONTENT...";
  std::string ConnectingToGameServer = "CONNECTING TO TARV SERVER...";
  std::string DisconnectCause =
      "<size=25><b>OPPS!</b></size>\nCOULD NOT CONNECT TO THE SERVER.\nCAUSE: {0}";
  std::string StartingOfflineRoom = "Starting Offline Room";
  std::string CaptureTheFlag = "Has capture Flag";
  std::string ObtainedFlag = "Obtained at the {0} flag";
  std::string CoverPointTime = "TAKING POINT IN: <b>{0}</b>";
  std::string FireTypeAuto = "AUTO";
  std::string FireTypeSemi = "SEMI";
  std::string FireTypeSingle = "SINGLE";
  std::array<std::string, 3> AntiStropicOptions{"Disable", "Enable", "Force Enable"};
  std::string RoomsCreated = "<b>ROOMS CREATED:</b> {0}";
  std::string PlayersOnline = "<b>PLAYERS ONLINE:</b> {0}";
  std::string PlayersPlaying = "<b>PLAYERS PLAYING:</b> {0}";
  std::string PlayersInLobby = "<b>PLAYERS IN LOBBY:</b> {0}";
  std::string KickConfirmation = "{0} HAS BEEN KICKED!";
  std::string KickFailed = "{0} HAS NOT BEEN KICKED!";
  std::string VoteBy = "VOTE BY: {0}";
  std::string KickQuestion = "KICK '{0}'?";
  std::string YouVote = "YOU VOTE {0}";
  std::string Kills = "Kills";
  std::string Deaths = "Deaths";
  std::string Score = "Score";
  std::string TimePlayed = "Time Played";
  std::string WinMatch = "Win Match: +{0}";
  std::string TotalScore = "Total Score";
  // Read-only: always the same array of distinct short names.
  const std::array<std::string_view, kRandomNameCount>& RandomNames;

 private:
  friend class engine::GameState;
  qn_GameTexts();
};

}  // namespace fpsclient
