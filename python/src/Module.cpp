// The extension module lenta._lenta: runs, their columns, events,
// statistics and charts, and batches of recordings read on threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "analysis/CalibrationFile.h"
#include "analysis/Compare.h"
#include "analysis/GoTo.h"
#include "analysis/Limits.h"
#include "analysis/Reading.h"
#include "analysis/Review.h"
#include "data/Error.h"
#include "data/InputFile.h"
#include "data/NumberReading.h"
#include "data/Sha256.h"
#include "export/CompareTable.h"
#include "export/EventTable.h"
#include "export/ReviewFile.h"
#include "export/SummaryTable.h"
#include "python/src/Batch.h"
#include "python/src/Columns.h"
#include "python/src/CoreRun.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace lenta::python {
namespace {

// The largest limits file read, as the CLI reads it.
constexpr std::size_t kLimitsFileBytes = std::size_t{16} << 20;
// More threads than this would only wait for the disk.
constexpr int kMostJobs = 256;

// Both types are null until the module's initialisation creates them. The references made there
// are never released, so the raw pointers stay valid for the functions below that raise errors.
PyObject* errorType = nullptr;
PyObject* loadErrorType = nullptr;

// A failed load or read, to be raised as lenta.LoadError.
struct LoadFailure : std::exception {
  py::object File;  // the name as given, or None
  Failure Why;
  // This text does not reach Python: the translator reads File and Why and builds its own message.
  const char* what() const noexcept override { return "load failed"; }
};

// Needs Python's lock, since it moves and destroys Python objects. The callers therefore release
// the lock in a scope inside their try block: unwinding ends that scope and takes the lock back
// before the catch clause calls this.
[[noreturn]] void ThrowLoadFailure(py::object file, const Error& error) {
  LoadFailure failure;
  failure.File = std::move(file);
  failure.Why = FailureOf(error);
  throw failure;
}

// "FILE:LINE: MESSAGE", as lenta-cli reports it.
void RaiseLoadError(const LoadFailure& failure) {
  const py::object& file = failure.File;
  const int64_t line = failure.Why.Line;
  const py::str message = TextOf(failure.Why.Message);
  py::str text = message;
  if (!file.is_none() && line > 0) {
    text = py::str("{}:{}: {}").format(file, line, message);
  } else if (!file.is_none()) {
    text = py::str("{}: {}").format(file, message);
  } else if (line > 0) {
    text = py::str("line {}: {}").format(line, message);
  }
  // The exception object is built here rather than left to Python, so that file, line and message
  // can be set on it as attributes before it is raised.
  py::object exception = py::reinterpret_borrow<py::object>(loadErrorType)(text);
  exception.attr("file") = file;
  exception.attr("line") = line > 0 ? py::object(py::int_(line)) : py::object(py::none());
  exception.attr("message") = message;
  PyErr_SetObject(loadErrorType, exception.ptr());
}

void RaiseError(const Error& error) {
  // Prepared in the same way as the message in FailureOf, then decoded by TextOf, so that bytes
  // that are not UTF-8 cannot make the raising itself fail.
  const py::str message = TextOf(VisibleText(DisplayMessage(error.Message())));
  py::object exception = py::reinterpret_borrow<py::object>(errorType)(message);
  exception.attr("message") = message;
  PyErr_SetObject(errorType, exception.ptr());
}

// Takes the name from the type object, so it runs no code of the value's own while an error
// message is being built.
std::string TypeName(py::handle value) { return Py_TYPE(value.ptr())->tp_name; }

// A path as the system takes it: a str, bytes or an os.PathLike.
bool IsPath(py::handle value) {
  // A plain str counts as a path. Callers that also accept other strings or iterables must
  // therefore choose the order of their tests with care.
  return py::isinstance<py::str>(value) || py::isinstance<py::bytes>(value) || py::hasattr(value, "__fspath__");
}

// A path argument, as the system takes it and as a str for the rows and
// messages; `what` names the argument when it is none. A NUL inside is
// refused, since the file opened would be the name cut short before it.
struct PathArg {
  std::string Native;
  py::str Name;
};

PathArg PathOf(py::handle path, const std::string& what) {
  if (!IsPath(path)) throw py::type_error(what + " needs a path (str, bytes or os.PathLike), not " + TypeName(path));
  const py::module_ os = py::module_::import("os");
  // One argument gives two forms: the bytes to open the file with, and a str to show. A name that
  // does not decode is still carried in the str by Python's file system error handler, so it is
  // not refused here.
  PathArg arg{os.attr("fsencode")(path).cast<std::string>(), os.attr("fsdecode")(path)};
  if (arg.Native.find('\0') != std::string::npos) throw py::value_error(what + " has a NUL character in it");
  return arg;
}

// The bytes of a buffer the module reads: one-dimensional, bytes for
// items, and in one piece (bytes, a bytearray, a contiguous memoryview).
// A strided view is refused: its bytes do not lie one after another from
// its first address, and reading them as if they did reads outside it.
py::buffer_info BytesOf(py::handle data, const std::string& what) {
  if (!PyObject_CheckBuffer(data.ptr())) throw py::type_error(what + " needs bytes, not " + TypeName(data));
  py::buffer_info info;
  // An exporter that cannot describe its memory raises BufferError, which is turned into the
  // TypeError used for other unsuitable arguments. Any other Python error goes on unchanged.
  try {
    info = py::reinterpret_borrow<py::buffer>(data).request();
  } catch (py::error_already_set& e) {
    if (!e.matches(PyExc_BufferError)) throw;
    throw py::type_error(what + " needs bytes in one piece: " + std::string(py::str(e.value())));
  }
  if (info.ndim > 1) {
    throw py::type_error(what + " needs bytes, not a " + std::to_string(info.ndim) + "-dimensional buffer");
  }
  if (info.itemsize != 1) {
    throw py::type_error(what + " needs bytes, not items of " + std::to_string(info.itemsize) + " bytes");
  }
  if (PyBuffer_IsContiguous(info.view(), 'C') == 0) {
    throw py::type_error(what + " needs bytes in one piece, not a strided view; bytes(view) copies it");
  }
  // The returned object keeps the buffer exported. The caller has to hold it for as long as it
  // reads the bytes, and let it go with Python's lock held.
  return info;
}

// The argument of a list of paths, refused when it is one path itself
// (a str would be read a letter a path).
py::iterable PathListOf(const py::object& paths, const std::string& what) {
  if (IsPath(paths)) {
    throw py::type_error(what + " needs a list of paths, not one " + TypeName(paths) + "; put it in a list: [path]");
  }
  if (!py::isinstance<py::iterable>(paths)) {
    throw py::type_error(what + " needs a list of paths, not " + TypeName(paths));
  }
  return py::reinterpret_borrow<py::iterable>(paths);
}

// --- The run ----------------------------------------------------------

// The threads of one load: the processors for 0.
int LoadThreads(int jobs) {
  if (jobs < 0 || jobs > kMostJobs) throw py::value_error("jobs needs a number from 0 to " + std::to_string(kMostJobs));
  // The upper bound serves as the count, since one load has no number of recordings to limit it.
  // So 4 gives 4 threads, and 0 on a machine with 8 processors gives 8.
  return ThreadsFor(jobs, static_cast<std::size_t>(kMostJobs));
}

struct PyRun {
  // Shared with the arrays that view the samples, so the table outlives this object while such an
  // array is still in use.
  SharedRun Run;
  py::object Recording;  // the path it was read from, the name given, or None
  std::string Path;      // the file it was read from, or the name given
  std::optional<std::string> Sha256Hex;  // of the bytes it was read from, when they were given
};

// A read-only array over one field of the stored samples, without a copy:
// it strides over the table and keeps the run alive.
template <class T>
py::array SampleColumn(const PyRun& self, std::size_t offset) {
  const std::span<const TSample> samples = StoredSamples(*self.Run);
  // The array's owner is a heap copy of the shared pointer, which the capsule deletes when the
  // last array over it goes. The unique_ptr holds the copy until the capsule exists, so nothing
  // leaks if making the capsule throws; release() must come after that.
  auto owner = std::make_unique<SharedRun>(self.Run);
  py::capsule base(owner.get(), [](void* run) { delete static_cast<SharedRun*>(run); });
  owner.release();
  // Points at the wanted field of the first stored sample. With a stride of sizeof(TSample), item
  // i is the same field of sample i, so T and the offset must belong to the same field.
  const auto* first = reinterpret_cast<const char*>(samples.data()) + offset;
  py::array column(py::dtype::of<T>(), {samples.size()}, {sizeof(TSample)}, first, base);
  // pybind11 makes the array writable by default. The flag is cleared because the run is const and
  // shared: a write through one column would change it for every holder.
  py::detail::array_proxy(column.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return column;
}

BatchCalibration CalibrationArg(const py::object& calibration, const std::string& what);
std::shared_ptr<const Calibration> TrueKmOf(const BatchCalibration& calibration, const Run& run, bool countUp);

py::dict SampleColumns(const PyRun& self, const py::object& calibration) {
  py::dict columns;
  columns["speed_kmh"] = SampleColumn<float>(self, offsetof(TSample, Speed));
  columns["distance_m"] = SampleColumn<float>(self, offsetof(TSample, Distance));
  columns["aux"] = SampleColumn<float>(self, offsetof(TSample, AuxValue));
  columns["indication"] = SampleColumn<uint16_t>(self, offsetof(TSample, IndicationCode));
  columns["step"] = SampleColumn<uint16_t>(self, offsetof(TSample, StepValue));
  columns["minutes"] = SampleColumn<uint16_t>(self, offsetof(TSample, Minutes));
  columns["seconds"] = SampleColumn<uint16_t>(self, offsetof(TSample, Seconds));
  // With a calibration, the true kilometre of each sample, as export's km.
  const BatchCalibration given = CalibrationArg(calibration, "calibration");
  // Null without a calibration, and the dict then keeps its seven columns. There is no direction
  // argument here, so the kilometres are taken as counting up.
  if (const std::shared_ptr<const Calibration> trueKm = TrueKmOf(given, *self.Run, true)) {
    const std::span<const TSample> samples = StoredSamples(*self.Run);
    // Unlike the seven views, this column is computed and owns its memory. It walks the same span
    // as they do, so its rows match theirs.
    py::array_t<double> km(static_cast<py::ssize_t>(samples.size()));
    double* out = km.mutable_data();
    for (const TSample& s : samples) *out++ = static_cast<double>(trueKm->KmAt(s.Distance));
    columns["km"] = km;
  }
  return columns;
}

PyRun Load(const py::object& path, int jobs) {
  // The arguments are checked and turned into C++ values while the lock is held, because no Python
  // object may be touched once it is released.
  const int threads = LoadThreads(jobs);
  const PathArg file = PathOf(path, "path");
  const Recording recording{file.Native, std::nullopt};
  const py::str& name = file.Name;
  SharedRun run;
  try {
    py::gil_scoped_release unlocked;
    run = LoadRecording(recording, threads);
  } catch (const Error& e) {
    ThrowLoadFailure(name, e);
  }
  return {std::move(run), name, file.Native, std::nullopt};
}

PyRun Loads(const py::object& data, const py::object& name, int jobs) {
  const int threads = LoadThreads(jobs);
  const py::buffer_info bytes = BytesOf(data, "data");
  // The view points into the caller's own memory, without a copy. It stays valid because `bytes`
  // holds the buffer until this function returns.
  const Recording recording{std::string(), std::string_view(static_cast<const char*>(bytes.ptr),
                                                            static_cast<std::size_t>(bytes.size))};
  const py::object shown = name.is_none() ? name : py::object(PathOf(name, "name").Name);
  SharedRun run;
  std::string digest;
  // A load error is kept here and raised after the block: by then the lock is held again and the
  // hashing thread has ended.
  std::optional<Error> failure;
  {
    py::gil_scoped_release unlocked;
    // The digest a review of the run is checked against, taken on a thread
    // of its own beside the load.
    std::thread hashing([&] { digest = Sha256Hex(*recording.Bytes); });
    try {
      run = LoadRecording(recording, threads);
    } catch (const Error& e) {
      failure = e;
    } catch (...) {
      // A std::thread destroyed while still joinable ends the program, so it is joined on this
      // path too. It also writes to `digest`, which must not go out of scope before the thread is
      // done.
      hashing.join();
      throw;
    }
    hashing.join();
  }
  if (failure) ThrowLoadFailure(shown, *failure);
  // A run from bytes keeps its shown name as Path, which need not be a file that can be opened.
  // The digest goes with it so that a later review check does not have to read that path.
  return {std::move(run), shown, shown.is_none() ? std::string() : py::str(shown).cast<std::string>(),
          std::move(digest)};
}

// --- Limits ------------------------------------------------------------

struct PyLimits {
  std::shared_ptr<const SpeedLimits> Table;
  std::string Text;  // the file's bytes, which a pickle carries
  py::object Name;
};

PyLimits ParseLimitsText(std::string text, py::object name) {
  try {
    // The table is parsed from `text` before the return statement moves the text away; both are
    // kept, the table for lookups and the bytes for pickling and for the digest.
    auto table = std::make_shared<const SpeedLimits>(ParseLimits(text));
    return {std::move(table), std::move(text), std::move(name)};
  } catch (const Error& e) {
    ThrowLoadFailure(name, e);
  }
}

PyLimits ReadLimitsFile(const py::object& path, const std::string& what) {
  const PathArg file = PathOf(path, what);
  const py::str& name = file.Name;
  std::string text;
  try {
    py::gil_scoped_release unlocked;
    // Reads with the lock released and with a cap on the size. Parsing follows in ParseLimitsText,
    // with the lock held again.
    text = ReadSmallFile(file.Native, kLimitsFileBytes);
  } catch (const Error& e) {
    ThrowLoadFailure(name, e);
  }
  return ParseLimitsText(std::move(text), name);
}

PyLimits ReadLimits(const py::object& path) { return ReadLimitsFile(path, "path"); }

// None, a Limits, or the path of a limits file.
std::shared_ptr<const SpeedLimits> LimitsOf(const py::object& limits) {
  if (limits.is_none()) return nullptr;
  // Shares the table already parsed instead of copying it, so one Limits can serve many calls.
  if (py::isinstance<PyLimits>(limits)) return limits.cast<const PyLimits&>().Table;
  if (!IsPath(limits)) {
    throw py::type_error("limits needs a lenta.Limits or the path of a limits file (str, bytes or os.PathLike), not " +
                         TypeName(limits));
  }
  return ReadLimitsFile(limits, "limits").Table;
}

// --- Calibrations -------------------------------------------------------

// True and False, Python's and numpy's, which are no numbers here.
bool IsTruthValue(py::handle value) {
  // Python's bool is a subclass of int, so without this test True would pass for the number 1.
  return PyBool_Check(value.ptr()) || py::isinstance(value, py::module_::import("numpy").attr("bool_"));
}

// A real number of a calibration point (a float, an int, numpy's); none
// for anything else.
std::optional<double> RealOf(py::handle value) {
  if (IsTruthValue(value) || py::isinstance<py::str>(value)) return std::nullopt;
  const PyNumberMethods* number = Py_TYPE(value.ptr())->tp_as_number;
  // Looks for a conversion to float or to an integer index in the type itself, so that numpy's
  // scalars are accepted without naming their types.
  if (number == nullptr || (number->nb_float == nullptr && number->nb_index == nullptr)) return std::nullopt;
  const double real = PyFloat_AsDouble(value.ptr());
  // -1.0 is both a real value and the sign of a failed conversion, so the error state decides. The
  // error is cleared because the caller raises one of its own that names the argument.
  if (real == -1.0 && PyErr_Occurred()) {
    PyErr_Clear();
    return std::nullopt;
  }
  return real;
}

// One (place, km) pair; `at` names it in the errors ("calibration[2]").
CalibrationEntry CalibrationPointOf(py::handle item, const std::string& at) {
  // A str is a sequence as well: without the path test, "ab" would be taken for a pair of two
  // letters.
  if (IsPath(item) || !PySequence_Check(item.ptr())) {
    throw py::type_error(at + " needs a (place, km) pair, not " + TypeName(item));
  }
  const py::sequence pair = py::reinterpret_borrow<py::sequence>(item);
  if (pair.size() != 2) {
    throw py::value_error(at + " needs a (place, km) pair, not " + std::to_string(pair.size()) + " items");
  }
  CalibrationEntry entry;
  const py::object place = pair[0];
  // Must come before the integer test, which would accept True as sample number 1.
  if (IsTruthValue(place)) {
    throw py::type_error(at + ": a place is a sample number (int), a time of day \"HH:MM:SS\" (str) or a "
                         "recorded distance in metres (float), not " + TypeName(place));
  }
  // Integers are tested before real numbers, since an int also converts to a double. The type thus
  // picks the meaning: 5 is sample number 5, while 5.0 is a distance of 5 metres.
  if (PyIndex_Check(place.ptr())) {
    int overflow = 0;
    const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(place.ptr()));
    if (!index) throw py::error_already_set();
    // This call reports a number too large for 64 bits through `overflow` instead of raising, so
    // the message can name the point and the value.
    const long long sample = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
    if (overflow != 0) {
      throw py::value_error(at + ": the sample number " + std::string(py::str(place)) + " is out of range");
    }
    entry.Kind = PlaceKind::Sample;
    entry.Sample = sample;
  } else if (py::isinstance<py::str>(place)) {
    const std::string text = place.cast<std::string>();
    const std::optional<int32_t> seconds = ReadTimeOfDay(text);
    // Two colons are required besides a readable time, so "12:30" is refused and "12:30:00" is
    // not.
    if (!seconds || std::count(text.begin(), text.end(), ':') != 2) {
      throw py::value_error(at + ": a calibration time needs HH:MM:SS, not '" + text + "'");
    }
    entry.Kind = PlaceKind::Time;
    entry.SecondsOfDay = *seconds;
  } else if (const std::optional<double> metres = RealOf(place)) {
    entry.Kind = PlaceKind::Distance;
    entry.Metres = *metres;
  } else {
    throw py::type_error(at + ": a place is a sample number (int), a time of day \"HH:MM:SS\" (str) or a "
                         "recorded distance in metres (float), not " + TypeName(place));
  }
  const py::object km = pair[1];
  const std::optional<double> trueKm = RealOf(km);
  if (!trueKm) throw py::type_error(at + ": the km needs a number, not " + TypeName(km));
  entry.Km = *trueKm;
  // RealOf lets NaN and infinity through, and they are stopped here. The distance is tested for
  // every kind of place; where the place is a sample or a time, it still has its initial value.
  if (!std::isfinite(static_cast<double>(entry.Km)) || !std::isfinite(static_cast<double>(entry.Metres))) {
    throw py::value_error(at + ": a calibration point needs finite numbers");
  }
  return entry;
}

// None; the path of a calibration file; or (place, km) pairs, a place an int
// (a sample number), a str "HH:MM:SS" (a time of day) or a float (a
// recorded distance in metres). `what` names the argument.
BatchCalibration CalibrationArg(const py::object& calibration, const std::string& what) {
  BatchCalibration out;
  if (calibration.is_none()) return out;
  // Paths are tested first because a str is also iterable and would be walked letter by letter.
  if (IsPath(calibration)) {
    const PathArg file = PathOf(calibration, what);
    try {
      py::gil_scoped_release unlocked;
      out.Table = std::make_shared<const CalibrationTable>(ReadCalibrationFile(file.Native));
    } catch (const Error& e) {
      ThrowLoadFailure(file.Name, e);
    }
    out.Name = file.Name.cast<std::string>();
    return out;
  }
  if (!py::isinstance<py::iterable>(calibration)) {
    throw py::type_error(what + " needs the path of a calibration file or (place, km) pairs, not " +
                         TypeName(calibration));
  }
  CalibrationTable table;
  for (const py::handle item : py::reinterpret_borrow<py::iterable>(calibration)) {
    // The number of entries read so far is the index of this one, so a fault in the third pair is
    // reported as "calibration[2]".
    const CalibrationEntry entry = CalibrationPointOf(item, what + "[" + std::to_string(table.Entries.size()) + "]");
    // The first point sets the kind of the table, while each entry keeps its own kind beside it.
    if (table.Entries.empty()) table.Kind = entry.Kind;
    table.Entries.push_back(entry);
  }
  // Sample numbers count from 0, as the run's arrays do.
  table.FirstSample = 0;
  // An empty list still yields a table, unlike None, so the calibration counts as given and is
  // resolved against the run.
  out.Table = std::make_shared<const CalibrationTable>(std::move(table));
  out.Name = what;
  return out;
}

// The true kilometre of one run, none without a calibration; a calibration
// that does not fit the run raises LoadError naming its file and line (or
// its point's number).
std::shared_ptr<const Calibration> TrueKmOf(const BatchCalibration& calibration, const Run& run, bool countUp) {
  if (!calibration.Table) return nullptr;
  try {
    return CalibrationOf(*calibration.Table, run, countUp);
  } catch (const Error& e) {
    // The name is the file for a calibration that was read, and the argument's name for one given
    // as pairs.
    ThrowLoadFailure(py::str(calibration.Name), e);
  }
}

// --- Options as lenta-cli reads them ------------------------------------

// A start kilometre: a str as written, a number as Python writes it;
// `what` names the argument.
std::string KmText(const py::object& start, const std::string& what = "start_km") {
  if (!py::isinstance<py::str>(start) && !RealOf(start)) {
    throw py::type_error(what + " needs a number or a str, not " + TypeName(start));
  }
  // An int keeps its own digits: 12 gives "12". Any other number goes through a Python float
  // first, so that repr gives plain digits such as "12.5" and not the form numpy uses for its
  // scalars. True and False were refused above, so they do not reach the int branch.
  std::string text = py::isinstance<py::str>(start) ? start.cast<std::string>()
                     : py::isinstance<py::int_>(start) ? py::str(start).cast<std::string>()
                                                       : py::repr(py::float_(start)).cast<std::string>();
  if (!IsRealNumber(text)) throw py::value_error(what + " needs a number, not '" + text + "'");
  return text;
}

KmCounting KmOf(const py::object& start, bool down, const std::string& what = "start_km") {
  const std::string text = KmText(start, what);
  try {
    // The argument says whether the count goes down and the core asks whether it goes up, hence
    // the negation. A kilometre that the core refuses becomes a ValueError quoting the text as it
    // was read.
    return KmCountingOf(text, !down);
  } catch (const Error& e) {
    throw py::value_error(what + " " + text + ": " + e.Message());
  }
}

EventThresholds ThresholdsOf(double stopSpeed, int32_t stopMin) {
  EventThresholds thresholds;
  // Tested before the sign, because NaN compares false with 0 and would slip past the next test.
  if (!std::isfinite(stopSpeed)) throw py::value_error("stop_speed needs a number");
  if (stopSpeed < 0) throw py::value_error("stop_speed cannot be negative");
  if (stopMin < 0) throw py::value_error("stop_min cannot be negative");
  thresholds.StopSpeed = stopSpeed;
  thresholds.StopMinSeconds = stopMin;
  return thresholds;
}

// The keywords of an events call, None where the call gives none.
struct EventKeywords {
  // LENTA_EVENT_KEYWORDS fills this struct by position, so the order of the fields must stay that
  // of the macro. Neighbours of one type, such as AuxFall and Margin, would otherwise change
  // places without an error from the compiler.
  py::object Limits;
  std::optional<double> StopSpeed;
  std::optional<int32_t> StopMin;
  std::optional<double> AuxFall, Margin;
  std::optional<int32_t> OverspeedMin, GapMin;
  py::object StartKm;
  std::optional<bool> Down;
  py::object Calibration;
  py::object Review;
};

// The review of a call, and how its errors name it.
struct ReviewArg {
  // Null when the call gives no review; the code below tests this pointer, not the name.
  std::shared_ptr<const lenta::Review> Loaded;
  py::str Name;
};

ReviewArg ReviewOf(const py::object& review, const std::string& what) {
  if (review.is_none()) return {};
  const PathArg file = PathOf(review, what);
  ReviewArg arg{nullptr, file.Name};
  try {
    py::gil_scoped_release unlocked;
    // The file is read and parsed without the lock. The result is const and shared, so that the
    // threads of a batch can read one review together.
    arg.Loaded = std::make_shared<const Review>(LoadReviewFile(file.Native));
  } catch (const Error& e) {
    ThrowLoadFailure(file.Name, e);
  }
  return arg;
}

// How an events call reads its runs: the Reading built as lenta-cli builds
// it (the defaults, then the review's settings, then the keywords given),
// the calibration keyword resolved against each run, and the review.
struct EventOptions {
  Reading Read;
  EventSettings Settings;  // Read's, the limits it owns
  BatchCalibration Calibration;
  ReviewArg Review;
};

// Records that a setting came from a keyword. When the check of the reading fails, this origin
// decides between a ValueError and a LoadError about the review.
Origin KeywordOrigin(ReadingField field) { return {Origin::Kind::Keyword, std::string(KeywordOf(field)), 0}; }

EventOptions EventOptionsOf(const EventKeywords& given, const ReviewArg& review) {
  EventOptions options;
  options.Review = review;
  Reading& reading = options.Read;
  // Taken first, so that the keywords set below replace what the review says and leave its other
  // settings alone.
  if (review.Loaded) TakeReview(reading, *review.Loaded);
  if (!given.StartKm.is_none() || given.Down) {
    // Either keyword gives both, as --start-km and --down do.
    const py::object start = given.StartKm.is_none() ? py::object(py::str(kDefaultStartKm)) : given.StartKm;
    (void)KmOf(start, given.Down.value_or(false));
    // Start and direction are set as a pair. With down=True alone, the start becomes the default
    // even if the review names another, and with start_km alone the count goes up.
    reading.SetStartKm(KmText(start), KeywordOrigin(ReadingField::StartKm));
    reading.SetCountUp(!given.Down.value_or(false), KeywordOrigin(ReadingField::CountUp));
  }
  for (const auto& [field, value] : {std::pair{ReadingField::StopSpeed, given.StopSpeed},
                                     std::pair{ReadingField::AuxFall, given.AuxFall},
                                     std::pair{ReadingField::Margin, given.Margin}}) {
    if (!value) continue;
    // The fall of the aux value is left out here because the test after the loop covers it, with a
    // message of its own that also refuses zero and negative falls.
    if (!std::isfinite(*value) && field != ReadingField::AuxFall) {
      throw py::value_error(std::string(KeywordOf(field)) + " needs a number");
    }
    reading.SetThreshold(field, *value, KeywordOrigin(field));
  }
  if (given.AuxFall && !(std::isfinite(*given.AuxFall) && *given.AuxFall > 0)) {
    throw py::value_error("aux_fall needs a fall above 0");
  }
  for (const auto& [field, value] : {std::pair{ReadingField::StopMin, given.StopMin},
                                     std::pair{ReadingField::OverspeedMin, given.OverspeedMin},
                                     std::pair{ReadingField::GapMin, given.GapMin}}) {
    // A keyword that was not given is skipped, which leaves the review's value or the default in
    // place.
    if (value) reading.SetSeconds(field, *value, KeywordOrigin(field));
  }
  try {
    // Runs once all the thresholds are in, so that it judges the combination of review and
    // keywords and not a state halfway between them.
    reading.Check();
  } catch (const ReadingError& e) {
    // A fault that does not stem from the review was caused by the call and is a ValueError. One
    // that does is raised as a LoadError naming the review file and its line.
    if (e.From().From != Origin::Kind::Review) throw py::value_error(e.Message());
    ThrowLoadFailure(review.Name, e);
  }
  if (!given.Limits.is_none()) {
    // A Limits read before, or the path of a limits file read now.
    const PyLimits limits = py::isinstance<PyLimits>(given.Limits) ? given.Limits.cast<const PyLimits&>()
                            : IsPath(given.Limits)                ? ReadLimitsFile(given.Limits, "limits")
                                                                  : PyLimits{LimitsOf(given.Limits), {}, py::none()};
    // When the value is neither a Limits nor a path, the last branch above ends in the TypeError
    // of LimitsOf, so this line is reached with a table. Limits made from unnamed bytes leave the
    // file name empty.
    reading.SetLimitsFile(limits.Name.is_none() ? std::string() : py::str(limits.Name).cast<std::string>(),
                          FileKinds::Any, KeywordOrigin(ReadingField::Limits));
    reading.Limits = limits.Table;
    // Taken from the bytes kept with the table, so it belongs to the limits in use even if the
    // file has changed since it was read.
    reading.LimitsSha256 = Sha256Hex(limits.Text);
  } else if (!reading.LimitsFile.empty()) {
    // The review's limits file, where the review puts it.
    try {
      py::gil_scoped_release unlocked;
      // Reached when the keyword is absent but the review names a limits file. A failure is
      // reported under that file's name, not the review's.
      reading.ReadFiles();
    } catch (const Error& e) {
      ThrowLoadFailure(py::str(reading.LimitsFile), e);
    }
  }
  options.Calibration = CalibrationArg(given.Calibration, "calibration");
  // A calibration keyword wins over the review's points. It is kept in Calibration for each run to
  // resolve, while the review's points go into the reading right here.
  if (!options.Calibration.Table && !reading.CalibrationPoints.empty()) {
    // The review's points need no run to be resolved against.
    try {
      reading.TrueKm = std::make_shared<const Calibration>(reading.CalibrationPoints, reading.CountUp);
    } catch (const Error& e) {
      // The error is rebuilt with the line where the review holds its calibration, so that the
      // file and line in the LoadError point to the same place.
      Error named(e.Kind(), e.Message());
      named.SetLine(reading.OriginOf(ReadingField::Calibration).Line);
      ThrowLoadFailure(review.Name, named);
    }
  }
  // Taken last, because the limits and the calibration set above have to be in the reading before
  // the settings are drawn from it.
  options.Settings = reading.Events();
  return options;
}

// One call's options for each recording of a batch: a review for all, or
// one for each (None for none).
std::vector<EventOptions> BatchOptionsOf(const EventKeywords& given, std::size_t recordings) {
  if (given.Review.is_none() || IsPath(given.Review)) {
    // A single entry stands for the whole batch: OptionsOf hands it to every recording when the
    // size is 1. A review list for a single path has that size too, and there both meanings agree.
    return {EventOptionsOf(given, ReviewOf(given.Review, "review"))};
  }
  if (!py::isinstance<py::iterable>(given.Review)) {
    throw py::type_error("review needs the path of a review file or a list of them, one for each path, not " +
                         TypeName(given.Review));
  }
  std::vector<EventOptions> options;
  for (const py::handle item : py::reinterpret_borrow<py::iterable>(given.Review)) {
    const std::string what = "review[" + std::to_string(options.size()) + "]";
    // Tested before the item is read, so that a surplus review file is not opened and an endless
    // iterator is stopped.
    if (options.size() == recordings) throw py::value_error("review has more items than paths");
    // A None in the list gives options without a review for that recording. The keywords are
    // applied anew to each one, over its own review's settings.
    options.push_back(EventOptionsOf(given, ReviewOf(py::reinterpret_borrow<py::object>(item), what)));
  }
  if (options.size() != recordings) throw py::value_error("review has fewer items than paths");
  return options;
}

// Whether a call's rows carry the review's columns: with a review, or a list
// of them (those of the recordings without one empty or 0), so that the
// columns follow from the call alone.
bool Reviewed(const py::object& review) { return !review.is_none(); }

// The keyword arguments of the events, after `limits`, in their order;
// None leaves a setting to the review, else to its default.
#define LENTA_EVENT_ARGS                                                                                  \
  py::arg("limits") = py::none(), py::arg("stop_speed") = py::none(), py::arg("stop_min") = py::none(),  \
  py::arg("aux_fall") = py::none(), py::arg("margin") = py::none(), py::arg("overspeed_min") = py::none(), \
  py::arg("gap_min") = py::none(), py::arg("start_km") = py::none(), py::arg("down") = py::none(),        \
  py::arg("calibration") = py::none(), py::arg("review") = py::none()
// The parameter names matter: LENTA_EVENT_KEYWORDS picks them up by name in the body of the
// function. The order must match LENTA_EVENT_ARGS, since pybind11 pairs names with parameters by
// position.
#define LENTA_EVENT_PARAMS                                                                                     \
  const py::object &limits, std::optional<double> stopSpeed, std::optional<int32_t> stopMin,                   \
      std::optional<double> auxFall, std::optional<double> margin, std::optional<int32_t> overspeedMin,        \
      std::optional<int32_t> gapMin, const py::object &startKm, std::optional<bool> down,                      \
      const py::object &calibration, const py::object &review
// Lists the parameters in the order of the fields of EventKeywords. A new keyword has to be added
// to all three macros and to the struct, at the same place.
#define LENTA_EVENT_KEYWORDS \
  EventKeywords { limits, stopSpeed, stopMin, auxFall, margin, overspeedMin, gapMin, startKm, down, calibration, review }

// --- The run's own calls ------------------------------------------------

py::dict RunEvents(const PyRun& self, LENTA_EVENT_PARAMS) {
  const EventKeywords given = LENTA_EVENT_KEYWORDS;
  // One run has one review, so the list that a batch accepts is refused here before anything is
  // read.
  if (!given.Review.is_none() && !IsPath(given.Review)) {
    throw py::type_error("review needs the path of a review file, not " + TypeName(given.Review));
  }
  EventOptions options = EventOptionsOf(given, ReviewOf(given.Review, "review"));
  if (options.Calibration.Table) {
    // The direction comes from the finished settings and not from the keyword, so that a direction
    // set by the review also holds for the calibration.
    options.Settings.Km.TrueKm = TrueKmOf(options.Calibration, *self.Run, options.Settings.Km.CountUp);
  }
  const Review* judged = options.Review.Loaded.get();
  if (judged) {
    try {
      py::gil_scoped_release unlocked;
      // Comes before the events are sought, so that verdicts on another recording are not attached
      // to these rows. The digest is present for a run loaded from bytes; for one loaded from a
      // path, the file is read again.
      CheckReviewOfRun(*judged, self.Path, self.Sha256Hex);
    } catch (const Error& e) {
      ThrowLoadFailure(self.Recording, e);
    }
  }
  ColumnEvents events;
  {
    py::gil_scoped_release unlocked;
    events = ForColumns(EventsOf(*self.Run, options.Settings), judged);
  }
  // The row points to the local `events`, which is enough because EventColumns copies the values
  // into its arrays before it returns.
  return EventColumns({{py::none(), &events}}, false, judged != nullptr);
}

// The figures of lenta-cli info under the names of lenta-cli summary's
// columns with the values of summary_many's row, and the codes seen.
py::dict RunStatisticsOf(const PyRun& self, double stopSpeed, int32_t stopMin) {
  const EventThresholds thresholds = ThresholdsOf(stopSpeed, stopMin);
  RunFigures figures;
  {
    py::gil_scoped_release unlocked;
    figures = FiguresOf(*self.Run, thresholds);
  }
  // A run without samples has summary's row of one: no times, no average
  // speed, nothing else.
  const RunStatistics s = figures.Statistics.value_or(RunStatistics{});
  const bool none = !figures.Statistics;
  py::dict stats;
  stats["samples"] = figures.Samples;
  // The speed is a single. A numpy float32 keeps it as it is and matches the type of the column in
  // summary_many.
  const py::object single = py::module_::import("numpy").attr("float32");
  stats["first_time"] = none ? py::none() : py::object(py::str(figures.FirstTime));
  stats["last_time"] = none ? py::none() : py::object(py::str(figures.LastTime));
  // Rounded to the metre by the same function as the summary's column, so both calls give the same
  // double.
  stats["length_km"] = KmAsWritten(figures.Length / 1000.0);
  stats["running_s"] = s.RunningSeconds;
  stats["stopped_s"] = s.StoppedSeconds;
  // A single value can be None, so it is used here, where the summary's float column has to hold
  // NaN.
  stats["average_moving_kmh"] = s.AverageMovingSpeed ? py::object(py::float_(*s.AverageMovingSpeed)) : py::none();
  stats["highest_speed_kmh"] = single(s.HighestSpeed);
  for (int c = 0; c < kColourCount; ++c) {
    stats[py::str(ColourKmKey(static_cast<IndicationColour>(c)))] = KmAsWritten(s.MetresByColour[c] / 1000.0);
  }
  stats["stop_events"] = s.Stops;
  stats["indication_codes"] = figures.IndicationCodes;
  return stats;
}

py::array Render(const PyRun& self, int32_t scale, const py::object& startKm, bool down, bool realTape, int32_t offset,
                 int32_t gridShift, std::pair<int32_t, int32_t> size, bool whole, const py::object& calibration) {
  ViewRequest request;
  RenderSettings& settings = request.Settings;
  // The calibration has to count the same way as the chart, so it is resolved with the negation of
  // `down`, which also sets CountDown below.
  settings.TrueKm = TrueKmOf(CalibrationArg(calibration, "calibration"), *self.Run, !down);
  settings.Scale = scale;
  settings.StartKm = KmText(startKm);
  settings.CountDown = down;
  settings.RealTape = realTape;
  settings.Offset = offset;
  settings.GridShiftPresses = gridShift;
  settings.Width = size.first;
  settings.Height = size.second;
  request.Whole = whole;
  // The size is checked before any bitmap is made, and a fault comes out as a ValueError instead
  // of the core's error.
  if (const std::optional<std::string> problem = ViewRequestProblem(request)) throw py::value_error(*problem);
  Bitmap bitmap;
  {
    py::gil_scoped_release unlocked;
    bitmap = RenderView(*self.Run, request);
  }
  const auto height = static_cast<std::size_t>(bitmap.Height), width = static_cast<std::size_t>(bitmap.Width);
  // Sized from the bitmap and not from the request, since a whole view chooses its own width.
  // Making the array needs the lock; filling it does not, as no Python code can see it yet.
  py::array_t<uint8_t> image({height, width, std::size_t{3}});
  uint8_t* out = image.mutable_data();
  {
    py::gil_scoped_release unlocked;
    // Each pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x00FF8000
    // becomes 255, 128, 0. Anything above bit 23 is dropped by the casts. The array has room for
    // exactly Height times Width pixels.
    for (const uint32_t pixel : bitmap.Pixels) {
      *out++ = static_cast<uint8_t>(pixel >> 16);
      *out++ = static_cast<uint8_t>(pixel >> 8);
      *out++ = static_cast<uint8_t>(pixel);
    }
  }
  return image;
}

// --- Batches -----------------------------------------------------------

// The recordings of a batch: paths, or names with the bytes of each in
// `data`. The buffers stay held while the threads read them.
struct Batch {
  // Names and Recordings run in parallel, one item for each path. The threads find their index
  // from an element's address, so this vector must not change once they have started.
  std::vector<Recording> Recordings;
  std::vector<py::object> Names;
  std::vector<py::buffer_info> Held;
};

Batch BatchOf(const py::object& paths, const py::object& data, int jobs) {
  // Checked before the paths are read; the number itself is used later, by ForEachRecording.
  if (jobs < 0 || jobs > kMostJobs) throw py::value_error("jobs needs a number from 0 to " + std::to_string(kMostJobs));
  Batch batch;
  for (const py::handle path : PathListOf(paths, "paths")) {
    PathArg file = PathOf(path, "paths[" + std::to_string(batch.Names.size()) + "]");
    batch.Names.push_back(std::move(file.Name));
    batch.Recordings.push_back({std::move(file.Native), std::nullopt});
  }
  if (data.is_none()) return batch;
  // bytes and str are iterable as well, and would be walked item by item as if each byte or letter
  // were a recording. They are refused so that the message can ask for a list.
  if (PyObject_CheckBuffer(data.ptr()) || py::isinstance<py::str>(data) || !py::isinstance<py::iterable>(data)) {
    throw py::type_error("data needs a list of bytes, one for each path, not " + TypeName(data));
  }
  std::size_t i = 0;
  for (const py::handle bytes : py::reinterpret_borrow<py::iterable>(data)) {
    if (i == batch.Recordings.size()) throw py::value_error("data has more items than paths");
    py::buffer_info info = BytesOf(bytes, "data[" + std::to_string(i) + "]");
    // The view is taken before `info` is moved into Held. The move passes on the hold on the
    // buffer and leaves the bytes where they are, so the view stays valid for as long as the batch
    // does.
    batch.Recordings[i++].Bytes = std::string_view(static_cast<const char*>(info.ptr), static_cast<std::size_t>(info.size));
    batch.Held.push_back(std::move(info));
  }
  // The loop stops at a surplus item, and this catches a shortage, so after it each recording has
  // bytes of its own.
  if (i != batch.Recordings.size()) throw py::value_error("data has fewer items than paths");
  return batch;
}

template <class Result>
py::dict FailedColumns(const Batch& batch, const std::vector<Outcome<Result>>& outcomes) {
  std::vector<FailedRecording> failed;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // Points into `outcomes`, which the caller keeps until the columns are built. The order is
    // that of the paths, and the name is the one given for the path.
    if (outcomes[i].Failed) failed.push_back({batch.Names[i], &*outcomes[i].Failed});
  }
  return ErrorColumns(failed);
}

