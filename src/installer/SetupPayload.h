#pragma once
// The installer's start-up: its own payload unpacked into a private
// working folder.

#include <string>

namespace ambrelet {

// Unpacks the payload of exe_file into work_folder (ending with '/'):
// Data.Wex (the payload itself), its members directly in the folder
// (member paths ignored), gfx.x into Graphics/ and snd.x into Sounds/ (both
// archives stay), Additional.x and every other "<folder>.x" as folder
// trees (those archives go). Graphics/, Sounds/ and Additional/ exist
// afterwards even when empty. Throws Error naming the file at fault.
void UnpackSetupPayload(const std::string& exe_file, const std::string& work_folder);

}  // namespace ambrelet
