// The poll of this node's files, in its fixed order of stages: messages, the host's node
// messages, actions, the exit semaphore. Each step is a row of the poll table; one runner runs
// them and routes every failure through the error table.
#pragma once

#include <span>

#include "door/conference/room.h"
#include "door/core/stages.h"
#include "platform/dos_error.h"

namespace parly::door::conference {

struct PollResult {
  int next = 0;        // the stage to go on at; 0 ends the poll
  bool shown = false;  // the step showed the caller something
};

using PollStep = PollResult (*)(Room&);

struct PollRow {
  int stage;
  PollStep step;
};

std::span<const PollRow> PollTable();

// Runs the poll from `fromStage` on. True when it showed anything.
bool RunPoll(Room& room, int fromStage = core::stage::kMessages);

// What the error table says for a failure of a conference step at `stage`: the stage to go on
// at, or 0 for the top of the loop. A missing picture and a command's failed board file are
// answered here; an end of the door does not return.
PollResult ReactToFailure(Room& room, const platform::FileError& error, int stage);

// A step whose file is not there goes on where the error table says for a missing file at its
// stage, without a failure being made and caught for it: most polls find nothing.
PollResult NothingAt(int stage);

// Tells the caller that a backlog was too long to show whole and the rest was left out.
void TellBacklogCut(Room& room);

// How the host-message step shows one line of NODE<node>.RA: a page header as the door's own
// prompts with the bell, the host's end marks and empty lines not at all, every other line (the
// board's messages, a force line, a picture's lines) in the message colour.
void ShowNodeLine(Room& room, std::string_view line);

// The steps.
PollResult PollMessages(Room& room);       // TEXT.<node>
PollResult PollNodeMessages(Room& room);   // NODE<node>.RA
PollResult PollActions(Room& room);        // ACTION.<node>
PollResult PollExitSemaphore(Room& room);  // RAXIT<node>.<errorlevel>

}  // namespace parly::door::conference