// The options of the recording at `r` of `batch`.
const EventOptions& OptionsOf(const std::vector<EventOptions>& options, const Batch& batch, const Recording& r) {
  // The index is the distance of `r` from the start of the vector, so `r` must be a reference to
  // an element of batch.Recordings and not a copy. ForEachRecording passes such references.
  return options.size() == 1 ? options[0] : options[static_cast<std::size_t>(&r - batch.Recordings.data())];
}

py::tuple EventsMany(const py::object& paths, int jobs, LENTA_EVENT_PARAMS, const py::object& data) {
  const Batch batch = BatchOf(paths, data, jobs);
  // Reviews, limits and calibrations are all read here, before the threads start and with the lock
  // held. A fault in one of them fails the whole call and is not listed as a failed recording.
  const std::vector<EventOptions> options = BatchOptionsOf(LENTA_EVENT_KEYWORDS, batch.Recordings.size());
  std::vector<Outcome<ColumnEvents>> outcomes;
  {
    py::gil_scoped_release unlocked;
    outcomes = ForEachRecording<ColumnEvents>(batch.Recordings, jobs, [&](const Recording& r) {
      const EventOptions& o = OptionsOf(options, batch, r);
      // Without a review no digest is needed, so the recording is loaded for its samples alone.
      if (!o.Review.Loaded) return ForColumns(EventsOfRecording(r, o.Settings, o.Calibration));
      return ForColumns(ReviewRecording(r, o.Settings, o.Calibration, *o.Review.Loaded).Events, o.Review.Loaded.get());
    });
  }
  std::vector<EventRows> parts;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    // The rows point into `outcomes`, which must not change until EventColumns has copied them.
    // Failed recordings are left out here and listed by FailedColumns.
    if (!outcomes[i].Failed) parts.push_back({batch.Names[i], &outcomes[i].Value});
  }
  // Depends on the argument and not on what was loaded, so review=[None, None] still yields the
  // verdict and comment columns.
  return py::make_tuple(EventColumns(parts, true, Reviewed(review)), FailedColumns(batch, outcomes));
}

