#pragma once
// Many recordings read on several threads with one reading, their results
// handed on in the order of the files, whatever the number of jobs and
// whichever finishes first: what a table over many runs is made of.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Reading.h"
#include "data/Error.h"

namespace lenta {

// Appends what one recording gives (the rows of a table) to `out`, reading
// it on up to `loadThreads` threads; throws Error (or bad_alloc) when it
// cannot. Called on several threads at once.
using RowsOfRecording =
    std::function<void(std::string& out, const std::string& path, const Reading& reading, int loadThreads)>;

// What is done with each recording's outcome, on the calling thread and in
// the order of the files: its rows, or the error that stopped it (an
// exhausted memory as "Out of memory").
using TakeRows = std::function<void(std::size_t index, const std::string& rows)>;
using TakeFailure = std::function<void(std::size_t index, const Error& failure)>;

// Works on recording `index` on up to `loadThreads` threads, keeping what it
// gives where the caller wants it; throws Error (or bad_alloc) when it
// cannot. Called on several threads at once.
using WorkOnRecording = std::function<void(std::size_t index, int loadThreads)>;
// Takes the outcome of recording `index` on the calling thread, in the order
// of the recordings: null when its work succeeded, else the error that
// stopped it (an exhausted memory as "Out of memory").
using TakeOutcome = std::function<void(std::size_t index, const Error* failure)>;

// Works on up to `jobs` of `count` recordings at once; the jobs left over go
// to the loads, so that one recording alone is read on all of them. An
// exception thrown by `take` stops the jobs and is passed on.
void RunManyRecordings(std::size_t count, int jobs, const WorkOnRecording& work, const TakeOutcome& take);

// Reads up to `jobs` of `recordings` at once; the jobs left over go to the
// loads, so that one recording alone is read on all of them. A job holds
// one recording at a time, its rows as text. An exception thrown by
// `rows` or `failed` stops the jobs and is passed on.
void ReadManyRecordings(const std::vector<std::string>& recordings, const Reading& reading, int jobs,
                        const RowsOfRecording& rowsOf, const TakeRows& rows, const TakeFailure& failed);

}  // namespace lenta
