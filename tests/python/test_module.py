"""One run through the module against lenta-cli: the columns of export,
the events, the figures of info and the chart of render, and the errors."""

import gc
import os

import numpy
import pytest

import lenta
from conftest import EXAMPLE, LIMITS, cli, csv_rows, event_texts, read_png, shortest

COLUMNS = ["speed_kmh", "distance_m", "aux", "indication", "step", "minutes", "seconds"]
EVENT_COLUMNS = ["kind", "start_time", "end_time", "duration_s", "start_km", "end_km", "start_m", "end_m",
                 "max_speed_kmh", "limit_kmh", "detail"]


@pytest.fixture(params=["example", "generated"])
def recordings(request, generated):
    return [EXAMPLE] if request.param == "example" else generated


def test_columns_are_the_export_to_the_bit(recordings):
    for path in recordings:
        run = lenta.load(path)
        rows = csv_rows(cli("export", path)[0])
        assert len(run) == len(rows)
        columns = run.columns()
        assert list(columns) == COLUMNS
        for name in COLUMNS:
            column = columns[name]
            assert column.dtype == (numpy.float32 if name in ("speed_kmh", "distance_m", "aux") else numpy.uint16)
            written = [r[name] for r in rows]
            if column.dtype == numpy.float32:
                assert [shortest(v) for v in column] == written, (path, name)
            else:
                assert column.tolist() == [int(t) for t in written], (path, name)


def test_columns_view_the_samples_without_a_copy():
    run = lenta.load(EXAMPLE)
    speed, distance, seconds = run.speed_kmh, run.distance_m, run.seconds
    address = speed.__array_interface__["data"][0]
    # One table of 20-byte samples: the fields side by side, a sample apart.
    assert speed.strides == distance.strides == seconds.strides == (20,)
    assert distance.__array_interface__["data"][0] == address + 4
    assert seconds.__array_interface__["data"][0] == address + 18
    assert run.speed_kmh.__array_interface__["data"][0] == address
    assert not speed.flags.writeable and not speed.flags.owndata
    with pytest.raises(ValueError):
        speed[0] = 1
    # The arrays keep the run alive.
    expected = speed.copy()
    del run, distance
    gc.collect()
    assert numpy.array_equal(speed, expected)


def test_loads_reads_bytes_as_load_reads_the_file():
    with open(EXAMPLE, "rb") as f:
        data = f.read()
    from_file = lenta.load(EXAMPLE)
    for given in (data, bytearray(data), memoryview(data)):
        run = lenta.loads(given, name="given")
        assert run.recording == "given"
        for name in COLUMNS:
            assert numpy.array_equal(getattr(run, name), getattr(from_file, name))
    first_line_only = lenta.loads(data.split(b"\n")[0])
    assert first_line_only.recording is None and len(first_line_only) == 0 and len(first_line_only.speed_kmh) == 0
    assert lenta.load(os.fsencode(EXAMPLE)).recording == EXAMPLE


EVENT_OPTIONS = [
    ({}, []),
    ({"limits": LIMITS}, ["--limits", LIMITS]),
    ({"limits": LIMITS, "start_km": "12.5", "down": True}, ["--limits", LIMITS, "--start-km", "12.5", "--down"]),
    ({"start_km": 3.25, "gap_min": 1}, ["--start-km", "3.25", "--gap-min", "1"]),
    ({"gap_min": 60}, ["--gap-min", "60"]),
    ({"limits": LIMITS, "stop_speed": 5, "stop_min": 30, "aux_fall": 0.2, "margin": 3, "overspeed_min": 5},
     ["--limits", LIMITS, "--stop-speed", "5", "--stop-min", "30", "--aux-fall", "0.2", "--margin", "3",
      "--overspeed-min", "5"]),
]


@pytest.mark.parametrize("options,arguments", EVENT_OPTIONS)
def test_events_are_the_rows_of_lenta_cli_events(recordings, options, arguments):
    for path in recordings:
        events = lenta.load(path).events(**options)
        rows = csv_rows(cli("events", path, *arguments)[0])
        assert list(events) == EVENT_COLUMNS
        assert all(len(c) == len(rows) for c in events.values())
        assert event_rows(events) == [{k: v for k, v in r.items() if k != "file"} for r in rows], path
        # The kilometres are those written, to the metre.
        for km in ("start_km", "end_km"):
            assert events[km].tolist() == [float(r[km]) for r in rows]