EventFormat FormatOf(const std::string& format) {
  if (format == "csv") return EventFormat::Csv;
  if (format == "jsonl") return EventFormat::JsonLines;
  throw py::value_error("format is csv or jsonl, not '" + format + "'");
}

// The bytes of a table over the batch as lenta-cli writes it: `header`,
// then the rows of each recording in order, those that fail left out.
py::tuple TableOf(const Batch& batch, int jobs, std::string_view header,
                  const std::function<void(std::string&, const Recording&)>& rowsOf) {
  std::vector<Outcome<std::string>> outcomes;
  std::string text;
  {
    py::gil_scoped_release unlocked;
    // Each recording writes to a string of its own, which is stored once all its rows are done.
    // One that fails halfway therefore leaves an empty string and no partial rows.
    outcomes = ForEachRecording<std::string>(batch.Recordings, jobs, [&](const Recording& r) {
      std::string rows;
      rowsOf(rows, r);
      return rows;
    });
    text = header;
    // Joined in the order of the paths, whichever thread finished first. The failed ones add
    // nothing, as their strings are empty.
    for (const Outcome<std::string>& outcome : outcomes) text += outcome.Value;
  }
  return py::make_tuple(py::bytes(text), FailedColumns(batch, outcomes));
}

py::tuple EventsTable(const py::object& paths, const std::string& format, bool header, int jobs, LENTA_EVENT_PARAMS,
                      const py::object& data) {
  // Comes first, so that a misspelt format fails before any file is opened.
  const EventFormat table = FormatOf(format);
  const Batch batch = BatchOf(paths, data, jobs);
  const std::vector<EventOptions> options = BatchOptionsOf(LENTA_EVENT_KEYWORDS, batch.Recordings.size());
  const bool reviewed = Reviewed(review);
  const std::string_view head = !header ? "" : reviewed ? ReviewedEventTableHeader(table) : EventTableHeader(table);
  return TableOf(batch, jobs, head, [&](std::string& rows, const Recording& r) {
    const EventOptions& o = OptionsOf(options, batch, r);
    if (!reviewed) return AppendEventRows(rows, table, r.Path, EventsOfRecording(r, o.Settings, o.Calibration));
    // In a reviewed table a recording without a review still needs the extra columns, so its
    // events are written against an empty review.
    const Review none;
    const Review& review = o.Review.Loaded ? *o.Review.Loaded : none;
    const std::vector<Event> events = o.Review.Loaded ? ReviewRecording(r, o.Settings, o.Calibration, review).Events
                                                      : EventsOfRecording(r, o.Settings, o.Calibration);
    AppendReviewedEventRows(rows, table, r.Path, events, review);
  });
}

