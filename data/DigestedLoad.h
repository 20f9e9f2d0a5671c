#pragma once
// A recording decoded and digested in one reading: the run and the SHA-256
// of every byte of its file, those after an end-of-file mark too.
#include <string>
#include <string_view>

#include "data/Loader.h"
#include "data/Sha256.h"

namespace lenta {

struct DigestedRun {
  lenta::Run Run;
  Sha256::Digest Digest{};
};

// As LoadRecordingFile and LoadRecordingBytes; throws the same errors.
DigestedRun LoadDigestedRecordingFile(const std::string& path);
DigestedRun LoadDigestedRecordingBytes(std::string_view bytes);

}  // namespace lenta
