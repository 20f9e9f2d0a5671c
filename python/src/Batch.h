#pragma once
// Many recordings in one call: each is loaded and worked on by one of a few
// threads, which run without Python's lock, and what each leaves is kept in
// the order of the recordings.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/Error.h"
#include "python/src/CoreRun.h"

namespace lenta::python {

// Why a recording gave no result: the line of the load that failed (0 when
// it belongs to none) and the message as `lenta-cli` writes it.
struct Failure {
  int64_t Line = 0;
  std::string Message;
};
Failure FailureOf(const Error& error);

// The threads for `jobs`: the processors for 0, never more than `count`.
int ThreadsFor(int jobs, size_t count);

// Calls work(i) for each i below count on ThreadsFor(jobs, count) threads,
// the calling one among them, and returns when all are done. `work` catches
// what it throws itself.
void ForEachIndex(size_t count, int jobs, const std::function<void(size_t)>& work);

// What one recording gave: the result, or the failure that stopped it.
template <class Result>
struct Outcome {
  Result Value{};
  std::optional<Failure> Failed;
};

// Calls make(recording) for each recording, catching its errors into the
// outcome. `make` loads the recording itself, so that a thread holds one
// run at a time.
template <class Result>
std::vector<Outcome<Result>> ForEachRecording(const std::vector<Recording>& recordings, int jobs,
                                              const std::function<Result(const Recording&)>& make) {
  std::vector<Outcome<Result>> outcomes(recordings.size());
  ForEachIndex(recordings.size(), jobs, [&](size_t i) {
    try {
      outcomes[i].Value = make(recordings[i]);
    } catch (const Error& e) {
      outcomes[i].Failed = FailureOf(e);
    } catch (const std::bad_alloc&) {
      outcomes[i].Failed = FailureOf(Error(ErrorKind::Limit, "Out of memory"));
    } catch (const std::exception& e) {
      outcomes[i].Failed = FailureOf(Error(ErrorKind::Limit, e.what()));
    }
  });
  return outcomes;
}

}  // namespace lenta::python