py::tuple SummaryMany(const py::object& paths, int jobs, LENTA_EVENT_PARAMS, const py::object& data) {
  const Batch batch = BatchOf(paths, data, jobs);
  const std::vector<EventOptions> options = BatchOptionsOf(LENTA_EVENT_KEYWORDS, batch.Recordings.size());
  std::vector<Outcome<SummaryRow>> outcomes;
  // Sized in full before the threads start. Each thread writes to the element of its own
  // recording, and the addresses kept in the rows stay valid because the vector does not grow.
  std::vector<Outcome<RunSummary>> summaries(batch.Recordings.size());
  {
    py::gil_scoped_release unlocked;
    outcomes = ForEachRecording<SummaryRow>(batch.Recordings, jobs, [&](const Recording& r) {
      const EventOptions& o = OptionsOf(options, batch, r);
      RunSummary& summary = summaries[static_cast<std::size_t>(&r - batch.Recordings.data())].Value;
      SummaryRow row;
      if (!o.Review.Loaded) {
        summary = SummarizeRecording(r, o.Settings, o.Calibration);
      } else {
        ReviewedRecording reviewed = ReviewRecording(r, o.Settings, o.Calibration, *o.Review.Loaded);
        summary = reviewed.Summary;
        // Counted inside the thread, because the events are dropped when it returns and only the
        // counts and the summary are kept.
        row.Verdicts = CountVerdicts(*o.Review.Loaded, reviewed.Events);
      }
      row.Summary = &summary;
      return row;
    });
  }
  std::vector<SummaryRow> rows;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].Failed) continue;
    // The name is a Python object whose reference count needs the lock, so the threads leave it
    // empty and it is set here.
    outcomes[i].Value.Recording = batch.Names[i];
    rows.push_back(outcomes[i].Value);
  }
  return py::make_tuple(SummaryColumns(rows, Reviewed(review)), FailedColumns(batch, outcomes));
}

