#include "platform/line_open.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "platform/line_device.h"
#include "platform/line_fd.h"
#include "platform/line_local.h"
#include "platform/line_stream.h"
#include "platform/parse_decimal.h"
#include "platform/process_environment.h"

namespace parly::platform {

namespace {

// "fd:N" with N a descriptor number, else nullopt.
std::optional<int> ParseLineSetting(const std::string& text) {
  if (!text.starts_with("fd:")) return std::nullopt;
  std::optional<int> fd = ParseDecimal<int>(std::string_view(text).substr(3));
  if (!fd || *fd > 1000000) return std::nullopt;
  return fd;
}

// The COM number 1..4 of a port text ("1", "COM2", "com3:"), 0 for a local port, -1 otherwise:
// the first run of digits in the text counts.
int PortNumber(std::string_view port) {
  const size_t first = port.find_first_of("0123456789");
  if (first == std::string_view::npos) return -1;
  const size_t end = std::min(port.find_first_not_of("0123456789", first), port.size());
  std::optional<int> value = ParseDecimal<int>(port.substr(first, end - first));
  return value && *value <= 99 ? *value : -1;
}

}  // namespace

LineEnvironment LineEnvironmentFromProcess() {
  LineEnvironment env;
  env.line = EnvironmentValue("PARLY_LINE");
  env.telnet = EnvironmentValue("PARLY_TELNET");
  env.charset = EnvironmentValue("PARLY_CHARSET");
  static constexpr const char* kComNames[4] = {"PARLY_COM1", "PARLY_COM2", "PARLY_COM3",
                                               "PARLY_COM4"};
  for (int i = 0; i < 4; ++i) env.comPorts[i] = EnvironmentValue(kComNames[i]);
  return env;
}

LinePlan PlanCallerLine(const LineRequest& request, const LineEnvironment& environment) {
  LinePlan plan;
  plan.telnetAllowed = !(environment.telnet && *environment.telnet == "0");
  if (environment.charset) {
    if (std::optional<CallerCharset> charset = ParseCharsetSetting(*environment.charset)) {
      plan.charset = *charset;
    } else {
      plan.problem = "PARLY_CHARSET=" + *environment.charset + " is neither utf-8 nor cp437";
    }
  }
  const int port = PortNumber(request.port);
  if (request.port == "0" || port == 0 || request.commType == 0) {
    plan.source = LinePlan::Source::kLocal;
    return plan;
  }
  // An explicit line setting is the sysop's word and wins over what the drop file says: a board
  // that hands over no socket writes comm type 2 with handle -1 all the same.
  if (environment.line) {
    if (std::optional<int> fd = ParseLineSetting(*environment.line)) {
      plan.source = LinePlan::Source::kDescriptor;
      plan.fd = *fd;
      return plan;
    }
    const std::string problem = "PARLY_LINE=" + *environment.line + " is not of the form fd:N";
    plan.problem = plan.problem.empty() ? problem : plan.problem + "; " + problem;
  }
  if (request.commType == 2) {
    if (request.commHandle > 0) {
      plan.source = LinePlan::Source::kDescriptor;
      plan.fd = request.commHandle;
    } else {
      plan.source = LinePlan::Source::kStdio;
    }
    return plan;
  }
  if (request.commType == 1 && request.commHandle > 0) {
    plan.source = LinePlan::Source::kSerialFd;
    plan.fd = request.commHandle;
    return plan;
  }
  if (port >= 1 && port <= 4 && environment.comPorts[port - 1]) {
    plan.source = LinePlan::Source::kSerialPath;
    plan.devicePath = *environment.comPorts[port - 1];
    return plan;
  }
  plan.source = LinePlan::Source::kStdio;
  return plan;
}

namespace {

// A line that could not be opened as the settings asked keeps the reason.
class ReportingLine final : public CallerLine {
 public:
  ReportingLine(std::unique_ptr<CallerLine> line, std::string problem)
      : line_(std::move(line)), problem_(std::move(problem)) {}
  LineKind kind() const override { return line_->kind(); }
  void Send(std::string_view bytes) override { line_->Send(bytes); }
  bool CharsWaiting() override { return line_->CharsWaiting(); }
  uint8_t ReadChar() override { return line_->ReadChar(); }
  bool CarrierLost() override { return line_->CarrierLost(); }
  void SetDtr(bool raised) override { line_->SetDtr(raised); }
  void PurgeReceive() override { line_->PurgeReceive(); }
  void PurgeTransmit() override { line_->PurgeTransmit(); }
  void Close() override { line_->Close(); }
  int PollFd() const override { return line_->PollFd(); }
  std::string StatusSuffix() const override { return line_->StatusSuffix(); }
  std::string OpenFailure() const override {
    std::string inner = line_->OpenFailure();
    return inner.empty() ? problem_ : problem_ + "; " + inner;
  }

 private:
  std::unique_ptr<CallerLine> line_;
  std::string problem_;
};

std::unique_ptr<CallerLine> OpenStream(int inFd, int outFd, bool stdio, bool telnetAllowed) {
  StreamLineOptions options;
  options.telnet = telnetAllowed && line_fd::IsSocket(inFd);
  if (options.telnet) {
    options.statusSuffix = " (Telnet)";
  } else if (stdio) {
    options.statusSuffix = " (Stdio)";
  }
  return std::make_unique<StreamLine>(inFd, outFd, std::move(options));
}

}  // namespace

std::unique_ptr<CallerLine> OpenPlannedLine(const LinePlan& plan) {
  std::unique_ptr<CallerLine> line;
  switch (plan.source) {
    case LinePlan::Source::kLocal: line = std::make_unique<LocalLine>(); break;
    case LinePlan::Source::kStdio:
      line = OpenStream(STDIN_FILENO, STDOUT_FILENO, true, plan.telnetAllowed);
      break;
    case LinePlan::Source::kDescriptor:
      line = OpenStream(plan.fd, plan.fd, false, plan.telnetAllowed);
      break;
    case LinePlan::Source::kSerialFd:
      line = std::make_unique<DeviceLine>(plan.fd, false, "descriptor " + std::to_string(plan.fd));
      break;
    case LinePlan::Source::kSerialPath: line = DeviceLine::Open(plan.devicePath); break;
  }
  if (plan.charset == CallerCharset::kUtf8 && plan.source != LinePlan::Source::kLocal) {
    line = std::make_unique<Utf8CallerLine>(std::move(line));
  }
  if (plan.problem.empty()) return line;
  return std::make_unique<ReportingLine>(std::move(line), plan.problem);
}

std::unique_ptr<CallerLine> OpenCallerLine(const LineRequest& request,
                                           const LineEnvironment& environment) {
  return OpenPlannedLine(PlanCallerLine(request, environment));
}

}  // namespace parly::platform
