"""calibration= in the module, against lenta-cli --calibration: the export's
km column, the events, the summary and the chart, from a file or from
(place, km) pairs, and a calibration that does not fit the run."""

import os

import numpy
import pytest

import lenta
from conftest import EXAMPLE, SOURCE, cli, csv_rows, read_png

CALIBRATION = os.path.join(SOURCE, "examples", "calibration.csv")
# The points of the example file as pairs: recorded metres and true km.
PAIRS = [(0.0, 112.4), (98000.0, 212.05), (202000.0, 318.2)]


def test_the_km_column_is_the_exports(tmp_path):
    rows = csv_rows(cli("export", EXAMPLE, "--calibration", CALIBRATION)[0])
    run = lenta.load(EXAMPLE)
    for calibration in (CALIBRATION, PAIRS):
        km = run.columns(calibration=calibration)["km"]
        assert km.dtype == numpy.float64 and len(km) == len(rows)
        assert [f"{value:.3f}" for value in km] == [row["km"] for row in rows]
    assert "km" not in run.columns()


@pytest.mark.parametrize("calibration", [CALIBRATION, PAIRS])
def test_events_and_summary_are_those_of_lenta_cli(calibration):
    run = lenta.load(EXAMPLE)
    events = run.events(calibration=calibration)
    rows = csv_rows(cli("events", EXAMPLE, "--calibration", CALIBRATION)[0])
    assert [f"{km:.3f}" for km in events["start_km"]] == [row["start_km"] for row in rows]
    assert [f"{km:.3f}" for km in events["end_km"]] == [row["end_km"] for row in rows]
    table, errors = lenta.events_table([EXAMPLE], calibration=CALIBRATION)
    assert table == cli("events", EXAMPLE, "--calibration", CALIBRATION)[0] and not len(errors["recording"])
    table, _ = lenta.summary_table([EXAMPLE], calibration=calibration)
    assert table == cli("summary", EXAMPLE, "--calibration", CALIBRATION)[0]


def test_render_is_the_chart_of_lenta_cli_render(tmp_path):
    picture = tmp_path / "chart.png"
    cli("render", EXAMPLE, "-o", picture, "--calibration", CALIBRATION, "--offset", "-4000")
    image = lenta.load(EXAMPLE).render(offset=-4000, calibration=CALIBRATION)
    assert numpy.array_equal(image, read_png(picture.read_bytes()))
    assert not numpy.array_equal(image, lenta.load(EXAMPLE).render(offset=-4000))


def test_places_of_every_kind_and_refusals(tmp_path):
    run = lenta.load(EXAMPLE)
    by_kind = run.columns(calibration=[(0, 100.0), ("11:00:00", 150.0)])["km"]
    assert by_kind[0] == pytest.approx(100.0)
    outside = tmp_path / "outside.csv"
    outside.write_bytes(b"sample,km\n1,0\n99999,10\n")
    with pytest.raises(lenta.LoadError) as caught:
        run.events(calibration=outside)
    _, stderr, status = cli("export", EXAMPLE, "--calibration", outside, check=False)
    assert status == 1 and str(caught.value) == stderr.rstrip("\n")
    assert (caught.value.file, caught.value.line) == (str(outside), 3)
    # A batch reports the run that the calibration does not fit.
    _, errors = lenta.events_many([EXAMPLE], calibration=outside)
    assert list(errors["recording"]) == [EXAMPLE] and str(outside) + ":3:" in errors["message"][0]
    with pytest.raises(lenta.LoadError, match="point 2"):
        run.render(calibration=[(0, 10.0), (0, 11.0)])
    with pytest.raises(lenta.LoadError, match="point 2"):
        run.render(calibration=[(0.0, 10.0), (0.0, 11.0)])
    with pytest.raises(ValueError):
        run.events(calibration=[("9:5", 1.0)])


def test_sample_places_count_from_0_as_the_arrays_do(tmp_path):
    run = lenta.load(EXAMPLE)
    last = len(run) - 1
    km = run.columns(calibration=[(0, 100.0), (last, 200.0)])["km"]
    assert (km[0], km[last]) == (pytest.approx(100.0), pytest.approx(200.0))
    # The file keeps the numbers of lenta-cli export, which start at 1.
    numbered = tmp_path / "samples.csv"
    numbered.write_bytes(f"sample,km\n1,100\n{last + 1},200\n".encode())
    assert numpy.array_equal(run.columns(calibration=numbered)["km"], km)
    for place in (-1, last + 1):
        with pytest.raises(lenta.LoadError) as caught:
            run.columns(calibration=[(0, 100.0), (place, 200.0)])
        assert f"sample {place} lies outside the run, which has samples 0 to {last}" in str(caught.value)