def test_limits_read_once_serve_many_calls():
    limits = lenta.read_limits(LIMITS)
    assert len(limits) == 6 and limits.name == LIMITS
    run = lenta.load(EXAMPLE)
    assert event_rows(run.events(limits=limits)) == event_rows(run.events(limits=LIMITS))
    with open(LIMITS, "rb") as f:
        assert event_rows(run.events(limits=lenta.Limits(f.read()))) == event_rows(run.events(limits=limits))


def event_rows(events):
    return [event_texts(events, i) for i in range(len(events["kind"]))]


def info_text(stats):
    """The lines of lenta-cli info after the recording's name, from the
    module's figures."""
    lines = [f"samples:          {stats['samples']}"]
    if stats["samples"] == 0:
        return lines + ["(no line after the first starts a new second)"]

    def clock(seconds):
        return f"{seconds // 3600}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"

    def fixed(value, decimals):
        text = f"{value:.{decimals}f}"
        return text[1:] if text.startswith("-") and not text.strip("-0.") else text

    lines += [
        f"first time:       {stats['first_time']}",
        f"last time:        {stats['last_time']}",
        f"length:           {stats['length_km']:.3f} km",
        f"highest speed:    {fixed(stats['highest_speed_kmh'], 1)} km/h",
        "indication codes: " + " ".join(map(str, stats["indication_codes"])),
        f"running time:     {clock(stats['running_s'])}",
        f"stopped time:     {clock(stats['stopped_s'])}",
        f"stops:            {stats['stop_events']}",
    ]
    average = stats["average_moving_kmh"]
    lines.append("average speed:    - (never moving)" if average is None else
                 f"average speed:    {average:.1f} km/h while moving")
    for colour in ["no_colour", "white", "red", "yellow", "green"]:
        km = stats[colour + "_km"]
        if colour == "no_colour" and km == 0:
            continue
        caption = f"under {colour.replace('_', ' ')}:"
        lines.append(caption.ljust(max(len(caption) + 1, 18)) + f"{km:.3f} km")
    return lines


@pytest.mark.parametrize("options,arguments", [({}, []), ({"stop_speed": 8, "stop_min": 60},
                                                             ["--stop-speed", "8", "--stop-min", "60"])])
def test_statistics_are_the_figures_of_info(recordings, options, arguments):
    for path in recordings:
        stats = lenta.load(path).statistics(**options)
        text = cli("info", path, *arguments)[0].decode().splitlines()
        assert info_text(stats) == text[1:], path


def test_statistics_keys_are_the_summary_columns_with_their_values(recordings):
    # The summary's columns but the recording, its digest and the counts of
    # events other than stops, with the summary's values; and the codes.
    summary, errors = lenta.summary_many(recordings, jobs=2)
    assert len(errors["recording"]) == 0
    columns = [k for k in summary if k not in ("recording", "sha256") and
               (not k.endswith("_events") or k == "stop_events")]
    for i, path in enumerate(recordings):
        stats = lenta.load(path).statistics()
        assert sorted(stats) == sorted(columns + ["indication_codes"]), path
        for key in columns:
            row = summary[key][i]
            if key == "average_moving_kmh" and numpy.isnan(row):
                row = None
            assert stats[key] == row, (path, key)


RENDERS = [
    ({}, []),
    ({"scale": 10, "offset": 300, "grid_shift": 3, "real_tape": True},
     ["--scale", "10", "--offset", "300", "--grid-shift", "3", "--real-tape"]),
    ({"start_km": "7.5", "down": True, "grid_shift": -2, "size": (640, 480)},
     ["--start-km", "7.5", "--down", "--grid-shift", "-2", "--size", "640x480"]),
    ({"scale": 200, "whole": True, "size": (985, 300)}, ["--scale", "200", "--whole", "--size", "985x300"]),
]


@pytest.mark.parametrize("options,arguments", RENDERS)
def test_render_is_the_chart_of_lenta_cli_render(tmp_path, options, arguments):
    picture = tmp_path / "chart.png"
    cli("render", EXAMPLE, "-o", picture, *arguments)
    image = lenta.load(EXAMPLE).render(**options)
    assert image.dtype == numpy.uint8 and image.ndim == 3 and image.shape[2] == 3
    assert numpy.array_equal(image, read_png(picture.read_bytes()))


