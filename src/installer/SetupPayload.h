#pragma once
// The installer's start-up: its own payload unpacked into a private
// working folder, in two steps so that the wizard shows while the bulk
// (the programs, the project's folders) is still being written.

#include <atomic>
#include <memory>
#include <set>
#include <string>

namespace ambrelet {

class TZLBArchive;
class UnpackBudget;

class SetupPayloadUnpacker {
 public:
  // work_folder ends with '/'.
  SetupPayloadUnpacker(std::string exe_file, std::string work_folder);
  ~SetupPayloadUnpacker();

  // Step 1: Data.Wex (the payload itself), Setup.ini from it and the
  // members the wizard reads before installing: the window and button
  // pictures and the licence. Everything at once when one of those is not
  // a member of its own (a picture inside gfx.x). Throws Error naming the
  // file at fault.
  void UnpackWizardFiles();
  // Step 2, after step 1: the other members directly in the folder
  // (member paths ignored), gfx.x into Graphics/ and snd.x into Sounds/
  // (both archives stay), Additional.x and every other "<folder>.x" as
  // folder trees (those archives go). Graphics/, Sounds/ and Additional/
  // exist afterwards even when empty. Throws Error naming the file at
  // fault, and when Stop ended it early.
  void UnpackRest();
  // Makes UnpackRest end at its next member or archive; safe from a
  // signal handler or another thread.
  void Stop() { stop_ = true; }

 private:
  void CheckStop() const;

  std::string exe_;
  std::string w_;
  std::unique_ptr<TZLBArchive> archive_;
  std::unique_ptr<UnpackBudget> budget_;
  std::set<std::string> done_;  // members of Data.Wex written, lower case
  bool everything_ = false;
  bool finished_ = false;
  std::atomic<bool> stop_{false};
};

// Both steps at once.
void UnpackSetupPayload(const std::string& exe_file, const std::string& work_folder);

}  // namespace ambrelet
