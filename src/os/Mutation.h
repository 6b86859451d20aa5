#pragma once

// Inside the OS layer only: each implementation calls NoteMutation() before it changes anything
// on disk, so that the hook of Os.h sees every such operation.

namespace os {

void NoteMutation();

}  // namespace os
