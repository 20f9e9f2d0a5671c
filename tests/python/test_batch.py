"""Many recordings in one call against lenta-cli events over the same
files: the rows in the order of the paths, the failures as rows of errors,
the same whatever the threads, and the interpreter free meanwhile."""

import threading
import time

import numpy
import pytest

import lenta
from conftest import EXAMPLE, LIMITS, cli, csv_rows, event_texts, generate, summary_texts


@pytest.fixture(scope="module")
def batch(tmp_path_factory, generated):
    """Generated runs, the example, a missing file and a malformed one,
    mixed."""
    folder = tmp_path_factory.mktemp("batch")
    bad = folder / "bad.txt"
    bad.write_bytes(b"0.0#9#47#12#5#0#41.0\n1.0#9#47#13#0#0#41.0\n1.0#9#47#14#0#zz#41.0\n")
    runs = generate(folder, 40, 600, first_seed=7)
    return runs[:20] + [str(folder / "missing.txt"), EXAMPLE] + runs[20:] + [str(bad)] + generated


def cli_failures(stderr):
    """(recording, line, message) of each error line of lenta-cli."""
    failures = []
    for line in stderr.splitlines():
        where, message = line.split(": ", 1)
        file, _, number = where.rpartition(":")
        failures.append((file, int(number), message) if number.isdigit() else (where, 0, message))
    return failures


def error_rows(errors):
    return list(zip(errors["recording"], errors["line"].tolist(), errors["message"]))


@pytest.mark.parametrize("jobs", [1, 0, 3])
def test_events_many_gives_the_rows_and_errors_of_lenta_cli(batch, jobs):
    stdout, stderr, status = cli("events", *batch, "--limits", LIMITS, check=False)
    assert status == 1
    rows = csv_rows(stdout)
    events, errors = lenta.events_many(batch, jobs=jobs, limits=LIMITS)
    assert list(events)[0] == "recording"
    assert events["recording"].tolist() == [r["file"] for r in rows]
    assert [event_texts(events, i) for i in range(len(rows))] == [
        {k: v for k, v in r.items() if k != "file"} for r in rows]
    assert error_rows(errors) == cli_failures(stderr)
    assert errors["recording"].tolist() == [batch[20], batch[42]]


def test_events_many_of_bytes_is_that_of_the_files(batch):
    readable = [p for p in batch if not p.endswith("missing.txt")]
    data = []
    for path in readable:
        with open(path, "rb") as f:
            data.append(f.read())
    from_files = lenta.events_many(readable, limits=LIMITS)
    from_bytes = lenta.events_many(readable, data=data, limits=LIMITS)
    for a, b in zip(from_files, from_bytes):
        assert list(a) == list(b)
        for name in a:
            assert numpy.array_equal(a[name], b[name], equal_nan=a[name].dtype.kind == "f"), name
    with pytest.raises(ValueError):
        lenta.events_many(readable, data=data[:-1])


@pytest.mark.parametrize("fmt", ["csv", "jsonl"])
def test_events_table_is_the_output_of_lenta_cli(batch, fmt):
    stdout, _, _ = cli("events", *batch, "--limits", LIMITS, "--format", fmt, "--start-km", "4", "--down",
                       check=False)
    text, errors = lenta.events_table(batch, format=fmt, limits=LIMITS, start_km=4, down=True)
    assert text == stdout
    assert len(errors["recording"]) == 2
    header, _ = lenta.events_table(batch, format=fmt, header=False, limits=LIMITS, start_km=4, down=True)
    assert text == lenta.events_table([], format=fmt)[0] + header


@pytest.mark.parametrize("options,arguments", [({}, []), ({"limits": LIMITS, "gap_min": 1, "stop_min": 3},
                                                             ["--limits", LIMITS, "--gap-min", "1", "--stop-min", "3"])])
def test_summary_many_gives_the_rows_of_lenta_cli_summary(batch, options, arguments):
    stdout, stderr, status = cli("summary", *batch, *arguments, check=False)
    rows = csv_rows(stdout)
    summary, errors = lenta.summary_many(batch, **options)
    assert list(summary) == list(rows[0])
    assert [summary_texts(summary, i) for i in range(len(rows))] == rows
    assert error_rows(errors) == cli_failures(stderr)
    for fmt in ("csv", "jsonl"):
        text, _ = lenta.summary_table(batch, format=fmt, jobs=2, **options)
        assert text == cli("summary", *batch, "--format", fmt, *arguments, check=False)[0]


def test_no_recordings_give_empty_typed_columns():
    events, errors = lenta.events_many([])
    assert all(len(c) == 0 for c in events.values()) and all(len(c) == 0 for c in errors.values())
    assert events["start_m"].dtype == numpy.float32 and events["duration_s"].dtype == numpy.int64
    assert events["kind"].dtype == object and errors["line"].dtype == numpy.int64


def test_a_batch_leaves_the_interpreter_free(tmp_path):
    """Python code runs in another thread while a batch reads, which it
    cannot while the batch holds the interpreter's lock."""
    paths = generate(tmp_path, 4, 7200, first_seed=50) * 30
    span = {}

    def read():
        span["start"] = time.monotonic()
        lenta.events_many(paths, jobs=1)
        span["end"] = time.monotonic()

    reader = threading.Thread(target=read)
    ticks = []
    reader.start()
    while reader.is_alive():
        ticks.append(time.monotonic())
    reader.join()
    start, end = span["start"], span["end"]
    middle = [t for t in ticks if start + (end - start) / 4 < t < end - (end - start) / 4]
    assert middle, f"no Python ran during the {end - start:.3f} s of the batch"
