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

class LoadProgress;

// As LoadRecordingFile and LoadRecordingBytes; throws the same errors. The
// file's bytes, those after an end-of-file mark too, are added to
// `progress` as LoadRecordingFile adds them.
// With more than two `threads`, a regular file is loaded on all but one of
// them (as LoadRecordingFile does) while the last takes its digest.
DigestedRun LoadDigestedRecordingFile(const std::string& path, LoadProgress* progress = nullptr, int threads = 1);
DigestedRun LoadDigestedRecordingBytes(std::string_view bytes);

}  // namespace lenta