py::tuple SummaryTable(const py::object& paths, const std::string& format, bool header, int jobs, LENTA_EVENT_PARAMS,
                       const py::object& data) {
  const EventFormat table = FormatOf(format);
  const Batch batch = BatchOf(paths, data, jobs);
  const std::vector<EventOptions> options = BatchOptionsOf(LENTA_EVENT_KEYWORDS, batch.Recordings.size());
  const bool reviewed = Reviewed(review);
  const std::string_view head = !header ? "" : reviewed ? ReviewedSummaryTableHeader(table) : SummaryTableHeader(table);
  return TableOf(batch, jobs, head, [&](std::string& rows, const Recording& r) {
    const EventOptions& o = OptionsOf(options, batch, r);
    if (!reviewed) return AppendSummaryRow(rows, table, r.Path, SummarizeRecording(r, o.Settings, o.Calibration));
    // The file name and digest of the limits used, from this recording's own options, since with a
    // list of reviews they can differ from row to row.
    const LimitsNamed limits{o.Read.LimitsFile, o.Read.LimitsSha256};
    if (!o.Review.Loaded) {
      const RunSummary summary = SummarizeRecording(r, o.Settings, o.Calibration);
      const std::vector<Event> none;
      // Counts an empty review against no events, so that this row has the same columns as those
      // of recordings with a review.
      return AppendReviewedSummaryRow(rows, table, r.Path, summary, CountVerdicts(Review{}, none), limits);
    }
    const ReviewedRecording read = ReviewRecording(r, o.Settings, o.Calibration, *o.Review.Loaded);
    AppendReviewedSummaryRow(rows, table, r.Path, read.Summary, CountVerdicts(*o.Review.Loaded, read.Events), limits);
  });
}

