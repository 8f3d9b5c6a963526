// How much memory this process has in use: the bytes of its working set
// (the resident pages), for the memory figures of verbosity lines.
#pragma once

namespace plat {

// The bytes in use now; 0 when the system cannot tell.
long long memory_in_use();

}  // namespace plat
