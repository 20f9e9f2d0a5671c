#pragma once

namespace lenta {

// The processors this process may run on (its affinity mask), or the
// machine's when the mask cannot be read; at least 1.
int UsableProcessors();

}  // namespace lenta