// --- Two runs on one kilometre axis ------------------------------------

// The table of lenta-cli compare as a dict of columns: the times of day as
// HH:MM:SS, the numbers unrounded.
py::dict Compare(const PyRun& main, const PyRun& other, const py::object& startKm, bool down,
                 const py::object& otherStartKm, bool otherDown, double step, const py::object& calibration,
                 const py::object& otherCalibration) {
  // Written as a negated comparison so that NaN is refused too, since it compares false with 0.
  if (!(step > 0) || !std::isfinite(step)) throw py::value_error("step needs a positive number of kilometres");
  CompareSettings settings;
  settings.Main = KmOf(startKm, down);
  // Without a start of its own the other run takes the first one's, but always its own direction:
  // start_km=10 with other_down=True counts the main run up from 10 and the other down from 10.
  settings.Other =
      otherStartKm.is_none() ? KmOf(startKm, otherDown) : KmOf(otherStartKm, otherDown, "other_start_km");
  // Each calibration is resolved against its own run and with that run's direction, which was
  // settled just above.
  settings.Main.TrueKm = TrueKmOf(CalibrationArg(calibration, "calibration"), *main.Run, settings.Main.CountUp);
  settings.Other.TrueKm =
      TrueKmOf(CalibrationArg(otherCalibration, "other_calibration"), *other.Run, settings.Other.CountUp);
  settings.StepKm = step;
  std::vector<CompareRow> rows;
  {
    py::gil_scoped_release unlocked;
    rows = CompareRuns(*main.Run, *other.Run, settings);
  }
  const std::size_t n = rows.size();
  py::array_t<double> km(n), speed(n), otherSpeed(n), elapsed(n), otherElapsed(n), delta(n);
  // Lists of n items to be overwritten, because the times are text; the numbers go into arrays.
  py::list time(n), otherTime(n);
  for (std::size_t i = 0; i < n; ++i) {
    const CompareRow& r = rows[i];
    km.mutable_at(i) = r.Km;
    speed.mutable_at(i) = r.Main.Speed;
    otherSpeed.mutable_at(i) = r.Other.Speed;
    elapsed.mutable_at(i) = r.MainElapsed;
    otherElapsed.mutable_at(i) = r.OtherElapsed;
    delta.mutable_at(i) = r.Delta;
    time[i] = PassageTimeText(r.Main);
    otherTime[i] = PassageTimeText(r.Other);
  }
  py::dict table;
  table["km"] = km;
  table["time"] = time;
  table["other_time"] = otherTime;
  table["speed_kmh"] = speed;
  table["other_speed_kmh"] = otherSpeed;
  table["elapsed_s"] = elapsed;
  table["other_elapsed_s"] = otherElapsed;
  table["delta_s"] = delta;
  return table;
}

}  // namespace
}  // namespace lenta::python

