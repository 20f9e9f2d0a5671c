/*
 * Decodes a recording and hashes its bytes in one pass. For a file, the line reader hands each
 * block it fills to the hash, and a plain read loop then picks up what the decoder left unread.
 * Bytes already in memory are hashed whole, apart from the decoding.
 */
#include "data/DigestedLoad.h"

#include <unistd.h>

#include <cerrno>

#include "data/Error.h"
#include "data/InputFile.h"
#include "data/LineReader.h"
#include "data/LoadProgress.h"

namespace lenta {

DigestedRun LoadDigestedRecordingFile(const std::string& path, LoadProgress* progress) {
  const InputFile file(path);
  Sha256 hash;
  LineReader reader(file.Fd());
  reader.ReportTo(progress);
  // Set before loading starts, because Fill shows a block to the observer just once, as it is
  // read.
  reader.ObserveBlocks([&hash](std::string_view block) { hash.Add(block); });
  DigestedRun digested{LoadRecording(reader, file.KnownSize(), kMaxSamples)};
  // The loader stops at an end-of-file mark; the bytes after it are the
  // file's all the same.
  char buffer[LineReader::kDefaultBlockSize / 4];
  for (;;) {
    const ssize_t n = ::read(file.Fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw Error::FromErrno(errno);
    if (n == 0) break;
    // These reads bypass the reader's Fill, so progress and hash are fed here.
    if (progress != nullptr) progress->Read(static_cast<size_t>(n));
    hash.Add({buffer, static_cast<size_t>(n)});
  }
  digested.Digest = hash.Finish();
  return digested;
}

DigestedRun LoadDigestedRecordingBytes(std::string_view bytes) {
  Sha256 hash;
  hash.Add(bytes);
  return {LoadRecordingBytes(bytes), hash.Finish()};
}

}  // namespace lenta
