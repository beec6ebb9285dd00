// SPDX-License-Identifier: BSD-2-Clause
#include "options.h"

#include "host_board.h"
#include "option_values.h"

namespace parly::bench {

const char kUsage[] =
    "usage: parly_multinode [--nodes 2,16,64] [--seconds 20] [--idle 20]\n"
    "                       [--interval-ms 200] [--bin DIR] [--dir PARENT] [--transcripts DIR]\n"
    "                       [--screen line|split [--typing]] [--history N] [--board-pages N]\n"
    "                       [--cluster MOUNT_A,MOUNT_B [--clients PID,PID] [--brick PID]]\n"
    "  Starts N real doors (DIR/parly, boards made by DIR/parlyhost under PARENT) for each N\n"
    "  and prints a Markdown table of delivery latency, throughput, losses and CPU.\n"
    "  --transcripts DIR keeps what every terminal showed in DIR/<N>-node<k>.txt.\n"
    "  --cluster puts half the doors on each of two mounts of one volume (4 doors unless told;\n"
    "  --nodes 4,16 is 2 and then 8 doors a machine) and reports an idle door with its share of\n"
    "  the client: its own CPU plus the clients' idle CPU divided among the doors. It also\n"
    "  reports same-mount and cross-mount latency apart and the CPU of the file system's client\n"
    "  and server processes named by --clients and --brick. PARLY_POLL_MS and PARLY_TRACE reach "
    "the doors.\n"
    "  --screen split gives the doors the split screen and first measures the bytes a key costs\n"
    "  one caller typing alone; --typing makes every caller type, between its lines, a line it\n"
    "  never sends, so that the others' lines arrive while it types.\n"
    "  --history N sets PARLY_HISTORY for the doors (0 to 200; the door's default unless told);\n"
    "  with history shown, node 1 then enters anew a few times, timed from its Enter at the\n"
    "  opening screen to the last history line on its terminal.\n"
    "  --board-pages N: after the rest, the host board appends a user page to every door's\n"
    "  NODE<n>.RA once a round, N rounds 1.5 s apart, poking nobody (with --cluster every other\n"
    "  round through the other machine's mount); from the append to the page on the door's\n"
    "  terminal, the first page (to a board that has seen no such writer) apart from the later\n"
    "  ones; a page not shown within 10 s is lost.\n";

Options ParseOptions(int argc, char** argv) {
  Options o;
  bool nodesGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      o.help = true;
      return o;
    }
    if (flag == "--typing") {
      o.typing = true;
      continue;
    }
    if (i + 1 >= argc) throw HarnessError{flag + " wants a value\n" + kUsage};
    std::string value = argv[++i];
    if (flag == "--nodes") {
      o.nodes.clear();
      for (const std::string& n : SplitCommas(value))
        o.nodes.push_back(PositiveNumber(n, "--nodes"));
      nodesGiven = true;
    } else if (flag == "--seconds") {
      o.loadSeconds = PositiveNumber(value, "--seconds");
    } else if (flag == "--idle") {
      o.idleSeconds = PositiveNumber(value, "--idle");
    } else if (flag == "--interval-ms") {
      o.intervalMs = PositiveNumber(value, "--interval-ms");
    } else if (flag == "--bin") {
      o.bin = value;
    } else if (flag == "--dir") {
      o.parent = value;
    } else if (flag == "--transcripts") {
      o.transcripts = value;
    } else if (flag == "--screen") {
      if (value != "line" && value != "split") throw HarnessError{"--screen wants line or split"};
      o.split = value == "split";
    } else if (flag == "--history") {
      o.history = value == "0" ? 0 : PositiveNumber(value, "--history");
      if (o.history > 200) throw HarnessError{"--history wants 0 to 200 lines"};
    } else if (flag == "--board-pages") {
      o.boardPages = PositiveNumber(value, "--board-pages");
    } else if (flag == "--cluster") {
      o.mounts = SplitCommas(value);
      if (o.mounts.size() != 2) throw HarnessError{"--cluster wants two mounts: A,B"};
    } else if (flag == "--clients") {
      o.clients.clear();
      for (const std::string& pid : SplitCommas(value))
        o.clients.push_back(PositiveNumber(pid, "--clients"));
    } else if (flag == "--brick") {
      o.brick = PositiveNumber(value, "--brick");
    } else {
      throw HarnessError{"unknown option " + flag + "\n" + kUsage};
    }
  }
  if (o.typing && !o.split) {
    throw HarnessError{
        "--typing wants --screen split: on the line screen incoming lines wait until Enter"};
  }
  if (!o.mounts.empty()) {
    if (!nodesGiven) o.nodes = {4};
    for (int n : o.nodes) {
      if (n < 2) throw HarnessError{"--cluster wants at least two doors, one on each mount"};
    }
  }
  return o;
}

}  // namespace parly::bench