def test_load_errors_name_the_file_and_line_as_lenta_cli_does(tmp_path):
    bad = tmp_path / "bad.txt"
    bad.write_bytes(b"0.0#9#47#12#5#0#41.0\n1.0#9#47#13#0#0#41.0\n1.0#9#4x#14#0#0#41.0\n")
    missing = tmp_path / "missing.txt"
    for path, line in [(bad, 3), (missing, None)]:
        with pytest.raises(lenta.LoadError) as caught:
            lenta.load(path)
        _, stderr, status = cli("export", path, check=False)
        assert status == 1
        assert str(caught.value) == stderr.rstrip("\n")
        assert caught.value.file == str(path) and caught.value.line == line
        assert stderr.rstrip("\n").endswith(caught.value.message)
    with pytest.raises(lenta.LoadError) as caught:
        lenta.loads(bad.read_bytes(), name="in memory")
    assert (caught.value.file, caught.value.line) == ("in memory", 3)
    assert str(caught.value) == "in memory:3: '4x' is not a valid integer value."
    with pytest.raises(lenta.LoadError) as caught:
        lenta.loads(bad.read_bytes())
    assert str(caught.value) == "line 3: '4x' is not a valid integer value."
    assert issubclass(lenta.LoadError, lenta.Error)


def test_limits_errors_and_chart_errors(tmp_path):
    limits = tmp_path / "limits.csv"
    limits.write_bytes(b"from_km,to_km,limit_kmh\n0,10,x\n")
    _, stderr, _ = cli("events", EXAMPLE, "--limits", limits, check=False)
    for call in (lambda: lenta.read_limits(limits), lambda: lenta.load(EXAMPLE).events(limits=str(limits))):
        with pytest.raises(lenta.LoadError) as caught:
            call()
        assert str(caught.value) == stderr.rstrip("\n") and caught.value.line == 2
    _, stderr, _ = cli("render", EXAMPLE, "--scale", "0", "-o", tmp_path / "zero.png", check=False)
    with pytest.raises(lenta.Error) as caught:
        lenta.load(EXAMPLE).render(scale=0)
    assert f"{EXAMPLE}: {caught.value}" == stderr.rstrip("\n")
    assert not isinstance(caught.value, lenta.LoadError)


@pytest.mark.parametrize("call", [
    lambda run: run.events(stop_speed=-1),
    lambda run: run.events(stop_min=-1),
    lambda run: run.events(aux_fall=0),
    lambda run: run.events(overspeed_min=-1),
    lambda run: run.events(gap_min=-1),
    lambda run: run.events(margin=float("nan")),
    lambda run: run.events(start_km="12,5"),
    lambda run: run.events(start_km=1e40),
    lambda run: run.statistics(stop_speed=-0.5),
    lambda run: run.render(size=(0, 100)),
    lambda run: run.render(whole=True, offset=5),
    lambda run: run.render(size=(200_001, 1)),
    lambda run: run.render(start_km="east"),
    lambda run: lenta.events_many([EXAMPLE], jobs=-1),
    lambda run: lenta.events_table([EXAMPLE], format="xml"),
])
def test_options_outside_their_range_are_refused(call):
    with pytest.raises(ValueError):
        call(lenta.load(EXAMPLE))


def test_tables_become_pandas_frames():
    pandas = pytest.importorskip("pandas")
    run = lenta.load(EXAMPLE)
    samples = lenta.to_pandas(run)
    assert list(samples.columns) == COLUMNS and len(samples) == len(run)
    assert samples.speed_kmh.dtype == numpy.float32 and samples.step.dtype == numpy.uint16
    events = lenta.to_pandas(run.events(limits=LIMITS))
    assert events.duration_s.dtype == numpy.int64 and events.limit_kmh.dtype == numpy.float64
    assert isinstance(events, pandas.DataFrame) and events.kind.iloc[0] == "stop"


def test_pauses_of_the_recorder_are_gaps(generated):
    paused = lenta.load(next(p for p in generated if p.endswith("paused.txt")))
    events = paused.events()
    gaps = [i for i, kind in enumerate(events["kind"]) if kind == "gap"]
    assert [events["duration_s"][i] > 5 for i in gaps] == [True, True]
    assert list(paused.events(gap_min=400)["kind"]).count("gap") == 0


def test_a_load_on_threads_is_the_same_run(tmp_path):
    from conftest import generate

    path = generate(tmp_path, 1, 200_000, first_seed=9)[0]
    with open(path, "rb") as f:
        data = f.read()
    alone = lenta.load(path)
    for run in (lenta.load(path, jobs=0), lenta.load(path, jobs=3), lenta.loads(data, jobs=4)):
        for name in COLUMNS:
            assert numpy.array_equal(getattr(run, name), getattr(alone, name)), name
    with pytest.raises(ValueError):
        lenta.load(path, jobs=-1)
