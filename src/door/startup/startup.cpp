#include "door/startup/startup.h"

#include <iostream>

#include "door/core/error_table.h"
#include "door/core/exchange_name.h"
#include "door/core/failure.h"
#include "door/io/text_ops.h"
#include "platform/dos_file.h"
#include "platform/dos_path.h"
#include "platform/parse_decimal.h"
#include "shared/config_ra.h"
#include "shared/useron_bbs.h"

namespace parly::door::startup {
namespace {

using platform::FileError;
using namespace core;

// Before the terminal I/O is up the door writes only on the local screen (and, for a sysop
// without a console, on its standard error).
// `row` is where the text goes on the cleared screen (the drop-file message follows an empty line).
[[noreturn]] void EndBeforeTerminal(StartUpDeps& deps, std::string_view text, bool wait,
                                    int row = 1) {
  deps.display.Clear(7);
  deps.display.PutText(row, 1, text, kFailureForeground + 16 * kFailureBackground);
  deps.display.SetCursor(row + 1, 1);
  if (deps.showLocal) deps.showLocal();
  std::cerr << text << "\n";
  if (wait) deps.clock.Sleep(std::chrono::seconds(2));
  throw io::DoorEnded{};
}

// A directory from the environment: unset or empty is a lone backslash.
std::string EnvironmentDirectory(StartUpDeps& deps, const char* name) {
  std::optional<std::string> value = deps.environment(name);
  return platform::WithTrailingBackslash(value ? *value : std::string());
}

// The existence test before a configuration file is read: opened for input and closed at once.
void MustExist(const std::string& path) {
  platform::DosFile::Open(path, platform::OpenFor::kInput, platform::ShareMode::kDenyNone).Close();
}

}  // namespace

std::unique_ptr<StartedCall> StartUp(std::string_view argument, StartUpDeps& deps) {
  auto call = std::make_unique<StartedCall>();
  Session& s = call->session;
  CallerState& state = call->state;

  // The path stays as given: names are looked up case-blind, and messages show it as configured.
  const std::string dropPath(argument);
  if (dropPath.empty())
    EndBeforeTerminal(deps, "You Must Specify The Full Path And Filename To DOOR.SYS", true);

  DropFileResult drop = ReadDropFile(dropPath, deps.environment("PARLY_NODE").value_or(""));
  if (!drop.caller) EndBeforeTerminal(deps, drop.message, false, 2);
  s.caller = *drop.caller;
  std::string name = s.caller.userName;
  io::ProperName(name);
  s.userName = ExchangeName(name);
  s.node = s.caller.nodeNumber;
  if (std::optional<int> node = platform::ParseDecimal<int>(s.node)) {
    s.nodeNumber = *node;
    s.node = io::NumText(s.nodeNumber);
  }
  s.localMode = io::LeadingNumber(s.caller.port) == 0;

  io::IoTexts texts = io::StandardIoTexts();
  const io::IoSettings settings;
  texts[io::text::kUserName] = s.userName;
  texts[io::text::kUnused31] = "";
  texts[io::text::kSpeedText] = s.caller.speedText;
  texts[io::text::kComPort] = s.caller.port;
  texts[io::text::kGraphics] = s.caller.graphics;
  texts[io::text::kMinutesLeft] = s.caller.minutesLeft;
  io::WriteTerminalLabel(texts, s.caller.graphics);
  io::WriteMultitaskerLabel(texts, io::DetectMultitasker());

  // From here on every failure goes to the error handler.
  int stage = stage::kNone;
  try {
    s.dirs.ra = EnvironmentDirectory(deps, "RA");
    if (s.dirs.ra == "\\") EndBeforeTerminal(deps, "Cannot Find RA Environment Variable.", false);
    std::string messageBase = platform::WithTrailingBackslash(
        shared::LoadConfigRa(s.dirs.ra + "CONFIG.RA").messageBaseDir);
    s.dirs.messageBase = messageBase == "\\" ? std::string() : messageBase;

    s.dirs.home = EnvironmentDirectory(deps, "KORVA");
    if (s.dirs.home == "\\")
      EndBeforeTerminal(deps, "Cannot Find KORVA Environment Variable.", false);
    s.dirs.screen = EnvironmentDirectory(deps, "PARLY");
    if (s.dirs.screen == "\\") s.dirs.screen.clear();
    s.dirs.vitae = EnvironmentDirectory(deps, "VITAE");
    s.dirs.vitaeOn = s.dirs.vitae != "\\";
    s.sysOpPageCommand = deps.environment("PARLY_SYSOP_PAGE_COMMAND").value_or("");

    int lineKindRequest = 0;
    int interruptLine = 0;
    const CallerInfo caller = s.caller;
    auto openLine = deps.openLine;
    call->io = io::InitDoorIO(
        texts, settings,
        io::DoorIODeps{deps.display, deps.keyboard, deps.clock, deps.wait,
                       [openLine, caller] { return openLine(caller); }, deps.console},
        lineKindRequest, 0, interruptLine);
    s.dirs.drop = DropDirectory(dropPath);

    stage = stage::kDoorConfig;
    MustExist(s.dirs.home + "PARLY.CFG");
    s.config = shared::LoadDoorConfig(s.dirs.home + "PARLY.CFG");
    s.dirs.semaphore = platform::WithTrailingBackslash(s.config.semaphoreDir);
    s.log = DoorLog(LogFileName(s.config.logFile, s.node), s.node);

    stage = stage::kSecurity;
    MustExist(s.dirs.home + "SECURITY.CFG");
    s.rights = shared::GrantRights(shared::LoadSecurityTable(s.dirs.home + "SECURITY.CFG").records,
                                   io::LeadingNumber(s.caller.securityLevel));

    stage = stage::kLanguage;
    MustExist(s.dirs.home + "LANGUAGE.CFG");
    s.prompts = shared::LoadLanguageTable(s.dirs.home + "LANGUAGE.CFG");

    stage = stage::kHostRecords;
    MustExist(s.dirs.drop + "EXITINFO.BBS");
    s.exitInfo = shared::LoadExitInfo(s.dirs.drop + "EXITINFO.BBS");
    state.sysOpPages = s.exitInfo.sysOpPages;
    state.male = shared::IsMale(s.exitInfo);
    const shared::UseronRecord host =
        shared::ReadUseronRecord(s.dirs.ra + "USERON.BBS", static_cast<uint32_t>(s.nodeNumber));
    state.busy = shared::IsBusy(host.attribute);
    state.hidden = shared::IsHidden(host.attribute);

    stage = stage::kForce;
    try {
      platform::TextReader force(s.SemaphorePath(ForceFileName(s.node)));
      force.ReadLine();
      // A forced call is busy and may not page or go busy (CallerState::Usable).
      state.forced = true;
      state.busy = true;
    } catch (const FileError& e) {
      Reaction reaction = DecideFailure(e.number(), stage);
      if (reaction.kind != ReactionKind::kContinueAt) throw;
    }

  } catch (const FileError& e) {
    if (!call->io) {
      EndBeforeTerminal(deps, UnexpectedErrorScreenLine(e.number(), stage), true);
    }
    EndDoorWithFailure(s, *call->io, DecideFailure(e.number(), stage), e, stage,
                       CallPhase::kStartUp);
  }
  return call;
}

}  // namespace parly::door::startup
