"""review= in the module against lenta-cli --review: the review's settings
where the call gives none, its verdicts beside the events, its counts in
the summary, one review for each recording of a fleet, and its faults."""

import hashlib
import json
import os
import shutil

import numpy
import pytest

import lenta
from conftest import EXAMPLE, LIMITS, cli, csv_rows, event_texts

THRESHOLDS = {"stop_speed_kmh": 1, "stop_min_s": 10, "aux_fall": 0.5, "margin_kmh": 0, "overspeed_min_s": 0,
              "gap_min_s": 5}


def write_review(folder, recording, thresholds=None, limits=None, start_km="0", count_up=True, calibration=(),
                 verdicts=()):
    """A review of `recording` as the window saves it; `verdicts` are
    (kind, first_sample, last_sample, verdict, comment) with lenta-cli's
    sample numbers."""
    with open(recording, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    review = {
        "version": 1,
        "recording": {"name": os.path.basename(recording), "sha256": digest},
        "view": {"scale": 25, "start_km": start_km, "count_up": count_up, "real_tape": False},
        "limits": limits,
        "thresholds": dict(THRESHOLDS, **(thresholds or {})),
        "calibration": [{"metres": m, "km": km} for m, km in calibration],
        "markers": {"a": None, "b": None},
        "remarks": [],
        "events": [{"kind": k, "first_sample": a, "last_sample": b, "verdict": v, "comment": c}
                   for k, a, b, v, c in verdicts],
    }
    path = os.path.join(folder, os.path.basename(recording) + ".lenta.json")
    with open(path, "w", encoding="utf-8") as f:
        json.dump(review, f, ensure_ascii=False, indent=2)
    return path


def judged(run, count=3):
    """Verdicts on the first events of the run found at a stop of 300 s:
    each event's samples by its distances, in lenta-cli's numbers."""
    events = run.events(stop_min=300)
    out = []
    for k in range(count):
        first = numpy.flatnonzero(run.distance_m == events["start_m"][k])[0] + 1
        last = numpy.flatnonzero(run.distance_m == events["end_m"][k])[0] + 1
        out.append((events["kind"][k], int(first), int(last), ["confirmed", "dismissed", None][k % 3],
                    f"замечание {k}"))
    return out


@pytest.fixture
def review(tmp_path):
    """The example run's review whose stops last at least 300 s, with the
    limits and verdicts on three events."""
    return write_review(tmp_path, EXAMPLE, thresholds={"stop_min_s": 300}, limits=LIMITS,
                        verdicts=judged(lenta.load(EXAMPLE)))


def test_a_review_reads_the_events_as_events_review_does(review):
    written = cli("events", EXAMPLE, "--review", review)[0]
    rows = csv_rows(written)
    assert not any(r["kind"] == "stop" for r in rows)
    assert {r["verdict"] for r in rows} == {"confirmed", "dismissed", ""}
    assert any(r["kind"] == "overspeed" for r in rows)
    table, errors = lenta.events_table([EXAMPLE], review=review)
    assert table == written and not len(errors["recording"])
    events = lenta.load(EXAMPLE).events(review=review)
    assert len(events["kind"]) == len(rows) < len(lenta.load(EXAMPLE).events(limits=LIMITS)["kind"])
    for i, row in enumerate(rows):
        texts = event_texts(events, i)
        assert texts == {k: v for k, v in row.items() if k in texts}, i
        assert set(texts) == set(row) - {"file", "verdict", "comment"}
        assert (events["verdict"][i] or "", events["comment"][i]) == (row["verdict"], row["comment"]), i
    many, _ = lenta.events_many([EXAMPLE], review=review)
    assert list(many["verdict"]) == list(events["verdict"]) and list(many["recording"]) == [EXAMPLE] * len(rows)
    assert "verdict" not in lenta.load(EXAMPLE).events()


@pytest.mark.parametrize("keywords,options", [
    ({"stop_min": 10}, ["--stop-min", "10"]),
    ({"start_km": "50", "limits": None}, ["--start-km", "50"]),
    ({"down": True, "gap_min": 2}, ["--down", "--gap-min", "2"]),
])
def test_keywords_given_win_over_the_review_as_options_do(review, keywords, options):
    table, _ = lenta.events_table([EXAMPLE], review=review, **keywords)
    assert table == cli("events", EXAMPLE, "--review", review, *options)[0]


def test_a_review_counts_the_verdicts_in_the_summary(review):
    written = cli("summary", EXAMPLE, "--review", review)[0]
    table, _ = lenta.summary_table([EXAMPLE], review=review)
    assert table == written
    row = csv_rows(written)[0]
    summary, _ = lenta.summary_many([EXAMPLE], review=review)
    for key in ("confirmed", "dismissed", "unjudged", "stale", "stop_events", "overspeed_events"):
        assert summary[key].tolist() == [int(row[key])], key
    assert row["stop_events"] == "0" and (row["confirmed"], row["dismissed"]) == ("1", "1")


def test_the_verdicts_of_a_fleet_are_counted_each_by_its_review(tmp_path, review):
    other = tmp_path / "other" / "second.txt"
    other.parent.mkdir()
    shutil.copyfile(EXAMPLE, other)
    second = write_review(other.parent, other, verdicts=judged(lenta.load(EXAMPLE), 2))
    paths = [EXAMPLE, str(other), EXAMPLE]
    summary, errors = lenta.summary_many(paths, review=[review, second, None])
    assert not len(errors["recording"])
    assert summary["confirmed"].tolist() == [1, 1, 0] and summary["dismissed"].tolist() == [1, 1, 0]
    # The first review's thresholds and limits are its own.
    assert summary["stop_events"][0] == 0 and summary["stop_events"][1] > 0
    assert summary["overspeed_events"][0] > 0 and summary["overspeed_events"][1] == 0
    with pytest.raises(ValueError, match="review has fewer items than paths"):
        lenta.summary_many(paths, review=[review])


def test_a_review_of_another_recording_is_refused_as_lenta_cli_refuses_it(tmp_path, review):
    other = tmp_path / "run.txt"
    other.write_bytes(open(EXAMPLE, "rb").read() + b"1.0#9#47#12#5#0#41.0\n")
    _, stderr, status = cli("events", other, "--review", review, check=False)
    assert status == 1
    with pytest.raises(lenta.LoadError) as caught:
        lenta.load(other).events(review=review)
    assert str(caught.value) == stderr.rstrip("\n")
    _, errors = lenta.events_many([str(other)], review=review)
    assert list(errors["recording"]) == [str(other)] and errors["message"][0] in stderr


@pytest.mark.parametrize("key,value,keyword,message", [
    ("stop_min_s", -5, "stop_min", "cannot be negative"),
    ("stop_speed_kmh", -1, "stop_speed", "cannot be negative"),
    ("aux_fall", 0, "aux_fall", "needs a fall above 0"),
    ("gap_min_s", -1, "gap_min", "cannot be negative"),
])
def test_a_bad_value_is_named_where_it_was_given(tmp_path, key, value, keyword, message):
    bad = write_review(tmp_path, EXAMPLE, thresholds={key: value})
    line = next(n for n, text in enumerate(open(bad, encoding="utf-8"), 1) if f'"{key}"' in text)
    with pytest.raises(lenta.LoadError) as caught:
        lenta.load(EXAMPLE).events(review=bad)
    assert (caught.value.file, caught.value.line) == (bad, line)
    assert caught.value.message == f"{key} {message}."
    with pytest.raises(lenta.LoadError):
        lenta.summary_many([EXAMPLE], review=bad)
    with pytest.raises(ValueError, match=f"^{keyword} {message}$"):
        lenta.load(EXAMPLE).events(**{keyword: value})


def test_the_review_calibration_and_start_serve_where_the_call_gives_none(tmp_path):
    calibrated = write_review(tmp_path, EXAMPLE, start_km="7.5", count_up=False,
                              calibration=[(0.0, 112.4), (98000.0, 212.05)])
    table, _ = lenta.events_table([EXAMPLE], review=calibrated)
    assert table == cli("events", EXAMPLE, "--review", calibrated)[0]
    (tmp_path / "started").mkdir()
    started = write_review(tmp_path / "started", EXAMPLE, start_km="7.5", count_up=False)
    table, _ = lenta.events_table([EXAMPLE], review=started)
    assert table == cli("events", EXAMPLE, "--review", started)[0]
    assert table != lenta.events_table([EXAMPLE], review=calibrated)[0]


@pytest.mark.parametrize("command", ["events", "summary"])
@pytest.mark.parametrize("review_limits,given", [
    ("example", None),
    ("example", "slower"),
    (None, None),
    (None, "slower"),
    ("missing", None),
    ("missing", "slower"),
])
def test_the_review_limits_and_a_limits_keyword_read_as_the_command_line_reads_them(tmp_path, command, review_limits,
                                                                                  given):
    slower = tmp_path / "slower.csv"
    slower.write_text("from_km,to_km,limit_kmh\n0,400,40\n")
    files = {"example": LIMITS, "missing": str(tmp_path / "none.csv"), "slower": str(slower), None: None}
    reviewed = write_review(tmp_path, EXAMPLE, thresholds={"stop_min_s": 300}, limits=files[review_limits],
                            verdicts=judged(lenta.load(EXAMPLE)))
    options = ["--limits", files[given]] if given else []
    written, stderr, status = cli(command, EXAMPLE, "--review", reviewed, *options, check=False)
    table = getattr(lenta, f"{command}_table")
    if status:
        with pytest.raises(lenta.LoadError) as caught:
            table([EXAMPLE], review=reviewed, limits=files[given])
        assert str(caught.value) == stderr.rstrip("\n")
        return
    made, errors = table([EXAMPLE], review=reviewed, limits=files[given])
    assert not len(errors["recording"])
    assert made == written
    assert ("verdict" if command == "events" else "confirmed") in csv_rows(written)[0]
