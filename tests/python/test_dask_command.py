"""python3 -m lenta.dask in this process (no scheduler): what it does to
its output, as lenta-cli does."""

import os
import subprocess
import sys
import threading

import pytest

import lenta
from conftest import EXAMPLE, LIMITS, cli

pytest.importorskip("dask")
MODULE_PATH = os.path.dirname(os.path.dirname(os.path.abspath(lenta.__file__)))


def command(*args):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([MODULE_PATH, os.environ.get("PYTHONPATH", "")]))
    return subprocess.run([sys.executable, "-m", "lenta.dask", *map(str, args)], capture_output=True, env=env,
                          timeout=120, check=False)


def test_without_a_scheduler_it_writes_what_lenta_cli_writes(tmp_path, generated):
    output = tmp_path / "summary.jsonl"
    done = command("summary", *generated, EXAMPLE, "--limits", LIMITS, "--batch", "2", "-o", output)
    assert done.returncode == 0, done.stderr
    assert output.read_bytes() == cli("summary", *generated, EXAMPLE, "--limits", LIMITS, "--format", "jsonl")[0]


def test_a_fifo_is_written_as_it_stands(tmp_path):
    fifo = tmp_path / "events"
    os.mkfifo(fifo)
    read = {}

    def reader():
        with open(fifo, "rb") as f:
            read["bytes"] = f.read()

    thread = threading.Thread(target=reader)
    thread.start()
    done = command("events", EXAMPLE, "-o", fifo)
    thread.join(60)
    assert done.returncode == 0, done.stderr
    assert read["bytes"] == cli("events", EXAMPLE)[0]
    assert fifo.is_fifo()


@pytest.mark.parametrize("args,status,message", [
    (["-o", "{out}.txt"], 2, ".txt is none of the formats (csv, jsonl); name one with --format"),
    (["-o", "{run}", "--format", "csv"], 1, "the output would replace the recording."),
    (["-o", "{limits}", "--format", "csv", "--limits", "{limits}"], 1, "the output would replace the limits file."),
    (["-o", "{out}.csv", "--batch", "0"], 2, "--batch needs at least one recording"),
])
def test_outputs_it_refuses_are_left_as_they_were(tmp_path, args, status, message):
    run, limits, out = tmp_path / "run.txt", tmp_path / "limits.csv", tmp_path / "events"
    run.write_bytes(open(EXAMPLE, "rb").read())
    limits.write_bytes(open(LIMITS, "rb").read())
    before = {p: p.read_bytes() for p in (run, limits)}
    done = command("events", run, *[a.format(out=out, run=run, limits=limits) for a in args])
    assert done.returncode == status
    assert message in done.stderr.decode()
    assert {p: p.read_bytes() for p in (run, limits)} == before
    assert sorted(os.listdir(tmp_path)) == ["limits.csv", "run.txt"]


def test_review_and_calibration_are_read_as_lenta_cli_reads_them(tmp_path):
    from test_review import judged, write_review

    review = write_review(tmp_path, EXAMPLE, thresholds={"stop_min_s": 300}, limits=LIMITS,
                          verdicts=judged(lenta.load(EXAMPLE)))
    calibration = os.path.join(os.path.dirname(EXAMPLE), "calibration.csv")
    for name, args in [("events", ["--review", review]), ("summary", ["--review", review, "--stop-min", "20"]),
                       ("events", ["--calibration", calibration, "--start-km", "3"])]:
        done = command(name, EXAMPLE, *args)
        assert done.returncode == 0, done.stderr
        assert done.stdout == cli(name, EXAMPLE, *args)[0], args


def test_every_option_has_its_help_and_a_bad_value_names_the_option():
    shown = command("events", "--help").stdout.decode()
    options = ["--scheduler", "--output", "--format", "--batch", "--jobs", "--limits", "--start-km", "--down",
               "--calibration", "--review", "--stop-speed", "--stop-min", "--aux-fall", "--margin",
               "--overspeed-min", "--gap-min"]
    lines = shown.splitlines()
    for option in options:
        at = next(i for i, line in enumerate(lines) if line.lstrip().startswith(option) or f", {option}" in line)
        described = lines[at].split(option, 1)[1].split(None, 1)[1:] or lines[at + 1].split()
        assert described, option
    done = command("events", EXAMPLE, "--stop-min", "-5")
    assert done.returncode == 2 and "--stop-min cannot be negative" in done.stderr.decode()


def test_the_help_says_the_defaults_lenta_cli_says():
    import re

    def defaults(text):
        # Each option with the default its help gives, the help's lines joined.
        joined = " ".join(text.split())
        return dict(re.findall(r"(--[a-z-]+) [A-Z]+ (?:(?!--)[^()])*?\(default ([^):]+)\)", joined))

    shown = defaults(command("events", "--help").stdout.decode())
    usage = defaults(cli("events", "--help")[0].decode())
    options = ["--start-km", "--stop-speed", "--stop-min", "--aux-fall", "--margin", "--overspeed-min", "--gap-min"]
    assert {o: shown.get(o) for o in options} == {o: usage[o] for o in options}


def test_a_review_for_each_path_is_cut_with_the_batches(tmp_path):
    import lenta.dask
    from test_review import judged, write_review

    review = write_review(tmp_path, EXAMPLE, thresholds={"stop_min_s": 300}, verdicts=judged(lenta.load(EXAMPLE)))
    paths, reviews = [EXAMPLE, EXAMPLE, EXAMPLE], [None, review, None]
    whole, _ = lenta.summary_table(paths, header=False, review=reviews)
    parts = [text for text, _ in lenta.dask.summary_table(paths, batch=2, review=reviews)]
    assert b"".join(parts) == whole and len(parts) == 2
    frame, errors = lenta.dask.summary(paths, batch=1, review=reviews)
    assert frame.compute()["confirmed"].tolist() == [0, 1, 0] and len(errors.compute()) == 0
    with pytest.raises(ValueError, match="review has more items than paths"):
        list(lenta.dask.summary_table(paths[:2], review=reviews))
