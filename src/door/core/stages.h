// The numbered stages of the door's file steps. The one error handler decides by failure code and
// stage what happens next; a step that runs outside these stages runs at stage kNone.
#pragma once

namespace parly::door::core {

namespace stage {
constexpr int kNone = 0;
constexpr int kDoorConfig = 10;    // PARLY.CFG
constexpr int kSecurity = 20;      // SECURITY.CFG
constexpr int kLanguage = 30;      // LANGUAGE.CFG
constexpr int kHostRecords = 40;   // EXITINFO.BBS and USERON.BBS
constexpr int kMessages = 50;      // poll: TEXT.<node>
constexpr int kNodeMessages = 60;  // poll: NODE<node>.RA
constexpr int kNodeMessageRead = 65;
constexpr int kActions = 70;  // poll: ACTION.<node>
constexpr int kPicture = 80;
constexpr int kPictureRead = 85;
constexpr int kForce = 90;           // FORCE.<node> at start-up
constexpr int kEntry = 95;           // entering the conference
constexpr int kExitSemaphore = 110;  // poll: RAXIT<node>.<errorlevel>
// A command's reads of the board's own files (USERON.BBS, USERS.BBS, VITAE.DAT, a picture): the
// command's failure, not the conference's.
constexpr int kBoardFiles = 120;
}  // namespace stage

}  // namespace parly::door::core
