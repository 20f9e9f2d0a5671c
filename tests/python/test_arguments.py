"""What the module takes as bytes and as paths, and how it refuses the rest:
buffers in one piece only, paths as str, bytes or os.PathLike wherever a
path goes, and errors that name the argument and the element at fault."""

import os
import pathlib

import numpy
import pytest

import lenta
from conftest import EXAMPLE, LIMITS, SOURCE

CALIBRATION = os.path.join(SOURCE, "examples", "calibration.csv")

with open(EXAMPLE, "rb") as f:
    DATA = f.read()
with open(LIMITS, "rb") as f:
    LIMITS_TEXT = f.read()


class FsPath:
    """An os.PathLike that is no pathlib.Path."""

    def __init__(self, path):
        self.path = path

    def __fspath__(self):
        return self.path


# Views whose bytes do not lie one after another from their first address.
STRIDED = {
    "reversed": lambda data: memoryview(data)[::-1],
    "every second byte": lambda data: memoryview(data)[::2],
    "a numpy column": lambda data: numpy.frombuffer(data[:len(data) // 4 * 4], numpy.uint8).reshape(-1, 4)[:, 0],
}
# Each place the module reads a buffer.
READERS = {
    "loads": lenta.loads,
    "events_many data": lambda data: lenta.events_many(["run.txt"], data=[data]),
    "summary_table data": lambda data: lenta.summary_table(["run.txt"], data=[data]),
    "Limits": lenta.Limits,
}


@pytest.mark.parametrize("view", STRIDED.values(), ids=STRIDED.keys())
@pytest.mark.parametrize("read", READERS.values(), ids=READERS.keys())
def test_a_buffer_not_in_one_piece_is_refused(read, view):
    for data in (b"1" * 100_000, DATA, LIMITS_TEXT):
        with pytest.raises(TypeError, match="in one piece"):
            read(view(data))


def test_buffers_in_one_piece_are_read_as_their_bytes():
    whole = lenta.loads(DATA)
    for data in (memoryview(DATA)[:], numpy.frombuffer(DATA, numpy.uint8), memoryview(b"x" + DATA)[1:],
                 memoryview(DATA).cast("c")):
        assert numpy.array_equal(lenta.loads(data).distance_m, whole.distance_m)
        events, _ = lenta.events_many(["run.txt"], data=[data])
        assert events["kind"].tolist() == whole.events()["kind"].tolist()
    assert len(lenta.Limits(bytearray(LIMITS_TEXT))) == len(lenta.Limits(memoryview(LIMITS_TEXT)))
    # One byte read backwards is still in one piece: read, not refused.
    with pytest.raises(lenta.LoadError, match="line 1"):
        lenta.loads(memoryview(b"x9")[::-1][:1])


def path_forms(path):
    return [path, os.fsencode(path), pathlib.Path(path), FsPath(path), FsPath(os.fsencode(path))]


# Every path argument, each call giving something to compare across forms.
PATH_CALLS = {
    "load": lambda p: lenta.load(p).recording,
    "loads name": lambda p: lenta.loads(DATA, name=p).recording,
    "read_limits": lambda p: len(lenta.read_limits(p)),
    "limits=": lambda p: lenta.load(EXAMPLE).events(limits=p)["kind"].tolist(),
    "calibration=": lambda p: lenta.load(EXAMPLE).columns(calibration=p)["km"].tolist(),
    "other_calibration=": lambda p: lenta.compare(lenta.load(EXAMPLE), lenta.load(EXAMPLE),
                                                  other_calibration=p)["other_elapsed_s"].tolist(),
    "events_many paths": lambda p: lenta.events_many([p])[0]["recording"].tolist(),
    "events_table calibration=": lambda p: lenta.events_table([EXAMPLE], calibration=p)[0],
}
PATH_OF_CALL = {"read_limits": LIMITS, "limits=": LIMITS, "calibration=": CALIBRATION,
                "other_calibration=": CALIBRATION, "events_table calibration=": CALIBRATION}


@pytest.mark.parametrize("call", PATH_CALLS.values(), ids=PATH_CALLS.keys())
def test_every_path_is_a_str_bytes_or_path_like(call, request):
    path = PATH_OF_CALL.get(request.node.callspec.id, EXAMPLE)
    results = [call(form) for form in path_forms(path)]
    assert results[0] is not None and all(r == results[0] for r in results), results


@pytest.mark.parametrize("one", ["run.txt", b"run.txt", pathlib.Path("run.txt"), FsPath("run.txt")],
                         ids=["str", "bytes", "Path", "PathLike"])
@pytest.mark.parametrize("many", [lenta.events_many, lenta.events_table, lenta.summary_many, lenta.summary_table])
def test_one_path_where_a_list_goes_is_refused(many, one):
    with pytest.raises(TypeError, match=r"paths needs a list of paths, not one .*\[path\]"):
        many(one)


# (call, exception, what its message says)
WRONG = [
    (lambda run: run.columns(calibration=[(0.0, 112.4), (98000.0, "212.05")]), TypeError,
     "calibration[1]: the km needs a number, not str"),
    (lambda run: run.columns(calibration=[(None, 1.0)]), TypeError,
     "calibration[0]: a place is a sample number (int), a time of day \"HH:MM:SS\" (str) or a recorded distance "
     "in metres (float), not NoneType"),
    (lambda run: run.events(calibration=[(1, 1.0), (True, 2.0)]), TypeError, "calibration[1]: a place is"),
    (lambda run: run.events(calibration=[(numpy.True_, 2.0)]), TypeError, "not numpy.bool_"),
    (lambda run: run.events(calibration=[(1, False)]), TypeError, "calibration[0]: the km needs a number, not bool"),
    (lambda run: run.render(calibration=[(1, 1.0), 5.0]), TypeError, "calibration[1] needs a (place, km) pair, not float"),
    (lambda run: run.render(calibration=["0,1"]), TypeError, "calibration[0] needs a (place, km) pair, not str"),
    (lambda run: run.events(calibration=[(1, 1.0, 2.0)]), ValueError, "calibration[0] needs a (place, km) pair, not 3 items"),
    (lambda run: run.events(calibration=[(10**30, 1.0)]), ValueError, "calibration[0]: the sample number 1" + "0" * 30),
    (lambda run: run.events(calibration=[("9:5", 1.0)]), ValueError, "calibration[0]: a calibration time needs HH:MM:SS"),
    (lambda run: run.events(calibration=[(0.0, float("inf"))]), ValueError, "calibration[0]: a calibration point needs finite"),
    (lambda run: run.events(calibration=12), TypeError, "calibration needs the path of a calibration file or (place, km) pairs, not int"),
    (lambda run: lenta.compare(run, run, other_calibration=[(0.0, None)]), TypeError,
     "other_calibration[0]: the km needs a number, not NoneType"),
    (lambda run: lenta.load(12), TypeError, "path needs a path (str, bytes or os.PathLike), not int"),
    (lambda run: lenta.load(EXAMPLE + "\0.txt"), ValueError, "path has a NUL character in it"),
    (lambda run: lenta.read_limits(None), TypeError, "path needs a path"),
    (lambda run: lenta.loads(DATA, name=3), TypeError, "name needs a path"),
    (lambda run: lenta.loads("text"), TypeError, "data needs bytes, not str"),
    (lambda run: lenta.loads(numpy.zeros(4, numpy.int32)), TypeError, "data needs bytes, not items of 4 bytes"),
    (lambda run: lenta.loads(numpy.frombuffer(DATA, numpy.uint8).reshape(-1, 8)), TypeError,
     "data needs bytes, not a 2-dimensional buffer"),
    (lambda run: run.events(start_km=b"3"), TypeError, "start_km needs a number or a str, not bytes"),
    (lambda run: run.events(review=3), TypeError, "review needs the path of a review file, not int"),
    (lambda run: lenta.summary_many([EXAMPLE], review=3), TypeError,
     "review needs the path of a review file or a list of them, one for each path, not int"),
    (lambda run: run.render(start_km=True), TypeError, "start_km needs a number or a str, not bool"),
    (lambda run: lenta.compare(run, run, other_start_km=[3]), TypeError, "other_start_km needs a number or a str, not list"),
    (lambda run: lenta.compare(run, run, other_start_km="3,5"), ValueError, "other_start_km needs a number, not '3,5'"),
    (lambda run: run.events(limits=30), TypeError, "limits needs a lenta.Limits or the path of a limits file"),
    (lambda run: lenta.events_many([EXAMPLE, 7]), TypeError, "paths[1] needs a path (str, bytes or os.PathLike), not int"),
    (lambda run: lenta.events_many(7), TypeError, "paths needs a list of paths, not int"),
    (lambda run: lenta.events_many([EXAMPLE], data=DATA), TypeError, "data needs a list of bytes, one for each path, not bytes"),
    (lambda run: lenta.summary_many([EXAMPLE], data=[DATA.decode()]), TypeError, "data[0] needs bytes, not str"),
]


@pytest.mark.parametrize("call,error,message", WRONG, ids=[message for _, _, message in WRONG])
def test_a_wrong_argument_is_named_with_its_element(call, error, message):
    with pytest.raises(error) as caught:
        call(lenta.load(EXAMPLE))
    assert message in str(caught.value)


def test_pairs_take_numpy_numbers_as_python_numbers():
    run = lenta.load(EXAMPLE)
    plain = run.columns(calibration=[(1, 100.0), (500.0, 101.0), ("11:00:00", 150)])["km"]
    from_numpy = run.columns(calibration=[(numpy.int64(1), numpy.float32(100.0)), (numpy.float64(500.0), 101),
                                          (numpy.str_("11:00:00"), 150.0)])["km"]
    assert numpy.array_equal(plain, from_numpy)
