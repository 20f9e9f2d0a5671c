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

#include "analysis/ManyRecordings.h"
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
  RunManyRecordings(
      recordings.size(), ThreadsFor(jobs, recordings.size()),
      [&](size_t i, int) {
        try {
          outcomes[i].Value = make(recordings[i]);
        } catch (const Error&) {
          throw;
        } catch (const std::bad_alloc&) {
          throw;
        } catch (const std::exception& e) {
          throw Error(ErrorKind::Limit, e.what());
        }
      },
      [&](size_t i, const Error* failure) {
        if (failure) outcomes[i].Failed = FailureOf(*failure);
      });
  return outcomes;
}

}  // namespace lenta::python
