#pragma once
// A whole run: loads the module, sets up the tracks on the calling thread (as a host's
// user-interface thread does), renders them block by block with one thread per track, then
// writes the outputs.

#include "HostArguments.h"

#include <iosfwd>

namespace host
{

// The process exit code: 0 done, 1 failed (the message went to errors).
int runSession(const SessionSpec& session, std::ostream& report, std::ostream& errors);

} // namespace host
