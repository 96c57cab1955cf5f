#pragma once
// The launcher of a worker that plays in the contestants' folder itself, beside other
// workers: a program runs there only in its sandbox, whose layer keeps its writes its own.
// Where the sandbox launcher would run one without (a sandbox that cannot be started, a
// program it does not take), it throws SandboxLost instead: the worker ends, and its
// parent plays the game again in a copy of the folder.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zolva/ProcessLauncher.h"

namespace zolva::cli {

struct SandboxLost {};

class SandboxedOnly final : public IProcessLauncher {
 public:
  explicit SandboxedOnly(std::shared_ptr<IProcessLauncher> inner) : inner_(std::move(inner)) {}

  Handle Start(const std::string& file, const std::string& parameters, bool show,
               const std::string& folder) override {
    // The sandbox launcher answers with its own view of the folder only for a program it
    // runs in a sandbox; this also starts a sandbox that has ended since.
    Require(file, folder);
    return inner_->Start(file, parameters, show, folder);
  }
  std::string ExchangeFolder(const std::string& file, const std::string& folder) override {
    return Require(file, folder);
  }
  void Prepare(const std::vector<std::string>& files, const std::string& folder) override {
    inner_->Prepare(files, folder);
  }
  void LetGo() override { inner_->LetGo(); }
  WaitResult Wait(Handle process, std::uint32_t milliseconds) override {
    return inner_->Wait(process, milliseconds);
  }
  std::optional<std::uint32_t> StartedAt(Handle process) const override {
    return inner_->StartedAt(process);
  }
  int EndDescriptor(Handle process) const override { return inner_->EndDescriptor(process); }
  void Terminate(Handle process, std::uint32_t exitCode) override {
    inner_->Terminate(process, exitCode);
  }
  void Close(Handle process) override { inner_->Close(process); }
  std::uint32_t StrayProcesses() const override { return inner_->StrayProcesses(); }
  std::string StartRefusal() const override { return inner_->StartRefusal(); }
  TProcessEnd LastEnd() const override { return inner_->LastEnd(); }
  std::string LimitReached() const override { return inner_->LimitReached(); }

 private:
  std::string Require(const std::string& file, const std::string& folder) {
    std::string exchange = inner_->ExchangeFolder(file, folder);
    if (exchange == folder) throw SandboxLost{};
    return exchange;
  }

  std::shared_ptr<IProcessLauncher> inner_;
};

}  // namespace zolva::cli