PYBIND11_MODULE(_lenta, m) {
  using namespace lenta;
  using namespace lenta::python;
  m.doc() = "The core of lenta: recorded runs, their events, statistics and charts.";
  m.attr("__version__") = LENTA_VERSION_TEXT;
  // The defaults of the reading of a run by keyword, as lenta-cli's usage
  // says them, for the help of the commands written in Python.
  py::dict defaults;
  for (std::size_t i = 0; i < kReadingFieldCount; ++i) {
    const auto field = static_cast<ReadingField>(i);
    // A field whose default has no text is left out of the dict, so a reader of it must expect
    // missing keys.
    if (std::string text = DefaultTextOf(field); !text.empty()) defaults[py::str(KeywordOf(field))] = text;
  }
  m.attr("_reading_defaults") = defaults;

  // Made before anything can raise them. LoadError is derived from Error, so `except lenta.Error`
  // catches both.
  errorType = PyErr_NewExceptionWithDoc("lenta.Error", "An error of lenta, with its message.", PyExc_Exception, nullptr);
  loadErrorType = PyErr_NewExceptionWithDoc(
      "lenta.LoadError", "A recording or a limits file that could not be read: file, line (None for none), message.",
      errorType, nullptr);
  // The module takes references of its own here, apart from the ones that the two static pointers
  // keep.
  m.add_object("Error", py::handle(errorType));
  m.add_object("LoadError", py::handle(loadErrorType));
  py::register_exception_translator([](std::exception_ptr thrown) {
    try {
      // Throwing the exception again is how its type is found. One that matches neither clause
      // leaves this function, and pybind11 offers it to its other translators, which turn a
      // value_error into ValueError, for example.
      if (thrown) std::rethrow_exception(thrown);
    } catch (const LoadFailure& failure) {
      RaiseLoadError(failure);
    } catch (const Error& error) {
      RaiseError(error);
    }
  });

  // No constructor is bound, so Python gets a Run from load or loads and cannot make an empty one.
  py::class_<PyRun>(m, "Run", "A decoded recording, immutable; its columns view its samples without a copy.")
      .def_property_readonly("recording", [](const PyRun& self) { return self.Recording; })
      .def("__len__", [](const PyRun& self) { return StoredSamples(*self.Run).size(); })
      .def_property_readonly("speed_kmh", [](const PyRun& self) { return SampleColumn<float>(self, offsetof(TSample, Speed)); })
      .def_property_readonly("distance_m",
                             [](const PyRun& self) { return SampleColumn<float>(self, offsetof(TSample, Distance)); })
      .def_property_readonly("aux", [](const PyRun& self) { return SampleColumn<float>(self, offsetof(TSample, AuxValue)); })
      .def_property_readonly("indication",
                             [](const PyRun& self) { return SampleColumn<uint16_t>(self, offsetof(TSample, IndicationCode)); })
      .def_property_readonly("step",
                             [](const PyRun& self) { return SampleColumn<uint16_t>(self, offsetof(TSample, StepValue)); })
      .def_property_readonly("minutes",
                             [](const PyRun& self) { return SampleColumn<uint16_t>(self, offsetof(TSample, Minutes)); })
      .def_property_readonly("seconds",
                             [](const PyRun& self) { return SampleColumn<uint16_t>(self, offsetof(TSample, Seconds)); })
      .def("columns", &SampleColumns,
           "The seven sample columns as a dict, in the order of lenta-cli export; with a calibration (a path or "
           "(place, km) pairs) an eighth, km, the true kilometre.",
           py::arg("calibration") = py::none())
      .def("events", &RunEvents, "The events of the run as a dict of columns, as lenta-cli events finds them.",
           LENTA_EVENT_ARGS)
      .def("statistics", &RunStatisticsOf, "The figures of lenta-cli info.",
           py::arg("stop_speed") = EventThresholds{}.StopSpeed,
           py::arg("stop_min") = static_cast<int32_t>(EventThresholds{}.StopMinSeconds))
      .def("render", &Render, "The chart as lenta-cli render draws it: a (height, width, 3) uint8 array.",
           py::arg("scale") = kStartScale, py::arg("start_km") = 0, py::arg("down") = false,
           py::arg("real_tape") = false, py::arg("offset") = 0, py::arg("grid_shift") = 0,
           py::arg("size") = std::pair<int32_t, int32_t>(kChartWidth, kChartHeight),
           py::arg("whole") = false, py::arg("calibration") = py::none())
      .def("__repr__", [](const PyRun& self) {
        return "<lenta.Run " + py::repr(self.Recording).cast<std::string>() + ", " +
               std::to_string(StoredSamples(*self.Run).size()) + " samples>";
      });

  py::class_<PyLimits>(m, "Limits", "A table of speed limits along the line.")
      .def(py::init([](const py::object& text, py::object name) {
             const py::buffer_info bytes = BytesOf(text, "text");
             // Copies the bytes into a string, so the table does not depend on the caller's buffer
             // after the call.
             return ParseLimitsText(std::string(static_cast<const char*>(bytes.ptr), static_cast<std::size_t>(bytes.size)),
                                    std::move(name));
           }),
           py::arg("text"), py::arg("name") = py::none())
      .def_property_readonly("name", [](const PyLimits& self) { return self.Name; })
      .def("__len__", [](const PyLimits& self) { return self.Table->RowCount(); })
      .def(py::pickle([](const PyLimits& self) { return py::make_tuple(py::bytes(self.Text), self.Name); },
                      [](const py::tuple& state) {
                        // A pickle holds the text and not the table, so loading it parses the
                        // bytes again and can raise LoadError like the first reading.
                        return ParseLimitsText(state[0].cast<std::string>(), state[1]);
                      }));

  // One thread by default, while the batch calls below default to 0, which means a thread for each
  // processor up to the number of recordings.
  m.def("load", &Load, "Loads a recording from its path on `jobs` threads (0: the processors); raises LoadError.",
        py::arg("path"), py::arg("jobs") = 1);
  m.def("loads", &Loads, "Loads a recording from its bytes, as load; raises LoadError.", py::arg("data"),
        py::arg("name") = py::none(), py::arg("jobs") = 1);
  m.def("compare", &Compare,
        "The table of lenta-cli compare of two runs, as a dict of columns; raises Error when they have no kilometre "
        "in common.",
        py::arg("run"), py::arg("other"), py::arg("start_km") = 0, py::arg("down") = false,
        py::arg("other_start_km") = py::none(), py::arg("other_down") = false, py::arg("step") = 1.0,
        py::arg("calibration") = py::none(), py::arg("other_calibration") = py::none());
  m.def("read_limits", &ReadLimits, "Reads a limits file; raises LoadError.", py::arg("path"));
  // The names must stand in the order of the function's parameters: jobs comes before the event
  // keywords and data after them.
  m.def("events_many", &EventsMany,
        "The events of many recordings, read on threads: (events, errors), two dicts of columns.", py::arg("paths"),
        py::arg("jobs") = 0, LENTA_EVENT_ARGS, py::arg("data") = py::none());
  m.def("events_table", &EventsTable,
        "The events of many recordings as the bytes lenta-cli events writes: (bytes, errors).", py::arg("paths"),
        py::arg("format") = "csv", py::arg("header") = true, py::arg("jobs") = 0, LENTA_EVENT_ARGS,
        py::arg("data") = py::none());
  m.def("summary_many", &SummaryMany,
        "A summary row for each of many recordings, read on threads: (summary, errors), two dicts of columns.",
        py::arg("paths"), py::arg("jobs") = 0, LENTA_EVENT_ARGS, py::arg("data") = py::none());
  m.def("summary_table", &SummaryTable,
        "The summaries of many recordings as the bytes lenta-cli summary writes: (bytes, errors).",
        py::arg("paths"), py::arg("format") = "csv", py::arg("header") = true, py::arg("jobs") = 0, LENTA_EVENT_ARGS,
        py::arg("data") = py::none());
}
